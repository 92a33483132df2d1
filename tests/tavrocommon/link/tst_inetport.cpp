// The TCP port against the simulated device behind a server on 127.0.0.1.

#include "fixtures/mbsimline.h"
#include "fixtures/portprobe.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"

#include "tavrocommon/link/inetport.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QThread>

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
        while (port.isOpen() && t.elapsed() < 10000)
            port.waitForReadyRead(20);
        QVERIFY(!port.isOpen());
        QCOMPARE(mbframe::registers(exchange(&port, mbframe::readHolding(5, 40, 1), 7)), QVector<quint16>({7}));
        QVERIFY(log.has(QStringLiteral("требуется переоткрытие TCP-соединения")));
        QCOMPARE(server.acceptedCount(), 2);

        port.free();
        port.close();
        QVERIFY(log.has(QStringLiteral("закрываем соединение")));
    }

    void refusedConnection()
    {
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

    void errorLine_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("expected");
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

QTEST_GUILESS_MAIN(TestInetPort)
#include "tst_inetport.moc"
