// The run-time loaded serial-port library on its own: the exports, the
// framing codes as they reach the line, and bytes both ways over a pty.

#include "fixtures/ptypeer.h"
#include "serilo/seriloport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QTest>

#include <termios.h>

#include <chrono>
#include <thread>

class TestSeriloLib : public QObject {
    Q_OBJECT

private:
    QLibrary m_lib;
    SeriloCreatePortFn m_create = nullptr;

    SeriloPort *makePort(const QString &path)
    {
        SeriloPort *p = nullptr;
        m_create("app.log", 0, &p);
        if (p)
            p->setPortName(path.toLocal8Bit().constData());
        return p;
    }

private slots:
    void initTestCase()
    {
        m_lib.setFileName(QCoreApplication::applicationDirPath() + "/libserilo.so");
        QVERIFY2(m_lib.load(), qPrintable(m_lib.errorString()));
        auto version = reinterpret_cast<SeriloVersionFn>(m_lib.resolve("version"));
        QVERIFY(version);
        QCOMPARE(version(), SERILO_VERSION);
        m_create = reinterpret_cast<SeriloCreatePortFn>(m_lib.resolve("createPort"));
        QVERIFY(m_create);
    }

    void openFailsOnMissingOrNonSerialPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << "/dev/does-not-exist-serial";
        QTest::newRow("not a tty") << "/dev/null";
        QTest::newRow("empty") << "";
    }
    void openFailsOnMissingOrNonSerialPath()
    {
        QFETCH(QString, path);
        SeriloPort *p = makePort(path);
        QVERIFY(p);
        QVERIFY(!p->open());
        QVERIFY(!p->isOpen());
        QVERIFY(qstrlen(p->lastError()) > 0);
        p->release();
    }

    // Win32 codes as stored in the serial settings -> termios flags.
    void setupAppliesFraming_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("parity");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint>("speed");
        QTest::addColumn<uint>("cflags"); // expected CSIZE|CSTOPB|PARENB|PARODD|CMSPAR
        QTest::newRow("9600 8N1") << 9600 << 8 << 0 << 0 << true << uint(B9600) << uint(CS8);
        QTest::newRow("19200 8N2") << 19200 << 8 << 2 << 0 << true << uint(B19200) << uint(CS8 | CSTOPB);
        QTest::newRow("115200 7O1") << 115200 << 7 << 0 << 1 << true << uint(B115200) << uint(CS7 | PARENB | PARODD);
        QTest::newRow("4800 8E1") << 4800 << 8 << 0 << 2 << true << uint(B4800) << uint(CS8 | PARENB);
        QTest::newRow("mark") << 9600 << 8 << 0 << 3 << true << uint(B9600) << uint(CS8 | PARENB | PARODD | CMSPAR);
        QTest::newRow("space") << 9600 << 8 << 0 << 4 << true << uint(B9600) << uint(CS8 | PARENB | CMSPAR);
        QTest::newRow("1.5 stop bits") << 9600 << 8 << 1 << 0 << false << 0u << 0u;
        QTest::newRow("odd speed") << 12345 << 8 << 0 << 0 << false << 0u << 0u;
        QTest::newRow("9 data bits") << 9600 << 9 << 0 << 0 << false << 0u << 0u;
        QTest::newRow("parity 5") << 9600 << 8 << 0 << 5 << false << 0u << 0u;
    }
    void setupAppliesFraming()
    {
        QFETCH(int, rate);
        QFETCH(int, dataBits);
        QFETCH(int, stopBits);
        QFETCH(int, parity);
        QFETCH(bool, ok);
        QFETCH(uint, speed);
        QFETCH(uint, cflags);
        PtyPeer line;
        QVERIFY(line.isValid());
        SeriloPort *p = makePort(line.slavePath());
        QVERIFY(p->open());
        // Start from a known framing so that a failed setup shows as "unchanged".
        QVERIFY(p->setup(2400, 8, 0, 0));
        QCOMPARE(p->setup(rate, dataBits, stopBits, parity), ok);
        termios t;
        QCOMPARE(tcgetattr(line.slaveFd(), &t), 0);
        // A pty's driver forces CS8 and clears PARENB; the other framing
        // flags stay, and parity checking on input (INPCK) stands for PARENB.
        const tcflag_t mask = CSTOPB | PARODD | CMSPAR;
        if (ok) {
            QCOMPARE(uint(cfgetospeed(&t)), speed);
            QCOMPARE(uint(cfgetispeed(&t)), speed);
            QCOMPARE(uint(t.c_cflag & mask), cflags & mask);
            QCOMPARE(bool(t.c_iflag & INPCK), bool(cflags & PARENB));
        } else {
            QCOMPARE(uint(cfgetospeed(&t)), uint(B2400));
            QCOMPARE(uint(t.c_cflag & mask), 0u); // 2400 8N1 as set first
            QVERIFY(qstrlen(p->lastError()) > 0);
        }
        p->release();
    }

    void bytesBothWays()
    {
        PtyPeer line;
        line.start();
        SeriloPort *p = makePort(line.slavePath());
        QVERIFY(p->open());
        QCOMPARE(QByteArray(p->portName()), line.slavePath().toLocal8Bit());
        QVERIFY(p->setup(115200, 8, 2, 0));

        // Every byte value, more than one read buffer's worth.
        QByteArray out;
        for (int i = 0; i < 5000; ++i)
            out.append(char(i * 7));
        QCOMPARE(p->write(out.constData(), out.size()), out.size());
        QVERIFY(line.waitForBytes(out.size(), 10000));
        QCOMPARE(line.takeReceived(), out);

        char c;
        QVERIFY(!p->read(&c)); // nothing waiting: no block, false
        const QByteArray in = QByteArray::fromHex("0103020007f9864400ff");
        QVERIFY(line.write(in));
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < in.size() && t.elapsed() < 10000) {
            if (p->read(&c))
                got.append(c);
            else
                QTest::qWait(1);
        }
        QCOMPARE(got, in);

        p->close();
        QVERIFY(!p->isOpen());
        QCOMPARE(p->write("x", 1), 0);
        QVERIFY(!p->read(&c));
        // Reopens on the same name.
        QVERIFY(p->open());
        QVERIFY(p->isOpen());
        p->release();
    }

    // The wait of version 4: wakes with the first byte, times out on a quiet
    // line, and refuses a line that cannot be waited on instead of spinning.
    void waitReadable()
    {
        SeriloPort *p = nullptr;
        {
            PtyPeer line;
            line.start();
            p = makePort(line.slavePath());
            QCOMPARE(p->waitReadable(10), -1); // not open yet
            QVERIFY(p->open());
            QVERIFY(p->setup(115200, 8, 2, 0));

            QElapsedTimer t;
            t.start();
            QCOMPARE(p->waitReadable(50), 0);
            QVERIFY(t.elapsed() >= 45);

            // Bytes that come while it waits end the wait; they are read after.
            std::thread writer([&line] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                line.write(QByteArray("\x01\x02", 2));
            });
            QCOMPARE(p->waitReadable(5000), 1);
            writer.join();
            char c;
            QVERIFY(p->read(&c));
            QCOMPARE(c, '\x01');
            // A byte already taken from the line but not yet read counts too.
            QCOMPARE(p->waitReadable(0), 1);
            QVERIFY(p->read(&c));
            QCOMPARE(c, '\x02');
            QCOMPARE(p->waitReadable(0), 0);
        }
        // The far end is gone: the line hangs up, and the wait says so at
        // once rather than blocking or reporting a byte.
        QCOMPARE(p->waitReadable(2000), -1);
        p->close();
        QCOMPARE(p->waitReadable(10), -1);
        p->release();
    }
};

QTEST_GUILESS_MAIN(TestSeriloLib)
#include "tst_serilolib.moc"
