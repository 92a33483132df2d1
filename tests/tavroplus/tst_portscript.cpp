// Port-script mode against libmodbus as the device: how lines become frames,
// the CRC rule, the verdict lines in the port log and the exit codes.

#include "fixtures/libmodbus/mbrtuserver.h"
#include "fixtures/mbsimdevice.h"
#include "fixtures/portsetup.h"

#include "tavrocommon/link/portlog.h"
#include "tavroplus/portscript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTextCodec>

class TestPortScript : public QObject {
    Q_OBJECT

private:
    PortTestDir m_dir;

    QString writeScript(const QString &name, const QByteArray &text)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(text);
        return path;
    }

    // The port's log for the device path, as text.
    static QString portLog(const QString &device)
    {
        QFile f(PortLog(device).filePath());
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QTextCodec::codecForName("Windows-1251")->toUnicode(f.readAll());
    }

    static QByteArray frame(const char *hex) { return MbSimDevice::withCrc(QByteArray::fromHex(hex)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.enter());
        m_dir.holdSettings();
    }

    void framesFromLines()
    {
        MbRtuServer server(1, 19200, 'N', 2);
        QVERIFY(server.isValid());
        server.setHolding(0, 0x0A0B);
        server.setHolding(1, 0x0C0D);
        const QByteArray withCrc = frame("010600051234").toHex(' ');
        const QByteArray script = server.clientPath().toLatin1() + "\n"
            "# a read split by a comment line\n"
            "01 03\n"
            "; the comment does not end the frame\n"
            "  00 00   00 02  \n"
            "\n"
            + withCrc + "\n"          // already carries its CRC: sent unchanged
            "\n\n\n"                  // several empty lines send nothing more
            "02 03 00 00 00 01\n"     // another slave: no reply
            "\n"
            "01 03 00 00 00 01 00 00\n" // wrong CRC bytes: one more CRC goes on
            "\n"
            "01 06 00 06 00 07";      // last line of the file, no empty line after
        const QString path = writeScript(QStringLiteral("frames.txt"), script);
        QCOMPARE(playPortScript(path, 0), 0);

        QCOMPARE(server.frames(), QVector<QByteArray>({frame("010300000002"), frame("010600051234"),
                                                       frame("010600060007")}));
        QCOMPARE(server.holding(5), quint16(0x1234));
        QCOMPARE(server.holding(6), quint16(7));
        const QString log = portLog(server.clientPath());
        QCOMPARE(log.count(QStringLiteral("--- OK ---")), 3);
        QCOMPARE(log.count(QStringLiteral("--- timeout ---")), 2);
        QCOMPARE(log.count(QStringLiteral("отправляем: ")), 5);
        QByteArray bad = QByteArray::fromHex("0103000000010000");
        QVERIFY(log.contains(QString::fromLatin1(MbSimDevice::withCrc(bad).toHex(' ').toUpper())));
    }

    // A frame followed only by comment lines up to the end is not sent; a
    // script with only the port line opens the port and sends nothing.
    void nothingToSend_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("frame then comments") << QByteArray("01 03 00 00 00 01\n# end\n; end\n");
        QTest::newRow("port line only") << QByteArray();
        QTest::newRow("comments only") << QByteArray("# nothing\n");
    }
    void nothingToSend()
    {
        QFETCH(QByteArray, body);
        MbRtuServer server(1, 19200, 'N', 2);
        const QString path = writeScript(QStringLiteral("quiet.txt"), server.clientPath().toLatin1() + "\n" + body);
        QCOMPARE(playPortScript(path, 0), 0);
        QVERIFY(server.frames().isEmpty());
        QVERIFY(portLog(server.clientPath()).contains(QStringLiteral("Открываем ")));
    }

    void failures()
    {
        QCOMPARE(playPortScript(m_dir.filePath(QStringLiteral("missing.txt")), 0), -1);
        const QString path = writeScript(QStringLiteral("noport.txt"), "/dev/no-such-tty\n01 03 00 00 00 01\n");
        QCOMPARE(playPortScript(path, 0), -1);
        QCOMPARE(playPortScript(writeScript(QStringLiteral("empty.txt"), QByteArray()), 0), 0);
    }

    // The program itself: any argument is a script; the pause at the end,
    // and -1 as the exit code of a missing file.
    void programExitCodes()
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tavroplus");
        QVERIFY(QFile::exists(program));
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(program, {m_dir.filePath(QStringLiteral("missing.txt"))});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 255);

        MbRtuServer server(1, 19200, 'N', 2);
        server.setHolding(0, 42);
        const QString path = writeScript(QStringLiteral("one.txt"), server.clientPath().toLatin1() + "\n01 03 00 00 00 01\n");
        QFile::remove(m_dir.filePath(QStringLiteral("log.txt"))); // this test process's own log
        QElapsedTimer t;
        t.start();
        p.start(program, {path});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(t.elapsed() >= 10000);
        QCOMPARE(server.frames().size(), 1);
        QVERIFY(portLog(server.clientPath()).contains(QStringLiteral("--- OK ---")));
        // The program's settings and application log: no assertion about a
        // missing settings file, no log file dropped in the working folder.
        const QByteArray output = p.readAllStandardOutput() + p.readAllStandardError();
        QVERIFY2(!output.contains("ASSERT"), output.constData());
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("log.txt"))));
    }
};

QTEST_GUILESS_MAIN(TestPortScript)
#include "tst_portscript.moc"
