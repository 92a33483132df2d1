// The configurator's main window as a user meets it: the first start with no
// list, the connect-all question at the next start, adding, renaming, moving
// and removing devices, the alarm icon, closing only after every device is
// disconnected, and screenshots of the window with three demo devices.

#include "fixtures/apptestmain.h"
#include "fixtures/mbsimbus.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/savedbusdevice.h"

#include "tavroplus/actionscloud.h"
#include "tavroplus/app.h"
#include "tavroplus/mainwindow.h"
#include "tavroplus/newdevicedialog.h"
#include "tavroplus/pages/dataarea.h"
#include "tavroplus/qdevicemodel.h"
#include "tavroplus/qdeviceview.h"

#include "tavrocommon/device/devlistprovider.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/device/failurecode.h"
#include "tavrocommon/link/portlog.h"
#include "tavrocommon/query/devprotocol.h"

#include "guiTools/smartsettings.h"

#include <QAction>
#include <QDir>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTabBar>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

DevInfo tavro210() { return DevInfo(DevInfo::Tavro, 210, 10, 12, false); }
DevInfo tavro110() { return DevInfo(DevInfo::Tavro, 110, 9, 20, false); }
DevInfo mirel225() { return DevInfo(DevInfo::Mirel, 225, 6, 99, false); }

// The text of the progress window that is open, empty when none is.
QString progressText()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<QProgressDialog *>(w))
            if (p->isVisible())
                return p->labelText();
    return QString();
}

QStringList savedNames()
{
    QList<QDevice *> devices;
    restoreDeviceList(devices);
    QStringList names;
    for (QDevice *d : devices)
        names << d->name();
    qDeleteAll(devices);
    return names;
}

QString portLogText(const QString &port)
{
    QFile f(PortLog(port).filePath());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QTextCodec::codecForName("Windows-1251")->toUnicode(f.readAll());
}

