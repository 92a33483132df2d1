/*
 * Drives a Qt serial port for the port base class. open and close log the change. setup compares
 * the wanted settings with those last applied and changes only the parts that differ. Reads and
 * writes block with time limits. open, close, setup, write and read first check that they run in
 * the serial object's thread and report a failed assertion otherwise. The base class's
 * currentSettings record what was actually applied to the line.
 */
#include "tavrocommon/link/qtport.h"

#include "genTools/errorhandler.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// Maps the stored codes to Qt enums. Any code outside the listed cases answers false and leaves
// the later outputs unset; for example, dataBits 9 fails before parity is looked at.
bool toQt(const SerialSettings &s, QSerialPort::DataBits *bits, QSerialPort::Parity *parity,
          QSerialPort::StopBits *stop)
{
    switch (s.dataBits) {
    case 5: *bits = QSerialPort::Data5; break;
    case 6: *bits = QSerialPort::Data6; break;
    case 7: *bits = QSerialPort::Data7; break;
    case 8: *bits = QSerialPort::Data8; break;
    default: return false;
    }
    switch (s.parity) {
    case 0: *parity = QSerialPort::NoParity; break;
    case 1: *parity = QSerialPort::OddParity; break;
    case 2: *parity = QSerialPort::EvenParity; break;
    case 3: *parity = QSerialPort::MarkParity; break;
    case 4: *parity = QSerialPort::SpaceParity; break;
    default: return false;
    }
    switch (s.stopBits) {
    case 0: *stop = QSerialPort::OneStop; break;
    case 2: *stop = QSerialPort::TwoStop; break;
    default: return false; // one and a half: not available on this platform
    }
    return true;
}

} // namespace

// The serial object has no parent and is deleted in the destructor; only its name is set here, and
// the line is opened later.
QtPort::QtPort(const ConnectOptions &options) : Port(options), p(new QSerialPort)
{
    p->setPortName(options.portName());
}

QtPort::~QtPort()
{
    GEH_ASSERT(!isOpen());
    delete p;
}

// The failure goes to the error handler with the caller's name, but the caller still carries on.
void QtPort::checkThread(const char *function) const
{
    if (p->thread() != QThread::currentThread())
        geh::ErrorHandler::instance()->assertFailed(geh::ErrorContext(__FILE__, function, __LINE__),
                                                    QStringLiteral("p.thread() == QThread::currentThread()"));
}

QObject *QtPort::subObject() const
{
    return p;
}

bool QtPort::canReadWrite() const
{
    return p->isOpen();
}

bool QtPort::isOpen() const
{
    return p->isOpen();
}

// The interactive flag is ignored. A failed open is recorded as the last error and shown.
bool QtPort::open(bool)
{
    checkThread(__func__);
    if (!p->open(QIODevice::ReadWrite)) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось открыть порт ") + m_options.portName(), QString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    log()->add(QStringLiteral("Открываем ") + m_options.portName() + QStringLiteral(" (qt)"));
    return true;
}

void QtPort::close()
{
    checkThread(__func__);
    if (p->isOpen()) {
        log()->add(QStringLiteral("Закрываем порт ") + m_options.portName());
        p->close();
    }
}

