/*
 * Fills a combo box and a check list with a filter's records sorted by combo name. Each item holds
 * the record's normalised id, and null ids are stored as the invalid variant. The records live
 * only while the items are built and are deleted right after. The combo keeps its selection across
 * a reload by id and can add an entry for an id it lacks; the list reads and sets its checks as
 * sets of IdKey.
 */
#include "guiTools/baserecgui.h"

#include "genTools/errorhandler.h"

#include <algorithm>

namespace {

// The filter's records sorted by combo name; the caller deletes them. The
// records are taken whatever the filter reports.
tBaseRecList sortedRecords(tBaseRecFilter *filter)
{
    tBaseRecList list;
    if (!GEH_CHECK(filter))
        return list;
    filter->getList(list);
    // Null records are dropped before the sort, so neither the comparator nor the loaders meet
    // them.
    list.removeAll(nullptr);
    std::sort(list.begin(), list.end(), sortInfo(-1, Qt::AscendingOrder, sortInfo::Base));
    return list;
}

// Stored value of an entry: the normalised id, the invalid variant for null.
QVariant entryValue(const QVariant &id)
{
    const QVariant n = normalizeId(id);
    return tBaseRec::isNull(n) ? QVariant() : n;
}

} // namespace

// ---------------------------------------------------------------- QBaseRecCombo

QBaseRecCombo::QBaseRecCombo(QWidget *parent, bool withNullItem, const QString &nullText)
    : QSmartComboBox(parent, true), m_loaded(false), m_hasNullItem(withNullItem), m_nullText(nullText)
{
    if (m_hasNullItem)
        addItem(m_nullText, QVariant());
}

void QBaseRecCombo::load(tBaseRecFilter *filter)
{
    // The selection is read before clear() and looked up again once the new entries are in.
    const QVariant current = currentId();
    tBaseRecList list = sortedRecords(filter);
    clear();
    if (m_hasNullItem)
        addItem(m_nullText, QVariant());
    for (tBaseRec *rec : qAsConst(list))
        addItem(rec->comboName(), entryValue(rec->id()));
    clearRecList(list);
    setCurrentId(current, QString());
    m_loaded = true;
}

void QBaseRecCombo::setCurrentId(const QVariant &id, const QString &text)
{
    // Ids of any variant type are compared in their normalised form, so an
    // int id finds the entry of the same long long.
    const QVariant wanted = normalizeId(id);
    const bool wantedNull = tBaseRec::isNull(wanted);
    for (int i = 0; i < count(); ++i) {
        const QVariant value = normalizeId(itemData(i, Qt::UserRole));
        // A null id matches the first null entry, such as the null item; other ids must be equal
        // after normalising.
        if (wantedNull ? tBaseRec::isNull(value) : wanted == value) {
            setCurrentIndex(i);
            return;
        }
    }
    if (!text.isEmpty()) {
        addItem(text, entryValue(wanted));
        setCurrentIndex(count() - 1);
        return;
    }
    // Without text, when id 42 is absent and a null item is present, the recursive call with an
    // invalid id selects the null item; with no null item, or with an invalid id, nothing is
    // selected.
    if (!m_hasNullItem || !id.isValid()) {
        setCurrentIndex(-1);
        return;
    }
    setCurrentId(QVariant(), QString());
}

void QBaseRecCombo::setCurrentId(const tBaseRec *itemToAdd)
{
    if (!GEH_CHECK(itemToAdd))
        return;
    setCurrentId(itemToAdd->id(), itemToAdd->comboName());
}

QVariant QBaseRecCombo::currentId() const
{
    // No selection reads as the invalid variant, the same value as the null item holds.
    if (currentIndex() < 0)
        return QVariant();
    return normalizeId(itemData(currentIndex(), Qt::UserRole));
}

// ---------------------------------------------------------------- QBaseCheckLB

QBaseCheckLB::QBaseCheckLB(QWidget *parent, bool colored, bool checkable)
    : QSmartListBox(parent), m_colored(colored), m_checkable(checkable)
{
}

void QBaseCheckLB::load(tBaseRecFilter *filter)
{
    tBaseRecList list = sortedRecords(filter);
    clear();
    m_data.clear();
    for (tBaseRec *rec : qAsConst(list)) {
        const QVariant value = entryValue(rec->id());
        QListWidgetItem *it = new QListWidgetItem(rec->comboName(), this);
        it->setData(Qt::UserRole, value);
        // Items are appended, so the row is the new item's index.
        m_data.insert(row(it), value);
        if (m_colored) {
            // Only real colours: an invalid one would paint the text black
            // whatever the palette says.
            const QColor fore = rec->foreColor(-1);
            if (fore.isValid())
                it->setData(Qt::ForegroundRole, fore);
            const QColor back = rec->backColor(-1);
            if (back.isValid())
                it->setData(Qt::BackgroundRole, back);
        }
        // Checkable items start checked; the others lose the user-checkable flag, so they cannot
        // be ticked.
        if (m_checkable)
            it->setCheckState(Qt::Checked);
        else
            it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
    }
    clearRecList(list);
    setBestHeight();
}

void QBaseCheckLB::setCheckedIds(const QSet<IdKey> &ids)
{
    // A list without checks ignores the ids and keeps its items as they are.
    if (!m_checkable)
        return;
    for (int r = 0; r < count(); ++r) {
        QListWidgetItem *it = item(r);
        const bool on = ids.contains(IdKey(normalizeId(it->data(Qt::UserRole))));
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

QSet<IdKey> QBaseCheckLB::checkedIds() const
{
    QSet<IdKey> ids;
    for (int r = 0; r < count(); ++r) {
        const QListWidgetItem *it = item(r);
        if (it->checkState() == Qt::Checked)
            ids.insert(IdKey(normalizeId(it->data(Qt::UserRole))));
    }
    return ids;
}

void QBaseCheckLB::checkAll()
{
    if (!m_checkable)
        return;
    for (int r = 0; r < count(); ++r)
        item(r)->setCheckState(Qt::Checked);
}

bool QBaseCheckLB::allChecked() const
{
    for (int r = 0; r < count(); ++r) {
        if (item(r)->checkState() != Qt::Checked)
            return false;
    }
    // An empty list counts as all checked.
    return true;
}

bool QBaseCheckLB::checkValue()
{
    for (int r = 0; r < count(); ++r) {
        if (item(r)->checkState() == Qt::Checked)
            return true;
    }
    // An empty list fails here too.
    showWarning(QString());
    return false;
}
