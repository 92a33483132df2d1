// The TCP port against the simulated device behind a server on 127.0.0.1.

#include "fixtures/mbsimline.h"
#include "fixtures/portprobe.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"

#include "tavrocommon/link/inetport.h"
#include "tavrocommon/link/quitableprogressdialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// A listener on 127.0.0.1 whose accept queue is full and never served: the
// kernel drops further connection attempts, so a connect to it neither
// succeeds nor is refused, as with a host that does not answer.
class FullBacklog {
public:
    // Binds a loopback listener with backlog 0 to a kernel-chosen port, then fills its queue with
    // non-blocking connects. If any setup call fails it returns early with port() 0 and isFull()
    // false, which QVERIFY(host.isFull()) in the test catches.
    FullBacklog()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Port 0 in this zeroed address lets bind pick a free port; getsockname later overwrites
        // the same struct, so the connects below target the bound port. getsockname also updates
        // len, so len must start as the buffer size.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::listen(m_listen, 0) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        // Connect until one attempt stays pending: the queue is full.
        for (int i = 0; i < 8 && !m_full; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            m_clients.push_back(c);
            (void)::connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a);
            pollfd p{c, POLLOUT, 0};
            // poll returns 0 only when the socket is not writable within 300 ms, meaning the
            // connect is still pending, and that ends the loop.
            m_full = ::poll(&p, 1, 300) == 0;
        }
    }
    ~FullBacklog()
    {
        for (int c : m_clients)
            ::close(c);
        if (m_listen >= 0)
            ::close(m_listen);
    }
    bool isFull() const { return m_full; }
    quint16 port() const { return m_port; }

private:
    int m_listen = -1;
    quint16 m_port = 0;
    bool m_full = false;
    std::vector<int> m_clients;
};

// Counts the paint events of progress windows.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Installed on the application, it sees every object's events; returning false still lets each
    // paint reach its widget.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && qobject_cast<QuitableProgressDialog *>(o))
            ++paints;
        return false;
    }
};

} // namespace

