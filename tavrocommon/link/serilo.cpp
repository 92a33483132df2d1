/*
 * Wraps the port object of a run-time loaded serial library. open loads the library, checks its
 * version, then creates and opens the port object; close releases the object and unloads the
 * library, so each open starts from a fresh load. Bytes taken while waiting are kept in
 * m_readBuffer and handed out first by protectedReadAll. A write that gets no bytes through can
 * reopen the line and restore the last applied settings. Hex dumps pass through addHex, which can
 * mask digits.
 */
#include "tavrocommon/link/serilo.h"

#include "serilo/seriloport.h"

#include "genTools/errorhandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

Serilo::Serilo(const ConnectOptions &options) : Port(options) {}

// The object is released before the library is unloaded, because its code comes from that library.
Serilo::~Serilo()
{
    GEH_ASSERT(!isOpen());
    if (p) {
        p->release();
        p = nullptr;
    }
    unload();
}

QString Serilo::libraryPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libserilo.so");
}

void Serilo::unload()
{
    if (library.isLoaded())
        library.unload();
}

QString Serilo::objectPortName() const
{
    return p ? QString::fromLocal8Bit(p->portName()) : QString();
}

void Serilo::addHex(const QString &caption, const QByteArray &bytes)
{
    if (!m_maskDigits) {
        log()->addHex(caption, bytes);
        return;
    }
    QByteArray masked = bytes;
    // Only digits become '*'; all other bytes are dumped unchanged.
    for (char &c : masked)
        if (c >= '0' && c <= '9')
            c = '*';
    log()->addHex(caption, masked);
}

bool Serilo::canReadWrite() const
{
    return isOpen();
}

bool Serilo::isOpen() const
{
    return p && p->isOpen();
}

bool Serilo::open(bool)
{
    GEH_ASSERT(!isOpen());
    // A leftover object that is not open makes open fail instead of creating a second one.
    if (p)
        return false;
    // By absolute path only: never a library found on the search path.
    library.setFileName(libraryPath());
    if (!library.load()) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось загрузить библиотеку serilo.dll"), library.errorString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    auto version = reinterpret_cast<SeriloVersionFn>(library.resolve("version"));
    // A library without a version entry counts as version 0 and is judged by the same range check.
    const int libVersion = version ? version() : 0;
    if (libVersion < SERILO_VERSION_MIN || libVersion > SERILO_VERSION) {
        GEH_SET_LAST_ERROR(QStringLiteral("Похоже, у вас устаревшая версия библиотеки serilo.dll"), QString());
        GEH_SHOW_LAST_ERROR();
        unload();
        return false;
    }
    auto createPort = reinterpret_cast<SeriloCreatePortFn>(library.resolve("createPort"));
    if (!createPort) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось загрузить функцию createPort() из serilo.dll"), QString());
        GEH_SHOW_LAST_ERROR();
        unload();
        return false;
    }
    // The library object is given the error handler's log file path; the byte array keeps that
    // text alive during the call.
    const QByteArray logPath = geh::ErrorHandler::instance()->logFileName().toLocal8Bit();
    createPort(logPath.constData(), 0, &p);
    if (!p) {
        GEH_ASSERT(p);
        unload();
        return false;
    }
    // Waiting support is judged from the version read above, so a library older than
    // SERILO_VERSION_WAIT is polled instead.
    m_canWait = libVersion >= SERILO_VERSION_WAIT;
    p->setPortName(m_options.portName().toLocal8Bit().constData());
    if (p->open()) {
        log()->add(QStringLiteral("Открываем ") + objectPortName() + QStringLiteral(" (win)"));
        // Drops bytes buffered during an earlier session.
        m_readBuffer.clear();
        return true;
    }
    GEH_SET_LAST_ERROR(QStringLiteral("Не удалось открыть порт ") + objectPortName(),
                       QString::fromLocal8Bit(p->lastError()));
    GEH_SHOW_LAST_ERROR();
    // A failed open releases the object and unloads the library, leaving the state as it was
    // before open.
    p->release();
    p = nullptr;
    unload();
    return false;
}

