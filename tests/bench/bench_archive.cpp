// Benchmark (not a test): reads the Modbus archive block of 16250 registers
// from the simulated device over a pty, in blocks of 24 registers with one
// read query each, as the archive reader does, with the device keeping the wire timing of 9600,
// 19200 and 115200 baud (11 bits a character, 3.5-character gaps). Prints per
// speed the wire-time lower bound, our time through each serial port kind,
// libmodbus's time for the same blocks from the same device, and the ratios.
// Then, per speed of --statelog-rates, the whole archive read as the program
// does it (StateLog::read: chart-type words, the 678 blocks decoded into
// 3250 points, the device clock, normalising and the dump) beside the wire
// bound of its archive blocks.
//
//   bench_archive [--blocks N] [--kinds serilo,qt,serilo-port,qt-port] [--rates 9600,19200,115200]
//                 [--statelog-rates 19200,115200]

#include "fixtures/libmodbus/mbrtuserver.h"
#include "fixtures/mbsimline.h"
#include "fixtures/portprobe.h"
#include "fixtures/simarchive.h"

#include "guiTools/modalboxes.h"
#include "tavrocommon/statelog/statelog.h"

#include "tavrocommon/query/basequery.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/qtport.h"
#include "tavrocommon/link/serilo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>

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
    for (int i = 0; i < values.size(); ++i)
        if (values[i] != pattern(start + i))
            return false;
    return true;
}

double wireBoundMs(const QVector<Block> &bs, int baud)
{
    // Request 8 bytes, reply 5 + 2n bytes, 3.5 characters of silence after each.
    double chars = 0;
    for (const Block &b : bs)
        chars += 8 + 3.5 + 5 + 2 * b.count + 3.5;
    return chars * 11 * 1000.0 / baud;
}

// The port alone: write, then waits of at most 10 ms and reads until the
// reply is complete (the query engine's pattern without its thread).
qint64 readPort(Port *port, const QVector<Block> &bs, int baud, bool *ok)
{
    *ok = port->attach(QThread::currentThread(), SerialSettings::withRate(baud));
    if (!*ok)
        return -1;
    QElapsedTimer t;
    t.start();
    for (const Block &b : bs) {
        const QByteArray reply = exchange(
            port, mbframe::readHolding(1, quint16(kArchiveStart + b.start), quint16(b.count)), 5 + 2 * b.count, 2000);
        if (!check(b.start, mbframe::registers(reply))) {
            *ok = false;
            break;
        }
    }
    const qint64 ms = t.elapsed();
    port->free();
    return ms;
}

// Our read: one read query of the archive parameter per block, as the
// archive reader runs them (query thread, port hand-over, reply analysis).
qint64 readOurs(Port *port, const QVector<Block> &bs, int baud, bool *ok)
{
    QDevice dev;
    dev.setName(QStringLiteral("bench"));
    dev.setProtocol(dev::Modbus);
    dev.setSerialSettings(SerialSettings::withRate(baud));
    dev.setAddress(DevAddress(true, 1));
    dev.setDetectedInfo(DevInfo(DevInfo::Tavro, 210, 10, 12, false));
    dev.setPort(port);
    dev.setConnectStatus(QDevice::Connected);
    *ok = true;
    QElapsedTimer t;
    t.start();
    for (const Block &b : bs) {
        QVector<quint16> words;
        DevQuery q(&dev, QueryKind::Read, QStringLiteral("Архив"));
        q->bind(0, 109, -1, -1, false, &words, b.count, qint16(b.start));
        if (!q.exec(true) || !check(b.start, words)) {
            *ok = false;
            break;
        }
    }
    const qint64 ms = t.elapsed();
    dev.setPort(nullptr);
    return ms;
}

