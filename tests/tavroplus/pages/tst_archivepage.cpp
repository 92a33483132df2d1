// The archive page: read -> archive file in the chosen directory -> the
// viewer started with "-i" and the file; a device name that would leave the
// directory; failed reads and saves end in the warning without a viewer.

#include "fixtures/modalrecorder.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "fixtures/tempsettings.h"

#include "tavroplus/app.h"
#include "tavroplus/pages/archivepage.h"

#include "guiTools/smartsettings.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/statelog/statelog.h"

#include <QAction>
#include <QDir>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <memory>

namespace {

// Builds a demo device for the given description, gives it the name that the archive file name is
// built from, and connects it before any page is made for it; the caller owns the device through
// the returned pointer and must keep it alive longer than the page.
std::unique_ptr<QDevice> demo(const DevInfo &info, const QString &name)
{
    std::unique_ptr<QDevice> d(QDevice::createDemoDevice(info));
    d->setName(name);
    d->connect(false);
    return d;
}

// A Tavro 210 description used by most tests as the device whose archive read succeeds; the
// failure test sets it against a Mirel 25 whose read is refused.
const DevInfo kWithArchive(DevInfo::Tavro, 210, 5, 12, false);

// One recorded call to the launcher hook, so a test can check which program the viewer would be
// started as and with which arguments.
struct Launch {
    QString program;
    QStringList arguments;
};

} // namespace

class TestArchivePage : public QObject {
    Q_OBJECT
private slots:
    // Each test starts with no recorded launches and a launcher that reports success, so the page
    // never starts a real process and earlier tests leave no trace.
    void init()
    {
        QVERIFY(m_settings.isValid());
        m_launches.clear();
        m_launchResult = true;
        // The lambda reads m_launchResult at call time, so a test can switch it to false between
        // two triggers to make only the later launch fail.
        ArchivePage::setLauncher([this](const QString &program, const QStringList &arguments) {
            m_launches.append({program, arguments});
            return m_launchResult;
        });
    }
    // Restores an empty launcher so no later code calls a lambda that captured this test object.
    void cleanup() { ArchivePage::setLauncher(ArchivePage::Launcher()); }

