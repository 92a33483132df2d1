// The connection tester: which devices can be tested, the read and the
// twenty growing writes against a simulated controller that refuses writes
// of 8 registers and more, a failed read that logs nothing, the progress
// steps, and the main window's closing message for each outcome.

#include "fixtures/apptestmain.h"
#include "fixtures/mbsimbus.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/savedbusdevice.h"
#include "fixtures/simrig.h"

#include "tavroplus/actionscloud.h"
#include "tavroplus/app.h"
#include "tavroplus/connecttester.h"
#include "tavroplus/mainwindow.h"
#include "tavroplus/qdeviceview.h"

#include "tavrocommon/device/devlistprovider.h"
#include "tavrocommon/link/portlog.h"
#include "tavrocommon/query/devprotocol.h"

#include "guiTools/smartsettings.h"

#include <QAction>
#include <QProgressDialog>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Short aliases for the two device families, so that each data row of canTest fits on one line.
const int T = DevInfo::Tavro;
const int M = DevInfo::Mirel;
// The block: the control period of loop 1 and the 19 registers after it.
const quint16 kFirst = 101;

// Reads the whole port log and decodes it as Windows-1251. A file that cannot be opened yields an
// empty string, so a count of "Fail at n=" that must equal 1 then fails the test instead of
// passing silently.
QString logText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QTextCodec::codecForName("Windows-1251")->toUnicode(f.readAll());
}

// Refuses (exception 4) every write of at least `from` registers.
void refuseWritesFrom(MbSimDevice &sim, std::shared_ptr<std::atomic<int>> from)
{
    // The hook answers exception code 4 when a write carries at least *from values, and 0
    // (accepted) otherwise. The threshold is read on every write through the shared atomic, so a
    // test can move it after the hook is installed, as mainWindowMessage does.
    sim.setWriteHook([from](const MbSimDevice::Write &w, bool *) -> quint8 {
        return w.values.size() >= *from ? 4 : 0;
    });
}

// Sizes of the writes the device took, the write-unlock word left out.
QList<int> writeSizes(const MbSimDevice &sim)
{
    // The sizes are listed in the order the device took the writes; failsAtEight expects exactly
    // 1..7, so a refused write does not show up here.
    QList<int> sizes;
    for (const auto &w : sim.writes()) {
        if (w.start != 0)
            sizes << w.values.size();
    }
    return sizes;
}

// Inclusive on both ends: range(1, 7) gives 1, 2, 3, 4, 5, 6, 7, and a `from` greater than `to`
// gives an empty list.
QList<int> range(int from, int to)
{
    QList<int> r;
    for (int i = from; i <= to; ++i)
        r << i;
    return r;
}

} // namespace

