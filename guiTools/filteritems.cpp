/*
 * Builds the ready-made filter items that a QFilterBox lays out in its grid. Each constructor
 * creates its controls with the box as parent and takes a new row. It puts a caption at column 0
 * and the control across columns 2 to 4; the interval also uses columns 1 and 3. It then lists the
 * widgets in m_widgets. Each item answers the box through reset(), state(), setState() and
 * connect(bool), which links or unlinks its controls to the box's onFilterChanged(). Items that
 * adjust their own controls after a change (the interval, the record combo's load) unlink
 * themselves first, so the box hears at most one change.
 */
#include "guiTools/filteritems.h"

#include "guiTools/baserecgui.h"
#include "guiTools/smallclasses.h"
#include "guiTools/smartlineedit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

// Hint of the text item, the same no-filter caption the combo and spin items show for their empty
// choice.
const QString kAllHint = QStringLiteral("-- ВСЕ --");

// Caption label at column 0 of the row, its buddy the first control.
QLabel *addCaption(QFilterBox *box, const QString &caption, QWidget *buddy, int row,
                   Qt::Alignment alignment = Qt::Alignment())
{
    QLabel *label = new QLabel(caption, box);
    label->setBuddy(buddy);
    // Without a grid the label is still made and returned, so callers can list it in m_widgets
    // either way.
    if (QGridLayout *g = box->grid())
        g->addWidget(label, row, 0, alignment);
    return label;
}

// The single control of a row, spanning columns 2 to 4.
void addWide(QFilterBox *box, QWidget *w, int row)
{
    if (QGridLayout *g = box->grid())
        g->addWidget(w, row, 2, 1, 3);
}

void connectBox(bool on, const QObject *sender, const char *signal, QFilterBox *box)
{
    // UniqueConnection lets connect(true) run again without the box getting each change twice;
    // disconnect names the same signal and slot, so only this one link goes.
    if (on)
        QObject::connect(sender, signal, box, SLOT(onFilterChanged()), Qt::UniqueConnection);
    else
        QObject::disconnect(sender, signal, box, SLOT(onFilterChanged()));
}

} // namespace

// ---------------------------------------------------------------- QFIRefCombo

QFIRefCombo::QFIRefCombo(QFilterBox *box, const QString &caption, qint16 refType, bool withEmpty,
                         qint16 defaultCode, const QString &emptyText)
    : QFilterItem(box, caption), m_defaultCode(defaultCode)
{
    m_combo = new QRefComboBox(refType, box, withEmpty, emptyText);
    m_combo->removeCompleter();
    const int row = newRow();
    QLabel *label = addCaption(box, caption, m_combo, row);
    addWide(box, m_combo, row);
    m_widgets << label << m_combo;
}

void QFIRefCombo::reset()
{
    m_combo->setCurrentCode(m_defaultCode);
}

void QFIRefCombo::connect(bool on)
{
    connectBox(on, m_combo, SIGNAL(currentIndexChanged(int)), m_box);
}

QVariant QFIRefCombo::state() const
{
    return m_combo->currentCode().toInt();
}

void QFIRefCombo::setState(const QVariant &v)
{
    // setCurrentCode leaves no current entry when the code is not in the list, and then the
    // default is taken instead; e.g. a stored code 7 the type no longer has gives index -1 and
    // m_defaultCode is set.
    m_combo->setCurrentCode(qint16(v.toInt()));
    if (m_combo->currentIndex() < 0)
        m_combo->setCurrentCode(m_defaultCode);
}

// ---------------------------------------------------------------- QFIRefCheckLB

QFIRefCheckLB::QFIRefCheckLB(QFilterBox *box, const QString &caption, qint16 refType, int minimumHeight)
    : QFilterItem(box, caption)
{
    // Every entry starts checked; -1 keeps the list box's own minimum height.
    m_list = new QRefCheckListBox(refType, box, Qt::Checked);
    if (minimumHeight != -1)
        m_list->setMinimumHeight(minimumHeight);
    const int row = newRow();
    QLabel *label = addCaption(box, caption, m_list, row, Qt::AlignLeft | Qt::AlignTop);
    addWide(box, m_list, row);
    m_widgets << label << m_list;
}

