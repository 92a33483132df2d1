// The "Режим" and "Настройка" boxes: the mode choices per device and loop,
// the mode <-> flags table, the enabling in each mode, the refusal of a mode
// the loop does not offer, the fields that Apply must leave as they were,
// the ranges per model and firmware, and the Kd conversion.

#include "fixtures/boxhost.h"
#include "fixtures/modalrecorder.h"

#include "tavroplus/pages/adjustmentgb.h"
#include "tavroplus/pages/modegb.h"

#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/programinfo.h"

#include "guiTools/smallclasses.h"

#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QtTest>

namespace {

// Builds the mode box and the tuning box on a BoxHost for a given family, model, firmware and loop
// kind, then drives their combo boxes, spin boxes and radio buttons directly. Each box reads a
// ds::PGParams record through loadFrom and writes it back through applyTo, which returns false
// when it refuses. After each step the tests check the record's fields and which editors are
// enabled or shown. The data-driven tests add one row per device variant. ModalRecorder counts the
// modal requests made while it exists, so a refused Apply can be checked without a dialog blocking
// the test.
const int T = DevInfo::Tavro;
const int M = DevInfo::Mirel;

// Item texts in index order, so that a whole list of choices is compared at once.
QStringList items(QComboBox *c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

// Spin boxes of a box in creation order: on, off, hours on, hours off,
// central on, central off.
QList<QSmartSpinBox *> spins(QWidget *box)
{
    return box->findChildren<QSmartSpinBox *>();
}

} // namespace

class TestModeAdjustmentGB : public QObject {
    Q_OBJECT

private slots:
    // The choices grow with model and firmware: a Tavro 10 at firmware 1 and the hot-water loop
    // offer only on and off, while the Tavro 210 at firmware 8 heating loop adds summer and
    // central.
    void modeChoices_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("choices");
        QTest::newRow("Tavro 20 heating") << 20 << 3 << int(LoopKind::Heating)
            << QStringList({"Включен", "Включен по условию", "Выключен"});
        QTest::newRow("Tavro 210 heating") << 210 << 8 << int(LoopKind::Heating)
            << QStringList({"Включен", "Включен по условию", "Летний", "ЦТП", "Выключен"});
        QTest::newRow("Tavro 10 firmware 1 heating") << 10 << 1 << int(LoopKind::Heating)
            << QStringList({"Включен", "Выключен"});
        QTest::newRow("Tavro 210 hot water") << 210 << 8 << int(LoopKind::HotWater)
            << QStringList({"Включен", "Выключен"});
    }
    void modeChoices()
    {
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(int, kind);
        QFETCH(QStringList, choices);
        BoxHost host;
        ModeGB box(kind, DevInfo(T, model, firmware, 10, false), &host);
        QCOMPARE(items(box.modeCombo()), choices);
    }

    // Each mode goes to the record's flags and back; the editors follow it.
    void modeTableAndEnabling()
    {
        BoxHost host;
        ModeGB box(LoopKind::Heating, DevInfo(T, 210, 8, 10, false), &host);
        host.show();
        const QList<QSmartSpinBox *> s = spins(&box);
        // The six spin boxes, in the creation order listed above spins.
        QCOMPARE(s.size(), 6);
        ds::PGParams p;
        p.reset(LoopKind::Heating);
        // Mode 0 clears every flag and any other mode sets m_on to 255; modes 2, 3 and 4 also set
        // one flag of their own. So mode 1 gives only m_on = 255, and mode 4 gives m_on = 255 and
        // m_central = 255.
        for (int mode : {0, 1, 2, 3, 4}) {
            box.modeCombo()->setCurrentData(mode);
            QVERIFY(box.applyTo(&p));
            QCOMPARE(p.m_mode.type(), mode);
            const qint16 on = 255;
            QCOMPARE(p.m_mode.m_on, mode == 0 ? qint16(0) : on);
            QCOMPARE(p.m_mode.m_byCondition, mode == 2 ? on : qint16(0));
            QCOMPARE(p.m_mode.m_summer, mode == 3 ? on : qint16(0));
            QCOMPARE(p.m_mode.m_central, mode == 4 ? on : qint16(0));
            // The condition pair is enabled only in mode 2. In mode 4 the central spin box takes
            // the place of the on spin box, and the hours off spin box stays shown in every mode.
            QCOMPARE(s[0]->isEnabled(), mode == 2);
            QCOMPARE(s[2]->isEnabled(), mode == 2);
            QCOMPARE(s[0]->isVisible(), mode != 4);
            QCOMPARE(s[4]->isVisible(), mode == 4);
            QVERIFY(s[3]->isVisible());
            ds::PGParams back;
            back.m_mode = p.m_mode;
            // Clearing the selection first proves that loadFrom picks the mode itself, rather than
            // leaving the previous choice in place.
            box.modeCombo()->setCurrentIndex(-1);
            box.loadFrom(&back);
            QCOMPARE(box.modeCombo()->currentData().toInt(), mode);
        }
    }

