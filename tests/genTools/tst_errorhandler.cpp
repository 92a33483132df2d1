/*
 * Tests geh::ErrorHandler: the byte layout of log records, thread texts, shortened source names,
 * assertion and last-error reporting, the routing of Qt messages, per-thread printers, concurrent
 * creation and a printer that reports from inside itself. init points the singleton at a fresh
 * app.log in a temporary directory and cleanup releases it, so each test starts with an empty log
 * and a newly built handler. RecordingPrinter captures what would be shown, and records() reads
 * the log back as three-line records so each test can check what was written.
 */
#include "genTools/errorhandler.h"
#include "genTools/textencoding.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/stdoutcapture.h"

#include <QAtomicInt>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>

namespace {

// Runs fn in a new thread and waits for it.
void runInThread(const std::function<void()> &fn)
{
    // The lambdas handed in capture locals by reference; waiting here before the caller reads them
    // is what makes those reads see the thread's writes.
    QThread *t = QThread::create(fn);
    t->start();
    QVERIFY(t->wait(60000));
    delete t;
}

} // namespace

class TestErrorHandler : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_log;

    // Yields empty bytes when no log file exists yet, so records() then returns no records.
    QByteArray logBytes() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The records of the log, each split into its three lines.
    QList<QStringList> records() const
    {
        QList<QStringList> out;
        // The log is read as Windows-1251 and split on "\r\n"; each record is a header line, a
        // type-and-text line and a details line. The split leaves an empty string after the last
        // "\r\n", which the i + 2 bound drops: two records give 7 strings and i takes only 0 and
        // 3.
        QStringList lines = geh::fromAnsi(logBytes()).split(QStringLiteral("\r\n"));
        for (int i = 0; i + 2 < lines.size(); i += 3)
            out.append(lines.mid(i, 3));
        return out;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_log = m_dir.filePath(QStringLiteral("app.log"));
        // Removing the file makes each test count only its own records.
        QFile::remove(m_log);
        geh::ErrorHandler::instance()->setLogFileName(m_log);
    }
    void cleanup()
    {
        geh::ErrorHandler::releaseInstance();
    }

    // An int outside the named types must still be written, as UNKNOWN, padded to the same width
    // as the others.
    void logRecordBytes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typeColumn");
        QTest::newRow("warning") << int(geh::WARNING) << QStringLiteral("WARNING            ");
        QTest::newRow("information") << int(geh::INFORMATION) << QStringLiteral("INFORMATION        ");
        QTest::newRow("assert") << int(geh::ASSERT) << QStringLiteral("ASSERT             ");
        QTest::newRow("error") << int(geh::ERROR) << QStringLiteral("ERROR              ");
        QTest::newRow("unknown") << 7 << QStringLiteral("UNKNOWN            ");
    }
    // Three "\r\n" lines, the type in a 19-character column, Windows-1251 text.
    void logRecordBytes()
    {
        QFETCH(int, type);
        QFETCH(QString, typeColumn);
        QCOMPARE(typeColumn.size(), 19);
        const geh::ErrorContext ctx("genTools/x.cpp", "doIt", 42);
        geh::ErrorHandler::instance()->writeToLog(ctx, type, QString::fromUtf8("Заголовок"),
                                                  QString::fromUtf8("детали"));
        const QByteArray bytes = logBytes();
        // The header holds a timestamp of digits, the writing thread's text as 0x and eight
        // upper-case hex digits, then the context as file, function with "()" and "row" with the
        // line.
        const QRegularExpression head(QStringLiteral(
            "^\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} 0x[0-9A-F]{8} genTools/x\\.cpp, doIt\\(\\), row 42\\r\\n$"));
        // first is the length of the header line including its "\r\n", so the pattern, anchored at
        // both ends, sees exactly that line and the rest is compared byte for byte.
        const int first = bytes.indexOf("\r\n") + 2;
        QVERIFY2(head.match(QString::fromLatin1(bytes.left(first))).hasMatch(), bytes.constData());
        QCOMPARE(bytes.mid(first), typeColumn.toLatin1() + QByteArray("\xC7\xE0\xE3\xEE\xEB\xEE\xE2\xEE\xEA\r\n"
                                                                      "\xE4\xE5\xF2\xE0\xEB\xE8\r\n"));
        // The thread text is the one of the writing thread.
        QVERIFY(bytes.contains(geh::threadText().toLatin1() + ' '));
    }

    void threadTextIsTenCharacters()
    {
        QString inWorker;
        // inWorker is written in the other thread by reference and read only after runInThread has
        // waited; both texts must match the format and differ from each other.
        runInThread([&] { inWorker = geh::threadText(); });
        const QRegularExpression re(QStringLiteral("^0x[0-9A-F]{8}$"));
        QVERIFY(re.match(geh::threadText()).hasMatch());
        QVERIFY(re.match(inWorker).hasMatch());
        QVERIFY(inWorker != geh::threadText());
    }

    // Reports name the file relative to the repository however the compiler
    // was handed it (a compiler cache may pass "../../genTools/x.cpp").
    void sourceNames_data()
    {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("repository relative") << QByteArray("genTools/x.cpp") << QByteArray("genTools/x.cpp");
        QTest::newRow("from a build folder") << QByteArray("../../tests/genTools/t.cpp")
                                             << QByteArray("tests/genTools/t.cpp");
        QTest::newRow("dot") << QByteArray("./guiTools/y.cpp") << QByteArray("guiTools/y.cpp");
        // Only leading "./" and "../" parts are dropped; an absolute path stays whole.
        QTest::newRow("absolute") << QByteArray("/usr/include/z.h") << QByteArray("/usr/include/z.h");
    }
    void sourceNames()
    {
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, shown);
        QCOMPARE(geh::ErrorContext(given.constData(), "f", 3).toString(),
                 QString::fromLatin1(shown + ", f(), row 3"));
    }

    // An assertion is logged and shown, and the caller goes on.
    void assertionReportsAndContinues()
    {
        RecordingPrinter rec;
        bool continued = false;
        // The expected row is the line of GEH_ASSERT, which the macro records in its context; keep
        // the two lines adjacent or the expected text breaks.
        const int line = __LINE__ + 1;
        GEH_ASSERT(1 == 2);
        continued = true;
        QVERIFY(continued);
        // The shown text is "ASSERT at", the context, "\r\n" and the condition as written, while
        // the log record's type column reads ASSERT.
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().title, QString::fromUtf8("Ошибка"));
        QCOMPARE(rec.last().type, int(geh::ASSERT));
        QCOMPARE(rec.last().text, QStringLiteral("ASSERT at tests/genTools/tst_errorhandler.cpp, "
                                                 "assertionReportsAndContinues(), row %1\r\n1 == 2")
                                      .arg(line));
        const QList<QStringList> recs = records();
        QCOMPARE(recs.size(), 1);
        QCOMPARE(recs[0][1], QStringLiteral("ASSERT             "));
        QCOMPARE(recs[0][2], QStringLiteral("1 == 2"));

        // GEH_CHECK yields the condition's value, false here because rec already holds one entry,
        // and reports like GEH_ASSERT, so the printer count rises to two.
        QVERIFY(!GEH_CHECK(rec.count() == 0));
        QCOMPARE(rec.count(), 2);
    }

    void hiddenAssertDetails_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("russian") << false << QString::fromUtf8("Ошибка")
                                 << QString::fromUtf8("Обнаружена внутренняя ошибка в программе. "
                                                      "Обратитесь, пожалуйста, к разработчику.");
        QTest::newRow("english") << true << QStringLiteral("Error")
                                 << QStringLiteral("A program internal error has been detected. "
                                                   "Call to the developer, please.");
    }
    void hiddenAssertDetails()
    {
        QFETCH(bool, english);
        QFETCH(QString, title);
        QFETCH(QString, text);
        RecordingPrinter rec;
        // With details hidden the shown message is a fixed sentence in the chosen language instead
        // of the context and condition.
        geh::ErrorHandler::instance()->setHideAssertDetails(true);
        geh::ErrorHandler::instance()->setEnglish(english);
        GEH_ASSERT(false);
        QCOMPARE(rec.last().title, title);
        QCOMPARE(rec.last().text, text);
        QCOMPARE(records().value(0).value(2), QStringLiteral("false")); // the log keeps the condition
    }

    // One pending error per thread; showing clears it; misuse is reported.
    void lastErrorPerThread()
    {
        RecordingPrinter rec;
        geh::ErrorHandler *h = geh::ErrorHandler::instance();
        // Setting a last error logs it at once as an ERROR record but shows nothing until
        // GEH_SHOW_LAST_ERROR.
        GEH_SET_LAST_ERROR(QStringLiteral("text"), QStringLiteral("details"));
        QVERIFY(h->hasLastError());
        QCOMPARE(rec.count(), 0);
        QCOMPARE(records().value(0).value(1), QStringLiteral("ERROR              text"));

        // Another thread sees nothing of it and keeps its own.
        bool workerSaw = true;
        // Pending errors are kept per thread: the worker sees none, and the error it sets is never
        // shown, so the main thread's "text" stays pending.
        runInThread([&] {
            workerSaw = geh::ErrorHandler::instance()->hasLastError();
            GEH_SET_LAST_ERROR(QStringLiteral("worker"), QString());
        });
        QVERIFY(!workerSaw);
        QCOMPARE(h->lastError().text, QStringLiteral("text"));

        GEH_SHOW_LAST_ERROR();
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().type, int(geh::ERROR));
        QCOMPARE(rec.last().text, QStringLiteral("text"));
        QCOMPARE(rec.last().details, QStringLiteral("details"));
        QVERIFY(!h->hasLastError());
        // The two records are the main thread's and the worker's set calls.
        QCOMPARE(records().size(), 2); // showing does not log again

        // Showing with nothing pending is itself reported to the printer as misuse.
        GEH_SHOW_LAST_ERROR();
        QCOMPARE(rec.count(), 2);
        QVERIFY(rec.last().text.endsWith(QStringLiteral("\r\nLast error has not been set before")));

        // Setting a second error while one is pending reports it, and the new error replaces the
        // old one.
        GEH_SET_LAST_ERROR(QStringLiteral("first"), QString());
        GEH_SET_LAST_ERROR(QStringLiteral("second"), QString());
        QCOMPARE(rec.count(), 3);
        QVERIFY(rec.last().text.endsWith(QStringLiteral("\r\nPrevious error has not been handled")));
        QCOMPARE(h->lastError().text, QStringLiteral("second"));
        GEH_SHOW_LAST_ERROR();
        QCOMPARE(rec.last().text, QStringLiteral("second"));
    }

    // Qt's debug, info and warning messages (harmless window-system chatter
    // among them) go to the log and the console only; critical messages
    // still reach the printer.
    void qtMessages()
    {
        RecordingPrinter rec;
        StdoutCapture out;
        qDebug("debug line");
        qInfo("info line");
        qWarning("qt.qpa.xcb: X Error: BadWindow, TranslateCoords");
        const QByteArray console = out.take();
        QCOMPARE(rec.count(), 0);
        QVERIFY(console.contains("*** Standart Qt-message *** \r\nqt.qpa.xcb: X Error: BadWindow, TranslateCoords"));
        QVERIFY(console.contains("debug line"));
        QVERIFY(console.contains("info line"));
        qCritical("broken");
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().title, QStringLiteral("Standart Qt-message"));
        QCOMPARE(rec.last().text, QStringLiteral("broken"));
        QCOMPARE(rec.last().type, int(geh::ERROR));
        // In the log, debug lines become WARNING records and info lines ERROR records; warnings
        // stay WARNING and critical messages ERROR.
        QList<QStringList> recs = records();
        QCOMPARE(recs.size(), 4);
        QCOMPARE(recs[0][1], QStringLiteral("WARNING            debug line"));
        QCOMPARE(recs[1][1], QStringLiteral("ERROR              info line"));
        QCOMPARE(recs[2][1], QStringLiteral("WARNING            qt.qpa.xcb: X Error: BadWindow, TranslateCoords"));
        // The header of a Qt message's record names stdMessageHandler, and its row is taken as the
        // header's last space-separated word.
        QVERIFY(recs[2][0].endsWith(QStringLiteral(", stdMessageHandler(), row ") + recs[2][0].section(' ', -1)));
        QCOMPARE(recs[3][1], QStringLiteral("ERROR              broken"));

        // Dropped entirely.
        qCritical("%s", QString::fromUtf8("flush: BitBlt failed (Неверный дескриптор.)").toUtf8().constData());
        // Reaches the console only.
        geh::ErrorHandler::instance()->writeToLog(GEH_CONTEXT, geh::WARNING, QString(), QString());
        // An assertion whose condition text holds the same flush phrase is not shown either: the
        // printer count stays at one.
        GEH_ASSERT(!"flush: BitBlt failed");
        QCOMPARE(rec.count(), 1);
        QCOMPARE(records().size(), 6);

        // After this call a geometry warning adds no record.
        geh::ErrorHandler::instance()->ignoreGeometryWarnings();
        qWarning("Unable to set geometry 10x10");
        QCOMPARE(records().size(), 6);
    }

    void defaultPrinterCannotBeRemoved()
    {
        RecordingPrinter rec;
        // Removing the default printer is refused and the refusal reported through it with title
        // "ERROR"; it is not logged, so the later assertion is the only record.
        geh::ErrorHandler::instance()->setPrinter(nullptr, false);
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().title, QStringLiteral("ERROR"));
        QCOMPARE(rec.last().text, QStringLiteral("Default message printer is restricted to remove"));
        GEH_ASSERT(false);
        QCOMPARE(rec.count(), 2);
        QCOMPARE(records().size(), 1); // the refusal itself is not logged
    }

    // Threads register, look up and remove their own printers at once; each
    // sees only its own, and reports reach the right printer.
    void threadPrintersUnderLoad()
    {
        // fallback must stay empty: under load every report has to reach the reporting thread's
        // own printer.
        RecordingPrinter fallback;
        geh::ErrorHandler *h = geh::ErrorHandler::instance();
        geh::QMessagePrinter *defaultPrinter = h->printer();
        const int threads = 8, rounds = 20000;
        QAtomicInt wrong;
        QList<QThread *> list;
        for (int i = 0; i < threads; ++i) {
            list.append(QThread::create([&, i] {
                geh::QCustomMessagePrinter mine;
                for (int r = 0; r < rounds; ++r) {
                    // Each round installs this thread's printer and removes it again; printer()
                    // must then give the default captured before the threads started, and any
                    // mismatch counts in wrong.
                    h->setPrinter(&mine, true, false);
                    if (h->printer() != &mine)
                        wrong.ref();
                    h->removeThreadPrinters();
                    if (h->printer() != defaultPrinter)
                        wrong.ref();
                }
                for (int r = 0; r < 20; ++r) {
                    // A printer bound to the current thread must see exactly the one assertion of
                    // its own thread.
                    RecordingPrinter own(RecordingPrinter::CurrentThread);
                    GEH_ASSERT(r < 0);
                    if (own.count() != 1)
                        wrong.ref();
                    if (i % 2)
                        GEH_WARNING(QStringLiteral("w"), QString());
                }
            }));
        }
        for (QThread *t : list)
            t->start();
        for (QThread *t : list) {
            QVERIFY(t->wait(120000));
            delete t;
        }
        QCOMPARE(wrong.loadRelaxed(), 0);
        QCOMPARE(fallback.count(), 0);
        // Every thread logs 20 assertions and odd threads also 20 warnings: 8 × 20 + 4 × 20 = 240
        // records.
        QCOMPARE(records().size(), threads * 20 + threads / 2 * 20);
    }

    // Concurrent first use builds one handler.
    void concurrentCreation()
    {
        // Releasing first makes the eight threads race on creating the handler; each must get the
        // pointer that instance() still returns afterwards.
        geh::ErrorHandler::releaseInstance();
        QList<QThread *> list;
        QVector<geh::ErrorHandler *> seen(8, nullptr);
        for (int i = 0; i < 8; ++i)
            list.append(QThread::create([&seen, i] { seen[i] = geh::ErrorHandler::instance(); }));
        for (QThread *t : list)
            t->start();
        for (QThread *t : list) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        for (geh::ErrorHandler *h : seen)
            QCOMPARE(h, geh::ErrorHandler::instance());
    }

    // A printer that itself reports does not recurse: the nested report goes
    // to the console and the printer sees its own report once.
    void reportingPrinterDoesNotRecurse()
    {
        struct Counter {
            int calls = 0;
        } counter;
        // The printer gets &counter back as its context pointer and reports an assertion from
        // inside itself; the log holds the outer assertion and the nested one, while the nested
        // report is not shown to the printer again.
        geh::QCustomMessagePrinter p(
            [](void *c, const QString &, const QString &, const QString &, int) {
                ++static_cast<Counter *>(c)->calls;
                GEH_ASSERT(!"printer failed");
            },
            &counter);
        geh::ErrorHandler::instance()->setPrinter(&p, true, false);
        GEH_ASSERT(false);
        geh::ErrorHandler::instance()->removeThreadPrinters();
        QCOMPARE(counter.calls, 1);
        QCOMPARE(records().size(), 2);
    }
};

// Runs the slots under a QCoreApplication, with init and cleanup around each of them.
QTEST_GUILESS_MAIN(TestErrorHandler)
#include "tst_errorhandler.moc"
