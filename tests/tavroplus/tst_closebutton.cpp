// The main window's close button pressed while a device operation shows its
// modal progress window, on a real X server (a private Xvfb) with the request
// sent as a window manager sends it: Qt alone drops it, since the progress
// window blocks the main window. The request is held until the operation has
// ended, which runs as if nobody had asked; then the window closes. Pressed
// after a group operation, the window closes too, with every device the
// operation connected disconnected, pages or not.

#include "fixtures/mbsimbus.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/savedbusdevice.h"
#include "fixtures/screenshot.h"
#include "fixtures/simloopimage.h"
#include "fixtures/simprofiles.h"

#include "tavroplus/app.h"
#include "tavroplus/closerequestfilter.h"
#include "tavroplus/groupoperationdlg.h"
#include "tavroplus/mainwindow.h"
#include "tavroplus/pages/dataarea.h"
#include "tavroplus/pages/modegb.h"
#include "tavroplus/qdeviceview.h"
#include "tavroplus/selectgroupoperationdlg.h"

#include "tavrogroup/clusterwidget.h"
#include "tavrogroup/tdevice.h"

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/unlockword.h"

#include "guiTools/smallclasses.h"
#include "guiTools/smartsettings.h"

#include <QProgressDialog>
#include <QTimer>
#include <QtTest>

#include <memory>

#ifdef TAVRO_HAVE_XCB
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// Under the X server, Qt's D-Bus connection keeps a read buffer for the life
// of the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif

namespace {

#ifdef TAVRO_HAVE_XCB
pid_t g_xvfb = 0;

quint32 atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(qstrlen(name)), name), nullptr);
    const quint32 a = r ? r->atom : 0;
    std::free(r);
    return a;
}

// What a window manager sends when the title bar's close button is pressed.
bool pressCloseButton(WId window)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_client_message_event_t ev = {};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(window);
    ev.type = atom(c, "WM_PROTOCOLS");
    ev.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, so that the request has reached the server before we go.
    xcb_generic_error_t *err = xcb_request_check(
        c, xcb_send_event_checked(c, 0, ev.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev)));
    const bool sent = !err;
    std::free(err);
    xcb_disconnect(c);
    return sent;
}

// Starts a private X server and points DISPLAY at it; false when there is
// none to start.
bool startXvfb()
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    g_xvfb = fork();
    if (g_xvfb == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM); // gone with the test, however it ends
        close(fds[0]);
        // Holds none of the test's output pipes, which its runner waits on.
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        const QByteArray fd = QByteArray::number(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "-screen", "0", "1366x768x24",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    QByteArray number;
    char ch = 0;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n')
        number += ch;
    close(fds[0]);
    if (g_xvfb < 0 || number.isEmpty())
        return false;
    qputenv("DISPLAY", ":" + number);
    return true;
}
#endif

void stopXvfb()
{
#ifdef TAVRO_HAVE_XCB
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
    }
#endif
}

} // namespace

class TestCloseButton : public QObject {
    Q_OBJECT
    std::unique_ptr<PortTestDir> m_dir;
    std::unique_ptr<RecordingPrinter> m_printer;

private slots:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X server to play the window manager on");
        m_dir.reset(new PortTestDir);
        QVERIFY(m_dir->enter());
        m_dir->holdSettings();
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), false);
        m_printer.reset(new RecordingPrinter);
    }
    void cleanup()
    {
        if (m_printer)
            QCOMPARE(m_printer->asserts(), 0);
        m_printer.reset();
        QDir::setCurrent(QDir::tempPath());
        m_dir.reset();
    }

    // Pressed while the device connects: the connect runs to its end (the
    // window does not start closing under it), then the window closes.
    void closeButtonWhileConnecting()
    {
#ifdef TAVRO_HAVE_XCB
        MbSimBus bus;
        QVERIFY(bus.isValid());
        bus.addDevice(1, 210, 10, 12).setReplyDelay(150);
        QVERIFY(saveBusDevice(bus));
        ModalRecorder rec;
        rec.no(); // connect all? no
        std::unique_ptr<MainWindow> w(new MainWindow);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QDevice *d = w->deviceView()->deviceAt(0);
        auto *filter = w->findChild<CloseRequestFilter *>();
        QVERIFY(filter);

        bool pressed = false, held = false, closingWhileConnecting = false;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, [&] {
            if (!pressed && QApplication::activeModalWidget())
                pressed = pressCloseButton(w->winId());
            if (d->connectStatus() == QDevice::Connecting) {
                held = held || filter->isHolding();
                closingWhileConnecting = closingWhileConnecting || w->isClosing();
            }
        });
        watch.start();
        w->onConnect();
        watch.stop();
        QVERIFY(pressed);
        QVERIFY(!closingWhileConnecting);
        QCOMPARE(d->connectStatus(), int(QDevice::Connected));
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        QVERIFY(w->allDisconnected());
        QVERIFY(held && !filter->isHolding());