qint64 readLibmodbus(const QString &path, const QVector<Block> &bs, int baud, bool *ok)
{
    MbRtuClient client(path, 1, baud, 'N', 2);
    *ok = client.isValid();
    QElapsedTimer t;
    t.start();
    QVector<quint16> values;
    for (const Block &b : bs) {
        if (!*ok)
            break;
        *ok = client.readHolding(kArchiveStart + b.start, b.count, &values) && check(b.start, values);
    }
    return t.elapsed();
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

// The program's whole archive read through a serial port of the kind.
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int limit = 1 << 30;
    // serilo, qt: through read queries; serilo-port, qt-port: the port alone.
    QStringList kinds = {QStringLiteral("serilo"), QStringLiteral("qt"), QStringLiteral("serilo-port")};
    QList<int> rates = {9600, 19200, 115200};
    QList<int> stateLogRates = {19200, 115200};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--blocks"))
            limit = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--kinds"))
            kinds = args[i + 1].split(QLatin1Char(','));
        else if (args[i] == QLatin1String("--rates")) {
            rates.clear();
            for (const QString &r : args[i + 1].split(QLatin1Char(',')))
                rates.append(r.toInt());
        } else if (args[i] == QLatin1String("--statelog-rates")) {
            stateLogRates.clear();
            for (const QString &r : args[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts))
                stateLogRates.append(r.toInt());
        }
    }
    QTemporaryDir dir; // port logs
    QDir::setCurrent(dir.path());

    MbSimLine line(1);
    {
        auto l = line.lock();
        line.device().setNeedsUnlock(false);
        QVector<quint16> image(kArchiveRegisters);
        for (int r = 0; r < kArchiveRegisters; ++r)
            image[r] = pattern(r);
        line.device().setHoldingRange(kArchiveStart, image);
    }
    const QVector<Block> bs = blocks(limit);

    QStringList report;
    report << QStringLiteral("archive read: %1 requests, %2 registers").arg(bs.size()).arg(
        [&] { int n = 0; for (const Block &b : bs) n += b.count; return n; }());
    for (int baud : rates) {
        line.setWireRate(baud);
        const double bound = wireBoundMs(bs, baud);
        bool libOk;
        const qint64 lib = readLibmodbus(line.path(), bs, baud, &libOk);
        QString row = QStringLiteral("%1 baud: wire bound %2 ms; libmodbus %3 ms (%4 x bound)%5")
                          .arg(baud, 6)
                          .arg(bound, 0, 'f', 0)
                          .arg(lib)
                          .arg(lib / bound, 0, 'f', 3)
                          .arg(libOk ? QString() : QStringLiteral(" FAILED"));
        for (const QString &kind : kinds) {
            Port *port = kind.startsWith(QLatin1String("qt")) ? static_cast<Port *>(new QtPort(ConnectOptions(line.path())))
                                                     : new Serilo(ConnectOptions(line.path()));
            bool ok = port->open(false);
            const bool portOnly = kind.endsWith(QLatin1String("-port"));
            const qint64 ms = !ok ? -1 : portOnly ? readPort(port, bs, baud, &ok) : readOurs(port, bs, baud, &ok);
            if (port->isOpen())
                port->close();
            delete port;
            row += QStringLiteral("; %1 %2 ms (%3 x bound, %4 x libmodbus)%5")
                       .arg(kind)
                       .arg(ms)
                       .arg(ms / bound, 0, 'f', 3)
                       .arg(lib > 0 ? double(ms) / lib : 0.0, 0, 'f', 3)
                       .arg(ok ? QString() : QStringLiteral(" FAILED"));
        }
        report << row;
    }
    // The whole read of the program: every block of the archive.
    if (!stateLogRates.isEmpty()) {
        ModalBoxes::setHook([](const ModalBoxes::Request &) { return ModalBoxes::Reply(); });
        {
            auto l = line.lock();
            loadArchiveImage(line.device());
        }
        const QVector<Block> all = blocks(1 << 30);
        for (int baud : stateLogRates) {
            line.setWireRate(baud);
            const double bound = wireBoundMs(all, baud);
            int points = 0;
            const qint64 ms = readStateLog(line.path(), baud, &points);
            report << QStringLiteral("%1 baud: StateLog::read of the full archive (%2 requests) %3 ms, "
                                     "wire bound of its blocks %4 ms (%5 x bound), %6 points%7")
                          .arg(baud, 6)
                          .arg(all.size())
                          .arg(ms)
                          .arg(bound, 0, 'f', 0)
                          .arg(ms / bound, 0, 'f', 3)
                          .arg(points)
                          .arg(points == kArchiveRegisters / 5 ? QString() : QStringLiteral(" FAILED"));
        }
        ModalBoxes::setHook(ModalBoxes::Hook());
    }
    // The figures, after the ports' own console lines.
    for (const QString &r : report)
        std::fprintf(stderr, "%s\n", r.toLocal8Bit().constData());
    return 0;
}