class TestInetPort : public QObject {
    Q_OBJECT

private:
    PortTestDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.enter()); }

    // Read, write, the peer dropping the connection and the next write
    // reconnecting by itself.
    void exchangeAndReconnect()
    {
        MbSimTcp server(5);
        QVERIFY(server.isValid());
        {
            // The braces scope the lock, so it is released before the port starts talking to the
            // server.
            auto l = server.lock();
            server.device().setNeedsUnlock(false);
            server.device().setHoldingRange(40, {7, 8, 9});
        }
        InetPort port(tcpLine(server.port()));
        LogCatcher log(port.log());
        QVERIFY(port.open(false));
        QVERIFY(port.isOpen());
        QVERIFY(log.has(QStringLiteral("устанавливаем соединение с 127.0.0.1:%1...").arg(server.port())));
        QVERIFY(log.has(QStringLiteral("соединение установлено")));
        QVERIFY(port.attach(QThread::currentThread(), SerialSettings::withRate(19200)));

        // 11 is the expected reply length: 5 bytes for address, function, byte count and CRC, plus
        // 2 per register, and there are 3 registers here. The same rule gives 7 for one register
        // below; a write-multiple reply is 8 bytes.
        QCOMPARE(mbframe::registers(exchange(&port, mbframe::readHolding(5, 40, 3), 11)),
                 QVector<quint16>({7, 8, 9}));
        QVERIFY(mbframe::crcOk(exchange(&port, mbframe::writeMultiple(5, 41, {0x4242, 0x0102}), 8)));
        {
            auto l = server.lock();
            QCOMPARE(server.device().holding(41), quint16(0x4242));
            QCOMPARE(server.device().holding(42), quint16(0x0102));
        }

        server.dropClient();
        QElapsedTimer t;
        t.start();
        // Nothing is sent here. Waiting for data only gives the port a chance to notice the close,
        // and the 10 s cap turns a missed close into a failed check instead of a hang.
        while (port.isOpen() && t.elapsed() < 10000)
            port.waitForReadyRead(20);
        QVERIFY(!port.isOpen());
        // This exchange must reopen the connection by itself; acceptedCount of 2 shows that the
        // server saw a second connection.
        QCOMPARE(mbframe::registers(exchange(&port, mbframe::readHolding(5, 40, 1), 7)), QVector<quint16>({7}));
        QVERIFY(log.has(QStringLiteral("требуется переоткрытие TCP-соединения")));
        QCOMPARE(server.acceptedCount(), 2);

        port.free();
        port.close();
        QVERIFY(log.has(QStringLiteral("закрываем соединение")));
    }

    void refusedConnection()
    {
        // Listening on an ephemeral port and then letting the server go out of scope leaves a
        // loopback port with no listener. The connect is then refused rather than left pending.
        quint16 free;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            free = probe.serverPort();
        }
        RecordingPrinter rec;
        InetPort port(tcpLine(free));
        LogCatcher log(port.log());
        QElapsedTimer t;
        t.start();
        QVERIFY(!port.open(true));
        QVERIFY(t.elapsed() < 3000); // the short wait of a loopback target
        QCOMPARE(rec.last().text, QStringLiteral("Не удалось соединиться с 127.0.0.1:%1").arg(free));
        QVERIFY(log.has(QStringLiteral("соединиться не удалось")));
        QVERIFY(log.has(QStringLiteral("ошибка соединения 0x00: "))); // refused, logged by the slot
        QVERIFY(!port.isOpen());
        // A write on the dead line tries once more and sends nothing.
        rec.clear();
        QCOMPARE(port.write(mbframe::readHolding(1, 0, 1)), 0);
        QVERIFY(log.has(QStringLiteral("требуется переоткрытие TCP-соединения")));
        QVERIFY(!port.waitForReadyRead(5));
    }

    // Connecting to a host that does not answer: the window keeps being
    // drawn and the program's timers keep running while the connect waits.
    void silentHostKeepsWindowAlive()
    {
        FullBacklog host;
        QVERIFY(host.isFull());
        RecordingPrinter rec;
        InetPort port(tcpLine(host.port()));
        PaintCounter counter;
        qApp->installEventFilter(&counter);
        QElapsedTimer sinceOpen;
        int lateTicks = 0;
        QTimer ticker;
        // open() is synchronous, so this slot can only run while open() spins an event loop.
        // Counting only ticks 100 ms or more after the start shows that timers were still served
        // well into the wait. The screenshot is saved once, on the first such tick, if a modal
        // window is up.
        connect(&ticker, &QTimer::timeout, [&] {
            if (sinceOpen.elapsed() >= 100)
                ++lateTicks;
            if (QWidget *w = QApplication::activeModalWidget())
                if (lateTicks == 1)
                    saveScreenshot(w, QStringLiteral("tcp_connect_wait"));
        });
        ticker.start(10);
        sinceOpen.start();
        QVERIFY(!port.open(true));
        // The filter is removed before counter goes out of scope; otherwise the application would
        // keep a pointer to a destroyed filter.
        qApp->removeEventFilter(&counter);
        qInfo("while connecting: %d paints of the progress window, %d timer ticks after 100 ms", counter.paints,
              lateTicks);
        QVERIFY(counter.paints > 0);
        QVERIFY(lateTicks > 0);
        QCOMPARE(rec.last().text, QStringLiteral("Не удалось соединиться с 127.0.0.1:%1").arg(host.port()));
        QVERIFY(!port.isOpen());
    }

    void errorLine_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("expected");
        // The code is written as two uppercase hex digits after 0x: 13 becomes 0x0D and 26 becomes
        // 0x1A.
        QTest::newRow("1") << 1 << "ошибка соединения 0x01: text";
        QTest::newRow("13") << 13 << "ошибка соединения 0x0D: text";
        QTest::newRow("26") << 26 << "ошибка соединения 0x1A: text";
    }
    void errorLine()
    {
        QFETCH(int, error);
        QFETCH(QString, expected);
        QCOMPARE(InetPort::errorLine(error, QStringLiteral("text")), expected);
    }
};

QTEST_MAIN(TestInetPort)
#include "tst_inetport.moc"
