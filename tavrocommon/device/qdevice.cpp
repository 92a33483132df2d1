/*
 * Implements the device object shared by the GUI and worker threads. Plain state is guarded by
 * m_lock, the failure state by its own recursive mutex, and the status, protocol, demo and
 * last-query flags are atomics. connect() takes a line reference from the port registry, sets
 * m_port, then identifies the device, or detects its protocol, speed and address first, before
 * checking that the model is supported. Disconnecting runs in two steps: deactivate() moves
 * Connected to Disconnecting, and disconnect() clears m_port before releasing the line. Every
 * change that listeners see leaves through notifyChanged() once the locks are released.
 */
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/device/demodata.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"
#include "guiTools/modalboxes.h"
#include "tavrocommon/device/failurecode.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/link/multistageprogress.h"
#include "tavrocommon/link/port.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QObject>

// Address 255 marks a device whose number is not known yet; detect() restores the same value after
// failing.
QDevice::QDevice() : m_address(true, 255) {}

QDevice::~QDevice()
{
    DemoData::forget(this); // its demo parameters go with it
    // The owner deletes only disconnected devices; a line still held is
    // given back all the same.
    if (!m_portRef.isNull()) {
        {
            // m_port is cleared under the lock before the reference is released, so port() and
            // portLog() on other threads read null rather than a pointer to a released port.
            QMutexLocker l(&m_lock);
            m_port = nullptr;
        }
        m_portRef.release();
    }
}

// No name or uuid is set here; the uuid is made the first time uuid() is called.
QDevice *QDevice::createDevice(const ConnectOptions &options, int protocol, const DevAddress &address)
{
    QDevice *d = new QDevice;
    d->m_options = options;
    d->setProtocol(protocol);
    d->m_address = address;
    return d;
}

// A demo device gets no connect options; isConfigured() and port() rely on the demo flag set
// first.
QDevice *QDevice::createDemoDevice(const DevInfo &info)
{
    QDevice *d = new QDevice;
    d->setDemo(true);
    d->m_configured = info;
    d->m_serial = SerialSettings::defaults();
    return d;
}

QUuid QDevice::uuid()
{
    QMutexLocker l(&m_lock);
    // Not const because the first call creates and keeps the id; storedUuid() returns the null
    // uuid until then.
    if (m_uuid.isNull())
        m_uuid = QUuid::createUuid();
    return m_uuid;
}

QUuid QDevice::storedUuid() const
{
    QMutexLocker l(&m_lock);
    return m_uuid;
}

QString QDevice::name() const
{
    QMutexLocker l(&m_lock);
    return m_name;
}

void QDevice::setName(const QString &name)
{
    QMutexLocker l(&m_lock);
    m_name = name;
}

ConnectOptions QDevice::connectOptions() const
{
    QMutexLocker l(&m_lock);
    return m_options;
}

void QDevice::setConnectOptions(const ConnectOptions &options)
{
    QMutexLocker l(&m_lock);
    m_options = options;
}

SerialSettings QDevice::serialSettings() const
{
    QMutexLocker l(&m_lock);
    return m_serial;
}

void QDevice::setSerialSettings(const SerialSettings &s)
{
    QMutexLocker l(&m_lock);
    m_serial = s;
}

void QDevice::setConnectStatus(int status)
{
    // Notifies even when the status is unchanged.
    m_status.storeRelease(status);
    notifyChanged();
}

DevAddress QDevice::address() const
{
    QMutexLocker l(&m_lock);
    return m_address;
}

void QDevice::setAddress(const DevAddress &a)
{
    {
        QMutexLocker l(&m_lock);
        if (a == m_address)
            return;
        // Only valid numbers are learned from answers; a fresh device starts
        // with the invalid 255, so the new address is the one checked.
        if (!a.isValid())
            geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("m_address.isValid()"));
        // Stored even when the assertion fires; listeners are notified only after the lock is
        // dropped.
        m_address = a;
    }
    notifyChanged();
}

bool QDevice::isConfigured() const
{
    if (isDemo())
        return true;
    QMutexLocker l(&m_lock);
    // A non-demo device counts as configured with either a port name or a named remote line.
    return !m_options.portName().isEmpty() || !m_options.line.name.isEmpty();
}

