/*
 * Checks the state point record and the snapshot that pairs it with a log header. The tests cover
 * default and "no value" readings (-80), time matching by day, hour and minute, failure flag
 * words, the archive text line, the choice of battery state from model, firmware and flags, the
 * controlled temperature of each loop, fan mode text, and list and loop-number text. Bad indices
 * and model mismatches fire assertions. RecordingPrinter records the failed condition texts and
 * takeConditions drains them, so each test names exactly the assertions it expects. init clears
 * the recorder before each run.
 */
#include "tavrocommon/statelog/powerstate.h"
#include "tavrocommon/device/statepoint.h"
#include "tavrocommon/statelog/statesnapshot.h"

#include "fixtures/recordingprinter.h"

#include <QtTest>

#include <limits>

// Registering the type lets FailureCode be used as a QTest data column in unreadFlags_data.
Q_DECLARE_METATYPE(FailureCode)

namespace {

// Only devInfo is filled in; every other header field keeps its default.
LogMetaData header(int family, int model, int firmware, int program, bool battery = false)
{
    LogMetaData h;
    h.devInfo = DevInfo(family, model, firmware, program, battery);
    return h;
}

QString words(const FailureCode &c)
{
    // The words are printed in hex without leading zeros, so a single set bit 15 prints as "8000 0
    // 0".
    return QStringLiteral("%1 %2 %3").arg(c.words[0], 0, 16).arg(c.words[1], 0, 16).arg(c.words[2], 0, 16);
}

} // namespace

