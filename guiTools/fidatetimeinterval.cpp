/*
 * Implements the date-range filter item: a combo of period presets, two date edits and the
 * translation between the selected entry, the edits' dates and a stored three-element state.
 * setPeriod is the common path for reset and setState: it selects the combo entry, and updateDates
 * then fills, locks or hides the edits to match. A user change arrives in onChanged, which drops
 * the item's connections while it adjusts the edits and then emits changed, which connect(true)
 * routes to the box. Every preset counts from today(), which all items share and a test can fix.
 */
#include "guiTools/fidatetimeinterval.h"

#include "guiTools/smallclasses.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>

namespace {

// Null until a test sets a date, so today() gives the local date; shared by every item.
QDate g_fixedToday;

// Used only in the stored state, independent of the display format, so times shown in the edits
// are never stored.
const char kStateDateFormat[] = "dd.MM.yyyy";

QString monthName(int month)
{
    static const char *const names[12] = {"январь", "февраль", "март",     "апрель",
                                          "май",    "июнь",    "июль",     "август",
                                          "сентябрь", "октябрь", "ноябрь", "декабрь"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

// The date edit takes the date unless it is null or invalid.
void takeDate(QDateTimeEdit *edit, const QDate &date)
{
    // The edit keeps its previous date instead, so a preset without a start or an unreadable
    // stored date leaves the edit as it was.
    if (date.isValid())
        edit->setDate(date);
}

} // namespace

QDate QFIDateTimeInterval::today()
{
    return g_fixedToday.isValid() ? g_fixedToday : QDate::currentDate();
}

void QFIDateTimeInterval::setTodayForTesting(const QDate &date)
{
    g_fixedToday = date;
}

QFIDateTimeInterval::QFIDateTimeInterval(QFilterBox *box, const QString &caption, const QString &displayFormat,
                                         bool withCombo, qint16 defaultCode, const QSet<qint16> &excluded)
    : QFilterItem(box, caption), m_combo(nullptr), m_defaultCode(defaultCode)
{
    // Every widget is a child of the box from the start, so that hiding one
    // before it enters the grid holds.
    if (withCombo)
        m_combo = new QSmartComboBox(box, false);
    m_from = new QDateTimeEdit(box);
    m_to = new QDateTimeEdit(box);
    m_fromLabel = new QLabel(tr("с"), box);
    m_toLabel = new QLabel(tr("по"), box);
    QLabel *label = new QLabel(caption, box);
    // The caption's mnemonic moves the focus to the combo when there is one, else to the "с" edit.
    label->setBuddy(m_combo ? static_cast<QWidget *>(m_combo) : m_from);
    for (QDateTimeEdit *e : {m_from, m_to}) {
        e->setDisplayFormat(displayFormat);
        e->setCalendarPopup(true);
        // The two edits share the row's width instead of leaving a gap
        // before "по".
        e->setSizePolicy(QSizePolicy::Expanding, e->sizePolicy().verticalPolicy());
    }
    if (m_combo) {
        m_combo->removeCompleter();
        fillCombo(excluded);
    }
    // No connections exist yet, so filling the controls with the default period here announces
    // nothing.
    reset();

    QGridLayout *g = box ? box->grid() : nullptr;
    if (g) {
        // With a combo the item takes two rows: for a grid of 2 rows, caption and combo go to row
        // 2 and the date row to row 3.
        int row = g->rowCount();
        g->addWidget(label, row, 0);
        if (m_combo)
            g->addWidget(m_combo, row++, 2, 1, 3);
        g->addWidget(m_fromLabel, row, 1);
        g->addWidget(m_from, row, 2);
        g->addWidget(m_toLabel, row, 3, Qt::AlignRight | Qt::AlignHCenter);
        g->addWidget(m_to, row, 4);
    }
    // The base class shows, hides and enables the item through this list.
    m_widgets << label;
    if (m_combo)
        m_widgets << m_combo;
    m_widgets << m_fromLabel << m_from << m_toLabel << m_to;
}

void QFIDateTimeInterval::fillCombo(const QSet<qint16> &excluded)
{
    if (!GEH_CHECK(withCombo()))
        return;
    QSmartComboBox *c = m_combo;
    const QDate now = today();
    c->addItem(QStringLiteral("За сегодня"), int(Today));
    c->addItem(QStringLiteral("За последние 3 дня"), int(Last3Days));
    c->addItem(QStringLiteral("За последние 7 дней"), int(Last7Days));
    c->addItem(QStringLiteral("За последние 30 дней"), int(Last30Days));
    c->addItem(QStringLiteral("За последние 3 месяца"), int(Last3Months));
    c->addItem(QStringLiteral("За последние 6 месяцев"), int(Last6Months));
    c->addItem(QStringLiteral("За последний год"), int(LastYear));
    c->insertSeparator(c->count());
    c->addItem(QStringLiteral("За текущий месяц"), int(CurrentMonth));
    // The eleven months before the current one carry their first day as a QDate, not a code: in
    // March, k = 1 gives February of the same year and k = 3 December of the year before.
    for (int k = 1; k <= 11; ++k) {
        const QDate d = now.addMonths(-k);
        const QDate first(d.year(), d.month(), 1);
        c->addItem(tr("За %1 %2").arg(monthName(first.month())).arg(first.year()), first);
    }
    c->insertSeparator(c->count());
    c->addItem(QStringLiteral("За текущий год"), int(CurrentYear));
    c->addItem(tr("За %1 год").arg(now.year() - 1), int(PreviousYear));
    c->insertSeparator(c->count());
    c->addItem(QStringLiteral("За всё время"), int(AllTime));
    c->addItem(QStringLiteral("За указанный период"), int(Custom));
    // Counted before the exclusions, so the whole list fits without scrolling.
    c->setMaxVisibleItems(c->count());

    // After a removal the next entry moves into index i, so i advances only past kept entries.
    for (int i = 0; i < c->count();) {
        if (excluded.contains(qint16(c->itemData(i, Qt::UserRole).toInt())))
            c->removeItem(i);
        else
            ++i;
    }
}

int QFIDateTimeInterval::currentCode() const
{
    // A month entry's date does not convert to an int and also gives 0, so updateDates reads the
    // entry's data again in its default branch.
    if (!m_combo || m_combo->currentIndex() < 0)
        return 0;
    return m_combo->itemData(m_combo->currentIndex(), Qt::UserRole).toInt();
}

void QFIDateTimeInterval::reset()
{
    setPeriod(m_defaultCode, QDate(), QDate());
}

void QFIDateTimeInterval::connect(bool on)
{
    if (on) {
        // UniqueConnection keeps repeated connect(true) calls from doubling the connections and so
        // running onChanged twice per change.
        QObject::connect(this, SIGNAL(changed()), m_box, SLOT(onFilterChanged()), Qt::UniqueConnection);
        if (m_combo)
            QObject::connect(m_combo, SIGNAL(currentIndexChanged(int)), this, SLOT(onChanged()), Qt::UniqueConnection);
        QObject::connect(m_from, SIGNAL(dateTimeChanged(const QDateTime &)), this, SLOT(onChanged()),
                         Qt::UniqueConnection);
        QObject::connect(m_to, SIGNAL(dateTimeChanged(const QDateTime &)), this, SLOT(onChanged()),
                         Qt::UniqueConnection);
        return;
    }
    QObject::disconnect(this, SIGNAL(changed()), m_box, SLOT(onFilterChanged()));
    if (m_combo)
        QObject::disconnect(m_combo, SIGNAL(currentIndexChanged(int)), this, SLOT(onChanged()));
    QObject::disconnect(m_from, SIGNAL(dateTimeChanged(const QDateTime &)), this, SLOT(onChanged()));
    QObject::disconnect(m_to, SIGNAL(dateTimeChanged(const QDateTime &)), this, SLOT(onChanged()));
}

QVariant QFIDateTimeInterval::state() const
{
    // Month entries fail the int conversion and are stored as MonthEntry with their dates; the
    // month is found again by the "с" date.
    int code = NoCombo;
    if (m_combo) {
        const QVariant v =
            m_combo->currentIndex() < 0 ? QVariant() : m_combo->itemData(m_combo->currentIndex(), Qt::UserRole);
        bool ok = false;
        code = v.toInt(&ok);
        if (!ok)
            code = MonthEntry;
    }
    const QString format = QString::fromLatin1(kStateDateFormat);
    return QVariantList{code, m_from->date().toString(format), m_to->date().toString(format)};
}

void QFIDateTimeInterval::setState(const QVariant &v)
{
    const QVariantList list = v.toList();
    // Anything but a three-element list, including nothing at all, gives the defaults.
    if (list.size() != 3) {
        reset();
        return;
    }
    const QString format = QString::fromLatin1(kStateDateFormat);
    // Unreadable date strings become null dates: the "с" edit then keeps its date and "по" becomes
    // today.
    setPeriod(qint16(list.at(0).toInt()), QDate::fromString(list.at(1).toString(), format),
              QDate::fromString(list.at(2).toString(), format));
}

void QFIDateTimeInterval::setPeriod(qint16 code, const QDate &from, const QDate &to)
{
    if (m_combo) {
        // A state stored by an item without combo is taken as a hand-entered range.
        if (code == NoCombo)
            code = Custom;
        // A month no longer among the eleven listed, or an unknown or excluded code, falls back to
        // the default preset; if that is excluded too, no entry is current.
        int index = code == MonthEntry ? m_combo->findData(from, Qt::UserRole)
                                       : m_combo->findData(int(code), Qt::UserRole);
        if (index < 0)
            index = m_combo->findData(int(m_defaultCode), Qt::UserRole);
        m_combo->setCurrentIndex(index);
        if (code != Custom) {
            updateDates();
            return;
        }
    }
    takeDate(m_from, from);
    // A range without an end date runs to today.
    m_to->setDate(to.isValid() ? to : today());
    // A range stored out of order (a settings file edited by hand) is shown
    // in order, as the edits keep it while the user types.
    if (m_to->dateTime() < m_from->dateTime())
        m_to->setDateTime(m_from->dateTime());
    // Without a combo this returns at once, so the edits of a combo-less item stay editable.
    updateDates();
}

void QFIDateTimeInterval::updateDates()
{
    if (!m_combo)
        return;
    const int code = currentCode();
    const QDate now = today();
    QDate from;
    QDate to = now;
    switch (code) {
    case Today: from = now; break;
    // Today counts as one of the days: Last3Days starts two days back, Last7Days six and
    // Last30Days 29.
    case Last3Days: from = now.addDays(-2); break;
    case Last7Days: from = now.addDays(-6); break;
    case Last30Days: from = now.addDays(-29); break;
    // The month and year presets start on the same calendar day back and end today.
    case Last3Months: from = now.addMonths(-3); break;
    case Last6Months: from = now.addMonths(-6); break;
    case LastYear: from = now.addYears(-1); break;
    // The current month and year run from their first day up to today, not to their end.
    case CurrentMonth: from = QDate(now.year(), now.month(), 1); break;
    case CurrentYear: from = QDate(now.year(), 1, 1); break;
    case PreviousYear:
        from = QDate(now.year() - 1, 1, 1);
        to = QDate(now.year() - 1, 12, 31);
        break;
    case AllTime:
    // Both leave the edits' dates as they are: hidden for AllTime, the user's own for Custom.
    case Custom: break;
    default: {
        // Month entries: from the first day to the day before the next month's first, so the last
        // day of February is the 28th or 29th by year; without a current entry both dates stay
        // null and the edits keep theirs.
        const QVariant v =
            m_combo->currentIndex() < 0 ? QVariant() : m_combo->itemData(m_combo->currentIndex(), Qt::UserRole);
        from = v.type() == QVariant::Date ? v.toDate() : QDate();
        to = from.isValid() ? from.addMonths(1).addDays(-1) : QDate();
        break;
    }
    }
    if (code != Custom) {
        takeDate(m_from, from);
        takeDate(m_to, to);
    }
    const bool editable = code == Custom;
    m_from->setEnabled(editable);
    m_to->setEnabled(editable);
    showDateRow(code != AllTime);
}

void QFIDateTimeInterval::showDateRow(bool shown)
{
    for (QWidget *w : {static_cast<QWidget *>(m_from), static_cast<QWidget *>(m_fromLabel),
                       static_cast<QWidget *>(m_to), static_cast<QWidget *>(m_toLabel)}) {
        // While the item is shown its date row keeps its height when the
        // dates are hidden, so that the rows below do not jump.
        QSizePolicy policy = w->sizePolicy();
        // While the item is shown the hidden dates keep their space; while it is hidden, they take
        // none.
        policy.setRetainSizeWhenHidden(m_rowKept);
        w->setSizePolicy(policy);
        w->setVisible(shown);
    }
}

void QFIDateTimeInterval::setVisible(bool on)
{
    // The base call also shows the date row, so it must come before the preset decides on that
    // row.
    QFilterItem::setVisible(on);
    // A hidden item leaves no gap; shown again, its date row follows the preset.
    m_rowKept = on;
    // m_rowKept is set first because showDateRow reads it.
    showDateRow(on && !(m_combo && currentCode() == AllTime));
}

void QFIDateTimeInterval::onChanged()
{
    QObject *s = sender();
    // Disconnected while adjusting, so its own setDateTime calls do not re-enter here and one user
    // change gives one changed signal.
    connect(false);
    if (s == m_combo) {
        updateDates();
    } else if (m_to->dateTime() < m_from->dateTime()) {
        if (s == m_from)
            m_to->setDateTime(m_from->dateTime());
        else
            m_from->setDateTime(m_to->dateTime());
    }
    connect(true);
    // Emitted also when nothing was adjusted; it reaches the box through connect(true).
    emit changed();
}

QPair<QDateTime, QDateTime> QFIDateTimeInterval::interval() const
{
    // Two null date-times mean no limit on either side.
    if (m_combo && currentCode() == AllTime)
        return qMakePair(QDateTime(), QDateTime());
    const QDateTimeEdit::Sections shown = m_to->displayedSections();
    if (!(shown & QDateTimeEdit::TimeSections_Mask) || (m_combo && currentCode() != Custom)) {
        // Dates only, or a preset (which sets whole days): from the first
        // moment of the "с" day up to the first moment after the "по" day,
        // so that the whole last day counts (a day may be shorter or longer
        // than 24 hours where clocks move).
        return qMakePair(m_from->date().startOfDay(m_from->timeSpec()),
                         m_to->date().addDays(1).startOfDay(m_to->timeSpec()));
    }
    // The time is shown: the end is the shown moment plus the smallest unit
    // shown, so that the moment the user chose is inside.
    QDateTime end = m_to->dateTime();
    // With "HH:mm" shown and "по" at 14:30 the end is 14:31, so the whole chosen minute is inside;
    // a shown millisecond still adds one second, and hours alone add an hour.
    if (shown & (QDateTimeEdit::SecondSection | QDateTimeEdit::MSecSection))
        end = end.addSecs(1);
    else if (shown & QDateTimeEdit::MinuteSection)
        end = end.addSecs(60);
    else
        end = end.addSecs(3600);
    // The start is the "с" moment exactly as shown, time included.
    return qMakePair(m_from->dateTime(), end);
}

QDateTime QFIDateTimeInterval::from() const
{
    // The edits' raw values, without the preset's meaning, also for "За всё время".
    return m_from->dateTime();
}

QDateTime QFIDateTimeInterval::to() const
{
    return m_to->dateTime();
}
