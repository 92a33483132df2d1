// The deviation and return-limitation boxes: 99 as "not used", and "Тг мин"
// present exactly where the device exchanges it, never written elsewhere.

#include "fixtures/boxhost.h"

#include "tavroplus/pages/deltagb.h"
#include "tavroplus/pages/disinfectiongb.h"
#include "tavroplus/pages/reversegb.h"
#include "tavroplus/pages/temperaturesetgb.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/smallclasses.h"

#include <QCheckBox>
#include <QTimeEdit>
#include <QtTest>

namespace {

// T and M shorten the family codes passed as the first DevInfo argument and as the first column of
// the data rows.
const int T = DevInfo::Tavro;
const int M = DevInfo::Mirel;

} // namespace

class TestDeltaReverseGB : public QObject {
    Q_OBJECT

private slots:
    // Both deviations stored as 99 load with their check boxes off and the rise spin disabled. The
    // spin still shows 99, and Apply writes 99 back to both fields unchanged.
    void delta()
    {
        BoxHost host;
        DeltaGB box(&host);
        ds::PGParams p;
        p.m_deviations.m_overshoot = 99;
        p.m_deviations.m_undershoot = 99;
        box.loadFrom(&p);
        QVERIFY(!box.riseUsed()->isChecked());
        QVERIFY(!box.fallUsed()->isChecked());
        QVERIFY(!box.rise()->isEnabled());
        QCOMPARE(box.rise()->value(), 99);
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_deviations.m_overshoot), 99);
        QCOMPARE(int(p.m_deviations.m_undershoot), 99);

        // Checked at 99 stores 99, which reads back as not used.
        box.riseUsed()->setChecked(true);
        // Checking the box only enables the spin and leaves its value at 99, so Apply still writes
        // 99.
        QVERIFY(box.rise()->isEnabled());
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_deviations.m_overshoot), 99);

        // Any stored value other than 99, here 0, loads as used: the check box turns on and the
        // spin takes the stored 0.
        p.m_deviations.m_overshoot = 0;
        box.loadFrom(&p);
        QVERIFY(box.riseUsed()->isChecked());
        QCOMPARE(box.rise()->value(), 0);
    }

    // All rows use program 20 and differ only in device and firmware. Tavro 210 gains the field at
    // firmware 7, Tavro 110 at firmware 6, Tavro 20 at firmware 3 lacks it, and Mirel 225 at
    // firmware 6 has it.
    void reverseHotMin_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("program");
        QTest::addColumn<bool>("present");
        QTest::newRow("Tavro 210 fw 6") << T << 210 << 6 << 20 << false;
        QTest::newRow("Tavro 210 fw 7") << T << 210 << 7 << 20 << true;
        QTest::newRow("Tavro 110 fw 5") << T << 110 << 5 << 20 << false;
        QTest::newRow("Tavro 110 fw 6") << T << 110 << 6 << 20 << true;
        QTest::newRow("Tavro 20") << T << 20 << 3 << 20 << false;
        QTest::newRow("Mirel 225") << M << 225 << 6 << 20 << true;
    }
    // The spin box exists exactly when parameter 67 is exchanged; without it
    // the record keeps the value it held.
    void reverseHotMin()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(int, program);
        QFETCH(bool, present);
        const DevInfo info(family, model, firmware, program, false);
        // The hot-water loop comes from the device's own loop layout: loop 0 if circuit 0 is hot
        // water, otherwise loop 1.
        const int loop = info.loops().circuitType(0) == LoopKind::HotWater ? 0 : 1;
        // The row's expectation is first checked against ds::RWBMParams::exchangesMinTg. The
        // widget is then held to the same rule that the exchange uses.
        QCOMPARE(ds::RWBMParams::exchangesMinTg(info, loop), present);
        BoxHost host;
        ReverseGB box(loop, info, &host);
        QCOMPARE(box.hotMinSpin() != nullptr, present);
        ds::PGParams p;
        // m_limitTo 255 must load as checked, as asserted below. m_minTg 55 is the marker that has
        // to survive where no spin exists.
        p.m_rwbm.m_limitTo = 255;
        p.m_rwbm.m_returnTemp = 40;
        p.m_rwbm.m_minTg = 55;
        box.loadFrom(&p);
        QVERIFY(box.checkBox()->isChecked());
        // hotMinSpin() is null where the field is absent, so the spin is edited only in rows where
        // it exists.
        if (present)
            box.hotMinSpin()->setValue(50);
        QVERIFY(box.applyTo(&p));
        // m_returnTemp passes through as 40 in every row. m_minTg becomes 50 only where the spin
        // was edited and otherwise stays 55.
        QCOMPARE(int(p.m_rwbm.m_returnTemp), 40);
        QCOMPARE(int(p.m_rwbm.m_minTg), present ? 50 : 55);
    }

    // Unchecked: times and temperature disabled but still written.
    void disinfection()
    {
        BoxHost host;
        // Tavro 210, firmware 8, program 20, loop 0 is a configuration whose disinfection check
        // box can be used. The box for loop 1 built at the end is not.
        DisinfectionGB box(0, DevInfo(T, 210, 8, 20, false), &host);
        ds::PGParams p;
        // m_on 0 loads as unchecked, yet the times and temperature are still loaded into their
        // disabled editors.
        p.m_disinfection.m_on = 0;
        p.m_disinfection.m_startHour = 2;
        p.m_disinfection.m_startMinute = 30;
        p.m_disinfection.m_endHour = 4;
        p.m_disinfection.m_endMinute = 5;
        p.m_disinfection.m_temperature = 70;
        box.loadFrom(&p);
        QVERIFY(!box.checkBox()->isChecked());
        // The time editors are taken in child order. Index 0 is the start and index 1 the end, as
        // the asserts on 2:30 and on the end fields show.
        const QList<QTimeEdit *> times = box.findChildren<QTimeEdit *>();
        QVERIFY(!times[0]->isEnabled());
        QCOMPARE(times[0]->time(), QTime(2, 30));
        // Setting the end from code on a disabled editor still counts: Apply writes 5:15.
        times[1]->setTime(QTime(5, 15));
        // Applying into a fresh record q proves every disinfection field comes from the box and
        // not from what p held.
        ds::PGParams q;
        QVERIFY(box.applyTo(&q));
        QCOMPARE(int(q.m_disinfection.m_on), 0);
        QCOMPARE(int(q.m_disinfection.m_startHour), 2);
        QCOMPARE(int(q.m_disinfection.m_endHour), 5);
        QCOMPARE(int(q.m_disinfection.m_endMinute), 15);
        QCOMPARE(int(q.m_disinfection.m_temperature), 70);
        // Checking enables the editors, and Apply then writes 255 for m_on.
        box.checkBox()->setChecked(true);
        QVERIFY(times[0]->isEnabled());
        QVERIFY(box.applyTo(&q));
        QCOMPARE(int(q.m_disinfection.m_on), 255);
        // Loop 1 of a Tavro 210 on firmware 1 with program 22 gets a disabled check box, the same
        // case that reverseUnsupported checks for ReverseGB.
        DisinfectionGB second(1, DevInfo(T, 210, 1, 22, false), &host);
        QVERIFY(!second.checkBox()->isEnabled());
    }

    // A stored start time that no editor can show stays in the record on
    // Apply, also after a second load; once the engineer sets the time, it
    // is written. The valid end time goes its usual way.
    void disinfectionInvalidTime_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::newRow("hour 24") << 24 << 0;
        QTest::newRow("minute 60") << 3 << 60;
        QTest::newRow("negative") << -1 << 10;
    }
    void disinfectionInvalidTime()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        BoxHost host;
        DisinfectionGB box(0, DevInfo(T, 210, 8, 20, false), &host);
        // The first QTimeEdit child is the start editor, as in disinfection().
        QTimeEdit *start = box.findChildren<QTimeEdit *>().at(0);
        ds::PGParams valid;
        valid.m_disinfection.m_startHour = 1;
        valid.m_disinfection.m_startMinute = 15;
        // A valid 1:15 is loaded first, so the editor holds a known time before the invalid record
        // arrives.
        box.loadFrom(&valid);
        ds::PGParams p;
        p.m_disinfection.m_startHour = qint16(hour);
        p.m_disinfection.m_startMinute = qint16(minute);
        p.m_disinfection.m_endHour = 4;
        p.m_disinfection.m_endMinute = 5;
        // QTime cannot represent 24:00, 3:60 or -1:10, so after the second load the editor must
        // still show the earlier 1:15.
        box.loadFrom(&p);
        QCOMPARE(start->time(), QTime(1, 15));
        // Apply onto the same record p must return the raw invalid hour and minute, not the 1:15
        // on screen.
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_disinfection.m_startHour), hour);
        QCOMPARE(int(p.m_disinfection.m_startMinute), minute);
        QCOMPARE(int(p.m_disinfection.m_endHour), 4);
        start->setTime(QTime(2, 30));
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_disinfection.m_startHour), 2);
        QCOMPARE(int(p.m_disinfection.m_startMinute), 30);
    }

    // The set-point source of a Mirel 120: any stored nonzero source is
    // "По RS-485" and enables the value; applied as 255 or 0.
    void temperatureSet_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("viaRs485");
        QTest::newRow("255") << 255 << true;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("0") << 0 << false;
    }
    void temperatureSet()
    {
        QFETCH(int, stored);
        QFETCH(bool, viaRs485);
        BoxHost host;
        TemperatureSetGB box(&host);
        // host.changes must be above zero right after loadFrom, so loading by itself has to emit
        // modified() through this connection.
        connect(&box, SIGNAL(modified()), &host, SLOT(setModified()));
        ds::PGParams p;
        p.m_temperatureSet.m_byNetwork = qint16(stored);
        p.m_temperatureSet.m_setpoint = 63;
        box.loadFrom(&p);
        QCOMPARE(box.sourceCombo()->currentText(),
                 viaRs485 ? QStringLiteral("По RS-485") : QStringLiteral("По значению переключателя Mirel"));
        QCOMPARE(box.valueSpin()->isEnabled(), viaRs485);
        QCOMPARE(box.valueSpin()->value(), 63);
        QVERIFY(host.changes > 0);
        ds::PGParams q;
        QVERIFY(box.applyTo(&q));
        // Apply writes only 255 or 0: the stored 1 comes back as 255.
        QCOMPARE(int(q.m_temperatureSet.m_byNetwork), viaRs485 ? 255 : 0);
        QCOMPARE(int(q.m_temperatureSet.m_setpoint), 63);
        // Index 0 is the switch source and index 1 the network source. Each row therefore moves to
        // the other source, and the spin's enabled state flips.
        box.sourceCombo()->setCurrentIndex(viaRs485 ? 0 : 1);
        QCOMPARE(box.valueSpin()->isEnabled(), !viaRs485);
    }

    // Loop 1 of a Tavro 210 on firmware 1 with program 22 gets a disabled check box whose disabled
    // WindowText colour is red. Loop 0 of the same device stays enabled.
    void reverseUnsupported()
    {
        BoxHost host;
        ReverseGB second(1, DevInfo(T, 210, 1, 22, false), &host);
        ReverseGB first(0, DevInfo(T, 210, 1, 22, false), &host);
        QVERIFY(!second.checkBox()->isEnabled());
        QCOMPARE(second.checkBox()->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::red));
        QVERIFY(first.checkBox()->isEnabled());
    }
};

// QTEST_MAIN provides main() for this class. The .moc include is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(TestDeltaReverseGB)
#include "tst_deltareversegb.moc"
