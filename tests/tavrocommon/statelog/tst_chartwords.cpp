#include "tavrocommon/device/demodata.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/device/statepoint.h"

#include "fixtures/recordingprinter.h"
#include "fixtures/simrig.h"
#include "fixtures/simstate.h"

#include <QtTest>

namespace {

const int T = DevInfo::Tavro;
const int M = DevInfo::Mirel;

// Start register and count of every read request the simulated slave got.
QStringList reads(const MbSimDevice &sim)
{
    QStringList out;
    for (const QByteArray &f : sim.requests()) {
        if (quint8(f.at(1)) == 3)
            out << QStringLiteral("%1+%2")
                       .arg((quint8(f.at(2)) << 8) | quint8(f.at(3)))
                       .arg((quint8(f.at(4)) << 8) | quint8(f.at(5)));
    }
    return out;
}

QString words(const LogMetaData &h)
{
    return QStringLiteral("%1 %2 / %3 %4")
        .arg(h.returnTempChart[0])
        .arg(h.returnTempChart[1])
        .arg(h.supplyEqualsSetMode[0])
        .arg(h.supplyEqualsSetMode[1]);
}

// A header whose words show which of them a read changed.
LogMetaData marked()
{
    LogMetaData h;
    h.returnTempChart[0] = h.returnTempChart[1] = 7;
    h.supplyEqualsSetMode[0] = h.supplyEqualsSetMode[1] = 7;
    return h;
}

} // namespace

class TestChartWords : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QDir::setCurrent(m_dir.path()); }
    void init() { m_rec.clear(); }
    void cleanup() { DemoData::clear(); }

    // Without a temperature chart only the chart kind (8) of the heating
    // loop is read; the hot-water loop keeps its words.
    void tavro110Firmware5()
    {
        SimRig rig(T, 110, 5, 12);
        simstate::setMb(rig.sim, 8, 0, {255});
        rig.sim.clearLog();
        LogMetaData h = marked();
        QVERIFY(h.initFromDevice(&rig.dev));
        QCOMPARE(h.devInfo, rig.dev.info());
        QCOMPARE(reads(rig.sim), QStringList{QStringLiteral("13+1")});
        QCOMPARE(words(h), QStringLiteral("255 7 / 7 7"));
    }

    // A Tavro 210 with a chart reads the mode Тп=Тз (173) of each heating loop.
    void tavro210Chart()
    {
        SimRig rig(T, 210, 6, 11);
        simstate::setMb(rig.sim, 8, 0, {0});
        simstate::setMb(rig.sim, 8, 1, {255});
        simstate::setMb(rig.sim, 173, 0, {255});
        simstate::setMb(rig.sim, 173, 1, {0});
        LogMetaData h = marked();
        QVERIFY(h.initFromDevice(&rig.dev));
        QCOMPARE(words(h), QStringLiteral("0 255 / 255 0"));
    }

    // A Mirel in the mode Тп=Тз says so with 240 in parameter 65.
    void mirel225Firmware6()
    {
        SimRig rig(M, 225, 6, 10); // heating, in loop 1 on the drives
        simstate::setMb(rig.sim, 65, 1, {240});
        simstate::setMb(rig.sim, 8, 1, {0});
        LogMetaData h = marked();
        QVERIFY(h.initFromDevice(&rig.dev));
        QCOMPARE(words(h), QStringLiteral("7 0 / 0 255"));

        simstate::setMb(rig.sim, 65, 1, {0});
        QVERIFY(h.chartTypes(&rig.dev));
        QCOMPARE(words(h), QStringLiteral("7 0 / 0 0"));
    }

    // No heating loop: nothing is read and nothing changes.
    void noHeatingLoop()
    {
        SimRig rig(T, 210, 6, 22);
        rig.sim.clearLog();
        LogMetaData h = marked();
        QVERIFY(h.initFromDevice(&rig.dev));
        QVERIFY(rig.sim.requests().isEmpty());
        QCOMPARE(words(h), QStringLiteral("7 7 / 7 7"));
    }

    void demo()
    {
        QDevice dev;
        dev.setDemo(true);
        dev.setConfiguredInfo(DevInfo(T, 210, 6, 12, false));
        LogMetaData h = marked();
        QVERIFY(h.initFromDevice(&dev));
        // Factory values: return temperature off, no mode Тп=Тз; the hot
        // water loop gets zeros.
        QCOMPARE(words(h), QStringLiteral("0 0 / 0 0"));

        ds::PGParams params;
        params.reset(LoopKind::Heating);
        QVERIFY(DemoData::copyLoopParams(&dev, 0, params));
        params.m_chart.m_limitTo = 240;
        params.m_chart.m_chartType = 255;
        params.m_chart.m_tz = 61;
        DemoData::storeLoopParams(&dev, 0, 1, &params);
        QVERIFY(h.initFromDevice(&dev));
        QCOMPARE(words(h), QStringLiteral("0 0 / 255 0"));
        QDateTime clock = QDateTime::currentDateTime();
        QCOMPARE(int(StatePoint::makeDemo(&dev, false, h, nullptr, clock).setTemperature[0]), 61);

        params.m_chart.m_limitTo = 0;
        DemoData::storeLoopParams(&dev, 0, 1, &params);
        QVERIFY(h.initFromDevice(&dev));
        QCOMPARE(words(h), QStringLiteral("255 0 / 0 0"));
        QCOMPARE(int(StatePoint::makeDemo(&dev, false, h, nullptr, clock).setTemperature[0]), 54);
        QCOMPARE(m_rec.asserts(), 0);
    }
};

QTEST_MAIN(TestChartWords)
#include "tst_chartwords.moc"
