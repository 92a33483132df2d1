/*
 * Checks SmartSettings, whose Global scope lives in an INI file under "settings" in a per-test
 * base folder and falls back to a Local store. init gives each case a fresh temporary folder,
 * resets the shared state, sets the file name and empties Local; cleanup empties Local and resets
 * again. Between them, the cases cover one-time copying of a ".default" file, Local fallback,
 * behaviour before the file name is set, key renaming, and separate settings objects for worker
 * threads. They also cover saving and restoring table column widths by header label, including
 * widths that make no sense. resetForTesting is used as a restart, so later reads come from the
 * file on disk.
 */
#include "genTools/errorhandler.h"
#include "genTools/textencoding.h"
#include "guiTools/smartsettings.h"
#include "fixtures/recordingprinter.h"

#include <QFile>
#include <QHeaderView>
#include <QSettings>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT

    QScopedPointer<QTemporaryDir> m_dir;

    // Path of the Global INI file inside the current case's temporary folder.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("settings/conf.ini")); }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // An unreadable file gives an empty array, so a later contains check fails instead of the test
    // crashing.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        // Test mode and the fixed organisation and application names keep location-based storage
        // apart from a user's real data.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("TavroTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_settings"));
    }
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        // Order matters: reset the shared state, then point it at the new folder and name, and
        // only then open Local to clear it.
        SmartSettings::resetForTesting();
        SmartSettings::setBaseDirForTesting(m_dir->path());
        SmartSettings::setFileName(QStringLiteral("conf.ini"));
        SmartSettings(SmartSettings::Local).data(SmartSettings::Local)->clear();
    }
    void cleanup()
    {
        SmartSettings(SmartSettings::Local).data(SmartSettings::Local)->clear();
        SmartSettings::resetForTesting();
    }

    // The first Global access copies "conf.ini.default"; later starts keep
    // the user's file even when the default changes.
    void defaultFileCopiedOnce()
    {
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("settings")));
        // The default file is written in the ANSI encoding with CRLF line ends; reading back the
        // Cyrillic value at 415 shows the file is decoded the same way.
        writeFile(iniPath() + QStringLiteral(".default"),
                  geh::toAnsi(QString::fromUtf8("[Archive]\r\nDir=Архив\r\n")));
        // The INI file does not exist until the first Global read below triggers the copy.
        QVERIFY(!QFile::exists(iniPath()));
        QCOMPARE(SmartSettings().value(QStringLiteral("Archive/Dir")).toString(), QString::fromUtf8("Архив"));
        QVERIFY(QFile::exists(iniPath()));

        SmartSettings().setValue(QStringLiteral("Export/Path"), QString::fromUtf8("Выгрузка"));
        SmartSettings::resetForTesting(); // next start: written, then read back
        // The default changes after the user's file exists, and the old value must still be read.
        writeFile(iniPath() + QStringLiteral(".default"), "[Archive]\r\nDir=other\r\n");
        QCOMPARE(SmartSettings().value(QStringLiteral("Archive/Dir")).toString(), QString::fromUtf8("Архив"));
        QCOMPARE(SmartSettings().value(QStringLiteral("Export/Path")).toString(), QString::fromUtf8("Выгрузка"));
        SmartSettings::resetForTesting();
        // The value written by the program is stored in the same ANSI encoding.
        QVERIFY(readFile(iniPath()).contains(geh::toAnsi(QString::fromUtf8("Path=Выгрузка"))));
    }

    void missingFolderAndDefaultsGiveEmptyStore()
    {
        // With no folder and no default file, the supplied default 7 comes back, and the settings
        // folder is created anyway.
        QCOMPARE(SmartSettings().value(QStringLiteral("A/b"), 7).toInt(), 7);
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("settings"))).exists());
    }

    void globalFallsBackToLocal_data()
    {
        QTest::addColumn<QVariant>("inIni");
        QTest::addColumn<QVariant>("inLocal");
        QTest::addColumn<QVariant>("expected");
        // Rows: the INI value beats Local; Local answers when the INI file lacks the key; the
        // caller's default answers when neither has it.
        QTest::newRow("ini wins") << QVariant(QStringLiteral("ini")) << QVariant(QStringLiteral("local"))
                                  << QVariant(QStringLiteral("ini"));
        QTest::newRow("local") << QVariant() << QVariant(QStringLiteral("local")) << QVariant(QStringLiteral("local"));
        QTest::newRow("default") << QVariant() << QVariant() << QVariant(QStringLiteral("dflt"));
    }
    void globalFallsBackToLocal()
    {
        QFETCH(QVariant, inIni);
        QFETCH(QVariant, inLocal);
        QFETCH(QVariant, expected);
        const QString key = QStringLiteral("Condition/RefreshPeriod");
        if (inIni.isValid())
            SmartSettings(SmartSettings::Global).setValue(key, inIni);
        if (inLocal.isValid())
            SmartSettings(SmartSettings::Local).setValue(key, inLocal);
        QCOMPARE(SmartSettings(SmartSettings::Global).value(key, QStringLiteral("dflt")), expected);
        // A Local read never looks at the INI file.
        QCOMPARE(SmartSettings(SmartSettings::Local).value(key, QStringLiteral("dflt")),
                 inLocal.isValid() ? inLocal : QVariant(QStringLiteral("dflt")));
    }

    // Before the file name is known the Global scope reports and uses Local;
    // setting the name later still creates the INI file.
    void globalBeforeFileName()
    {
        // RecordingPrinter captures reports, so the one expected report can be counted and read.
        RecordingPrinter rec;
        SmartSettings::setFileName(QString());
        SmartSettings().setValue(QStringLiteral("X/y"), 1);
        QCOMPARE(rec.count(), 1);
        // The report's last line is the text after the final CRLF, checked here as "0".
        QVERIFY(rec.last().text.endsWith(QStringLiteral("\r\n0")));
        QCOMPARE(SmartSettings(SmartSettings::Local).value(QStringLiteral("X/y")).toInt(), 1);

        SmartSettings::setFileName(QStringLiteral("conf.ini"));
        SmartSettings().setValue(QStringLiteral("X/z"), 2);
        SmartSettings::resetForTesting();
        QVERIFY(readFile(iniPath()).contains("z=2"));
        // Still exactly one report: once the name is set, Global writes go to the file without
        // further reports.
        QCOMPARE(rec.count(), 1);
    }

    void renameKey()
    {
        SmartSettings s;
        s.setValue(QStringLiteral("Connect/Old"), 5);
        s.renameKey(QStringLiteral("Connect/Old"), QStringLiteral("Connect/New"));
        QVERIFY(!s.data(SmartSettings::Global)->contains(QStringLiteral("Connect/Old")));
        QCOMPARE(s.value(QStringLiteral("Connect/New")).toInt(), 5);
        // An absent key changes nothing, even when Local has it.
        SmartSettings(SmartSettings::Local).setValue(QStringLiteral("Connect/Gone"), 1);
        // Connect/Gone exists only in Local, and renameKey acts on Global alone, so no
        // Connect/Here appears there.
        s.renameKey(QStringLiteral("Connect/Gone"), QStringLiteral("Connect/Here"));
        QVERIFY(!s.data(SmartSettings::Global)->contains(QStringLiteral("Connect/Here")));
        // Global holds exactly one key, which also shows the Local write never reached the INI
        // file.
        QCOMPARE(s.data(SmartSettings::Global)->allKeys(), QStringList{QStringLiteral("Connect/New")});
    }

    // Connecter and monitor threads read settings while the GUI thread
    // writes: each worker gets settings objects of its own over the same
    // file, sees the GUI thread's values, and what it writes reaches the
    // GUI thread and the disk.
    void workerThreadsReadWhileGuiWrites()
    {
        const QString period = QStringLiteral("Condition/RefreshPeriod");
        // Both values are set before any worker starts, so every read sees a period of at least
        // 1000 and the flag as true.
        SmartSettings().setValue(QStringLiteral("Connect/Serilo"), true);
        SmartSettings().setValue(period, 1000);
        QSettings *gui = SmartSettings::data(SmartSettings::Global);

        enum { Workers = 4 };
        QAtomicInt stop(0), bad(0), reads(0);
        QVector<QSettings *> own(Workers, nullptr);
        QVector<QThread *> threads;
        for (int i = 0; i < Workers; ++i) {
            // Workers capture the counters and the pointer table by reference and their index by
            // value.
            threads << QThread::create([&, i] {
                own[i] = SmartSettings::data(SmartSettings::Global);
                int last = 0;
                while (!stop.loadAcquire()) {
                    const int p = SmartSettings().value(period).toInt();
                    // The GUI thread only counts up.
                    if (p < last || p < 1000 || p > 1300 || !SmartSettings().value(QStringLiteral("Connect/Serilo")).toBool())
                        bad.ref();
                    last = p;
                    reads.ref();
                }
                // Written once after stop, so worker 3 stores w3 = 13.
                SmartSettings().setValue(QStringLiteral("Worker/w%1").arg(i), i + 10);
            });
            threads.last()->start();
        }
        // Gui/k keys cycle through seven names (k % 7); every 50 writes a short wait lets events
        // run.
        for (int k = 1; k <= 300; ++k) {
            SmartSettings().setValue(period, 1000 + k);
            SmartSettings().setValue(QStringLiteral("Gui/k%1").arg(k % 7), k);
            if (k % 50 == 0)
                QTest::qWait(1);
        }
        // Waits until more than 200 reads have happened, so reads overlapped the writes before the
        // workers are stopped.
        QTRY_VERIFY(reads.loadAcquire() > 200);
        stop.storeRelease(1);
        for (QThread *t : threads) {
            QVERIFY(t->wait(10000));
            delete t;
        }
        QCOMPARE(bad.loadAcquire(), 0);
        for (int i = 0; i < Workers; ++i) {
            // Each worker's settings object exists, differs from the GUI thread's, and differs
            // from every other worker's.
            QVERIFY(own[i] && own[i] != gui);
            for (int j = 0; j < i; ++j)
                QVERIFY(own[i] != own[j]);
            QCOMPARE(SmartSettings().value(QStringLiteral("Worker/w%1").arg(i)).toInt(), i + 10);
        }
        // After release, the workers' writes and the last period, 1300, are on disk.
        SmartSettings::release();
        const QByteArray text = readFile(iniPath());
        QVERIFY(text.contains("w3=13"));
        QVERIFY(text.contains("RefreshPeriod=1300"));
    }

    void columnSizes()
    {
        QStandardItemModel model(1, 4);
        model.setHorizontalHeaderLabels({QString::fromUtf8("Имя"), QString::fromUtf8("Адрес\nсети"), QString(),
                                         QStringLiteral("Fixed")});
        QTableView view;
        view.setModel(&model);
        view.horizontalHeader()->setSectionResizeMode(3, QHeaderView::Fixed);
        // Width 0 marks the column hidden, and the empty label of column 2 gives no key, so only
        // two keys are saved.
        view.setColumnWidth(0, 0); // hidden: not stored
        view.setColumnWidth(1, 120);
        view.setColumnWidth(2, 50);
        view.setColumnWidth(3, 60);
        SmartSettings s;
        s.saveOrRestoreColumnSizes(true, &view, QStringLiteral("Devices"));
        QStringList keys = s.data(SmartSettings::Global)->allKeys();
        keys.sort();
        // Keys use the header text with its line break turned into a space.
        QCOMPARE(keys, QStringList({QStringLiteral("ColumnSizes/Devices/Fixed"),
                                    QString::fromUtf8("ColumnSizes/Devices/Адрес сети")}));

        s.setValue(QString::fromUtf8("ColumnSizes/Devices/Имя"), 77);
        s.setValue(QString::fromUtf8("ColumnSizes/Devices/Адрес сети"), 99);
        s.setValue(QStringLiteral("ColumnSizes/Devices/Fixed"), 10);
        // Column 0 takes 77 although it was hidden; column 2 has no key and keeps 50; fixed column
        // 3 keeps 60 and ignores the stored 10.
        s.saveOrRestoreColumnSizes(false, &view, QStringLiteral("Devices"));
        QCOMPARE(view.columnWidth(0), 77);
        QCOMPARE(view.columnWidth(1), 99);
        QCOMPARE(view.columnWidth(2), 50);
        QCOMPARE(view.columnWidth(3), 60);

        RecordingPrinter rec;
        // A null view and a view without a model each give one report whose last line names the
        // missing expression.
        s.saveOrRestoreColumnSizes(true, nullptr, QStringLiteral("X"));
        QTableView noModel;
        s.saveOrRestoreColumnSizes(true, &noModel, QStringLiteral("X"));
        QCOMPARE(rec.count(), 2);
        QVERIFY(rec.reports()[0].text.endsWith(QStringLiteral("\r\nview")));
        QVERIFY(rec.reports()[1].text.endsWith(QStringLiteral("\r\nview->model()")));
    }
    // A stored width that is no positive number keeps the column's default
    // width (and is replaced by it at the next save); an absurd one is cut
    // to the screen.
    void storedWidthsThatMakeNoSense_data()
    {
        QTest::addColumn<QVariant>("stored");
        // 80 is the width the column has before restoring.
        QTest::addColumn<int>("restored"); // -1: the screen's width
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << 80;
        QTest::newRow("zero") << QVariant(0) << 80;
        QTest::newRow("negative") << QVariant(-40) << 80;
        QTest::newRow("empty") << QVariant(QString()) << 80;
        QTest::newRow("absurd") << QVariant(250000) << -1;
        QTest::newRow("sound") << QVariant(150) << 150;
    }
    void storedWidthsThatMakeNoSense()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, restored);
        const QString key = QString::fromUtf8("ColumnSizes/Devices/Имя");
        SmartSettings().setValue(key, stored);
        // After the restart the value comes from the file, so text, empty and number values arrive
        // as the file stores them.
        SmartSettings::resetForTesting(); // read from the file, as after a restart

        QStandardItemModel model(1, 1);
        model.setHorizontalHeaderLabels({QString::fromUtf8("Имя")});
        QTableView view;
        view.setModel(&model);
        view.setColumnWidth(0, 80);
        SmartSettings().saveOrRestoreColumnSizes(false, &view, QStringLiteral("Devices"));
        // -1 stands for the available width of the view's screen, the cap for the 250000 row.
        if (restored < 0)
            restored = view.screen()->availableGeometry().width();
        QCOMPARE(view.columnWidth(0), restored);
        // Saving writes back the width in force, so a bad stored value is replaced by the column's
        // width.
        SmartSettings().saveOrRestoreColumnSizes(true, &view, QStringLiteral("Devices"));
        QCOMPARE(SmartSettings().value(key).toInt(), restored);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
