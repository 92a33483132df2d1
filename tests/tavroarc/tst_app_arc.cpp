/*
 * Checks the viewer's process-wide setup, all under the one arc::App built in main: its name, icon
 * and log file name; that with a C locale in the environment its own boxes, Qt's file dialog, the
 * chart's ticks and the archive info still come out in Russian; and that the configurator's
 * App::get() does not hand out the viewer's application object. atNextBox answers a modal box from
 * a timer that fires inside the box's own event loop, so it must be armed before the call that
 * opens the box.
 */
#include "genTools/errorhandler.h"
#include "guiTools/modalboxes.h"
#include "tavroarc/app.h"
#include "tavroarc/mainwindow.h"
#include "tavroarc/mdichild.h"
#include "tavrocommon/chart/stateplot.h"
#include "tavroplus/app.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {
// Set in main only after init(), so the accessor test can compare the running application object
// with it.
arc::App *g_app = nullptr;

// Runs look on the next modal box once it is shown, then presses the button
// with the text press (without its "&").
void atNextBox(const std::function<void(QMessageBox *)> &look, const QString &press, int triesLeft = 500)
{
    // Polls every 10 ms, up to 500 more tries (about five seconds), because the box appears inside
    // a modal call that has not returned yet; if no box ever appears, look is never run.
    QTimer::singleShot(10, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                atNextBox(look, press, triesLeft - 1);
            return;
        }
        look(box);
        // Buttons are matched with the mnemonic marker removed, so "&Нет" matches "Нет".
        for (QAbstractButton *b : box->buttons()) {
            if (b->text().remove(QLatin1Char('&')) == press) {
                b->click();
                return;
            }
        }
        // With no matching button the box is rejected, so the blocked modal call still returns.
        box->reject();
    });
}

// Sorted, so the comparisons do not depend on the order in which the box lays out its buttons.
QStringList buttonTexts(QMessageBox *box)
{
    QStringList texts;
    for (QAbstractButton *b : box->buttons())
        texts << b->text().remove(QLatin1Char('&'));
    texts.sort();
    return texts;
}

const char *const kEnglishMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// True if any English three-letter month abbreviation appears anywhere in text; it catches dates
// formatted with an English locale.
bool hasEnglishMonth(const QString &text)
{
    for (const char *m : kEnglishMonths) {
        if (text.contains(QLatin1String(m)))
            return true;
    }
    return false;
}
} // namespace

class TestAppArc : public QObject {
    Q_OBJECT
private slots:
    void namesAndIcon()
    {
        QCOMPARE(QCoreApplication::applicationName(), QString::fromUtf8("Tavro-Архив, версия 7.02"));
        QVERIFY(QFile::exists(QStringLiteral(":/icons/app.png")));
        QVERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(geh::ErrorHandler::instance()->logFileName(), QStringLiteral("./logs/app.log"));
    }

    // The process runs with the C locale in its environment: the program
    // speaks Russian all the same, in its dates and in Qt's own boxes.
    void russianWithTheCLocale()
    {
        // main forces LC_ALL and LANG to C, so the system locale is C; the program's default
        // locale must still be Russian.
        QCOMPARE(QLocale::system().name(), QStringLiteral("C"));
        QCOMPARE(QLocale().language(), QLocale::Russian);

        QStringList seen;
        // Armed before yesNo, whose modal loop runs the timer; pressing "Нет" makes yesNo return
        // false.
        atNextBox(
            [&](QMessageBox *box) {
                seen = buttonTexts(box);
                QVERIFY(saveScreenshot(box, QStringLiteral("question_russian")));
            },
            QStringLiteral("Нет"));
        QVERIFY(!ModalBoxes::yesNo(nullptr, QStringLiteral("Подтверждение"),
                                   QStringLiteral("Желаете ли подключиться ко всем устройствам?")));
        QCOMPARE(seen, QStringList({"Да", "Нет"}));

        // The error box's one button.
        atNextBox([&](QMessageBox *box) { seen = buttonTexts(box); }, QStringLiteral("Закрыть"));
        geh::ErrorHandler::instance()->printer()->print(QStringLiteral("Ошибка"), QStringLiteral("Нет связи"),
                                                        QString(), geh::ERROR);
        QCOMPARE(seen, QStringList({"Закрыть"}));

        // Qt's own file dialog, as the viewer opens it.
        QFileDialog files(nullptr, QStringLiteral("Открыть архив"));
        // Without this Qt would not build its widget dialog, and there would be no
        // QDialogButtonBox to find whose Cancel text comes from Qt's own translation.
        files.setOption(QFileDialog::DontUseNativeDialog);
        auto *buttons = files.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
        QVERIFY(saveScreenshot(&files, QStringLiteral("filedialog_russian")));
    }

