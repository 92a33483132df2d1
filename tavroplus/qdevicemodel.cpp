/*
 * Holds the configured devices as a list of QDevice pointers that it owns and deletes. The list is
 * read from the device-list file on construction and written back after each add, remove, rename
 * and move and on destruction. The model registers as a listener on each device. Change events
 * arrive through event(), which signals the views, re-emits the device through deviceDataChanged
 * and refreshes the main window's alert.
 */
#include "tavroplus/qdevicemodel.h"

#include "tavroplus/deviceconnecter.h"
#include "tavroplus/mainwindow.h"

#include "tavrocommon/device/devfailurestate.h"
#include "tavrocommon/device/devlistprovider.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/multistageprogress.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"

#include <QCoreApplication>
#include <QIcon>
#include <QSize>

QDeviceModel::QDeviceModel(QObject *parent) : QAbstractListModel(parent)
{
    // No view is attached yet, so the devices are taken over without a model reset.
    QList<QDevice *> restored;
    restoreDeviceList(restored);
    for (QDevice *d : restored)
        takeOver(d);
    // Written once after the restore, so that the file is in the current
    // format; never once per device (a kill in between would cut the list).
    if (!m_devices.isEmpty())
        save();
}

QDeviceModel::~QDeviceModel()
{
    // The list is saved before the devices are deleted.
    GEH_TRACE_SCOPE();
    save();
    qDeleteAll(m_devices);
    m_devices.clear();
}

int QDeviceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_devices.count();
}

QVariant QDeviceModel::data(const QModelIndex &index, int role) const
{
    if (!(index.row() >= 0 && index.row() < m_devices.count())) {
        GEH_ASSERT(index.row() >= 0 && index.row() < m_devices.count());
        return QVariant();
    }
    QDevice *d = m_devices.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return d->name();
    case Qt::ToolTipRole: return d->toolTipStr();
    case DescriptionRole:
        // While connecting or disconnecting, the second line shows that state instead of the
        // device's details.
        switch (d->connectStatus()) {
        case QDevice::Connecting: return QString::fromUtf8("Подключение...");
        case QDevice::Disconnecting: return QString::fromUtf8("Отключение...");
        default:
            return QString::fromUtf8("%1, %2, Адрес: %3")
                .arg(d->info().name(QStringLiteral("V")), d->channelName(), d->address().toString());
        }
    // The sizes are fixed; the delegate also uses the failure size for the name line's height when
    // no failure icon is shown.
    case ConnectIconSizeRole: return QSize(32, 32);
    case FailureIconSizeRole: return QSize(24, 24);
    case ConnectIconRole: return d->connectIcon();
    case FailureIconRole: return d->failureState().icon();
    case AlarmRole: return d->failureState().level() == 2;
    default: break;
    }
    return QVariant();
}

bool QDeviceModel::event(QEvent *e)
{
    if (e->type() != DeviceChangedEvent::EventType)
        return QAbstractListModel::event(e);
    auto *e2 = dynamic_cast<DeviceChangedEvent *>(e);
    if (!e2) {
        GEH_ASSERT(e2);
        return true;
    }
    // An event about a device no longer in the list signals nothing, but the alert is still
    // refreshed and the event is consumed.
    for (QDevice *d : qAsConst(m_devices)) {
        if (d == e2->device) {
            // The change is signalled with invalid indexes rather than the device's row;
            // deviceDataChanged names the device.
            emit dataChanged(QModelIndex(), QModelIndex());
            emit deviceDataChanged(d);
        }
    }
    if (MainWindow *w = MainWindow::instance())
        w->setAlert(hasAlarm());
    return true;
}

bool QDeviceModel::hasAlarm() const
{
    for (QDevice *d : m_devices)
        if (d->failureState().level() == 2)
            return true;
    return false;
}

