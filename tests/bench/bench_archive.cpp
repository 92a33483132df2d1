// Benchmark (not a test): reads the Modbus archive block of 16250 registers
// in blocks of 24 registers with one read query each, as the archive reader
// does, and prints per speed the wire-time lower bound, our time and process
// CPU time through each serial port kind, and libmodbus's time and CPU time
// for the same blocks from the same device in the same run, with the ratios.
//
// Two slaves:
//   sim     the simulated device in this process on a pty, keeping the wire
//           timing byte by byte (11 bits a character, 3.5-character gaps);
//           its thread's CPU time is part of the process figures.
//   device  a slave in a process of its own that paces like a separate
//           device behind an adapter: the whole reply arrives after the
//           request, the reply and two gaps on the wire (3.5 characters, a
//           fixed 1.75 ms above 19200 baud). The process figures are the
//           client's alone.
//
// Then a read query waiting on a silent device: its CPU cost in per cent of
// one core while it waits.
//
//   bench_archive [--blocks N] [--kinds serilo,qt,serilo-port,qt-port]
//                 [--rates 9600,19200,115200,921600] [--slaves sim,device]
//                 [--silent-ms 3000]

#include "fixtures/libmodbus/mbrtuserver.h"
#include "fixtures/mbsimdevice.h"
#include "fixtures/mbsimline.h"
#include "fixtures/portprobe.h"

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/qtport.h"
#include "tavrocommon/link/serilo.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

const int kArchiveRegisters = 16250;
const int kBlock = 24;
const int kArchiveStart = 256; // first register of the archive block

struct Block {
    int start;
    int count;
};

QVector<Block> blocks(int limit)
{
    QVector<Block> out;
    for (int off = 0; off < kArchiveRegisters && out.size() < limit; off += kBlock)
        out.append({off, qMin(kBlock, kArchiveRegisters - off)});
    return out;
}

quint16 pattern(int reg)
{
    return quint16(reg * 2654435761u >> 16);
}

bool check(int start, const QVector<quint16> &values)
{
    if (values.isEmpty())
        return false;
    for (int i = 0; i < values.size(); ++i)
        if (values[i] != pattern(start + i))
            return false;
    return true;
}

double charUs(int baud)
{
    return 11e6 / baud;
}

// Silence between frames: 3.5 characters, a fixed 1.75 ms above 19200 baud.
double gapUs(int baud, bool fixedAbove19200)
{
    return fixedAbove19200 && baud > 19200 ? 1750.0 : 3.5 * charUs(baud);
}

double wireBoundMs(const QVector<Block> &bs, int baud, bool fixedGap)
{
    // Request 8 bytes, reply 5 + 2n bytes, a gap after each.
    double us = 0;
    for (const Block &b : bs)
        us += (8 + 5 + 2 * b.count) * charUs(baud) + 2 * gapUs(baud, fixedGap);
    return us / 1000.0;
}

double cpuMsNow()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// Wall and process CPU time of one run.
struct Cost {
    qint64 ms = -1;
    double cpuMs = 0;
    bool ok = false;
};

template <typename F> Cost measure(F run)
{
    Cost c;
    const double cpu0 = cpuMsNow();
    QElapsedTimer t;
    t.start();
    c.ok = run();
    c.ms = t.elapsed();
    c.cpuMs = cpuMsNow() - cpu0;
    return c;
}

// The port alone: write, then waits of at most 10 ms and reads until the
// reply is complete (the query engine's pattern without its thread).
bool readPort(Port *port, const QVector<Block> &bs, int baud)
{
    if (!port->attach(QThread::currentThread(), SerialSettings::withRate(baud)))
        return false;
    bool ok = true;
    for (const Block &b : bs) {
        const QByteArray reply = exchange(
            port, mbframe::readHolding(1, quint16(kArchiveStart + b.start), quint16(b.count)), 5 + 2 * b.count, 2000);
        if (!check(b.start, mbframe::registers(reply))) {
            ok = false;
            break;
        }
    }
    port->free();
    return ok;
}