Port *QDevice::port() const
{
    if (isDemo()) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("!isDemo()"));
        return nullptr;
    }
    QMutexLocker l(&m_lock);
    Port *p = m_port;
    // The lock is dropped before any assertion is reported, so the error handler runs without the
    // device lock held.
    l.unlock();
    if (!p)
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("!m_port.isNull()"));
    return p;
}

void QDevice::setPort(Port *port)
{
    QMutexLocker l(&m_lock);
    m_port = port;
}

PortLog *QDevice::portLog() const
{
    if (isDemo())
        return nullptr;
    QMutexLocker l(&m_lock);
    // The attached port's log wins; m_portLog serves only while no port is held.
    return m_port ? m_port->log() : m_portLog;
}

void QDevice::setPortLog(PortLog *log)
{
    QMutexLocker l(&m_lock);
    m_portLog = log;
}

DevInfo QDevice::info() const
{
    QMutexLocker l(&m_lock);
    // Detected wins as soon as its family is set. identify() clears the family first, so during a
    // read or after a failed one this falls back to the configured identification.
    return m_detected.family != DevInfo::NoFamily ? m_detected : m_configured;
}

DevInfo QDevice::detectedInfo() const
{
    QMutexLocker l(&m_lock);
    return m_detected;
}

DevInfo QDevice::configuredInfo() const
{
    QMutexLocker l(&m_lock);
    return m_configured;
}

void QDevice::setDetectedInfo(const DevInfo &info)
{
    QMutexLocker l(&m_lock);
    m_detected = info;
}

void QDevice::setConfiguredInfo(const DevInfo &info)
{
    QMutexLocker l(&m_lock);
    m_configured = info;
}

bool QDevice::hasProgram() const
{
    return info().loops().circuitCount() != 0;
}

QString QDevice::unsupportedModelText()
{
    return QStringLiteral("Устройство на линии не является поддерживаемой моделью в текущей версии программы. "
                          "Возможно, вам надо скачать с нашего сайта последнюю версию.");
}

bool QDevice::connect(bool interactive)
{
    // Only a disconnected device may connect; any other state is reported and left unchanged.
    if (!isDisconnected()) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("isDisconnected()"));
        return false;
    }
    setConnectStatus(Connecting);

    if (isDemo()) {
        const DevInfo configured = configuredInfo();
        setDetectedInfo(configured);
        // A demo device takes its configured identification as detected and picks its protocol
        // from it, without opening a line.
        setProtocol(configured.isTavro() && configured.model < 21 ? dev::Orvex : dev::Modbus);
    } else {
        if (!m_portRef.connect(connectOptions())) {
            setConnectStatus(Disconnected);
            return false;
        }
        {
            QMutexLocker l(&m_lock);
            // m_port must be set before identify() or detect(), because the queries they run reach
            // the line through port().
            m_port = m_portRef.get();
        }
        // A known protocol is only identified; protocol 0 means speed, protocol and address are
        // detected first.
        const bool ok = protocol() != dev::NoProtocol ? identify(interactive ? 3 : 0) : detect(interactive ? 1 : 0);
        if (!ok) {
            {
                QMutexLocker l(&m_lock);
                m_port = nullptr;
            }
            // On failure the port pointer is cleared before the line is released, the same order
            // as in disconnect().
            m_portRef.release();
            setConnectStatus(Disconnected);
            return false;
        }
    }

    // Stored without notifying: the notification follows the support check. The status must
    // already be Connected, since disconnect() goes through deactivate() only from that state.
    m_status.storeRelease(Connected);
    const DevInfo identified = info();
    if (identified.isSupportedModel()) {
        if (interactive)
            identified.warnFirmware();
        notifyChanged();
        return true;
    }
    // disconnect() walks Connected, Disconnecting, Disconnected and releases the line before the
    // warning is shown.
    disconnect();
    warnUnsupported();
    return false;
}

// Reads the identification into the detected one. What an earlier
// connection found (perhaps another device on this line) is forgotten first,
// so that nothing of it survives a read that does not set it again.
bool QDevice::identify(int flags)
{
    DevInfo read = detectedInfo();
    read.family = DevInfo::NoFamily;
    read.model = 0;
    read.firmware = 0;
    // The cleared copy is kept so that a failed read restores it rather than whatever the read
    // left partly set.
    const DevInfo cleared = read;
    // Stored before the read, so info() during the read returns the configured identification.
    setDetectedInfo(cleared);
    const bool ok = read.read(this, flags);
    setDetectedInfo(ok ? read : cleared);
    return ok;
}

