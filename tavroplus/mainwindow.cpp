/*
 * Builds the main window and keeps its actions in step with the selected device. Page 0 of the
 * stack is a splitter holding the device list and the data area. Page 1 is the attribute view over
 * the same model, and its group operation requests run GroupOperationDlg. Actions come from the
 * ActionsCloud registry, and each slot works on the list's current device. updateActions()
 * re-derives every enabled state after anything changes. Closing is refused while any device is
 * connected: closeEvent() starts a closing task whose handler keeps disconnecting and calls
 * close() again once all are disconnected.
 */
#include "tavroplus/mainwindow.h"

#include "tavroplus/actionscloud.h"
#include "tavroplus/app.h"
#include "tavroplus/closerequestfilter.h"
#include "tavroplus/connecttester.h"
#include "tavroplus/groupoperationdlg.h"
#include "tavroplus/newdevicedialog.h"
#include "tavroplus/pages/dataarea.h"
#include "tavroplus/pages/propertypage.h"
#include "tavroplus/qdevicemodel.h"
#include "tavroplus/qdeviceview.h"
#include "tavroplus/warningwidget.h"

#include "tavrogroup/clusterwidget.h"
#include "tavrogroup/tdevice.h"

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"

#include "guiTools/modalboxes.h"
#include "genTools/errorhandler.h"
#include "genTools/traces.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>

namespace {

// The maker's name, placed between the fixed sentences of the about text.
const char *const kMaker = "ООО «Тавро-Системы»";

// Shorthand for the shared action of an ActionsCloud id; menus, toolbars and the context menu all
// get the same QAction objects, so enabling one enables it everywhere.
QAction *act(int id)
{
    return ActionsCloud::instance()->action(id);
}

} // namespace

// Set by the constructor and cleared by the destructor only when it still points at the destroyed
// window; instance() asserts on null.
MainWindow *MainWindow::m_instance = nullptr;

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    // The window and the application are registered with the action registry before any action is
    // fetched, so the actions can reach them.
    m_instance = this;
    ActionsCloud::instance()->setObject(ActionsCloud::MainWindowRole, this);
    ActionsCloud::instance()->setObject(ActionsCloud::AppRole, App::get());

    m_stack = new QStackedWidget(this);
    m_view = new QDeviceView(this);
    m_dataArea = new DataArea(this);
    // Devices without pages (connected by a group operation) are
    // disconnected there as well when they are deactivated.
    m_dataArea->setDeviceSource([model = m_view->xmodel()] { return model->devices(); });
    // The alarm overlay lies over the data area and hears every device change.
    connect(m_view->xmodel(), &QDeviceModel::deviceDataChanged, WarningWidget::init(m_dataArea),
            &WarningWidget::onDeviceDataChanged);
    // Index 0 of the splitter is the list and index 1 the data area; the stretch factors 1 and 8
    // share any extra width in that ratio.
    auto *splitter = m_splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_view);
    splitter->addWidget(m_dataArea);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 8);
    // The list keeps the width of its rows; the pages take the rest.
    m_view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_dataArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The splitter shares the width in proportion to its parts' sizes: the
    // list starts as wide as its rows beside the pages of a laptop screen
    // (1366 px), and both grow with the window in that proportion.
    const int listWidth = m_view->sizeHint().width();
    // With a list hint of 300 px the sizes are 300 and 1066; with 800 px, 1366 - 800 = 566 is
    // below 800, so both parts start at 800.
    splitter->setSizes({listWidth, qMax(1366 - listWidth, listWidth)});
    m_stack->addWidget(splitter);
    // Page 1, the attribute view over the same device list; the window never
    // switches to it, but its group operation is reached by Ctrl+G.
    QDeviceModel *model = m_view->xmodel();
    // The cluster view reads the device list through the same model, so both pages show the same
    // devices.
    m_cluster = new ClusterWidget(model, [model] { return model->devices(); }, this);
    ActionsCloud::instance()->setObject(ActionsCloud::ClusterRole, m_cluster);
    m_cluster->setActions(act(ActionsCloud::EditAttributes), act(ActionsCloud::GroupOperation),
                          act(ActionsCloud::Filter));
    m_stack->addWidget(m_cluster);
    // Rows without a device are skipped. After the dialog the data area and actions are refreshed,
    // because the operation may have connected devices.
    connect(m_cluster, &ClusterWidget::groupOperationRequested, this,
            [this](int loopKind, const QList<tDevice> &rows) {
                QList<QDevice *> devices;
                for (const tDevice &row : rows) {
                    if (row.device())
                        devices.append(row.device());
                }
                GroupOperationDlg::run(loopKind, devices, this);
                m_dataArea->updateState();
                updateActions();
            });

    setIconSize(QSize(32, 32));
    setCentralWidget(m_stack);

    connect(m_view, &QDeviceView::currentRowChanged, this, &MainWindow::onDevChanged);
    connect(m_view, &QDeviceView::deviceUpdated, this, &MainWindow::updateActions);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &MainWindow::onDevContextMenu);

    createMenus();
    createToolBars();
    statusBar()->showMessage(QString::fromUtf8("Готово"));
    updateActions();
    showMaximized();

    // With devices present, the user may connect them all; each device that came up OK gets a
    // state page. Row 0 is then selected and onDevChanged() is called directly to load its pages.
    // An empty list opens the new-device dialog instead.
    if (m_view->count() > 0) {
        if (ModalBoxes::yesNo(nullptr, QString::fromUtf8("Подтверждение"),
                              QString::fromUtf8("Желаете ли подключиться ко всем устройствам?"))) {
            m_view->connectAll();
            debugOut(QStringLiteral("************************************ START MON ***********************"));
            for (int i = 0; i < m_view->count(); ++i) {
                QDevice *d = m_view->deviceAt(i);
                if (d && d->isOK())
                    m_dataArea->addStatePage(d);
            }
        }
        m_view->setCurrentRow(0);
        onDevChanged();
    } else {
        onAdd();
    }
    // From here on the close button pressed while a device operation's
    // progress window is shown reaches closeEvent too, once the operation
    // has ended. (Not during the start-up connect above: main() shows the
    // window once more after it.)
    new CloseRequestFilter(this);
}