int yesNoQuestions(const ModalRecorder &rec)
{
    int n = 0;
    for (const auto &r : rec.requests)
        n += r.kind == ModalBoxes::YesNo;
    return n;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PortTestDir> m_dir;
    std::unique_ptr<RecordingPrinter> m_printer;
    QList<DevInfo> m_dialogAnswers; // demo devices the new-device dialog gives
    int m_dialogRuns = 0;
    QStringList m_dialogNames;
    QString m_dialogName;
    QList<QDevice *> m_realAnswers; // real devices the dialog gives, first

    // Closes the window the way the user does and waits until it is gone.
    static void closeAndDelete(std::unique_ptr<MainWindow> &w)
    {
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        QVERIFY(w->allDisconnected());
        w.reset();
    }

    // A start with the answer to the connect-all question (when it is asked).
    std::unique_ptr<MainWindow> start(ModalRecorder &rec, bool connectAll)
    {
        if (connectAll)
            rec.yes();
        else
            rec.no();
        return std::unique_ptr<MainWindow>(new MainWindow);
    }

    // Adds demo devices through the add command and closes the window.
    void makeList(const QList<DevInfo> &devices)
    {
        ModalRecorder rec;
        m_dialogAnswers = devices;
        auto w = start(rec, false);
        while (!m_dialogAnswers.isEmpty())
            w->onAdd();
        closeAndDelete(w);
    }

private slots:
    void init()
    {
        m_dir.reset(new PortTestDir);
        QVERIFY(m_dir->enter());
        m_dir->holdSettings();
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), false);
        m_printer.reset(new RecordingPrinter);
        m_dialogAnswers.clear();
        m_dialogRuns = 0;
        setNewDeviceDialogHook([this](const QStringList &names, const QString &name) -> QDevice * {
            ++m_dialogRuns;
            m_dialogNames = names;
            m_dialogName = name;
            if (!m_realAnswers.isEmpty())
                return m_realAnswers.takeFirst();
            return m_dialogAnswers.isEmpty() ? nullptr : QDevice::createDemoDevice(m_dialogAnswers.takeFirst());
        });
    }

    void cleanup()
    {
        setNewDeviceDialogHook(NewDeviceDialogHook());
        m_printer.reset();
        QDir::setCurrent(QDir::tempPath());
        m_dir.reset();
    }

    // No list: the new-device dialog at once, no question; the device added
    // shows its model, line and address and the list file is written.
    void firstStart()
    {
        ModalRecorder rec;
        m_dialogAnswers = {tavro210()};
        std::unique_ptr<MainWindow> w(new MainWindow);
        QCOMPARE(m_dialogRuns, 1);
        QCOMPARE(m_dialogNames, QStringList());
        QCOMPARE(m_dialogName, QString::fromUtf8("Устройство #1"));
        QCOMPARE(yesNoQuestions(rec), 0);
        QDeviceView *view = w->deviceView();
        QCOMPARE(view->count(), 1);
        QDevice *d = view->currentDevice();
        QVERIFY(d && d->isOK());
        QCOMPARE(d->name(), QString::fromUtf8("Устройство #1"));
        const QString description = view->model()->index(0, 0).data(QDeviceModel::DescriptionRole).toString();
        QCOMPARE(description, QString::fromUtf8("Tavro-210 вер.10, Демонстрационный режим, Адрес: %1")
                                  .arg(d->address().toString()));
        QCOMPARE(savedNames(), QStringList{QString::fromUtf8("Устройство #1")});
        // The device's tabs are there at once.
        QCOMPARE(w->dataArea()->tabBar()->count(), 4);
        QCOMPARE(m_printer->count(), 0);
        closeAndDelete(w);
    }

    void restart_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes connects all") << true;
        QTest::newRow("no connects none") << false;
    }

    void restart()
    {
        QFETCH(bool, answer);
        makeList({tavro210(), mirel225()});
        ModalRecorder rec;
        auto w = start(rec, answer);
        QCOMPARE(yesNoQuestions(rec), 1);
        QCOMPARE(rec.requests.first().title, QString::fromUtf8("Подтверждение"));
        QCOMPARE(rec.requests.first().text, QString::fromUtf8("Желаете ли подключиться ко всем устройствам?"));
        QCOMPARE(m_dialogRuns, 2); // only while the list was made
        QDeviceView *view = w->deviceView();
        QCOMPARE(view->count(), 2);
        QCOMPARE(view->currentRow(), 0);
        for (int i = 0; i < 2; ++i) {
            QDevice *d = view->deviceAt(i);
            QCOMPARE(d->isOK(), answer);
            // Connected devices have their state page from the start.
            QCOMPARE(w->dataArea()->pages(d).count(), answer ? 1 : 0);
        }
        QCOMPARE(w->dataArea()->tabBar()->isVisible(), answer);
        closeAndDelete(w);
    }

    // A new device stays in the list only when its first connection works.
    void firstConnectFails()
    {
        makeList({tavro210()});
        ModalRecorder rec;
        auto w = start(rec, false);
        m_realAnswers = {QDevice::createDevice(ConnectOptions(m_dir->filePath(QStringLiteral("no-such-tty"))),
                                               dev::Modbus, DevAddress(true, 1))};
        w->onAdd();
        QCOMPARE(w->deviceView()->count(), 1);
        QCOMPARE(savedNames().count(), 1);
        QCOMPARE(w->deviceView()->currentRow(), 0);
        closeAndDelete(w);
    }

    // A list broken in its third record: the two devices before it are
    // shown, the list is written once in the current form, and what could
    // not be read stays in the backup.
    void damagedListAtStart()
    {
        makeList({tavro210(), tavro110(), mirel225()});
        QFile file(deviceListFileName());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray damaged = file.readAll().left(int(file.size()) - 10);
        file.resize(damaged.size());
        file.close();
        ModalRecorder rec;
        auto w = start(rec, false);
        QCOMPARE(w->deviceView()->count(), 2);
        QVERIFY(m_printer->count() > 0); // the restore told the user
        QFile backup(deviceListBackupName());
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QCOMPARE(backup.readAll(), damaged);
        QCOMPARE(savedNames().count(), 2);
        closeAndDelete(w);
    }

    void updateActionsTable()
    {
        makeList({tavro210(), tavro110(), mirel225()});
        ModalRecorder rec;
        auto w = start(rec, false);
        QDeviceView *view = w->deviceView();
        view->deviceAt(1)->connect(false);
        struct Row {
            int row;
            bool connect, disconnect, up, down;
        };
        const Row rows[] = {
            {0, true, false, false, true},
            {1, false, true, true, true}, // connected
            {2, true, false, true, false},
        };
        ActionsCloud *a = ActionsCloud::instance();
        for (const Row &r : rows) {
            view->setCurrentRow(r.row);
            const QString at = QStringLiteral("row %1").arg(r.row);
            QVERIFY2(a->action(ActionsCloud::Add)->isEnabled(), qPrintable(at));
            QVERIFY2(a->action(ActionsCloud::Remove)->isEnabled(), qPrintable(at));
            QVERIFY2(a->action(ActionsCloud::Rename)->isEnabled(), qPrintable(at));
            QCOMPARE(a->action(ActionsCloud::Connect)->isEnabled(), r.connect);
            QCOMPARE(a->action(ActionsCloud::Disconnect)->isEnabled(), r.disconnect);
            QCOMPARE(a->action(ActionsCloud::Up)->isEnabled(), r.up);
            QCOMPARE(a->action(ActionsCloud::Down)->isEnabled(), r.down);
            QVERIFY(!a->action(ActionsCloud::TestConnection)->isEnabled());
        }
        // The state of the current device changes the actions at once.
        view->setCurrentRow(1);
        w->onDisconnect();
        QVERIFY(!a->action(ActionsCloud::Disconnect)->isEnabled());
        QTRY_VERIFY(view->deviceAt(1)->isDisconnected());
        QTRY_VERIFY(a->action(ActionsCloud::Connect)->isEnabled()); // on the device's change event
        closeAndDelete(w);
    }

    void moveSurvivesRestart()
    {
        makeList({tavro210(), tavro110(), mirel225()});
        const QString n1 = QString::fromUtf8("Устройство #1"), n2 = QString::fromUtf8("Устройство #2"),
                      n3 = QString::fromUtf8("Устройство #3");
        {
            ModalRecorder rec;
            auto w = start(rec, false);
            w->deviceView()->setCurrentRow(2);
            w->up();
            QCOMPARE(w->deviceView()->currentRow(), 1);
            w->deviceView()->setCurrentRow(0);
            w->down();
            QCOMPARE(w->deviceView()->currentRow(), 1);
            QCOMPARE(w->deviceView()->currentDevice()->name(), n1);
            QCOMPARE(savedNames(), QStringList({n3, n1, n2})); // written at once
            closeAndDelete(w);
        }
        ModalRecorder rec;
        auto w = start(rec, false);
        QCOMPARE(w->deviceView()->xmodel()->names(), QStringList({n3, n1, n2}));
        closeAndDelete(w);
    }

    // Renaming refuses a name another device has in any letter case, and the
    // new name is in the list file at once.
    void rename()
    {
        makeList({tavro210(), tavro110()});
        ModalRecorder rec;
        auto w = start(rec, false);
        w->deviceView()->setCurrentRow(1);
        rec.choose(QString::fromUtf8("устройство #1"));
        w->edit();
        QCOMPARE(rec.lastTitle(), QString::fromUtf8("Валидация"));
        QCOMPARE(rec.lastText(), QString::fromUtf8("Устройство с таким наименованием уже есть в списке"));
        QCOMPARE(w->deviceView()->currentDevice()->name(), QString::fromUtf8("Устройство #2"));
        rec.choose(QString::fromUtf8("Котельная"));
        w->edit();
        QCOMPARE(rec.requests.last().kind, ModalBoxes::TextInput);
        QCOMPARE(rec.requests.last().items, QStringList{QString::fromUtf8("Устройство #2")});
        QCOMPARE(savedNames(), QStringList({QString::fromUtf8("Устройство #1"), QString::fromUtf8("Котельная")}));
        rec.cancel();
        w->edit();
        QCOMPARE(w->deviceView()->currentDevice()->name(), QString::fromUtf8("Котельная"));
        // Blanks around a name are dropped; blanks alone are no name.
        rec.choose(QString::fromUtf8("   "));
        w->edit();
        QCOMPARE(w->deviceView()->currentDevice()->name(), QString::fromUtf8("Котельная"));
        rec.choose(QString::fromUtf8("  Насосная "));
        w->edit();
        QCOMPARE(w->deviceView()->currentDevice()->name(), QString::fromUtf8("Насосная"));
        closeAndDelete(w);
    }

    // Removing a connected device waits under "Удаление устройства" until its
    // pages have stopped; the device that takes its row becomes current.
    void removeConnected()
    {
        makeList({tavro210(), tavro110(), mirel225()});
        ModalRecorder rec;
        auto w = start(rec, true);
        QDeviceView *view = w->deviceView();
        view->setCurrentRow(1);
        QDevice *next = view->deviceAt(2);
        rec.choose(QString::fromUtf8("Да"));
        w->onRemove();
        QVERIFY(view->isRemoving());
        QCOMPARE(progressText(), QString::fromUtf8("Удаление устройства"));
        QCOMPARE(view->count(), 3);
        QTRY_VERIFY(!view->isRemoving());
        QCOMPARE(view->count(), 2);
        QCOMPARE(view->currentDevice(), next);
        QCOMPARE(w->dataArea()->device(), next);
        QCOMPARE(savedNames(), QStringList({QString::fromUtf8("Устройство #1"), QString::fromUtf8("Устройство #3")}));
        // The last row removed: the new last row is current.
        rec.choose(QString::fromUtf8("Да"));
        w->onRemove();
        QTRY_VERIFY(!view->isRemoving());
        QCOMPARE(view->currentRow(), 0);
        QCOMPARE(progressText(), QString());
        QCOMPARE(m_printer->asserts(), 0);
        closeAndDelete(w);
    }

    // Del, wherever the focus is, and the remove button ask first; "Нет" (the
    // default) keeps the device and the list file as they were.
    void removeAsksFirst()
    {
        makeList({tavro210(), tavro110()});
        ModalRecorder rec;
        auto w = start(rec, false);
        QFile list(deviceListFileName());
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QByteArray before = list.readAll();
        list.close();
        QDeviceView *view = w->deviceView();
        view->setCurrentRow(1);
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        const int asked = rec.requests.count();
        rec.no();
        QTest::keyClick(w->dataArea(), Qt::Key_Delete); // away from the list, on the pages
        QCOMPARE(rec.requests.count(), asked + 1);
        const ModalBoxes::Request q = rec.requests.last();
        QCOMPARE(q.kind, ModalBoxes::Question);
        QCOMPARE(q.text, QString::fromUtf8("Удалить устройство \"Устройство #2\"?"));
        QCOMPARE(q.items, QStringList({QString::fromUtf8("Да"), QString::fromUtf8("Нет")}));
        QCOMPARE(q.current, 1);
        QTest::qWait(20);
        QCOMPARE(view->count(), 2);
        QVERIFY(list.open(QIODevice::ReadOnly));
        QCOMPARE(list.readAll(), before);
        list.close();

        rec.choose(QString::fromUtf8("Да"));
        ActionsCloud::instance()->action(ActionsCloud::Remove)->trigger(); // the button
        QTRY_COMPARE(view->count(), 1);
        QCOMPARE(savedNames(), QStringList{QString::fromUtf8("Устройство #1")});
        closeAndDelete(w);
    }

    // The close asked for while a device is connecting is honoured: the
    // closing task starts at once and the window closes by itself once the
    // connect has ended and the device is disconnected again.
    void closeWhileConnecting()
    {
        MbSimBus bus;
        QVERIFY(bus.isValid());
        bus.addDevice(1, 210, 10, 12).setReplyDelay(150);
        QVERIFY(saveBusDevice(bus));
        ModalRecorder rec;
        auto w = start(rec, false);
        QDevice *d = w->deviceView()->deviceAt(0);
        bool accepted = true, closing = false;
        int state = -1;
        QTimer::singleShot(50, w.get(), [&] {
            state = d->connectStatus();
            accepted = w->close();
            closing = w->isClosing();
        });
        w->onConnect();
        QCOMPARE(state, int(QDevice::Connecting));
        QVERIFY(!accepted);
        QVERIFY(closing);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        QVERIFY(w->allDisconnected());
        QVERIFY(!w->isClosing());
        QCOMPARE(m_printer->asserts(), 0);
        w.reset();
    }

    // Two simulated devices on one line and one silent line: connect-all
    // connects the two in parallel; the failure goes to the silent line's
    // port log, never to a message box.
    void connectAllFailuresToPortLogs()
    {
        MbSimBus bus, silent;
        QVERIFY(bus.isValid() && silent.isValid());
        bus.addDevice(1, 210, 10, 12);
        bus.addDevice(2, 110, 9, 20);
        {
            QList<QDevice *> devices;
            devices << QDevice::createDevice(ConnectOptions(bus.path()), dev::Modbus, DevAddress(true, 1))
                    << QDevice::createDevice(ConnectOptions(bus.path()), dev::Modbus, DevAddress(true, 2))
                    << QDevice::createDevice(ConnectOptions(silent.path()), dev::Modbus, DevAddress(true, 3));
            for (QDevice *d : devices)
                d->setSerialSettings(SerialSettings::withRate(19200));
            devices[0]->setName(QStringLiteral("A"));
            devices[1]->setName(QStringLiteral("B"));
            devices[2]->setName(QStringLiteral("C"));
            QVERIFY(saveDeviceList(devices));
            qDeleteAll(devices);
        }
        ModalRecorder rec;
        auto w = start(rec, true);
        QDeviceView *view = w->deviceView();
        QVERIFY(view->deviceAt(0)->isOK());
        QVERIFY(view->deviceAt(1)->isOK());
        QCOMPARE(view->deviceAt(0)->info().model, 210);
        QCOMPARE(view->deviceAt(1)->info().model, 110);
        QVERIFY(view->deviceAt(2)->isDisconnected());
        QCOMPARE(m_printer->count(), 0);
        QCOMPARE(rec.requests.count(), 1); // only the question
        const QString log = portLogText(silent.path());
        QVERIFY2(log.contains(QStringLiteral("(\"C\", thread=")), qPrintable(log.right(400)));
        // The connecter thread, the line's last user, closed it cleanly.
        QVERIFY2(!log.contains(QStringLiteral("ASSERT")), qPrintable(log.right(400)));
        closeAndDelete(w);
    }

    // The window icon follows the alarm of any device, and changes (and asks
    // for attention) only when the alarm state changes.
    void alarmIcon()
    {
        makeList({tavro210(), tavro110(), mirel225()});
        ModalRecorder rec;
        // Not connected: no state page polls the demo devices' own failures.
        auto w = start(rec, false);
        QSignalSpy icons(w.get(), &QWidget::windowIconChanged);
        QDeviceView *view = w->deviceView();
        LogMetaData header;
        header.devInfo = view->deviceAt(2)->info();
        view->deviceAt(2)->updateFailureState(FailureCode(1, 0, 0), header);
        QTRY_VERIFY(w->isAlert());
        QCOMPARE(icons.count(), 1);
        header.devInfo = view->deviceAt(1)->info();
        view->deviceAt(1)->updateFailureState(FailureCode(2, 0, 0), header);
        QTRY_VERIFY(view->model()->index(1, 0).data(QDeviceModel::AlarmRole).toBool());
        QTest::qWait(20);
        QCOMPARE(icons.count(), 1); // still in alarm: no new icon, no new flash
        view->deviceAt(1)->updateFailureState(FailureCode(), header);
        QTest::qWait(20);
        QVERIFY(w->isAlert()); // device 2 still in alarm
        header.devInfo = view->deviceAt(2)->info();
        view->deviceAt(2)->updateFailureState(FailureCode(), header);
        QTRY_VERIFY(!w->isAlert());
        QCOMPARE(icons.count(), 2);
        closeAndDelete(w);
    }

    // Closing with connected devices waits for all of them; a second close
    // while waiting starts nothing new.
    void closeWaitsForAll()
    {
        makeList({tavro210(), tavro110()});
        ModalRecorder rec;
        auto w = start(rec, true);
        QVERIFY(!w->allDisconnected());
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(w->isClosing());
        QCOMPARE(progressText(), QString::fromUtf8("Отключение устройств"));
        QVERIFY(!w->close());
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(w->allDisconnected());
        QVERIFY(!w->isClosing());
        QCOMPARE(progressText(), QString());
        QCOMPARE(m_printer->asserts(), 0);
        w.reset();
    }

    void aboutAndTest()
    {
        makeList({tavro210()});
        ModalRecorder rec;
        auto w = start(rec, false);
        w->onAbout();
        QCOMPARE(rec.requests.last().kind, ModalBoxes::Information);
        QCOMPARE(rec.lastTitle(), QString::fromUtf8("О программе"));
        QVERIFY(rec.lastText().contains(QString::fromUtf8("Tavro-210 (с версией прошивки не выше 10)<br>")));
        QVERIFY(rec.lastText().contains(QCoreApplication::applicationName()));
        // No check ran: no thanks for a finished check.
        w->test();
        QVERIFY(!rec.lastText().contains(QString::fromUtf8("Спасибо")));
        closeAndDelete(w);
    }

    // The window with three demo devices, one of them in alarm, for a person
    // to look at.
    void screenshots()
    {
        makeList({tavro210(), tavro110(), mirel225()});
        ModalRecorder rec;
        auto w = start(rec, true);
        QDeviceView *view = w->deviceView();
        view->deviceAt(1)->setName(QString::fromUtf8("Котельная на Садовой"));
        LogMetaData header;
        header.devInfo = view->deviceAt(2)->info();
        view->deviceAt(2)->updateFailureState(FailureCode(1, 0, 0), header);
        QTRY_VERIFY(w->isAlert());
        w->showNormal();
        w->resize(1280, 800);
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QVERIFY(QDir().mkpath(dir));
        for (int row : {0, 2}) {
            view->setCurrentRow(row);
            QTest::qWait(50);
            const QString file = dir + QStringLiteral("/mainwindow_row%1.png").arg(row);
            QVERIFY(w->grab().save(file));
        }
        view->setCurrentRow(1);
        w->dataArea()->tabBar()->setCurrentIndex(1);
        QTest::qWait(50);
        QVERIFY(w->grab().save(dir + QStringLiteral("/mainwindow_params.png")));
        closeAndDelete(w);
    }
};

int main(int argc, char *argv[])
{
    return execUnderApp<App, TestMainWindow>(argc, argv);
}

#include "tst_mainwindow.moc"
