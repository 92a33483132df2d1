#ifndef TAVROGROUP_ATTRIBUTETREEWIDGET_H
#define TAVROGROUP_ATTRIBUTETREEWIDGET_H

#include "tavrogroup/attributetype.h"

#include "genTools/trefcode.h"
#include "guiTools/filterbox.h"

#include <QMetaObject>
#include <QSet>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// Filter item of check boxes: "Все" over one branch per attribute type over
// one leaf per value of the type and a last leaf "-- Нет значения --". The
// ticked leaves are the values a device may have to pass. Every item keeps
// its key type * 65536 + value code (the no-value leaf and its branch:
// type * 65536) in role KeyRole. The saved state lists the leaves in tree
// order: +key when ticked, -key otherwise.
class AttributeTreeWidget : public QFilterItem {
    Q_OBJECT
public:
    enum { KeyRole = Qt::UserRole + 1 };

    AttributeTreeWidget(QFilterBox *box, const QString &caption, double heightFactor, int expandLevel,
                        int defaultState);

    void reset() override;
    void connect(bool on) override;
    QVariant state() const override;
    void setState(const QVariant &v) override;

    // The keys of the ticked leaves.
    QSet<RefKey> condition() const;

    QTreeWidget *tree() const { return m_tree; }
    QLabel *label() const { return m_label; }

    QTreeWidgetItem *addRoot(QTreeWidgetItem *parent);
    QTreeWidgetItem *addRefType(const AttributeType &type, QTreeWidgetItem *parent);
    QTreeWidgetItem *addRefCode(tRefCode code, const AttributeType &type, QTreeWidgetItem *parent);
    QTreeWidgetItem *addEmpty(const AttributeType &type, QTreeWidgetItem *parent);

public slots:
    // A check box was clicked: the item's descendants take its state, the
    // items above follow, and the box hears of one change.
    void itemChanged(QTreeWidgetItem *t);

private:
    void fill();
    QList<QTreeWidgetItem *> allItems() const;
    void updateParents(QTreeWidgetItem *item);
    int restoredState(QTreeWidgetItem *x, const QSet<int> &ticked, const QSet<int> &unticked) const;
    void expandToLevel();

    QTreeWidget *m_tree;
    QLabel *m_label;
    int m_expandLevel;
    int m_defaultState;
    QMetaObject::Connection m_connection;
};

#endif
