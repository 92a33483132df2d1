// The main window's close button pressed while a device is connecting, on a
// real X server (a private Xvfb) with the request sent as a window manager
// sends it: Qt alone drops it, since the connect's modal progress window
// blocks the main window. The window must close once the connect has ended.

#include "fixtures/mbsimbus.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/savedbusdevice.h"

#include "tavroplus/app.h"
#include "tavroplus/mainwindow.h"
#include "tavroplus/newdevicedialog.h"
#include "tavroplus/qdeviceview.h"

#include "tavrocommon/device/devlistprovider.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/devprotocol.h"

#include "guiTools/smartsettings.h"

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
private slots:
    void closeButtonWhileConnecting()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X server to play the window manager on");
#ifdef TAVRO_HAVE_XCB
        PortTestDir dir;
        QVERIFY(dir.enter());
        dir.holdSettings();
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), false);
        RecordingPrinter printer;
        MbSimBus bus;
        QVERIFY(bus.isValid());
        bus.addDevice(1, 210, 10, 12).setReplyDelay(150);
        QVERIFY(saveBusDevice(bus));
        ModalRecorder rec;
        rec.no(); // connect all? no
        std::unique_ptr<MainWindow> w(new MainWindow);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QDevice *d = w->deviceView()->deviceAt(0);

        bool pressed = false, closingWhileConnecting = false;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, [&] {
            if (!pressed && QApplication::activeModalWidget()) {
                pressed = pressCloseButton(w->winId());
            }
            if (w->isClosing() && d->connectStatus() == QDevice::Connecting)
                closingWhileConnecting = true;
        });
        watch.start();
        w->onConnect();
        watch.stop();
        QVERIFY(pressed);
        QVERIFY(closingWhileConnecting);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        QVERIFY(w->allDisconnected());
        QCOMPARE(printer.asserts(), 0);
        w.reset();
        QDir::setCurrent(QDir::tempPath());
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