// Applies all four settings. A failure is recorded and shown and setup
// answers false, so the exchange fails instead of running on a line with
// the wrong framing.
bool QtPort::setup(const SerialSettings &s)
{
    checkThread(__func__);
    // The speed is compared for each direction and set for both together, so a line whose input
    // and output speeds differ is set even when one of them already matches.
    if (p->baudRate(QSerialPort::Input) != s.rate || p->baudRate(QSerialPort::Output) != s.rate) {
        log()->add(QStringLiteral("Меняем скорость на %1").arg(s.rate));
        if (!p->setBaudRate(s.rate, QSerialPort::AllDirections)) {
            GEH_SET_LAST_ERROR(QStringLiteral("Не удалось поменять скорость соединения на %1").arg(s.rate), QString());
            GEH_SHOW_LAST_ERROR();
            return false;
        }
    }
    // The new speed is recorded as applied before the framing is compared, so a later framing
    // failure leaves the current settings holding the new rate and the old framing.
    SerialSettings applied = currentSettings();
    applied.rate = s.rate;
    setCurrentSettings(applied);

    QSerialPort::DataBits bits;
    QSerialPort::Parity parity;
    QSerialPort::StopBits stop;
    // Compared with the previous framing: going from 9600;n;8;1 to 19200;n;8;1 changes only the
    // speed and returns here.
    if (s.dataBits == applied.dataBits && s.parity == applied.parity && s.stopBits == applied.stopBits)
        return true;
    log()->add(QStringLiteral("Меняем параметры порта на %1").arg(s.text()));
    // Short-circuit order: an unsupported code such as stop bits 1 fails in toQt before any setter
    // runs. A setter failing midway can leave earlier fields changed while currentSettings still
    // holds the old framing.
    if (!toQt(s, &bits, &parity, &stop) || !p->setDataBits(bits) || !p->setParity(parity)
        || !p->setStopBits(stop)) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось поменять параметры порта на %1").arg(s.text()), p->errorString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    setCurrentSettings(s);
    return true;
}

// The serial port fills its buffer only while it waits itself (there is no
// event loop in a query thread), so let it wait, bounded by what is left.
bool QtPort::waitForReadyRead(int ms)
{
    // A negative budget fails at once. With zero, the buffer is still checked once before the time
    // check answers false.
    if (ms < 0)
        return false;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (p->bytesAvailable() > 0)
            return true;
        if (!p->isOpen())
            return false;
        const qint64 left = ms - timer.elapsed();
        if (left <= 0)
            return false;
        // A wait that returned true with nothing buffered, or that timed out, loops to recompute
        // the time left; any other error ends the wait.
        if (p->waitForReadyRead(int(left)) && p->bytesAvailable() > 0)
            return true;
        if (p->error() != QSerialPort::NoError && p->error() != QSerialPort::TimeoutError)
            return false;
    }
}

// The write is bounded by the wire time of the bytes plus one second; a line
// that takes no bytes fails the request instead of holding the program.
int QtPort::protectedWrite(const QByteArray &v)
{
    checkThread(__func__);
    const qint64 n = p->write(v);
    if (n < 0) {
        log()->addHex(QStringLiteral("не удалось отправить: "), v);
        return -1;
    }
    // The limit counts 11 bit times per byte. For example, 100 bytes at 9600 baud gives 1000 +
    // 1100000 / 9600 = 1114 ms. A rate of 0 or less falls back to 9600.
    const int rate = p->baudRate() > 0 ? p->baudRate() : 9600;
    const qint64 limit = 1000 + 11000LL * v.size() / rate;
    QElapsedTimer timer;
    timer.start();
    while (p->bytesToWrite() > 0 && timer.elapsed() < limit) {
        // A wait that merely timed out keeps looping while time remains; any other error stops
        // waiting.
        if (!p->waitForBytesWritten(int(limit - timer.elapsed())) && p->error() != QSerialPort::TimeoutError)
            break;
    }
    // Bytes still queued after the limit are discarded so that they cannot go out late and mix
    // with the next request. The part that left is logged, then the whole request as failed.
    if (p->bytesToWrite() > 0) {
        const qint64 stuck = p->bytesToWrite();
        p->clear(QSerialPort::Output);
        log()->addHex(QStringLiteral("отправляем: "), v.left(int(n - stuck)));
        log()->addHex(QStringLiteral("не удалось отправить: "), v);
        return -1;
    }
    log()->addHex(QStringLiteral("отправляем: "), v.left(int(n)));
    return int(n);
}

QByteArray QtPort::protectedReadAll()
{
    checkThread(__func__);
    // Returns whatever the serial object has buffered, which may be empty; only non-empty reads
    // are logged.
    const QByteArray bytes = p->readAll();
    if (!bytes.isEmpty())
        log()->addHex(QStringLiteral(" принимаем: "), bytes);
    return bytes;
}
