// The pump, pressure-switch and ventilation boxes: the pump control choice
// and the enabling that follows it, run-sensor fields that a device without
// run sensor never gets written, and tenths of a minute; values read
// outside a spin box's range stay as read unless edited.

#include "fixtures/boxhost.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "fixtures/simloopimage.h"
#include "fixtures/simrig.h"

#include "tavroplus/pages/fanboundariesgb.h"
#include "tavroplus/pages/fanheatgb.h"
#include "tavroplus/pages/loopparamwidget.h"
#include "tavroplus/pages/pumpsgb.h"
#include "tavroplus/pages/sensorsgb.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/smallclasses.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

namespace {

// Short name for the device family, used in every DevInfo below.
const int T = DevInfo::Tavro;

// A heating loop with run sensor.
const DevInfo kHeating(T, 210, 8, 12, false);

// Returns the first box in tab.boxes() that qobject_cast accepts as Box, or nullptr when there is
// none.
template <class Box>
Box *findBox(BaseParamWidget &tab)
{
    for (BaseGB *b : tab.boxes()) {
        if (auto *x = qobject_cast<Box *>(b))
            return x;
    }
    return nullptr;
}

} // namespace

// Most tests build one box in a BoxHost and drive it with loadFrom and applyTo; ventilationApply
// runs a whole loop tab against a simulated device. m_rec records printed output.
class TestPumpsFanGB : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    // Rows give the two read pump values, the combo text they show and the values written back. A
    // nonzero reserve shows "Обоими" even when main is 0, and any nonzero main such as 1 reads as
    // on and is written as 255.
    void pumpControl_data()
    {
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("reserve");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("mainOut");
        QTest::addColumn<int>("reserveOut");
        QTest::newRow("both") << 255 << 255 << "Обоими" << 255 << 255;
        QTest::newRow("reserve wins") << 0 << 255 << "Обоими" << 255 << 255;
        QTest::newRow("both off") << 0 << 0 << "Оба выключены" << 0 << 0;
        QTest::newRow("main only") << 255 << 0 << "Только основным" << 255 << 0;
        QTest::newRow("main any nonzero") << 1 << 0 << "Только основным" << 255 << 0;
    }
    // Load the two pump fields, apply: the choice writes back in 255/0 form,
    // and every other field as shown.
    void pumpControl()
    {
        QFETCH(int, main);
        QFETCH(int, reserve);
        QFETCH(QString, shown);
        QFETCH(int, mainOut);
        QFETCH(int, reserveOut);
        BoxHost host;
        PumpsGB box(0, kHeating, &host);
        ds::PGParams p;
        // Clears every pump field first, so only the values set below can affect what is loaded.
        p.m_pumps = {};
        p.m_pumps.m_mainPump = qint16(main);
        p.m_pumps.m_backupPump = qint16(reserve);
        // A nonzero m_equalWear checks the uniform button; with protectionSensorOpen 1 the combo
        // shows the opening state. Both are written back as 255.
        p.m_pumps.m_equalWear = 7;
        p.m_pumps.m_protectionSensor = 0;
        p.m_pumps.m_protectionSensorOpen = 1;
        p.m_pumps.m_runSensor = 0;
        p.m_pumps.m_runSensorOpen = 0;
        p.m_pumps.m_t1 = 5;
        p.m_pumps.m_t2 = 9;
        box.loadFrom(&p);
        QCOMPARE(box.controlCombo()->currentText(), shown);
        QVERIFY(box.uniformButton()->isChecked());
        QCOMPARE(box.protectionCombo()->currentText(), QStringLiteral("При аварии - разомкнут"));
        // A fresh record, so every field compared below comes from applyTo and not from p.
        ds::PGParams out;
        QVERIFY(box.applyTo(&out));
        const ds::Pumps &o = out.m_pumps;
        QCOMPARE(int(o.m_mainPump), mainOut);
        QCOMPARE(int(o.m_backupPump), reserveOut);
        QCOMPARE(int(o.m_equalWear), 255);
        QCOMPARE(int(o.m_protectionSensor), 0);
        // The nonzero open flag (1) read earlier is normalised to 255 on write.
        QCOMPARE(int(o.m_protectionSensorOpen), 255);
        // Loading never edits: the run sensor stays as read, also with both
        // pumps (only choosing "Обоими" checks it).
        QCOMPARE(int(o.m_runSensor), 0);
        QCOMPARE(int(o.m_runSensorOpen), 0);
        // The delays are not normalised: 5 and 9 come back unchanged.
        QCOMPARE(int(o.m_t1), 5);
        QCOMPARE(int(o.m_t2), 9);
    }

    void setEnables_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<bool>("protection");
        QTest::addColumn<bool>("run");
        QTest::addColumn<bool>("mode");          // label and radio buttons
        QTest::addColumn<bool>("protectionBox"); // check box
        QTest::addColumn<bool>("protectionState");
        QTest::addColumn<bool>("runBox");
        QTest::addColumn<bool>("runState");
        QTest::addColumn<bool>("delays");        // spin boxes and labels
        // Controls 0, 1 and 2 are the main pump, both pumps and off. The mode buttons are enabled
        // only with both pumps, the run check box only with the main pump, each state combo
        // follows its check box, and with control off everything is disabled.
        QTest::newRow("main, sensors on") << 0 << true << true << false << true << true << true << true << true;
        QTest::newRow("main, sensors off") << 0 << false << false << false << true << false << true << false << true;
        QTest::newRow("both, protection off") << 1 << false << true << true << true << false << false << true << true;
        QTest::newRow("both, sensors on") << 1 << true << true << true << true << true << false << true << true;
        QTest::newRow("off") << 2 << true << true << false << false << false << false << false << false;
    }
    void setEnables()
    {
        QFETCH(int, control);
        QFETCH(bool, protection);
        QFETCH(bool, run);
        BoxHost host;
        PumpsGB box(0, kHeating, &host);
        box.controlCombo()->setCurrentData(control);
        box.protectionCheck()->setChecked(protection);
        box.runCheck()->setChecked(run);
        QTEST(box.modeLabel()->isEnabled(), "mode");
        QTEST(box.uniformButton()->isEnabled(), "mode");
        QTEST(box.emergencyButton()->isEnabled(), "mode");
        QTEST(box.protectionCheck()->isEnabled(), "protectionBox");
        QTEST(box.protectionCombo()->isEnabled(), "protectionState");
        QTEST(box.runCheck()->isEnabled(), "runBox");
        QTEST(box.runCombo()->isEnabled(), "runState");
        QTEST(box.protectionDelaySpin()->isEnabled(), "delays");
        QTEST(box.runDelaySpin()->isEnabled(), "delays");
        // Labels starting with "Задержка" or "Датчик" must be enabled exactly when the delay spin
        // boxes are.
        const QList<QLabel *> labels = box.findChildren<QLabel *>();
        for (QLabel *l : labels) {
            if (l->text().startsWith(QStringLiteral("Задержка")) || l->text().startsWith(QStringLiteral("Датчик")))
                QTEST(l->isEnabled(), "delays");
        }
        // Choosing both pumps checks the run sensor.
        box.runCheck()->setChecked(false);
        // Selects another choice first, so that choosing 1 on the next line is a real change for
        // every row, including the row that already has control 1.
        box.controlCombo()->setCurrentData(control == 1 ? 0 : 1);
        box.controlCombo()->setCurrentData(1);
        QVERIFY(box.runCheck()->isChecked());
    }

    // A make-up loop without run sensor has neither rows 4 nor 6 and leaves
    // the three run-sensor fields as they were; one with it has both.
    void makeUpRunSensor()
    {
        BoxHost host;
        // hasPumpRunSensor(1) is false for this DevInfo, and true for the one with 8 used at the
        // end.
        const DevInfo without(T, 210, 7, 14, false);
        QVERIFY(!without.hasPumpRunSensor(1));
        PumpsGB box(1, without, &host);
        // Without a run sensor the controls are never created, not merely hidden, so they are
        // null.
        QVERIFY(!box.runCheck() && !box.runCombo() && !box.runDelaySpin());
        const QList<QLabel *> labels = box.findChildren<QLabel *>();
        for (QLabel *l : labels)
            QVERIFY2(!l->text().contains(QStringLiteral("работы")), qPrintable(l->text()));
        ds::PGParams p;
        p.m_pumps.m_runSensor = 255;
        p.m_pumps.m_runSensorOpen = 255;
        p.m_pumps.m_t2 = 17;
        box.loadFrom(&p);
        // Only the protection delay is edited: m_t1 becomes 3, while the run-sensor fields (255)
        // and m_t2 (17) keep the values loaded into p.
        box.protectionDelaySpin()->setValue(3);
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_pumps.m_t1), 3);
        QCOMPARE(int(p.m_pumps.m_runSensor), 255);
        QCOMPARE(int(p.m_pumps.m_runSensorOpen), 255);
        QCOMPARE(int(p.m_pumps.m_t2), 17);

        PumpsGB with(1, DevInfo(T, 210, 8, 14, false), &host);
        QVERIFY(with.runCheck() && with.runDelaySpin());
    }

    // Firmware 1 of the Tavro 210 cannot take loop 1's sensors: disabled and
    // red whatever the choice; loop 0 is editable.
    void pumpsUnsupported()
    {
        BoxHost host;
        const DevInfo old(T, 210, 1, 12, false);
        PumpsGB second(1, old, &host);
        PumpsGB first(0, old, &host);
        // With either choice, the second loop's protection check box stays disabled and its
        // disabled text is red.
        for (int c : {0, 1}) {
            second.controlCombo()->setCurrentData(c);
            QVERIFY(!second.protectionCheck()->isEnabled());
            QCOMPARE(second.protectionCheck()->palette().color(QPalette::Disabled, QPalette::WindowText),
                     QColor(Qt::red));
        }
        first.controlCombo()->setCurrentData(0);
        QVERIFY(first.protectionCheck()->isEnabled());
    }

    // Any nonzero m_pmaxOpens (255 or 1) shows "Разомкнут" and 0 shows "Замкнут". m_pminOpens gets
    // the opposite value, so the min combo must always show the other text.
    void sensors()
    {
        BoxHost host;
        SensorsGB box(kHeating, &host);
        ds::PGParams p;
        const QList<QPair<int, QString>> cases = {
            {255, "Разомкнут"}, {1, "Разомкнут"}, {0, "Замкнут"}};
        for (const auto &c : cases) {
            p.m_rechargeSensors.m_pmaxOpens = qint16(c.first);
            p.m_rechargeSensors.m_pminOpens = qint16(c.first ? 0 : 1);
            box.loadFrom(&p);
            QCOMPARE(box.maxCombo()->currentText(), c.second);
            QCOMPARE(box.minCombo()->currentText(), QString(c.first ? "Замкнут" : "Разомкнут"));
        }
        box.maxCombo()->setCurrentData(1);
        box.minCombo()->setCurrentData(0);
        QVERIFY(box.applyTo(&p));
        // Combo data 1 is written as 255 and data 0 as 0.
        QCOMPARE(int(p.m_rechargeSensors.m_pmaxOpens), 255);
        QCOMPARE(int(p.m_rechargeSensors.m_pminOpens), 0);
        QVERIFY(box.maxCombo()->isEnabled());

        SensorsGB old(DevInfo(T, 210, 1, 14, false), &host);
        QVERIFY(!old.maxCombo()->isEnabled() && !old.minCombo()->isEnabled());
        // On the old device both combos are disabled, and their disabled text color is the same as
        // the supported box's.
        QCOMPARE(old.maxCombo()->palette().color(QPalette::Disabled, QPalette::WindowText),
                 box.maxCombo()->palette().color(QPalette::Disabled, QPalette::WindowText));
    }

    // In range: as read. Out of range: shown clamped, written as read until
    // the engineer edits it.
    void fanBoundaries()
    {
        BoxHost host;
        FanBoundariesGB box(&host);
        ds::PGParams p;
        p.m_fanBoundaries.m_supplyAirSetpoint = 20;
        p.m_fanBoundaries.m_frostSupplyAir = 3;
        p.m_fanBoundaries.m_frostHeater = 60;
        p.m_fanBoundaries.m_winterTn = 10;
        p.m_fanBoundaries.m_summerTn = -4;
        box.loadFrom(&p);
        QCOMPARE(box.spin(FanBoundariesGB::SupplySet)->value(), 20);
        // 3 is shown as 5 and 60 as 50, so both are clamped into the spin range; a summer value of
        // -4 shows as 5.
        QCOMPARE(box.spin(FanBoundariesGB::SupplyAlarm)->value(), 5);
        QCOMPARE(box.spin(FanBoundariesGB::HeaterMin)->value(), 50);
        QCOMPARE(box.spin(FanBoundariesGB::Summer)->value(), 5);
        ds::PGParams out;
        QVERIFY(box.applyTo(&out));
        // Unedited, applyTo writes every field exactly as read, out-of-range ones included.
        QVERIFY(out.m_fanBoundaries == p.m_fanBoundaries);

        box.spin(FanBoundariesGB::SupplyAlarm)->setValue(6);
        box.spin(FanBoundariesGB::SupplySet)->setValue(22);
        QVERIFY(box.applyTo(&out));
        QCOMPARE(int(out.m_fanBoundaries.m_frostSupplyAir), 6);
        QCOMPARE(int(out.m_fanBoundaries.m_supplyAirSetpoint), 22);
        // Fields left unedited keep their out-of-range values 60 and -4, while the edited ones
        // take the values shown.
        QCOMPARE(int(out.m_fanBoundaries.m_frostHeater), 60);
        QCOMPARE(int(out.m_fanBoundaries.m_summerTn), -4);
    }

    void fanHeat()
    {
        BoxHost host;
        FanHeatGB box(&host);
        QDoubleSpinBox *heater = box.spin(FanHeatGB::Heater);
        QDoubleSpinBox *louvre = box.spin(FanHeatGB::Louvre);
        ds::PGParams p;
        p.m_fanHeat.m_heaterWarmup = 30;
        p.m_fanHeat.m_louvreWarmup = 120;
        box.loadFrom(&p);
        // Values are held in tenths of a minute: 30 shows as 3.0, with one decimal in the current
        // locale and the " мин" suffix; 120 would be 12.0 and shows clamped to 10.0.
        QCOMPARE(heater->value(), 3.0);
        QCOMPARE(heater->text(), QLocale().toString(3.0, 'f', 1) + QStringLiteral(" мин"));
        QCOMPARE(louvre->value(), 10.0);
        ds::PGParams out;
        QVERIFY(box.applyTo(&out));
        QCOMPARE(int(out.m_fanHeat.m_heaterWarmup), 30);
        QCOMPARE(int(out.m_fanHeat.m_louvreWarmup), 120);

        heater->setValue(2.5);
        louvre->setValue(9.9);
        louvre->setValue(10.0);
        QVERIFY(box.applyTo(&out));
        // 2.5 minutes is written as 25 tenths.
        QCOMPARE(int(out.m_fanHeat.m_heaterWarmup), 25);
        // Edited back to what it showed: the engineer took 10.0 as it is.
        QCOMPARE(int(out.m_fanHeat.m_louvreWarmup), 120);
        louvre->setValue(7.3);
        QVERIFY(box.applyTo(&out));
        // A value that really differs, 7.3, is written as 73.
        QCOMPARE(int(out.m_fanHeat.m_louvreWarmup), 73);

        // tenths() rounds to the nearest tenth: 0.35 gives 4, and 25.5 gives 255.
        const QList<QPair<double, int>> tenths = {{0.0, 0}, {0.1, 1}, {2.5, 25}, {25.5, 255}, {0.35, 4}};
        for (const auto &t : tenths)
            QCOMPARE(int(FanHeatGB::tenths(t.first)), t.second);
    }

    // A ventilation tab of the simulated Tavro 210: read, edit a warm-up
    // time and the pump delay, Apply: the device holds the new values and
    // the untouched out-of-range temperature as it was.
    void ventilationApply()
    {
        SimRig rig(T, 210, 8, 33);
        const int loop = 1;
        // Seeds four loop-1 records: 30 (read back as the heater's 3.0), 5 (the supply alarm), and
        // 2 and 10, two records this test does not edit directly.
        SimLoopImage::setMb(rig.sim, 210, 78, loop, {30});
        SimLoopImage::setMb(rig.sim, 210, 79, loop, {5});
        SimLoopImage::setMb(rig.sim, 210, 83, loop, {2});
        SimLoopImage::setMb(rig.sim, 210, 18, loop, {10});
        LoopParamWidget tab(&rig.dev, loop, nullptr);
        auto *heat = findBox<FanHeatGB>(tab);
        auto *bounds = findBox<FanBoundariesGB>(tab);
        auto *pumps = findBox<PumpsGB>(tab);
        QVERIFY(heat && bounds && pumps);
        // reload() reads the loop from the simulated device into every box of the tab.
        QVERIFY(tab.reload());
        QCOMPARE(heat->spin(FanHeatGB::Heater)->value(), 3.0);
        QCOMPARE(bounds->spin(FanBoundariesGB::SupplyAlarm)->value(), 5);
        heat->spin(FanHeatGB::Heater)->setValue(2.5);
        pumps->protectionDelaySpin()->setValue(12);
        QVERIFY(tab.apply());
        // Only the edited values change: 2.5 minutes is stored as 25 and the pump delay as 12,
        // while records 79 and 83 keep 5 and 2.
        QCOMPARE(SimLoopImage::mb(rig.sim, 210, 78, loop, 1), QVector<quint16>{25});
        QCOMPARE(SimLoopImage::mb(rig.sim, 210, 79, loop, 1), QVector<quint16>{5});
        QCOMPARE(SimLoopImage::mb(rig.sim, 210, 83, loop, 1), QVector<quint16>{2});
        QCOMPARE(SimLoopImage::mb(rig.sim, 210, 18, loop, 1), QVector<quint16>{12});
        // Nothing is printed during the load or the apply.
        QCOMPARE(m_rec.count(), 0);
        tab.resize(1200, 950);
        QVERIFY(saveScreenshot(&tab, QStringLiteral("ventilation-tavro210")));
    }
};

QTEST_MAIN(TestPumpsFanGB)
#include "tst_pumpsfangb.moc"
