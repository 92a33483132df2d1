/*
 * Tests reading the current state of a device into a StatePoint. The value sets (temperatures, set
 * values, failures, loop and drive values) decode raw words per model.
 * CurrentStateRecord::readCurrent fetches those words from a simulated Modbus rig or OvxRig and
 * applies them using the header. Unit cases fill a set's words directly and call apply. Rig cases
 * load parameters with simstate::setMb or setOvx by parameter number and loop index, then compare
 * the whole point. One case also polls a monitor StateLog from a worker thread.
 */
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/query/devaddress.h"
#include "tavrocommon/statelog/currentstaterecord.h"
#include "tavrocommon/statelog/statelog.h"

#include "fixtures/recordingprinter.h"
#include "fixtures/simrig.h"
#include "fixtures/simstate.h"

#include <QtTest>

// Lets DevInfo be stored in QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(DevInfo)

namespace {

const int T = DevInfo::Tavro;
const int M = DevInfo::Mirel;

// Six channels, a bar, then the two pressures, so a single string shows the whole decoded point.
QString values(const StatePoint &p)
{
    QStringList l;
    for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i)
        l << QString::number(p.t[i]);
    l << QStringLiteral("|") << QString::number(p.p[0]) << QString::number(p.p[1]);
    return l.join(QLatin1Char(' '));
}

QString failure(const StatePoint &p)
{
    // The three failure words in hex without leading zeros, so 0x0100 reads as 100.
    return QStringLiteral("%1 %2 %3").arg(p.failure.words[0], 0, 16).arg(p.failure.words[1], 0, 16).arg(p.failure.words[2], 0, 16);
}

// Only devInfo is set; every other header field keeps its default, so supplyEqualsSetMode is off.
LogMetaData headerOf(const DevInfo &info)
{
    LogMetaData h;
    h.devInfo = info;
    return h;
}

// Two words filled by doubleToFixed, the fixed-point form some models use for one value.
QVector<quint16> fixedWords(double x)
{
    QVector<quint16> w(2, 0);
    doubleToFixed(w, x);
    return w;
}

// Keeps only the low byte of each word, giving the byte payloads that OvxRig answers with.
QByteArray bytesOf(const QVector<quint16> &w)
{
    QByteArray b;
    for (quint16 x : w)
        b.append(char(x & 0xFF));
    return b;
}

// Start register and count of every read request the simulated slave got.
QStringList reads(const MbSimDevice &sim)
{
    QStringList out;
    for (const QByteArray &f : sim.requests()) {
        // Only function 3, reading holding registers, is listed.
        if (quint8(f.at(1)) != 3)
            continue;
        out << QStringLiteral("%1+%2")
                   .arg((quint8(f.at(2)) << 8) | quint8(f.at(3)))
                   .arg((quint8(f.at(4)) << 8) | quint8(f.at(5)));
    }
    return out;
}

} // namespace

class TestCurrentState : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};
    QTemporaryDir m_dir;

