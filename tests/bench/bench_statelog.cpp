// Benchmark (not a test), two parts:
//
//   load  archive files of 80000 points loaded as the viewer opens them
//         (StateLog::loadFromFile: reading, normalising, the dump): points
//         one a minute in order, all at one time (a device whose clock stood
//         still) and in pairs that step back (a clock set back again and
//         again). Prints each load's time, the time of normalising alone,
//         and the load's time against that of the points in order.
//   read  the whole archive read as the program does it (StateLog::read:
//         chart-type words, the 678 blocks of the Modbus archive decoded into
//         3250 points, the device clock, normalising and the dump) from the
//         simulated device over a pty that keeps the wire timing of each
//         speed (11 bits a character, 3.5-character gaps). Prints per speed
//         the time beside the wire bound of its archive blocks.
//
//   bench_statelog [--parts load,read] [--points 80000] [--rates 19200,115200]

#include "fixtures/mbsimline.h"
#include "fixtures/simarchive.h"

#include "guiTools/modalboxes.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/serilo.h"
#include "tavrocommon/statelog/statelog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const int kArchiveRegisters = 16250;
const int kBlock = 24;

double wireBoundMs(int baud)
{
    // Request 8 bytes, reply 5 + 2n bytes, 3.5 characters of silence after each.
    double chars = 0;
    for (int off = 0; off < kArchiveRegisters; off += kBlock)
        chars += 8 + 3.5 + 5 + 2 * qMin(kBlock, kArchiveRegisters - off) + 3.5;
    return chars * 11 * 1000.0 / baud;
}

// A full archive of valid records (one every 10 minutes up to the device
// clock) and the registers the archive reader reads besides it.
void loadArchiveImage(MbSimDevice &sim)
{
    for (int r = 0; r < 300; ++r)
        sim.setHolding(quint16(r), 0);
    const QDateTime clock = QDateTime::currentDateTime();
    simarchive::setMbClock(sim, {quint16(clock.time().second()), quint16(clock.time().minute()),
                                 quint16(clock.time().hour()), quint16(clock.date().dayOfWeek() % 7 + 1),
                                 quint16(clock.date().day()), quint16(clock.date().month()),
                                 quint16(clock.date().year() % 100)});
    const int n = kArchiveRegisters / 5;
    QVector<quint16> words;
    for (int k = 0; k < n; ++k) {
        const QDateTime t = clock.addSecs(-600 * (n - k));
        words += simarchive::mbRecord(t.date().day(), t.time().hour(), t.time().minute(),
                                      {k % 90, 20, 30, 40, 50, 60}, 45, 30);
    }
    simarchive::setMbArchive(sim, words);
}

// The program's whole archive read through the serial-port library.
qint64 readStateLog(const QString &path, int baud, int *points)
{
    Port *port = new Serilo(ConnectOptions(path));
    qint64 ms = -1;
    *points = 0;
    if (port->open(false)) {
        QDevice dev;
        dev.setName(QStringLiteral("bench"));
        dev.setProtocol(dev::Modbus);
        dev.setSerialSettings(SerialSettings::withRate(baud));
        dev.setAddress(DevAddress(true, 1));
        dev.setDetectedInfo(DevInfo(DevInfo::Tavro, 210, 10, 12, false));
        dev.setPort(port);
        dev.setConnectStatus(QDevice::Connected);
        StateLog log(StateLog::Archive);
        QElapsedTimer t;
        t.start();
        const bool ok = log.read(&dev, false);
        ms = t.elapsed();
        *points = ok ? log.dataLength() : -1;
        dev.setPort(nullptr);
        port->close();
    }
    delete port;
    return ms;
}

// Times of the archive files: seconds after the first point.
QVector<qint64> inOrder(int n)
{
    QVector<qint64> secs;
    for (int k = 0; k < n; ++k)
        secs << 60 * k;
    return secs;
}

QVector<qint64> oneTime(int n)
{
    return QVector<qint64>(n, 0);
}

// 60, 0, 180, 120, ...: every second point steps back a minute.
QVector<qint64> pairsSteppingBack(int n)
{
    QVector<qint64> secs;
    for (int k = 0; k < n; ++k)
        secs << 120 * (k / 2) + (k % 2 ? 0 : 60);
    return secs;
}

LogMetaData benchHeader()
{
    LogMetaData h;
    h.devInfo = DevInfo(DevInfo::Tavro, 210, 10, 12, false);
    h.startTime = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    return h;
}

