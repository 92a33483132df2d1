/*
 * Reads 256 known Emcs bytes from a simulated Orvex device over a scripted port while the
 * simulator injects every fault kind at a set rate, then checks that no read returns a wrong
 * value. The simulator is attached to the port, and the QDevice is pointed at the same port and
 * address, so each DevQuery goes through the real Orvex query path. Each read ends either done,
 * with every value checked against the byte pattern, or failed. The fault counts are logged at the
 * end, and the port is detached from the device before it is closed.
 */
#include "fixtures/ovxsimdevice.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/scriptedport.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/serialsettings.h"

#include <QElapsedTimer>
#include <QtTest>

// Reads of known bytes over an Orvex line where every kind of fault happens
// a few times in a hundred replies: each read returns the right values or
// reports its failure, never a wrong value.
class OrvexQueryFaultsTest : public QObject {
    Q_OBJECT

private slots:
    // The temporary directory becomes the working directory, so files written under relative paths
    // land there and go away with m_dir.
    void initTestCase() { QDir::setCurrent(m_dir.path()); }

    void readsUnderFaultsNeverGiveWrongValues()
    {
        RecordingPrinter reports{RecordingPrinter::TempLog};
        OvxSimDevice sim(0x0301);
        ScriptedPort port(QStringLiteral("ovxfaults"));
        QVERIFY(port.open(false));
        sim.attach(&port);
        // Emcs byte a holds a ^ 0x5A; for example, byte 3 holds 0x59. This gives each place its
        // own value, so bytes taken from the wrong place show up.
        for (int a = 0; a < 256; ++a)
            sim.setByte(OvxSimDevice::Emcs, quint8(a), quint8(a ^ 0x5A));
        // A fixed seed makes the simulator's choices repeat from run to run.
        sim.setSeed(20261216);
        // TAVRO_FAULT_RATE replaces 0.02 for every fault kind. A non-numeric value converts to
        // 0.0, which means no faults.
        const double rate = qEnvironmentVariableIsSet("TAVRO_FAULT_RATE")
                                ? qEnvironmentVariable("TAVRO_FAULT_RATE").toDouble() : 0.02;
        sim.setAllFaultRates(rate);
        sim.setDelayRange(20, 250);

        QDevice dev;
        dev.setName(QStringLiteral("ovxfaults"));
        dev.setProtocol(dev::Orvex);
        dev.setSerialSettings(SerialSettings::defaults());
        dev.setAddress(DevAddress(false, 0x0301));
        dev.setDetectedInfo(DevInfo(DevInfo::Tavro, 20, 5, 1, false));
        dev.setPort(&port);
        dev.setConnectStatus(QDevice::Connected);

        // If TAVRO_FAULT_READS is unset, zero or negative, the test does 600 reads.
        const int reads = qEnvironmentVariableIntValue("TAVRO_FAULT_READS") > 0
                              ? qEnvironmentVariableIntValue("TAVRO_FAULT_READS") : 600;
        int done = 0, failed = 0, wrong = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < reads; ++i) {
            // Runs of 1 to 16 bytes at changing places, so that an answer
            // taken for the wrong request would show.
            const int start = (i * 37) % 240;
            // For example, i = 5 gives start 185 and n = 6, so it reads bytes 185..190. The
            // largest start, 239, plus 15 stays below 256.
            const int n = 1 + i % 16;
            // 0xDEAD marks slots the read never wrote, so a short answer counts as wrong.
            QVector<quint16> v(n, 0xDEAD);
            DevQuery q(&dev, QueryKind::Read, QStringLiteral("поток"));
            q->bind(dev::Orvex, 128, -1, -1, false, &v, n, qint16(start));
            if (q.exec(false)) {
                ++done;
                for (int k = 0; k < n; ++k) {
                    // The expected value is the pattern byte, sign-extended the way Orvex reads
                    // deliver it: byte 0 gives 0x5A, which becomes 0x005A, while byte 0x80 gives
                    // 0xDA, which becomes 0xFFDA.
                    const quint16 expected = quint16(qint16(qint8(quint8((start + k) ^ 0x5A))));
                    if (v[k] != expected) {
                        ++wrong;
                        qWarning("read %d: byte %d gave %04x", i, start + k, v[k]);
                    }
                }
            } else {
                ++failed;
            }
        }
        qInfo("%d reads in %lld ms: %d done, %d failed; faults: silence %d, delay %d, split %d, garbage %d, "
              "late duplicate %d, bad crc %d, mismatch %d, trailing byte %d",
              reads, timer.elapsed(), done, failed, sim.faultCount(OvxSimDevice::Silence),
              sim.faultCount(OvxSimDevice::Delay), sim.faultCount(OvxSimDevice::Split),
              sim.faultCount(OvxSimDevice::Garbage), sim.faultCount(OvxSimDevice::LateDuplicate),
              sim.faultCount(OvxSimDevice::BadCrc), sim.faultCount(OvxSimDevice::Mismatch),
              sim.faultCount(OvxSimDevice::TrailingByte));
        // The device is detached before the port closes, so it keeps no pointer to a closed port.
        dev.setPort(nullptr);
        port.close();
        QCOMPARE(wrong, 0);
        QCOMPARE(done + failed, reads);
        // With 600 reads this needs at least 541 done.
        QVERIFY(done > reads * 9 / 10);
        // This proves the late-duplicate case really happened, since that case is the one most
        // likely to pair an answer with the wrong request.
        QVERIFY(sim.faultCount(OvxSimDevice::LateDuplicate) > 0);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(OrvexQueryFaultsTest)
#include "tst_orvexquery_faults.moc"
