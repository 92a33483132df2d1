// The temperature chart box: chart type to and from the record's flags
// (240 included), outdoor temperatures kept in order, the point count
// enabling the rows, the ventilation chart, the model-10 return chart, and
// a device type that the combo does not offer kept through Apply.

#include "fixtures/boxhost.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "fixtures/simloopimage.h"
#include "fixtures/simrig.h"

#include "tavroplus/pages/loopparamwidget.h"
#include "tavroplus/pages/tempchartgb.h"

#include "tavrocommon/chart/stateplot.h"
#include "tavrocommon/device/pgparams.h"

#include "guiTools/smallclasses.h"

#include <QLabel>
#include <QtTest>

namespace {

// T is the device family given as the first DevInfo argument to every box and rig in this file.
const int T = DevInfo::Tavro;

// Lists the combo's item data as decimal strings in item order, so one comparison checks both
// which type codes are offered and their order; an empty combo gives an empty list.
QStringList offered(const QSmartComboBox *c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << QString::number(c->itemData(i).toInt());
    return r;
}

// Pen colour of graph i of the preview; i must be below the plot's graphCount().
QColor graphColor(StatePlot *p, int i)
{
    return p->graph(i)->pen().color();
}

// Heating record with 4 of 8 points in use: x is -30, -20, -5, 5 and then 8 four times, y falls
// 95, 90, …, 60 and z falls 70, 66, …, 42. For example z at point 1 is 70 - 4·1 = 66, which
// typeView expects as the second value of the type 4 graph.
ds::PGParams heatingRecord()
{
    ds::PGParams p;
    p.reset(LoopKind::Heating);
    p.m_chart.m_pointCount = 4;
    const qint16 x[8] = {-30, -20, -5, 5, 8, 8, 8, 8};
    for (int i = 0; i < 8; ++i) {
        p.m_chart.setX(i, x[i]);
        p.m_chart.setY(i, qint16(95 - 5 * i));
        p.m_chart.setZ(i, qint16(70 - 4 * i));
    }
    return p;
}

} // namespace

