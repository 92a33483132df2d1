// The drive boxes of the Mirel valve drives: which boxes a drive gets, the
// stroke and signal fields that a box never writes, the battery reaction's
// conversion and its coupling to the mains reaction, the failure reactions,
// the Mirel 245 set point in both scales and the pressure deviations; then
// Apply on the simulated drives.

#include "fixtures/boxhost.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "fixtures/simloopimage.h"
#include "fixtures/simrig.h"

#include "tavroplus/pages/electricdrivegb.h"
#include "tavroplus/pages/failureresponse225gb.h"
#include "tavroplus/pages/failureresponsegb.h"
#include "tavroplus/pages/loopparamwidget.h"
#include "tavroplus/pages/mode245gb.h"
#include "tavroplus/pages/pressuredeltagb.h"

#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/qdevice.h"

#include "guiTools/smallclasses.h"

#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// M shortens the Mirel family code used in every DevInfo and SimRig here.
const int M = DevInfo::Mirel;

// Returns every item's text in index order. Tests can then compare the whole list a combo offers,
// not only its current item.
QStringList itemTexts(const QComboBox *c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

// Returns the first box in tab.boxes() whose dynamic type is Box, or null if there is none.
// qobject_cast works only because each box class carries Q_OBJECT.
template <class Box>
Box *findBox(BaseParamWidget &tab)
{
    for (BaseGB *b : tab.boxes()) {
        if (auto *x = qobject_cast<Box *>(b))
            return x;
    }
    return nullptr;
}

// The three failure-reaction entries, compared by visible text across several tests.
const QString kEmergency = QStringLiteral("Перевести ЭИМ в аварийное положение");
const QString kKeep = QStringLiteral("Оставить ЭИМ в текущем положении");
const QString kRegulate = QStringLiteral("Режим регулирования");

} // namespace