void setUpDevice(QDevice &dev, Port *port, int baud)
{
    dev.setName(QStringLiteral("bench"));
    dev.setProtocol(dev::Modbus);
    dev.setSerialSettings(SerialSettings::withRate(baud));
    dev.setAddress(DevAddress(true, 1));
    dev.setDetectedInfo(DevInfo(DevInfo::Tavro, 210, 10, 12, false));
    dev.setPort(port);
    dev.setConnectStatus(QDevice::Connected);
}

// Our read: one read query of the archive parameter per block, as the
// archive reader runs them (query thread, port hand-over, reply analysis,
// the calling thread processing its events while it waits).
bool readOurs(Port *port, const QVector<Block> &bs, int baud)
{
    QDevice dev;
    setUpDevice(dev, port, baud);
    bool ok = true;
    for (const Block &b : bs) {
        QVector<quint16> words;
        DevQuery q(&dev, QueryKind::Read, QStringLiteral("Архив"));
        q->bind(0, 109, -1, -1, false, &words, b.count, qint16(b.start));
        if (!q.exec(true) || !check(b.start, words)) {
            ok = false;
            break;
        }
    }
    dev.setPort(nullptr);
    return ok;
}

bool readLibmodbus(const QString &path, const QVector<Block> &bs, int baud)
{
    MbRtuClient client(path, 1, baud, 'N', 2);
    if (!client.isValid())
        return false;
    QVector<quint16> values;
    for (const Block &b : bs) {
        if (!client.readHolding(kArchiveStart + b.start, b.count, &values) || !check(b.start, values))
            return false;
    }
    return true;
}

Port *makePort(const QString &kind, const QString &path)
{
    if (kind.startsWith(QLatin1String("qt")))
        return new QtPort(ConnectOptions(path));
    return new Serilo(ConnectOptions(path));
}

Cost runKind(const QString &kind, const QString &path, const QVector<Block> &bs, int baud)
{
    Port *port = makePort(kind, path);
    Cost c;
    if (port->open(false)) {
        const bool portOnly = kind.endsWith(QLatin1String("-port"));
        c = measure([&] { return portOnly ? readPort(port, bs, baud) : readOurs(port, bs, baud); });
    }
    if (port->isOpen())
        port->close();
    delete port;
    return c;
}

QString costText(const Cost &c, double bound, const Cost &lib)
{
    if (c.ms < 0)
        return QStringLiteral("not run");
    QString s = QStringLiteral("%1 ms (%2 x bound").arg(c.ms).arg(c.ms / bound, 0, 'f', 3);
    if (lib.ms > 0 && &c != &lib)
        s += QStringLiteral(", %1 x libmodbus").arg(double(c.ms) / lib.ms, 0, 'f', 3);
    s += QStringLiteral("), CPU %1 ms").arg(c.cpuMs, 0, 'f', 0);
    if (lib.cpuMs > 0 && &c != &lib)
        s += QStringLiteral(" (%1 x libmodbus)").arg(c.cpuMs / lib.cpuMs, 0, 'f', 2);
    if (!c.ok)
        s += QStringLiteral(" FAILED");
    return s;
}

// ---- The slave in a process of its own --------------------------------------

