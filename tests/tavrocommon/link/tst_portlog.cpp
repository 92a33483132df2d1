/*
 * Checks PortLog, the per-port text log, by writing through it and reading the files back from
 * ./logs under a fresh temporary working folder for each test. init makes that folder current and
 * clears the recording printer, and cleanup returns to the starting folder, so every test starts
 * from an empty tree and relative paths such as logs/com5_log.txt resolve inside it. initTestCase
 * sets the application name shown in the start line and a zone 5:45 off UTC, which
 * prefixIsLocalTimeAndThread relies on. Files are decoded as Windows-1251 and split on CRLF. The
 * first 30 characters of each line are the time and thread prefix, so tests compare the text after
 * mid(30).
 */
#include "tavrocommon/link/portlog.h"

#include "genTools/errorhandler.h"

#include "fixtures/portprobe.h"
#include "fixtures/recordingprinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QThread>
#include <QtTest>

#include <ctime>

namespace {

// Returns the whole file decoded from Windows-1251, the encoding PortLog writes. If the file can't
// be opened it returns an empty string, so a missing file fails the caller's comparison rather
// than the read.
QString readLog(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QTextCodec::codecForName("Windows-1251")->toUnicode(f.readAll());
}

} // namespace

class TestPortLog : public QObject {
    Q_OBJECT
    QString m_startDir;
    // Created in init and deleted in cleanup, so each test function gets its own empty working
    // folder. It is null between tests.
    QTemporaryDir *m_dir = nullptr;
    // Captures the conditions reported through the error handler. Tests expect it to stay empty,
    // or to hold an exact list.
    RecordingPrinter m_rec;

private slots:
    void initTestCase()
    {
        // The start line of every log shows this name between === marks, as lineFormat checks.
        QCoreApplication::setApplicationName(QString::fromUtf8("Тавро-Тест"));
        m_startDir = QDir::currentPath();
        // A zone off UTC by hours and minutes, so that the local time of the
        // line prefix is really local.
        qputenv("TZ", "Asia/Kathmandu");
        // Makes the C runtime take up the TZ set above, so local time is computed in that zone
        // from the first log line on.
        tzset();
    }
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // Logs are written relative to the current folder, so making the temporary folder current
        // keeps ./logs inside it.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        m_rec.clear();
    }
    void cleanup()
    {
        // Steps back out first, so the temporary folder is no longer the current one when it is
        // deleted.
        QDir::setCurrent(m_startDir);
        delete m_dir;
        m_dir = nullptr;
    }

    // The file a log writes to stays inside ./logs whatever its name holds.
    void fileName_data()
    {
        // Each row maps a port name and modem flag to the expected file name. Names are
        // lowercased, slashes, backslashes and colons become underscores, an empty name gives
        // communication_log, and the modem dialogue uses _mdm instead of _log. For example,
        // /dev/ttyUSB0 becomes _dev_ttyusb0_log.txt.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("modem");
        QTest::addColumn<QString>("file");
        QTest::newRow("COM5") << "COM5" << false << "com5_log.txt";
        QTest::newRow("COM5 modem dialogue") << "COM5" << true << "com5_mdm.txt";
        QTest::newRow("no name") << "" << false << "communication_log.txt";
        QTest::newRow("TCP host") << "Plant.Example-502" << false << "plant.example-502_log.txt";
        QTest::newRow("serial device path") << "/dev/ttyUSB0" << false << "_dev_ttyusb0_log.txt";
        // The dots stay but the slash becomes an underscore, so the result is a single file inside
        // logs and not a path that climbs out of it.
        QTest::newRow("climbs out") << "../x" << false << ".._x_log.txt";
        QTest::newRow("windows path") << "..\\..\\boot:ini" << false << ".._.._boot_ini_log.txt";
    }
    void fileName()
    {
        QFETCH(QString, name);
        QFETCH(bool, modem);
        QFETCH(QString, file);
        PortLog log(name);
        log.setModem(modem);
        log.add(QStringLiteral("line"));
        // A modem's dialogue log wrote its start line before the flag was set.
        QStringList expected{file};
        if (modem)
            expected.prepend(QString(file).replace(QStringLiteral("_mdm"), QStringLiteral("_log")));
        // Hidden and system entries are listed too, so any stray extra file in logs fails the
        // comparison.
        QCOMPARE(QDir(QStringLiteral("logs")).entryList(QDir::Files | QDir::Hidden | QDir::System), expected);
        // Whatever the name held, nothing may be created beside logs in the working folder.
        QCOMPARE(QDir(QStringLiteral(".")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("logs")});
        QVERIFY(readLog(QStringLiteral("logs/") + file).endsWith(QStringLiteral(" line\r\n")));
        QVERIFY(m_rec.conditions().isEmpty());
    }

    // Start line, line layout and the Windows-1251 file encoding.
    void lineFormat()
    {
        {
            // The log goes out of scope before the file is read below.
            PortLog log(QStringLiteral("COM7"));
            log.add(QString::fromUtf8("Соединение установлено"));
        }
        QFile f(QStringLiteral("logs/com7_log.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        QVERIFY(raw.contains("\xD1\xEE\xE5\xE4\xE8\xED\xE5\xED\xE8\xE5")); // "Соединение" in Windows-1251
        // The start line and the added line each end in CRLF, so the split leaves a third, empty
        // piece.
        const QStringList lines = QTextCodec::codecForName("Windows-1251")->toUnicode(raw).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(2), QString());
        // The prefix is dd/MM hh:mm:ss, a colon, three millisecond digits, a space, 0x with eight
        // uppercase hex digits, and a space: 14 + 1 + 3 + 1 + 10 + 1 = 30 characters.
        const QRegularExpression prefix(QStringLiteral("^\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d\\d\\d 0x[0-9A-F]{8} "));
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(prefix.match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
            QCOMPARE(prefix.match(lines.at(i)).capturedLength(), 30);
        }
        QCOMPARE(lines.at(0).mid(30), QString::fromUtf8("=== Тавро-Тест ==="));
        QCOMPARE(lines.at(1).mid(30), QString::fromUtf8("Соединение установлено"));
    }

    // The prefix carries the local time to the millisecond and the thread.
    void prefixIsLocalTimeAndThread()
    {
        const QString thread = geh::threadText();
        bool seen = false;
        // Tries up to 50 times and uses only a try in which both clock reads fall in the same
        // second, so the prefix's time is bracketed within that second.
        for (int i = 0; i < 50 && !seen; ++i) {
            const QDateTime before = QDateTime::currentDateTime();
            const QString prefix = PortLog::linePrefix();
            const QDateTime after = QDateTime::currentDateTime();
            const QString second = QStringLiteral("dd/MM hh:mm:ss");
            if (before.toString(second) != after.toString(second))
                continue; // a second boundary in between: take another
            seen = true;
            // 5 h 45 min is 20700 seconds, which proves the TZ set in initTestCase is in effect.
            QCOMPARE(before.offsetFromUtc(), 5 * 3600 + 45 * 60);
            QCOMPARE(prefix.size(), 30);
            QCOMPARE(prefix.left(14), before.toString(second));
            QCOMPARE(prefix.at(14), QLatin1Char(':'));
            // Milliseconds sit at columns 15 to 17. They must lie between the two reads, which is
            // a valid check because both reads share one second.
            const int ms = prefix.mid(15, 3).toInt();
            QVERIFY(ms >= before.time().msec() && ms <= after.time().msec());
            // From column 19 on, the prefix is the text geh::threadText gives for this thread,
            // followed by one space.
            QCOMPARE(prefix.mid(19), thread + QLatin1Char(' '));
        }
        QVERIFY(seen);
    }

    void hexDump_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("rows");
        // b33 holds the bytes 0 to 32. b16 and b17 are its first 16 and 17 bytes.
        QByteArray b16, b17, b33;
        for (int i = 0; i < 33; ++i)
            b33.append(char(i));
        b16 = b33.left(16);
        b17 = b33.left(17);
        const QString row1 = QStringLiteral("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
        const QString row2 = QStringLiteral("10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F");
        // An empty array still yields one row, so the result is the caption alone.
        QTest::newRow("none") << QByteArray() << QStringList{QString()};
        QTest::newRow("one") << QByteArray("\xA0", 1) << QStringList{QStringLiteral("A0")};
        QTest::newRow("four") << QByteArray("\x01\xA0\xFF\x00", 4) << QStringList{QStringLiteral("01 A0 FF 00")};
        QTest::newRow("16 bytes, one row") << b16 << QStringList{row1};
        // Sixteen bytes fill a row, and the 17th starts a new one. A row followed by another keeps
        // its trailing blank.
        QTest::newRow("17 bytes") << b17 << QStringList{row1 + ' ', QStringLiteral("10")};
        QTest::newRow("33 bytes") << b33 << QStringList{row1 + ' ', row2 + ' ', QStringLiteral("20")};
    }
    void hexDump()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, rows);
        const QString caption = QString::fromUtf8("отправляем: ");
        // hexText puts the caption before the first row and joins the rows with CRLF.
        const QStringList got = PortLog::hexText(caption, bytes).split(QStringLiteral("\r\n"));
        QCOMPARE(got.size(), rows.size());
        QCOMPARE(got.at(0), caption + rows.at(0));
        // Later rows are indented by the caption width plus 30, the width of the line prefix. In
        // the file they therefore line up under the first row's bytes.
        const QString indent(caption.size() + 30, QLatin1Char(' '));
        for (int i = 1; i < rows.size(); ++i)
            QCOMPARE(got.at(i), indent + rows.at(i));

        // In the file every row of bytes starts in the same column.
        PortLog log(QStringLiteral("COM1"));
        log.addHex(caption, bytes);
        const QStringList fileRows = readLog(QStringLiteral("logs/com1_log.txt")).split(QStringLiteral("\r\n"));
        const int first = 1; // after the start line
        // Cutting the 30-character prefix (or the equal indent) and the caption width from each
        // file row must leave exactly the expected bytes.
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(fileRows.at(first + i).mid(30 + caption.size()), rows.at(i));
    }

    void receiversGetTheTextAlone()
    {
        PortLog log(QStringLiteral("COM2"));
        LogCatcher a, b;
        log.addReceiver(&a);
        log.addReceiver(&b);
        log.add(QStringLiteral("first"));
        log.removeReceiver(&b);
        log.add(QStringLiteral("second"));
        // Flushes posted events before comparing, so lines handed on through the event queue are
        // counted. Receivers get the bare text, without the prefix.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(a.lines(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        // b was removed before the second line, so it got only the first.
        QCOMPARE(b.lines(), QStringList{QStringLiteral("first")});
    }

    // The log keeps its file open between lines, yet every line is in the
    // file when add() returns, and a file that was removed or renamed, a
    // removed folder or a new working folder gets a new file: no line is
    // written where nobody can read it.
    void fileFollowsItsPath_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("file removed") << "remove";
        QTest::newRow("file renamed") << "rename";
        QTest::newRow("folder removed") << "rmdir";
        QTest::newRow("working folder changed") << "cd";
    }
    void fileFollowsItsPath()
    {
        QFETCH(QString, change);
        const QString file = QStringLiteral("logs/com4_log.txt");
        PortLog log(QStringLiteral("COM4"));
        log.add(QStringLiteral("before"));
        QVERIFY(readLog(file).endsWith(QStringLiteral(" before\r\n")));
        // Made before the change so the cd case has a folder to move into. It is deleted at the
        // end of the test.
        QTemporaryDir other;
        if (change == QLatin1String("remove"))
            QVERIFY(QFile::remove(file));
        else if (change == QLatin1String("rename"))
            QVERIFY(QFile::rename(file, QStringLiteral("logs/old.txt")));
        else if (change == QLatin1String("rmdir"))
            QVERIFY(QDir(QStringLiteral("logs")).removeRecursively());
        else
            QVERIFY(QDir::setCurrent(other.path()));
        log.add(QStringLiteral("after"));
        // In the cd case this relative path now resolves inside other. In every case the new file
        // holds just the after line, with no fresh start line.
        const QStringList lines = readLog(file).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.at(0).mid(30), QStringLiteral("after"));
        if (change == QLatin1String("rename"))
            QVERIFY(readLog(QStringLiteral("logs/old.txt")).endsWith(QStringLiteral(" before\r\n")));
        // Returns to the test's own folder before other is deleted at scope end and before cleanup
        // runs.
        QDir::setCurrent(m_dir->path());
        QVERIFY(m_rec.conditions().isEmpty());
    }

    // Several threads writing one log: every line whole and on a line of its
    // own, each thread's lines in its order.
    void linesFromThreadsDoNotMix()
    {
        PortLog log(QStringLiteral("COM6"));
        const int threads = 4, perThread = 200;
        QVector<QThread *> ts;
        for (int t = 0; t < threads; ++t) {
            // The lambda holds log by reference, which is only valid because every thread is
            // joined below before log goes out of scope.
            ts.append(QThread::create([&log, t] {
                for (int i = 0; i < perThread; ++i)
                    log.add(QStringLiteral("t%1 line %2 ").arg(t).arg(i) + QString(40, QLatin1Char('x')));
            }));
            ts.last()->start();
        }
        for (QThread *t : ts) {
            QVERIFY(t->wait(30000));
            delete t;
        }
        const QStringList lines = readLog(QStringLiteral("logs/com6_log.txt")).split(QStringLiteral("\r\n"));
        // The start line, 4 × 200 = 800 added lines, and the empty piece after the last CRLF.
        QCOMPARE(lines.size(), 1 + threads * perThread + 1);
        // next[t] is the index expected next from thread t. Lines of different threads may
        // interleave, but each thread's indices must run 0, 1, 2 and so on.
        QVector<int> next(threads, 0);
        const QRegularExpression re(QStringLiteral("^t(\\d) line (\\d+) x{40}$"));
        for (int i = 1; i < lines.size() - 1; ++i) {
            const QRegularExpressionMatch m = re.match(lines.at(i).mid(30));
            QVERIFY2(m.hasMatch(), qPrintable(lines.at(i)));
            const int t = m.captured(1).toInt();
            QCOMPARE(m.captured(2).toInt(), next[t]++);
        }
    }

    // A log file that cannot be opened reports once per line, even when the
    // thread's printer writes reports into that same log.
    void unopenableFileReportsWithoutRecursion()
    {
        QVERIFY(QDir().mkpath(QStringLiteral("logs/com3_log.txt"))); // a folder where the file should be
        PortLog log(QStringLiteral("COM3"));
        // A device printer writes the reports into the port's log.
        m_rec.setEcho([&log](const QString &text) { log.add(text); });
        LogCatcher r;
        log.addReceiver(&r);
        log.add(QStringLiteral("one"));
        log.add(QStringLiteral("two"));
        // The echo is cleared before the checks, so later reports are not written into a log that
        // is about to be destroyed.
        m_rec.setEcho(nullptr);
        QCOMPARE(m_rec.conditions(), (QStringList{"0", "0", "0"})); // start line, one, two
        QCoreApplication::sendPostedEvents();
        // Receivers still get both lines even though the file could not be written.
        QCOMPARE(r.lines(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    }
};

QTEST_GUILESS_MAIN(TestPortLog)
#include "tst_portlog.moc"