// Orvex at 9600 baud with identifier 1, then Modbus at 19200 with the
// universal address 253 (the answer tells the real number). Each attempt
// uses complete framing; a failed detection puts the settings back as they
// were, so the next connection detects again on a usable line.
bool QDevice::detect(int flags)
{
    const SerialSettings previous = serialSettings();
    struct Attempt {
        int rate;
        int protocol;
        DevAddress address;
    };
    const Attempt attempts[] = {
        {9600, dev::Orvex, DevAddress(false, 1)},
        {19200, dev::Modbus, DevAddress(true, DevAddress::UniversalMbAddress)},
    };
    for (const Attempt &a : attempts) {
        setSerialSettings(SerialSettings::withRate(a.rate));
        setProtocol(a.protocol);
        {
            QMutexLocker l(&m_lock);
            // Written directly rather than through setAddress(), so neither a notification nor the
            // validity check happens for these probe addresses.
            m_address = a.address;
        }
        if (identify(flags))
            return true;
    }
    setProtocol(dev::NoProtocol);
    setSerialSettings(previous);
    {
        QMutexLocker l(&m_lock);
        m_address = DevAddress(true, 255);
    }
    // The error is recorded and shown for both attempts together.
    GEH_SET_LAST_ERROR(QStringLiteral("Не удалось соединиться с устройством"), QString());
    GEH_SHOW_LAST_ERROR();
    return false;
}

// The box belongs to the GUI thread; a connecter thread reports through its
// own message printer (the device's port log during connect-all).
void QDevice::warnUnsupported()
{
    const QString title = QStringLiteral("Предупреждение");
    if (MultiStageProgress::inGuiThread()) {
        ModalBoxes::warning(nullptr, title, unsupportedModelText());
        return;
    }
    GEH_WARNING(title, unsupportedModelText());
    // Besides GEH_WARNING, the text also goes to the handler's printer as a warning.
    geh::ErrorHandler::instance()->printer()->print(title, unsupportedModelText(), QString(), geh::WARNING);
}

void QDevice::deactivate()
{
    const int st = connectStatus();
    if (st != Connected) {
        // Only a connected device can start disconnecting; a device that is
        // still connecting or already disconnected keeps its state.
        GEH_SET_LAST_ERROR(QStringLiteral("Status=%1").arg(st), QString());
        GEH_SHOW_LAST_ERROR();
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("isOK()"));
        return;
    }
    // The state changes before the log line, so work checking the status stops as early as
    // possible.
    m_status.storeRelease(Disconnecting);
    if (!isDemo()) {
        if (PortLog *log = portLog())
            log->add(QStringLiteral("# Отключение устройства \"%1\"").arg(name()));
    }
    notifyChanged();
}

void QDevice::disconnect()
{
    // Connecting is reported but not refused; a device already Disconnected only gets a
    // notification.
    const int st = connectStatus();
    if (st == Connecting)
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("!isConnecting()"));
    if (st == Connected) {
        deactivate();
        notifyChanged();
    }
    if (connectStatus() == Disconnecting) {
        // Demo devices never took a line, so there is nothing to release for them.
        if (!isDemo() && !m_portRef.isNull()) {
            {
                QMutexLocker l(&m_lock);
                m_port = nullptr;
            }
            m_portRef.release();
        }
        m_status.storeRelease(Disconnected);
    }
    notifyChanged();
}

void QDevice::setLastQueryFailed(bool failed)
{
    // fetchAndStoreOrdered returns the old value: going from 0 to 1 notifies, while storing 1 over
    // 1 does not.
    if (m_lastQueryFailed.fetchAndStoreOrdered(failed ? 1 : 0) != (failed ? 1 : 0))
        notifyChanged();
}

DevFailureState QDevice::failureState() const
{
    QMutexLocker l(&m_failureMutex);
    return m_failure;
}

