#ifndef TAVROPLUS_QDEVICEMODEL_H
#define TAVROPLUS_QDEVICEMODEL_H

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

class QDevice;

// The configured devices in display order. The model owns them, listens to
// their change events and keeps the device-list file up to date.
class QDeviceModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        DescriptionRole = 357,
        ConnectIconSizeRole = 358,
        FailureIconSizeRole = 359,
        ConnectIconRole = 360,
        FailureIconRole = 361,
        AlarmRole = 362
    };

    // Restores the list from the device-list file.
    explicit QDeviceModel(QObject *parent = nullptr);
    ~QDeviceModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool event(QEvent *e) override;

    QDevice *device(int row) const;
    int rowOf(QDevice *d) const { return m_devices.indexOf(d); }
    QList<QDevice *> devices() const { return m_devices; }
    QStringList names() const;
    bool isNameFree(const QString &name) const;
    QString defaultName() const;
    // Takes the device over; gives it a default name when it has none; saves.
    int addDevice(QDevice *d);
    // Completes the disconnection, takes the device out, deletes it; saves.
    void removeDevice(QDevice *d);
    // Renames a device; refuses (false) a name that another device has in any
    // letter case. Saves at once.
    bool renameDevice(QDevice *d, const QString &name);

    void connectAll();
    void disconnectAll();
    // Any device has failure level 2.
    bool hasAlarm() const;
    // Writes the list file.
    bool save();

signals:
    void deviceDataChanged(QDevice *dev);

public slots:
    // Swaps row i with i + 1 (up true) or with i - 1 (up false); saves.
    void move(bool up, int i);

private:
    void takeOver(QDevice *d);

    QList<QDevice *> m_devices;
};

#endif
