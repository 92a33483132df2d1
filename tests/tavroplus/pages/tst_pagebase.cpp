// The page base: load states, the job counting that keeps a page alive while
// it talks to its device, and the one-action tool bar.

#include "fixtures/recordingprinter.h"

#include "tavroplus/pages/createactiontoolbar.h"
#include "tavroplus/pages/defaulthardjobpage.h"

#include <QAction>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

class TestPageBase : public QObject {
    Q_OBJECT

private slots:
    void loadStates()
    {
        DefaultHardJobPage page(nullptr, nullptr);
        QSignalSpy changed(&page, &PropertyPage::loadStateChanged);
        QCOMPARE(page.loadState(), int(PropertyPage::Loading));
        page.setLoaded(false);
        QCOMPARE(page.loadState(), int(PropertyPage::Retrying));
        QCOMPARE(changed.count(), 1);
        page.setLoaded(false); // a second failure in a row: nothing
        QCOMPARE(changed.count(), 1);
        page.setLoaded(true);
        QCOMPARE(page.loadState(), int(PropertyPage::Loaded));
        QCOMPARE(changed.count(), 2);
        page.setLoaded(false); // loaded is final
        page.setLoaded(true);
        QCOMPARE(page.loadState(), int(PropertyPage::Loaded));
        QCOMPARE(changed.count(), 2);
        QVERIFY(!page.isDeviceReady()); // no device
    }

    void stopAndJobs()
    {
        DefaultHardJobPage page(nullptr, nullptr);
        QVERIFY(!page.isStopped()); // no job, but no stop request either
        {
            HardJobLocker job(page.hardJob());
            QVERIFY(job.isEntered());
            QCOMPARE(page.hardJob().jobsCount(), 1);
            page.sendStopCommand();
            QVERIFY(!page.isStopped()); // the job still runs
            HardJobLocker late(page.hardJob());
            QVERIFY(!late.isEntered()); // no new job after the stop request
            QCOMPARE(page.hardJob().jobsCount(), 1);
        }
        QCOMPARE(page.hardJob().jobsCount(), 0);
        QVERIFY(page.isStopped());
    }

    // waitForJobs keeps the event loop running: the job ends in a timer.
    void waitForJobsProcessesEvents()
    {
        DefaultHardJobPage page(nullptr, nullptr);
        auto *job = new HardJobLocker(page.hardJob());
        QTimer::singleShot(30, [job] { delete job; });
        page.sendStopCommand();
        page.waitForStop();
        QCOMPARE(page.hardJob().jobsCount(), 0);
        QVERIFY(page.isStopped());
    }

    void actionToolBar()
    {
        QWidget parent;
        QAction *a = nullptr;
        QToolBar *bar = createActionToolBar(&parent, QStringLiteral(":app.png"), QStringLiteral("Читать"), nullptr,
                                            &a, Qt::ToolButtonTextBesideIcon);
        QVERIFY(a);
        QCOMPARE(bar->parent(), &parent);
        QCOMPARE(bar->iconSize(), QSize(20, 20));
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
        QVERIFY(button);
        QVERIFY(!button->isEnabled()); // no slot
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

        QWidget receiver;
        QToolBar *live = createActionToolBar(&receiver, QStringLiteral(":app.png"), QStringLiteral("Закрыть"),
                                             SLOT(close()), nullptr, Qt::ToolButtonIconOnly);
        QVERIFY(live->widgetForAction(live->actions().first())->isEnabled());
        receiver.show();
        live->actions().first()->trigger();
        QVERIFY(!receiver.isVisible());
    }
};

QTEST_MAIN(TestPageBase)
#include "tst_pagebase.moc"
