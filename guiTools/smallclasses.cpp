/*
 * Holds the small input widgets of the forms and a registry of colours and icons for reference
 * codes. Each widget's checkValue() decides whether its current input is acceptable and otherwise
 * shows a validation warning beside it. The editable combo matches typed text against its items
 * and can add new values. Its reference subclass adds those values to the reference store through
 * tRefCode and keeps each code in the item's UserRole. Three file-scope maps keyed by type and
 * code hold the registered colours and icons; widgets read them when their items are built, so a
 * code registered later shows up only in widgets filled after that.
 */
#include "guiTools/smallclasses.h"

#include "genTools/errorhandler.h"
#include "guiTools/smartlineedit.h"
#include "guiTools/smartsettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QIcon>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {
// Side of the code icons: the height of a line of text in the widget's font.
QSize codeIconSize(const QWidget *w)
{
    // Icons are square, each side the height of one text line.
    const int side = w->fontMetrics().size(Qt::TextSingleLine, QStringLiteral("A0?")).height();
    return QSize(side, side);
}
} // namespace

// ---------------------------------------------------------------- QSmartComboBox

QSmartComboBox::QSmartComboBox(QWidget *parent, bool withCompleter) : QComboBox(parent), m_canInsert(false)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMaxVisibleItems(30);
    setInsertPolicy(QComboBox::NoInsert);
    if (withCompleter)
        addCompleter();
}

// Works out the width of a combo whose text area holds n average characters plus the icon and a
// 4-pixel gap, with the style's frame and arrow added.
int QSmartComboBox::widthForChars(int n) const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QFontMetrics fm = fontMetrics();
    QSize text(fm.averageCharWidth() * n, fm.height());
    if (!iconSize().isEmpty())
        text.rwidth() += iconSize().width() + 4;
    return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, this).width();
}

QSize QSmartComboBox::minimumSizeHint() const
{
    QSize s = QComboBox::minimumSizeHint();
    // The hints are capped, so long item texts cannot widen the combo beyond the given number of
    // characters; narrower content keeps its own width.
    s.setWidth(qMin(s.width(), widthForChars(kMinimumChars)));
    return s;
}

QSize QSmartComboBox::sizeHint() const
{
    QSize s = QComboBox::sizeHint();
    s.setWidth(qMin(s.width(), widthForChars(kPreferredChars)));
    return s;
}

void QSmartComboBox::showPopup()
{
    // The list is as wide as its longest entry (within the screen), even
    // when the combo itself is narrower.
    QAbstractItemView *v = view();
    // For example, a longest entry of 400 pixels with a 1-pixel frame wants 402, and more when a
    // scroll bar is needed.
    int wanted = v->sizeHintForColumn(0) + 2 * v->frameWidth();
    if (count() > maxVisibleItems())
        wanted += v->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, v);
    if (const QScreen *sc = screen())
        wanted = qMin(wanted, sc->availableGeometry().width());
    // The width is capped at the screen's available width.
    v->setMinimumWidth(qMax(0, wanted));
    QComboBox::showPopup();
}

void QSmartComboBox::addCompleter()
{
    // Only one completer may be added.
    GEH_ASSERT(!completer());
    setEditable(true);
    // The combo owns its completer: it must not outlive the model it reads.
    QCompleter *c = new QCompleter(model(), this);
    // Typed text matches anywhere in an item, ignoring case.
    c->setFilterMode(Qt::MatchContains);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    c->setMaxVisibleItems(30);
    setCompleter(c);
}

void QSmartComboBox::removeCompleter()
{
    QCompleter *c = completer();
    if (c)
        setCompleter(nullptr);
    setEditable(false);
    // Only a completer owned by this combo is deleted.
    if (c && c->parent() == this)
        delete c;
    // A combo that is not editable cannot take new values.
    setCanInsert(false);
}

void QSmartComboBox::setCanInsert(bool on)
{
    m_canInsert = on;
    // Insertion uses Qt's own policy, adding the entered text at the bottom.
    setInsertPolicy(on ? QComboBox::InsertAtBottom : QComboBox::NoInsert);
}

