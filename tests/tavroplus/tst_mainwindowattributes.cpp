// The attribute view inside the configurator's window: built as the hidden
// second page over the same device list, its commands in the hidden menu
// "&Дополнительно" and tool bar "Вид с атрибутами", Ctrl+G reaching its
// group operation from the standard view, and a device removed in the
// standard view leaving its table.

#include "fixtures/apptestmain.h"
#include "fixtures/attributefiles.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"

#include "tavroplus/actionscloud.h"
#include "tavroplus/app.h"
#include "tavroplus/mainwindow.h"
#include "tavroplus/newdevicedialog.h"
#include "tavroplus/qdeviceview.h"

#include "tavrogroup/attributetreewidget.h"
#include "tavrogroup/clusterwidget.h"
#include "tavrogroup/tabledevicemodel.h"

#include "tavrocommon/device/qdevice.h"

#include "guiTools/filteritems.h"
#include "guiTools/smallclasses.h"
#include "guiTools/smartsettings.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QtTest>
#include <QTimer>
#include <QDialog>

#include <memory>

class TestMainWindowAttributes : public QObject {
    Q_OBJECT

private slots:
    void attributeViewInTheWindow()
    {
        PortTestDir dir;
        QVERIFY(dir.enter());
        dir.holdSettings();
        SmartSettings::resetForTesting(); // the application's start chose its own file
        RecordingPrinter printer;
        QVERIFY(attrfiles::writeStandard());
        QList<DevInfo> answers{DevInfo(DevInfo::Tavro, 210, 10, 12, false), DevInfo(DevInfo::Tavro, 110, 9, 20, false)};
        setNewDeviceDialogHook([&answers](const QStringList &, const QString &) -> QDevice * {
            return answers.isEmpty() ? nullptr : QDevice::createDemoDevice(answers.takeFirst());
        });

        ModalRecorder rec;
        std::unique_ptr<MainWindow> w(new MainWindow); // empty list: adds the first device
        w->onAdd();
        ClusterWidget *view = w->clusterWidget();
        QVERIFY(view);
        auto *stack = qobject_cast<QStackedWidget *>(w->centralWidget());
        QVERIFY(stack);
        QCOMPARE(stack->indexOf(view), 1);
        QCOMPARE(stack->currentIndex(), 0);
        QCOMPARE(view->shownDevices().count(), 2);

        QMenu *extra = nullptr;
        for (QAction *a : w->menuBar()->actions())
            if (a->text() == QStringLiteral("&Дополнительно"))
                extra = a->menu();
        QVERIFY(extra);
        QVERIFY(!extra->menuAction()->isVisible());
        QStringList entries;
        for (QAction *a : extra->actions())
            entries << (a->isSeparator() ? QStringLiteral("|") : a->text());
        QCOMPARE(entries, (QStringList{"Изменить атрибуты\tEnter", "|", "Групповая операция\tCtrl+G", "|",
                                       "Фильтр\tF7", "|"}));
        QToolBar *bar = w->findChild<QToolBar *>();
        for (QToolBar *b : w->findChildren<QToolBar *>())
            if (b->windowTitle() == QStringLiteral("Вид с атрибутами"))
                bar = b;
        QCOMPARE(bar->actions().count(), 2);
        QVERIFY(!bar->isVisible());
        QVERIFY(ActionsCloud::instance()->action(ActionsCloud::Filter)->isCheckable());

        // Ctrl+G from the standard view reaches the view's group operation.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QList<QList<tDevice>> requested;
        connect(view, &ClusterWidget::groupOperationRequested, this,
                [&requested](int, const QList<tDevice> &devices) { requested << devices; });
        QTest::keyClick(w.get(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(rec.lastText(),
                 QStringLiteral("Для совершения групповой операции необходимо выбрать тип контура (ГВС, ОТП и т.д.)"));
        view->loopKindItem()->combo()->setCurrentCode(tRefCode(2));
        // The main window opens the choice of operation; it is cancelled here.
        QString shown;
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&shown] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shown = d->windowTitle();
                d->reject();
            }
        });
        closer.start();
        QTest::keyClick(w.get(), Qt::Key_G, Qt::ControlModifier);
        closer.stop();
        QCOMPARE(shown, QStringLiteral("Групповая операция"));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().count(), 1);

        // Removing the heating device in the standard view empties the table.
        w->deviceView()->setCurrentRow(0);
        rec.choose(QString::fromUtf8("Да"));
        w->onRemove();
        QTRY_COMPARE(w->deviceView()->count(), 1);
        QCOMPARE(view->shownDevices().count(), 0);
        w->close();
        QTRY_VERIFY(!w->isVisible());
        w.reset();
        setNewDeviceDialogHook(NewDeviceDialogHook());
        QCOMPARE(printer.conditions(), QStringList());
        QDir::setCurrent(QDir::tempPath());
    }
};

int main(int argc, char *argv[])
{
    return execUnderApp<App, TestMainWindowAttributes>(argc, argv);
}

#include "tst_mainwindowattributes.moc"
