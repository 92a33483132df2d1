#ifndef TAVROGROUP_CLUSTERWIDGET_H
#define TAVROGROUP_CLUSTERWIDGET_H

#include "tavrogroup/tdevice.h"
#include "tavrogroup/tdevicefilter.h"

#include "guiTools/basewidget.h"

#include <QList>
#include <QPoint>

class AttributeTreeWidget;
class QAbstractItemModel;
class QAction;
class QFIRefCombo;
class QFilterBox;
class TableDeviceModel;

// The attribute view: every device of the device list in a table with its
// model, loops, line, address and attribute values, beside a filter box
// ("&Контур:", "&Модель:", "&Атрибуты:", "Сбросить"). Enter or a double click
// edits the current device's attributes, F5 reloads, and the group
// operation takes the chosen loop kind and the rows shown.
//
// The rows point at the devices of the list without owning them: the table
// empties as soon as the list is about to change and reloads afterwards, so
// that no row outlives its device.
class ClusterWidget : public BaseWidget {
    Q_OBJECT
public:
    // deviceModel: the device list model, whose changes reload the table;
    // devices: the devices of that list in list order.
    ClusterWidget(QAbstractItemModel *deviceModel, const DeviceListFunc &devices, QWidget *parent = nullptr);
    ~ClusterWidget() override;

    QBaseTableView *mainView() const override { return m_table; }

    // The commands of the view as the action registry makes them: edit
    // attributes (Enter), group operation (Ctrl+G) and the filter toggle
    // (F7). The view shows them in its context menu and keeps the first
    // enabled; the filter action is bound to the filter box.
    void setActions(QAction *editAttributes, QAction *groupOperation, QAction *filter);

    // The loop kind chosen in "&Контур:" (0: all kinds).
    int currentLoopKind() const;
    // The rows shown, top to bottom.
    QList<tDevice> shownDevices() const;

    QFilterBox *filterBox() const { return m_filterBox; }
    QFIRefCombo *loopKindItem() const { return m_loopKind; }
    QFIRefCombo *modelItem() const { return m_model; }
    AttributeTreeWidget *treeItem() const { return m_tree; }
    TableDeviceModel *tableModel() const { return m_tableModel; }

signals:
    // A group operation over the devices for the loop kind, after the view's
    // own checks (a loop kind chosen, a device shown) have passed.
    void groupOperationRequested(int loopKind, QList<tDevice> devices);

public slots:
    void onContextMenu(const QPoint &pos);
    void updateActions();
    void refresh() override;
    void setStatusText(const QString &text) override;
    void onFilterChanged(bool force);
    void onFilterChanged();
    void onEditDeviceAttributes();
    void onGroupOperation();

private:
    void createFilterBox();

    DeviceListFunc m_devices;
    QBaseTableView *m_table;
    TableDeviceModel *m_tableModel;
    QFilterBox *m_filterBox = nullptr;
    QFIRefCombo *m_loopKind = nullptr;
    QFIRefCombo *m_model = nullptr;
    AttributeTreeWidget *m_tree = nullptr;
    QAction *m_editAction = nullptr;
    QAction *m_groupAction = nullptr;
    QAction *m_filterAction = nullptr;
};

#endif