#endif
    }

    // "Режим" set to off by a group operation on two Tavro 210s on one line
    // (program 22: two hot-water loops), both disconnected before: the close
    // button pressed while the first device is worked on, or after the
    // operation. Both devices take the values either way, and the window
    // closes with every device disconnected, also "Котельная Б", which never
    // had a page.
    void closeButtonAndGroupOperation_data()
    {
        QTest::addColumn<bool>("duringOperation");
        QTest::newRow("pressed while a device is worked on") << true;
        QTest::newRow("pressed after the operation") << false;
    }
    void closeButtonAndGroupOperation()
    {
#ifdef TAVRO_HAVE_XCB
        QFETCH(bool, duringOperation);
        MbSimBus bus;
        QVERIFY(bus.isValid());
        for (quint8 id : {1, 2}) {
            MbSimDevice &sim = bus.addDevice(id, 210, 10, 22);
            SimProfile profile;
            profile.family = DevInfo::Tavro;
            profile.model = 210;
            profile.firmware = 10;
            profile.program = 22;
            applyProfile(sim, profile, modbusUnlockWord()); // every loop record readable
            for (int loop : {0, 1})
                SimLoopImage::setMb(sim, 210, 3, loop, {255});
            sim.setReplyDelay(10);
        }
        QVERIFY(saveBusDevices(bus, {1, 2}, {QStringLiteral("Котельная А"), QStringLiteral("Котельная Б")}));
        ModalRecorder rec;
        rec.no();                         // connect all? no
        rec.choose(QStringLiteral("Да")); // the targets confirmed
        std::unique_ptr<MainWindow> w(new MainWindow);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto *filter = w->findChild<CloseRequestFilter *>();
        QVERIFY(filter);
        QList<tDevice> rows;
        for (int i = 0; i < 2; ++i)
            rows << tDevice(w->deviceView()->deviceAt(i), i + 1, AttributeValues());

        // The user: the first operation ("Режим") chosen, the mode set to
        // off, OK; the close button pressed at the first progress window.
        bool chosen = false, edited = false, pressed = false, held = false, closingWhileRunning = false;
        QTimer user;
        user.setInterval(5);
        connect(&user, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *select = qobject_cast<SelectGroupOperationDlg *>(modal)) {
                if (!chosen)
                    chosen = QMetaObject::invokeMethod(select, "onOk", Qt::QueuedConnection);
            } else if (auto *dlg = qobject_cast<GroupOperationDlg *>(modal)) {
                if (!edited) {
                    qobject_cast<ModeGB *>(dlg->box())->modeCombo()->setCurrentData(0);
                    edited = QMetaObject::invokeMethod(dlg, "onOk", Qt::QueuedConnection);
                }
            } else if (duringOperation && !pressed && qobject_cast<QProgressDialog *>(modal)) {
                pressed = pressCloseButton(w->winId());
            }
            if (filter->isHolding() && !held) {
                held = true;
                if (qobject_cast<QProgressDialog *>(modal))
                    saveScreenshot(modal, QStringLiteral("closebutton_held_during_group_operation"));
            }
            closingWhileRunning = closingWhileRunning || (w->isClosing() && w->findChild<GroupOperationDlg *>());
        });
        user.start();
        emit w->clusterWidget()->groupOperationRequested(1, rows);
        user.stop();
        QVERIFY(chosen && edited);
        QCOMPARE(pressed, duringOperation);
        QVERIFY(!closingWhileRunning);
        QCOMPARE(rec.lastText(), QStringLiteral("Все изменения успешно сохранены"));
        for (int i : {0, 1}) {
            for (int loop : {0, 1})
                QCOMPARE(SimLoopImage::mb(bus.device(i), 210, 3, loop, 1), QVector<quint16>{0});
        }
        QDevice *b = w->deviceView()->deviceAt(1);
        QVERIFY(w->dataArea()->pages(b).isEmpty());
        if (!duringOperation) {
            QVERIFY(w->isVisible() && b->isOK());
            QVERIFY(pressCloseButton(w->winId()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        QVERIFY(w->allDisconnected());
        QVERIFY(!w->isClosing() && !filter->isHolding());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(held, duringOperation); // by the filter, not dropped by Qt
#endif
    }
};

int main(int argc, char *argv[])
{
#ifdef TAVRO_HAVE_XCB
    if (startXvfb()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QT_XCB_GL_INTEGRATION", "none"); // no GL driver: nothing here draws with it
    }
#endif
    int rc = 0;
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qgetenv("QT_QPA_PLATFORM") != "xcb")
            qputenv("QT_QPA_PLATFORM", "offscreen");
        App app(argc, argv);
        app.init();
        TestCloseButton t;
        rc = QTest::qExec(&t, argc, argv);
    }
    stopXvfb();
    return rc;
}
#include "tst_closebutton.moc"