quint16 crc16(const unsigned char *p, int n)
{
    quint16 crc = 0xFFFF;
    for (int i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

void addUs(timespec *t, double us)
{
    const long long ns = t->tv_nsec + (long long)(us * 1000.0);
    t->tv_sec += ns / 1000000000LL;
    t->tv_nsec = ns % 1000000000LL;
}

// Serves function 3 reads of the archive image on a new pty whose path it
// prints on its standard output (a silent slave takes the requests and
// answers nothing); ends when its standard input closes.
int runSlave(int baud, bool silent)
{
    termios t{};
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    int master = -1, slave = -1;
    char name[128] = {};
    if (openpty(&master, &slave, name, &t, nullptr) != 0)
        return 1;
    // The slave descriptor stays open so that the line outlives the client
    // closing and reopening it.
    std::printf("%s\n", name);
    std::fflush(stdout);

    QVector<quint16> image(kArchiveStart + kArchiveRegisters);
    for (int r = 0; r < kArchiveRegisters; ++r)
        image[kArchiveStart + r] = pattern(r);

    const double cu = charUs(baud);
    const double gap = gapUs(baud, true);
    unsigned char buf[512];
    int have = 0;
    timespec firstByte{};
    // Turnaround: from a reply being complete to the first byte of the next
    // request, the client's own time per request. Reported and reset on
    // "r" from the standard input.
    timespec replyDone{};
    bool haveReply = false;
    std::vector<double> turns;
    for (;;) {
        pollfd p[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (p[1].revents) {
            char c;
            if (::read(STDIN_FILENO, &c, 1) <= 0)
                break;
            if (c == 'r') {
                std::sort(turns.begin(), turns.end());
                double sum = 0;
                for (double t : turns)
                    sum += t;
                std::printf("%d %.0f %.0f\n", int(turns.size()), turns.empty() ? 0.0 : sum / turns.size(),
                            turns.empty() ? 0.0 : turns[turns.size() / 2]);
                std::fflush(stdout);
                turns.clear();
                haveReply = false;
            }
        }
        if (!(p[0].revents & POLLIN))
            continue;
        const ssize_t n = ::read(master, buf + have, sizeof buf - size_t(have));
        if (n <= 0)
            continue;
        if (have == 0) {
            clock_gettime(CLOCK_MONOTONIC, &firstByte);
            if (haveReply)
                turns.push_back((firstByte.tv_sec - replyDone.tv_sec) * 1e6
                                + (firstByte.tv_nsec - replyDone.tv_nsec) / 1e3);
            haveReply = false;
        }
        have += int(n);
        while (have >= 8) {
            // Only function 3 to device 1 is served; anything else is dropped.
            if (buf[0] != 1 || buf[1] != 3 || crc16(buf, 6) != quint16(buf[6] | (buf[7] << 8))) {
                std::memmove(buf, buf + 1, size_t(--have));
                continue;
            }
            const int start = (buf[2] << 8) | buf[3];
            const int count = (buf[4] << 8) | buf[5];
            have -= 8;
            std::memmove(buf, buf + 8, size_t(have));
            if (silent || count < 1 || count > 125 || start + count > image.size())
                continue;
            unsigned char reply[5 + 250];
            reply[0] = 1;
            reply[1] = 3;
            reply[2] = static_cast<unsigned char>(2 * count);
            for (int i = 0; i < count; ++i) {
                reply[3 + 2 * i] = static_cast<unsigned char>(image[start + i] >> 8);
                reply[4 + 2 * i] = static_cast<unsigned char>(image[start + i] & 0xFF);
            }
            const quint16 crc = crc16(reply, 3 + 2 * count);
            reply[3 + 2 * count] = static_cast<unsigned char>(crc & 0xFF);
            reply[4 + 2 * count] = static_cast<unsigned char>(crc >> 8);
            const int len = 5 + 2 * count;
            // The request on the wire, a gap, the reply on the wire, a gap:
            // then the whole reply is there.
            timespec due = firstByte;
            addUs(&due, (8 + len) * cu + 2 * gap);
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {}
            int sent = 0;
            while (sent < len) {
                const ssize_t w = ::write(master, reply + sent, size_t(len - sent));
                if (w > 0)
                    sent += int(w);
                else if (w < 0 && errno != EINTR && errno != EAGAIN)
                    break;
            }
            clock_gettime(CLOCK_MONOTONIC, &replyDone);
            haveReply = true;
        }
    }
    ::close(slave);
    ::close(master);
    return 0;
}

// The slave process for one speed: started, its line path read, stopped by
// closing its input.
class SlaveProcess {
public:
    SlaveProcess(const QString &program, int baud, bool silent = false)
    {
        m_proc.setProgram(program);
        m_proc.setArguments({silent ? QStringLiteral("--silent-slave") : QStringLiteral("--slave"),
                             QString::number(baud)});
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start();
        if (m_proc.waitForStarted(5000) && m_proc.waitForReadyRead(5000))
            m_path = QString::fromLocal8Bit(m_proc.readLine()).trimmed();
    }
    ~SlaveProcess()
    {
        m_proc.closeWriteChannel();
        if (!m_proc.waitForFinished(5000)) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }
    QString path() const { return m_path; }

    // Mean and median turnaround in microseconds since the last call.
    QString takeTurnaround()
    {
        m_proc.write("r");
        if (!m_proc.waitForReadyRead(5000))
            return QString();
        const QStringList f = QString::fromLatin1(m_proc.readLine()).split(QLatin1Char(' '));
        if (f.size() != 3)
            return QString();
        return QStringLiteral("; turnaround mean %1 us, median %2 us").arg(f[1].trimmed(), f[2].trimmed());
    }

private:
    QProcess m_proc;
    QString m_path;
};

// A read query waiting on a device that never answers (a slave process that
// takes the requests), cancelled after ms: the process CPU time over the wall
// time of the wait.
double silentCost(const QString &program, const QString &kind, int ms, qint64 *waited)
{
    SlaveProcess line(program, 115200, true);
    Port *port = makePort(kind, line.path());
    double share = -1;
    if (port->open(false)) {
        QDevice dev;
        setUpDevice(dev, port, 115200);
        quint16 w = 0;
        DevQuery q(&dev, QueryKind::Read, QStringLiteral("Тишина"));
        q->bind(0, 157, -1, -1, false, &w, 40);
        QTimer::singleShot(ms, [&dev] { dev.setConnectStatus(QDevice::Disconnecting); });
        const Cost c = measure([&] {
            q.exec(true);
            return true;
        });
        *waited = c.ms;
        share = c.ms > 0 ? 100.0 * c.cpuMs / c.ms : -1;
        dev.setPort(nullptr);
    }
    if (port->isOpen())
        port->close();
    delete port;
    return share;
}

double nowUs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double median(QVector<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What this machine charges for the steps every exchange is made of:
// starting a new thread (a query thread per exchange), waking a parked one
// (what a long-lived exchange thread per port would add twice per exchange,
// to take the request and to give the answer back) and a thread sleeping
// 10 ms at a time (the floor of a wait that must notice a cancel within
// about 10 ms).
QStringList calibration()
{
    QStringList out;
    const int n = 300;
    QVector<double> startUs;
    double cpu0 = cpuMsNow();
    for (int i = 0; i < n; ++i) {
        double began = 0;
        QThread *t = QThread::create([&began] { began = nowUs(); });
        const double s0 = nowUs();
        t->start();
        t->wait();
        startUs.append(began - s0);
        delete t;
    }
    const double startCpu = (cpuMsNow() - cpu0) * 1000.0 / n;

    QVector<double> wakeUs;
    {
        std::mutex m;
        std::condition_variable cv;
        int ticket = 0, seen = 0;
        double sent = 0;
        std::thread parked([&] {
            std::unique_lock<std::mutex> l(m);
            for (int i = 1; i <= n; ++i) {
                cv.wait(l, [&] { return ticket >= i; });
                wakeUs.append(nowUs() - sent);
                seen = i;
                cv.notify_all();
            }
        });
        cpu0 = cpuMsNow();
        for (int i = 1; i <= n; ++i) {
            std::unique_lock<std::mutex> l(m);
            sent = nowUs();
            ticket = i;
            cv.notify_all();
            cv.wait(l, [&] { return seen >= i; });
        }
        parked.join();
    }
    const double wakeCpu = (cpuMsNow() - cpu0) * 1000.0 / n;

    double sleepShare;
    {
        cpu0 = cpuMsNow();
        const double w0 = nowUs();
        std::thread sleeper([] {
            for (int i = 0; i < 100; ++i)
                ::poll(nullptr, 0, 10);
        });
        sleeper.join();
        sleepShare = 100.0 * (cpuMsNow() - cpu0) * 1000.0 / (nowUs() - w0);
    }
    out << QStringLiteral("machine: start of a new thread median %1 us (CPU %2 us); wake of a parked thread "
                          "and back median %3 us (CPU %4 us); a thread sleeping 10 ms at a time costs %5 % "
                          "of one core")
               .arg(median(startUs), 0, 'f', 0)
               .arg(startCpu, 0, 'f', 0)
               .arg(median(wakeUs), 0, 'f', 0)
               .arg(wakeCpu, 0, 'f', 0)
               .arg(sleepShare, 0, 'f', 2);
    return out;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--slave") == 0)
        return runSlave(std::atoi(argv[2]), false);
    if (argc == 3 && std::strcmp(argv[1], "--silent-slave") == 0)
        return runSlave(std::atoi(argv[2]), true);

    QCoreApplication app(argc, argv);
    int limit = 1 << 30;
    int silentMs = 3000;
    // serilo, qt: through read queries; serilo-port, qt-port: the port alone.
    QStringList kinds = {QStringLiteral("serilo"), QStringLiteral("qt")};
    QStringList slaves = {QStringLiteral("sim"), QStringLiteral("device")};
    QList<int> rates = {9600, 19200, 115200, 921600};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--blocks"))
            limit = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--kinds"))
            kinds = args[i + 1].split(QLatin1Char(','));
        else if (args[i] == QLatin1String("--slaves"))
            slaves = args[i + 1].split(QLatin1Char(','));
        else if (args[i] == QLatin1String("--silent-ms"))
            silentMs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rates")) {
            rates.clear();
            for (const QString &r : args[i + 1].split(QLatin1Char(',')))
                rates.append(r.toInt());
        }
    }
    QTemporaryDir dir; // port logs
    QDir::setCurrent(dir.path());

    const QVector<Block> bs = blocks(limit);
    QStringList report;
    report << QStringLiteral("load average at start: %1; %2 CPUs").arg(loadAverage()).arg(QThread::idealThreadCount());
    report << calibration();
    report << QStringLiteral("archive read: %1 requests, %2 registers").arg(bs.size()).arg(
        [&] { int n = 0; for (const Block &b : bs) n += b.count; return n; }());

    for (const QString &slave : slaves) {
        const bool sim = slave == QLatin1String("sim");
        if (!sim && slave != QLatin1String("device"))
            continue;
        report << (sim ? QStringLiteral("slave sim (in this process, paced byte by byte; its CPU is counted):")
                       : QStringLiteral("slave device (own process, whole reply after request + reply + 2 gaps):"));
        MbSimLine *line = nullptr;
        if (sim) {
            line = new MbSimLine(1);
            auto l = line->lock();
            line->device().setNeedsUnlock(false);
            QVector<quint16> image(kArchiveRegisters);
            for (int r = 0; r < kArchiveRegisters; ++r)
                image[r] = pattern(r);
            line->device().setHoldingRange(kArchiveStart, image);
        }
        for (int baud : rates) {
            QScopedPointer<SlaveProcess> proc;
            QString path;
            if (sim) {
                line->setWireRate(baud);
                path = line->path();
            } else {
                proc.reset(new SlaveProcess(app.applicationFilePath(), baud));
                path = proc->path();
            }
            const double bound = wireBoundMs(bs, baud, !sim);
            if (proc)
                proc->takeTurnaround();
            const Cost lib = measure([&] { return readLibmodbus(path, bs, baud); });
            report << QStringLiteral("  %1 baud: wire bound %2 ms").arg(baud, 6).arg(bound, 0, 'f', 0);
            report << QStringLiteral("    libmodbus    ") + costText(lib, bound, lib)
                          + (proc ? proc->takeTurnaround() : QString());
            for (const QString &kind : kinds) {
                const Cost c = runKind(kind, path, bs, baud);
                report << QStringLiteral("    %1 ").arg(kind, -12) + costText(c, bound, lib)
                              + (proc ? proc->takeTurnaround() : QString());
            }
        }
        delete line;
    }

    if (silentMs > 0) {
        for (const QString &kind : kinds) {
            if (kind.endsWith(QLatin1String("-port")))
                continue;
            qint64 waited = 0;
            const double share = silentCost(app.applicationFilePath(), kind, silentMs, &waited);
            report << QStringLiteral("silent device, %1: a read query waiting %2 ms costs %3 % of one core")
                          .arg(kind)
                          .arg(waited)
                          .arg(share, 0, 'f', 2);
        }
    }

    report << QStringLiteral("load average at end: %1").arg(loadAverage());
    // The figures, after the ports' own console lines.
    for (const QString &r : report)
        std::fprintf(stderr, "%s\n", r.toLocal8Bit().constData());
    return 0;
}
