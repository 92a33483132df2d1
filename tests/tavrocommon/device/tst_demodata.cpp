#include "tavrocommon/commonapp.h"
#include "tavrocommon/device/demodata.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/device/relay10.h"

#include "fixtures/recordingprinter.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>

using namespace ds;

namespace {

// A demo Tavro 10 with heating in loop 0 and hot water in loop 1 (program 12).
std::unique_ptr<QDevice> demoDevice(int model = 10, int program = 12)
{
    std::unique_ptr<QDevice> d(new QDevice);
    d->setName(QStringLiteral("demo"));
    d->setDemo(true);
    d->setConfiguredInfo(DevInfo(DevInfo::Tavro, model, 2, program, false));
    return d;
}

// Every record and the plain fields of two loop sets, progress flag included.
bool same(const PGParams &a, const PGParams &b)
{
    return a.m_partlyDone == b.m_partlyDone && a.m_returnCorrection == b.m_returnCorrection
        && a.m_mode == b.m_mode && a.m_adjustment == b.m_adjustment && a.m_chart == b.m_chart
        && a.m_disinfection == b.m_disinfection && a.m_rwbm == b.m_rwbm && a.m_wtt == b.m_wtt
        && a.m_deviations == b.m_deviations && a.m_pressureDeviations == b.m_pressureDeviations
        && a.m_pumps == b.m_pumps && a.m_rechargeSensors == b.m_rechargeSensors
        && a.m_fanControl == b.m_fanControl && a.m_fanBoundaries == b.m_fanBoundaries
        && a.m_fanHeat == b.m_fanHeat && a.m_temperatureSet == b.m_temperatureSet && a.m_drive == b.m_drive
        && a.m_failureResponse225 == b.m_failureResponse225 && a.m_failureResponse == b.m_failureResponse
        && a.m_mode245 == b.m_mode245;
}

// Outlives the application object: its entries must be gone when the
// application has ended.
QDevice *g_survivor = nullptr;

} // namespace

