// Benchmark (not a test): the whole archive read as the program does it
// (StateLog::read: chart-type words, the 678 blocks of the Modbus archive
// decoded into 3250 points, the device clock, normalising and the dump) from
// the simulated device over a pty that keeps the wire timing of each speed
// (11 bits a character, 3.5-character gaps). Prints per speed the time beside
// the wire bound of its archive blocks.
//
//   bench_statelog [--rates 19200,115200]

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QList<int> rates = {19200, 115200};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rates")) {
            rates.clear();
            for (const QString &r : args[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts))
                rates.append(r.toInt());
        }
    }
    QTemporaryDir dir; // port logs and the archive dump
    QDir::setCurrent(dir.path());

    MbSimLine line(1);
    {
        auto l = line.lock();
        line.device().setNeedsUnlock(false);
        loadArchiveImage(line.device());
    }
    ModalBoxes::setHook([](const ModalBoxes::Request &) { return ModalBoxes::Reply(); });
    QStringList report;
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
    ModalBoxes::setHook(ModalBoxes::Hook());
    // The figures, after the ports' own console lines.
    for (const QString &r : report)
        std::fprintf(stderr, "%s\n", r.toLocal8Bit().constData());
    return 0;
}