MainWindow::~MainWindow()
{
    GEH_TRACE_SCOPE();
    // Disconnecting first and then stopping the closing task means a close still in progress
    // cannot call closeHandler() on a half-destroyed window.
    m_view->disconnectAll();
    m_closingTask.stop();
    // The devices still held go with the list; their pages go first, so that
    // no page outlives its device.
    for (int i = 0; i < m_view->count(); ++i) {
        QDevice *d = m_view->deviceAt(i);
        for (auto *page : m_dataArea->pages(d)) {
            page->sendStopCommand();
            page->waitForStop();
        }
    }
    // The pages are stopped and removed, and the data area is detached from any device, before the
    // data area itself is deleted.
    m_dataArea->removePagesOnDisconnect();
    m_dataArea->setDevice(nullptr);
    delete m_dataArea;
    m_dataArea = nullptr;
    // The attribute table lets go of the devices before they are deleted.
    delete m_cluster;
    m_cluster = nullptr;
    // The view goes last, after everything that referred to its devices.
    delete m_view;
    m_view = nullptr;
    // Actions that point at this window are cleared, so none fires after it is gone.
    ActionsCloud::instance()->clear();
    if (m_instance == this)
        m_instance = nullptr;
}

MainWindow *MainWindow::instance()
{
    GEH_ASSERT(m_instance);
    return m_instance;
}

QDevice *MainWindow::currentDevice() const
{
    if (!m_view) {
        GEH_ASSERT(m_view);
        return nullptr;
    }
    return m_view->currentDevice();
}

// True for an empty list; any state other than Disconnected, connecting included, counts as
// connected.
bool MainWindow::allDisconnected() const
{
    for (int i = 0; i < m_view->count(); ++i)
        if (m_view->deviceAt(i)->connectStatus() != QDevice::Disconnected)
            return false;
    return true;
}

// The early return keeps the icon and the taskbar alert from being set again for an unchanged
// state.
void MainWindow::setAlert(bool alert)
{
    if (alert == m_alert)
        return;
    setWindowIcon(QIcon(alert ? QStringLiteral(":app_alert.png") : QStringLiteral(":app.png")));
    m_alert = alert;
    // Qt alerts until the window is activated for 0 ms, and only for the given time otherwise;
    // clearing the alert asks for 1 ms.
    QApplication::alert(this, alert ? 0 : 1);
}

