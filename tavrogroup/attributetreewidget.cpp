/*
 * Builds and runs the check-box tree behind the attribute filter. The constructor fills it from
 * attributeTypes() through addRoot, addRefType, addRefCode and addEmpty, then places it in the
 * box's grid. A click goes through itemChanged, which pushes the new state down, recomputes every
 * inner item from its leaves with updateParents, and tells the box once. state() and setState()
 * save and restore only leaf states as signed keys, and condition() turns the ticked leaves into
 * the keys the device filter uses.
 */
#include "tavrogroup/attributetreewidget.h"

#include "genTools/errorhandler.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

int keyOf(const QTreeWidgetItem *item)
{
    // Reads the packed key that newItem stored in KeyRole, for example 3 * 65536 + 5 = 196613 for
    // value 5 of type 3.
    return item->data(0, AttributeTreeWidget::KeyRole).toInt();
}

QTreeWidgetItem *newItem(QTreeWidgetItem *parent, const QString &text, int key)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, text);
    item->setData(0, AttributeTreeWidget::KeyRole, key);
    // Every item, branches included, gets a check box and starts unchecked; reset() or setState()
    // sets the real states afterwards.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

int depthOf(const QTreeWidgetItem *item)
{
    // Top-level items such as "Все" count as depth 1, branches as 2 and value leaves as 3, the
    // scale m_expandLevel is measured in.
    int depth = 1;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

// Leaves below the item (the item itself when it has no children).
void collectLeaves(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &leaves)
{
    if (item->childCount() == 0) {
        leaves << item;
        return;
    }
    for (int i = 0; i < item->childCount(); ++i)
        collectLeaves(item->child(i), leaves);
}

} // namespace

