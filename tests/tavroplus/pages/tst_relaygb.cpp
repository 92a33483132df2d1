// The relay tab of a Tavro 10: simple and compound relays to and from their
// records, the state combos, the relay schedule enabled by the governing
// relay, each compound box writing only its own relay, and one Apply per
// relay kind on a simulated Tavro 10 over Orvex.

#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "fixtures/scriptedport.h"
#include "fixtures/ovxsimdevice.h"
#include "fixtures/simloopimage.h"

#include "tavroplus/pages/doublerelaygb.h"
#include "tavroplus/pages/relaysimplegb.h"
#include "tavroplus/pages/relaywidget.h"
#include "tavroplus/pages/wttgb.h"
#include "tavroplus/pages/wttgrid.h"
#include "tavroplus/pages/wttmodel.h"

#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/device/relay10.h"
#include "tavrocommon/link/serialsettings.h"
#include "tavrocommon/query/devprotocol.h"

#include "guiTools/smallclasses.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QtTest>

namespace {

// Family code passed as the first argument of every DevInfo built in this file.
const int T = DevInfo::Tavro;

// A Tavro 10 (firmware 2) that speaks Orvex on its own in-memory line.
struct Rig10 {
    // The members are destroyed in reverse order, so dev goes first, then port, then sim.
    OvxSimDevice sim;
    ScriptedPort port;
    QDevice dev;

    explicit Rig10(int program) : sim(0x0102), port(QStringLiteral("ovxsim10"))
    {
        // The line is opened before the simulator attaches to it and before the device is given
        // it.
        port.open(false);
        sim.attach(&port);
        dev.setName(QStringLiteral("t10"));
        dev.setProtocol(dev::Orvex);
        dev.setSerialSettings(SerialSettings::defaults());
        dev.setAddress(DevAddress(false, 0x0102));
        // Model 10, firmware 2. The program number picks the relay kind: the tests build simple
        // relay boxes with 12 and the compound pair with 14.
        dev.setDetectedInfo(DevInfo(T, 10, 2, program, false));
        dev.setPort(&port);
        // Marked as connected directly, with no connect exchange on the line.
        dev.setConnectStatus(QDevice::Connected);
    }
    // The device lets go of the port before the port is closed, so it never holds a line that has
    // already been closed.
    ~Rig10()
    {
        dev.setPort(nullptr);
        port.close();
    }
};

// A Tavro 10 without a line: enough to build the tab.
struct Dev10 {
    QDevice dev;
    // Only the detected info is set, with no port. Boxes can then load from and apply to
    // tab.params() without any exchange.
    explicit Dev10(int program) { dev.setDetectedInfo(DevInfo(T, 10, 2, program, false)); }
};

template <class Box>
Box *box(RelayWidget &tab, int i)
{
    // QList::value gives null for an index past the end, and qobject_cast gives null for a box of
    // another class. For example, box<RelaySimpleGB> on a program-14 tab is null, which the
    // callers check.
    return qobject_cast<Box *>(tab.boxes().value(i));
}

QList<int> choices(const QSmartComboBox *c)
{
    QList<int> r;
    // Item data is collected in combo order, so the checks test both which control codes are
    // offered and their order, such as {3, 0, 1}.
    for (int i = 0; i < c->count(); ++i)
        r << c->itemData(i).toInt();
    return r;
}

} // namespace