void MainWindow::createMenus()
{
    QMenu *device = menuBar()->addMenu(QString::fromUtf8("&Устройство"));
    device->addAction(act(ActionsCloud::Add));
    device->addAction(act(ActionsCloud::Remove));
    device->addSeparator();
    device->addAction(act(ActionsCloud::Connect));
    device->addAction(act(ActionsCloud::Disconnect));
    device->addSeparator();
    device->addAction(act(ActionsCloud::Up));
    device->addAction(act(ActionsCloud::Down));
    device->addAction(act(ActionsCloud::Rename));
    device->addSeparator();
    device->addSeparator();
    device->addAction(act(ActionsCloud::Exit));

    m_extraMenu = menuBar()->addMenu(QString::fromUtf8("&Дополнительно"));
    // Hidden with the attribute view, the menu still carries the shortcuts of
    // its entries (Ctrl+G).
    m_extraMenu->addAction(act(ActionsCloud::EditAttributes));
    m_extraMenu->addSeparator();
    m_extraMenu->addAction(act(ActionsCloud::GroupOperation));
    m_extraMenu->addSeparator();
    m_extraMenu->addAction(act(ActionsCloud::Filter));
    m_extraMenu->addSeparator();

    QMenu *help = menuBar()->addMenu(QString::fromUtf8("&Справка"));
    help->addAction(act(ActionsCloud::About));

    // StandardView and GroupView form an exclusive pair, so checking one unchecks the other; the
    // standard view starts checked.
    auto *views = new QActionGroup(this);
    views->setExclusive(true);
    views->addAction(act(ActionsCloud::StandardView));
    views->addAction(act(ActionsCloud::GroupView));
    act(ActionsCloud::StandardView)->setChecked(true);
    act(ActionsCloud::Terminal);
    act(ActionsCloud::TestConnection);
}

void MainWindow::createToolBars()
{
    m_standardBar = addToolBar(QString::fromUtf8("Стандартный вид"));
    m_standardBar->addAction(act(ActionsCloud::Add));
    m_standardBar->addAction(act(ActionsCloud::Remove));
    m_standardBar->addSeparator();
    m_standardBar->addAction(act(ActionsCloud::Connect));
    m_standardBar->addAction(act(ActionsCloud::Disconnect));
    m_standardBar->addSeparator();
    m_standardBar->addAction(act(ActionsCloud::Up));
    m_standardBar->addAction(act(ActionsCloud::Down));
    m_standardBar->addAction(act(ActionsCloud::Rename));

    m_groupBar = addToolBar(QString::fromUtf8("Вид с атрибутами"));
    m_groupBar->addAction(act(ActionsCloud::Filter));
    m_groupBar->addAction(act(ActionsCloud::EditAttributes));

    m_commonBar = addToolBar(QString::fromUtf8("Общее"));
    m_commonBar->addAction(act(ActionsCloud::About));
}

void MainWindow::updateActions()
{
    // Page index 0 is the standard view and index 1 the attribute view; every Device action needs
    // page 0.
    const bool standard = m_stack->currentIndex() == 0;
    const bool group = m_stack->currentIndex() == 1;
    QDevice *d = currentDevice();
    // State -1 when no device is selected, so neither Connect nor Disconnect can match.
    const int state = d ? d->connectStatus() : -1;
    const int row = m_view->currentRow();
    const int count = m_view->count();

    act(ActionsCloud::Add)->setEnabled(standard);
    act(ActionsCloud::Remove)->setEnabled(standard && d);
    act(ActionsCloud::Rename)->setEnabled(standard && d);
    act(ActionsCloud::Connect)->setEnabled(standard && state == QDevice::Disconnected);
    act(ActionsCloud::Disconnect)->setEnabled(standard && state == QDevice::Connected);
    act(ActionsCloud::Up)->setEnabled(standard && d && row > 0);
    // Down needs a row below the current one: with 3 rows, row 2 gives 2 < 2, which is false, so
    // Down is disabled.
    act(ActionsCloud::Down)->setEnabled(standard && d && row < count - 1);
    // Test connection follows the tester alone, whichever page is shown.
    act(ActionsCloud::TestConnection)->setEnabled(ConnectTester(d).canTest());

    m_standardBar->setVisible(standard);
    m_groupBar->setVisible(group);
    // The extra menu and the attribute toolbar are shown only on page 1.
    m_extraMenu->menuAction()->setVisible(group);
}

