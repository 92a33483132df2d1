#ifndef TAVROPLUS_QDEVICEVIEW_H
#define TAVROPLUS_QDEVICEVIEW_H

#include "tavrocommon/link/progresstask.h"

#include <QListView>

class QDevice;
class QDeviceModel;

// The device list on the left of the main window: two-line rows, the
// current device, moving rows, and removing a device after its staged
// disconnect ("Удаление устройства" while its pages stop).
class QDeviceView : public QListView {
    Q_OBJECT
public:
    explicit QDeviceView(QWidget *parent = nullptr);
    ~QDeviceView() override;

    QDeviceModel *xmodel() const;
    QDevice *currentDevice() const;
    QDevice *deviceAt(int row) const;
    int count() const;
    int currentRow() const;

    void addDevice(QDevice *d);
    void removeDisconnected(QDevice *d);
    void startRemoval();
    bool isRemoving() const { return m_task.isActive(); }

    void connectAll();
    void disconnectAll();

    // Wide enough for the longest row.
    QSize sizeHint() const override;

signals:
    void currentRowChanged();
    void deviceUpdated();

public slots:
    void onDeviceDataChanged(QDevice *d);
    void onCheckDeviceForRemoval();
    void setCurrentRow(int row);
    void move(bool up);

protected slots:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    QDeviceModel *m_model;
    ProgressTask m_task;
    QDevice *m_removed = nullptr;
};

#endif