void QFIRefCheckLB::reset()
{
    m_list->checkAll();
}

void QFIRefCheckLB::connect(bool on)
{
    connectBox(on, m_list, SIGNAL(itemChanged(QListWidgetItem *)), m_box);
}

QVariant QFIRefCheckLB::state() const
{
    QVariantList codes;
    // false takes hidden entries too, so a check hidden for now survives in the saved state; QSet
    // order is arbitrary, so the stored list has no fixed order.
    const QSet<qint16> checked = m_list->checkedCodes(false);
    for (qint16 c : checked)
        codes << int(c);
    return codes;
}

void QFIRefCheckLB::setState(const QVariant &v)
{
    QSet<qint16> codes;
    const QVariantList list = v.toList();
    for (const QVariant &c : list)
        codes.insert(qint16(c.toInt()));
    // Codes the type no longer has count for nothing: when none of the
    // stored ones is left the list would select nothing, so it starts as
    // after "Сбросить".
    QSet<qint16> present;
    // Each entry's code sits in its Qt::UserRole data. Example: stored {3, 9} against entries 1,
    // 2, 3 intersects, so setCheckedCodes gets {3, 9}; stored {9} alone does not, so every entry
    // is checked. An empty stored list never intersects either.
    for (int i = 0; i < m_list->count(); ++i)
        present.insert(qint16(m_list->item(i)->data(Qt::UserRole).toInt()));
    if (!codes.intersects(present))
        m_list->checkAll();
    else
        m_list->setCheckedCodes(codes);
}

QSet<qint16> QFIRefCheckLB::checkedCodes() const
{
    // true leaves hidden entries out, unlike state().
    return m_list->checkedCodes(true);
}

// ---------------------------------------------------------------- QFIBaseRecCombo

QFIBaseRecCombo::QFIBaseRecCombo(QFilterBox *box, const QString &caption, tBaseRecFilter *filter, bool editable)
    : QFilterItem(box, caption), m_connected(false)
{
    // The combo always has an empty entry, captioned with the translated no-filter text, standing
    // for no record chosen.
    m_combo = new QBaseRecCombo(box, true, QCoreApplication::translate("QFIBaseRecCombo", "-- ВСЕ --"));
    // Only an editable item keeps the completer.
    if (!editable)
        m_combo->removeCompleter();
    // Without a filter the combo is not filled until load() is called.
    if (filter)
        m_combo->load(filter);
    const int row = newRow();
    QLabel *label = addCaption(box, caption, m_combo, row);
    addWide(box, m_combo, row);
    m_widgets << label << m_combo;
}

void QFIBaseRecCombo::reset()
{
    // An invalid id selects the empty no-filter entry.
    m_combo->setCurrentId(QVariant(), QString());
}

void QFIBaseRecCombo::connect(bool on)
{
    connectBox(on, m_combo, SIGNAL(currentIndexChanged(int)), m_box);
    // Kept because connectBox does not report whether the link exists, and load() needs to know.
    m_connected = on;
}

QVariant QFIBaseRecCombo::state() const
{
    return m_combo->currentId();
}

void QFIBaseRecCombo::setState(const QVariant &v)
{
    m_combo->setCurrentId(normalizeId(v), QString());
}

void QFIBaseRecCombo::load(tBaseRecFilter *filter)
{
    // Refilling passes through several current entries; only the outcome
    // counts.
    const bool wasConnected = m_connected;
    const QVariant before = m_combo->currentId();
    // Example: record 12 is current and the new filter drops it. The combo ends on another entry,
    // the ids differ, and the box gets one onFilterChanged(); if 12 stays, nothing is announced.
    // An item that was not connected never tells the box.
    if (wasConnected)
        connect(false);
    m_combo->load(filter);
    if (!wasConnected)
        return;
    connect(true);
    if (!idEquals(before, m_combo->currentId()))
        m_box->onFilterChanged();
}