void MainWindow::onDevChanged()
{
    GEH_TRACE_SCOPE();
    // The warning overlay and the data area follow the new current device before the actions are
    // re-derived from it.
    QDevice *d = currentDevice();
    WarningWidget::get()->setDevice(d);
    m_dataArea->setDevice(d);
    updateActions();
}

void MainWindow::onDevContextMenu(const QPoint &pos)
{
    // Only a right click while the list has focus opens the menu; the actions are refreshed first
    // so each entry's enabled state matches the clicked row.
    if (!m_view->hasFocus())
        return;
    updateActions();
    QMenu menu(this);
    menu.addAction(act(ActionsCloud::Add));
    menu.addAction(act(ActionsCloud::Remove));
    menu.addSeparator();
    menu.addAction(act(ActionsCloud::Connect));
    menu.addAction(act(ActionsCloud::Disconnect));
    menu.addSeparator();
    menu.addAction(act(ActionsCloud::Up));
    menu.addAction(act(ActionsCloud::Down));
    menu.addAction(act(ActionsCloud::Rename));
    menu.addSeparator();
    menu.exec(m_view->viewport()->mapToGlobal(pos));
}

QString MainWindow::aboutText() const
{
    QString models;
    // One bulleted line per supported model: its name and its highest firmware.
    for (const DevInfo &info : DevInfo::supportedModels())
        models += QString::fromUtf8(" %0 %1 (с версией прошивки не выше %2)<br>")
                      .arg(QChar(0x2022))
                      .arg(info.name(QString()))
                      .arg(info.firmware);
    const QString text = QString::fromUtf8("Программа «%2» предназначена для работы с архивами блоков "
                                           "терморегулирования и электроприводов, разработанными компанией ") +
                         QString::fromUtf8(kMaker) +
                         QString::fromUtf8(".<br><br>Поддерживаемые на сегодняшний день приборы:<br><br>%1<br>Если "
                                           "у вас есть вопросы или предложения, касающиеся улучшений, доработок, "
                                           "обнаруженных неточностей или ошибок, пожалуйста, обращайтесь к нам. Мы "
                                           "всегда вам рады!<br><br>");
    // In a two-string arg() call %1 takes the model lines and %2 the application name, wherever
    // they stand in the text.
    return text.arg(models, QCoreApplication::applicationName()) + CommonApp::makerLine();
}

void MainWindow::onAbout()
{
    ModalBoxes::information(nullptr, QString::fromUtf8("О программе"), aboutText(), QStringLiteral(":app.png"));
}

void MainWindow::onAdd()
{
    QDeviceModel *model = m_view->xmodel();
    // A cancelled dialog returns null, and nothing changes.
    QDevice *d = runNewDeviceDialog(model->devices(), model->names(), model->defaultName());
    if (!d)
        return;
    m_view->addDevice(d);
    // A device that fails its first connect is taken out of the list again, and the overlay drops
    // it first.
    if (!d->connect(true)) {
        WarningWidget::get()->setDevice(nullptr);
        m_view->removeDisconnected(d);
    }
    m_dataArea->updateState();
    updateActions();
}

void MainWindow::onRemove()
{
    QDevice *d = currentDevice();
    if (!d)
        return;
    // One key (Del, wherever the focus is) would take a configured device
    // out of the list: asked first, "Нет" being the default answer.
    const int answer = ModalBoxes::question(this, QString::fromUtf8("Подтверждение"),
                                            QString::fromUtf8("Удалить устройство \"%1\"?").arg(d->name()),
                                            {QString::fromUtf8("Да"), QString::fromUtf8("Нет")}, 1);
    // The current row may change while the question is open; only a Yes for the same device
    // removes it.
    if (answer != 0 || currentDevice() != d)
        return;
    WarningWidget::get()->setDevice(nullptr);
    m_view->startRemoval();
    updateActions();
}