AttributeTreeWidget::AttributeTreeWidget(QFilterBox *box, const QString &caption, double heightFactor,
                                         int expandLevel, int defaultState)
    : QFilterItem(box, caption), m_expandLevel(expandLevel), m_defaultState(defaultState)
{
    m_label = new QLabel(caption, box);
    m_tree = new QTreeWidget(box);
    m_label->setBuddy(m_tree);
    m_tree->header()->hide();
    m_tree->setColumnCount(1);
    // The tree is filled before expandToLevel, which only walks items that already exist.
    fill();
    expandToLevel();

    // The label goes in column 0 and the tree spans columns 2 to 4 of a new row; without a grid
    // both widgets are made but not placed.
    if (QGridLayout *g = box->grid()) {
        const int row = newRow();
        g->addWidget(m_label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        g->addWidget(m_tree, row, 2, 1, 3);
    }
    // Example: with heightFactor 1.5 and a size hint 200 pixels high, the tree is never shorter
    // than 300.
    m_tree->setMinimumHeight(int(heightFactor * m_tree->sizeHint().height()));
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    policy.setVerticalStretch(10);
    m_tree->setSizePolicy(policy);
    m_widgets << m_label << m_tree;
}

void AttributeTreeWidget::fill()
{
    addRoot(m_tree->invisibleRootItem());
}

QTreeWidgetItem *AttributeTreeWidget::addRoot(QTreeWidgetItem *parent)
{
    if (!GEH_CHECK(parent))
        return nullptr;
    // "Все" gets key 0, which no branch or value leaf can have, since accepted type codes start at
    // 1 and every other key is at least 65536.
    QTreeWidgetItem *root = newItem(parent, QStringLiteral("Все"), 0);
    for (const AttributeType &t : qAsConst(attributeTypes()))
        addRefType(t, root);
    return root;
}

QTreeWidgetItem *AttributeTreeWidget::addRefType(const AttributeType &type, QTreeWidgetItem *parent)
{
    if (!GEH_CHECK(parent))
        return nullptr;
    // The branch gets key type * 65536, the same key as its no-value leaf, so restoredState finds
    // a branch's saved state through that leaf.
    QTreeWidgetItem *branch = newItem(parent, type.namePlural, RefKey(type.code, 0).toInt());
    const QList<tRefCode> codes = tRefCode::codes(type.code, true, 0);
    for (const tRefCode &c : codes)
        addRefCode(c, type, branch);
    // The no-value leaf always comes last under its branch.
    addEmpty(type, branch);
    return branch;
}

QTreeWidgetItem *AttributeTreeWidget::addRefCode(tRefCode code, const AttributeType &type, QTreeWidgetItem *parent)
{
    if (!GEH_CHECK(parent))
        return nullptr;
    const QString name = code.name(type.code, true);
    QTreeWidgetItem *leaf = newItem(parent, name, RefKey(type.code, qint16(code.toInt())).toInt());
    leaf->setToolTip(0, name);
    return leaf;
}

QTreeWidgetItem *AttributeTreeWidget::addEmpty(const AttributeType &type, QTreeWidgetItem *parent)
{
    if (!GEH_CHECK(parent))
        return nullptr;
    QTreeWidgetItem *leaf = newItem(parent, QStringLiteral("-- Нет значения --"), RefKey(type.code, 0).toInt());
    leaf->setToolTip(0, QStringLiteral("Значение атрибута не установлено"));
    // The branch's font is copied so that only the italics differ.
    QFont font = parent->font(0);
    font.setItalic(true);
    leaf->setFont(0, font);
    return leaf;
}

QList<QTreeWidgetItem *> AttributeTreeWidget::allItems() const
{
    QList<QTreeWidgetItem *> items;
    // Walks in display order, each parent before its children; the invisible root is not included.
    // state() writes its leaves in this order.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        items << *it;
    return items;
}

void AttributeTreeWidget::reset()
{
    // Inner items are set too, so when all items take the same default no inner item disagrees
    // with its leaves.
    for (QTreeWidgetItem *item : allItems())
        item->setCheckState(0, Qt::CheckState(m_defaultState));
}

void AttributeTreeWidget::connect(bool on)
{
    // Any old connection is dropped first, so calling connect(true) twice never connects the slot
    // twice.
    QObject::disconnect(m_connection);
    m_connection = QMetaObject::Connection();
    if (on)
        m_connection = QObject::connect(m_tree, &QTreeWidget::itemChanged, this, &AttributeTreeWidget::itemChanged);
}

void AttributeTreeWidget::itemChanged(QTreeWidgetItem *t)
{
    if (!t)
        return;
    const Qt::CheckState s = t->checkState(0);
    // setCheckState below emits itemChanged again; with the slot disconnected, the cascade does
    // not re-enter here for every descendant.
    connect(false);
    QList<QTreeWidgetItem *> below;
    for (int i = 0; i < t->childCount(); ++i)
        below << t->child(i);
    // Breadth-first over all descendants, so every level below t takes s, not only its direct
    // children.
    while (!below.isEmpty()) {
        QTreeWidgetItem *item = below.takeFirst();
        item->setCheckState(0, s);
        for (int i = 0; i < item->childCount(); ++i)
            below << item->child(i);
    }
    // The whole tree is recomputed, since t's ancestors, and t itself when it has children, may
    // now disagree with their leaves.
    updateParents(m_tree->invisibleRootItem());
    connect(true);
    // Called only after reconnecting: the box hears once per click, however many items changed.
    QMetaObject::invokeMethod(m_box, "onFilterChanged");
}

void AttributeTreeWidget::updateParents(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        updateParents(item->child(i));
    // Leaves keep their own state, and the invisible root has no check box of its own.
    if (item->childCount() == 0 || item == m_tree->invisibleRootItem())
        return;
    QList<QTreeWidgetItem *> leaves;
    collectLeaves(item, leaves);
    bool anyUnticked = false;
    bool anyTicked = false;
    for (const QTreeWidgetItem *leaf : qAsConst(leaves)) {
        anyUnticked |= leaf->checkState(0) == Qt::Unchecked;
        anyTicked |= leaf->checkState(0) == Qt::Checked;
    }
    // Only leaves count, never the inner items between. For example, leaves Checked, Checked,
    // Unchecked give PartiallyChecked; all Checked give Checked; none Checked gives Unchecked.
    item->setCheckState(0, !anyUnticked ? Qt::Checked : anyTicked ? Qt::PartiallyChecked : Qt::Unchecked);
}

QVariant AttributeTreeWidget::state() const
{
    QVariantList list;
    for (QTreeWidgetItem *item : allItems()) {
        // Inner items are left out because their states follow from the leaves on restore.
        if (item->childCount() != 0)
            continue;
        const int key = keyOf(item);
        // Anything but Checked, including a partial state, is saved as -key. The "Все" leaf of a
        // tree without types gives 0 either way.
        list << (item->checkState(0) == Qt::Checked ? key : -key);
    }
    return list;
}

void AttributeTreeWidget::setState(const QVariant &v)
{
    // A list of one number comes back from the settings file as plain text.
    QStringList texts;
    if (v.type() == QVariant::String)
        texts << v.toString();
    else
        texts = v.toStringList();
    QSet<int> ticked;
    QSet<int> unticked;
    for (const QString &text : qAsConst(texts)) {
        bool ok = false;
        // Text that is not a number is skipped.
        const int n = text.trimmed().toInt(&ok);
        // Key 0 is "Все", a leaf only while there are no attribute types: its
        // state then means nothing, and restored it would untick every type
        // added to the files later, so that the table would show nothing.
        if (!ok || n == 0)
            continue;
        // A positive number is a ticked key and a negative one an unticked key: -196613 unticks
        // value 5 of type 3.
        if (n > 0)
            ticked.insert(n);
        else
            unticked.insert(-n);
    }
    const QList<QTreeWidgetItem *> items = allItems();
    QHash<QTreeWidgetItem *, int> states;
    // All states are worked out from the saved keys and the tree shape alone, before any of them
    // is set.
    for (QTreeWidgetItem *item : items)
        states.insert(item, restoredState(item, ticked, unticked));
    for (QTreeWidgetItem *item : items)
        item->setCheckState(0, Qt::CheckState(states.value(item)));
    // Inner items are then derived from the restored leaves, and the expansion follows the new
    // partial states.
    updateParents(m_tree->invisibleRootItem());
    expandToLevel();
}

int AttributeTreeWidget::restoredState(QTreeWidgetItem *x, const QSet<int> &ticked, const QSet<int> &unticked) const
{
    // A key found in the saved state gives the item's state directly; the fallbacks below only
    // apply to items added since the state was saved.
    const int key = keyOf(x);
    if (ticked.contains(key))
        return Qt::Checked;
    if (unticked.contains(key))
        return Qt::Unchecked;
    QTreeWidgetItem *parent = x->parent();
    // A top-level item with nothing saved, such as "Все", is ticked.
    if (!parent)
        return Qt::Checked;
    // With nothing saved, one unticked sibling unticks the item, otherwise one ticked sibling
    // ticks it, otherwise the parent decides. A value added later beside a sibling saved as
    // unticked comes back unticked. A new type's branch checks the other branches, whose keys are
    // those of their no-value leaves.
    for (int i = 0; i < parent->childCount(); ++i)
        if (unticked.contains(keyOf(parent->child(i))))
            return Qt::Unchecked;
    for (int i = 0; i < parent->childCount(); ++i)
        if (ticked.contains(keyOf(parent->child(i))))
            return Qt::Checked;
    return restoredState(parent, ticked, unticked);
}

void AttributeTreeWidget::expandToLevel()
{
    for (QTreeWidgetItem *item : allItems()) {
        // Partial items are opened so their mixed content shows, and nothing is collapsed here.
        // With level 2, "Все" and every branch are open.
        if (item->checkState(0) == Qt::PartiallyChecked || depthOf(item) <= m_expandLevel)
            item->setExpanded(true);
    }
}

QSet<RefKey> AttributeTreeWidget::condition() const
{
    QSet<RefKey> keys;
    for (QTreeWidgetItem *item : allItems()) {
        if (item->childCount() != 0)
            continue;
        // Only leaves count. A ticked no-value leaf gives the key type * 65536, that is, the type
        // with no value set.
        if (item->checkState(0) == Qt::Checked)
            keys.insert(RefKey(QVariant(keyOf(item))));
    }
    return keys;
}
