/*
 * Tests MultiStageProgress and ProgressTask, which show a stage-by-stage progress window. The rows
 * pass the constructor whether to show a window, the stage count and whether it may be cancelled.
 * cleanup demands that no top-level widget is left over, so stop must destroy the window. The
 * recording printer catches the conditions raised by misuse, such as starting a ProgressTask that
 * is already active.
 */
#include "tavrocommon/link/multistageprogress.h"
#include "tavrocommon/link/progresstask.h"
#include "tavrocommon/link/quitableprogressdialog.h"

#include "genTools/errorhandler.h"

#include "fixtures/recordingprinter.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QtTest>

class TestProgress : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;
private slots:
    void init() { m_rec.clear(); }
    // Fails any test that leaves a progress window alive.
    void cleanup() { QCOMPARE(QApplication::topLevelWidgets().size(), 0); }

    void stageLabels_data()
    {
        QTest::addColumn<int>("stages");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("three stages") << 3
                                      << QStringList{QString::fromUtf8("Шаг 1 из 3: Открытие порта"),
                                                     QString::fromUtf8("Шаг 2 из 3: Чтение версии")};
        QTest::newRow("one stage") << 1 << QStringList{QString::fromUtf8("Открытие порта")};
    }
    void stageLabels()
    {
        QFETCH(int, stages);
        QFETCH(QStringList, labels);
        const QStringList texts{QString::fromUtf8("Открытие порта"), QString::fromUtf8("Чтение версии")};
        // Before any stage the window shows the connecting text. Each nextStage then names step i
        // of n, or just the bare text when there is only one stage.
        MultiStageProgress p(true, stages, false);
        QVERIFY(p.window());
        QCOMPARE(p.window()->labelText(), QString::fromUtf8("Соединение..."));
        for (int i = 0; i < labels.size(); ++i) {
            p.nextStage(texts.at(i));
            QCOMPARE(p.label(), labels.at(i));
            QCOMPARE(p.window()->labelText(), labels.at(i));
        }
        p.stop();
        QVERIFY(!p.window());
        // A second stop after the window is gone must do nothing.
        p.stop();
    }

    void nonCancellableWindowStaysOpen()
    {
        MultiStageProgress p(true, 2, false);
        QuitableProgressDialog *w = p.window();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Подождите, пожалуйста"));
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        QVERIFY(w->minimumWidth() >= 300);
        QVERIFY(!w->findChild<QPushButton *>());
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        // Without a cancel button, neither Escape nor close() hides the window or marks it
        // cancelled.
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(!w->wasCanceled());
        QPointer<QuitableProgressDialog> guard(w);
        p.stop();
        // stop destroys the window, so the guard becomes null.
        QVERIFY(guard.isNull());
    }

    void cancellableWindowClosesOnEscape()
    {
        MultiStageProgress p(true, 2, true);
        QuitableProgressDialog *w = p.window();
        QVERIFY(w);
        QPushButton *cancel = w->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QString::fromUtf8("&Отмена"));
        QTest::keyClick(w, Qt::Key_Escape);
        // With a cancel button, Escape hides the window and marks it cancelled.
        QVERIFY(!w->isVisible());
        QVERIFY(w->wasCanceled());
        p.stop();
    }

    void noWindowWhenNotAsked()
    {
        MultiStageProgress p(false, 2, true);
        QVERIFY(!p.window());
        p.nextStage(QStringLiteral("x"));
        // Stages are still counted when there is no window.
        QCOMPARE(p.currentStage(), 1);
    }

    // A progress made in a worker thread never builds a widget.
    void workerThreadHasNoWindow()
    {
        bool hadWindow = true;
        QString label;
        // Qt widgets belong to the GUI thread, so a progress built here keeps its label but shows
        // nothing.
        QThread *worker = QThread::create([&] {
            MultiStageProgress p(true, 2, true);
            hadWindow = p.window() != nullptr;
            p.nextStage(QString::fromUtf8("Чтение архива"));
            label = p.label();
            p.stop();
        });
        worker->start();
        QVERIFY(worker->wait(60000));
        delete worker;
        QVERIFY(!hadWindow);
        QCOMPARE(label, QString::fromUtf8("Шаг 1 из 2: Чтение архива"));
    }

    void progressTaskReplacesItsWindow()
    {
        ProgressTask task;
        QVERIFY(!task.isActive());
        task.start(QString::fromUtf8("Удаление устройства"));
        QVERIFY(task.isActive());
        QPointer<QuitableProgressDialog> first(task.progress()->window());
        QVERIFY(first);
        QCOMPARE(first->labelText(), QString::fromUtf8("Удаление устройства"));
        QVERIFY(!first->findChild<QPushButton *>());

        // Starting while already active reports the !isActive() condition and replaces the first
        // window with a new one.
        task.start(QString::fromUtf8("Закрытие"));
        QCOMPARE(m_rec.conditions(), QStringList{"!isActive()"});
        QVERIFY(first.isNull());
        QCOMPARE(task.progress()->window()->labelText(), QString::fromUtf8("Закрытие"));
        task.stop();
        QVERIFY(!task.isActive());
        // Stopping twice raises no further condition.
        task.stop();
        QCOMPARE(m_rec.conditions().size(), 1);
    }
};

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