// m_rec records messages to a temporary log. Slots that end with m_rec.count() == 0 assert that
// nothing was logged.
class TestDriveGB : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    // QtTest calls init() before each test function, so every count starts from an empty recorder.
    void init() { m_rec.clear(); }

    void boxesPerDrive_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("battery");
        QTest::addColumn<QStringList>("boxes");
        // Mirel 225 has only ModeGB at firmware 5 and gains the drive and failure boxes at
        // firmware 6. 235 has just the drive and failure boxes, and 245 puts Mode245GB and
        // PressureDeltaGB first.
        QTest::newRow("225 fw 5") << 225 << 5 << false << QStringList{"ModeGB"};
        QTest::newRow("225 fw 6 battery") << 225 << 6 << true
            << QStringList{"ModeGB", "ElectricDriveGB", "FailureResponse225GB"};
        QTest::newRow("235") << 235 << 10 << false << QStringList{"ElectricDriveGB", "FailureResponseGB"};
        QTest::newRow("245") << 245 << 12 << true
            << QStringList{"Mode245GB", "PressureDeltaGB", "ElectricDriveGB", "FailureResponseGB"};
    }
    // The boxes of the drive's only loop, in the tab's order.
    void boxesPerDrive()
    {
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(bool, battery);
        // The demo device is declared before tab, so tab is destroyed first while the device it
        // uses is still alive.
        std::unique_ptr<QDevice> d(QDevice::createDemoDevice(DevInfo(M, model, firmware, 99, battery)));
        LoopParamWidget tab(d.get(), 1, nullptr);
        QStringList names;
        // Class names come from each box's meta-object, so the list records dynamic types in the
        // order tab.boxes() returns them.
        for (BaseGB *b : tab.boxes())
            names << QString::fromLatin1(b->metaObject()->className());
        QTEST(names, "boxes");
    }

    void electricDrive_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("stroke");
        QTest::addColumn<bool>("signal");
        // 225 firmware 6 shows the stroke spins, 235 the signal combo, and 245 neither.
        QTest::newRow("225 fw 6") << 225 << 6 << true << false;
        QTest::newRow("235") << 235 << 10 << false << true;
        QTest::newRow("245") << 245 << 12 << false << false;
    }
    // The stroke is written only where it is shown, the signal type never.
    void electricDrive()
    {
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(bool, stroke);
        QFETCH(bool, signal);
        BoxHost host;
        ElectricDriveGB box(DevInfo(M, model, firmware, 99, false), &host);
        QCOMPARE(box.strokeMinSpin() != nullptr, stroke);
        QCOMPARE(box.signalCombo() != nullptr, signal);
        ds::PGParams p;
        p.m_drive.m_strokeMin = 10;
        p.m_drive.m_strokeMax = 80;
        p.m_drive.m_speed = 2;
        // Signal type 8 must load as the 2-10В entry, and the combo shows it disabled.
        p.m_drive.m_signalType = 8;
        box.loadFrom(&p);
        QCOMPARE(box.speedCombo()->currentText(), QStringLiteral("2-я скорость"));
        if (signal) {
            QCOMPARE(box.signalCombo()->currentText(), QStringLiteral("2-10В"));
            QVERIFY(!box.signalCombo()->isEnabled());
        }
        if (stroke) {
            box.strokeMinSpin()->setValue(15);
            box.strokeMaxSpin()->setValue(90);
        }
        // The speed is chosen by item data, and Apply writes that data value, 4.
        box.speedCombo()->setCurrentData(4);
        ds::PGParams out;
        // out is seeded with stroke 3..60 and signal 16. Any field the box does not write keeps
        // its seed.
        out.m_drive.m_strokeMin = 3;
        out.m_drive.m_strokeMax = 60;
        out.m_drive.m_signalType = 16;
        QVERIFY(box.applyTo(&out));
        QCOMPARE(int(out.m_drive.m_speed), 4);
        // With stroke spins the edited 15 and 90 are written; without them the seeds 3 and 60
        // remain. The signal type stays 16 in every row.
        QCOMPARE(int(out.m_drive.m_strokeMin), stroke ? 15 : 3);
        QCOMPARE(int(out.m_drive.m_strokeMax), stroke ? 90 : 60);
        QCOMPARE(int(out.m_drive.m_signalType), 16);
    }

    void batteryConversion_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("written");
        // Stored 255 and another nonzero value, 7, both show kEmergency and write 255. Only 0
        // shows kKeep and writes 0.
        QTest::newRow("255") << 255 << kEmergency << 255;
        QTest::newRow("other non-zero") << 7 << kEmergency << 255;
        QTest::newRow("0") << 0 << kKeep << 0;
    }
    void batteryConversion()
    {
        QFETCH(int, stored);
        BoxHost host;
        FailureResponse225GB box(&host);
        ds::PGParams p;
        // Mains 255 loads as kRegulate, which offers both battery entries, so the battery combo
        // can show whichever entry the stored value maps to.
        p.m_failureResponse225.m_onMainsFailure = 255;
        p.m_failureResponse225.m_onBatteryFailure = qint16(stored);
        p.m_failureResponse225.m_failurePosition = 40;
        box.loadFrom(&p);
        QCOMPARE(box.mainsCombo()->currentText(), kRegulate);
        QTEST(box.batteryCombo()->currentText(), "shown");
        ds::PGParams out;
        // Applying into a fresh record shows all three fields come from the box, with the failure
        // position 40 passing through.
        QVERIFY(box.applyTo(&out));
        QTEST(int(out.m_failureResponse225.m_onBatteryFailure), "written");
        QCOMPARE(int(out.m_failureResponse225.m_onMainsFailure), 255);
        QCOMPARE(int(out.m_failureResponse225.m_failurePosition), 40);
        QCOMPARE(m_rec.count(), 0);
    }

    // The battery may do no more than the mains reaction; back on
    // regulating both are offered again and the choice stays.
    void batteryCoupling()
    {
        BoxHost host;
        FailureResponse225GB box(&host);
        QComboBox *mains = box.mainsCombo();
        QComboBox *battery = box.batteryCombo();
        ds::PGParams p;
        // Mains 15 limits the battery list to kKeep alone.
        p.m_failureResponse225.m_onMainsFailure = 15;
        p.m_failureResponse225.m_onBatteryFailure = 0;
        box.loadFrom(&p);
        QCOMPARE(itemTexts(battery), QStringList{kKeep});
        QCOMPARE(battery->currentText(), kKeep);
        // Switching mains to data 255 offers both entries again, and kKeep stays selected instead
        // of jumping to index 0.
        mains->setCurrentIndex(mains->findData(255));
        QCOMPARE(itemTexts(battery), (QStringList{kEmergency, kKeep}));
        QCOMPARE(battery->currentText(), kKeep);
        // Mains data 0 leaves only kEmergency, so the battery choice is forced to it. Apply then
        // writes mains 0 and battery 255.
        mains->setCurrentIndex(mains->findData(0));
        QCOMPARE(itemTexts(battery), QStringList{kEmergency});
        QCOMPARE(battery->currentText(), kEmergency);
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_failureResponse225.m_onMainsFailure), 0);
        QCOMPARE(int(p.m_failureResponse225.m_onBatteryFailure), 255);
    }

    // A mains reaction the list does not hold leaves nothing to choose: the
    // box warns, refuses and leaves the record alone.
    void unknownMainsRefused()
    {
        BoxHost host;
        FailureResponse225GB box(&host);
        ds::PGParams p;
        // 7 matches no mains entry, so the loaded mains combo holds no valid choice.
        p.m_failureResponse225.m_onMainsFailure = 7;
        p.m_failureResponse225.m_onBatteryFailure = 255;
        box.loadFrom(&p);
        // The recorder is created after loadFrom, so the single dialog it counts comes from
        // applyTo.
        ModalRecorder boxes;
        // The whole struct is copied and compared after the refused Apply, so not one field may
        // change.
        const ds::FailureResponse225 before = p.m_failureResponse225;
        QVERIFY(!box.applyTo(&p));
        QVERIFY(p.m_failureResponse225 == before);
        QCOMPARE(boxes.requests.size(), 1);
    }

    void failureResponseLabel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("battery");
        QTest::addColumn<QString>("label");
        // Only the 245 with a battery gets the two-line label and a mains combo. The 245 without a
        // battery and the 235 have distinct labels and no mains combo.
        QTest::newRow("245 battery") << 245 << true << "При отказе датчика\nили разрядке аккумулятора:";
        QTest::newRow("245") << 245 << false << "При отказе датчика:";
        QTest::newRow("235") << 235 << false << "При пропадании сигнала управления:";
    }
    void failureResponseLabel()
    {
        QFETCH(int, model);
        QFETCH(bool, battery);
        BoxHost host;
        FailureResponseGB box(DevInfo(M, model, 12, 99, battery), &host);
        QTEST(box.failureLabel()->text(), "label");
        QCOMPARE(box.mainsCombo() != nullptr, battery);
    }

    void failureResponse()
    {
        BoxHost host;
        FailureResponseGB box(DevInfo(M, 245, 12, 99, true), &host);
        QComboBox *mains = box.mainsCombo();
        ds::PGParams p;
        // Sensor reaction 15 and mains 0 both show kKeep, and the mains list offers kRegulate,
        // then kKeep.
        p.m_failureResponse.m_onSensorFailure = 15;
        p.m_failureResponse.m_onMainsFailure = 0;
        box.loadFrom(&p);
        QCOMPARE(box.failureCombo()->currentText(), kKeep);
        QCOMPARE(mains->currentText(), kKeep);
        QCOMPARE(itemTexts(mains), (QStringList{kRegulate, kKeep}));
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_failureResponse.m_onMainsFailure), 0);
        // The entry with data 1 is written as 255, not 1, and the sensor reaction stays 15. A
        // stored 9 later loads back as kRegulate.
        mains->setCurrentIndex(mains->findData(1));
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_failureResponse.m_onMainsFailure), 255);
        QCOMPARE(int(p.m_failureResponse.m_onSensorFailure), 15);
        p.m_failureResponse.m_onMainsFailure = 9;
        box.loadFrom(&p);
        QCOMPARE(mains->currentText(), kRegulate);

        // Without a battery the mains field keeps what it holds.
        FailureResponseGB plain(DevInfo(M, 235, 10, 99, false), &host);
        // The 235 box has no mains combo. Apply changes the sensor reaction to 255 and leaves the
        // mains 0 set just before.
        p.m_failureResponse.m_onMainsFailure = 0;
        plain.loadFrom(&p);
        plain.failureCombo()->setCurrentIndex(plain.failureCombo()->findData(255));
        QVERIFY(plain.applyTo(&p));
        QCOMPARE(int(p.m_failureResponse.m_onSensorFailure), 255);
        QCOMPARE(int(p.m_failureResponse.m_onMainsFailure), 0);
    }

    void mode245_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("recordScale");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        // On firmware 11 the spin keeps the stored 15, range 1 to 200, and its suffix adds a zero.
        // On firmware 12 the spin holds kPa, range 10 to 2000, and a record with scale 100 holding
        // 15 is shown as 15 × 1000 / 100 = 150.
        QTest::newRow("fw 11") << 11 << 100 << 15 << 15 << "0 кПа" << 1 << 200;
        QTest::newRow("fw 12") << 12 << 1000 << 150 << 150 << " кПа" << 10 << 2000;
        QTest::newRow("fw 12, record in 10 kPa") << 12 << 100 << 15 << 150 << " кПа" << 10 << 2000;
    }
    // Both firmware lines show 150 kPa for their own stored form, and an
    // unedited set point goes back as it came.
    void mode245()
    {
        QFETCH(int, firmware);
        QFETCH(int, recordScale);
        QFETCH(int, field);
        BoxHost host;
        Mode245GB box(DevInfo(M, 245, firmware, 99, false), &host);
        ds::PGParams p;
        p.m_mode245.m_scale = recordScale;
        p.m_mode245.m_pressureSetpoint = qint16(field);
        // Regulation 15 and sensor count 2 only fill the combo and spin that stay disabled.
        p.m_mode245.m_regulation = 15;
        p.m_mode245.m_sensorCount = 2;
        box.loadFrom(&p);
        QTEST(box.setPointSpin()->value(), "shown");
        QTEST(box.setPointSpin()->suffix(), "suffix");
        QTEST(box.setPointSpin()->minimum(), "minimum");
        QTEST(box.setPointSpin()->maximum(), "maximum");
        QCOMPARE(box.regulationCombo()->currentText(), QStringLiteral("давления до себя"));
        QCOMPARE(box.sensorsSpin()->value(), 2);
        QVERIFY(!box.regulationCombo()->isEnabled() && !box.sensorsSpin()->isEnabled());
        QCOMPARE(box.setPointLabel()->text(), QStringLiteral("Заданное давление:"));
        // Regulation is changed in the record after the load. Apply keeps 7, so the box never
        // writes it. The set point goes back as the stored field, 15 rather than 150 in the
        // rescaled row.
        p.m_mode245.m_regulation = 7;
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_mode245.m_pressureSetpoint), field);
        QCOMPARE(int(p.m_mode245.m_regulation), 7);
    }

    void differenceLabels()
    {
        BoxHost host;
        Mode245GB mode(DevInfo(M, 245, 12, 99, false), &host);
        PressureDeltaGB delta(&host);
        ds::PGParams p;
        // Regulation 240 and 255 both give the difference wording in both boxes; 0 gives the plain
        // pressure wording.
        for (int regulation : {240, 255, 0}) {
            p.m_mode245.m_regulation = qint16(regulation);
            mode.loadFrom(&p);
            delta.loadFrom(&p);
            const bool difference = regulation != 0;
            QCOMPARE(mode.setPointLabel()->text(), difference ? QStringLiteral("Заданный перепад давления:")
                                                              : QStringLiteral("Заданное давление:"));
            QCOMPARE(delta.excessLabel()->text().contains(QStringLiteral("регулируемого перепада давления")),
                     difference);
            QCOMPARE(delta.shortfallLabel()->text().contains(QStringLiteral("регулируемого перепада давления")),
                     difference);
        }
        // The last load used regulation 0, so the shortfall label must read exactly the
        // plain-pressure text.
        QCOMPARE(delta.shortfallLabel()->text(),
                 QStringLiteral("Макс. допустимое СНИЖЕНИЕ регулируемого давления (относит. заданного значения):"));
    }

    void pressureDeviations()
    {
        BoxHost host;
        PressureDeltaGB box(&host);
        ds::PGParams p;
        // Overshoot 200 loads as unused with its spin disabled, and undershoot 30 loads as used.
        p.m_pressureDeviations.m_overshoot = 200;
        p.m_pressureDeviations.m_undershoot = 30;
        box.loadFrom(&p);
        QVERIFY(!box.excessUsed()->isChecked());
        QVERIFY(!box.excessSpin()->isEnabled());
        QVERIFY(box.shortfallUsed()->isChecked());
        QVERIFY(box.shortfallSpin()->isEnabled());
        QCOMPARE(box.shortfallSpin()->value(), 30);
        // Unchecking the shortfall disables its spin at once.
        box.shortfallUsed()->setChecked(false);
        QVERIFY(!box.shortfallSpin()->isEnabled());
        box.excessUsed()->setChecked(true);
        box.excessSpin()->setValue(12);
        // The checked excess writes 12. The unchecked shortfall is written as 200, the value that
        // made the excess load as unused.
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_pressureDeviations.m_overshoot), 12);
        QCOMPARE(int(p.m_pressureDeviations.m_undershoot), 200);
    }

    void mirel245Apply_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("setPointId");
        QTest::addColumn<int>("stored");
        // Firmware 11 keeps the set point in register 212 as 15, firmware 12 in register 213 as
        // 150.
        QTest::newRow("fw 11") << 11 << 212 << 15;
        QTest::newRow("fw 12") << 12 << 213 << 150;
    }
    // The simulated Mirel 245: read, change the speed and the set point,
    // Apply. The set point goes to the register of the firmware's scale; the
    // stroke, which the box does not show, is neither read nor written.
    void mirel245Apply()
    {
        QFETCH(int, firmware);
        QFETCH(int, setPointId);
        QFETCH(int, stored);
        SimRig rig(M, 245, firmware, 99);
        // Register 192 holds the speed, 2. Register 215 at 255 produces the difference label
        // checked below. Registers 190 and 191 get 7 and 77, values the tab must leave alone.
        SimLoopImage::setMb(rig.sim, 245, 192, -1, {2});
        SimLoopImage::setMb(rig.sim, 245, setPointId, -1, {quint16(stored)});
        SimLoopImage::setMb(rig.sim, 245, 215, -1, {255});
        SimLoopImage::setMb(rig.sim, 245, 190, -1, {7});
        SimLoopImage::setMb(rig.sim, 245, 191, -1, {77});
        // findBox locates the boxes by type, and reload then reads the simulated device into them.
        LoopParamWidget tab(&rig.dev, 1, nullptr);
        auto *drive = findBox<ElectricDriveGB>(tab);
        auto *mode = findBox<Mode245GB>(tab);
        QVERIFY(drive && mode);
        QVERIFY(tab.reload());
        QCOMPARE(mode->setPointSpin()->value(), stored);
        QCOMPARE(mode->setPointLabel()->text(), QStringLiteral("Заданный перепад давления:"));
        drive->speedCombo()->setCurrentData(3);
        // The new set point is stored + stored / 15: 16 on firmware 11, 160 on firmware 12.
        mode->setPointSpin()->setValue(stored + stored / 15);
        QVERIFY(tab.apply());
        // After Apply, register 192 holds the chosen speed 3 and the set-point register holds the
        // edited value.
        QCOMPARE(SimLoopImage::mb(rig.sim, 245, 192, -1, 1), QVector<quint16>{3});
        QCOMPARE(SimLoopImage::mb(rig.sim, 245, setPointId, -1, 1), QVector<quint16>{quint16(stored + stored / 15)});
        // 190 and 191 still hold 7 and 77. The record's stroke minimum equals a default
        // ds::ElectricDrive, so the stroke was neither read nor written.
        QCOMPARE(SimLoopImage::mb(rig.sim, 245, 190, -1, 1), QVector<quint16>{7});
        QCOMPARE(SimLoopImage::mb(rig.sim, 245, 191, -1, 1), QVector<quint16>{77});
        const auto *p = static_cast<const ds::PGParams *>(tab.params());
        QCOMPARE(int(p->m_drive.m_strokeMin), int(ds::ElectricDrive().m_strokeMin));
        QCOMPARE(m_rec.count(), 0);
        // Only the firmware 12 row saves a screenshot, at a fixed 1200×650.
        if (firmware == 12) {
            tab.resize(1200, 650);
            QVERIFY(saveScreenshot(&tab, QStringLiteral("drive-mirel245")));
        }
    }

    // The simulated Mirel 235: its signal type is shown as read; an Apply
    // of another drive setting never writes it, even when the device's value
    // changed since the read.
    void mirel235SignalNeverWritten()
    {
        SimRig rig(M, 235, 10, 99);
        SimLoopImage::setMb(rig.sim, 235, 192, -1, {1});
        // Register 193 at 8 loads as the 2-10В signal entry, and register 192 holds the speed.
        SimLoopImage::setMb(rig.sim, 235, 193, -1, {8});
        LoopParamWidget tab(&rig.dev, 1, nullptr);
        auto *drive = findBox<ElectricDriveGB>(tab);
        QVERIFY(drive);
        QVERIFY(tab.reload());
        QCOMPARE(drive->signalCombo()->currentText(), QStringLiteral("2-10В"));
        // The device's 193 changes to 4 after the read. If Apply wrote the signal, it would put 8
        // back.
        SimLoopImage::setMb(rig.sim, 235, 193, -1, {4});
        drive->speedCombo()->setCurrentData(4);
        QVERIFY(tab.apply());
        // 192 takes the new speed 4, and 193 keeps the device's 4.
        QCOMPARE(SimLoopImage::mb(rig.sim, 235, 192, -1, 1), QVector<quint16>{4});
        QCOMPARE(SimLoopImage::mb(rig.sim, 235, 193, -1, 1), QVector<quint16>{4});
        QCOMPARE(m_rec.count(), 0);
    }
};

QTEST_MAIN(TestDriveGB)
#include "tst_drivegb.moc"
