/*
 * Unit tests for the device parameter records of a controller loop set. Each slot builds records,
 * calls their setters, reset-by-kind, dump and clone, and checks the raw fields. A
 * RecordingPrinter collects the conditions that failed checks report, and init clears it before
 * every slot, so each slot can assert exactly which conditions its own calls raise. The equality
 * test is table-driven: changes() holds a static list of Change rows, equality_data passes only
 * row indexes, and equality compares a reset Heating loop set with a changed copy member by
 * member. StdoutCapture catches dump output, and only its tail is checked.
 */
#include "tavrocommon/device/dsrecords.h"
#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/programinfo.h"

#include "fixtures/recordingprinter.h"
#include "fixtures/stdoutcapture.h"

#include <QtTest>

#include <functional>

using namespace ds;

namespace {

// One equality case: a change applied to a copy of a reset record, and
// whether the copy still compares equal.
struct Change {
    // Also serves as the QTest row tag, so every name in changes() must be distinct.
    const char *name;
    // Applied to the copy only, after any base step, so the difference under test is on one side.
    std::function<void(PGParams &)> apply;
    // Expected result of the member-wise comparison of the two sides.
    bool equal;
    std::function<void(PGParams &)> base = nullptr;   // applied to both first
};

} // namespace

// Recorder lives for the whole test object; conditions accumulate across calls until taken or
// cleared.
class TestDsRecords : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    // Without this, conditions left over from one slot would show up in the next slot's count or
    // takeConditions().
    void init() { m_rec.clear(); }

    // Flags compare as truth values, everything else exactly; the chart
    // compares its three mode flags only through the chart mode.
    void equality_data()
    {
        // Only an index goes through the table because Change holds std::function members, which
        // QTest cannot carry as column data; equality looks the row up again.
        QTest::addColumn<int>("row");
        const QList<Change> &rows = changes();
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(rows[i].name) << i;
    }
    void equality()
    {
        QFETCH(int, row);
        const Change &c = changes().at(row);
        // Both sides start from the same Heating factory state before base runs, so only base and
        // apply can make them differ.
        PGParams a;
        a.reset(LoopKind::Heating);
        if (c.base)
            c.base(a);
        // Copied after base, so base reaches both sides and apply alone separates them.
        PGParams b = a;
        c.apply(b);
        // Each sub-record uses its own operator==, so a row's result depends on how that record
        // treats the changed field, e.g. flag values 1 and 255 compare equal as truth values.
        const bool same = a.m_mode == b.m_mode && a.m_adjustment == b.m_adjustment && a.m_chart == b.m_chart
            && a.m_disinfection == b.m_disinfection && a.m_rwbm == b.m_rwbm && a.m_wtt == b.m_wtt
            && a.m_deviations == b.m_deviations && a.m_pressureDeviations == b.m_pressureDeviations
            && a.m_pumps == b.m_pumps && a.m_rechargeSensors == b.m_rechargeSensors
            && a.m_fanControl == b.m_fanControl && a.m_fanBoundaries == b.m_fanBoundaries
            && a.m_fanHeat == b.m_fanHeat && a.m_temperatureSet == b.m_temperatureSet
            && a.m_drive == b.m_drive && a.m_failureResponse225 == b.m_failureResponse225
            && a.m_failureResponse == b.m_failureResponse && a.m_mode245 == b.m_mode245;
        QCOMPARE(same, c.equal);
        // Comparing must never raise an assertion condition.
        QCOMPARE(m_rec.count(), 0);
    }

    void modeType()
    {
        Mode m;
        // Types 0 through 4 read back unchanged.
        for (int t = 0; t <= 4; ++t) {
            m.setType(t);
            QCOMPARE(m.type(), t);
        }
        // An out-of-range type 7 reads back as 1.
        m.setType(7);
        QCOMPARE(m.type(), 1);
        m.setType(0);
        // Summing the four flags catches any flag that setType(0) leaves set.
        QCOMPARE(m.m_on + m.m_byCondition + m.m_summer + m.m_central, 0);
        // With m_on at 0, setting m_summer by itself still reads as type 0.
        m.m_summer = 255;
        QCOMPARE(m.type(), 0);
        // Type 3 sets m_on and m_summer to 255 and clears the other two flags.
        m.setType(3);
        QCOMPARE(QVector<qint16>({m.m_on, m.m_byCondition, m.m_summer, m.m_central}),
                 QVector<qint16>({255, 0, 255, 0}));
    }

    // The factor in both forms: the fixed-point form wins when it is set.
    void adjustmentFactor()
    {
        Adjustment a;
        // setValue fills both forms: m_kp in hundredths (0.25 gives 25) and the fixed-point pair.
        a.setValue(0.25);
        QCOMPARE(a.m_kp, qint16(25));
        QVERIFY(a.m_kpFixed != QVector<quint16>(2, 0));
        // While the pair is non-zero, value() is read from it, giving 0.3 here rather than the
        // 0.25 that m_kp holds.
        QCOMPARE(a.value(), 0.3);
        // With the pair all zero, value() falls back to m_kp / 100, so 37 gives 0.37.
        a.m_kpFixed = QVector<quint16>(2, 0);
        a.m_kp = 37;
        QCOMPARE(a.value(), 0.37);
        a.setValue(0.125);  // halves go up
        QCOMPARE(a.m_kp, qint16(13));
        // reset restores factor 0.2 through m_kp 20.
        a.reset();
        QCOMPARE(a.m_kp, qint16(20));
        QCOMPARE(a.value(), 0.2);

        // Only the tail is compared, so the check holds whatever dump prints before the values.
        StdoutCapture out;
        a.dump();
        QVERIFY(out.take().endsWith(" 0, 64, 0.2, 80\n"));
    }

    void weekTablePacking()
    {
        WeekTimeTable t;
        // Day 3, entry 1 sits at m_data[3 * 2 + 1] = 7; seeding value 2 there shows that setTime
        // keeps the value bits.
        t.m_data[7] = 0x0002;
        // Each word holds the time as a half-hour count shifted left by 2 above a 2-bit value:
        // 18:30 is 37 half hours, and 37 << 2 | 2 = 150 = 0x0096.
        t.setTime(3, 1, QTime(18, 30));
        QCOMPARE(t.m_data[7], quint16(0x0096));
        QCOMPARE(t.time(3, 1), QTime(18, 30));
        QCOMPARE(t.value(3, 1), 2);
        t.setTime(3, 1, QTime(7, 15));    // minutes below the half hour never reach the value bits
        // 0x003A is 14 << 2 | 2, so 7:15 is stored as 7:00; 7:45 then gives 15 << 2 | 2 = 0x003E,
        // which reads as 7:30.
        QCOMPARE(t.m_data[7], quint16(0x003A));
        t.setTime(3, 1, QTime(7, 45));
        QCOMPARE(t.m_data[7], quint16(0x003E));
        // The high byte is set to show that setValue drops it: 0xFF96 becomes 0x0095, keeping the
        // time bits 0x94 with value 1.
        t.m_data[0] = 0xFF96;
        t.setValue(0, 0, 1);
        QCOMPARE(t.m_data[0], quint16(0x0095));

        // Ventilation fills every day pair with 0x0041 (16 << 2 | 1, 8:00 value 1) and 0x0090 (36
        // << 2, 18:00 value 0).
        t.reset(LoopKind::Ventilation);
        for (int day = 0; day < 7; ++day) {
            QCOMPARE(t.m_data[day * 2], quint16(0x0041));
            QCOMPARE(t.m_data[day * 2 + 1], quint16(0x0090));
        }
        QCOMPARE(t.m_value1, qint16(0));
        // HotWater sets every word to 1 (0:00, value 1) and m_value1 to 50.
        t.reset(LoopKind::HotWater);
        QCOMPARE(t.m_value1, qint16(50));
        QCOMPARE(t.m_data, QVector<quint16>(14, 1));

        StdoutCapture out;
        // A non-default last word shows that dump prints all 14 words as four hex digits in index
        // order, after the two values joined by a hyphen.
        t.m_data[13] = 0x0a96;
        t.dump();
        QVERIFY(out.take().endsWith(" 50-50, 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0a96\n"));
    }

    // Out-of-range indexes are reported and touch nothing outside the table.
    void outOfRange()
    {
        WeekTimeTable t;
        t.reset(LoopKind::Heating);
        // Snapshot used to prove that none of the rejected calls below wrote to the table.
        const WeekTimeTable before = t;
        // Each rejected call records one condition in call order: day or entry out of range trips
        // the shared guard, value 3 trips the 0..2 range, and an invalid QTime trips its own
        // check.
        t.setValue(7, 0, 1);
        t.setTime(0, 2, QTime(1, 0));
        t.setValue(-1, 0, 1);
        t.setValue(0, 0, 3);
        t.setTime(0, 0, QTime());
        // Rejected reads return 0 and an invalid QTime instead of touching the vector.
        QCOMPARE(t.value(9, 9), 0);
        QVERIFY(!t.time(0, 5).isValid());
        QCOMPARE(m_rec.takeConditions(),
                 QStringList({"day < 7 && i < 2 && m_data.count() == 14", "day < 7 && i < 2 && m_data.count() == 14",
                              "day < 7 && i < 2 && m_data.count() == 14", "x >= 0 && x < 3", "t.isValid()",
                              "day < 7 && i < 2 && m_data.count() == 14", "day < 7 && i < 2 && m_data.count() == 14"}));
        QVERIFY(t.m_data == before.m_data);
        // Shrinking the vector breaks the count clause of the guard, so day 2, entry 0 is rejected
        // too: one condition and a result of 0.
        t.m_data.resize(3);
        QCOMPARE(t.value(2, 0), 0);
        QCOMPARE(m_rec.takeConditions().size(), 1);

        TemperatureChart c;
        // Chart indexes run 0..7; both 8 and -1 are rejected with the same condition, and y
        // returns 0.
        c.setX(8, 5);
        QCOMPARE(c.y(-1), qint16(0));
        QCOMPARE(m_rec.takeConditions(), QStringList({"8 > i", "8 > i"}));
    }

    void chartReset()
    {
        TemperatureChart c;
        // Heating uses two points, and the first and last of the eight hold the values checked
        // here; the chart mode reads 2.
        c.reset(LoopKind::Heating);
        QCOMPARE(c.m_pointCount, qint16(2));
        QCOMPARE(QVector<qint16>({c.x(0), c.y(0), c.z(0), c.x(7), c.y(7), c.z(7)}),
                 QVector<qint16>({-20, 80, 80, 8, 36, 36}));
        QCOMPARE(c.mode(), 2);
        // Ventilation uses three points and leaves x(3) and z(0) at 0.
        c.reset(LoopKind::Ventilation);
        QCOMPARE(QVector<qint16>({c.m_pointCount, c.x(0), c.x(1), c.x(2), c.y(0), c.y(2), c.x(3), c.z(0)}),
                 QVector<qint16>({3, -20, -20, 5, 65, 36, 0, 0}));
        // HotWater reset leaves chart points alone, so this z(3) survives; it only sets the two
        // periods to 30 and 60 and m_tz to 20.
        c.setZ(3, 44);
        c.reset(LoopKind::HotWater);
        QCOMPARE(c.z(3), qint16(44));   // other kinds keep their points
        QCOMPARE(QVector<qint16>({c.m_correctionPeriod, c.m_tpTzPeriod, c.m_tz}), QVector<qint16>({30, 60, 20}));
    }

    void deviceWideFactoryValues()
    {
        Mode245 m;
        // reset sets the pressure setpoint to 100 but keeps the scale.
        m.m_scale = 1000;
        m.reset();
        QCOMPARE(m.m_pressureSetpoint, qint16(100));
        QCOMPARE(m.m_scale, 1000);

        // A first argument of 0 is stored as 255, and the other two are stored as given, with no
        // condition.
        FailureResponse225 r(0, 15, 40);
        QCOMPARE(QVector<qint16>({r.m_onBatteryFailure, r.m_onMainsFailure, r.m_failurePosition}),
                 QVector<qint16>({255, 15, 40}));
        QCOMPARE(m_rec.count(), 0);
        // Control is refused: one condition is recorded and 0 is stored as passed.
        FailureResponse225 bad(FailureResponse225::Control, 0, 0);
        QCOMPARE(bad.m_onBatteryFailure, qint16(0));
        QCOMPARE(m_rec.takeConditions(), QStringList({"onBatteryFail != Control"}));
    }

    // A new loop set before any reset, and the loop set's reset by kind.
    void loopSetConstructionAndReset()
    {
        // Constructor defaults before any reset: sized vectors (2 words for the factor pair, 14
        // for the week table) and values such as setpoint 10 that reset later replaces with 100.
        PGParams p;
        QCOMPARE(p.m_partlyDone, false);
        QCOMPARE(p.m_mode.m_on, qint16(255));
        QCOMPARE(p.m_adjustment.m_kpFixed.size(), 2);
        QCOMPARE(p.m_wtt.m_data.size(), 14);
        QCOMPARE(QVector<qint16>({p.m_deviations.m_overshoot, p.m_pressureDeviations.m_overshoot,
                                  p.m_drive.m_strokeMax, p.m_failureResponse225.m_onBatteryFailure,
                                  p.m_failureResponse.m_onSensorFailure, p.m_mode245.m_pressureSetpoint}),
                 QVector<qint16>({99, 200, 100, 255, 255, 10}));
        // Fields are dirtied first so the checks below show which ones reset rewrites and which it
        // leaves alone.
        p.m_partlyDone = true;
        p.m_returnCorrection = 255;
        p.m_pumps.m_t1 = 3;
        p.m_mode245.m_scale = 1000;
        p.reset(LoopKind::HotWater);
        // m_partlyDone survives reset, while m_returnCorrection goes to 0 and pump t1 to 20.
        QVERIFY(p.m_partlyDone);
        QCOMPARE(p.m_returnCorrection, qint16(0));
        QCOMPARE(p.m_pumps.m_t1, qint16(20));
        QCOMPARE(p.m_wtt.m_value2, qint16(50));
        QCOMPARE(p.m_mode245.m_pressureSetpoint, qint16(100));

        // clone returns a new ParamsGroup that the caller owns, held here by unique_ptr;
        // dynamic_cast proves the copy is a PGParams with the same state.
        std::unique_ptr<ParamsGroup> c(p.clone());
        PGParams *q = dynamic_cast<PGParams *>(c.get());
        QVERIFY(q && q->m_partlyDone && q->m_mode245.m_pressureSetpoint == 100);
        q->m_wtt.m_data[0] = 7;   // copies own their vectors
        QCOMPARE(p.m_wtt.m_data[0], quint16(1));
    }