void QDevice::updateFailureState(const FailureCode &current, const LogMetaData &header)
{
    int before, after;
    {
        // The level is read before and after under the mutex; the notification is sent after the
        // lock is dropped.
        QMutexLocker l(&m_failureMutex);
        before = m_failure.level();
        m_failure.setCurrent(current, header);
        after = m_failure.level();
    }
    if (before != after)
        notifyChanged();
}

void QDevice::setFailureStateReaded(const DevFailureState &shown)
{
    int before, after;
    {
        QMutexLocker l(&m_failureMutex);
        before = m_failure.level();
        m_failure.setReaded(shown);
        after = m_failure.level();
    }
    // An Unacknowledged level notifies even when it is unchanged, so listeners refresh for every
    // reading that still holds unseen failures.
    if (after == DevFailureState::Unacknowledged || after != before) {
        debugOut(QStringLiteral("=== notify in setFailureStateReaded(), fsprev=%1, fsLast=%2").arg(before).arg(after));
        notifyChanged();
    } else {
        debugOut(
            QStringLiteral("=== NO notify in setFailureStateReaded(), fsprev=%1, fsLast=%2").arg(before).arg(after));
    }
}

QString QDevice::connectIconName() const
{
    switch (connectStatus()) {
    case Disconnected: return QStringLiteral(":offline.png");
    case Connecting: return QStringLiteral(":orange.png");
    // A connected device shows the alert icon while its last query failed.
    case Connected: return lastQueryFailed() ? QStringLiteral(":online_alert.png") : QStringLiteral(":online_ok.png");
    case Disconnecting: return QStringLiteral(":disconnecting.png");
    default: GEH_ASSERT(0); return QString();
    }
}

QIcon QDevice::connectIcon() const
{
    return QIcon(connectIconName());
}

QString QDevice::channelName() const
{
    if (isDemo())
        return QStringLiteral("Демонстрационный режим");
    // The line's port name: the serial port, or host:port of a TCP line.
    const ConnectOptions o = connectOptions();
    // A TCP line with no host address has no port name and is shown as "Сеть"; a serial device
    // with an empty port name falls to the assertion and "?".
    const QString port = o.isTcp() && o.line.hostAddress.isEmpty() ? QString() : o.portName();
    if (!port.isEmpty())
        return port;
    if (o.isTcp())
        return QStringLiteral("Сеть");
    GEH_ASSERT(0);
    return QStringLiteral("?");
}

QString QDevice::toolTipStr() const
{
    const int st = connectStatus();
    QString line1 = QStringLiteral("Соединение с устройством: ");
    switch (st) {
    case Disconnected: line1 += QStringLiteral("не установлено"); break;
    case Connecting: line1 += QStringLiteral("подключаемся..."); break;
    case Connected:
        line1 += lastQueryFailed() ? QStringLiteral("сбой при последнем запросе") : QStringLiteral("установлено");
        break;
    case Disconnecting: line1 += QStringLiteral("отключаемся..."); break;
    default: GEH_ASSERT(0); return QString();
    }
    const int level = failureState().level();
    QString line2;
    switch (level) {
    case DevFailureState::Undetermined: break;
    case DevFailureState::NoFailure: line2 = QStringLiteral("не обнаружены"); break;
    case DevFailureState::Unacknowledged: line2 = QStringLiteral("есть, обнаружены новые"); break;
    case DevFailureState::Acknowledged: line2 = QStringLiteral("есть"); break;
    default: GEH_ASSERT(0); return QString();
    }
    if (!line2.isEmpty())
        line2.prepend(QStringLiteral("Аварийные ситуации или неисправности: "));
    // When not connected, a "no failures" line is dropped, while known failures still show; e.g. a
    // disconnected device at NoFailure gives only line1 and a newline.
    if (st != Connected && (level == DevFailureState::Undetermined || level == DevFailureState::NoFailure))
        line2.clear();
    return line1 + QLatin1Char('\n') + line2;
}

void QDevice::addListener(QObject *o)
{
    m_listeners.add(o);
}

void QDevice::removeListener(QObject *o)
{
    m_listeners.remove(o);
}

void QDevice::notifyChanged()
{
    // Every caller in this file calls it outside m_lock and m_failureMutex.
    m_listeners.post([this] { return new DeviceChangedEvent(this); });
}
