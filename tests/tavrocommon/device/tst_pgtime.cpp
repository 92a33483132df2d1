/*
 * Checks that PGTime turns a controller's seven clock words into a local date and time and back,
 * for both the simulated Modbus controller and the simulated Orvex controller. Each case loads
 * words into a simulator and calls read or setDeviceTime. It then compares deviceTime,
 * weekdayDeviation and the elapsed timer, and checks that nothing was printed. The words run
 * seconds, minutes, hours, weekday, day, month and year after 2000, so {9, 5, 13, 1, 2, 1, 11} is
 * 13:05:09 on 2 January 2011, with Sunday as weekday 1.
 */
#include "tavrocommon/device/pgtime.h"

#include "fixtures/simarchive.h"
#include "fixtures/simrig.h"
#include "fixtures/simstate.h"
#include "fixtures/recordingprinter.h"

#include <QtTest>

typedef QVector<quint16> Words;
// Registers the word vector with the meta-type system, so it can serve as a data-table column and
// be fetched with QFETCH.
Q_DECLARE_METATYPE(Words)

class TestPGTime : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Files written relative to the working directory land in the temporary directory, which is
    // removed with the test object.
    void initTestCase() { QVERIFY(QDir::setCurrent(m_dir.path())); } // port logs

    // The clock words of both kinds of controller, read into a date and time.
    void read_data()
    {
        QTest::addColumn<bool>("modbus");
        QTest::addColumn<Words>("words");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<int>("deviation");
        QTest::addColumn<bool>("null");
        const QDateTime sunday(QDate(2011, 1, 2), QTime(13, 5, 9), Qt::LocalTime);
        for (bool modbus : {true, false}) {
            const char *p = modbus ? "modbus " : "orvex ";
            QTest::newRow(QByteArray(p).append("sunday").constData())
                << modbus << Words{9, 5, 13, 1, 2, 1, 11} << sunday << 0 << false;
            QTest::newRow(QByteArray(p).append("weekday off by one").constData())
                << modbus << Words{9, 5, 13, 2, 2, 1, 11} << sunday << 1 << false;
            QTest::newRow(QByteArray(p).append("year 99").constData())
                << modbus << Words{0, 0, 0, 5, 31, 12, 99}
                << QDateTime(QDate(2099, 12, 31), QTime(0, 0), Qt::LocalTime) << 0 << false;
            // Out-of-range hours and minutes must give a null device time. Month 13 below only has
            // to give an invalid one, and its deviation column is never compared.
            QTest::newRow(QByteArray(p).append("hours 24").constData())
                << modbus << Words{0, 0, 24, 1, 2, 1, 11} << QDateTime() << 0 << true;
            QTest::newRow(QByteArray(p).append("minutes 60").constData())
                << modbus << Words{0, 60, 1, 1, 2, 1, 11} << QDateTime() << 0 << true;
            QTest::newRow(QByteArray(p).append("month 13").constData())
                << modbus << Words{9, 5, 13, 1, 2, 13, 11} << QDateTime() << -1 << false;
        }
    }
    void read()
    {
        QFETCH(bool, modbus);
        QFETCH(Words, words);
        QFETCH(QDateTime, time);
        QFETCH(int, deviation);
        QFETCH(bool, null);
        RecordingPrinter rec;
        PGTime clock;
        // A fresh clock has a null time and an invalid timer, so the checks after the read prove
        // that read set both.
        QVERIFY(clock.deviceTime.isNull());
        QVERIFY(!clock.elapsed.isValid());
        if (modbus) {
            SimRig rig(DevInfo::Tavro, 210, 5);
            simarchive::setMbClock(rig.sim, words);
            QVERIFY(clock.read(&rig.dev));
        } else {
            OvxRig rig(20, 3, 1);
            simarchive::setOvxClock(rig.sim, words);
            QVERIFY(clock.read(&rig.dev));
        }
        // The timer must be started by a successful read even when the words give no usable time.
        QVERIFY(clock.elapsed.isValid());
        if (null) {
            QVERIFY(clock.deviceTime.isNull());
        } else if (!time.isValid()) {
            QVERIFY(!clock.deviceTime.isValid());
        } else {
            QCOMPARE(clock.deviceTime, time);
            QCOMPARE(clock.weekdayDeviation, deviation);
        }
        QCOMPARE(rec.count(), 0);
    }

    // Writing sends the seven words; the written time becomes the device
    // time and the timer restarts.
    void write()
    {
        RecordingPrinter rec;
        const QDateTime sunday(QDate(2011, 1, 2), QTime(13, 5, 9), Qt::LocalTime);
        const Words expected{9, 5, 13, 1, 2, 1, 11};
        {
            SimRig rig(DevInfo::Tavro, 210, 5);
            // Zeroing the clock first makes the comparison show that this write put the words
            // there.
            simarchive::setMbClock(rig.sim, Words(7, 0));
            PGTime clock;
            QVERIFY(clock.setDeviceTime(&rig.dev, sunday));
            QCOMPARE(simarchive::mbClock(rig.sim), expected);
            QCOMPARE(clock.deviceTime, sunday);
            // The 60000 ms bound only shows that this write restarted the timer.
            QVERIFY(clock.elapsed.isValid() && clock.elapsed.elapsed() < 60000);
            // Saturday counts 7, 2000 + year 0.
            QVERIFY(clock.setDeviceTime(&rig.dev, QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0), Qt::LocalTime)));
            QCOMPARE(simarchive::mbClock(rig.sim), (Words{0, 0, 0, 7, 1, 1, 0}));
        }
        {
            OvxRig rig(20, 3, 1);
            PGTime clock;
            QVERIFY(clock.setDeviceTime(&rig.dev, sunday));
            QCOMPARE(simarchive::ovxClock(rig.sim), expected);
        }
        QCOMPARE(rec.count(), 0);
    }

    // A failed read leaves every field as it was.
    void failedReadChangesNothing()
    {
        RecordingPrinter rec;
        SimRig rig(DevInfo::Tavro, 210, 5);
        simarchive::setMbClock(rig.sim, Words{9, 5, 13, 1, 2, 1, 11});
        PGTime clock;
        QVERIFY(clock.read(&rig.dev));
        const QDateTime before = clock.deviceTime;
        // Every request refused with an exception answer.
        rig.sim.setFaultRate(MbSimDevice::Exception, 1.0);
        // With every request refused, read returns false and the time read earlier stays.
        QVERIFY(!clock.read(&rig.dev));
        QCOMPARE(clock.deviceTime, before);
        // The write fails the same way and must not store the time it tried to send.
        QVERIFY(!clock.setDeviceTime(&rig.dev, QDateTime::currentDateTime()));
        QCOMPARE(clock.deviceTime, before);
    }
};

QTEST_MAIN(TestPGTime)
#include "tst_pgtime.moc"