QDevice *QDeviceModel::device(int row) const
{
    if (row < 0 || row >= m_devices.count()) {
        GEH_ASSERT(0);
        return nullptr;
    }
    return m_devices.at(row);
}

QStringList QDeviceModel::names() const
{
    QStringList result;
    for (QDevice *d : m_devices)
        result << d->name();
    return result;
}

bool QDeviceModel::isNameFree(const QString &name) const
{
    for (QDevice *d : m_devices)
        if (d->name() == name)
            return false;
    return true;
}

QString QDeviceModel::defaultName() const
{
    // The first free number wins: with numbers 1 and 3 taken, 2 is returned. The comparison is
    // case-sensitive, unlike the one in renameDevice().
    for (int i = 1;; ++i) {
        const QString name = QString::fromUtf8("Устройство #%1").arg(i);
        if (isNameFree(name))
            return name;
    }
}

void QDeviceModel::takeOver(QDevice *d)
{
    // The name is chosen after the device has joined the list; its own empty name never equals a
    // default one.
    d->addListener(this);
    m_devices.append(d);
    if (d->name().isEmpty()) {
        d->setName(defaultName());
        d->notifyChanged();
    }
}

int QDeviceModel::addDevice(QDevice *d)
{
    beginResetModel();
    takeOver(d);
    endResetModel();
    save();
    return m_devices.count() - 1;
}

void QDeviceModel::removeDevice(QDevice *d)
{
    beginResetModel();
    const int i = m_devices.indexOf(d);
    if (i >= 0) {
        // The listener is removed before deletion, so no later change event names a deleted
        // device. A device not in the list still causes a reset and a save.
        d->disconnect();
        d->removeListener(this);
        m_devices.removeAt(i);
        delete d;
    }
    endResetModel();
    save();
}

bool QDeviceModel::renameDevice(QDevice *d, const QString &name)
{
    // The device itself is skipped, so it may change the letter case of its own name.
    for (QDevice *other : qAsConst(m_devices))
        if (other != d && other->name().compare(name, Qt::CaseInsensitive) == 0)
            return false;
    d->setName(name);
    d->notifyChanged();
    save();
    return true;
}

void QDeviceModel::move(bool up, int i)
{
    const int other = up ? i + 1 : i - 1;
    // Up needs a row after i and down a row before it: with three rows, move(true, 2) and
    // move(false, 0) are refused.
    if (!(m_devices.count() > (up ? i + 1 : i)) || i < 0 || other < 0) {
        GEH_ASSERT(m_devices.count() > (up ? i + 1 : i));
        return;
    }
    beginResetModel();
    m_devices.swapItemsAt(i, other);
    endResetModel();
    save();
}

void QDeviceModel::connectAll()
{
    GEH_TRACE_SCOPE();
    QList<DeviceConnecter *> connecters;
    for (QDevice *d : qAsConst(m_devices))
        if (d->connectStatus() == QDevice::Disconnected)
            connecters << new DeviceConnecter(d);
    MultiStageProgress progress(true, 1, false);
    progress.nextStage(QString::fromUtf8("Соединение с устройствами"));
    for (DeviceConnecter *c : qAsConst(connecters))
        c->start();
    while (!connecters.isEmpty()) {
        // Walking backwards keeps the remaining indexes valid after takeAt(); each finished
        // connecter is waited for, then deleted.
        for (int i = connecters.count() - 1; i >= 0; --i) {
            if (connecters.at(i)->isFinished()) {
                connecters.at(i)->wait();
                delete connecters.takeAt(i);
            }
        }
        // Events are processed while waiting, so the window and the progress keep running. With no
        // disconnected device the loop is skipped and the progress is only started and stopped.
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    progress.stop();
}

void QDeviceModel::disconnectAll()
{
    for (QDevice *d : qAsConst(m_devices))
        if (d->connectStatus() == QDevice::Connected)
            d->deactivate();
}

bool QDeviceModel::save()
{
    return saveDeviceList(m_devices);
}
