/*
 * Checks how LogMetaData lays out an archive's channels for the device set by header(), together
 * with the two return-chart words and the two Тп=Тз words. For each device it checks the six
 * temperature names, the enabled mask and the channel each of the two loops regulates. Other tests
 * cover out-of-range channels, pressure and drive-position flags, the setStartTime default, and
 * which fields sameHeader compares. A RecordingPrinter collects the conditions of failed checks,
 * and init empties it, so each test sees only the conditions its own calls raise.
 */
#include "tavrocommon/device/logmetadata.h"

#include "fixtures/recordingprinter.h"

#include <QtTest>

namespace {

// Only devInfo is filled. The other fields keep whatever the default-constructed LogMetaData
// holds, which is why channels() writes all four mode words itself.
LogMetaData header(int family, int model, int firmware, int program)
{
    LogMetaData h;
    h.devInfo = DevInfo(family, model, firmware, program, false);
    return h;
}

} // namespace

class TestLogMetaData : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    void init() { m_rec.clear(); }

    // Per device: the six shown channel names, which channels exist and which
    // channel each loop regulates.
    void channels_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("program");
        QTest::addColumn<QVector<int>>("words"); // returnTempChart[0..1], supplyEqualsSetMode[0..1]
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("enabled");
        // -1 means the loop regulates none of the six channels.
        QTest::addColumn<int>("controlled0");
        QTest::addColumn<int>("controlled1");

        // All words zero: neither loop uses the return chart and neither is in Тп=Тз mode.
        const QVector<int> none{0, 0, 0, 0};
        // The numbered fallback uses the Latin T.
        QTest::newRow("no device") << 0 << 0 << 0 << 0 << none << "T1,T2,T3,T4,T5,T6" << "111111" << -1 << -1;
        QTest::newRow("20, program without loops")
            << 1 << 20 << 1 << 0 << none << "T1,T2,T3,T4,T5,T6" << "111111" << -1 << -1;
        QTest::newRow("20, heating + hot water")
            << 1 << 20 << 1 << 12 << none << "Тс1,То1,Тг2,То2,Тн,Tдоб" << "111110" << 0 << 2;
        // A nonzero Тп=Тз word for loop 0 renames Тс1 to Тп1 and keeps channel 0 regulated. Row
        // 257 shows that 7 works as well as 255.
        QTest::newRow("20, loop 0 in mode Тп=Тз")
            << 1 << 20 << 1 << 12 << QVector<int>{0, 0, 255, 0} << "Тп1,То1,Тг2,То2,Тн,Tдоб" << "111110" << 0 << 2;
        // The return chart moves loop 0's regulated channel from 0 (Тс1) to 1 (То1) and leaves the
        // names unchanged.
        QTest::newRow("20, loop 0 on the return chart")
            << 1 << 20 << 1 << 12 << QVector<int>{1, 0, 0, 0} << "Тс1,То1,Тг2,То2,Тн,Tдоб" << "111110" << 1 << 2;
        // With both words set, Тп=Тз wins: channel 0 stays regulated, not the return channel 1.
        QTest::newRow("20, return chart overridden by Тп=Тз")
            << 1 << 20 << 1 << 12 << QVector<int>{1, 0, 255, 0} << "Тп1,То1,Тг2,То2,Тн,Tдоб" << "111110" << 0 << 2;
        // For model 210, loop 1 on its return chart regulates channel 3 (То2) instead of 2.
        QTest::newRow("210, heating + heating, return chart of loop 1")
            << 1 << 210 << 6 << 11 << QVector<int>{0, 1, 0, 0} << "Тс1,То1,Тс2,То2,Тн,Tдоб" << "111111" << 0 << 3;
        QTest::newRow("210, loop 1 in mode Тп=Тз")
            << 1 << 210 << 6 << 11 << QVector<int>{0, 0, 0, 7} << "Тс1,То1,Тп2,То2,Тн,Tдоб" << "111111" << 0 << 2;
        QTest::newRow("210, ventilation")
            << 1 << 210 << 6 << 33 << none << "Тп,То,Т3,Тк,Тн,Tдоб" << "110110" << -1 << 0;
        QTest::newRow("210, one heating loop, Тп=Тз")
            << 1 << 210 << 6 << 10 << QVector<int>{0, 0, 255, 0} << "Тп,То,Т3,Т4,Тн,Tдоб" << "110011" << 0 << -1;
        // Model 10 orders channels differently: supplies at 1 and 2, returns at 3 and 4. The
        // return charts therefore move the regulated channels from 1 and 2 to 3 and 4.
        QTest::newRow("10, program 11")
            << 1 << 10 << 2 << 11 << none << "Тн1,Тс1,Тс2,То1,То2,Тн2" << "111111" << 1 << 2;
        QTest::newRow("10, program 11 on return charts")
            << 1 << 10 << 2 << 11 << QVector<int>{1, 1, 0, 0} << "Тн1,Тс1,Тс2,То1,То2,Тн2" << "111111" << 3 << 4;
        QTest::newRow("10, program 14 (one heating loop)")
            << 1 << 10 << 2 << 14 << none << "Тн,Тс,Т3,Т4,Т5,Т6" << "111100" << 1 << -1;
        QTest::newRow("10, program 22") << 1 << 10 << 2 << 22 << none << "Т1,Тг1,Тг2,То,Т5,Т6" << "011000" << 1 << 2;
        QTest::newRow("110, heating + hot water")
            << 1 << 110 << 9 << 12 << none << "Тс1,То1,Тн,Тг,То2,Неизв. темп." << "111110" << 0 << 3;
        QTest::newRow("110, hot water + hot water")
            << 1 << 110 << 9 << 22 << none << "Тг1,То1,Тдоб,Тг2,То2,Неизв. темп." << "111110" << 0 << 3;
        // A one-loop program runs in loop 1; the loop digits are dropped.
        QTest::newRow("110, one hot-water loop") << 1 << 110 << 9 << 20 << none << "Тг,То,Тдоб,Тг,То,Неизв. темп." << "111000" << -1 << 0;
        QTest::newRow("110, one heating loop, Тп=Тз")
            << 1 << 110 << 9 << 10 << QVector<int>{0, 0, 0, 255} << "Тп,То,Тн,Тп,То,Неизв. темп." << "111000" << -1 << 0;
        // A make-up loop gets the numbered names, no enabled channel and no regulated channel for
        // either loop.
        QTest::newRow("110, one make-up loop") << 1 << 110 << 9 << 40 << none << "Т1,Т2,Т3,Т4,Т5,Т6" << "000000" << -1 << -1;
        // Firmware 1 of Mirel 120 repeats Тг on every channel and enables only channel 0; firmware
        // 2 names three channels and enables them.
        QTest::newRow("Mirel 120 fw 1") << 2 << 120 << 1 << 20 << none << "Тг,Тг,Тг,Тг,Тг,Тг" << "100000" << -1 << 0;
        QTest::newRow("Mirel 120 fw 2") << 2 << 120 << 2 << 20 << none << "Тг,То,Тн,T4,T5,T6" << "111000" << -1 << 0;
        QTest::newRow("Mirel 225, heating")
            << 2 << 225 << 6 << 10 << QVector<int>{0, 1, 0, 0} << "Тс,То,Тн,Неизв. темп.,Неизв. темп.,Неизв. темп."
            << "111000" << -1 << 1;
        QTest::newRow("Mirel 225, hot water")
            << 2 << 225 << 6 << 20 << none << "Тг,То,Тн,Неизв. темп.,Неизв. темп.,Неизв. темп." << "110000" << -1 << 0;
        // No sensor names are known for these drives: the numbered fallback.
        QTest::newRow("Mirel 245") << 2 << 245 << 12 << 99 << none << "T1,T2,T3,T4,T5,T6" << "110010" << -1 << -1;
    }
    void channels()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(int, program);
        QFETCH(QVector<int>, words);
        QFETCH(QString, names);
        QFETCH(QString, enabled);
        QFETCH(int, controlled0);
        QFETCH(int, controlled1);

        // The four row words go in order to returnTempChart[0], returnTempChart[1],
        // supplyEqualsSetMode[0] and supplyEqualsSetMode[1].
        LogMetaData h = header(family, model, firmware, program);
        h.returnTempChart[0] = qint16(words[0]);
        h.returnTempChart[1] = qint16(words[1]);
        h.supplyEqualsSetMode[0] = qint16(words[2]);
        h.supplyEqualsSetMode[1] = qint16(words[3]);

        QStringList shown;
        QString mask;
        for (int i = 0; i < 6; ++i) {
            shown << h.loopTemperatureName(i);
            mask += h.isTemperatureEnabled(i) ? QLatin1Char('1') : QLatin1Char('0');
        }
        QCOMPARE(shown.join(QLatin1Char(',')), names);
        QCOMPARE(mask, enabled);
        QCOMPARE(h.controlledTemperatureIndex(0), controlled0);
        QCOMPARE(h.controlledTemperatureIndex(1), controlled1);
        // Conditions that some rows raise are taken here but not checked. The rows test only
        // names, mask and regulated channels.
        m_rec.takeConditions();
    }

    void mirel25HasOneChannel()
    {
        // Mirel 25 has a single regulated channel, named in full rather than by a sensor
        // abbreviation.
        const LogMetaData h = header(2, 25, 1, 99);
        QCOMPARE(h.loopTemperatureName(0), QStringLiteral("Регулируемая температура"));
        QVERIFY(h.isTemperatureEnabled(0));
        QVERIFY(!h.isTemperatureEnabled(1));
        QCOMPARE(h.loopTemperatureName(1), QStringLiteral("Неизв. темп."));
        // The two calls on channel 1 raise exactly one condition, the constant "0".
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("0")});
        // The regulated channel is never asked of this drive.
        h.controlledTemperatureIndex(0);
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("!devInfo().isMirel(25)")});
    }

    // A drive whose program has a loop but whose sensors have no names is an
    // ordinary archive, not a fault.
    void drivesWithoutSensorNames()
    {
        for (int model : {235, 245}) {
            const LogMetaData h = header(2, model, 10, 99);
            for (int i = 0; i < 6; ++i)
                QCOMPARE(h.loopTemperatureName(i), QStringLiteral("T%1").arg(i + 1));
        }
        // Models 235 and 245 fall back to T1..T6 without raising any condition.
        QCOMPARE(m_rec.takeConditions(), QStringList());
    }

    void channelOutOfRange()
    {
        const LogMetaData h = header(1, 210, 6, 12);
        QVERIFY(!h.isTemperatureEnabled(6));
        QCOMPARE(h.loopTemperatureName(6), QStringLiteral("Неизв. темп."));
        // Channel 6 is past the six channels: each of the two calls raises "0" once and returns
        // disabled or the unknown name.
        QCOMPARE(m_rec.takeConditions(), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    }

    void pressuresAndDrivePosition()
    {
        // Mirel 245 shows two pressures, P1 and P2, and a drive position only on channel 0. Mirel
        // 120 shows no drive position. None of these calls raises a condition.
        const LogMetaData h = header(2, 245, 12, 99);
        QCOMPARE(h.pressureName(0), QStringLiteral("P1"));
        QCOMPARE(h.pressureName(1), QStringLiteral("P2"));
        QVERIFY(h.isPressureEnabled(1));
        QVERIFY(h.isMirelPosEnabled(0));
        QVERIFY(!h.isMirelPosEnabled(1));
        QVERIFY(!header(2, 120, 6, 20).isMirelPosEnabled(0));
        QVERIFY(m_rec.takeConditions().isEmpty());
    }

    void startTimeAndEquality()
    {
        LogMetaData a = header(1, 210, 6, 12);
        // An invalid time makes setStartTime use the current time, checked here to within a
        // minute.
        a.setStartTime(QDateTime());
        QVERIFY(a.startTime.isValid());
        QVERIFY(qAbs(a.startTime.secsTo(QDateTime::currentDateTime())) < 60);
        const QDateTime t(QDate(2020, 3, 1), QTime(12, 30));
        a.setStartTime(t);
        QCOMPARE(a.startTime, t);

        // A copy has the same header. Changing a Тп=Тз word, the start time or the firmware each
        // breaks sameHeader.
        LogMetaData b = a;
        QVERIFY(a.sameHeader(b));
        b.supplyEqualsSetMode[1] = 1;
        QVERIFY(!a.sameHeader(b));
        b = a;
        b.startTime = t.addSecs(60);
        QVERIFY(!a.sameHeader(b));
        b = a;
        b.devInfo.firmware = 5;
        QVERIFY(!a.sameHeader(b));
    }
};

QTEST_GUILESS_MAIN(TestLogMetaData)
#include "tst_logmetadata.moc"
