#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/serialsettings.h"
#include "tavrocommon/query/mbaddressentry.h"

#include "fixtures/ovxsimdevice.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/recordingquery.h"
#include "fixtures/scriptedport.h"
#include "fixtures/simloopimage.h"
#include "fixtures/simrig.h"

#include <QtTest>

using namespace ds;

namespace {

// A Tavro 20 that speaks Orvex, on its own in-memory line.
struct OvxRig {
    OvxSimDevice sim;
    ScriptedPort port;
    QDevice dev;

    OvxRig(int model, int firmware, int program) : sim(0x0102), port(QStringLiteral("ovxsim"))
    {
        port.open(false);
        sim.attach(&port);
        dev.setName(QStringLiteral("ovx"));
        dev.setProtocol(dev::Orvex);
        dev.setSerialSettings(SerialSettings::defaults());
        dev.setAddress(DevAddress(false, 0x0102));
        dev.setDetectedInfo(DevInfo(DevInfo::Tavro, model, firmware, program, false));
        dev.setPort(&port);
        dev.setConnectStatus(QDevice::Connected);
    }
    ~OvxRig()
    {
        dev.setPort(nullptr);
        port.close();
    }
};

// The records that a read of the loop binds, bound again to a recording
// query: the variables with their ids and loops.
QList<RecordingQuery::Bound> variables(QDevice *d, PGParams &p, int loop)
{
    RecordingQuery q(d, QueryKind::Read, loop);
    const int kind = d->info().loops().circuitType(loop);
    p.m_mode.bind(q, loop);
    p.m_adjustment.bind(q, loop);
    if (kind == LoopKind::Heating) {
        p.m_chart.bind(q, loop);
    } else {
        p.m_disinfection.bind(q, loop);
        p.m_rwbm.bind(q, loop);
    }
    p.m_wtt.bind(q, loop);
    p.m_deviations.bind(q, loop);
    p.m_pumps.bind(q, loop);
    return q.bound();
}

QVector<quint16> valueOf(const RecordingQuery::Bound &b)
{
    return b.word ? QVector<quint16>{*b.word} : *b.words;
}

int countOf(const RecordingQuery::Bound &b)
{
    return b.word ? 1 : b.words->size();
}

// A distinct small value for each variable (one byte, positive).
QVector<quint16> pattern(const RecordingQuery::Bound &b, int salt)
{
    QVector<quint16> v;
    for (int i = 0; i < countOf(b); ++i)
        v << quint16((b.id * 3 + b.loop * 5 + i * 7 + salt) % 100 + 1);
    return v;
}

} // namespace