    // A stored directory ending in either '/' or '\\' is returned unchanged; one without a
    // separator gets '/' appended, e.g. "/srv/arc" becomes "/srv/arc/".
    void dirWithSeparator_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("expected");
        QTest::newRow("slash kept") << "/srv/arc/" << "/srv/arc/";
        QTest::newRow("backslash kept") << "D:\\arc\\" << "D:\\arc\\";
        QTest::newRow("separator added") << "/srv/arc" << "/srv/arc/";
    }
    void dirWithSeparator()
    {
        QFETCH(QString, dir);
        QFETCH(QString, expected);
        // The setting is stored before the page is built, because the page's directory is checked
        // right after construction with no other call in between.
        TempSettings::store(QStringLiteral("Archive/Dir"), dir);
        auto d = demo(kWithArchive, QStringLiteral("x"));
        ArchivePage page(d.get(), nullptr);
        QCOMPARE(page.dirWithSeparator(), expected);
        // The page counts as loaded right after construction, before any read.
        QVERIFY(page.isLoaded());
    }

    void defaultDirIsCreated()
    {
        // Storing an empty QVariant clears the setting, so the page falls back to an "archive"
        // folder under the current directory and creates it; main makes that directory a temporary
        // one.
        TempSettings::store(QStringLiteral("Archive/Dir"), QVariant());
        auto d = demo(kWithArchive, QStringLiteral("x"));
        ArchivePage page(d.get(), nullptr);
        QCOMPARE(page.dirWithSeparator(), QDir::current().absoluteFilePath(QStringLiteral("archive")) + "/");
        QVERIFY(QDir(QStringLiteral("archive")).exists());
    }

    void readSavesAndOpensTheViewer()
    {
        QTemporaryDir target;
        TempSettings::store(QStringLiteral("Archive/Dir"), target.path());
        ModalRecorder boxes;
        auto d = demo(kWithArchive, QStringLiteral("Котельная 1"));
        ArchivePage page(d.get(), nullptr);
        // The page is shown so the visibility checks mean something: before a read neither the
        // open bar nor the result text is visible.
        page.resize(700, 400);
        page.show();
        QVERIFY(!page.openBar()->isVisible());
        QVERIFY(!page.resultText()->isVisible());
        page.readButton()->click();

        // Expected name: directory, '/', device name, '_', then digit groups of 4-2-2, '_', 2-2,
        // and ".tarc2" at the end; escaping makes the path and the space in the device name match
        // literally.
        const QRegularExpression name(QRegularExpression::escape(target.path() + "/Котельная 1_")
                                      + "\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d\\.tarc2$");
        QVERIFY2(name.match(page.fileName()).hasMatch(), qPrintable(page.fileName()));
        StateLog log(StateLog::Archive);
        // Reloading the file through StateLog proves it holds exactly the demo archive's records,
        // not just that a file exists.
        QVERIFY(log.loadFromFile(page.fileName()));
        QCOMPARE(log.dataLength(), StateLog::DemoArchiveCount);
        QVERIFY(page.readButton()->isEnabled());
        QVERIFY(page.openBar()->isVisible());
        QCOMPARE(page.openAction()->text(), page.fileName());
        QVERIFY(page.resultText()->text().startsWith(QStringLiteral("Операция успешно выполнена.")));
        QVERIFY(saveScreenshot(&page, QStringLiteral("tavroplus_archive_page")));

        // Triggering the open action calls the launcher once with the viewer path, "-i" and the
        // saved file, and with a launcher that succeeds no message box appears.
        page.openAction()->trigger();
        QCOMPARE(m_launches.count(), 1);
        QCOMPARE(m_launches.first().program, App::archiveViewerPath());
        QCOMPARE(m_launches.first().arguments, QStringList({QStringLiteral("-i"), page.fileName()}));
        QVERIFY(boxes.requests.isEmpty());

        // A viewer that does not start is reported.
        m_launchResult = false;
        page.openAction()->trigger();
        QCOMPARE(boxes.requests.count(), 1);
        QCOMPARE(boxes.requests.first().kind, ModalBoxes::Warning);
        QVERIFY(boxes.requests.first().text.contains(App::archiveViewerPath()));
    }

    // Rows as traced: in "../../etc/passwd" the leading "../" becomes "___", the second ".."
    // stays, and each '/' becomes '_'; Windows-forbidden and control characters each become '_'; a
    // name of only dots becomes underscores; an empty name becomes "архив".
    void deviceNameBecomesASafeFileName_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "Котельная 1" << "Котельная 1";
        QTest::newRow("walks up") << "../../etc/passwd" << "___.._etc_passwd";
        QTest::newRow("windows names") << "a\\b:c*d?e\"f<g>h|i" << "a_b_c_d_e_f_g_h_i";
        QTest::newRow("control characters") << QString("a\nb\tc") << "a_b_c";
        QTest::newRow("dots only") << ".." << "__";
        QTest::newRow("empty") << "" << "архив";
    }
    void deviceNameBecomesASafeFileName()
    {
        QFETCH(QString, device);
        QFETCH(QString, safe);
        QCOMPARE(ArchivePage::safeFileName(device), safe);
    }

    // The file of a hostile name stays in the target directory.
    void hostileNameStaysInTheDirectory()
    {
        QTemporaryDir target;
        // A trailing '/' in the setting must not change the folder the file lands in; the
        // comparison checks the file's parent is exactly the target, not a folder above it.
        TempSettings::store(QStringLiteral("Archive/Dir"), target.path() + "/");
        ModalRecorder boxes;
        auto d = demo(kWithArchive, QStringLiteral("../../escape"));
        ArchivePage page(d.get(), nullptr);
        page.read();
        QVERIFY(!page.fileName().isEmpty());
        QCOMPARE(QFileInfo(page.fileName()).absolutePath(), QFileInfo(target.path()).absoluteFilePath());
        QVERIFY(QFile::exists(page.fileName()));
    }

    // "read refused" uses a Mirel 25 that cannot give an archive; "save failed" reads a Tavro 210
    // but points the directory setting at a plain file so the write fails.
    void failureGivesTheWarningAndNoViewer_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("writableDir");
        QTest::newRow("read refused") << 25 << true;
        QTest::newRow("save failed") << 210 << false;
    }
    void failureGivesTheWarningAndNoViewer()
    {
        QFETCH(int, model);
        QFETCH(bool, writableDir);
        QTemporaryDir target;
        // A plain file inside the temporary directory, used as the "directory" setting in the
        // save-failed row; the last check shows it is the only file there afterwards.
        QFile blocker(target.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TempSettings::store(QStringLiteral("Archive/Dir"), writableDir ? target.path() : blocker.fileName());
        RecordingPrinter rec;
        ModalRecorder boxes;
        const DevInfo info = model == 25 ? DevInfo(DevInfo::Mirel, 25, 1, 1, false) : kWithArchive;
        auto d = demo(info, QStringLiteral("x"));
        ArchivePage page(d.get(), nullptr);
        page.show();
        page.read();
        QVERIFY(page.fileName().isEmpty());
        QVERIFY(boxes.requests.count() + rec.count() > 0); // the reader or writer said why
        QCOMPARE(page.resultText()->text(), QStringLiteral("Сбой при чтении архива"));
        QVERIFY(page.resultText()->isVisible());
        QVERIFY(!page.openBar()->isVisible());
        // With no file name, open() must not call the launcher at all.
        page.open();
        QVERIFY(m_launches.isEmpty());
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList(QStringLiteral("file")));
    }

    // The archive folder cannot be written: the question names the file and
    // the reason, and the archive read is saved where the engineer points,
    // or dropped once the engineer gives it up (a cancelled dialog asks again).
    void unwritableFolderOffersAnotherPlace_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved elsewhere") << true;
        QTest::newRow("given up") << false;
    }
    void unwritableFolderOffersAnotherPlace()
    {
        QFETCH(bool, saved);
        QTemporaryDir target, second;
        const QString blocker = target.filePath(QStringLiteral("file"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        TempSettings::store(QStringLiteral("Archive/Dir"), blocker);
        RecordingPrinter rec;
        ModalRecorder boxes;
        // ModalRecorder answers in queue order: "Да" to the question, then either a path for the
        // save dialog, or a cancel followed by "Нет" to the question, which is asked again after
        // the cancel.
        boxes.choose(QStringLiteral("Да"));
        if (saved) {
            boxes.choose(second.filePath(QStringLiteral("kept")));
        } else {
            boxes.cancel();
            boxes.no();
        }
        auto d = demo(kWithArchive, QStringLiteral("Котельная"));
        ArchivePage page(d.get(), nullptr);
        page.show();
        page.read();

        QVERIFY(boxes.requests.count() >= 2);
        const ModalBoxes::Request &asked = boxes.requests.first();
        QCOMPARE(asked.kind, ModalBoxes::Question);
        QCOMPARE(asked.items, QStringList({QStringLiteral("Да"), QStringLiteral("Нет")}));
        // The question quotes the full intended path, blocker directory plus device name and '_',
        // and after the closing quote a colon and a line break come before the reason.
        QVERIFY2(asked.text.contains(QStringLiteral("\"%1/Котельная_").arg(blocker)), qPrintable(asked.text));
        QVERIFY2(asked.text.contains(QStringLiteral(".tarc2\":\n")), qPrintable(asked.text)); // and why
        QCOMPARE(boxes.requests.at(1).kind, ModalBoxes::SaveFile);
        // The save dialog's default suffix "tarc2" is why the chosen "kept" ends up as
        // "kept.tarc2".
        QCOMPARE(boxes.requests.at(1).defaultSuffix, QStringLiteral("tarc2"));
        if (saved) {
            QCOMPARE(boxes.requests.count(), 2);
            QCOMPARE(page.fileName(), second.filePath(QStringLiteral("kept.tarc2")));
            StateLog log(StateLog::Archive);
            QVERIFY(log.loadFromFile(page.fileName()));
            QCOMPARE(log.dataLength(), StateLog::DemoArchiveCount);
            QVERIFY(page.openBar()->isVisible());
            QVERIFY(page.resultText()->text().startsWith(QStringLiteral("Операция успешно выполнена.")));
        } else {
            QCOMPARE(boxes.requests.count(), 3);
            // Once the dialog is cancelled, the third request repeats the first question word for
            // word, and after "Нет" nothing is written to the second directory.
            QCOMPARE(boxes.requests.at(2).text, asked.text);
            QVERIFY(page.fileName().isEmpty());
            QCOMPARE(page.resultText()->text(), QStringLiteral("Сбой при чтении архива"));
            QVERIFY(!page.openBar()->isVisible());
            QVERIFY(QDir(second.path()).isEmpty());
        }
    }

    // The real question with a long path and the reason, for a person to
    // look at; "Нет" gives the archive up.
    void unwritableFolderQuestionScreenshot()
    {
        QTemporaryDir target;
        // A long name with spaces and Cyrillic, so the screenshot shows how a long path and the
        // reason wrap in the real box.
        const QString blocker = target.filePath(QStringLiteral("не каталог, а файл"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        TempSettings::store(QStringLiteral("Archive/Dir"), blocker);
        RecordingPrinter rec;
        auto d = demo(kWithArchive, QStringLiteral("Котельная на Садовой, корпус 2"));
        ArchivePage page(d.get(), nullptr);
        page.show();
        bool shot = false;
        // page.read() blocks inside the message box's modal loop, so the answer comes from a timer
        // started beforehand; every 20 ms it looks for an active QMessageBox, takes the screenshot
        // and clicks "Нет", and if no box is up yet it waits for the next tick.
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shot = saveScreenshot(box, QStringLiteral("tavroplus_archive_unwritable"));
            for (QAbstractButton *b : box->buttons())
                if (b->text() == QStringLiteral("Нет"))
                    b->click();
        });
        answer.start();
        page.read();
        // Stopped once read() returns, so the timer does not keep clicking boxes after this test.
        answer.stop();
        QVERIFY(shot);
        QVERIFY(page.fileName().isEmpty());
    }

    void browse()
    {
        // The first browse is cancelled, which keeps the old directory and setting; the second
        // picks "/srv/new". The dialog opens at the stored directory with a separator, while the
        // setting is saved without one.
        TempSettings::store(QStringLiteral("Archive/Dir"), QStringLiteral("/srv/old"));
        auto d = demo(kWithArchive, QStringLiteral("x"));
        ArchivePage page(d.get(), nullptr);
        ModalRecorder boxes;
        boxes.cancel();
        boxes.choose(QStringLiteral("/srv/new"));
        page.browse();
        QCOMPARE(boxes.requests.first().kind, ModalBoxes::Directory);
        QCOMPARE(boxes.requests.first().title, QStringLiteral("Выбор каталога"));
        QCOMPARE(boxes.requests.first().text, QStringLiteral("/srv/old/"));
        QCOMPARE(page.dirWithSeparator(), QStringLiteral("/srv/old/"));
        QCOMPARE(SmartSettings().value(QStringLiteral("Archive/Dir")).toString(), QStringLiteral("/srv/old"));
        page.browse();
        QCOMPARE(page.dirWithSeparator(), QStringLiteral("/srv/new/"));
        QCOMPARE(SmartSettings().value(QStringLiteral("Archive/Dir")).toString(), QStringLiteral("/srv/new"));
    }

    void stoppedPageDoesNotRead()
    {
        QTemporaryDir target;
        TempSettings::store(QStringLiteral("Archive/Dir"), target.path());
        auto d = demo(kWithArchive, QStringLiteral("x"));
        ArchivePage page(d.get(), nullptr);
        // After the stop command, read() does nothing: no file name, no result text, and the
        // directory stays empty; isVisibleTo is used because the page is never shown.
        page.sendStopCommand();
        page.read();
        QVERIFY(page.fileName().isEmpty());
        QVERIFY(!page.resultText()->isVisibleTo(&page));
        QVERIFY(QDir(target.path()).isEmpty());
    }

private:
    // The settings store that tests write through TempSettings::store; init fails every test if it
    // is not valid.
    TempSettings m_settings;
    QList<Launch> m_launches;
    bool m_launchResult = true;
};

int main(int argc, char *argv[])
{
    // Falls back to the offscreen platform only when none is set, so the tests and screenshots run
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The current directory becomes a temporary one for the whole run, so the default "archive"
    // folder lands there and is removed when main returns.
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    TestArchivePage tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_archivepage.moc"
