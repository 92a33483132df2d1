/*
 * Tests RotationLog::append against a temporary folder. The settings are pointed there once, and
 * each test starts with the log file removed. Each data row writes the file's earlier bytes, sets
 * a line limit, makes one append and compares the bytes left on disk. Appending for a section that
 * has a folder but no enable value still succeeds and creates nothing, while a folder in the
 * file's place makes append fail and print a warning, which the recording printer captures.
 */
#include "genTools/errorhandler.h"
#include "guiTools/smartsettings.h"
#include "tavrocommon/statelog/rotationlog.h"

#include "fixtures/recordingprinter.h"

#include <QtTest>

namespace {

// Expected bytes for Cyrillic rows are built with the same single-byte encoding the log file
// holds, so the comparison is byte for byte.
QByteArray cp1251(const QString &s)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(s);
}

} // namespace

class TestRotationLog : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};
    QTemporaryDir m_dir;

    QString logDir() const { return m_dir.filePath(QStringLiteral("logs/oper")); }
    QString logFile() const { return logDir() + QStringLiteral("/ops.txt"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The file name and base folder are set before the SmartSettings below is built, so the
        // values written next belong to the test's settings.
        SmartSettings::setFileName(QStringLiteral("conf.ini"));
        SmartSettings::setBaseDirForTesting(m_dir.path());
        SmartSettings s(SmartSettings::Global);
        s.setValue(QStringLiteral("Ops/enable"), true);
        s.setValue(QStringLiteral("Ops/dir"), logDir());
        s.setValue(QStringLiteral("Off/dir"), m_dir.filePath(QStringLiteral("off")));
    }
    // Rows marked "-" rely on this removal to test creating the file from nothing.
    void init() { QFile::remove(logFile()); }

    void switchedOffByDefault()
    {
        QVERIFY(RotationLog::append(QStringLiteral("Off"), QStringLiteral("ops.txt"), QStringLiteral("x")));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("off"))));
    }

    // before: the file's bytes ("-" = no file); after: what the append leaves.
    void append_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new file") << QByteArray("-") << 100 << "first" << QByteArray("first");
        QTest::newRow("full file drops the oldest") << QByteArray("1\r\n2\r\n3") << 3 << "4" << QByteArray("2\r\n3\r\n4");
        QTest::newRow("over-full file") << QByteArray("1\r\n2\r\n3\r\n4\r\n5") << 2 << "6" << QByteArray("5\r\n6");
        QTest::newRow("room left") << QByteArray("1\r\n2") << 3 << "3" << QByteArray("1\r\n2\r\n3");
        // Any run of CR and LF splits lines and empty lines are dropped, so "b\r\rc" gives b and
        // c.
        QTest::newRow("mixed line ends and blank lines")
            << QByteArray("a\nb\r\rc\r\n\r\nd\n") << 10 << "e" << QByteArray("a\r\nb\r\nc\r\nd\r\ne");
        QTest::newRow("line with its own line end") << QByteArray("a\nb") << 10 << "c\nd" << QByteArray("a\r\nb\r\nc\nd");
        // A limit of 0 still leaves the appended line in the file.
        QTest::newRow("limit below 1 keeps the new line") << QByteArray("a\r\nb") << 0 << "c" << QByteArray("c");
        // The explicit length 16 keeps the zero byte and the junk after it in the array, so the
        // row checks that reading stops at the zero.
        QTest::newRow("text ends at a zero byte") << QByteArray("a\r\nb\0junk\r\nmore", 16) << 10 << "c"
                                                  << QByteArray("a\r\nb\r\nc");
        QTest::newRow("Windows-1251 text") << cp1251(QStringLiteral("Запуск\r\n")) << 10 << QStringLiteral("Останов")
                                           << cp1251(QStringLiteral("Запуск\r\nОстанов"));
    }
    void append()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, maxLines);
        QFETCH(QString, line);
        QFETCH(QByteArray, after);
        // The limit is written to the settings for each row before the append runs.
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Ops/maxLineCount"), maxLines);
        if (before != "-") {
            QDir().mkpath(logDir());
            QFile f(logFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        QVERIFY(RotationLog::append(QStringLiteral("Ops"), QStringLiteral("ops.txt"), line));
        QFile f(logFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), after);
    }

    void unopenableFileIsReported()
    {
        // A folder in the file's place cannot be opened as a file.
        QVERIFY(QDir().mkpath(logDir() + QStringLiteral("/busy.txt")));
        QVERIFY(!RotationLog::append(QStringLiteral("Ops"), QStringLiteral("busy.txt"), QStringLiteral("x")));
        QVERIFY(QFileInfo(logDir() + QStringLiteral("/busy.txt")).isDir());
        const QString text = m_rec.log();
        // The printer output must hold the level word, twelve spaces, then the message with the
        // full path of the folder.
        QVERIFY2(text.contains(QStringLiteral("WARNING") + QString(12, QLatin1Char(' ')) + QStringLiteral("Не удалось открыть файл ")
                               + logDir() + QStringLiteral("/busy.txt")),
                 qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestRotationLog)
#include "tst_rotationlog.moc"