QVariant QFIBaseRecCombo::currentId() const
{
    return m_combo->currentId();
}

// ---------------------------------------------------------------- QFIIntInterval

QFIIntInterval::QFIIntInterval(QFilterBox *box, const QString &caption, int fromMinimum, int fromMaximum,
                               int toMinimum, int toMaximum)
    : QFilterItem(box, caption)
{
    // The bounds have separate ranges, so the upper one may reach past or stop short of the lower
    // one's.
    m_from = new QSpinBox(box);
    m_from->setRange(fromMinimum, fromMaximum);
    m_to = new QSpinBox(box);
    m_to->setRange(toMinimum, toMaximum);
    // The two boxes share the row's width instead of leaving a gap before "по".
    for (QSpinBox *spin : {m_from, m_to})
        spin->setSizePolicy(QSizePolicy::Expanding, spin->sizePolicy().verticalPolicy());
    QLabel *fromLabel = new QLabel(QCoreApplication::translate("QFIIntInterval", "с"), box);
    QLabel *toLabel = new QLabel(QCoreApplication::translate("QFIIntInterval", "по"), box);
    const int row = newRow();
    // The caption's buddy is the lower bound, so its shortcut focuses m_from.
    QLabel *label = addCaption(box, caption, m_from, row);
    if (QGridLayout *g = box->grid()) {
        g->addWidget(fromLabel, row, 1);
        g->addWidget(m_from, row, 2);
        g->addWidget(toLabel, row, 3, Qt::AlignRight | Qt::AlignHCenter);
        g->addWidget(m_to, row, 4);
    }
    m_widgets << label << fromLabel << m_from << toLabel << m_to;
}

void QFIIntInterval::reset()
{
    // The widest interval: each bound at the far end of its own range.
    m_from->setValue(m_from->minimum());
    m_to->setValue(m_to->maximum());
}