class TestConnectTester : public QObject {
    Q_OBJECT
    std::unique_ptr<PortTestDir> m_dir;
    // Records asserts and failed conditions; cleanup in this class does not check it, so the tests
    // that care check it themselves.
    std::unique_ptr<RecordingPrinter> m_printer;

private slots:
    // Each test gets a fresh port directory with its settings held, and Connect/Serilo is switched
    // off globally before any device is built.
    void init()
    {
        m_dir.reset(new PortTestDir);
        QVERIFY(m_dir->enter());
        m_dir->holdSettings();
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), false);
        m_printer.reset(new RecordingPrinter);
    }
    // The printer goes first; the current directory is then moved to the temp path so that the
    // test directory is not the current one when m_dir removes it.
    void cleanup()
    {
        m_printer.reset();
        QDir::setCurrent(QDir::tempPath());
        m_dir.reset();
    }

    // Each failing row differs from a passing 210/program 12 Modbus, connected, non-demo row in
    // one column: family/model, program, protocol, demo or connection state.
    void canTest_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("expected");
        // Shorthands for the Modbus protocol and the Connected state, which most rows share.
        const int mb = dev::Modbus, c = QDevice::Connected;
        QTest::newRow("210, loop 1 hot water") << T << 210 << 12 << mb << false << c << true;
        QTest::newRow("210, loop 1 heating") << T << 210 << 11 << mb << false << c << true;
        QTest::newRow("110, loop 1 hot water") << T << 110 << 22 << mb << false << c << true;
        QTest::newRow("110 one-loop hot water (at loop 1)") << T << 110 << 20 << mb << false << c << true;
        QTest::newRow("225 two-loop program") << M << 225 << 12 << mb << false << c << true;
        QTest::newRow("225 drive loop") << M << 225 << 99 << mb << false << c << false;
        QTest::newRow("210 one-loop heating (at loop 0)") << T << 210 << 10 << mb << false << c << false;
        QTest::newRow("210, loop 1 make-up") << T << 210 << 14 << mb << false << c << false;
        QTest::newRow("210, loop 1 pump changeover") << T << 210 << 15 << mb << false << c << false;
        QTest::newRow("210 ventilation") << T << 210 << 33 << mb << false << c << false;
        QTest::newRow("Tavro 10") << T << 10 << 12 << mb << false << c << false;
        QTest::newRow("Tavro 20") << T << 20 << 12 << mb << false << c << false;
        QTest::newRow("Mirel 120") << M << 120 << 12 << mb << false << c << false;
        QTest::newRow("Mirel 235") << M << 235 << 12 << mb << false << c << false;
        QTest::newRow("Mirel 245") << M << 245 << 12 << mb << false << c << false;
        QTest::newRow("Orvex") << T << 210 << 12 << int(dev::Orvex) << false << c << false;
        QTest::newRow("demo") << T << 210 << 12 << mb << true << c << false;
        QTest::newRow("disconnected") << T << 210 << 12 << mb << false << int(QDevice::Disconnected) << false;
        QTest::newRow("connecting") << T << 210 << 12 << mb << false << int(QDevice::Connecting) << false;
        QTest::newRow("disconnecting") << T << 210 << 12 << mb << false << int(QDevice::Disconnecting) << false;
    }

    void canTest()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, program);
        QFETCH(int, protocol);
        QFETCH(bool, demo);
        QFETCH(int, state);
        QFETCH(bool, expected);
        // A bare device carrying only detected info; the firmware is fixed at 6, so only the
        // columns of the data table can change canTest's answer.
        QDevice d;
        d.setDetectedInfo(DevInfo(family, model, 6, program, false));
        d.setProtocol(protocol);
        d.setDemo(demo);
        d.setConnectStatus(state);
        QCOMPARE(ConnectTester(&d).canTest(), expected);
    }

    void noDeviceCannotBeTested()
    {
        // With no device, test() returns NotRun without running anything, and the printer records
        // exactly one failed condition, "canTest()".
        ConnectTester t(nullptr);
        QVERIFY(!t.canTest());
        QCOMPARE(t.test(), ConnectTester::NotRun);
        QCOMPARE(m_printer->takeConditions(), QStringList{"canTest()"});
    }

    // Writes of 1 to 7 registers pass, the 8th fails: "Fail at n=8", and the
    // values written were the values read.
    void failsAtEight()
    {
        SimRig rig(T, 210, 10, 12);
        // Threshold 8: writes of 1 to 7 registers are accepted, and the 8-register write is the
        // first one refused.
        auto from = std::make_shared<std::atomic<int>>(8);
        refuseWritesFrom(rig.sim, from);
        ConnectTester t(&rig.dev);
        QStringList labels;
        QTimer watch;
        // A zero-interval timer still fires inside the modal loop of the progress window, so it
        // collects each distinct label shown. There are 21 steps, one read and twenty writes, and
        // a write of n registers is step n+1: n=8 is step 9, and step 10 never appears.
        QObject::connect(&watch, &QTimer::timeout, [&labels]() {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *p = qobject_cast<QProgressDialog *>(w);
                if (p && p->isVisible() && !labels.contains(p->labelText()))
                    labels << p->labelText();
            }
        });
        watch.start(0);
        QCOMPARE(t.test(), ConnectTester::WriteFailed);
        watch.stop();
        QCOMPARE(t.failedAt(), 8);
        QCOMPARE(writeSizes(rig.sim), range(1, 7));
        // Only writes that start at kFirst are checked, register by register: register 104
        // (kFirst+3) must carry 1104.
        for (const auto &w : rig.sim.writes()) {
            for (int i = 0; w.start == kFirst && i < w.values.size(); ++i)
                QCOMPARE(int(w.values[i]), 1000 + kFirst + i);
        }
        const QString log = logText(rig.dev.portLog()->filePath());
        // Exactly one failure line, ending in CRLF, and no success line beside it.
        QCOMPARE(log.count(QStringLiteral("Fail at n=")), 1);
        QVERIFY(log.contains(QStringLiteral("Fail at n=8\r\n")));
        QVERIFY(!log.contains(QStringLiteral("No fails occured")));
        QVERIFY(labels.contains(QStringLiteral("Шаг 1 из 21: Чтение")));
        QVERIFY(labels.contains(QStringLiteral("Шаг 9 из 21: Запись")));
        QVERIFY(!labels.contains(QStringLiteral("Шаг 10 из 21: Запись")));
        // Polled, because the progress window may close only after pending events are handled.
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // Every write passes: one "No fails occured", the registers unchanged.
    void allPass()
    {
        SimRig rig(T, 210, 10, 12);
        ConnectTester t(&rig.dev);
        QCOMPARE(t.test(), ConnectTester::Passed);
        QCOMPARE(t.failedAt(), 0);
        // All twenty sizes are taken, and each register in the block still holds 1000 plus its
        // address: the writes put back what was read.
        QCOMPARE(writeSizes(rig.sim), range(1, 20));
        for (int r = kFirst; r < kFirst + ConnectTester::blockSize; ++r)
            QCOMPARE(int(rig.sim.holding(quint16(r))), 1000 + r);
        const QString log = logText(rig.dev.portLog()->filePath());
        QCOMPARE(log.count(QStringLiteral("No fails occured")), 1);
        QVERIFY(!log.contains(QStringLiteral("Fail at n=")));
    }

    // The read fails: nothing is written and nothing logged.
    void readFails()
    {
        SimRig rig(T, 210, 10, 12);
        // Register 106 is removed from the middle of the block, so the read of the block fails
        // before any write.
        rig.sim.removeHolding(kFirst + 5);
        ConnectTester t(&rig.dev);
        QCOMPARE(t.test(), ConnectTester::ReadFailed);
        QCOMPARE(writeSizes(rig.sim), QList<int>());
        const QString log = logText(rig.dev.portLog()->filePath());
        QVERIFY(!log.contains(QStringLiteral("No fails occured")));
        QVERIFY(!log.contains(QStringLiteral("Fail at n=")));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The main window's command: the action follows canTest, and the closing
    // message tells whether the test passed.
    void mainWindowMessage()
    {
        MbSimBus bus;
        QVERIFY(bus.isValid());
        // 100 is above the largest write of 20, so the first run from the main window passes.
        auto from = std::make_shared<std::atomic<int>>(100);
        MbSimDevice &sim = bus.addDevice(1, 210, 10, 12);
        // Registers 17 to 299 that the simulator lacks get their own address as value, so that
        // reads in this range find a register.
        for (int r = 17; r < 300; ++r) {
            if (!sim.hasHolding(quint16(r)))
                sim.setHolding(quint16(r), quint16(r));
        }
        refuseWritesFrom(sim, from);
        QVERIFY(saveBusDevice(bus, QStringLiteral("A")));
        ModalRecorder rec;
        rec.no();
        std::unique_ptr<MainWindow> w(new MainWindow);
        QAction *action = ActionsCloud::instance()->action(ActionsCloud::TestConnection);
        // The action is disabled before connecting, but test() can still be called directly; it
        // then warns that the check was not run.
        QVERIFY(!action->isEnabled());
        w->test();
        QCOMPARE(rec.requests.last().kind, ModalBoxes::Warning);
        QVERIFY(rec.lastText().contains(QStringLiteral("не выполнялась")));

        w->onConnect();
        QVERIFY(w->currentDevice()->isOK());
        QVERIFY(action->isEnabled());
        w->test();
        QCOMPARE(rec.requests.last().kind, ModalBoxes::Information);
        QCOMPARE(rec.lastText(), QStringLiteral("Спасибо, проверка завершена"));

        *from = 8;
        w->test();
        QCOMPARE(rec.requests.last().kind, ModalBoxes::Warning);
        QCOMPARE(rec.lastText(), QStringLiteral("Проверка соединения не пройдена: сбой при записи 8 регистров "
                                                "(n=8), подробности в журнале порта"));
        QVERIFY(!rec.lastText().contains(QStringLiteral("Спасибо")));
        // The window is closed and its hiding awaited before it is destroyed; the printer is
        // checked for asserts only after that.
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        w.reset();
        QCOMPARE(m_printer->asserts(), 0);
    }
};

int main(int argc, char *argv[])
{
    // Runs the test object under the application class App.
    return execUnderApp<App, TestConnectTester>(argc, argv);
}

#include "tst_connecttester.moc"