private slots:
    // Any files written by the reads go into the temporary directory.
    void initTestCase() { QDir::setCurrent(m_dir.path()); }
    void init() { m_rec.clear(); }

    // Raw words of parameter 102 (165 on Mirel 25) decoded per model; the
    // channels the header does not enable stay none.
    void temperatureWords_data()
    {
        QTest::addColumn<DevInfo>("info");
        QTest::addColumn<QVector<quint16>>("words");
        QTest::addColumn<QString>("expected");
        // Hundredths, with 0xFFFF as none: 2150 is 21.5, 0xFEC0 is -320 as a signed word and so
        // -3.2, and 5000 is 50.
        QTest::newRow("Tavro 210") << DevInfo(T, 210, 5, 12, false)
                                   << QVector<quint16>{2150, 0xFFFF, 0xFEC0, 0, 5000, 100, 291, 0xFFFF}
                                   << "21.5 -80 -3.2 0 50 1 | 0.35 -80";
        // With one loop the first two words are skipped: 3000, 4000 and 500 become 30, 40 and 5.
        QTest::newRow("Tavro 110 one loop") << DevInfo(T, 110, 5, 10, false)
                                            << QVector<quint16>{1, 2, 3000, 4000, 500}
                                            << "30 40 5 -80 -80 -80 | -80 -80";
        // With two loops the fifth word comes third: the words 100..500 give 1 2 5 3 4.
        QTest::newRow("Tavro 110 two loops") << DevInfo(T, 110, 5, 12, false)
                                             << QVector<quint16>{100, 200, 300, 400, 500}
                                             << "1 2 5 3 4 -80 | -80 -80";
        // Whole degrees as signed words: 0xFFFE is -2, and 0xFFFF is -1 here rather than none.
        QTest::newRow("Tavro 20 whole degrees") << DevInfo(T, 20, 5, 12, false)
                                                << QVector<quint16>{20, 0xFFFE, 0xFFFF, 23, 24}
                                                << "20 -2 -1 23 24 -80 | -80 -80";
        // Two words per channel, each pair holding one fixed-point value.
        QTest::newRow("Tavro 10 fixed point") << DevInfo(T, 10, 5, 11, false)
                                              << (fixedWords(21.5) + fixedWords(-3.5) + fixedWords(54.25)
                                                  + fixedWords(0) + fixedWords(1) + fixedWords(-40))
                                              << "21.5 -3.5 54.25 0 1 -40 | -80 -80";
        QTest::newRow("Mirel 25") << DevInfo(M, 25, 1, 99, false) << QVector<quint16>{2150}
                                  << "21.5 -80 -80 -80 -80 -80 | -80 -80";
        QTest::newRow("Mirel 120 fw 1") << DevInfo(M, 120, 1, 99, false) << QVector<quint16>{2150}
                                        << "21.5 -80 -80 -80 -80 -80 | -80 -80";
        // Firmware 2 adds a second channel; the third word, 0xFFFF, is not used.
        QTest::newRow("Mirel 120 fw 2") << DevInfo(M, 120, 2, 99, false) << QVector<quint16>{2150, 3000, 0xFFFF}
                                        << "21.5 30 -80 -80 -80 -80 | -80 -80";
        QTest::newRow("Mirel 225 drive program") << DevInfo(M, 225, 6, 99, false)
                                                 << QVector<quint16>{2150, 4000, 3000}
                                                 << "21.5 40 -80 -80 -80 -80 | -80 -80";
        // Firmware 12 gives pressures in hundredths (350 is 0.35), while firmware 11 gives them in
        // tenths (350 is 3.5).
        QTest::newRow("Mirel 245 fw 12") << DevInfo(M, 245, 12, 99, false) << QVector<quint16>{350, 120}
                                         << "-80 -80 -80 -80 -80 -80 | 0.35 0.12";
        QTest::newRow("Mirel 245 fw 11") << DevInfo(M, 245, 11, 99, false) << QVector<quint16>{350, 120}
                                         << "-80 -80 -80 -80 -80 -80 | 3.5 1.2";
        // Model 235 decodes no channel or pressure from these words.
        QTest::newRow("Mirel 235 has none") << DevInfo(M, 235, 1, 99, false) << QVector<quint16>{350, 120}
                                            << "-80 -80 -80 -80 -80 -80 | -80 -80";
    }
    void temperatureWords()
    {
        QFETCH(DevInfo, info);
        QFETCH(QVector<quint16>, words);
        QFETCH(QString, expected);
        TemperatureValueSet set;
        set.info = info;
        set.v = words;
        StatePoint p;
        // Every expected string overwrites this value, so apply sets each channel and writes -80
        // where it has no word.
        p.t[0] = 99; // a previous read
        set.apply(p, headerOf(info));
        QCOMPARE(values(p), expected);
        QCOMPARE(m_rec.asserts(), 0);
    }

    // Too few words are reported and nothing beyond them is read.
    void shortTemperatureVector()
    {
        TemperatureValueSet set;
        set.info = DevInfo(T, 210, 5, 12, false);
        // Two words where eight are expected: the failed condition is recorded, both words are
        // decoded and the rest are left none.
        set.v = {2150, 2200};
        StatePoint p;
        set.apply(p, headerOf(set.info));
        QCOMPARE(values(p), QStringLiteral("21.5 22 -80 -80 -80 -80 | -80 -80"));
        QCOMPARE(m_rec.conditions(), QStringList{QStringLiteral("v.count() == 8")});
    }

    void digitsAndCodes()
    {
        // Six words, one decimal digit each, most significant first: 0 0 0 1 2 7 is 127. A word
        // above 9, such as 10 or 0xFFFF, gives -1, and no words give 0.
        QCOMPARE(LoopValueSet::pumpHours({0, 0, 0, 1, 2, 7}), 127);
        QCOMPARE(LoopValueSet::pumpHours({0, 0, 10, 1, 2, 7}), -1);
        QCOMPARE(LoopValueSet::pumpHours({0, 0, 0, 1, 2, 0xFFFF}), -1);
        QCOMPARE(LoopValueSet::pumpHours({}), 0);
        // Five digit words read the same way: 0 0 7 5 3 is 753.
        QCOMPARE(DriveValueSet::digitsValue({0, 0, 7, 5, 3}), 753);
        QCOMPARE(DriveValueSet::digitsValue({}), 0);

        const DevInfo t10(T, 10, 5, 33, false), t20(T, 20, 5, 33, false), t110(T, 110, 5, 33, false);
        const struct {
            DevInfo info;
            quint16 raw;
            int code;
        } fans[] = {{t10, 0, 1}, {t20, 0, 1}, {t110, 0, 0}, {t20, 19, 0}, {t20, 24, 8},
                    {t110, 4, 4}, {t110, 3, 0}, {t110, 24, 0}, {t10, 0x12, 2}};
        // The same raw value maps by model: 0 gives code 1 on models 10 and 20 but 0 on model 110,
        // and 24 gives 8 on model 20 but 0 on model 110.
        for (const auto &f : fans)
            QCOMPARE(LoopValueSet::fanModeCode(f.info, f.raw), f.code);
    }

    void setTemperatures()
    {
        // Tavro 20: fixed-point pairs rounded half up.
        SetTemperatureValueSet t20;
        t20.info = DevInfo(T, 20, 5, 12, false);
        // 54.5 and -2.5 both round up, to 55 and -2.
        t20.fixed[0] = fixedWords(54.5);
        t20.fixed[1] = fixedWords(-2.5);
        StatePoint p;
        t20.apply(p);
        QCOMPARE(int(p.setTemperature[0]), 55);
        QCOMPARE(int(p.setTemperature[1]), -2);

        // Mirel 25: 0 is no set value.
        SetTemperatureValueSet m25;
        m25.info = DevInfo(M, 25, 1, 99, false);
        // 0 counts as no set value and is shown as -80.
        m25.raw[0] = 0;
        m25.apply(p);
        QCOMPARE(int(p.setTemperature[0]), -80);

        // A program in loop 1 only: loop 0 shows the same value.
        SetTemperatureValueSet m225;
        m225.info = DevInfo(M, 225, 6, 99, false);
        // Only loop 1 is set; apply copies its value to loop 0 as well.
        m225.raw[1] = 45;
        m225.apply(p);
        QCOMPARE(int(p.setTemperature[0]), 45);
        QCOMPARE(int(p.setTemperature[1]), 45);
    }

    void failureWords()
    {
        StatePoint p;
        FailureValueSet t10;
        t10.info = DevInfo(T, 10, 5, 11, false);
        // Model 10 fills words 0 and 2 from its three values and clears word 1.
        t10.v[0] = {1, 2, 3};
        t10.apply(p);
        QCOMPARE(failure(p), QStringLiteral("1 0 3"));

        FailureValueSet t210;
        t210.info = DevInfo(T, 210, 5, 12, false);
        t210.v[0] = {0x10};
        t210.v[1] = {0x20};
        // Model 210 sets words 0 and 1 only, so the preset 9 in word 2 survives the apply.
        p.failure.words[2] = 9; // a word no read reaches keeps its value
        t210.apply(p);
        QCOMPARE(failure(p), QStringLiteral("10 20 9"));

        // Mirel 235: bit 0 of word 0 is the battery supply, not a failure.
        CurrentStateRecord rec;
        rec.failures.info = rec.battery.info = DevInfo(M, 235, 1, 99, true);
        rec.failures.v[0] = {0x0003};
        rec.point.failure = FailureCode();
        // Failures are applied before the battery set. The battery bit is taken out of word 0,
        // leaving 0x0002, and shows as onBattery 255.
        rec.failures.apply(rec.point);
        rec.battery.apply(rec.point);
        QCOMPARE(int(rec.point.onBattery), 255);
        QCOMPARE(rec.point.failure.words[0], quint16(0x0002));
        QCOMPARE(m_rec.asserts(), 0);
    }

    // --- whole reads against the simulated devices ---

    void tavro210()
    {
        SimRig rig(T, 210, 5, 12);
        using simstate::setMb;
        // The same eight words as the model 210 row of temperatureWords, decoded the same way.
        setMb(rig.sim, 102, 0, {2150, 0xFFFF, 0xFEC0, 0, 5000, 100, 291, 0xFFFF});
        setMb(rig.sim, 106, 0, {0x0005});
        setMb(rig.sim, 106, 1, {0x0100});
        setMb(rig.sim, 100, 0, {54});
        setMb(rig.sim, 100, 1, {51});
        setMb(rig.sim, 174, 0, {60});
        setMb(rig.sim, 3, 0, {255});
        setMb(rig.sim, 3, 1, {0});
        // Parameters 104 and 105 are the main and backup pump hours of each loop, six digit words
        // apiece.
        setMb(rig.sim, 104, 0, {0, 0, 0, 1, 2, 7});
        setMb(rig.sim, 105, 0, {0, 0, 0, 0, 1, 2});
        setMb(rig.sim, 104, 1, {0, 0, 1, 0, 0, 0});
        // A digit of 10 turns the backup hours of loop 1 into -1.
        setMb(rig.sim, 105, 1, {0, 10, 0, 0, 0, 0});

        CurrentStateRecord rec;
        // Model 210 delivers no actuator position, so readCurrent must leave this preset
        // untouched.
        rec.point.actuatorPosition = 42; // not delivered by this model
        LogMetaData h = headerOf(rig.dev.info());
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(rec.readCurrent(&rig.dev, h));
        // readCurrent stamps the point with the time of the read.
        QVERIFY(rec.point.time >= before);
        QCOMPARE(values(rec.point), QStringLiteral("21.5 -80 -3.2 0 50 1 | 0.35 -80"));
        // Parameter 106 of loops 0 and 1 gives failure words 0 and 1.
        QCOMPARE(failure(rec.point), QStringLiteral("5 100 0"));
        QCOMPARE(int(rec.point.setTemperature[0]), 54);
        QCOMPARE(int(rec.point.setTemperature[1]), 51);
        QCOMPARE(int(rec.point.loopOn[0]), 255);
        QCOMPARE(int(rec.point.loopOn[1]), 0);
        QCOMPARE(rec.point.mainPumpHours[0], 127);
        QCOMPARE(rec.point.backupPumpHours[0], 12);
        QCOMPARE(rec.point.mainPumpHours[1], 1000);
        QCOMPARE(rec.point.backupPumpHours[1], -1);
        QCOMPARE(int(rec.point.actuatorPosition), 42);

        // In the mode Тп=Тз the set value of the loop is Тз.
        h.supplyEqualsSetMode[0] = 255;
        // Only one temperature word this time; t[0] picks up the new value.
        setMb(rig.sim, 102, 0, {2200});
        QVERIFY(rec.readCurrent(&rig.dev, h));
        // With supplyEqualsSetMode on, loop 0 shows parameter 174 (60) instead of parameter 100
        // (54).
        QCOMPARE(int(rec.point.setTemperature[0]), 60);
        QCOMPARE(rec.point.t[0], 22.0);
        QCOMPARE(m_rec.asserts(), 0);
    }

    // Ventilation: the set value of the loop and its fan mode.
    void tavro110Ventilation()
    {
        SimRig rig(T, 110, 5, 33);
        using simstate::setMb;
        // Program 33 reads like the one-loop layout: the first two words are skipped.
        setMb(rig.sim, 102, 0, {1, 2, 2000, 1500, 900});
        setMb(rig.sim, 106, 1, {7});
        // Parameter 77 gives the set value of loop 1, which is shown for loop 0 too.
        setMb(rig.sim, 77, 1, {18});
        // Raw fan mode 4 maps to code 4 on model 110, as in digitsAndCodes.
        setMb(rig.sim, 99, 1, {4});
        setMb(rig.sim, 3, 1, {255});
        setMb(rig.sim, 104, 1, {0, 0, 0, 0, 0, 3});
        setMb(rig.sim, 105, 1, {0, 0, 0, 0, 0, 4});
        CurrentStateRecord rec;
        QVERIFY(rec.readCurrent(&rig.dev, headerOf(rig.dev.info())));
        QCOMPARE(values(rec.point), QStringLiteral("20 15 9 -80 -80 -80 | -80 -80"));
        // With this program the failure word of loop 1 goes to word 1.
        QCOMPARE(failure(rec.point), QStringLiteral("0 7 0"));
        QCOMPARE(int(rec.point.setTemperature[1]), 18);
        QCOMPARE(int(rec.point.setTemperature[0]), 18);
        QCOMPARE(rec.point.fanMode[1], 4);
        QCOMPARE(int(rec.point.loopOn[1]), 255);
        QCOMPARE(rec.point.mainPumpHours[1], 3);
        QCOMPARE(rec.point.backupPumpHours[1], 4);
        QCOMPARE(m_rec.asserts(), 0);
    }

    // Drive state: five words per time counter.
    void mirel225()
    {
        SimRig rig(M, 225, 6, 99);
        using simstate::setMb;
        // This model takes its two channels from the first two of the three words.
        setMb(rig.sim, 102, 0, {2150, 4000, 3000}, 2);
        setMb(rig.sim, 106, 1, {3});
        setMb(rig.sim, 100, 1, {45});
        setMb(rig.sim, 3, 1, {255});
        // Parameters 180, 182 and 183 give the actuator position, on time and moving time; both
        // times are digit words, read as digitsValue reads them.
        setMb(rig.sim, 180, 0, {57});
        setMb(rig.sim, 182, 0, {0, 0, 7, 5, 3});
        setMb(rig.sim, 183, 0, {0, 0, 6, 4, 2});
        CurrentStateRecord rec;
        QVERIFY(rec.readCurrent(&rig.dev, headerOf(rig.dev.info())));
        QCOMPARE(values(rec.point), QStringLiteral("21.5 40 -80 -80 -80 -80 | -80 -80"));
        QCOMPARE(failure(rec.point), QStringLiteral("3 0 0"));
        QCOMPARE(int(rec.point.setTemperature[1]), 45);
        QCOMPARE(int(rec.point.loopOn[1]), 255);
        QCOMPARE(int(rec.point.actuatorPosition), 57);
        QCOMPARE(rec.point.actuatorOnTime, 753);
        QCOMPARE(rec.point.actuatorMovingTime, 642);
        QCOMPARE(m_rec.asserts(), 0);
    }

    void mirel245()
    {
        SimRig rig(M, 245, 12, 99);
        rig.dev.setDetectedInfo(DevInfo(M, 245, 12, 99, true));
        using simstate::setMb;
        setMb(rig.sim, 102, 0, {350, 120}, 6);
        setMb(rig.sim, 106, 1, {0x0100});
        // On this model the position comes from parameter 181, and parameter 179 sets onBattery.
        setMb(rig.sim, 181, 0, {33});
        setMb(rig.sim, 182, 0, {0, 0, 0, 1, 2});
        setMb(rig.sim, 183, 0, {0, 0, 0, 0, 9});
        setMb(rig.sim, 179, 0, {255});
        CurrentStateRecord rec;
        QVERIFY(rec.readCurrent(&rig.dev, headerOf(rig.dev.info())));
        QCOMPARE(values(rec.point), QStringLiteral("-80 -80 -80 -80 -80 -80 | 0.35 0.12"));
        // Parameter 106 of loop 1 lands in failure word 0 on this model.
        QCOMPARE(failure(rec.point), QStringLiteral("100 0 0"));
        QCOMPARE(int(rec.point.actuatorPosition), 33);
        QCOMPARE(rec.point.actuatorOnTime, 12);
        QCOMPARE(rec.point.actuatorMovingTime, 9);
        QCOMPARE(int(rec.point.onBattery), 255);
        QCOMPARE(m_rec.asserts(), 0);
    }

    void mirel235Battery()
    {
        SimRig rig(M, 235, 1, 99);
        rig.dev.setDetectedInfo(DevInfo(M, 235, 1, 99, true));
        using simstate::setMb;
        // Bit 0 of 0x0003 becomes onBattery, and only 0x0002 remains as a failure.
        setMb(rig.sim, 106, 1, {0x0003});
        setMb(rig.sim, 181, 0, {80});
        setMb(rig.sim, 182, 0, {0, 0, 0, 0, 1});
        setMb(rig.sim, 183, 0, {0, 0, 0, 0, 2});
        CurrentStateRecord rec;
        QVERIFY(rec.readCurrent(&rig.dev, headerOf(rig.dev.info())));
        QCOMPARE(int(rec.point.onBattery), 255);
        QCOMPARE(failure(rec.point), QStringLiteral("2 0 0"));
        QCOMPARE(int(rec.point.actuatorPosition), 80);
        QCOMPARE(m_rec.asserts(), 0);
    }

    // The regulator block of Mirel 25 is read in one request, gaps filled.
    // The drive is identified as a real one is: without a program. Its set
    // temperature is read all the same (0: no set value).
    void mirel25_data()
    {
        QTest::addColumn<quint16>("set");
        QTest::addColumn<int>("shown");
        QTest::newRow("set 22") << quint16(22) << 22;
        QTest::newRow("none set") << quint16(0) << -80;
    }
    void mirel25()
    {
        QFETCH(quint16, set);
        QFETCH(int, shown);
        SimRig rig(M, 25, 1, 0);
        using simstate::setMb;
        // Parameters 163..168 all fall inside registers 0..16, which readCurrent fetches in a
        // single request of 17.
        setMb(rig.sim, 165, 0, {2150});
        setMb(rig.sim, 168, 0, {0x0004});
        setMb(rig.sim, 164, 0, {set});
        setMb(rig.sim, 163, 0, {8});
        setMb(rig.sim, 166, 0, {32});
        setMb(rig.sim, 167, 0, {1});
        // Clearing the log leaves only the requests that readCurrent makes.
        rig.sim.clearLog();
        CurrentStateRecord rec;
        QVERIFY(rec.readCurrent(&rig.dev, headerOf(rig.dev.info())));
        QCOMPARE(reads(rig.sim), QStringList{QStringLiteral("0+17")});
        QCOMPARE(values(rec.point), QStringLiteral("21.5 -80 -80 -80 -80 -80 | -80 -80"));
        QCOMPARE(failure(rec.point), QStringLiteral("4 0 0"));
        QCOMPARE(int(rec.point.setTemperature[0]), shown);
        // Parameters 163, 166 and 167 give the mode switch, regulation period and state code.
        QCOMPARE(int(rec.point.modeSwitch), 8);
        QCOMPARE(int(rec.point.regulationPeriod), 32);
        QCOMPARE(int(rec.point.stateCode), 1);
        QCOMPARE(m_rec.asserts(), 0);
    }

    // A monitor polls from a thread of its own; a refused read appends
    // nothing and keeps the previous point.
    void pollFromWorkerThread()
    {
        SimRig rig(T, 210, 5, 12);
        simstate::setMb(rig.sim, 102, 0, {2150, 2200, 2300, 2400, 2500, 2600, 10, 20});
        StateLog log(StateLog::Monitor);
        // second starts out true, so the check proves the refused read returned false.
        bool first = false, second = true;
        QDateTime firstTime;
        QThread *worker = QThread::create([&] {
            first = log.appendState(&rig.dev);
            firstTime = log.current().point.time;
            // The next request gets an exception reply, so the second appendState fails.
            rig.sim.injectNext(MbSimDevice::Exception, 100);
            second = log.appendState(&rig.dev);
        });
        worker->start();
        // The port lives in this thread: it is handed over through its events.
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 60000);
        worker->wait();
        delete worker;
        QVERIFY(first);
        QVERIFY(!second);
        QCOMPARE(log.dataLength(), 1);
        QCOMPARE(values(log.point(0)), QStringLiteral("21.5 22 23 24 25 26 | 0.1 0.2"));
        // The refused read kept the first point as the current one.
        QCOMPARE(log.current().point.time, firstTime);
        QCOMPARE(log.devInfo(), rig.dev.info());
    }

    void tavro20Orvex()
    {
        OvxRig rig(20, 5, 12);
        using simstate::setOvx;
        // Signed bytes: 0x14 is 20 and 0xFE is -2.
        setOvx(rig.sim, 20, 102, 0, QByteArray::fromHex("14fe161718"));
        setOvx(rig.sim, 20, 106, 0, QByteArray::fromHex("010203"));
        // Low bytes of the fixed-point pairs; 54.5 and -2.5 come out as 55 and -2, as in
        // setTemperatures.
        setOvx(rig.sim, 20, 100, 0, bytesOf(fixedWords(54.5)));
        setOvx(rig.sim, 20, 100, 1, bytesOf(fixedWords(-2.5)));
        setOvx(rig.sim, 20, 3, 0, QByteArray(1, 1));
        setOvx(rig.sim, 20, 3, 1, QByteArray(1, 0));
        // Pump hours as digit bytes: 00 00 00 01 02 07 is 127.
        setOvx(rig.sim, 20, 104, 0, QByteArray::fromHex("000000010207"));
        setOvx(rig.sim, 20, 105, 0, QByteArray::fromHex("000000000001"));
        setOvx(rig.sim, 20, 104, 1, QByteArray::fromHex("000000000002"));
        setOvx(rig.sim, 20, 105, 1, QByteArray::fromHex("000000000003"));
        CurrentStateRecord rec;
        QVERIFY(rec.readCurrent(&rig.dev, headerOf(rig.dev.info())));
        QCOMPARE(values(rec.point), QStringLiteral("20 -2 22 23 24 -80 | -80 -80"));
        QCOMPARE(failure(rec.point), QStringLiteral("1 2 3"));
        QCOMPARE(int(rec.point.setTemperature[0]), 55);
        QCOMPARE(int(rec.point.setTemperature[1]), -2);
        QVERIFY(rec.point.loopOn[0] != 0);
        QCOMPARE(int(rec.point.loopOn[1]), 0);
        QCOMPARE(rec.point.mainPumpHours[0], 127);
        QCOMPARE(rec.point.backupPumpHours[0], 1);
        QCOMPARE(rec.point.mainPumpHours[1], 2);
        QCOMPARE(rec.point.backupPumpHours[1], 3);
        QCOMPARE(m_rec.asserts(), 0);
    }

    void tavro10OrvexVentilation()
    {
        OvxRig rig(10, 5, 33);
        using simstate::setOvx;
        // Six fixed-point channels, of which this ventilation program shows only the second to
        // fourth; the rest are none.
        setOvx(rig.sim, 10, 102, 0,
               bytesOf(fixedWords(0) + fixedWords(21.5) + fixedWords(-3.5) + fixedWords(15.25) + fixedWords(1)
                       + fixedWords(2)));
        setOvx(rig.sim, 10, 106, 0, QByteArray::fromHex("010203"));
        setOvx(rig.sim, 10, 77, 1, QByteArray(1, 18));
        // Raw fan mode 0x20 maps to code 1 on model 10.
        setOvx(rig.sim, 10, 99, 1, QByteArray(1, 0x20));
        setOvx(rig.sim, 10, 3, 1, QByteArray(1, 1));
        setOvx(rig.sim, 10, 104, 1, QByteArray::fromHex("000000000009"));
        CurrentStateRecord rec;
        QVERIFY(rec.readCurrent(&rig.dev, headerOf(rig.dev.info())));
        QCOMPARE(values(rec.point), QStringLiteral("-80 21.5 -3.5 15.25 -80 -80 | -80 -80"));
        // The failures arrive as three bytes but, as in failureWords, model 10 clears word 1.
        QCOMPARE(failure(rec.point), QStringLiteral("1 0 3"));
        QCOMPARE(int(rec.point.setTemperature[1]), 18);
        QCOMPARE(rec.point.fanMode[1], 1);
        QVERIFY(rec.point.loopOn[1] != 0);
        QCOMPARE(m_rec.asserts(), 0);
    }
};

QTEST_MAIN(TestCurrentState)
#include "tst_currentstate.moc"
