/*
 * Tests the trace and code-page helpers: byte conversion between Windows-1251 and code page 866 in
 * both directions, the OEM text codec built on it, and the console output of debugOut, TraceScope
 * and MutexAutoLock. Console output is read back through StdoutCapture and matched against
 * kLinePrefix, which starts every trace line.
 */
#include "genTools/oemcodec.h"
#include "genTools/textencoding.h"
#include "genTools/errorhandler.h"
#include "genTools/traces.h"
#include "fixtures/stdoutcapture.h"

#include <QMutex>
#include <QRegularExpression>
#include <QtTest>


namespace {

// The prefix has two two-digit fields, a time to milliseconds, then the thread as 0x and eight
// upper-case hex digits, the same form geh::threadText() yields in mutexAutoLockTraces.
const QString kLinePrefix = QStringLiteral("^\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} 0x[0-9A-F]{8} ");

} // namespace

class TestTraces : public QObject {
    Q_OBJECT
private slots:
    void windowsToOem_data()
    {
        QTest::addColumn<QByteArray>("win");
        QTest::addColumn<QByteArray>("oem");
        QTest::newRow("word") << geh::toAnsi(QString::fromUtf8("Соединение"))
                              << QByteArray("\x91\xAE\xA5\xA4\xA8\xAD\xA5\xAD\xA8\xA5");
        // Plain ASCII must pass through unchanged; the other rows pin the exact bytes each listed
        // input becomes.
        QTest::newRow("ascii unchanged") << QByteArray("abc 123") << QByteArray("abc 123");
        QTest::newRow("em dash") << QByteArray("\x97") << QByteArray("-");
        QTest::newRow("euro") << QByteArray("\x88") << QByteArray("_");
        QTest::newRow("Yo") << QByteArray("\xA8\xB8") << QByteArray("\xF0\xF1");
        QTest::newRow("quotes") << QByteArray("\xAB\x93\x94\xBB") << QByteArray("<\"\">");
        QTest::newRow("signs") << QByteArray("\xB0\xB9\xA0\x95\xA7") << QByteArray("\xF8\xFC\xFF\x07\x15");
        QTest::newRow("ya") << QByteArray("\xFF\xDF\xC0") << QByteArray("\xEF\x9F\x80");
    }
    void windowsToOem()
    {
        QFETCH(QByteArray, win);
        QFETCH(QByteArray, oem);
        QCOMPARE(oem::winToOem(win), oem);
    }

    // Every character code page 866 shares with Windows-1251 converts back.
    void tablesAreInverseForSharedCharacters()
    {
        QByteArray shared;
        for (int c = 0xC0; c <= 0xFF; ++c)
            shared.append(char(c));
        shared.append("\xA8\xB8\xAA\xBA\xAF\xBF\xA1\xA2\xB0\xB7\xB9\xA4\xA0");
        // Bytes outside the shared set need not survive a round trip, as the look-alike checks
        // below show.
        QCOMPARE(oem::oemToWin(oem::winToOem(shared)), shared);
        // Box drawing becomes look-alikes.
        QCOMPARE(oem::oemToWin(QByteArray("\xC9\xCD\xBB\xBA\xC8\xC5\xC2\xB0")),
                 QByteArray("\xE3=\xAC\xA6L+T-"));
        QCOMPARE(oem::oemToWin(QByteArray("\xF9\xFB\xFE")), QByteArray("\x95v\xA6"));
    }

    void oemCodec()
    {
        // instance() is called first so that a codec named OEM is registered before the lookup.
        COEMCodec::instance();
        QTextCodec *c = QTextCodec::codecForName("OEM");
        QVERIFY(c);
        const QString text = QString::fromUtf8("Ёлка — №5 «тест»");
        // The codec must give the same bytes as converting to ANSI and then to OEM, and it must
        // decode them back to the same text.
        QCOMPARE(c->fromUnicode(text), oem::winToOem(geh::toAnsi(text)));
        QCOMPARE(c->toUnicode(c->fromUnicode(QString::fromUtf8("Привет, мир"))), QString::fromUtf8("Привет, мир"));
    }

    // The console gets one line per call in its own encoding (UTF-8).
    void debugOutLine()
    {
        StdoutCapture cap;
        debugOut(QString::fromUtf8("Соединение"));
        const QString out = QString::fromUtf8(cap.take());
        // The pattern is anchored at both ends, so the output must be one prefixed line holding
        // the text and a single newline.
        QVERIFY2(QRegularExpression(kLinePrefix + QString::fromUtf8("Соединение\\n$")).match(out).hasMatch(),
                 qPrintable(out));
    }

    void secondsText_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << QStringLiteral("0");
        // Milliseconds are shown as seconds with trailing zeros dropped: 1500 gives 1.5, and 0
        // gives 0.
        QTest::newRow("2") << qint64(2) << QStringLiteral("0.002");
        QTest::newRow("16") << qint64(16) << QStringLiteral("0.016");
        QTest::newRow("1500") << qint64(1500) << QStringLiteral("1.5");
        QTest::newRow("123456") << qint64(123456) << QStringLiteral("123.456");
    }
    void secondsText()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(TraceScope::secondsText(ms), text);
    }

    void traceScopeLines()
    {
        StdoutCapture cap;
        int line = 0;
        {
            // __LINE__ + 1 is the line of the macro, which the trace name must cite.
            line = __LINE__ + 1;
            GEH_TRACE_SCOPE();
        }
        const QStringList lines = QString::fromUtf8(cap.take()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The scope prints a starting line when it is created and a finished line with the elapsed
        // seconds when its block ends.
        QCOMPARE(lines.size(), 2);
        const QString name = QStringLiteral("tests/genTools/tst_traces.cpp(%1), traceScopeLines()").arg(line);
        QVERIFY2(lines[0].endsWith(QLatin1Char(' ') + name + QStringLiteral(" is starting...")), qPrintable(lines[0]));
        QVERIFY(QRegularExpression(kLinePrefix + QRegularExpression::escape(name)
                                   + QStringLiteral(" finished in [0-9.e-]+ sec\\.$"))
                    .match(lines[1])
                    .hasMatch());
    }

    void mutexAutoLockTraces()
    {
        QMutex m;
        StdoutCapture quiet;
        { MutexAutoLock lock(&m); }
        // Without a name the lock prints nothing.
        QCOMPARE(quiet.take(), QByteArray());

        StdoutCapture named;
        { MutexAutoLock lock(&m, QStringLiteral("registry")); }
        const QStringList lines = QString::fromUtf8(named.take()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith(QStringLiteral("--- MutexAutoLock: registry(thread=%1) waiting for")
                                      .arg(geh::threadText())));
        QVERIFY(QRegularExpression(QStringLiteral("--- MutexAutoLock: registry\\(thread=0x[0-9A-F]{8}\\) "
                                                  "locked \\(\\d+ ms\\)$"))
                    .match(lines[1])
                    .hasMatch());
        // This succeeds only if the lock released the mutex at the end of its block.
        QVERIFY(m.tryLock()); // released
        m.unlock();
    }
};

QTEST_GUILESS_MAIN(TestTraces)
#include "tst_traces.moc"