bool QSmartComboBox::canInsert() const
{
    return m_canInsert;
}

bool QSmartComboBox::isValidNewValue(const QString &text) const
{
    return !text.isEmpty();
}

bool QSmartComboBox::insertValue(const QString &text)
{
    addItem(text);
    setCurrentIndex(count() - 1);
    return true;
}

void QSmartComboBox::showWarning(const QString &text)
{
    showValidationWarning(this, text.isEmpty() ? QStringLiteral("Необходимо выбрать значение") : text);
}

int QSmartComboBox::findTypedText(const QString &text) const
{
    // Simplifying trims the ends and collapses inner blanks, so "  Ab   cd " finds an item "ab
    // cd".
    const QString wanted = text.simplified();
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (QString::compare(itemText(i).simplified(), wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool QSmartComboBox::checkValue()
{
    const QString text = currentText();
    // Without a completer any chosen item passes; with one, the item passes only when the edit
    // text still equals its text.
    if (currentIndex() >= 0) {
        if (!completer())
            return true;
        if (text == itemText(currentIndex()))
            return true;
    }
    // A name typed in full without the popup, in another case or with other
    // blanks, is the item that already carries it: never a second copy.
    if (completer()) {
        const int match = findTypedText(text);
        if (match >= 0) {
            setCurrentIndex(match);
            return true;
        }
    }
    // Text that matches no item is added, simplified, only when inserting is allowed; empty text
    // fails isValidNewValue.
    const QString clean = text.simplified();
    if (isValidNewValue(clean) && m_canInsert) {
        if (insertValue(clean))
            return true;
        showWarning(QStringLiteral("Не удалось занести новое значение"));
        return false;
    }
    showWarning(QString());
    return false;
}

void QSmartComboBox::setCurrentData(const QVariant &value, int role)
{
    // A value that is not found sets index -1, which leaves nothing selected.
    setCurrentIndex(findData(value, role));
}

void QSmartComboBox::setAllowedValues(const QList<QVariant> &values, int role)
{
    // The first call takes a snapshot of every item, and later calls filter from it, so a value
    // removed by one restriction returns under another. Items added afterwards are not in the
    // snapshot.
    if (m_allItems.isEmpty()) {
        for (int i = 0; i < count(); ++i)
            m_allItems.append(qMakePair(itemData(i, role), itemText(i)));
    }
    const QVariant curData = currentIndex() >= 0 ? itemData(currentIndex(), role) : QVariant();
    const QString curText = currentText();

    clear();
    int newCurrent = -1;
    for (const auto &item : qAsConst(m_allItems)) {
        if (!values.contains(item.first))
            continue;
        addItem(item.second, item.first);
        // The old selection is kept only when both its data and its text survive.
        if (item.first == curData && item.second == curText)
            newCurrent = count() - 1;
    }
    setCurrentIndex(newCurrent);
    // A single remaining entry is selected automatically.
    if (count() == 1)
        setCurrentIndex(0);
}

void QSmartComboBox::saveCurrentData(const QString &key)
{
    SmartSettings(SmartSettings::Global).setValue(key, currentData(Qt::UserRole));
}

void QSmartComboBox::restoreCurrentData(const QString &key, const QVariant &defaultValue)
{
    QVariant v = SmartSettings(SmartSettings::Global).value(key);
    // When nothing is stored, the default value is used.
    if (v.isNull())
        v = defaultValue;
    setCurrentData(v);
}

// ---------------------------------------------------------------- QRefComboBox

QRefComboBox::QRefComboBox(int refType, QWidget *parent, bool withEmpty, const QString &emptyText)
    : QSmartComboBox(parent, tRefCode::typeExists(qint16(refType))),
      m_refType(refType),
      m_withEmpty(withEmpty ? 1 : 0),
      m_emptyText(emptyText)
{
    // The completer, and with it the editable line, is there only when the reference type exists.
    fillCodes();
    setIconSize(codeIconSize(this));
}

void QRefComboBox::setCanInsert(bool on)
{
    // m_canInsert stays set, so checkValue can still reach insertValue.
    QSmartComboBox::setCanInsert(on);
    // The combo itself would add a typed text on Enter as an item without a
    // code; new names reach the reference store only through checkValue().
    setInsertPolicy(QComboBox::NoInsert);
}

void QRefComboBox::fillCodes()
{
    if (m_withEmpty) {
        // The empty entry carries code 0, comes first and is selected; without it the combo starts
        // with no selection.
        addItem(tRefCode(0));
        setCurrentIndex(0);
    }
    const QList<tRefCode> list = tRefCode::codes(qint16(m_refType), false, 0);
    for (const tRefCode &c : list)
        addItem(c);
    if (!m_withEmpty)
        setCurrentIndex(-1);
}

void QRefComboBox::addItem(tRefCode code)
{
    if (code.code() != 0) {
        const qint16 type = qint16(m_refType);
        // Each code item carries the code's icon, its name, and the code in UserRole.
        QComboBox::addItem(refCodeIcon(type, qint16(code.code())), code.name(type, true), code.toInt());
        return;
    }
    GEH_ASSERT(m_withEmpty);
    QComboBox::addItem(m_emptyText, 0);
}

tRefCode QRefComboBox::currentCode() const
{
    // With no selection the result is code -1.
    if (currentIndex() < 0)
        return tRefCode(-1);
    return tRefCode(qint16(itemData(currentIndex(), Qt::UserRole).toInt()));
}

void QRefComboBox::setCurrentCode(tRefCode code)
{
    setCurrentData(code.toInt(), Qt::UserRole);
}

bool QRefComboBox::insertValue(const QString &text)
{
    const qint16 type = qint16(m_refType);
    const QString name = text.simplified();
    if (name.isEmpty())
        return false;
    // A name the type already has is never stored twice; one this combo
    // does not list (restricted away) is not this combo's to offer.
    const int existing = tRefCode::codeByName(type, name, false, Qt::CaseInsensitive).code();
    // Code 0 means the name was not found.
    if (existing != 0) {
        const int index = findData(existing, Qt::UserRole);
        // A false result makes checkValue show its failure warning.
        if (index < 0)
            return false;
        setCurrentIndex(index);
        return true;
    }
    const QSet<qint16> before = tRefCode::codeSet(type, true);
    if (!tRefCode::insertCode(type, name))
        return false;
    // The new code is the one that was not there before: found that way it
    // is never left stored behind a failed lookup by name.
    int code = tRefCode::codeByName(type, name, false, Qt::CaseInsensitive).code();
    // When the lookup after the insert fails or returns an older code, the code is taken from the
    // set difference instead. It must contain exactly one new code; otherwise the result is 0 and
    // a report.
    if (code == 0 || before.contains(qint16(code))) {
        const QSet<qint16> added = tRefCode::codeSet(type, true) - before;
        code = added.size() == 1 ? *added.constBegin() : 0;
    }
    if (!GEH_CHECK(code))
        return false;
    addItem(tRefCode(qint16(code)));
    setCurrentIndex(count() - 1);
    return true;
}

void QRefComboBox::setRefType(int type, bool keepCurrent)
{
    // Setting the same type again changes nothing.
    if (type == m_refType)
        return;
    const tRefCode current = currentCode();
    m_refType = type;
    clear();
    fillCodes();
    // Without keepCurrent the selection is the one fillCodes leaves.
    if (keepCurrent)
        setCurrentCode(current);
}

void QRefComboBox::restrictCodes(const QSet<qint16> &codes)
{
    const tRefCode current = currentCode();
    clear();
    const QList<tRefCode> list = tRefCode::codes(qint16(m_refType), false, 0);
    for (const tRefCode &c : list) {
        if (codes.contains(qint16(c.code())))
            addItem(c);
    }
    // When the old code is not among the allowed ones, nothing is selected.
    setCurrentCode(current);
}

// ---------------------------------------------------------------- QSmartListBox

QSmartListBox::QSmartListBox(QWidget *parent) : QListWidget(parent) {}

void QSmartListBox::addItem(const QString &text, const QVariant &data)
{
    QListWidget::addItem(text);
    // Values are stored under their row number; with no current row, currentData() gives an empty
    // variant.
    m_data.insert(count() - 1, data);
}

QVariant QSmartListBox::currentData() const
{
    return m_data.value(currentRow());
}

void QSmartListBox::showWarning(const QString &text)
{
    showValidationWarning(this, text.isEmpty() ? QStringLiteral("Необходимо выбрать хотя бы одно значение") : text);
}

bool QSmartListBox::checkValue()
{
    if (currentRow() >= 0)
        return true;
    showWarning(QString());
    return false;
}

QSize QSmartListBox::sizeHint() const
{
    // Only rows that are not hidden count toward the height.
    int visible = 0;
    for (int i = 0; i < count(); ++i) {
        if (!isRowHidden(i))
            ++visible;
    }
    if (visible == 0)
        return QListWidget::sizeHint();
    const int w = qMax(0, sizeHintForColumn(0)) + 4;
    // Every row is taken to be as high as the first, so 5 visible rows of 18 pixels give 94.
    const int h = sizeHintForRow(0) * visible + 4;
    return QSize(w, h);
}

void QSmartListBox::setBestHeight()
{
    const int h = sizeHint().height();
    // The height is fixed to exactly fit the visible rows.
    setMinimumHeight(h);
    setMaximumHeight(h);
}

// ---------------------------------------------------------------- CheckListBox

CheckListBox::CheckListBox(QWidget *parent) : QSmartListBox(parent) {}

void CheckListBox::addCheckItems(const QStringList &texts, const QSet<int> &checked)
{
    addItems(texts);
    // The numbers in checked are positions in texts, counted from 0.
    for (int r = 0; r < texts.size() && r < count(); ++r)
        item(r)->setCheckState(checked.contains(r) ? Qt::Checked : Qt::Unchecked);
}

QSet<int> CheckListBox::checkedRows() const
{
    QSet<int> rows;
    for (int r = 0; r < count(); ++r) {
        if (item(r)->checkState() == Qt::Checked)
            rows.insert(r);
    }
    return rows;
}

// ---------------------------------------------------------------- QRefCheckListBox

QRefCheckListBox::QRefCheckListBox(qint16 refType, QWidget *parent, int checkState) : QSmartListBox(parent)
{
    setIconSize(codeIconSize(this));
    const QList<tRefCode> list = tRefCode::codes(refType, true, 0);
    for (const tRefCode &c : list) {
        const qint16 code = qint16(c.code());
        QListWidgetItem *it = new QListWidgetItem(c.name(refType, false), this);
        // The code is kept in UserRole for checkedCodes and setCheckedCodes.
        it->setData(Qt::UserRole, c.toInt());
        // Only registered colours go to the item: an invalid one would paint
        // the text black whatever the palette and the enabled state say.
        const QColor fore = refCodeColor(refType, code, Fore);
        if (fore.isValid())
            it->setData(Qt::ForegroundRole, fore);
        const QColor back = refCodeColor(refType, code, Back);
        if (back.isValid())
            it->setData(Qt::BackgroundRole, back);
        it->setData(Qt::DecorationRole, refCodeIcon(refType, code));
        // Every item starts in the check state the caller gives.
        it->setData(Qt::CheckStateRole, checkState);
    }
    setBestHeight();
}

void QRefCheckListBox::checkAll()
{
    for (int r = 0; r < count(); ++r)
        item(r)->setCheckState(Qt::Checked);
}

QSet<qint16> QRefCheckListBox::checkedCodes(bool visibleOnly) const
{
    QSet<qint16> codes;
    for (int r = 0; r < count(); ++r) {
        const QListWidgetItem *it = item(r);
        // With visibleOnly set, hidden rows are left out even when they are checked.
        if (it->checkState() != Qt::Checked || (visibleOnly && it->isHidden()))
            continue;
        codes.insert(qint16(it->data(Qt::UserRole).toInt()));
    }
    return codes;
}

void QRefCheckListBox::setCheckedCodes(const QSet<qint16> &codes)
{
    for (int r = 0; r < count(); ++r) {
        QListWidgetItem *it = item(r);
        it->setCheckState(codes.contains(qint16(it->data(Qt::UserRole).toInt())) ? Qt::Checked : Qt::Unchecked);
    }
}

void QRefCheckListBox::setVisibleCodes(const QSet<qint16> &codes)
{
    for (int r = 0; r < count(); ++r) {
        QListWidgetItem *it = item(r);
        it->setHidden(!codes.contains(qint16(it->data(Qt::UserRole).toInt())));
    }
    // The height is fitted again to the rows that remain visible.
    setBestHeight();
}

bool QRefCheckListBox::checkValue()
{
    // At least one visible row must be checked.
    if (!checkedCodes(true).isEmpty())
        return true;
    showWarning(QString());
    return false;
}

// ---------------------------------------------------------------- SmartTabWidget

SmartTabWidget::SmartTabWidget(QWidget *parent) : QTabWidget(parent) {}

void SmartTabWidget::setTabVisibility(QWidget *w, bool visible)
{
    const int index = indexOf(w);
    if (!visible) {
        if (index < 0)
            return;
        // Hiding removes the tab but not its widget, and keeps its title under the widget. Showing
        // it again adds the tab at the end.
        m_tabTitles.insert(w, tabText(index));
        removeTab(index);
        return;
    }
    if (index >= 0)
        return;
    GEH_ASSERT(m_tabTitles.contains(w));
    // When no title was kept, the tab is titled "...".
    addTab(w, m_tabTitles.value(w, QStringLiteral("...")));
}

// ---------------------------------------------------------------- QSmartSpinBox

QSmartSpinBox::QSmartSpinBox(QWidget *parent, int minimum, int maximum) : QSpinBox(parent)
{
    setRange(minimum, maximum);
}

// ---------------------------------------------------------------- WaitCursor

WaitCursor::WaitCursor() : m_released(0)
{
    // Each object sets one override cursor and removes exactly one, so nested wait cursors stack.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    release();
}

void WaitCursor::release()
{
    if (m_released)
        return;
    QApplication::restoreOverrideCursor();
    m_released = 1;
}

// ---------------------------------------------------------------- style registry

namespace {
QMap<RefKey, QColor> g_foreColors;
QMap<RefKey, QColor> g_backColors;
QMap<RefKey, QIcon> g_icons;
} // namespace

QMap<RefKey, QColor> &rightMap(int v)
{
    // Fore selects the foreground map; any other value selects the background map and is reported
    // unless it is Back.
    if (v == Fore)
        return g_foreColors;
    GEH_ASSERT(v == Fore || v == Back);
    return g_backColors;
}

QColor refCodeColor(qint16 type, qint16 code, int v)
{
    // A code that has no registered colour gives an invalid QColor.
    return rightMap(v).value(RefKey(type, code));
}

QIcon refCodeIcon(qint16 type, qint16 code)
{
    // A code that has no registered icon gives a null icon.
    return g_icons.value(RefKey(type, code));
}

void setRefCodeColor(qint16 type, qint16 code, const QColor &color, int v)
{
    rightMap(v).insert(RefKey(type, code), color);
}

void setRefCodeColors(qint16 type, qint16 code, const QColor &fore, const QColor &back)
{
    // Invalid colours are skipped, so an earlier registration for that code is kept.
    if (fore.isValid())
        setRefCodeColor(type, code, fore, Fore);
    if (back.isValid())
        setRefCodeColor(type, code, back, Back);
}

void setRefCodeIcon(qint16 type, qint16 code, const QIcon &icon)
{
    g_icons.insert(RefKey(type, code), icon);
}
