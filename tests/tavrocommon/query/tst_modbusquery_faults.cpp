#include "fixtures/mbsimdevice.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/simrig.h"

#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Reads known registers of one simulated device, line after line, from a
// worker thread of its own (as a connecter thread would).
class Reader : public QThread {
public:
    Reader(SimRig *rig, int reads, int seed) : m_rig(rig), m_reads(reads), m_seed(seed) {}
    int done = 0;
    int failed = 0;
    int wrong = 0;

protected:
    void run() override
    {
        for (int i = 0; i < m_reads; ++i) {
            // Blocks of 1 to 4 registers at changing places, so that an answer
            // taken for the wrong request would show.
            const int start = 20 + (i * 7 + m_seed) % 200;
            const int n = 1 + i % 4;
            QVector<quint16> v(n, 0xDEAD);
            DevQuery q(&m_rig->dev, QueryKind::Read, QStringLiteral("поток"));
            q->bind(0, 157, -1, -1, false, &v, n, qint16(start));
            if (q.exec(false)) {
                ++done;
                for (int k = 0; k < n; ++k) {
                    if (v[k] != quint16(1000 + start + k)) {
                        ++wrong;
                        qWarning("%s, read %d: register %d gave %u", qPrintable(m_rig->dev.name()), i,
                                 start + k, v[k]);
                    }
                }
            } else {
                ++failed;
            }
        }
    }

private:
    SimRig *m_rig;
    int m_reads;
    int m_seed;
};

} // namespace

// Reads of known registers over lines where every kind of fault happens a
// few times in a hundred replies: each read returns the right values or
// reports its failure, never a wrong value.
class TestModbusQueryFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { modbusUnlockWord(); }
    void readsUnderFaultsNeverGiveWrongValues();
};

void TestModbusQueryFaults::readsUnderFaultsNeverGiveWrongValues()
{
    RecordingPrinter reports{RecordingPrinter::TempLog};   // the failure messages of the engine land here
    const int total = qEnvironmentVariableIntValue("TAVRO_FAULT_READS") > 0
        ? qEnvironmentVariableIntValue("TAVRO_FAULT_READS") : 10000;
    const double rate = qEnvironmentVariableIsSet("TAVRO_FAULT_RATE")
        ? qEnvironmentVariable("TAVRO_FAULT_RATE").toDouble() : 0.02;
    const int lines = 4;

    std::vector<std::unique_ptr<SimRig>> rigs;
    std::vector<std::unique_ptr<Reader>> readers;
    QEventLoop loop;
    QAtomicInt running(lines);
    for (int l = 0; l < lines; ++l) {
        rigs.emplace_back(new SimRig(DevInfo::Tavro, 210, 10, 12, quint8(1 + l),
                                     QStringLiteral("faults%1").arg(l)));
        MbSimDevice &sim = rigs.back()->sim;
        sim.setSeed(quint32(20261216 + l));
        sim.setAllFaultRates(rate);
        sim.setDelayRange(20, 250);
        readers.emplace_back(new Reader(rigs.back().get(), total / lines, l * 13));
        connect(readers.back().get(), &QThread::finished, &loop, [&] {
            if (running.fetchAndAddOrdered(-1) == 1)
                loop.quit();
        });
    }
    QElapsedTimer timer;
    timer.start();
    for (auto &r : readers)
        r->start();
    // The ports are handed to the query threads through this thread.
    loop.exec();

    int done = 0, failed = 0, wrong = 0;
    int hits[MbSimDevice::FaultCount] = {};
    for (int l = 0; l < lines; ++l) {
        readers[l]->wait();
        done += readers[l]->done;
        failed += readers[l]->failed;
        wrong += readers[l]->wrong;
        for (int f = 1; f < MbSimDevice::FaultCount; ++f)
            hits[f] += rigs[l]->sim.faultCount(MbSimDevice::Fault(f));
    }
    qInfo("%d reads on %d lines in %lld ms: %d done, %d failed; faults: silence %d, delay %d, "
          "split %d, garbage %d, late duplicate %d, bad crc %d, exception %d, wrong slave %d",
          total, lines, timer.elapsed(), done, failed, hits[MbSimDevice::Silence],
          hits[MbSimDevice::Delay], hits[MbSimDevice::Split], hits[MbSimDevice::Garbage],
          hits[MbSimDevice::LateDuplicate], hits[MbSimDevice::BadCrc], hits[MbSimDevice::Exception],
          hits[MbSimDevice::WrongSlave]);
    QCOMPARE(wrong, 0);
    QCOMPARE(done + failed, total / lines * lines);
    QVERIFY(done > total * 9 / 10);
    if (rate > 0)
        QVERIFY(hits[MbSimDevice::LateDuplicate] > 0 && hits[MbSimDevice::Delay] > 0);
}

QTEST_GUILESS_MAIN(TestModbusQueryFaults)
#include "tst_modbusquery_faults.moc"