QList<StatePoint> pointsAt(const QVector<qint64> &secs)
{
    const QDateTime first(QDate(2025, 1, 1), QTime(0, 0));
    QList<StatePoint> points;
    points.reserve(secs.size());
    for (int k = 0; k < secs.size(); ++k) {
        StatePoint p;
        p.setTime(first.addSecs(secs[k]));
        for (int c = 0; c < TEMPERATURE_MAX_COUNT; ++c)
            p.t[c] = 20 + (k + c) % 40;
        p.p[0] = 0.45;
        points << p;
    }
    return points;
}

// A saved archive file of points at the given times.
bool saveArchive(const QString &path, const QVector<qint64> &secs)
{
    StateLog log(StateLog::Archive);
    log.setHeader(benchHeader());
    log.setPoints(pointsAt(secs));
    return log.saveToFile(path);
}

struct LoadCost {
    qint64 loadMs = -1;
    qint64 normalizeMs = -1;
    int points = -1;
};

LoadCost loadArchive(const QString &path, const QVector<qint64> &secs)
{
    LoadCost c;
    QElapsedTimer t;
    {
        StateLog log(StateLog::Archive);
        t.start();
        if (!log.loadFromFile(path))
            return c;
        c.loadMs = t.elapsed();
        c.points = log.dataLength();
    }
    // The points as the file reader makes them: UTC times, day, hour and
    // minute of the local wall clock.
    QList<StatePoint> points = pointsAt(secs);
    for (StatePoint &p : points)
        p.time = p.time.toUTC();
    StateLog log(StateLog::Archive);
    log.setHeader(benchHeader());
    log.setPoints(points);
    t.start();
    log.normalize(true);
    c.normalizeMs = t.elapsed();
    return c;
}

QStringList loadFigures(int n)
{
    struct Case {
        const char *name;
        QVector<qint64> secs;
        int expected;
    };
    const QVector<Case> cases = {{"in order", inOrder(n), n},
                                 {"all at one time", oneTime(n), qMin(n, 1)},
                                 {"pairs stepping back", pairsSteppingBack(n), (n + 1) / 2}};
    QStringList report;
    double orderedMs = 0;
    for (const Case &c : cases) {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("bench.tarc2"));
        if (!saveArchive(path, c.secs)) {
            report << QStringLiteral("%1: the file could not be saved FAILED").arg(QLatin1String(c.name));
            continue;
        }
        const LoadCost cost = loadArchive(path, c.secs);
        if (orderedMs == 0)
            orderedMs = qMax<qint64>(cost.loadMs, 1);
        report << QStringLiteral("%1 points %2: loadFromFile %3 ms (%4 x in order), normalize alone %5 ms, "
                                 "%6 points kept%7")
                      .arg(n)
                      .arg(QLatin1String(c.name), -20)
                      .arg(cost.loadMs, 6)
                      .arg(cost.loadMs / orderedMs, 0, 'f', 2)
                      .arg(cost.normalizeMs)
                      .arg(cost.points)
                      .arg(cost.points == c.expected ? QString() : QStringLiteral(" FAILED"));
    }
    return report;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QList<int> rates = {19200, 115200};
    QStringList parts = {QStringLiteral("load"), QStringLiteral("read")};
    int filePoints = 80000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rates")) {
            rates.clear();
            for (const QString &r : args[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts))
                rates.append(r.toInt());
        } else if (args[i] == QLatin1String("--parts")) {
            parts = args[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (args[i] == QLatin1String("--points")) {
            filePoints = args[i + 1].toInt();
        }
    }
    QTemporaryDir dir; // port logs, archive files and the archive dumps
    QDir::setCurrent(dir.path());
    ModalBoxes::setHook([](const ModalBoxes::Request &) { return ModalBoxes::Reply(); });
    QStringList report;
    if (parts.contains(QLatin1String("load")))
        report << loadFigures(filePoints);
    if (parts.contains(QLatin1String("read"))) {
        MbSimLine line(1);
        {
            auto l = line.lock();
            line.device().setNeedsUnlock(false);
            loadArchiveImage(line.device());
        }
        for (int baud : rates) {
            line.setWireRate(baud);
            const double bound = wireBoundMs(baud);
            int points = 0;
            const qint64 ms = readStateLog(line.path(), baud, &points);
            report << QStringLiteral("%1 baud: StateLog::read of the full archive %2 ms, "
                                     "wire bound of its blocks %3 ms (%4 x bound), %5 points%6")
                          .arg(baud, 6)
                          .arg(ms)
                          .arg(bound, 0, 'f', 0)
                          .arg(ms / bound, 0, 'f', 3)
                          .arg(points)
                          .arg(points == kArchiveRegisters / 5 ? QString() : QStringLiteral(" FAILED"));
        }
    }
    ModalBoxes::setHook(ModalBoxes::Hook());
    // The figures, after the ports' own console lines.
    for (const QString &r : report)
        std::fprintf(stderr, "%s\n", r.toLocal8Bit().constData());
    return 0;
}