class TestStatePoint : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    void init() { m_rec.clear(); }

    void freshPoint()
    {
        // The time is taken before construction so the test can check that a new point is stamped
        // with the current time.
        const QDateTime before = QDateTime::currentDateTime();
        const StatePoint p;
        QVERIFY(p.time.isValid() && p.time >= before);
        QCOMPARE(int(p.day), p.time.date().day());
        QCOMPARE(int(p.hour), p.time.time().hour());
        QCOMPARE(int(p.minute), p.time.time().minute());
        for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i)
            QCOMPARE(p.t(i), -80.0);
        QCOMPARE(p.p[0], -80.0);
        QCOMPARE(p.p[1], -80.0);
        QVERIFY(!p.failure.hasAnyError());

        // Only the first two temperatures are set; t3 and the pressures stay at -80.
        const StatePoint two = StatePoint::fromTwoValues(21.5, -3.0);
        QCOMPARE(two.t(0), 21.5);
        QCOMPARE(two.t(1), -3.0);
        QCOMPARE(two.t(2), -80.0);
        QCOMPARE(two.p[0], -80.0);

        // Indices 6 and -1 both fall outside the array. Each returns -80 and fires the range
        // assertion once, which gives the two condition texts checked below.
        QCOMPARE(p.t(6), -80.0);
        QCOMPARE(p.t(-1), -80.0);
        QCOMPARE(m_rec.takeConditions(), (QStringList{QStringLiteral("i >= 0 && i < TEMPERATURE_MAX_COUNT"),
                                                      QStringLiteral("i >= 0 && i < TEMPERATURE_MAX_COUNT")}));
    }

    void sameTime()
    {
        // Archive records carry only day, hour and minute.
        StatePoint a, b;
        a.setTime(QDateTime(QDate(2021, 1, 5), QTime(10, 20)));
        b.setTime(QDateTime(QDate(2021, 2, 5), QTime(10, 20, 30)));
        // Both times are valid, and they differ by a month and 30 seconds, so the points differ
        // even though day, hour and minute agree.
        QVERIFY(!a.sameTime(b));
        a.time = QDateTime();
        // With one time invalid, only day, hour and minute are compared, and they match.
        QVERIFY(a.sameTime(b));
        b.time = QDateTime();
        QVERIFY(a.sameTime(b));
        b.minute = 21;
        QVERIFY(!a.sameTime(b));

        // clearTime invalidates the time and zeroes day, hour and minute; the sum of 0 checks all
        // three.
        a.clearTime();
        QVERIFY(!a.time.isValid());
        QCOMPARE(int(a.day) + a.hour + a.minute, 0);
    }

    void failureBits_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("code");
        QTest::newRow("0") << 0 << "1 0 0";
        QTest::newRow("15") << 15 << "8000 0 0";
        // Bit 17 is word 17 / 16 = 1, bit 17 % 16 = 1, so word 1 holds 2.
        QTest::newRow("17") << 17 << "0 2 0";
        QTest::newRow("47") << 47 << "0 0 8000";
        // Bit 48 would need a fourth word. It gives an empty code and one assertion that names the
        // index.
        QTest::newRow("48 is out of range") << 48 << "0 0 0";
        QTest::newRow("negative") << -1 << "0 0 0";
    }
    void failureBits()
    {
        QFETCH(int, flag);
        QFETCH(QString, code);
        const FailureCode c = FailureCode::fromBitNo(flag);
        QCOMPARE(words(c), code);
        const bool valid = flag >= 0 && flag < MAX_FLAG_COUNT;
        QCOMPARE(c.hasAnyError(), valid);
        // The condition text carries the bad index on a second line, as in "i=48".
        QCOMPARE(m_rec.takeConditions(),
                 valid ? QStringList() : QStringList{QStringLiteral("i < MAX_FLAG_COUNT\ni=%1").arg(flag)});
    }

    void unreadFlags_data()
    {
        QTest::addColumn<FailureCode>("current");
        QTest::addColumn<FailureCode>("read");
        QTest::addColumn<bool>("unread");
        // 5 sets bits 0 and 2. The read mask 1 covers only bit 0, so bit 2 is unread.
        QTest::newRow("bit 2 not read") << FailureCode(5, 0, 0) << FailureCode(1, 0, 0) << true;
        QTest::newRow("all read") << FailureCode(5, 0, 0) << FailureCode(7, 0, 0) << false;
        // Flags are matched word by word: reading all of words 0 and 1 does not cover bit 15 of
        // word 2.
        QTest::newRow("word 2 only") << FailureCode(0, 0, 0x8000) << FailureCode(0xffff, 0xffff, 0) << true;
        QTest::newRow("nothing current") << FailureCode() << FailureCode(1, 2, 3) << false;
    }
    void unreadFlags()
    {
        QFETCH(FailureCode, current);
        QFETCH(FailureCode, read);
        QFETCH(bool, unread);
        QCOMPARE(current.hasUnreadError(read), unread);
        QVERIFY(current.sameFailureCode(current));
        // In every row the read code differs from the current one, so sameFailureCode is false.
        QCOMPARE(current.sameFailureCode(read), false);
    }

    void archiveLine()
    {
        StatePoint p;
        p.setTime(QDateTime(QDate(2022, 11, 7), QTime(4, 5)));
        p.t[0] = 21.7;
        p.t[1] = -3.9;
        p.p[0] = 0.35;
        p.failure.words[0] = 0x8001;
        // Only word 0 goes into the error field, so this value must not appear in the line.
        p.failure.words[1] = 0xffff; // not shown
        // Temperatures are truncated toward zero (21.7 gives 21, -3.9 gives -3), while pressures
        // keep their decimals (0.35).
        QCOMPARE(p.archiveLine(),
                 QByteArray("day=7 h=4 m=5 t1=21 t2=-3 t3=-80 t4=-80 t5=-80 t6=-80 p1=0.35 p2=-80 error=0x8001\n"));

        // A broken value does not overflow the conversion.
        p.t[0] = 1e12;
        // -0.5 truncates to 0 and must print as "0", not "-0".
        p.t[1] = -0.5;
        // Only the text before t3 and the ending are checked, so nothing is assumed about how NaN
        // prints.
        p.t[2] = std::numeric_limits<double>::quiet_NaN();
        p.failure.words[0] = 0;
        const QByteArray line = p.archiveLine();
        // 1e12 prints in full, so the value is not squeezed into a 32-bit integer.
        QVERIFY2(line.startsWith("day=7 h=4 m=5 t1=1000000000000 t2=0 t3="), line.constData());
        QVERIFY(line.endsWith("error=0x0\n"));
    }

    void battery_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("battery");
        QTest::addColumn<int>("word0");
        QTest::addColumn<int>("onBattery");
        QTest::addColumn<int>("state");
        // In these rows the state id is 5 when bit 15 of word 0 is set, 4 when only bit 8 is, 3
        // when running on battery, 2 on mains with the battery fine and 1 when no battery is
        // fitted.
        QTest::newRow("failed wins over discharged") << 245 << 12 << true << 0x8100 << 255 << 5;
        QTest::newRow("discharged wins over on battery") << 245 << 12 << true << 0x0100 << 255 << 4;
        QTest::newRow("on battery") << 235 << 10 << true << 0x0001 << 255 << 3;
        QTest::newRow("mains, battery fine") << 120 << 6 << true << 0x0080 << 0 << 2;
        QTest::newRow("no battery fitted") << 245 << 12 << false << 0x8100 << 255 << 1;
        // A 225 below firmware 6 cannot have a battery: its flags mean nothing.
        QTest::newRow("225 fw 5, battery claimed") << 225 << 5 << true << 0x8100 << 0 << 2;
        // From firmware 6 the same model reports the failed battery from bit 15.
        QTest::newRow("225 fw 6") << 225 << 6 << true << 0x8000 << 0 << 5;
    }
    void battery()
    {
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(bool, battery);
        QFETCH(int, word0);
        QFETCH(int, onBattery);
        QFETCH(int, state);
        StateSnapshot s;
        s.header = header(2, model, firmware, 99, battery);
        s.point.failure.words[0] = quint16(word0);
        s.point.onBattery = qint16(onBattery);
        QCOMPARE(int(s.batteryStateText().id), state);
        QCOMPARE(s.batteryStateText().text, PowerState::byId(state).text);
        // No row may fire an assertion, not even the one where the battery flag is ignored.
        QVERIFY(m_rec.takeConditions().isEmpty());
    }

    void batterySupplyFlag235()
    {
        const DevInfo m235(2, 235, 10, 99, true);
        FailureCode c(0x0003, 0, 0);
        // The flag is bit 0 of word 0. Taking it clears it (0x0003 becomes 0x0002), so a second
        // call returns false.
        QVERIFY(c.takeIsBatterySupplyFlag235(m235));
        QCOMPARE(c.words[0], quint16(0x0002));
        QVERIFY(!c.takeIsBatterySupplyFlag235(m235));
        QVERIFY(m_rec.takeConditions().isEmpty());

        FailureCode other(1, 0, 0);
        // On a different model the bit is still taken, but the model check fires an assertion.
        QVERIFY(other.takeIsBatterySupplyFlag235(DevInfo(2, 245, 12, 99, true)));
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("info.isMirel(235)")});
    }

    void controlledTemperature_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("loop");
        QTest::addColumn<bool>("returnChart");
        QTest::addColumn<double>("setTemperature");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("deviation");
        // Temperatures of the point: t1 = 50, t2 = 40, t3 = 60, t4 = 45, t5 = none.
        QTest::newRow("20, heating loop 0 regulates t1") << 20 << 1 << 12 << 0 << false << 48.0 << 50.0 << 2.0;
        QTest::newRow("20, heating loop 0 on the return chart regulates t2")
            << 20 << 1 << 12 << 0 << true << 48.0 << 40.0 << -8.0;
        QTest::newRow("20, hot-water loop 1 regulates t3") << 20 << 1 << 12 << 1 << true << 55.0 << 60.0 << 5.0;
        // A set temperature of -80 means none, so the deviation is -80, not 60 - (-80) = 140.
        QTest::newRow("set temperature none") << 20 << 1 << 12 << 1 << false << -80.0 << 60.0 << -80.0;
        QTest::newRow("10, loop 1 regulates t5 = none") << 10 << 1 << 11 << 1 << true << 40.0 << -80.0 << -80.0;
        // Program 14 has no loop 1, so both results are -80.
        QTest::newRow("no such loop") << 10 << 1 << 14 << 1 << false << 40.0 << -80.0 << -80.0;
        // -1 stands for the only loop: loop 1 of a Mirel 120.
        QTest::newRow("only loop") << 120 << 2 << 20 << -1 << false << 49.0 << 50.0 << 1.0;
    }
    void controlledTemperature()
    {
        QFETCH(int, model);
        QFETCH(int, family);
        QFETCH(int, program);
        QFETCH(int, loop);
        QFETCH(bool, returnChart);
        QFETCH(double, setTemperature);
        QFETCH(double, value);
        QFETCH(double, deviation);
        StateSnapshot s(StatePoint(), header(family, model, 2, program));
        // Both loops get the same return-chart flag, so each row depends only on its loop.
        s.header.returnTempChart[0] = s.header.returnTempChart[1] = returnChart ? 1 : 0;
        const double t[] = {50, 40, 60, 45, -80, -80};
        for (int i = 0; i < 6; ++i)
            s.point.t[i] = t[i];
        // setTemperature holds qint16, so the set values in the rows are whole numbers.
        s.point.setTemperature[0] = s.point.setTemperature[1] = qint16(setTemperature);
        QCOMPARE(s.controlledTemperatureValue(loop), value);
        QCOMPARE(s.temperatureDeviation(loop), deviation);
        QVERIFY(m_rec.takeConditions().isEmpty());
    }

    void fanMode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "-";
        QTest::newRow("1") << 1 << "Дежурный";
        QTest::newRow("2") << 2 << "Прогрев";
        QTest::newRow("4") << 4 << "Регулирование";
        // The expected text keeps a Latin T, so a Cyrillic letter there would fail the comparison.
        QTest::newRow("8, Latin T") << 8 << "Регулирование по Tо";
        // An unknown code gives "?" and fires one assertion, which is counted below.
        QTest::newRow("3 is unknown") << 3 << "?";
    }
    void fanMode()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        StatePoint p;
        p.fanMode[1] = code;
        QCOMPARE(fanModeStr(p, 1), text);
        QCOMPARE(m_rec.takeConditions().size(), text == QLatin1String("?") ? 1 : 0);
    }

    void texts()
    {
        const QString bullet(QChar(0x2022));
        // An empty list gives an empty string. Items are joined by newlines with no newline at the
        // end.
        QCOMPARE(bulletList({}), QString());
        QCOMPARE(bulletList({QStringLiteral("A")}), bullet + QStringLiteral(" A"));
        QCOMPARE(bulletList({QStringLiteral("A"), QStringLiteral("B")}),
                 bullet + QStringLiteral(" A\n") + bullet + QStringLiteral(" B"));

        const DevInfo twoLoops(1, 20, 1, 12, false);
        const DevInfo oneLoop(1, 20, 1, 10, false);
        // With two loops, the 0-based loop index is shown 1-based, so index 1 reads "контура 2".
        // With one loop (program 10), %1 becomes empty.
        QCOMPARE(withLoopNumber(QStringLiteral("Отказ%1"), twoLoops, 1), QStringLiteral("Отказ контура 2"));
        QCOMPARE(withLoopNumber(QStringLiteral("Отказ%1"), twoLoops, 0), QStringLiteral("Отказ контура 1"));
        QCOMPARE(withLoopNumber(QStringLiteral("Отказ%1"), oneLoop, 1), QStringLiteral("Отказ"));
    }
};

QTEST_GUILESS_MAIN(TestStatePoint)
#include "tst_statepoint.moc"
