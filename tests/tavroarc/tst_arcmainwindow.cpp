/*
 * Drives the archive viewer's main window through its public actions and MDI documents: opening
 * files, with a file already open found by its canonical path; enabling of menus; closing with
 * questions; untitled names; saving, exporting and printing; the curves, info, about and rename
 * dialogs; demo-device reads; and axis interaction. Every modal box goes through ModalBoxes, and a
 * ModalRecorder made in each test records the requests and answers them in order from prepared
 * replies. m_dir and m_rec are members shared by all tests: archives written to m_dir stay for
 * later tests, and m_rec is cleared in init and checked in cleanup.
 */
#include "tavroarc/app.h"
#include "tavroarc/commandline.h"
#include "tavroarc/curvesdlg.h"
#include "tavroarc/devicechooser.h"
#include "tavroarc/mainwindow.h"
#include "tavroarc/mdichild.h"

#include "fixtures/apptestmain.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "tavrocommon/chart/stateplot.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/graphtype.h"
#include "tavrocommon/device/qdevice.h"
#include "guiTools/smallclasses.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using arc::MainWindow;
using arc::MdiChild;

namespace {

// A UTC time, so the tick and info checks do not depend on the machine's time zone for when the
// data were read.
const QDateTime kStart(QDate(2026, 3, 14), QTime(12, 0, 0), Qt::UTC);

// Writes an archive of count points `step` seconds apart, the newest at kStart.
bool writeArchive(const QString &path, int count, int step, bool extended = true, double offset = 0.0)
{
    // Point k lies step × (count − 1 − k) seconds before kStart; with count 300 and step 300 the
    // oldest point is 89700 s earlier. offset shifts only t[0] and t[1], while t[2] cycles through
    // 20..26.
    StateLog log(StateLog::Archive);
    // A file keeps failure words for a model with the extended archive.
    log.header().devInfo = extended ? DevInfo(DevInfo::Mirel, 120, 2, 12, true) : DevInfo(DevInfo::Tavro, 210, 10, 12, false);
    log.header().startTime = kStart;
    QList<StatePoint> points;
    for (int k = 0; k < count; ++k) {
        StatePoint p;
        p.setTime(kStart.addSecs(-qint64(step) * (count - 1 - k)));
        p.t[0] = offset + 40.0 + 15.0 * qSin(k / 40.0);
        p.t[1] = offset + 30.0 + 5.0 * qCos(k / 25.0);
        p.t[2] = 20.0 + k % 7;
        p.p[0] = 1.5;
        p.p[1] = 2.0;
        points << p;
    }
    log.setPoints(points);
    log.updateBreaks();
    return log.saveToFile(path);
}

// Sub windows in the area's own order; the tests cast them to MdiChild, so each sub window is
// itself the document.
QList<QMdiSubWindow *> windows(MainWindow &w)
{
    return w.mdiArea()->subWindowList();
}

} // namespace

class TestArcMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test: the shared directory must exist and earlier records must not count.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_rec.clear();
    }
    // No test may trip an assertion of the code below.
    void cleanup() { QCOMPARE(m_rec.conditions(), QStringList()); }

    // Only an exact "-i" takes the next argument. Quotes are removed only when they are at both
    // ends: "\"/tmp/a b.tarc2\"" gives /tmp/a b.tarc2, while a quote at one end is kept. A lone
    // quote, a missing path and any other switch spelling give an empty path, and arguments after
    // the path are ignored.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("path");
        const QString p = QStringLiteral("/tmp/a b.tarc2");
        QTest::newRow("quoted") << QStringList{"arc", "-i", "\"" + p + "\""} << p;
        QTest::newRow("unquoted") << QStringList{"arc", "-i", p} << p;
        QTest::newRow("leading quote") << QStringList{"arc", "-i", "\"" + p} << "\"" + p;
        QTest::newRow("trailing quote") << QStringList{"arc", "-i", p + "\""} << p + "\"";
        QTest::newRow("lone quote") << QStringList{"arc", "-i", "\""} << QString();
        QTest::newRow("-I") << QStringList{"arc", "-I", p} << QString();
        QTest::newRow("--i") << QStringList{"arc", "--i", p} << QString();
        QTest::newRow("/i") << QStringList{"arc", "/i", p} << QString();
        QTest::newRow("no path") << QStringList{"arc", "-i"} << QString();
        QTest::newRow("later ignored") << QStringList{"arc", "-i", p, "x", "y"} << p;
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, path);
        QCOMPARE(arc::commandLineArchivePath(args), path);
    }

    // One document is opened and an untitled one added; then the same file is opened by three
    // other names, and each must bring the first document back instead of adding a window.
    void openingFindsTheWindowByItsCanonicalPath()
    {
        ModalRecorder boxes;
        const QString file = m_dir.filePath(QStringLiteral("one.tarc2"));
        QVERIFY(writeArchive(file, 300, 300));
        // sub is created so that the path going through it exists and resolves to the same
        // canonical file.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::link(file, m_dir.filePath(QStringLiteral("link.tarc2"))));
        MainWindow w;
        w.show();
        w.openFile(file);
        QCOMPARE(windows(w).count(), 1);
        MdiChild *child = qobject_cast<MdiChild *>(windows(w).first());
        QCOMPARE(child->windowTitle(), QStringLiteral("one.tarc2[*]"));
        QCOMPARE(child->log().dataLength(), 300);
        QVERIFY(!child->isWindowModified());
        QVERIFY(child->plot()->graphCount() > 0);
        QCOMPARE(w.currentChild(), child);

        w.create();
        QCOMPARE(windows(w).count(), 2);
        w.openFile(m_dir.filePath(QStringLiteral("sub/../one.tarc2")));
        w.openFile(m_dir.filePath(QStringLiteral("link.tarc2")));
        // The current directory stays changed for the rest of the process; the relative name only
        // resolves because of it.
        QDir::setCurrent(m_dir.path());
        w.openFile(QStringLiteral("one.tarc2"));
        QCOMPARE(windows(w).count(), 2);
        QCOMPARE(w.currentChild(), child);
    }

    // Three openings and two errors: the missing file and the empty file are reported, the empty
    // path is not.
    void failedOpenLeavesNoWindow()
    {
        QFile empty(m_dir.filePath(QStringLiteral("empty.tarc2")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        ModalRecorder boxes;
        MainWindow w;
        w.show();
        w.openFile(m_dir.filePath(QStringLiteral("missing.tarc2")));
        w.openFile(empty.fileName());
        w.openFile(QString());
        QCOMPARE(windows(w).count(), 0);
        QCOMPARE(m_rec.errors(), 2);
        m_rec.clear();
        QVERIFY(!w.action(MainWindow::Save)->isEnabled());
    }

    // The expected enabled ids are built up step by step: an untitled document adds the window
    // commands, an archive adds the data commands, and an archive with failure words adds 13 and
    // 14 on top.
    void menus_data()
    {
        QTest::addColumn<int>("doc"); // 0 none, 1 untitled empty, 2 archive, 3 archive without failure words
        QTest::addColumn<QList<int>>("enabled");
        const QList<int> always{0, 1, 6, 34};
        const QList<int> windowCmds{27, 28, 29, 30, 31, 32, 33};
        QList<int> data{2, 3, 4, 5, 8, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
        QTest::newRow("no document") << 0 << always;
        QTest::newRow("untitled empty") << 1 << always + windowCmds;
        QTest::newRow("archive without failures") << 3 << always + windowCmds + data;
        QTest::newRow("archive") << 2 << always + windowCmds + data + QList<int>{13, 14};
    }
    void menus()
    {
        ModalRecorder boxes;
        QFETCH(int, doc);
        QFETCH(QList<int>, enabled);
        MainWindow w;
        w.show();
        if (doc == 1) {
            w.create();
        } else if (doc >= 2) {
            const QString file = m_dir.filePath(QStringLiteral("menus%1.tarc2").arg(doc));
            QVERIFY(writeArchive(file, 100, 300, doc == 2));
            w.openFile(file);
        }
        // Id 7 is not checked at all, and ids 9 to 12 are checked against the document's chart
        // kinds rather than against the table.
        for (int id = 0; id <= 34; ++id) {
            if (id == 7)
                continue;
            if (id >= 9 && id <= 12 && doc >= 2) {
                // The chart kinds follow the archive's device model.
                const GraphType &g = id <= 10 ? GraphType::temperatures() : GraphType::pressures();
                QCOMPARE(w.action(id)->isEnabled(), w.currentChild()->hasGraphType(g));
                continue;
            }
            QVERIFY2(w.action(id)->isEnabled() == enabled.contains(id), qPrintable(QString::number(id)));
        }
        // The view and tool actions mirror each other: triggering one checks its partner, and the
        // rectangle mode of the document follows them.
        if (doc >= 2) {
            QVERIFY(w.action(MainWindow::ViewT)->isChecked() && w.action(MainWindow::ToolT)->isChecked());
            QVERIFY(w.action(MainWindow::ViewRect)->isChecked() && w.action(MainWindow::ToolRect)->isChecked());
            w.action(MainWindow::ToolDrag)->trigger();
            QVERIFY(w.action(MainWindow::ViewDrag)->isChecked() && !w.action(MainWindow::ViewRect)->isChecked());
            QVERIFY(!w.currentChild()->isRectMode());
            w.action(MainWindow::ViewRect)->trigger();
            QVERIFY(w.action(MainWindow::ToolRect)->isChecked() && w.currentChild()->isRectMode());
            if (doc == 2) {
                w.action(MainWindow::ToolE)->trigger();
                QCOMPARE(w.currentChild()->graphType().id, qint16(GraphType::Failures));
                QVERIFY(w.action(MainWindow::ViewE)->isChecked());
                QVERIFY(!w.action(MainWindow::Curves)->isEnabled());
            } else {
                w.setErrorsViewMode();
                QCOMPARE(w.currentChild()->graphType().id, qint16(GraphType::Temperatures));
            }
        }
    }

    // Three documents: an untitled empty one, an opened file and a modified untitled one. Only the
    // modified one asks; "Отмена" ignores the close event, yet the other two are already gone, so
    // exactly one window and one question remain.
    void refusedCloseKeepsTheProgram()
    {
        const QString file = m_dir.filePath(QStringLiteral("keep.tarc2"));
        QVERIFY(writeArchive(file, 100, 300));
        ModalRecorder boxes;
        MainWindow w;
        w.show();
        w.create();
        w.openFile(file);
        MdiChild *modified = w.create();
        modified->setWindowModified(true);
        boxes.choose(QStringLiteral("Отмена"));
        QCloseEvent event;
        QApplication::sendEvent(&w, &event);
        QVERIFY(!event.isAccepted());
        QCOMPARE(windows(w).count(), 1);
        QCOMPARE(w.mdiArea()->subWindowList().first(), modified);
        QCOMPARE(boxes.requests.count(), 1);
        QCOMPARE(boxes.requests.first().title, QStringLiteral("Закрытие документа"));
        QVERIFY(boxes.requests.first().text.startsWith(QStringLiteral("Сохранить изменения в 'архив")));

        // On the second close "Нет" drops the changes, so the event is accepted and no window
        // remains.
        boxes.choose(QStringLiteral("Нет"));
        QCloseEvent again;
        QApplication::sendEvent(&w, &again);
        QVERIFY(again.isAccepted());
        QCOMPARE(windows(w).count(), 0);
    }

    // The number follows the five-letter prefix "архив", so mid(5) reads it. The closed windows
    // are deleted before the next create, so no live window holds the old number, and the next one
    // must still be first + 1.
    void untitledNumbersAreNeverReused()
    {
        ModalRecorder boxes;
        MainWindow w;
        w.show();
        const int first = w.create()->currentFile().mid(5).toInt();
        w.mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MdiChild *next = w.create();
        QCOMPARE(next->currentFile(), QStringLiteral("архив%1").arg(first + 1));
        QCOMPARE(next->windowTitle(), next->currentFile() + QStringLiteral("[*]"));
        QVERIFY(next->isUntitled());
    }

    // saveAs with a chosen name renames the document. A cancelled saveAs returns false and keeps
    // the name it already had. Save on a named document then writes without asking. Finally both
    // files are read back and compared point by point.
    void saveAndReloadEqual()
    {
        const QString file = m_dir.filePath(QStringLiteral("orig.tarc2"));
        const QString copy = m_dir.filePath(QStringLiteral("copy"));
        QVERIFY(writeArchive(file, 200, 120));
        ModalRecorder boxes;
        MainWindow w;
        w.show();
        w.openFile(file);
        MdiChild *child = w.currentChild();
        boxes.choose(copy + QStringLiteral(".tarc2"));
        QVERIFY(child->saveAs());
        QCOMPARE(boxes.requests.last().kind, ModalBoxes::SaveFile);
        QCOMPARE(boxes.requests.last().filter, MdiChild::fileFilter());
        QCOMPARE(child->windowTitle(), QStringLiteral("copy.tarc2[*]"));
        boxes.cancel();
        QVERIFY(!child->saveAs());
        QCOMPARE(child->currentFile(), QFileInfo(copy + ".tarc2").canonicalFilePath());
        const int asked = boxes.requests.count();
        QVERIFY(child->save()); // a named document is written without a question
        QCOMPARE(boxes.requests.count(), asked);

        StateLog a(StateLog::Archive), b(StateLog::Archive);
        QVERIFY(a.loadFromFile(file));
        QVERIFY(b.loadFromFile(copy + ".tarc2"));
        QCOMPARE(b.dataLength(), a.dataLength());
        QCOMPARE(b.header().devInfo, a.header().devInfo);
        for (int i = 0; i < a.dataLength(); ++i) {
            QCOMPARE(b.point(i).time, a.point(i).time);
            QCOMPARE(b.point(i).t[0], a.point(i).t[0]);
        }
    }

    // 400 points 5 s apart span 1995 s. Over 400 s about 80 points are visible and drawn as a
    // plain line; over 200 s about 40 points are visible and get discs of size 5. The same holds
    // for a range deep inside the log, so only the width of the range decides.
    void lineStyleFollowsDensity()
    {
        ModalRecorder boxes;
        const QString file = m_dir.filePath(QStringLiteral("dense.tarc2"));
        QVERIFY(writeArchive(file, 400, 5));
        MainWindow w;
        w.show();
        w.openFile(file);
        MdiChild *child = w.currentChild();
        child->showMaximized();
        child->plot()->resize(400, 300);
        const double end = double(kStart.toTime_t());
        child->plot()->xAxis->setRange(end - 400, end); // 1 s per pixel
        QCOMPARE(child->plot()->graph(0)->scatterStyle().shape(), QCPScatterStyle::ssNone);
        child->plot()->xAxis->setRange(end - 200, end); // 0.5 s per pixel
        QCOMPARE(child->plot()->graph(0)->scatterStyle().shape(), QCPScatterStyle::ssDisc);
        QCOMPARE(child->plot()->graph(0)->scatterStyle().size(), 5.0);
        child->plot()->xAxis->setRange(end - 1200, end - 800); // 1 s per pixel, inside the log
        QCOMPARE(child->plot()->graph(0)->scatterStyle().shape(), QCPScatterStyle::ssNone);
        child->plot()->xAxis->setRange(end - 1000, end - 800); // 0.5 s per pixel, inside the log
        QCOMPARE(child->plot()->graph(0)->scatterStyle().shape(), QCPScatterStyle::ssDisc);
    }

    // The format switches between a range 119 s wide and one 120 s wide: below 120 s the ticks
    // show seconds, from 120 s on they do not. It is re-chosen on each wheel event.
    void wheelTimeFormat()
    {
        ModalRecorder boxes;
        const QString file = m_dir.filePath(QStringLiteral("wheel.tarc2"));
        QVERIFY(writeArchive(file, 50, 60));
        MainWindow w;
        w.show();
        w.openFile(file);
        MdiChild *child = w.currentChild();
        auto ticker = child->plot()->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
        QVERIFY(ticker);
        const double end = double(kStart.toTime_t());
        child->plot()->xAxis->setRange(end - 119, end);
        child->mouseWheel();
        QCOMPARE(ticker->dateTimeFormat(), QStringLiteral("h:mm:ss\nd MMM"));
        child->plot()->xAxis->setRange(end - 120, end);
        child->mouseWheel();
        QCOMPARE(ticker->dateTimeFormat(), QStringLiteral("h:mm\nd MMM"));
    }

    // "Сохранить как": typed name -> the file written, an archive the open
    // dialog lists by its suffix.
    void saveAsNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "arch" << "arch.tarc2";
        QTest::newRow("with suffix") << "arch.tarc2" << "arch.tarc2";
        QTest::newRow("suffix in capitals") << "arch.TARC2" << "arch.TARC2";
        QTest::newRow("dotted date") << QString::fromUtf8("Котельная_2024.03") << QString::fromUtf8("Котельная_2024.03.tarc2");
    }
    void saveAsNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        const QString file = m_dir.filePath(QStringLiteral("named.tarc2"));
        QVERIFY(writeArchive(file, 50, 300));
        QTemporaryDir out;
        ModalRecorder boxes;
        MainWindow w;
        w.show();
        w.openFile(file);
        // Only the one file may appear in the empty output directory, and the document takes its
        // canonical path.
        boxes.choose(out.filePath(typed));
        QVERIFY(w.currentChild()->saveAs());
        QCOMPARE(boxes.requests.last().defaultSuffix, QStringLiteral("tarc2"));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{written});
        QCOMPARE(w.currentChild()->currentFile(), QFileInfo(out.filePath(written)).canonicalFilePath());
        QFile f(out.filePath(written));
        QVERIFY(f.open(QIODevice::ReadOnly));
        StateLog back(StateLog::Archive);
        QVERIFY(back.loadFromFile(f.fileName()));
        QCOMPARE(back.dataLength(), 50);
    }

    // A name the program completed after the dialog does not replace a file
    // the dialog did not ask about: asked first, "Нет" keeps it.
    void completedNameAsksBeforeReplacing()
    {
        const QString file = m_dir.filePath(QStringLiteral("keepme.tarc2"));
        QVERIFY(writeArchive(file, 50, 300));
        QTemporaryDir out;
        const QString other = out.filePath(QStringLiteral("a.2024.tarc2"));
        QVERIFY(QFile::copy(file, other));
        const QByteArray before = [&] { QFile f(other); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        ModalRecorder boxes;
        MainWindow w;
        w.show();
        w.openFile(file);
        boxes.choose(out.filePath(QStringLiteral("a.2024")));
        boxes.no();
        QVERIFY(!w.currentChild()->saveAs());
        QCOMPARE(boxes.requests.last().kind, ModalBoxes::Question);
        QCOMPARE(boxes.requests.last().current, 1);
        QCOMPARE(boxes.lastText(), QString::fromUtf8("Файл \"%1\" уже существует. Заменить его?").arg(other));
        QFile f(other);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The existing file keeps its bytes, and no file is written under the uncompleted name
        // either.
        QCOMPARE(f.readAll(), before);
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("a.2024"))));
    }

    // Export: typed name x chosen filter -> the file written and its first
    // bytes; name and content always agree.
    void exportFollowsTheChosenFilter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filter"); // 0 PNG, 1 BMP
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("magic");
        const QByteArray png("\x89PNG", 4), bmp("BM");
        QTest::newRow("png") << "a.png" << 0 << "a.png" << png;
        QTest::newRow("bmp") << "b.bmp" << 1 << "b.bmp" << bmp;
        QTest::newRow("capitals kept") << "A.PNG" << 0 << "A.PNG" << png;
        QTest::newRow("jpg name, PNG filter") << "c.jpg" << 0 << "c.png" << png;
        QTest::newRow("bmp name, PNG filter") << "chart.bmp" << 0 << "chart.png" << png;
        QTest::newRow("png name, BMP filter") << "graph.png" << 1 << "graph.bmp" << bmp;
        QTest::newRow("no suffix, BMP filter") << "d" << 1 << "d.bmp" << bmp;
        QTest::newRow("no suffix, PNG filter") << "e" << 0 << "e.png" << png;
        QTest::newRow("other suffix kept") << "f.2024" << 0 << "f.2024.png" << png;
    }
    void exportFollowsTheChosenFilter()
    {
        QFETCH(QString, name);
        QFETCH(int, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, magic);
        const QString file = m_dir.filePath(QStringLiteral("exp.tarc2"));
        QVERIFY(writeArchive(file, 100, 300));
        ModalRecorder boxes;
        MainWindow w;
        w.show();
        w.openFile(file);
        ModalBoxes::Reply r;
        r.accepted = true;
        r.item = m_dir.filePath(name);
        // The filter text must match the dialog's filter string exactly, since the chosen filter
        // decides the format.
        r.filter = filter == 0 ? QStringLiteral("Изображение в формате PNG (*.png)")
                               : QStringLiteral("Изображение в формате BMP (*.bmp)");
        boxes.replies << r;
        QVERIFY(w.currentChild()->saveAsImage());
        // The dialog is suggested the document's path with its six-character ".tarc2" removed.
        QCOMPARE(boxes.requests.first().text, QFileInfo(file).canonicalFilePath().chopped(6));
        if (written != name)
            QVERIFY(!QFile::exists(m_dir.filePath(name)));
        QFile out(m_dir.filePath(written));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.read(magic.size()), magic);
        QImage image(out.fileName());
        // The image is written at 1024×768 whatever the size of the window.
        QCOMPARE(image.size(), QSize(1024, 768));
    }

    // An image that cannot be written is reported, and no "saved" message.
    void failedExportIsReported()
    {
        const QString file = m_dir.filePath(QStringLiteral("expfail.tarc2"));
        QVERIFY(writeArchive(file, 100, 300));
        ModalRecorder boxes;
        MainWindow w;
        w.show();
        w.openFile(file);
        // The directory does not exist, so writing fails after the save-file request.
        boxes.choose(m_dir.filePath(QStringLiteral("no/such/dir/x.png")));
        w.statusBar()->clearMessage();
        w.action(MainWindow::SaveAsImage)->trigger();
        // Two requests: the file dialog, then the warning; the status bar, cleared before, must
        // stay empty.
        QCOMPARE(boxes.requests.count(), 2);
        QCOMPARE(boxes.requests.last().kind, ModalBoxes::Warning);
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
    }

    // The print dialog is answered with a PDF printer set to portrait; the
    // page comes out landscape and holds the chart. A printer that cannot
    // start gives a warning and no "sent" message.
    void printingPaintsTheChart_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("pdf file") << true;
        QTest::newRow("unwritable file") << false;
    }
    void printingPaintsTheChart()
    {
        QFETCH(bool, writable);
        const QString file = m_dir.filePath(QStringLiteral("print.tarc2"));
        QVERIFY(writeArchive(file, 300, 300));
        const QString pdf = writable ? m_dir.filePath(QStringLiteral("page.pdf"))
                                     : m_dir.filePath(QStringLiteral("missing/page.pdf"));
        QFile::remove(pdf);
        ModalRecorder boxes;
        MainWindow w;
        w.show();
        w.openFile(file);
        // The recorder's replies are replaced by this hook. The print request gets a PDF printer
        // set to portrait so the test can see that the program itself turns the page; the requests
        // are still recorded.
        ModalBoxes::setHook([&](const ModalBoxes::Request &r) {
            boxes.requests.append(r);
            ModalBoxes::Reply reply;
            if (r.kind == ModalBoxes::Print) {
                r.printer->setOutputFormat(QPrinter::PdfFormat);
                r.printer->setOutputFileName(pdf);
                r.printer->setPageOrientation(QPageLayout::Portrait);
                reply.accepted = true;
            }
            return reply;
        });
        w.statusBar()->clearMessage();
        w.action(MainWindow::Print)->trigger();
        QCOMPARE(boxes.requests.first().kind, ModalBoxes::Print);
        if (!writable) {
            QCOMPARE(boxes.requests.count(), 2);
            QCOMPARE(boxes.requests.last().kind, ModalBoxes::Warning);
            QVERIFY(w.statusBar()->currentMessage().isEmpty());
            return;
        }
        QCOMPARE(boxes.requests.count(), 1);
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Отправлено на принтер"));

        // A blank page of the same printer, for comparison.
        const QString blank = m_dir.filePath(QStringLiteral("blank.pdf"));
        {
            // A painter opened and closed at once on the same kind of printer gives a one-page PDF
            // with nothing drawn, as a size baseline.
            QPrinter printer(QPrinter::ScreenResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(blank);
            QPainter painter(&printer);
        }
        QFile page(pdf);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray bytes = page.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // A page with the chart must be more than three times the blank file's size.
        QVERIFY2(bytes.size() > 3 * QFileInfo(blank).size(), qPrintable(QString::number(bytes.size())));
        // The page is landscape: the media box is wider than high.
        const int box = bytes.indexOf("/MediaBox [0 0 ");
        QVERIFY(box >= 0);
        // 15 is the length of "/MediaBox [0 0 ", so the two numbers that follow are the page width
        // and height.
        const QList<QByteArray> size = bytes.mid(box + 15, bytes.indexOf(']', box) - box - 15).split(' ');
        QCOMPARE(size.count(), 2);
        QVERIFY2(size.at(0).toDouble() > size.at(1).toDouble(), bytes.mid(box, 40).constData());
        // Cancelled: nothing printed, no message.
        ModalBoxes::setHook([](const ModalBoxes::Request &) { return ModalBoxes::Reply(); });
        w.statusBar()->clearMessage();
        QVERIFY(!w.currentChild()->printPlot());
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
    }

    // "Кривые": the dialog lists the channels of the chart shown, checked as
    // shown; OK takes the new set, Cancel keeps the old one.
    void curvesDialog_data()
    {
        QTest::addColumn<bool>("pressures");
        QTest::addColumn<bool>("accept");
        QTest::newRow("temperatures, OK") << false << true;
        QTest::newRow("temperatures, cancel") << false << false;
        QTest::newRow("pressures, OK") << true << true;
    }
    void curvesDialog()
    {
        QFETCH(bool, pressures);
        QFETCH(bool, accept);
        ModalRecorder boxes;
        const QString file = m_dir.filePath(QStringLiteral("curves.tarc2"));
        // The model without the extended archive is used, so its temperatures chart has 6 channels
        // and its pressures chart 2.
        QVERIFY(writeArchive(file, 100, 300, false));
        MainWindow w;
        w.show();
        w.openFile(file);
        MdiChild *child = w.currentChild();
        if (pressures)
            w.action(MainWindow::ToolP)->trigger();
        const int channels = pressures ? 2 : 6;
        const int graphsBefore = child->plot()->graphCount();
        QStringList names;
        QSet<int> shownInDialog;
        QString label;
        // A zero timer runs inside the dialog's modal loop once it is up: it reads the label, the
        // names and the checked rows, unchecks row 0, then closes with OK or cancel.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<arc::CurvesDlg *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            label = dlg->findChild<QLabel *>()->text();
            for (int i = 0; i < dlg->list()->count(); ++i)
                names << dlg->list()->item(i)->text();
            shownInDialog = dlg->list()->checkedRows();
            dlg->list()->item(0)->setCheckState(Qt::Unchecked);
            if (accept)
                dlg->onOk();
            else
                dlg->reject();
        });
        w.action(MainWindow::Curves)->trigger();
        QCOMPARE(names.count(), channels);
        QCOMPARE(label, pressures ? QStringLiteral("&Давления") : QStringLiteral("&Температуры:"));
        QCOMPARE(names.first(), pressures ? child->log().pressureName(0, false) : child->log().temperatureName(0, false));
        QCOMPARE(shownInDialog.count(), channels);
        const QSet<int> &set = pressures ? child->shownPressures() : child->shownTemperatures();
        // After OK channel 0 is gone from the shown set and fewer graphs are drawn; after cancel
        // the set and graph count are unchanged.
        QCOMPARE(set.contains(0), !accept);
        QCOMPARE(set.count(), accept ? channels - 1 : channels);
        if (accept)
            QVERIFY(child->plot()->graphCount() < graphsBefore);
        else
            QCOMPARE(child->plot()->graphCount(), graphsBefore);
    }

    // "С&качать" from a demo device: an untitled, modified document with the
    // whole demo archive; a refused device dialog leaves no window.
    void demoDeviceRead()
    {
        ModalRecorder boxes;
        MainWindow w;
        w.show();
        // A chooser that gives null stands for a refused device dialog: no document is made.
        arc::setArchiveDeviceChooser([] { return (QDevice *)nullptr; });
        w.action(MainWindow::Download)->trigger();
        QCOMPARE(windows(w).count(), 0);
        arc::setArchiveDeviceChooser(
            [] { return QDevice::createDemoDevice(DevInfo(DevInfo::Tavro, 210, 5, 12, false)); });
        w.action(MainWindow::Download)->trigger();
        // The chooser is reset to an empty function so later tests do not read this demo device.
        arc::setArchiveDeviceChooser(std::function<QDevice *()>());
        QCOMPARE(windows(w).count(), 1);
        MdiChild *child = w.currentChild();
        QVERIFY(child->isUntitled());
        QVERIFY(child->isWindowModified());
        QCOMPARE(child->log().dataLength(), int(StateLog::DemoArchiveCount));
        QVERIFY(child->plot()->graphCount() > 0);
        QVERIFY(w.action(MainWindow::Save)->isEnabled());
        // Closing asks to save; "Отмена" keeps it.
        boxes.choose(QStringLiteral("Отмена"));
        // askSaveChanges returns false when "Отмена" is chosen; the title shows it is the same
        // question as on closing.
        QVERIFY(!child->askSaveChanges());
        QCOMPARE(boxes.requests.last().title, QStringLiteral("Закрытие документа"));
    }

    void archiveInfo_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("failures");
        QTest::newRow("with failure words") << true << "есть";
        QTest::newRow("model without them") << false << "не поддерживается данным устройством";
    }
    void archiveInfo()
    {
        QFETCH(bool, extended);
        QFETCH(QString, failures);
        ModalRecorder boxes;
        const QString file = m_dir.filePath(QStringLiteral("info.tarc2"));
        QVERIFY(writeArchive(file, 123, 300, extended));
        MainWindow w;
        w.show();
        w.openFile(file);
        w.action(MainWindow::Properties)->trigger();
        QCOMPARE(boxes.requests.count(), 1);
        const ModalBoxes::Request &r = boxes.requests.first();
        QCOMPARE(r.kind, ModalBoxes::Information);
        QCOMPARE(r.title, QStringLiteral("Об архиве"));
        const DevInfo info = w.currentChild()->log().header().devInfo;
        QVERIFY(r.text.startsWith(QStringLiteral("Устройство: <b>%1</b><br>Программа: <b>").arg(info.name(QStringLiteral("V")))));
        // kStart falls on day 14, so the read date starts with "14 ".
        QVERIFY(r.text.contains(QStringLiteral("Данные считаны: <b>14 ")));
        QVERIFY(r.text.contains(QStringLiteral("Длина вектора состояний: <b>123 элем.</b>")));
        QVERIFY(r.text.endsWith(QStringLiteral("неисправностях: <b>%1</b>").arg(failures)));
    }

    // The axis line selected decides the drag and wheel direction; a
    // selected axis selects its partner; a double click on a label renames it.
    void axes_data()
    {
        QTest::addColumn<int>("selected"); // 0 none, 1 bottom, 2 left, 3 top
        QTest::addColumn<int>("orientations");
        QTest::newRow("none") << 0 << int(Qt::Horizontal | Qt::Vertical);
        QTest::newRow("bottom") << 1 << int(Qt::Horizontal);
        QTest::newRow("left") << 2 << int(Qt::Vertical);
        QTest::newRow("top pairs with bottom") << 3 << int(Qt::Horizontal);
    }
    // Selecting the axis line of an axis also selects its partner's line and tick labels. Press
    // and wheel then limit drag and zoom to that axis's orientation, or allow both when nothing is
    // selected; the top axis pairs with the bottom one, so it is horizontal.
    void axes()
    {
        QFETCH(int, selected);
        QFETCH(int, orientations);
        ModalRecorder boxes;
        const QString file = m_dir.filePath(QStringLiteral("axes.tarc2"));
        QVERIFY(writeArchive(file, 100, 300));
        MainWindow w;
        w.show();
        w.openFile(file);
        MdiChild *child = w.currentChild();
        child->setDragSelectionMode();
        QCustomPlot *plot = child->plot();
        QCPAxis *axis = selected == 1 ? plot->xAxis : selected == 2 ? plot->yAxis : selected == 3 ? plot->xAxis2 : nullptr;
        if (axis)
            axis->setSelectedParts(QCPAxis::spAxis);
        child->selectionChanged();
        if (axis) {
            QCPAxis *partner = axis == plot->xAxis ? plot->xAxis2 : axis == plot->yAxis ? plot->yAxis2 : plot->xAxis;
            QCOMPARE(int(partner->selectedParts()), int(QCPAxis::spAxis | QCPAxis::spTickLabels));
        }
        child->mousePress();
        QCOMPARE(int(plot->axisRect()->rangeDrag()), orientations);
        child->mouseWheel();
        QCOMPARE(int(plot->axisRect()->rangeZoom()), orientations);

        // A double click on tick labels asks nothing; only one on the axis label asks for the name
        // and applies it.
        child->axisLabelDoubleClick(plot->yAxis, QCPAxis::spTickLabels);
        QVERIFY(boxes.requests.isEmpty());
        boxes.choose(QStringLiteral("Подача"));
        child->axisLabelDoubleClick(plot->yAxis, QCPAxis::spAxisLabel);
        QCOMPARE(boxes.requests.first().text, QStringLiteral("Наименование оси:"));
        QCOMPARE(plot->yAxis->label(), QStringLiteral("Подача"));
    }

    // The list of models follows the supported-models table.
    void aboutListsModelsInTableOrder()
    {
        ModalRecorder boxes;
        MainWindow w;
        w.action(MainWindow::About)->trigger();
        QCOMPARE(boxes.requests.count(), 1);
        QCOMPARE(boxes.requests.first().iconPath, QStringLiteral(":/icons/orvex.png"));
        QVERIFY(!QPixmap(boxes.requests.first().iconPath).isNull());
        const QString text = boxes.requests.first().text;
        int at = 0;
        int listed = 0;
        // Each model with a temperature archive must appear exactly in its table position, at a
        // larger offset than the one before; models without that archive must not appear.
        for (const DevInfo &info : DevInfo::supportedModels()) {
            const QString line = QStringLiteral(" %1 %2 (с версией прошивки не выше %3)<br>")
                                     .arg(QChar(0x2022)).arg(info.name(QString())).arg(info.firmware);
            const int found = text.indexOf(line);
            QCOMPARE(found >= 0, info.hasTemperatureArchive());
            if (found < 0)
                continue;
            QVERIFY2(found > at, qPrintable(line));
            at = found;
            ++listed;
        }
        // At least two models are listed, so the order check compared at least one pair.
        QVERIFY(listed > 1);
        // It closes with the line of the configurator's About text.
        QVERIFY(text.endsWith(QStringLiteral("<br><br>ООО «Тавро-Системы», Тверь, 2026")));
    }

    // A title element added to the chart is renamed on a double click
    // through the text input ("График", "Наименование:", prefilled); an
    // empty name is taken, a refused dialog changes nothing.
    void titleRename_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("shown");
        QTest::newRow("renamed") << true << "Школа №5" << "Школа №5";
        QTest::newRow("emptied") << true << "" << "";
        QTest::newRow("refused") << false << "" << "Котельная";
    }
    void titleRename()
    {
        QFETCH(bool, accept);
        QFETCH(QString, entered);
        QFETCH(QString, shown);
        ModalRecorder boxes;
        const QString file = m_dir.filePath(QStringLiteral("title.tarc2"));
        QVERIFY(writeArchive(file, 50, 300));
        MainWindow w;
        w.resize(1000, 700);
        w.show();
        w.openFile(file);
        QCustomPlot *plot = w.currentChild()->plot();
        QCOMPARE(plot->plotLayout()->elementCount(), 1); // built without a title
        // The title goes in a new top row, and an immediate replot lays it out, so its outerRect
        // is valid for the double click.
        plot->plotLayout()->insertRow(0);
        auto *title = new QCPTextElement(plot, QStringLiteral("Котельная"));
        plot->plotLayout()->addElement(0, 0, title);
        plot->replot(QCustomPlot::rpImmediateRefresh);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (accept)
            boxes.choose(entered);
        else
            boxes.cancel();
        QTest::mouseDClick(plot, Qt::LeftButton, Qt::NoModifier, title->outerRect().center());
        QCOMPARE(boxes.requests.count(), 1);
        const ModalBoxes::Request &r = boxes.requests.first();
        QCOMPARE(r.kind, ModalBoxes::TextInput);
        QCOMPARE(r.title, QStringLiteral("График"));
        QCOMPARE(r.text, QStringLiteral("Наименование:"));
        // The text input is prefilled with the current title.
        QCOMPARE(r.items, QStringList{QStringLiteral("Котельная")});
        QCOMPARE(title->text(), shown);
        if (accept && !entered.isEmpty()) {
            plot->replot(QCustomPlot::rpImmediateRefresh);
            QVERIFY(saveScreenshot(&w, QStringLiteral("tavroarc_title_renamed")));
        }
    }

    // Reading a device in the viewer: no box about outdated firmware, but
    // the one about a firmware newer than the viewer knows.
    void firmwareWarnings_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<QString>("warning");
        QTest::newRow("outdated firmware 1") << 1 << "";
        QTest::newRow("newer firmware 11") << 11 << "НОВАЯ прошивка";
    }
    // The demo device reports firmware 1 or 11. No box may call the firmware outdated, and only
    // the newer one gives exactly one warning.
    void firmwareWarnings()
    {
        QFETCH(int, firmware);
        QFETCH(QString, warning);
        ModalRecorder boxes;
        MainWindow w;
        w.show();
        arc::setArchiveDeviceChooser(
            [firmware] { return QDevice::createDemoDevice(DevInfo(DevInfo::Tavro, 210, firmware, 12, false)); });
        w.action(MainWindow::Download)->trigger();
        arc::setArchiveDeviceChooser(std::function<QDevice *()>());
        QCOMPARE(windows(w).count(), 1);
        QStringList warnings;
        for (const ModalBoxes::Request &r : qAsConst(boxes.requests)) {
            QVERIFY2(!r.text.contains(QStringLiteral("УСТАРЕВШАЯ")), qPrintable(r.text));
            if (r.kind == ModalBoxes::Warning)
                warnings << r.text;
        }
        QCOMPARE(warnings.count(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty())
            QVERIFY(warnings.first().contains(warning));
        w.currentChild()->setWindowModified(false);
    }

    // Every action that has an icon must give a non-null 16×16 pixmap, which catches icons whose
    // resource is missing.
    void toolbarIconsExist()
    {
        MainWindow w;
        for (int id = 0; id <= 34; ++id) {
            // WindowSeparator and 7 are skipped.
            if (id == 7 || id == MainWindow::WindowSeparator)
                continue;
            QAction *a = w.action(id);
            if (!a->icon().isNull())
                QVERIFY2(!a->icon().pixmap(16, 16).isNull(), qPrintable(QString::number(id)));
        }
    }

    void screenshotTwoArchives()
    {
        ModalRecorder boxes;
        const QString a = m_dir.filePath(QStringLiteral("house.tarc2"));
        const QString b = m_dir.filePath(QStringLiteral("school.tarc2"));
        QVERIFY(writeArchive(a, 600, 600));
        // The second archive is 300 points 900 s apart, with t[0] and t[1] lowered by 10, so the
        // two tiled charts differ visibly in span and level.
        QVERIFY(writeArchive(b, 300, 900, true, -10.0));
        MainWindow w;
        w.resize(1200, 800);
        w.show();
        w.openFile(a);
        w.openFile(b);
        w.mdiArea()->tileSubWindows();
        QCOMPARE(windows(w).count(), 2);
        QVERIFY(saveScreenshot(&w, QStringLiteral("tavroarc_two_archives")));
    }

private:
    // Shared by all tests; the archives written here stay until the test object is destroyed.
    QTemporaryDir m_dir;
    // Records the error handler's output; init clears it and cleanup requires no conditions.
    RecordingPrinter m_rec;
};

int main(int argc, char *argv[])
{
    return execUnderApp<arc::App, TestArcMainWindow>(argc, argv, true);
}

#include "tst_arcmainwindow.moc"
