// The boxes of a loop tab per device, firmware and loop kind, in the order
// in which the tab loads and applies them.

#include "fixtures/screenshot.h"

#include "tavroplus/pages/adjustmentgb.h"
#include "tavroplus/pages/basegb.h"
#include "tavroplus/pages/loopparamwidget.h"
#include "tavroplus/pages/temperaturesetgb.h"

#include "tavrocommon/device/qdevice.h"

#include <QtTest>

#include <memory>

namespace {

const int T = DevInfo::Tavro;
const int M = DevInfo::Mirel;

// The boxes this table speaks of; boxes of other kinds on the tab are
// checked by their own tests.
const QStringList kKnown = {"TemperatureSetGB", "ModeGB", "AdjustmentGB", "DeltaGB", "ReverseGB", "DisinfectionGB"};

} // namespace

class TestLoopParamWidget : public QObject {
    Q_OBJECT

private slots:
    void boxTable_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("loop");
        QTest::addColumn<QStringList>("boxes");
        // Shared lists for heating and hot-water loops, which several devices and firmwares reuse.
        const QStringList heating = {"ModeGB", "AdjustmentGB", "DeltaGB"};
        const QStringList hotWater = {"ModeGB", "AdjustmentGB", "DeltaGB", "ReverseGB", "DisinfectionGB"};
        QTest::newRow("Tavro 210 heating") << T << 210 << 8 << 12 << 0 << heating;
        QTest::newRow("Tavro 210 hot water") << T << 210 << 8 << 12 << 1 << hotWater;
        QTest::newRow("Tavro 210 fw 1 hot water") << T << 210 << 1 << 22 << 1 << hotWater;
        QTest::newRow("Tavro 110 one-loop hot water") << T << 110 << 6 << 20 << 1 << hotWater;
        // Programs 14 and 15 on loop 1 give only ModeGB. Tavro 10 lacks DeltaGB, Mirel 120 gains
        // it at firmware 2, and Mirel 235 shows none of the known boxes.
        QTest::newRow("Tavro 210 make-up") << T << 210 << 8 << 14 << 1 << QStringList({"ModeGB"});
        QTest::newRow("Tavro 210 pump changeover") << T << 210 << 8 << 15 << 1 << QStringList({"ModeGB"});
        QTest::newRow("Tavro 20 ventilation") << T << 20 << 5 << 33 << 1 << heating;
        QTest::newRow("Tavro 10 heating") << T << 10 << 2 << 12 << 0 << QStringList({"ModeGB", "AdjustmentGB"});
        QTest::newRow("Tavro 10 hot water") << T << 10 << 2 << 12 << 1 << QStringList({"ModeGB", "AdjustmentGB"});
        QTest::newRow("Mirel 120 fw 1") << M << 120 << 1 << 99 << 1 << QStringList({"TemperatureSetGB", "AdjustmentGB"});
        QTest::newRow("Mirel 120 fw 2") << M << 120 << 2 << 99 << 1
                                        << QStringList({"TemperatureSetGB", "AdjustmentGB", "DeltaGB"});
        QTest::newRow("Mirel 125 (as 120) hot water") << M << 125 << 2 << 20 << 1
                                        << QStringList({"TemperatureSetGB", "AdjustmentGB", "DeltaGB"});
        QTest::newRow("Mirel 225 hot water") << M << 225 << 6 << 20 << 1 << hotWater;
        QTest::newRow("Mirel 235 drive") << M << 235 << 3 << 99 << 1 << QStringList();
    }
    void boxTable()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(int, program);
        QFETCH(int, loop);
        QFETCH(QStringList, boxes);
        // The demo device is declared before tab, so tab is destroyed first.
        std::unique_ptr<QDevice> d(QDevice::createDemoDevice(DevInfo(family, model, firmware, program, false)));
        LoopParamWidget tab(d.get(), loop, nullptr);
        QStringList found;
        for (BaseGB *b : tab.boxes()) {
            const QString name = QString::fromLatin1(b->metaObject()->className());
            // Every box, known or not, must be a direct child of the tab.
            QVERIFY(b->parentWidget() == &tab);
            // Boxes outside kKnown are skipped, so the comparison covers only the presence and
            // relative order of the known kinds.
            if (kKnown.contains(name))
                found << name;
        }
        QCOMPARE(found, boxes);
    }

    // A Mirel 120 drive: the set-point box opens the top row, left of the
    // tuning box.
    void mirel120Layout()
    {
        std::unique_ptr<QDevice> d(QDevice::createDemoDevice(DevInfo(M, 120, 2, 20, false)));
        LoopParamWidget tab(d.get(), 1, nullptr);
        // The tab is resized and shown so its layout places the boxes before their geometry is
        // compared.
        tab.resize(1400, 450);
        tab.show();
        auto *set = tab.findChild<TemperatureSetGB *>();
        auto *adjustment = tab.findChild<AdjustmentGB *>();
        QVERIFY(set && adjustment);
        // Equal y puts both boxes in one row, and the set box's right edge must lie left of the
        // tuning box's x.
        QCOMPARE(set->y(), adjustment->y());
        QVERIFY(set->geometry().right() < adjustment->x());
        QVERIFY(saveScreenshot(&tab, QStringLiteral("loopparamwidget-mirel120")));
    }
};

QTEST_MAIN(TestLoopParamWidget)
#include "tst_loopparamwidget.moc"