class TestDemoData : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    void init()
    {
        DemoData::clear();
        m_rec.clear();
    }

    // The first read gives the loop kind's factory values and keeps a copy;
    // a write replaces the copy; a later read gives it back.
    void readWriteRead()
    {
        auto d = demoDevice();
        PGParams p;
        p.m_mode.m_tnOnByCondition = 77;
        QVERIFY(p.sync(d.get(), 0, 0, nullptr, nullptr));
        QCOMPARE(p.m_chart.m_pointCount, qint16(2));
        QCOMPARE(p.m_wtt.m_value1, qint16(0));
        QCOMPARE(p.m_mode.m_tnOnByCondition, qint16(5));
        QCOMPARE(DemoData::count(), 1);

        p.m_mode.m_tnOnByCondition = 9;   // not written: the store keeps the factory values
        PGParams fresh;
        QVERIFY(fresh.sync(d.get(), 0, 0, nullptr, nullptr));
        QCOMPARE(fresh.m_mode.m_tnOnByCondition, qint16(5));

        p.m_chart.setY(1, 40);
        p.m_returnCorrection = 255;
        p.m_partlyDone = true;
        QVERIFY(p.sync(d.get(), 1, 0, &fresh, nullptr));
        PGParams again;
        QVERIFY(again.sync(d.get(), 0, 0, nullptr, nullptr));
        QVERIFY(same(again, p));

        // The hot-water loop is another entry with its own factory values.
        PGParams hw;
        QVERIFY(hw.sync(d.get(), 0, 1, nullptr, nullptr));
        QCOMPARE(hw.m_wtt.m_value1, qint16(50));
        QCOMPARE(m_rec.count(), 0);
    }

    // Loop 9 holds the relays, apart from the loop sets; two devices never
    // share an entry.
    void keysKeptApart()
    {
        auto a = demoDevice();
        auto b = demoDevice();
        relay10::Relay relays(a.get());
        QVERIFY(relays.sync(a.get(), 0, 0, nullptr, nullptr));
        QCOMPARE(relays.m_simple[1]->m_t1, qint16(20));
        relays.m_simple[1]->m_t1 = 33;
        QVERIFY(relays.sync(a.get(), 1, 0, nullptr, nullptr));

        PGParams pa, pb;
        pa.reset(LoopKind::Heating);
        pa.m_pumps.m_t1 = 44;
        QVERIFY(pa.sync(a.get(), 1, 0, nullptr, nullptr));
        QVERIFY(pb.sync(b.get(), 0, 0, nullptr, nullptr));
        QCOMPARE(pb.m_pumps.m_t1, qint16(20));
        QCOMPARE(DemoData::count(), 3);

        // The relay tab's group is read and closed; the stored relays stay.
        {
            std::unique_ptr<relay10::Relay> tab(new relay10::Relay(a.get()));
            QVERIFY(tab->sync(a.get(), 0, 0, nullptr, nullptr));
            QCOMPARE(tab->m_simple[1]->m_t1, qint16(33));
            QVERIFY(tab->m_simple[1] != relays.m_simple[1]);
        }
        relay10::Relay later(a.get());
        QVERIFY(later.sync(a.get(), 0, 5, nullptr, nullptr));
        QCOMPARE(later.m_simple[1]->m_t1, qint16(33));

        PGParams out;
        QVERIFY(DemoData::copyLoopParams(a.get(), 0, out));
        QCOMPARE(out.m_pumps.m_t1, qint16(44));
        QVERIFY(!DemoData::copyLoopParams(a.get(), DemoData::RelayLoop, out));
        QCOMPARE(m_rec.takeConditions(), QStringList({"loopNo != RelayLoop"}));
        QCOMPARE(out.m_pumps.m_t1, qint16(44));

        // A loop the program does not have: reported, factory values anyway.
        auto heatingOnly = demoDevice(10, 14);
        PGParams none;
        none.m_pumps.m_t1 = 1;
        QVERIFY(DemoData::copyLoopParams(heatingOnly.get(), 1, none));
        QCOMPARE(none.m_pumps.m_t1, qint16(20));
        QCOMPARE(m_rec.takeConditions(), QStringList({"!d->info().loops()[loopNo].isUndefined()"}));
    }

    // A deleted device takes its entries along: a new device, even at the
    // same address, starts from the factory values.
    void deletedDeviceForgotten()
    {
        auto a = demoDevice();
        PGParams p;
        p.reset(LoopKind::Heating);
        p.m_mode.m_tnOffCentral = -9;
        QVERIFY(p.sync(a.get(), 1, 0, nullptr, nullptr));
        auto keep = demoDevice();
        QVERIFY(p.sync(keep.get(), 1, 0, nullptr, nullptr));
        QCOMPARE(DemoData::count(), 2);
        a.reset();
        QCOMPARE(DemoData::count(), 1);

        PGParams q;
        auto b = demoDevice();
        QVERIFY(q.sync(b.get(), 0, 0, nullptr, nullptr));
        QCOMPARE(q.m_mode.m_tnOffCentral, qint16(-5));
        DemoData::clear();
        QCOMPARE(DemoData::count(), 0);
        QVERIFY(q.sync(keep.get(), 0, 0, nullptr, nullptr));
        QCOMPARE(q.m_mode.m_tnOffCentral, qint16(-5));
    }

    // The parameter pages write from the GUI thread while state monitors copy
    // from theirs: every copy is one whole written set, never a mixture.
    void threads()
    {
        auto a = demoDevice();
        auto b = demoDevice();
        std::atomic<int> torn(0), copies(0);
        std::atomic<bool> stop(false);
        auto write = [&](int k) {
            PGParams p;
            p.reset(LoopKind::Heating);
            p.m_pumps.m_t1 = p.m_mode.m_tnOnByCondition = qint16(k);
            p.m_wtt.m_data[13] = quint16(k);
            return p.sync(k % 2 ? a.get() : b.get(), 1, 0, nullptr, nullptr);
        };
        QVERIFY(write(0) && write(1));   // the factory values would not pass the check
        QList<QThread *> readers;
        for (int t = 0; t < 4; ++t) {
            QDevice *d = t % 2 ? a.get() : b.get();
            readers << QThread::create([&, d] {
                while (!stop) {
                    PGParams out;
                    DemoData::copyLoopParams(d, 0, out);
                    if (out.m_pumps.m_t1 != out.m_mode.m_tnOnByCondition
                        || out.m_wtt.m_data[13] != quint16(out.m_pumps.m_t1))
                        ++torn;
                    ++copies;
                }
            });
            readers.last()->start();
        }
        for (int k = 2; k < 400; ++k) {
            QVERIFY(write(k));
            if (k % 50 == 0)
                QThread::msleep(1);
        }
        stop = true;
        for (QThread *t : readers) {
            t->wait();
            delete t;
        }
        QVERIFY(copies > 0);
        QCOMPARE(torn.load(), 0);
        QCOMPARE(m_rec.count(), 0);
    }

    // Left in the store for the end of the application.
    void leaveForShutdown()
    {
        PGParams p;
        QVERIFY(p.sync(g_survivor, 0, 0, nullptr, nullptr));
        QCOMPARE(DemoData::count(), 1);
    }
};

int main(int argc, char *argv[])
{
    std::unique_ptr<QDevice> survivor = demoDevice();
    g_survivor = survivor.get();
    int rc = 0;
    {
        CommonApp app(argc, argv);
        TestDemoData tc;
        rc = QTest::qExec(&tc, argc, argv);
    }
    // The application's end empties the store.
    if (DemoData::count() != 0) {
        std::fprintf(stderr, "FAIL: the demo store outlived the application\n");
        rc = rc ? rc : 1;
    }
    return rc;
}

#include "tst_demodata.moc"