    // The temperatures of the other mode keep what the device holds, not
    // factory values.
    void applyKeepsHiddenTemperatures()
    {
        BoxHost host;
        ModeGB box(LoopKind::Heating, DevInfo(T, 210, 8, 10, false), &host);
        ds::PGParams p;
        p.reset(LoopKind::Heating);
        p.m_mode.setType(4);
        p.m_mode.m_tnOnByCondition = 7;
        p.m_mode.m_tnOffByCondition = 12;
        p.m_mode.m_tnOnCentral = 3;
        p.m_mode.m_tnOffCentral = -2;
        // Mode 4 is loaded, so only the central spin box is edited. The three other temperatures
        // must keep 7, 12 and -2 from the record.
        box.loadFrom(&p);
        spins(&box)[4]->setValue(6);
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_mode.m_tnOnCentral), 6);
        QCOMPARE(int(p.m_mode.m_tnOffCentral), -2);
        QCOMPARE(int(p.m_mode.m_tnOnByCondition), 7);
        QCOMPARE(int(p.m_mode.m_tnOffByCondition), 12);

        // After the switch to mode 2, the condition value 8 is written and the central value 6
        // from the previous apply stays.
        box.modeCombo()->setCurrentData(2);
        spins(&box)[0]->setValue(8);
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_mode.m_tnOnByCondition), 8);
        QCOMPARE(int(p.m_mode.m_tnOnCentral), 6);

        // A box without condition editors leaves every condition field alone.
        ModeGB hot(LoopKind::HotWater, DevInfo(T, 210, 8, 12, false), &host);
        // A copy, so that the hot-water box's write can be compared with what p holds.
        ds::PGParams q = p;
        hot.modeCombo()->setCurrentData(0);
        QVERIFY(hot.applyTo(&q));
        QCOMPARE(q.m_mode.type(), 0);
        QCOMPARE(int(q.m_mode.m_tnOnByCondition), 8);
        QCOMPARE(int(q.m_mode.m_tnOffCentral), -2);
    }

    // A mode the loop does not offer: no choice shown, Apply refused with
    // the combo box's warning and the record unchanged.
    void unofferedModeRefused()
    {
        BoxHost host;
        ModeGB box(LoopKind::Heating, DevInfo(T, 20, 3, 10, false), &host);
        ds::PGParams p;
        p.reset(LoopKind::Heating);
        // Mode 3 (summer) is not among this Tavro 20 firmware 3 loop's choices, so loadFrom leaves
        // the combo with no selection.
        p.m_mode.setType(3);
        box.loadFrom(&p);
        QCOMPARE(box.modeCombo()->currentIndex(), -1);
        const ds::Mode before = p.m_mode;
        ModalRecorder boxes;
        // With no selection, applyTo fails after one modal request and leaves the record equal to
        // the copy taken before.
        QVERIFY(!box.applyTo(&p));
        QCOMPARE(boxes.requests.size(), 1);
        QVERIFY(p.m_mode == before);
        QCOMPARE(p.m_mode.type(), 3);
    }

    void unsupportedFirmware()
    {
        BoxHost host;
        // At firmware 1, the central spin box stays disabled even with mode 4 chosen, and its
        // disabled text is red.
        ModeGB heat(LoopKind::Heating, DevInfo(T, 210, 1, 10, false), &host);
        heat.modeCombo()->setCurrentData(4);
        QVERIFY(!spins(&heat)[4]->isEnabled());
        QCOMPARE(spins(&heat)[4]->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::red));

        ModeGB vent(LoopKind::Ventilation, DevInfo(T, 210, 1, 33, false), &host);
        // Four combo boxes in creation order; at firmware 1 the second stays enabled while the
        // third and fourth are disabled.
        const QList<QSmartComboBox *> c = vent.findChildren<QSmartComboBox *>();
        QCOMPARE(c.size(), 4);
        QVERIFY(c[1]->isEnabled());
        QVERIFY(!c[2]->isEnabled());
        QVERIFY(!c[3]->isEnabled());
        ds::PGParams p;
        p.m_fanControl.m_manualSeason = 255;
        vent.loadFrom(&p);
        QCOMPARE(c[3]->currentText(), QStringLiteral("Ручной"));
        // The record is cleared before Apply, and 255 comes back: applyTo writes what the disabled
        // combo box shows.
        p.m_fanControl.m_manualSeason = 0;
        QVERIFY(vent.applyTo(&p));
        QCOMPARE(int(p.m_fanControl.m_manualSeason), 255);
    }

    void adjustmentRanges_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("periodMin");
        QTest::addColumn<int>("periodMax");
        QTest::addColumn<double>("kpMin");
        // The two Tavro 110 rows show that firmware 5 lowers the period minimum from 16 to 8 and
        // the Kp minimum from 0.2 to 0.05. The Mirel 225 keeps the 32 to 255 period of the Tavro
        // 20 but has the lower Kp minimum.
        QTest::newRow("210 hot water") << T << 210 << 5 << int(LoopKind::HotWater) << 8 << 128 << 0.05;
        QTest::newRow("110 fw4 hot water") << T << 110 << 4 << int(LoopKind::HotWater) << 16 << 128 << 0.2;
        QTest::newRow("110 fw5 hot water") << T << 110 << 5 << int(LoopKind::HotWater) << 8 << 128 << 0.05;
        QTest::newRow("20 heating") << T << 20 << 3 << int(LoopKind::Heating) << 32 << 255 << 0.2;
        QTest::newRow("Mirel 225 fw4") << M << 225 << 4 << int(LoopKind::Heating) << 32 << 255 << 0.05;
    }
    void adjustmentRanges()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(int, kind);
        QFETCH(int, periodMin);
        QFETCH(int, periodMax);
        QFETCH(double, kpMin);
        BoxHost host;
        AdjustmentGB box(kind, DevInfo(family, model, firmware, 10, false), &host);
        // The first QSmartSpinBox child is taken as the period, and the first QDoubleSpinBox as
        // the factor whose minimum is kpMin.
        QSmartSpinBox *period = box.findChild<QSmartSpinBox *>();
        QVERIFY(period);
        QCOMPARE(period->minimum(), periodMin);
        QCOMPARE(period->maximum(), periodMax);
        QCOMPARE(box.findChildren<QDoubleSpinBox *>().at(0)->minimum(), kpMin);
    }

    // Model 10 chooses the period from a list; a period the list lacks is
    // shown and written back as it was.
    void model10PeriodList()
    {
        BoxHost host;
        AdjustmentGB hot(LoopKind::HotWater, DevInfo(T, 10, 2, 1, false), &host);
        AdjustmentGB heat(LoopKind::Heating, DevInfo(T, 10, 2, 1, false), &host);
        auto *hc = hot.findChild<QSmartComboBox *>();
        auto *c = heat.findChild<QSmartComboBox *>();
        // The two loops share their first two entries; hot water then offers 96 and 128, heating
        // 128 and 254.
        QCOMPARE(items(hc), QStringList({"32 сек", "64 сек", "96 сек", "128 сек"}));
        QCOMPARE(items(c), QStringList({"32 сек", "64 сек", "128 сек", "254 сек"}));
        ds::PGParams p;
        p.m_adjustment.m_period = 100;
        // 100 is in neither list, yet loadFrom shows it as "100 сек" and applyTo writes 100 back.
        heat.loadFrom(&p);
        QCOMPARE(c->currentText(), QStringLiteral("100 сек"));
        QVERIFY(heat.applyTo(&p));
        QCOMPARE(int(p.m_adjustment.m_period), 100);
    }

    // Kd in tenths; "Автоматическая" disables the factors, which are still
    // written; Mirel 120 has no tuning choice and never enables them.
    void factors()
    {
        BoxHost host;
        AdjustmentGB box(LoopKind::Heating, DevInfo(T, 210, 8, 10, false), &host);
        const QList<QDoubleSpinBox *> f = box.findChildren<QDoubleSpinBox *>();
        // With one decimal, 1.25 is rounded to 1.3. Kd is stored in tenths, so 1.3 is written as
        // 13 and a stored 45 reads back as 4.5.
        f[1]->setValue(1.25);
        QCOMPARE(f[1]->value(), 1.3);   // one decimal: 1.25 cannot be entered
        f[1]->setValue(1.3);
        ds::PGParams p;
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_adjustment.m_kd), 13);
        // Manual tuning is stored as 255. Checking the first radio button selects automatic
        // tuning, stored as 0, and Kd keeps 13.
        QCOMPARE(int(p.m_adjustment.m_manual), 255);
        box.findChildren<QRadioButton *>().at(0)->setChecked(true);
        QVERIFY(!f[0]->isEnabled());
        QVERIFY(!f[1]->isEnabled());
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_adjustment.m_manual), 0);
        QCOMPARE(int(p.m_adjustment.m_kd), 13);
        p.m_adjustment.m_kd = 45;
        box.loadFrom(&p);
        QCOMPARE(f[1]->value(), 4.5);

        // The Mirel 120 hot-water box has no tuning radio buttons and no period spin box, and its
        // first factor stays disabled.
        AdjustmentGB m120(LoopKind::HotWater, DevInfo(M, 120, 2, 20, false), &host);
        QVERIFY(m120.findChildren<QRadioButton *>().isEmpty());
        QVERIFY(!m120.findChild<QSmartSpinBox *>());
        QVERIFY(!m120.findChildren<QDoubleSpinBox *>().at(0)->isEnabled());
    }
};

QTEST_MAIN(TestModeAdjustmentGB)
#include "tst_modeadjustmentgb.moc"