    // The chart's time ticks and the date of "Об архиве" name the month in
    // Russian.
    void archiveDatesInRussian()
    {
        const QDateTime start(QDate(2026, 12, 17), QTime(9, 30), Qt::LocalTime);
        StateLog log(StateLog::Archive);
        log.header().devInfo = DevInfo(DevInfo::Mirel, 120, 2, 12, true);
        log.header().startTime = start;
        QList<StatePoint> points;
        // 200 points 600 s apart, the newest at start: the log reaches back 199 × 600 = 119400 s
        // (about 33 hours) from 17 December, so every tick falls in December.
        for (int k = 0; k < 200; ++k) {
            StatePoint p;
            p.setTime(start.addSecs(-600 * (199 - k)));
            p.t[0] = 40.0 + k % 10;
            points << p;
        }
        log.setPoints(points);
        log.updateBreaks();
        const QString file = QDir::current().filePath(QStringLiteral("december.tarc2"));
        QVERIFY(log.saveToFile(file));

        ModalRecorder boxes;
        arc::MainWindow w;
        w.resize(1366, 768);
        w.show();
        w.openFile(file);
        QVERIFY(w.currentChild());
        StatePlot *plot = w.currentChild()->plot();
        plot->replot();
        const QVector<QString> labels = plot->xAxis->tickVectorLabels();
        QVERIFY(!labels.isEmpty());
        const QString all = labels.toList().join(QLatin1Char('|'));
        QVERIFY2(all.contains(QStringLiteral("дек")) && !hasEnglishMonth(all), qPrintable(all));
        QVERIFY(saveScreenshot(&w, QStringLiteral("chart_russian_ticks")));

        // The info box goes through the ModalRecorder, so its text is read from the single
        // recorded request, not from a shown box.
        w.action(arc::MainWindow::Properties)->trigger();
        QCOMPARE(boxes.requests.count(), 1);
        const QString about = boxes.requests.first().text;
        QVERIFY2(about.contains(QStringLiteral("Данные считаны: <b>17 дек")) && !hasEnglishMonth(about),
                 qPrintable(about));
    }

    // The two programs' application classes stay apart, although the test
    // programs link both.
    void configuratorAccessorDoesNotTakeTheViewer()
    {
        RecordingPrinter rec;
        // With the viewer's application running, the configurator accessor gives null and reports
        // this exactly once through the error printer.
        QVERIFY(!App::get());
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.last().text.endsWith(QStringLiteral("\r\np")));
        QVERIFY(qobject_cast<arc::App *>(QCoreApplication::instance()) == g_app);
    }
};

int main(int argc, char *argv[])
{
    // The offscreen platform is used unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever the machine's locale: the programs speak Russian anyway.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    qunsetenv("LANGUAGE");
    // The temporary directory becomes current before the application is built, so relative paths
    // such as the log file and december.tarc2 land in it and are removed with it when main
    // returns.
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    arc::App app(argc, argv);
    app.init();
    g_app = &app;
    TestAppArc tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_app_arc.moc"