class TestRelayGB : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    void init() { m_rec.clear(); }
    // A test that expects a condition message must take it itself, as wrongRecord does, or this
    // check fails.
    void cleanup() { QCOMPARE(m_rec.takeConditions(), QStringList()); }

    // Simple relay record -> control choice and sensor state -> record.
    void simpleLoadApply_data()
    {
        QTest::addColumn<int>("relay");
        QTest::addColumn<int>("on");
        QTest::addColumn<int>("byCondition");
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("state");
        QTest::addColumn<QVector<int>>("written");   // on, byCondition, protection, open, delay
        // In the "off clears by condition" row, on=0 with byCondition=1 loads as choice 0 and
        // writes byCondition back as 0. The protection sensor (1) and the delay (7) pass through
        // unchanged in every row.
        QTest::newRow("by condition") << 0 << 1 << 1 << 0 << 2 << 0 << QVector<int>{1, 1, 1, 0, 7};
        QTest::newRow("on") << 0 << 1 << 0 << 1 << 1 << 1 << QVector<int>{1, 0, 1, 1, 7};
        QTest::newRow("off clears by condition") << 0 << 0 << 1 << 1 << 0 << 1 << QVector<int>{0, 0, 1, 1, 7};
        // Any open value other than 0, such as 5 or -1, shows as state 1 and is written back as 1.
        QTest::newRow("state 5 loads as open") << 0 << 1 << 0 << 5 << 1 << 1 << QVector<int>{1, 0, 1, 1, 7};
        QTest::newRow("state -1 loads as open") << 1 << 1 << 0 << -1 << 1 << 1 << QVector<int>{1, 0, 1, 1, 7};
        QTest::newRow("relay 2 on") << 1 << 1 << 0 << 0 << 1 << 0 << QVector<int>{1, 0, 1, 0, 7};
    }
    void simpleLoadApply()
    {
        QFETCH(int, relay);
        QFETCH(int, on);
        QFETCH(int, byCondition);
        QFETCH(int, open);
        QFETCH(int, choice);
        QFETCH(int, state);
        QFETCH(QVector<int>, written);
        // Program 12 gives simple relay boxes.
        Dev10 d(12);
        RelayWidget tab(&d.dev, nullptr);
        auto *b = box<RelaySimpleGB>(tab, relay);
        QVERIFY(b);
        // The boxes read and write this record in place, so the fields set below are what loadFrom
        // sees, and applyTo's result is read from the same object.
        auto *r = static_cast<relay10::Relay *>(tab.params());
        relay10::SimpleRelay &s = *r->m_simple[relay];
        s.m_backupPump = qint16(on);
        s.m_byCondition = qint16(byCondition);
        s.m_protectionSensor = 1;
        s.m_protectionSensorOpen = qint16(open);
        s.m_t1 = 7;
        b->loadFrom(r);
        QCOMPARE(b->control()->currentData().toInt(), choice);
        QCOMPARE(b->protectionState()->currentData().toInt(), state);
        QVERIFY(b->applyTo(r));
        QCOMPARE(QVector<int>({s.m_backupPump, s.m_byCondition, s.m_protectionSensor, s.m_protectionSensorOpen,
                               s.m_t1}),
                 written);
    }

    // Relay 1 alone offers "by condition", which alone enables the
    // schedule; "off" disables the sensor editors, whose values still go.
    void simpleEnables()
    {
        Dev10 d(12);
        RelayWidget tab(&d.dev, nullptr);
        auto *r1 = box<RelaySimpleGB>(tab, 0);
        auto *r2 = box<RelaySimpleGB>(tab, 1);
        // Relay 1 offers choice 2, by condition. Relay 2 offers only 0 and 1.
        QCOMPARE(choices(r1->control()), QList<int>({0, 1, 2}));
        QCOMPARE(choices(r2->control()), QList<int>({0, 1}));
        QCOMPARE(tab.wtt()->title(), QStringLiteral("Недельный график реле 1"));
        // The third box in the tab's list is the schedule group itself.
        QCOMPARE(tab.boxes().value(2), static_cast<BaseGB *>(tab.wtt()));
        QVERIFY(!tab.wtt()->isEnabled());
        r1->control()->setCurrentData(2);
        QVERIFY(tab.wtt()->isEnabled());
        // Relay 2's choice has no effect on the schedule; only relay 1's does.
        r2->control()->setCurrentData(0);
        QVERIFY(tab.wtt()->isEnabled());
        r1->control()->setCurrentData(1);
        QVERIFY(!tab.wtt()->isEnabled());

        r1->protection()->setChecked(true);
        QVERIFY(r1->protectionState()->isEnabled());
        // Choice 0 disables the protection and delay editors. The delay value set below is still
        // written by applyTo, and protection keeps 1.
        r1->control()->setCurrentData(0);
        QVERIFY(!r1->protection()->isEnabled() && !r1->protectionState()->isEnabled());
        QVERIFY(!r1->delayOn()->isEnabled());
        r1->delayOn()->setValue(12);
        auto *r = static_cast<relay10::Relay *>(tab.params());
        QVERIFY(r1->applyTo(r));
        QCOMPARE(r->m_simple[0]->m_t1, qint16(12));
        QCOMPARE(r->m_simple[0]->m_protectionSensor, qint16(1));
    }

    // Relay 1 of the pair: its choices enable the mode and run sensor;
    // relay 2 by condition enables the schedule beneath it.
    void compoundEnables()
    {
        // Program 14 gives the compound pair in DoubleRelayGB boxes.
        Dev10 d(14);
        RelayWidget tab(&d.dev, nullptr);
        auto *r1 = box<DoubleRelayGB>(tab, 0);
        auto *r2 = box<DoubleRelayGB>(tab, 1);
        QVERIFY(r1 && r2);
        QCOMPARE(choices(r1->control()), QList<int>({3, 0, 1}));
        QCOMPARE(choices(r2->control()), QList<int>({3, 4, 1}));
        QCOMPARE(tab.wtt()->title(), QStringLiteral("Недельный график реле 2"));
        // Choices 0 and 1 of relay 1 both disable the uniform, emergency and run editors. Only
        // choice 3 enables them.
        for (int c : {0, 1}) {
            r1->control()->setCurrentData(c);
            QVERIFY(!r1->uniform()->isEnabled() && !r1->emergency()->isEnabled() && !r1->run()->isEnabled());
        }
        r1->control()->setCurrentData(3);
        QVERIFY(r1->uniform()->isEnabled() && r1->run()->isEnabled());
        r1->run()->setChecked(true);
        QVERIFY(r1->runState()->isEnabled());

        r2->control()->setCurrentData(4);
        QVERIFY(tab.wtt()->isEnabled());
        // A change to relay 1 leaves the schedule as it is: only relay 2's choice 4 enables it.
        r1->control()->setCurrentData(1);
        QVERIFY(tab.wtt()->isEnabled());
        r2->control()->setCurrentData(3);
        QVERIFY(!tab.wtt()->isEnabled());
        QVERIFY(r2->delayOff()->isEnabled());
        r2->control()->setCurrentData(1);
        QVERIFY(!r2->delayOff()->isEnabled() && !r2->protection()->isEnabled());
    }

    // Each box of the pair writes its own relay's fields and none of the
    // other's; a changed run state alone marks the tab modified.
    void compoundApplySeparate()
    {
        Dev10 d(14);
        RelayWidget tab(&d.dev, nullptr);
        QSignalSpy modified(&tab, &BaseParamWidget::modified);
        auto *r = static_cast<relay10::Relay *>(tab.params());
        relay10::DoubleRelay &dr = *r->m_double;
        dr.m_failureIndication = 0;
        dr.m_backupPump = 1;
        dr.m_equalWear = 1;
        dr.m_backupRunSensor = 1;
        dr.m_backupRunSensorOpen = 3;   // neither 0 nor 1
        dr.m_mainPump = 1;
        dr.m_byCondition = 1;
        dr.m_runSensor = 0;
        dr.m_t1 = 4;
        dr.m_t1Second = 9;
        auto *r1 = box<DoubleRelayGB>(tab, 0);
        auto *r2 = box<DoubleRelayGB>(tab, 1);
        r1->loadFrom(r);
        r2->loadFrom(r);
        // backupPump 1 with equalWear 1 loads relay 1 as choice 3 with uniform checked. The open
        // value 3 loads as run state 1. mainPump 1 with byCondition 1 loads relay 2 as choice 4.
        QCOMPARE(r1->control()->currentData().toInt(), 3);
        QVERIFY(r1->uniform()->isChecked());
        QCOMPARE(r1->runState()->currentData().toInt(), 1);
        QCOMPARE(r2->control()->currentData().toInt(), 4);
        QVERIFY(tab.wtt()->isEnabled());

        // The spy is cleared so that only the run state change below is counted.
        modified.clear();
        r1->runState()->setCurrentData(0);
        QCOMPARE(modified.count(), 1);

        // This copy and the == checks below rely on DoubleRelay being copyable and comparable.
        const relay10::DoubleRelay before = dr;
        r1->control()->setCurrentData(0);
        r1->emergency()->setChecked(true);
        r2->delayOn()->setValue(15);
        r2->control()->setCurrentData(1);
        // Relay 1 at choice 0 with emergency checked writes failureIndication 1 and backupPump 0,
        // and clears equalWear. The earlier run state 0 reaches backupRunSensorOpen.
        QVERIFY(r1->applyTo(r));
        relay10::DoubleRelay expect = before;
        expect.m_failureIndication = 1;
        expect.m_backupPump = 0;
        expect.m_equalWear = 0;
        expect.m_backupRunSensorOpen = 0;
        QVERIFY(dr == expect);   // relay 2's pending edits not written

        // Relay 2's apply writes its own pending choice 1 as mainPump 0 and byCondition 0, and its
        // delay 15 into m_t1. m_t1Second stays 9.
        QVERIFY(r2->applyTo(r));
        expect.m_mainPump = 0;
        expect.m_byCondition = 0;
        expect.m_t1 = 15;
        QVERIFY(dr == expect);
    }

    // A box given the other record kind reports it and changes nothing.
    void wrongRecord()
    {
        Dev10 one(14);
        Dev10 two(12);
        // A compound record is built from a program-14 device and given to a simple box from a
        // program-12 tab.
        relay10::Relay compound(&one.dev);
        RelayWidget tab(&two.dev, nullptr);
        box<RelaySimpleGB>(tab, 0)->loadFrom(&compound);
        // The failed condition is taken here so that cleanup finds the recorder empty.
        QCOMPARE(m_rec.takeConditions(), QStringList({"!isCompound()"}));
    }

    // Reload and Apply on simulated Tavro 10s: the simple relays with the
    // schedule, and relay 1 of the pair whose apply leaves relay 2 alone.
    void applyOnDevice()
    {
        {
            // Reload turns these register values into relay 1 at choice 2 with the schedule
            // enabled. The word at 18/0 becomes the delay 5, and the word at 18/1 (6) must survive
            // the apply.
            Rig10 rig(12);
            SimLoopImage::setOvx(rig.sim, 10, 12, 0, {1});
            SimLoopImage::setOvx(rig.sim, 10, 129, 0, {1});
            SimLoopImage::setOvx(rig.sim, 10, 18, 0, {5});
            SimLoopImage::setOvx(rig.sim, 10, 18, 1, {6});
            RelayWidget tab(&rig.dev, nullptr);
            QVERIFY(tab.reload());
            auto *r1 = box<RelaySimpleGB>(tab, 0);
            QCOMPARE(r1->control()->currentData().toInt(), 2);
            QVERIFY(tab.wtt()->isEnabled());
            QCOMPARE(r1->delayOn()->value(), 5);
            r1->delayOn()->setValue(9);
            WttModel *m = tab.wtt()->grid()->wttModel();
            m->setTime(m->index(2, 1), QTime(5, 30));
            // Only the changed delay 9 should reach 18/0, while the neighbouring word 18/1 keeps
            // 6.
            QVERIFY(tab.apply());
            QCOMPARE(SimLoopImage::ovx(rig.sim, 10, 18, 0, 1), QVector<quint16>{9});
            QCOMPARE(SimLoopImage::ovx(rig.sim, 10, 18, 1, 1), QVector<quint16>{6});
            const QVector<quint16> table = SimLoopImage::ovx(rig.sim, 10, 131, 0, 14);
            // Only the low byte of word 4 of the 14-word table is compared with the model's data.
            QCOMPARE(table[4] & 0xFF, quint16(m->wtt().m_data[4] & 0xFF));
            QCOMPARE(m->wtt().time(2, 0), QTime(5, 30));
            tab.resize(tab.sizeHint());
            QVERIFY(saveScreenshot(&tab, QStringLiteral("relaywidget_simple")));
        }
        {
            // From these values reload gives relay 1 choice 3. Registers 11, 18 and 16 are checked
            // afterwards to show they were not touched.
            Rig10 rig(14);
            SimLoopImage::setOvx(rig.sim, 10, 12, 0, {1});
            SimLoopImage::setOvx(rig.sim, 10, 11, 0, {1});
            SimLoopImage::setOvx(rig.sim, 10, 18, 0, {3});
            SimLoopImage::setOvx(rig.sim, 10, 18, 1, {4});
            SimLoopImage::setOvx(rig.sim, 10, 16, 0, {1});
            RelayWidget tab(&rig.dev, nullptr);
            QVERIFY(tab.reload());
            auto *r1 = box<DoubleRelayGB>(tab, 0);
            QCOMPARE(r1->control()->currentData().toInt(), 3);
            // Switching relay 1 to choice 0 must change only 130 and 12 on the device.
            r1->control()->setCurrentData(0);
            QVERIFY(tab.apply());
            // The index -1 is passed to the simulator image as it stands.
            QCOMPARE(SimLoopImage::ovx(rig.sim, 10, 130, -1, 1), QVector<quint16>{1});
            QCOMPARE(SimLoopImage::ovx(rig.sim, 10, 12, 0, 1), QVector<quint16>{0});
            QCOMPARE(SimLoopImage::ovx(rig.sim, 10, 11, 0, 1), QVector<quint16>{1});
            QCOMPARE(SimLoopImage::ovx(rig.sim, 10, 18, 0, 1), QVector<quint16>{3});
            QCOMPARE(SimLoopImage::ovx(rig.sim, 10, 18, 1, 1), QVector<quint16>{4});
            QCOMPARE(SimLoopImage::ovx(rig.sim, 10, 16, 0, 1), QVector<quint16>{1});
            // The tab is sized to its hint so that the saved image shows the whole layout.
            tab.resize(tab.sizeHint());
            QVERIFY(saveScreenshot(&tab, QStringLiteral("relaywidget_compound")));
        }
    }
};

QTEST_MAIN(TestRelayGB)
#include "tst_relaygb.moc"
