// The modem port against a fake Hayes modem on a pty.

#include "fixtures/fakemodem.h"
#include "fixtures/portprobe.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"

#include "tavrocommon/link/mdmport.h"
#include "tavrocommon/link/serilo.h"

#include <QFile>
#include <QTest>
#include <QThread>

namespace {

// The line every test here dials.
ConnectOptions dialLine(const QString &path, const QString &initStr = QString())
{
    // Every test dials the same number; only the device path and the optional init string vary.
    return modemLine(path, QStringLiteral("5551234"), initStr, QStringLiteral("modem"));
}

} // namespace

class TestMdmPort : public QObject {
    Q_OBJECT

private:
    PortTestDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.enter());
        m_dir.holdErrorLog();
    }

    // The rows fix the reply rules. The command echo may come before the answer, but an echo alone
    // does not match. The first line after the echo must match the pattern, so RING before OK
    // fails. Anything after a zero byte is ignored. CONNECT.* accepts a speed after CONNECT.
    void matches_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain OK") << QByteArray("\r\nOK\r\n") << "(OK|CONNECT.*)" << QByteArray("ATE0V1") << true;
        QTest::newRow("echo then OK") << QByteArray("ATE0V1\r\r\nOK\r\n") << "(OK|CONNECT.*)" << QByteArray("ATE0V1") << true;
        QTest::newRow("echo only") << QByteArray("ATE0V1\r") << "(OK|CONNECT.*)" << QByteArray("ATE0V1") << false;
        QTest::newRow("echo, connect") << QByteArray("ATD1\r\r\nCONNECT 9600\r\n") << "CONNECT.*" << QByteArray("ATD1") << true;
        QTest::newRow("error") << QByteArray("\r\nERROR\r\n") << "(OK|CONNECT.*)" << QByteArray("AT") << false;
        QTest::newRow("other text first") << QByteArray("RING\r\nOK\r\n") << "OK" << QByteArray("ATH") << false;
        QTest::newRow("text after zero") << QByteArray("OK\0junk", 7) << "OK" << QByteArray() << true;
    }
    void matches()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, pattern);
        QFETCH(QByteArray, command);
        QFETCH(bool, ok);
        QCOMPARE(MdmPort::matches(answer, pattern, command), ok);
    }

    // Init text is split at CRLF into commands, with no empty entry at the end. masked keeps
    // everything up to the = and replaces the rest with ****, in lower case too; a command without
    // = passes unchanged.
    void initCommands()
    {
        QCOMPARE(MdmPort::initCommands(QStringLiteral("AT&F\r\nAT+CBST=7,0,1\r\n")),
                 QList<QByteArray>({"AT&F", "AT+CBST=7,0,1"}));
        QCOMPARE(MdmPort::masked("AT+CPIN=1234"), QByteArray("AT+CPIN=****"));
        QCOMPARE(MdmPort::masked("AT+CPWD=\"SC\",\"1234\",\"8642\""), QByteArray("AT+CPWD=****"));
        QCOMPARE(MdmPort::masked("at+clck=\"SC\",0,\"1234\""), QByteArray("at+clck=****"));
        QCOMPARE(MdmPort::masked("AT&F"), QByteArray("AT&F"));
    }

    // Dial with the modem's echo on (factory setting) and off, a Modbus
    // exchange during the call, and the hang-up sequence. The SIM PIN of the
    // init string, nor the passwords of a PIN change and of the SIM lock,
    // reach a log.
    void callWithEcho_data()
    {
        QTest::addColumn<bool>("echo");
        QTest::newRow("echo on") << true;
        QTest::newRow("echo off") << false;
    }
    void callWithEcho()
    {
        QFETCH(bool, echo);
        // Each data row gets a fresh fake modem, so commands() holds only this call's commands.
        FakeModem modem;
        QVERIFY(modem.isValid());
        modem.setEcho(echo);
        {
            auto l = modem.lock();
            modem.device().setHoldingRange(0, {0x0102, 0x0304});
        }
        RecordingPrinter rec;
        MdmPort port(dialLine(modem.path(), QStringLiteral("AT+CPIN=4711\r\nAT+CPWD=\"SC\",\"4711\",\"8642\"\r\n"
                                                           "AT+CLCK=\"SC\",0,\"8642\"\r\nAT&C1\r\n")));
        LogCatcher log(port.log());
        LogCatcher mdm(port.modemLog());
        QVERIFY(port.open(true));
        // A successful dial sends nothing to the RecordingPrinter.
        QCOMPARE(rec.count(), 0);
        QCOMPARE(port.state(), MdmPort::Connected);
        // The expected order is ATE0V1 first, then each init line in the order given, then the
        // dial.
        QCOMPARE(modem.commands(), QStringList({"ATE0V1", "AT+CPIN=4711", "AT+CPWD=\"SC\",\"4711\",\"8642\"",
                                                "AT+CLCK=\"SC\",0,\"8642\"", "AT&C1", "ATD5551234"}));
        QVERIFY(mdm.has(QStringLiteral("Попытка дозвона 1 из 3...")));
        QVERIFY(mdm.has(QStringLiteral("Соединение установлено")));

        QVERIFY(port.attach(QThread::currentThread(), SerialSettings::withRate(19200)));
        QCOMPARE(mbframe::registers(exchange(&port, mbframe::readHolding(1, 0, 2), 9)),
                 QVector<quint16>({0x0102, 0x0304}));
        port.free();

        port.close();
        QCOMPARE(port.state(), MdmPort::Disconnected);
        QVERIFY(!port.comPort()->isOpen());
        // mid(6) skips the six commands of setup and dial. Closing must then add the escape
        // sequence and the hang-up, in that order.
        QCOMPARE(modem.commands().mid(6), QStringList({"+++", "ATH"}));
        const QStringList lines = mdm.lines();
        const int escape = lines.indexOf(QRegExp(QStringLiteral(".*Переходим в режим AT-команд\\.\\.\\.")));
        const int hang = lines.indexOf(QRegExp(QStringLiteral(".*Вешаем трубку\\.\\.\\.")));
        const int closing = lines.indexOf(QRegExp(QStringLiteral(".*Закрываем порт")));
        // indexOf returns -1 for a missing line, so escape >= 0 together with the strict chain
        // also proves that the other two lines were found, and in order.
        QVERIFY(escape >= 0 && escape < hang && hang < closing);

        // The PIN: not in the dialogue, not in the hex dumps, not in the
        // application log.
        for (const QString &l : mdm.lines() + log.lines()) {
            QVERIFY2(!l.contains(QLatin1String("4711")), qPrintable(l));
            QVERIFY2(!l.contains(QLatin1String("34 37 31 31")), qPrintable(l));
            QVERIFY2(!l.contains(QLatin1String("8642")), qPrintable(l));
            QVERIFY2(!l.contains(QLatin1String("38 36 34 32")), qPrintable(l));
        }
        QVERIFY(mdm.has(QStringLiteral("отправляем: AT+CPIN=****")));
        QVERIFY(mdm.has(QStringLiteral("отправляем: AT+CPWD=****")));
        QVERIFY(mdm.has(QStringLiteral("отправляем: AT+CLCK=****")));
        // The application log is read from the file geh::ErrorHandler writes; the command must
        // appear there masked as well.
        QFile app(geh::ErrorHandler::instance()->logFileName());
        QVERIFY(app.open(QIODevice::ReadOnly));
        const QByteArray appLog = app.readAll();
        QVERIFY(appLog.contains("-- Executing command AT+CPIN=****"));
        QVERIFY(!appLog.contains("4711"));
        QVERIFY(!appLog.contains("8642"));
    }

    void threeFailedDials()
    {
        FakeModem modem;
        // Every dial gets BUSY, so all three attempts fail and each logs that the expected answer
        // did not come. The port then ends closed, and the printer gets a message naming the
        // device path.
        modem.setDialResult(QStringLiteral("BUSY"));
        RecordingPrinter rec;
        MdmPort port(dialLine(modem.path()));
        LogCatcher mdm(port.modemLog());
        QVERIFY(!port.open(true));
        QCOMPARE(port.state(), MdmPort::Disconnected);
        QVERIFY(!port.comPort()->isOpen());
        QCOMPARE(modem.commands().count(QStringLiteral("ATD5551234")), 3);
        QCOMPARE(mdm.count(QStringLiteral("Попытка дозвона")), 3);
        QCOMPARE(mdm.count(QStringLiteral("Не пришел ожидаемый ответ")), 3);
        QVERIFY(mdm.has(QStringLiteral("Дозвониться не удалось")));
        QCOMPARE(rec.last().text,
                 QStringLiteral("Не удалось установить соединение через модем (порт %1)").arg(modem.path()));
    }

    void initCommandFails()
    {
        FakeModem modem;
        // The failing init command must stop the setup before any dial is sent.
        modem.setFailing(QStringLiteral("AT&X"));
        RecordingPrinter rec;
        MdmPort port(dialLine(modem.path(), QStringLiteral("AT&X")));
        LogCatcher mdm(port.modemLog());
        QVERIFY(!port.open(true));
        QVERIFY(mdm.has(QStringLiteral("Не удалось инициализировать модем")));
        QVERIFY(!modem.commands().contains(QStringLiteral("ATD5551234")));
        QCOMPARE(port.state(), MdmPort::Disconnected);
    }

    // "NO CARRIER" on the tail of a reply, in the middle of an exchange.
    void carrierLostMidExchange()
    {
        FakeModem modem;
        {
            auto l = modem.lock();
            modem.device().setHolding(0, 1);
        }
        MdmPort port(dialLine(modem.path()));
        LogCatcher mdm(port.modemLog());
        QVERIFY(port.open(true));
        QVERIFY(port.attach(QThread::currentThread(), SerialSettings::withRate(19200)));
        // The carrier drop rides on the reply to this request. The exchange, limited to 1000 ms,
        // gets nothing usable, and the port must notice the drop by itself.
        modem.dropCarrierAfterNextReply();
        const QByteArray reply = exchange(&port, mbframe::readHolding(1, 0, 1), 7, 1000);
        QVERIFY(reply.isEmpty());
        QVERIFY(mdm.has(QStringLiteral("Обнаружен разрыв связи (NO CARRIER)")));
        QCOMPARE(port.state(), MdmPort::Disconnected);
        QVERIFY(!port.isOpen());
        // After the drop, writes send 0 bytes and nothing becomes readable; free() still releases
        // the hold taken by attach().
        QCOMPARE(port.write(mbframe::readHolding(1, 0, 1)), 0);
        QVERIFY(!port.waitForReadyRead(10));
        port.free();
        // No hang-up was tried on the dead line.
        QVERIFY(!modem.commands().contains(QStringLiteral("ATH")));
    }
};

QTEST_GUILESS_MAIN(TestMdmPort)
#include "tst_mdmport.moc"