void QFIIntInterval::connect(bool on)
{
    // Lambda links cannot be undone by signal and slot names, so their handles are kept; dropping
    // the old ones first keeps a repeated connect(true) from doubling notifications.
    for (const QMetaObject::Connection &c : qAsConst(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
    if (!on)
        return;
    // The named member pointer picks the int overload of valueChanged.
    void (QSpinBox::*changed)(int) = &QSpinBox::valueChanged;
    m_connections << QObject::connect(m_from, changed, m_box, [this] { onChanged(m_from); });
    m_connections << QObject::connect(m_to, changed, m_box, [this] { onChanged(m_to); });
}

void QFIIntInterval::putInOrder(QSpinBox *moved)
{
    if (m_to->value() >= m_from->value())
        return;
    // The other bound follows the one that moved; where its range ends
    // short, the moved one goes back to meet it.
    QSpinBox *other = moved == m_from ? m_to : m_from;
    // Example: from range 0..100, to range 0..50, to at 40. Moving from to 70 sets to to 70,
    // clamped to 50; that is still below, so from goes back to 50.
    other->setValue(moved->value());
    if (m_to->value() < m_from->value())
        moved->setValue(other->value());
}

void QFIIntInterval::onChanged(QSpinBox *moved)
{
    // Unlinked while the other bound is set, else that setValue would re-enter onChanged; the box
    // is told once, after order is restored.
    connect(false);
    putInOrder(moved);
    connect(true);
    m_box->onFilterChanged();
}

QVariant QFIIntInterval::state() const
{
    return QVariantList{m_from->value(), m_to->value()};
}

void QFIIntInterval::setState(const QVariant &v)
{
    const QVariantList list = v.toList();
    if (list.size() != 2) {
        reset();
        return;
    }
    // setValue clamps each number into its own box's range before the order is checked.
    m_from->setValue(list.at(0).toInt());
    m_to->setValue(list.at(1).toInt());
    // A pair stored out of order (a hand-edited file) is shown in order.
    putInOrder(m_from);
}

// ---------------------------------------------------------------- QFISpin

QFISpin::QFISpin(QFilterBox *box, const QString &caption, int minimum, int maximum) : QFilterItem(box, caption)
{
    m_spin = new QSpinBox(box);
    m_spin->setRange(minimum, maximum);
    // The special text replaces the number whenever the value equals the minimum, so the minimum
    // means no filter and reset() shows it.
    m_spin->setSpecialValueText(QCoreApplication::translate("QFISpin", "-- ВСЕ --"));
    const int row = newRow();
    QLabel *label = addCaption(box, caption, m_spin, row);
    addWide(box, m_spin, row);
    m_widgets << label << m_spin;
}

void QFISpin::reset()
{
    m_spin->setValue(m_spin->minimum());
}

void QFISpin::connect(bool on)
{
    connectBox(on, m_spin, SIGNAL(valueChanged(int)), m_box);
}

QVariant QFISpin::state() const
{
    return m_spin->value();
}

void QFISpin::setState(const QVariant &v)
{
    // A value that does not convert gives 0, which setValue clamps into the range.
    m_spin->setValue(v.toInt());
}

// ---------------------------------------------------------------- QFIEdit

QFIEdit::QFIEdit(QFilterBox *box, const QString &caption) : QFilterItem(box, caption)
{
    m_edit = new QSmartLineEdit(box);
    m_edit->setHint(kAllHint);
    const int row = newRow();
    QLabel *label = addCaption(box, caption, m_edit, row);
    addWide(box, m_edit, row);
    m_widgets << label << m_edit;
}

void QFIEdit::reset()
{
    m_edit->setValue(QString());
}

void QFIEdit::connect(bool on)
{
    // Disconnecting an empty handle does nothing, so this also works before the first connect.
    QObject::disconnect(m_connection);
    m_connection = QMetaObject::Connection();
    if (!on)
        return;
    // Changes made while unconnected are announced by the box itself.
    m_lastValue = m_edit->value();
    // With the item as context object, the link ends when the item is destroyed.
    m_connection = QObject::connect(m_edit, &QLineEdit::textChanged, this, [this] { onTextChanged(); });
}

void QFIEdit::onTextChanged()
{
    // Showing and hiding the hint changes the text but not the value.
    const QString v = m_edit->value();
    if (v == m_lastValue)
        return;
    m_lastValue = v;
    m_box->onFilterChanged();
}

QVariant QFIEdit::state() const
{
    return m_edit->value();
}

void QFIEdit::setState(const QVariant &v)
{
    m_edit->setValue(v.toString());
}

QString QFIEdit::value() const
{
    return m_edit->value();
}

void QFIEdit::setValidator(const QValidator *validator)
{
    m_edit->setValidator(validator);
}

void QFIEdit::setToolTip(const QString &text)
{
    m_edit->setToolTip(text);
}

// ---------------------------------------------------------------- QFICheck

QFICheck::QFICheck(QFilterBox *box, const QString &caption, bool defaultChecked)
    : QFilterItem(box, caption), m_defaultChecked(defaultChecked)
{
    // The caption goes on the check box itself, so no label takes column 0.
    m_check = new QCheckBox(caption, box);
    addWide(box, m_check, newRow());
    m_widgets << m_check;
}

void QFICheck::reset()
{
    m_check->setCheckState(m_defaultChecked ? Qt::Checked : Qt::Unchecked);
}

void QFICheck::connect(bool on)
{
    // stateChanged also fires for the partially checked state.
    connectBox(on, m_check, SIGNAL(stateChanged(int)), m_box);
}

QVariant QFICheck::state() const
{
    // A partially checked box counts as false.
    return m_check->checkState() == Qt::Checked;
}

void QFICheck::setState(const QVariant &v)
{
    m_check->setChecked(v.toBool());
}