private:
    // Rows with a base apply it to both sides, so rows named "1 vs 255" compare two set flags and
    // expect equality, while "off vs on" rows compare a set flag with the reset value and expect a
    // difference.
    static const QList<Change> &changes()
    {
        static const QList<Change> rows = {
            {"nothing", [](PGParams &) {}, true},
            {"mode on 1 vs 255", [](PGParams &p) { p.m_mode.m_on = 1; }, true},
            {"mode summer flag", [](PGParams &p) { p.m_mode.m_summer = 255; }, false},
            {"mode Tn on 5 vs 6", [](PGParams &p) { p.m_mode.m_tnOnByCondition = 6; }, false},
            {"adjustment manual 255 vs 3", [](PGParams &p) { p.m_adjustment.m_manual = 3; }, true,
             [](PGParams &p) { p.m_adjustment.m_manual = 255; }},
            {"adjustment manual off vs on", [](PGParams &p) { p.m_adjustment.m_manual = 255; }, false},
            {"adjustment factor within 1e-6",
             [](PGParams &p) {
                 // Clearing the pair and setting m_kp to 20 gives value 0.2, the reset factor, so
                 // the sides compare equal although their raw fields differ.
                 p.m_adjustment.m_kpFixed = QVector<quint16>(2, 0);
                 p.m_adjustment.m_kp = 20;
             },
             true},
            {"adjustment kd", [](PGParams &p) { p.m_adjustment.m_kd = 81; }, false},
            {"chart Tp=Tz flag vs limit 240 (mode 5)",
             [](PGParams &p) { p.m_chart.m_tpTzMode = 0; p.m_chart.m_limitTo = 240; }, true,
             [](PGParams &p) { p.m_chart.m_tpTzMode = 1; }},
            {"chart mode 4 by 1 vs by 255", [](PGParams &p) { p.m_chart.m_limitTo = 1; }, true,
             [](PGParams &p) { p.m_chart.m_limitTo = 255; }},
            {"chart mode 4 vs mode 3", [](PGParams &p) { p.m_chart.m_limitTo = 255; }, false},
            {"chart type 1 vs 255", [](PGParams &p) { p.m_chart.m_chartType = 1; }, false},
            {"chart point 8", [](PGParams &p) { p.m_chart.setZ(7, 37); }, false},
            {"chart coefficient", [](PGParams &p) { p.m_chart.m_coefB[1] = 3; }, false},
            {"chart return Tn1", [](PGParams &p) { p.m_chart.m_returnTn1 = -21; }, false},
            {"week table entry", [](PGParams &p) { p.m_wtt.setValue(6, 1, 2); }, false},
            {"disinfection on 1 vs 255", [](PGParams &p) { p.m_disinfection.m_on = 1; }, true,
             [](PGParams &p) { p.m_disinfection.m_on = 255; }},
            {"disinfection off vs on", [](PGParams &p) { p.m_disinfection.m_on = 1; }, false},
            {"rwbm limit 1 vs 255 (exact)", [](PGParams &p) { p.m_rwbm.m_limitTo = 1; }, false},
            {"pumps flags 1 vs 255", [](PGParams &p) { p.m_pumps.m_mainPump = 1; p.m_pumps.m_runSensor = 7; }, true},
            {"pumps t2", [](PGParams &p) { p.m_pumps.m_t2 = 21; }, false},
            {"recharge 0 vs 255", [](PGParams &p) { p.m_rechargeSensors.m_pmaxOpens = 255; }, false},
            {"fan control 2 vs 255", [](PGParams &p) { p.m_fanControl.m_summer = 255; }, true,
             [](PGParams &p) { p.m_fanControl.m_summer = 2; }},
            {"fan control off vs on", [](PGParams &p) { p.m_fanControl.m_manualSeason = 255; }, false},
            {"fan boundaries", [](PGParams &p) { p.m_fanBoundaries.m_summerTn = 15; }, false},
            {"temperature set network 1 vs 255", [](PGParams &p) { p.m_temperatureSet.m_byNetwork = 1; }, true,
             [](PGParams &p) { p.m_temperatureSet.m_byNetwork = 255; }},
            {"temperature set point", [](PGParams &p) { p.m_temperatureSet.m_setpoint = 51; }, false},
            {"drive signal type", [](PGParams &p) { p.m_drive.m_signalType = 4; }, false},
            {"failure response 225 (exact)", [](PGParams &p) { p.m_failureResponse225.m_onBatteryFailure = 1; }, false},
            {"mode 245 scale", [](PGParams &p) { p.m_mode245.m_scale = 1000; }, false},
            {"pressure deviations", [](PGParams &p) { p.m_pressureDeviations.m_undershoot = 150; }, false},
        };
        // Function-local static, built on the first call and shared by equality_data and equality.
        return rows;
    }
};

QTEST_GUILESS_MAIN(TestDsRecords)
#include "tst_dsrecords.moc"