bool Serilo::setup(const SerialSettings &s)
{
    GEH_ASSERT(s.isValid());
    // A closed port and unchanged settings both count as success. currentSettings changes only
    // when the library's setup succeeds.
    if (!isOpen() || s == currentSettings())
        return true;
    log()->add(QStringLiteral("Меняем параметры порта на %1").arg(s.text()));
    if (p->setup(s.rate, s.dataBits, s.stopBits, s.parity)) {
        setCurrentSettings(s);
        return true;
    }
    GEH_SET_LAST_ERROR(QStringLiteral("Не удалось поменять параметры порта на %1").arg(s.text()),
                       QString::fromLocal8Bit(p->lastError()));
    GEH_SHOW_LAST_ERROR();
    return false;
}

bool Serilo::waitForReadyRead(int ms)
{
    if (ms < 0)
        return false;
    if (!p) {
        GEH_ASSERT(p);
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        char c;
        // Drains every byte the object has into m_readBuffer, so protectedReadAll returns them
        // first later.
        while (p->read(&c))
            m_readBuffer.append(c);
        if (!m_readBuffer.isEmpty())
            return true;
        const qint64 left = ms - timer.elapsed();
        if (left <= 0)
            return false;
        // A library that can wait on the line wakes with the first byte; an
        // older one (or a line that cannot be waited on) is looked at every
        // millisecond. A wait that ran out has seen the line quiet to the end.
        const int r = m_canWait ? p->waitReadable(int(left)) : -1;
        // A positive result loops back to draining; a negative one sleeps one millisecond before
        // the next poll.
        if (r == 0)
            return false;
        if (r < 0)
            QThread::msleep(1);
    }
}

QByteArray Serilo::protectedReadAll()
{
    if (!p) {
        GEH_ASSERT(p);
        return QByteArray();
    }
    // Buffered bytes come before fresh ones, which keeps the order of the line.
    QByteArray result = m_readBuffer;
    m_readBuffer.clear();
    char c;
    while (p->read(&c))
        result.append(c);
    if (!result.isEmpty())
        addHex(QStringLiteral(" принимаем: "), result);
    return result;
}

int Serilo::protectedWrite(const QByteArray &v)
{
    if (!p) {
        GEH_ASSERT(p);
        return 0;
    }
    GEH_ASSERT(v.count());
    // n counts the bytes the library took. The dump shows only those, followed by the whole
    // request when some were left.
    int n = p->write(v.constData(), v.size());
    addHex(QStringLiteral("отправляем: "), v.left(n));
    if (n != v.size())
        addHex(QStringLiteral("не удалось отправить: "), v);
    // Nothing written is taken as a dropped line. With reopening allowed, the request is sent once
    // more after a successful reopen; otherwise the line is closed. The result is the byte count
    // of the last attempt.
    if (n == 0 && !v.isEmpty()) {
        if (m_reopenAllowed) {
            log()->add(QStringLiteral("требуется переоткрытие порта"));
            if (reopen()) {
                n = p->write(v.constData(), v.size());
                addHex(QStringLiteral("отправляем снова: "), v.left(n));
            }
        } else {
            log()->add(QStringLiteral("похоже, порт закрылся"));
            p->close();
        }
    }
    return n;
}

bool Serilo::reopen()
{
    if (!p) {
        GEH_ASSERT(p);
        return false;
    }
    // The settings are cleared before reopening so that setup does not see the saved ones as
    // already applied; they are then applied again unless none were set.
    const SerialSettings saved = currentSettings();
    p->close();
    setCurrentSettings(SerialSettings());
    m_readBuffer.clear();
    if (!p->open())
        return false;
    return !saved.isValid() || setup(saved);
}

void Serilo::close()
{
    if (!p)
        return;
    log()->add(QStringLiteral("Закрываем порт ") + objectPortName());
    // Close, release, then unload: the object is finished with before its library goes away.
    // Clearing the settings makes the next open apply them anew.
    p->close();
    p->release();
    p = nullptr;
    m_readBuffer.clear();
    setCurrentSettings(SerialSettings());
    unload();
}