// m_rec collects failed conditions reported during a test; cleanup requires none to be left, so a
// test that expects one must take it itself, as ventilation does.
class TestTempChartGB : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    void init() { m_rec.clear(); }
    void cleanup() { QCOMPARE(m_rec.takeConditions(), QStringList()); }

    // Flags read -> type shown -> flags written, on a chart device.
    void typeFlags_data()
    {
        // The three ints go into m_tpTzMode, m_limitTo and m_chartType of the record; type is the
        // combo data expected after loading. Row "correction, any nonzero" shows that m_limitTo 1
        // beats m_chartType 255 and is written back as 255 with m_chartType 0. Row "fixed supply
        // as 240" reads m_limitTo 240 as type 5 and writes it back as m_tpTzMode 255 with
        // m_limitTo 0.
        QTest::addColumn<int>("fixedSupply");
        QTest::addColumn<int>("correction");
        QTest::addColumn<int>("returnChart");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVector<int>>("written");   // returnCorrection, correction, returnChart, fixedSupply
        QTest::newRow("Tc=f(Tn)") << 0 << 0 << 0 << 2 << QVector<int>{0, 0, 0, 0};
        QTest::newRow("To=f(Tn)") << 0 << 0 << 255 << 3 << QVector<int>{0, 0, 255, 0};
        QTest::newRow("correction") << 0 << 255 << 0 << 4 << QVector<int>{255, 255, 0, 0};
        QTest::newRow("correction, any nonzero") << 0 << 1 << 255 << 4 << QVector<int>{255, 255, 0, 0};
        QTest::newRow("fixed supply flag") << 255 << 0 << 0 << 5 << QVector<int>{0, 0, 0, 255};
        QTest::newRow("fixed supply as 240") << 0 << 240 << 0 << 5 << QVector<int>{0, 0, 0, 255};
    }
    void typeFlags()
    {
        QFETCH(int, fixedSupply);
        QFETCH(int, correction);
        QFETCH(int, returnChart);
        QFETCH(int, type);
        QFETCH(QVector<int>, written);
        BoxHost host;
        // A model 210, firmware 8, program 10 device on loop 0, whose combo offers types 2 to 5.
        TempChartGB box(DevInfo(T, 210, 8, 10, false), 0, &host);
        QCOMPARE(offered(box.typeCombo()), QStringList({"2", "3", "4", "5"}));
        ds::PGParams p = heatingRecord();
        p.m_chart.m_tpTzMode = qint16(fixedSupply);
        p.m_chart.m_limitTo = qint16(correction);
        p.m_chart.m_chartType = qint16(returnChart);
        // 77 matches no written value, and every row expects 0 or 255 in its place, so the box
        // writes m_returnCorrection on Apply instead of passing it through.
        p.m_returnCorrection = 77;
        box.loadFrom(&p);
        QCOMPARE(box.typeCombo()->currentData().toInt(), type);
        QVERIFY(!box.unofferedNote()->isVisibleTo(&box));
        // out starts as a copy of p, so any field the box leaves alone compares equal to the value
        // that was read.
        ds::PGParams out = p;
        QVERIFY(box.applyTo(&out));
        QCOMPARE(QVector<int>({out.m_returnCorrection, out.m_chart.m_limitTo, out.m_chart.m_chartType,
                               out.m_chart.m_tpTzMode}),
                 written);
        // mode() of the written chart must give back the type that was shown, which closes the
        // round trip; the eight outdoor temperatures and the point count pass through unchanged.
        QCOMPARE(out.m_chart.mode(), type);
        QCOMPARE(QVector<qint16>(out.m_chart.m_tn, out.m_chart.m_tn + 8),
                 QVector<qint16>(p.m_chart.m_tn, p.m_chart.m_tn + 8));
        QCOMPARE(out.m_chart.m_pointCount, qint16(4));
    }

    // What each type shows: y or z column, the enabled correction editors,
    // the labels and the graphs of the preview.
    void typeView()
    {
        BoxHost host;
        TempChartGB box(DevInfo(T, 210, 8, 10, false), 0, &host);
        ds::PGParams p = heatingRecord();
        box.loadFrom(&p);
        // The flags in heatingRecord are all 0, so type 2 loads: only the y column shows, the
        // supply temperature and correction period editors are disabled, and one red graph is
        // drawn.
        QVERIFY(box.ySpins()[0]->isVisibleTo(&box) && !box.zSpins()[0]->isVisibleTo(&box));
        QVERIFY(!box.supplyTempSpin()->isEnabled() && !box.correctionPeriodSpin()->isEnabled());
        QCOMPARE(box.plot()->graphCount(), 1);
        QCOMPARE(graphColor(box.plot(), 0), QColor(Qt::red));
        // The row labels follow the type: Tс for type 2, Tо for type 3.
        QCOMPARE(box.yLabels()[1]->text(), QStringLiteral("Tс2:"));

        box.typeCombo()->setCurrentData(3);
        QCOMPARE(box.yLabels()[1]->text(), QStringLiteral("Tо2:"));

        // Type 4 shows both columns and adds a blue second graph drawn from z; its point 1 is 66
        // (see heatingRecord).
        box.typeCombo()->setCurrentData(4);
        QVERIFY(box.ySpins()[0]->isVisibleTo(&box) && box.zSpins()[0]->isVisibleTo(&box));
        QCOMPARE(box.plot()->graphCount(), 2);
        QCOMPARE(graphColor(box.plot(), 1), QColor(Qt::blue));
        QCOMPARE(box.plot()->graph(1)->data()->at(1)->value, 66.0);

        // Type 5 hides y, keeps z, enables both correction editors and draws only the z graph, in
        // blue. The axes are fixed at -50..20 and 0..150, selection is off and the minimum size is
        // 400×300.
        box.typeCombo()->setCurrentData(5);
        QVERIFY(!box.ySpins()[0]->isVisibleTo(&box) && box.zSpins()[0]->isVisibleTo(&box));
        QVERIFY(box.supplyTempSpin()->isEnabled() && box.correctionPeriodSpin()->isEnabled());
        QCOMPARE(box.plot()->graphCount(), 1);
        QCOMPARE(graphColor(box.plot(), 0), QColor(Qt::blue));
        QCOMPARE(box.plot()->xAxis->range(), QCPRange(-50, 20));
        QCOMPARE(box.plot()->yAxis->range(), QCPRange(0, 150));
        QCOMPARE(box.plot()->selectionMode, 0);
        QCOMPARE(box.plot()->minimumSize(), QSize(400, 300));
    }

    // Fewer points: the rows beyond are disabled, the last point in use
    // gets the lower limit 0, the preview draws the points in use.
    void pointCount()
    {
        BoxHost host;
        TempChartGB box(DevInfo(T, 210, 8, 10, false), 0, &host);
        ds::PGParams p = heatingRecord();
        // With all eight points in use, point 3 is not the last one and keeps the full lower limit
        // of -50.
        p.m_chart.m_pointCount = 8;
        box.loadFrom(&p);
        QCOMPARE(box.xSpins()[3]->minimum(), -50);
        // The counter is reset so the next check sees only the change signals caused by the point
        // count.
        host.changes = 0;
        // With 3 points, rows 0–2 stay enabled and rows 3–7 are disabled. Point 2 becomes the last
        // one and its minimum rises to 0, which lifts its -5 to 0. Point 1 keeps -50, and the
        // preview draws 3 points.
        box.pointsSpin()->setValue(3);
        QVERIFY(host.changes > 0);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(box.xSpins()[i]->isEnabled(), i < 3);
            QCOMPARE(box.ySpins()[i]->isEnabled(), i < 3);
        }
        QCOMPARE(box.xSpins()[2]->minimum(), 0);
        QCOMPARE(box.xSpins()[2]->value(), 0);   // was -5
        QCOMPARE(box.xSpins()[1]->minimum(), -50);
        QCOMPARE(box.xSpins()[0]->maximum(), 20);
        QCOMPARE(box.plot()->graph(0)->data()->size(), 3);
    }

    // Lowering an outdoor temperature below its predecessors' lowers them;
    // raising one above its successors raises them.
    void xOrder()
    {
        BoxHost host;
        TempChartGB box(DevInfo(T, 210, 8, 10, false), 0, &host);
        ds::PGParams p = heatingRecord();   // -30 -20 -5 5 8 ...
        box.loadFrom(&p);
        // -35 at point 2 pulls points 0 and 1 (-30, -20) down to -35, while point 3 keeps 5.
        box.xSpins()[2]->setValue(-35);
        QCOMPARE(box.xSpins()[0]->value(), -35);
        QCOMPARE(box.xSpins()[1]->value(), -35);
        QCOMPARE(box.xSpins()[3]->value(), 5);
        // 7 at point 1 pushes points 2 (-35) and 3 (5) up to 7; point 4 is already 8 and stays,
        // and point 0 is untouched.
        box.xSpins()[1]->setValue(7);
        QCOMPARE(box.xSpins()[2]->value(), 7);
        QCOMPARE(box.xSpins()[3]->value(), 7);
        QCOMPARE(box.xSpins()[4]->value(), 8);
        QCOMPARE(box.xSpins()[0]->value(), -35);
    }

    // Values read outside the editors' ranges show clamped and go back
    // as read unless edited.
    void outOfRangeKept()
    {
        BoxHost host;
        TempChartGB box(DevInfo(T, 210, 8, 10, false), 0, &host);
        ds::PGParams p = heatingRecord();
        // Three values outside the editors: y(0) = 200 is above the 150 maximum, m_tz is 0 and 9
        // points is above the 8 rows. They show clamped as 150 and 8, yet the first Apply writes
        // 200, 0 and 9 back as read.
        p.m_chart.setY(0, 200);
        p.m_chart.m_tz = 0;
        p.m_chart.m_pointCount = 9;
        box.loadFrom(&p);
        QCOMPARE(box.ySpins()[0]->value(), 150);
        QCOMPARE(box.pointsSpin()->value(), 8);
        ds::PGParams out = p;
        QVERIFY(box.applyTo(&out));
        QCOMPARE(out.m_chart.y(0), qint16(200));
        QCOMPARE(out.m_chart.m_tz, qint16(0));
        QCOMPARE(out.m_chart.m_pointCount, qint16(9));
        // Once y(0) is edited, the edited 140 is written in place of the 200 that was read.
        box.ySpins()[0]->setValue(140);
        QVERIFY(box.applyTo(&out));
        QCOMPARE(out.m_chart.y(0), qint16(140));
    }

    // Three rows, y 5..99, no z and no type; a blue graph up to 99.
    void ventilation()
    {
        BoxHost host;
        // Program 33 with 1 as the second argument builds the ventilation form: no type combo, no
        // point count, three rows and no z column. y runs 5..99, x starts at -40, row 1 ends at -1
        // and row 2 at 40.
        TempChartGB box(DevInfo(T, 210, 8, 33, false), 1, &host);
        QVERIFY(!box.typeCombo() && !box.pointsSpin());
        QCOMPARE(box.rowCount(), 3);
        QVERIFY(box.zSpins().isEmpty());
        QCOMPARE(box.ySpins()[0]->minimum(), 5);
        QCOMPARE(box.ySpins()[2]->maximum(), 99);
        QCOMPARE(box.xSpins()[0]->minimum(), -40);
        QCOMPARE(box.xSpins()[1]->maximum(), -1);
        QCOMPARE(box.xSpins()[2]->maximum(), 40);
        ds::PGParams p;
        p.reset(LoopKind::Ventilation);
        // y(2) = 40 is loaded and 41 is written after the edit; m_limitTo comes back unchanged
        // because this form has no type.
        p.m_chart.setY(2, 40);
        box.loadFrom(&p);
        QCOMPARE(box.plot()->graphCount(), 1);
        QCOMPARE(graphColor(box.plot(), 0), QColor(Qt::blue));
        QCOMPARE(box.plot()->graph(0)->data()->size(), 3);
        QCOMPARE(box.plot()->yAxis->range().upper, 99.0);
        box.ySpins()[2]->setValue(41);
        ds::PGParams out = p;
        QVERIFY(box.applyTo(&out));
        QCOMPARE(out.m_chart.y(2), qint16(41));
        QCOMPARE(out.m_chart.m_limitTo, p.m_chart.m_limitTo);
        // Row 3 does not exist in a three-row box; minX reports the failed condition "i < 3",
        // which is taken here so that cleanup finds none.
        box.minX(3);
        QCOMPARE(m_rec.takeConditions(), QStringList({"i < 3"}));
    }

    // Model 10: two rows and no point count; no type 4 on firmware 1; on
    // firmware 2 the return chart, enabled only for type 4.
    void model10()
    {
        BoxHost host;
        // Model 10 on firmware 1 offers only types 2 and 3 and has no point count, no correction
        // time and no return-chart spins, with two rows.
        TempChartGB v1(DevInfo(T, 10, 1, 11, false), 0, &host);
        QCOMPARE(offered(v1.typeCombo()), QStringList({"2", "3"}));
        QVERIFY(!v1.pointsSpin() && !v1.correctionTimeSpin() && v1.x2Spins().isEmpty());
        QCOMPARE(v1.rowCount(), 2);

        // Firmware 2 adds type 4, two return-chart rows and their "График То:" label.
        TempChartGB v2(DevInfo(T, 10, 2, 11, false), 0, &host);
        QCOMPARE(offered(v2.typeCombo()), QStringList({"2", "3", "4"}));
        QCOMPARE(v2.x2Spins().size(), 2);
        QStringList labels;
        for (QLabel *l : v2.findChildren<QLabel *>())
            labels << l->text();
        QVERIFY(labels.contains(QStringLiteral("График То:")));
        ds::PGParams p;
        p.reset(LoopKind::Heating);
        // The return-chart values are set while the record loads as type 2, so the return spins
        // and the correction time start disabled.
        p.m_chart.m_returnTn1 = -25;
        p.m_chart.m_returnTo2 = 40;
        v2.loadFrom(&p);
        QVERIFY(!v2.x2Spins()[0]->isEnabled() && !v2.correctionTimeSpin()->isEnabled());
        // Type 4 enables them. Unlike model 210, the z column stays hidden, and the second graph
        // comes from the return chart, starting at key -25.
        v2.typeCombo()->setCurrentData(4);
        QVERIFY(v2.x2Spins()[0]->isEnabled() && v2.y2Spins()[1]->isEnabled());
        QVERIFY(v2.correctionTimeSpin()->isEnabled());
        QVERIFY(!v2.zSpins()[0]->isVisibleTo(&v2));
        QCOMPARE(v2.plot()->graphCount(), 2);
        QCOMPARE(v2.plot()->graph(1)->data()->at(0)->key, -25.0);
        // The edited return To2 is written as 45, the unedited Tn1 keeps -25, and type 4 writes
        // m_limitTo 255.
        v2.y2Spins()[1]->setValue(45);
        ds::PGParams out = p;
        QVERIFY(v2.applyTo(&out));
        QCOMPARE(out.m_chart.m_returnTn1, qint16(-25));
        QCOMPARE(out.m_chart.m_returnTo2, qint16(45));
        QCOMPARE(out.m_chart.m_limitTo, qint16(255));
    }

    // A Tavro 210 with firmware 5 has no "Tп=Тз"; read as 240 it is kept
    // through Apply and the box says so, until the engineer picks a type.
    void unofferedTypeKept()
    {
        BoxHost host;
        // Firmware 5 on model 210 offers only types 2 to 4.
        TempChartGB box(DevInfo(T, 210, 5, 10, false), 0, &host);
        QCOMPARE(offered(box.typeCombo()), QStringList({"2", "3", "4"}));
        ds::PGParams p = heatingRecord();
        // m_limitTo 240 reads as type 5, which is not offered here. The combo shows no item (index
        // -1), the note names Tп=Тз, and the z column shows as for type 5.
        p.m_chart.m_limitTo = 240;
        p.m_chart.m_chartType = 255;
        box.loadFrom(&p);
        QCOMPARE(box.typeCombo()->currentIndex(), -1);
        QVERIFY(box.unofferedNote()->isVisibleTo(&box));
        QVERIFY(box.unofferedNote()->text().contains(QStringLiteral("Tп=Тз")));
        QVERIFY(box.zSpins()[0]->isVisibleTo(&box));
        // Point edits are still written while both flags return as read, 240 and 255.
        box.ySpins()[0]->setValue(90);
        ds::PGParams out = p;
        QVERIFY(box.applyTo(&out));
        QCOMPARE(out.m_chart.m_limitTo, qint16(240));
        QCOMPARE(out.m_chart.m_chartType, qint16(255));
        QCOMPARE(out.m_chart.y(0), qint16(90));

        // Choosing an offered type hides the note, and type 2 then writes 0 to both flags.
        box.typeCombo()->setCurrentData(2);
        QVERIFY(!box.unofferedNote()->isVisibleTo(&box));
        QVERIFY(box.applyTo(&out));
        QCOMPARE(out.m_chart.m_limitTo, qint16(0));
        QCOMPARE(out.m_chart.m_chartType, qint16(0));
    }

    // The heating tab of a simulated Tavro 210 (firmware 5) holding the
    // unoffered type: one point edited and applied; the device keeps 240.
    void applyOnDevice()
    {
        // Simulated model 210, firmware 5, program 10; values are seeded on loop 0 before the tab
        // reads them, and the 240 at address 65 is expected unchanged after Apply.
        SimRig rig(T, 210, 5, 10);
        SimLoopImage::setMb(rig.sim, 210, 65, 0, {240});
        SimLoopImage::setMb(rig.sim, 210, 8, 0, {0});
        SimLoopImage::setMb(rig.sim, 210, 36, 0, {3});
        // quint16(-25) stores the negative temperature as a 16-bit word modulo 65536. Point i goes
        // to address 37 + 2i for x and 38 + 2i for y, so x of point 1 lands at 39.
        const QVector<quint16> tn = {quint16(-25), quint16(-10), 5};
        for (int i = 0; i < 3; ++i) {
            SimLoopImage::setMb(rig.sim, 210, 37 + 2 * i, 0, {tn[i]});
            SimLoopImage::setMb(rig.sim, 210, 38 + 2 * i, 0, {quint16(90 - 10 * i)});
        }
        // The tab reads the rig's device; its TempChartGB child is found by type rather than
        // created here.
        LoopParamWidget tab(&rig.dev, 0, nullptr);
        QVERIFY(tab.reload());
        TempChartGB *box = tab.findChild<TempChartGB *>();
        QVERIFY(box);
        QCOMPARE(box->pointsSpin()->value(), 3);
        QCOMPARE(box->xSpins()[0]->value(), -25);
        // Only x of point 1 changes (-10 to -12): afterwards address 39 holds -12, while 65 and 37
        // keep what was seeded.
        box->xSpins()[1]->setValue(-12);
        QVERIFY(tab.apply());
        QCOMPARE(SimLoopImage::mb(rig.sim, 210, 39, 0, 1), QVector<quint16>{quint16(-12)});
        QCOMPARE(SimLoopImage::mb(rig.sim, 210, 65, 0, 1), QVector<quint16>{240});
        QCOMPARE(SimLoopImage::mb(rig.sim, 210, 37, 0, 1), QVector<quint16>{quint16(-25)});
    }

    // Saves images of a 210 box and a model 10 firmware 2 box, both loaded with heatingRecord with
    // m_limitTo 255, which typeFlags shows loads as type 4.
    void screenshot()
    {
        BoxHost host;
        TempChartGB box(DevInfo(T, 210, 8, 10, false), 0, &host);
        ds::PGParams p = heatingRecord();
        p.m_chart.m_limitTo = 255;
        box.loadFrom(&p);
        QVERIFY(saveScreenshot(&box, QStringLiteral("tempchartgb_210")));
        TempChartGB m10(DevInfo(T, 10, 2, 11, false), 0, &host);
        m10.loadFrom(&p);
        QVERIFY(saveScreenshot(&m10, QStringLiteral("tempchartgb_10v2")));
    }
};

// QTEST_MAIN builds the application and runs every private slot, with init before and cleanup
// after each test.
QTEST_MAIN(TestTempChartGB)
#include "tst_tempchartgb.moc"