class TestPGParamsSim : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    void initTestCase() { QDir::setCurrent(m_dir.path()); }
    void init() { m_rec.clear(); }

    // A heating loop of a Tavro 210 read over Modbus: every field holds
    // what the register image holds for its parameter and loop.
    void modbusHeatingRead()
    {
        SimRig rig(DevInfo::Tavro, 210, 8, 12);
        PGParams layout;
        for (const RecordingQuery::Bound &b : variables(&rig.dev, layout, 0))
            SimLoopImage::setMb(rig.sim, 210, b.id, b.loop, pattern(b, 0));
        SimLoopImage::setMb(rig.sim, 210, 173, 0, {0});   // not in Tp=Tz mode

        PGParams p;
        QVERIFY(p.sync(&rig.dev, 0, 0, nullptr, nullptr));
        QVERIFY(p.m_partlyDone);
        const QList<RecordingQuery::Bound> vars = variables(&rig.dev, p, 0);
        QCOMPARE(vars.size(), 58);
        for (const RecordingQuery::Bound &b : vars)
            QCOMPARE(valueOf(b), SimLoopImage::mb(rig.sim, 210, b.id, b.loop, countOf(b)));
        QCOMPARE(m_rec.count(), 0);
    }

    // A hot-water loop of a Tavro 20 read over Orvex; flags are bits.
    void orvexHotWaterRead()
    {
        OvxRig rig(20, 5, 20);
        PGParams layout;
        int salt = 0;
        for (const RecordingQuery::Bound &b : variables(&rig.dev, layout, 0)) {
            const bool flag = SimLoopImage::isOvxFlag(20, b.id, b.loop);
            SimLoopImage::setOvx(rig.sim, 20, b.id, b.loop,
                                 flag ? QVector<quint16>{quint16(++salt % 2)} : pattern(b, 0));
        }
        PGParams p;
        QVERIFY(p.sync(&rig.dev, 0, 0, nullptr, nullptr));
        const QList<RecordingQuery::Bound> vars = variables(&rig.dev, p, 0);
        QCOMPARE(vars.size(), 27);
        int flags = 0;
        for (const RecordingQuery::Bound &b : vars) {
            const QVector<quint16> image = SimLoopImage::ovx(rig.sim, 20, b.id, b.loop, countOf(b));
            if (SimLoopImage::isOvxFlag(20, b.id, b.loop)) {
                ++flags;
                QCOMPARE(*b.word != 0, image[0] != 0);
            } else {
                QCOMPARE(valueOf(b), image);
            }
        }
        QVERIFY(flags >= 8);
        QCOMPARE(m_rec.count(), 0);
    }

    // Tavro 110 firmware 1 keeps the chart's outdoor temperatures as bytes:
    // all eight points come back signed.
    void model110v1ChartCorrected()
    {
        SimRig rig(DevInfo::Tavro, 110, 1, 10);
        for (int i = 0; i < 8; ++i)
            SimLoopImage::setMb(rig.sim, 110, 37 + 2 * i, 1, {quint16(i == 0 ? 236 : 120 + 2 * i)});
        SimLoopImage::setMb(rig.sim, 110, 173, 1, {0});
        PGParams p;
        QVERIFY(p.sync(&rig.dev, 0, 1, nullptr, nullptr));
        QCOMPARE(QVector<qint16>(p.m_chart.m_tn, p.m_chart.m_tn + 8),
                 QVector<qint16>({-20, 122, 124, 126, -128, -126, -124, -122}));
    }

    // A write that the device refuses at its n-th request: the sync fails,
    // the requests before it are in the device, the rest are not, and the
    // partly-done flag tells whether any got through.
    void failedWriteIsPartly_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::addColumn<bool>("partly");
        QTest::newRow("first request") << 1 << false;
        QTest::newRow("second request") << 2 << true;
    }
    void failedWriteIsPartly()
    {
        QFETCH(int, failAt);
        QFETCH(bool, partly);
        SimRig rig(DevInfo::Tavro, 210, 8, 12);
        PGParams p;
        p.reset(LoopKind::Heating);
        PGParams readed = p;
        readed.m_mode.m_on = 0;
        readed.m_adjustment.m_kd = 1;
        readed.m_chart.m_tz = 1;
        readed.m_wtt.m_value1 = 1;
        readed.m_deviations.m_overshoot = 1;
        readed.m_pumps.m_t1 = 1;
        p.m_partlyDone = !partly;
        QMap<int, quint16> before;
        for (int r = 0; r < 300; ++r)
            before[r] = rig.sim.holding(quint16(r));
        SimLoopImage::failMbRequest(rig.sim, failAt, true);
        QVERIFY(!p.sync(&rig.dev, 1, 0, &readed, nullptr));
        QCOMPARE(p.m_partlyDone, partly);
        QVERIFY(geh::ErrorHandler::instance()->lastError().text.startsWith(
            QStringLiteral("Не удалось сохранить параметры контура 1")));
        GEH_SHOW_LAST_ERROR();

        // The registers that the executed writes reached.
        QSet<int> written;
        int dataWrites = 0;
        for (const MbSimDevice::Write &w : rig.sim.writes()) {
            if (w.start == 0)
                continue;   // the unlock word
            ++dataWrites;
            for (int i = 0; i < w.values.size(); ++i)
                written << w.start + i;
        }
        QCOMPARE(dataWrites, failAt - 1);
        int reached = 0, notReached = 0;
        for (const RecordingQuery::Bound &b : variables(&rig.dev, p, 0)) {
            const QVector<quint16> image = SimLoopImage::mb(rig.sim, 210, b.id, b.loop, countOf(b));
            const int reg = MbAddressEntry::get(AddressKey(dev::Modbus, b.id, b.loop, 210)).reg();
            if (written.contains(reg)) {
                ++reached;
                QCOMPARE(image, valueOf(b));
            } else {
                ++notReached;
                QCOMPARE(image[0], before.value(reg));
            }
        }
        QCOMPARE(reached > 0, partly);
        QVERIFY(notReached > 0);
    }
};

QTEST_GUILESS_MAIN(TestPGParamsSim)
#include "tst_pgparams_sim.moc"