void MainWindow::onConnect()
{
    QDevice *d = currentDevice();
    // Connecting starts only from Disconnected; any other state is left alone.
    if (!d || d->connectStatus() != QDevice::Disconnected)
        return;
    d->connect(true);
    m_dataArea->updateState();
    updateActions();
}

void MainWindow::onDisconnect()
{
    QDevice *d = currentDevice();
    if (!d || d->connectStatus() != QDevice::Connected)
        return;
    // Only a Connected device is deactivated; a device still connecting is left to finish.
    d->deactivate();
    updateActions();
}

void MainWindow::edit()
{
    QDevice *d = currentDevice();
    if (!d)
        return;
    QString name;
    if (!ModalBoxes::getText(this, QString::fromUtf8("Устройство"), QString::fromUtf8("Наименование:"), d->name(),
                             &name))
        return;
    name = name.trimmed(); // a name of blanks only is an empty one
    if (name.isEmpty() || name == d->name())
        return;
    // Two devices of one name cannot be told apart in the list and the files
    // named after them: refused, as the new-device dialog does.
    if (!m_view->xmodel()->renameDevice(d, name))
        ModalBoxes::warning(this, QString::fromUtf8("Валидация"),
                            QString::fromUtf8("Устройство с таким наименованием уже есть в списке"));
}

void MainWindow::term() {}

void MainWindow::test()
{
    QDevice *d = currentDevice();
    if (!d)
        return;
    ConnectTester tester(d);
    // NotRun stands when the device cannot be tested, and the switch reports that case too.
    ConnectTester::Outcome outcome = ConnectTester::NotRun;
    if (tester.canTest())
        outcome = tester.test();
    // The thanks only for a check that passed: a failed or skipped check
    // says so, so that nobody takes it for a good line.
    switch (outcome) {
    case ConnectTester::Passed:
        ModalBoxes::information(nullptr, QString(), QString::fromUtf8("Спасибо, проверка завершена"));
        break;
    case ConnectTester::WriteFailed:
        ModalBoxes::warning(nullptr, QString(),
                            QString::fromUtf8("Проверка соединения не пройдена: сбой при записи %1 регистров "
                                              "(n=%1), подробности в журнале порта")
                                .arg(tester.failedAt()));
        break;
    case ConnectTester::ReadFailed:
        ModalBoxes::warning(nullptr, QString(),
                            QString::fromUtf8("Проверка соединения не пройдена: не удалось прочесть регистры "
                                              "устройства, подробности в журнале порта"));
        break;
    case ConnectTester::NotRun:
        ModalBoxes::warning(nullptr, QString(),
                            QString::fromUtf8("Проверка соединения не выполнялась: устройство не подходит для "
                                              "проверки"));
        break;
    }
}

void MainWindow::up()
{
    // True moves the current device one row up, false one row down.
    m_view->move(true);
}

void MainWindow::down()
{
    m_view->move(false);
}

void MainWindow::showStandartView()
{
    m_stack->currentIndex();
}

void MainWindow::showGroupView()
{
    m_stack->currentIndex();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (allDisconnected()) {
        debugOut(QStringLiteral("MainWindow::closeEvent - accept"));
        event->accept();
        return;
    }
    debugOut(QStringLiteral("MainWindow::closeEvent - ignore"));
    event->ignore();
    // A second close request while the task is running starts nothing new; the running task
    // already covers it.
    if (!m_closingTask.isActive()) {
        m_view->disconnectAll();
        m_closingTask.start(QString::fromUtf8("Отключение устройств"), this, SLOT(closeHandler()));
    }
}

void MainWindow::closeHandler()
{
    GEH_TRACE_SCOPE();
    // The handler runs only for an active closing task.
    GEH_ASSERT(m_closingTask.isActive());
    // A device that was still connecting when the close was asked for is
    // disconnected as soon as its connect has ended.
    m_view->disconnectAll();
    // While any device is still connected the task keeps running.
    if (!allDisconnected())
        return;
    m_closingTask.stop();
    // close() enters closeEvent() again, which now finds every device disconnected and accepts.
    close();
}
