/*
 * Builds the viewer's main window, with menus and toolbars over an MDI area whose sub-windows are
 * archive documents; every command comes from the kActions table. action() creates each QAction on
 * first request and caches it by id, so menus, toolbars, exclusive groups and updateMenus() all
 * share the same objects. Slots forward a command to currentChild(), the active document, and most
 * then call updateMenus(). updateMenus() also runs on every sub-window activation and enables and
 * checks actions for that document. The Window menu is rebuilt each time it is about to show, and
 * each of its document entries reaches setActiveSubWindow() through m_windowMapper.
 */
#include "tavroarc/mainwindow.h"

#include "tavroarc/mdichild.h"

#include "genTools/errorhandler.h"
#include "genTools/textencoding.h"
#include "genTools/traces.h"
#include "guiTools/modalboxes.h"
#include "tavrocommon/commonapp.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/graphtype.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSignalMapper>
#include <QStatusBar>
#include <QToolBar>

namespace arc {

namespace {

// Milliseconds that a status bar confirmation stays after a save, an image export or printing.
const int kStatusTimeout = 2000;

// One row of kActions, which action() turns into a QAction; a null pointer field means no text,
// icon, shortcut, status tip or slot.
struct ActionDef {
    int id;
    const char *text;
    const char *icon;
    int standardKey; // QKeySequence::StandardKey, or -1
    // A text shortcut such as "Alt+T"; it is used only when standardKey is -1.
    const char *shortcut;
    const char *statusTip;
    bool checkable;
    // A SLOT() string connected to triggered(); rows with null here are wired by id in action(),
    // or not at all.
    const char *slot;
    int data; // legend alignment, -1 when the action has none
};

// Shared by the View menu mode entries (23, 24) and their toolbar twins (25, 26).
const char kRectTip[] = "Режим выделения фрагментов";
const char kDragTip[] = "Режим передвижения вдоль осей";
const char kRectStatus[] = "Режим выделения фрагментов графика с помощью мыши";
const char kDragStatus[] = "Режим передвижения вдоль осей с помощью мыши";

// Ids follow MainWindow::ActionId, and 7 has no row, so action(7) would reach the assertion. A
// command that is in both a menu and a toolbar has two rows and two QActions (9/10, 11/12, 13/14,
// 23/25, 24/26), and updateMenus() keeps each pair in step. Row 33 only ever becomes a separator.
const ActionDef kActions[] = {
    {0, "С&качать", ":/icons/download.png", QKeySequence::New, nullptr, "Скачать архив с устройства", false, SLOT(loadFromDevice()), -1},
    {1, "&Открыть...", ":/icons/open.png", QKeySequence::Open, nullptr, "Открыть документ", false, SLOT(open()), -1},
    {2, "&Сохранить", ":/icons/save.png", QKeySequence::Save, nullptr, "Сохранить текущий документ", false, SLOT(save()), -1},
    {3, "Сохранить к&ак...", nullptr, -1, nullptr, "Сохранить документ под другим именем", false, SLOT(saveAs()), -1},
    {4, "Сохранить как &изображение", nullptr, -1, nullptr, "Сохранить график в качестве изображения", false, SLOT(saveAsImage()), -1},
    {5, "Печать", ":/icons/print.png", QKeySequence::Print, nullptr, "Распечатать на принтере", false, SLOT(print()), -1},
    {6, "Выход", ":/icons/exit.png", QKeySequence::Quit, nullptr, "Выход из приложения", false, nullptr, -1},
    {8, "Свойства", ":/icons/info.png", -1, nullptr, "Информация об архиве и приборе", false, SLOT(showProperties()), -1},
    {9, "Температуры", nullptr, -1, nullptr, "Показать график температур", true, SLOT(setTemperaturesViewMode()), -1},
    {10, "Температуры", ":/icons/T.png", -1, "Alt+T", "Показать график температур", true, SLOT(setTemperaturesViewMode()), -1},
    {11, "Давления", nullptr, -1, nullptr, "Показать график давлений", true, SLOT(setPressuresViewMode()), -1},
    {12, "Давления", ":/icons/P.png", -1, "Alt+P", "Показать график давлений", true, SLOT(setPressuresViewMode()), -1},
    {13, "Неисправности", nullptr, -1, nullptr, "Показать график неисправностей", true, SLOT(setErrorsViewMode()), -1},
    {14, "Неисправности", ":/icons/E.png", -1, "Alt+E", "Показать график неисправностей", true, SLOT(setErrorsViewMode()), -1},
    {15, "Скрыть", ":hide.png", -1, nullptr, nullptr, false, SLOT(legendPosition()), -1},
    {16, "В центре", ":center.png", -1, nullptr, nullptr, false, SLOT(legendPosition()), int(Qt::AlignCenter)},
    {17, "Слева вверху", ":topleft.png", -1, nullptr, nullptr, false, SLOT(legendPosition()), int(Qt::AlignLeft | Qt::AlignTop)},
    {18, "Справа вверху", ":topright.png", -1, nullptr, nullptr, false, SLOT(legendPosition()), int(Qt::AlignRight | Qt::AlignTop)},
    {19, "Слева внизу", ":bottomleft.png", -1, nullptr, nullptr, false, SLOT(legendPosition()), int(Qt::AlignLeft | Qt::AlignBottom)},
    {20, "Справа внизу", ":bottomright.png", -1, nullptr, nullptr, false, SLOT(legendPosition()), int(Qt::AlignRight | Qt::AlignBottom)},
    {21, "Кривые", nullptr, -1, "Ctrl+L", "Отображаемые кривые", false, SLOT(lineProperties()), -1},
    {22, "Исходное положение", ":/icons/norm.png", -1, nullptr, "Вернуться к исходному положению (масштабу)", false, SLOT(normalize()), -1},
    {23, kRectTip, nullptr, -1, nullptr, kRectStatus, true, SLOT(setRectMode()), -1},
    {24, kDragTip, nullptr, -1, nullptr, kDragStatus, true, SLOT(setDragMode()), -1},
    {25, kRectTip, ":/icons/rect.png", -1, nullptr, kRectStatus, true, SLOT(setRectMode()), -1},
    {26, kDragTip, ":/icons/drag.png", -1, nullptr, kDragStatus, true, SLOT(setDragMode()), -1},
    {27, "&Закрыть", nullptr, -1, nullptr, "Закрыть текущее окно", false, nullptr, -1},
    {28, "Закрыть &все", nullptr, -1, nullptr, "Закрыть все окна", false, nullptr, -1},
    {29, "&Каскад", nullptr, -1, nullptr, "Расположить окна каскадом", false, nullptr, -1},
    {30, "&Мозаика", nullptr, -1, nullptr, "Расположить окна мозаикой", false, nullptr, -1},
    {31, "&Следующее", nullptr, QKeySequence::NextChild, nullptr, "Перейти к следующему окну", false, nullptr, -1},
    {32, "&Предыдущее", nullptr, QKeySequence::PreviousChild, nullptr, "Перейти к предыдущему окну", false, nullptr, -1},
    {33, nullptr, nullptr, -1, nullptr, nullptr, false, nullptr, -1},
    {34, "&О программе", ":/icons/about.png", -1, nullptr, "Краткая информация о программе", false, SLOT(about()), -1},
};

// Multi-line tooltip for both rect-mode actions; action() sets it in place of the plain text.
QString rectToolTip()
{
    const QChar bullet(0x2022);
    return QString::fromUtf8("Режим выделения фрагментов\n\nПри выборе данного режима вы можете изменять масштаб:\n")
        + bullet + QString::fromUtf8(" выделяя на графике с помощью мыши прямоугольные области\n")
        + bullet + QString::fromUtf8(" используя колесико мыши");
}

QString dragToolTip()
{
    const QChar bullet(0x2022);
    return QString::fromUtf8("Режим передвижения вдоль осей\n\nПри выборе данного режима вы можете:\n")
        + bullet + QString::fromUtf8(" перемещать зону просмотра вдоль осей (удерживая нажатой правую кнопку мыши)\n")
        + bullet + QString::fromUtf8(" выделять мышью оси, чтобы затем с помощью колесика мыши изменять масштаб вдоль выделенной оси\n")
        + bullet + QString::fromUtf8(" изменять масштаб с помощью колесика мыши");
}

} // namespace

// The exclusive groups are formed only after every action is in the menus and toolbars, and
// updateMenus() runs last, so the initial enabled and checked states are those for having no
// document.
MainWindow::MainWindow()
    : QMainWindow(nullptr), m_windowMenu(nullptr), m_mdiArea(new QMdiArea(this)),
      m_windowMapper(nullptr)
{
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    // Every change of the active document, including to none, re-evaluates the actions.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MainWindow::updateMenus);

    // Routes the triggered() of each Window menu entry to setActiveSubWindow() with the sub-window
    // that updateWindowMenu() registered through setMapping().
    m_windowMapper = new QSignalMapper(this);
    connect(m_windowMapper, &QSignalMapper::mappedWidget, this, &MainWindow::setActiveSubWindow);

    QMenu *archive = menuBar()->addMenu(tr("&Архив"));
    // In these id lists -1 stands for a separator; the menus and toolbars below use the same
    // idiom.
    for (int id : {0, 1, -1, 2, 3, 4, -1, 8, -1, 5, -1, 6}) {
        if (id < 0)
            archive->addSeparator();
        else
            archive->addAction(action(id));
    }
    QMenu *view = menuBar()->addMenu(tr("&Вид"));
    for (int id : {9, 11, 13, -1, 24, 23, -1}) {
        if (id < 0)
            view->addSeparator();
        else
            view->addAction(action(id));
    }
    // The legend submenu follows the trailing separator of the View list, and Curves and Normalize
    // come after it.
    buildLegendMenu(view->addMenu(tr("Легенда")));
    view->addAction(action(Curves));
    view->addAction(action(Normalize));
    m_windowMenu = menuBar()->addMenu(tr("&Окна"));
    // The Window menu is left empty here; updateWindowMenu() fills it each time it opens.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainWindow::updateWindowMenu);
    menuBar()->addMenu(tr("&Справка"))->addAction(action(About));

    QToolBar *archiveBar = addToolBar(tr("Архив"));
    for (int id : {0, 1, 2, 8, 5, -1, 34, 6}) {
        if (id < 0)
            archiveBar->addSeparator();
        else
            archiveBar->addAction(action(id));
    }
    QToolBar *viewBar = addToolBar(tr("Вид"));
    for (int id : {10, 12, 14, -1, 25, 26, -1, 22}) {
        if (id < 0)
            viewBar->addSeparator();
        else
            viewBar->addAction(action(id));
    }

    // Each group makes its members mutually exclusive, but the menu groups and the toolbar groups
    // are independent. A toolbar click alone does not uncheck the twin in the menu; the
    // updateMenus() call that follows restores the pairing.
    const QList<QList<int>> groups = {{23, 24}, {25, 26}, {9, 11, 13}, {10, 12, 14}};
    for (const QList<int> &ids : groups) {
        QActionGroup *group = new QActionGroup(this);
        group->setExclusive(true);
        for (int id : ids)
            group->addAction(action(id));
    }

    statusBar()->showMessage(tr("Готово"));
    updateMenus();
}

MainWindow::~MainWindow()
{
    // The area destroys its documents after this window is gone; their
    // activation changes must not reach it then.
    disconnect(m_mdiArea, nullptr, this, nullptr);
}

// Corner positions come first, then the centre, and Hide follows a separator; all six use the
// legendPosition() slot and differ only by their data.
void MainWindow::buildLegendMenu(QMenu *menu)
{
    for (int id : {17, 18, 19, 20, 16})
        menu->addAction(action(id));
    menu->addSeparator();
    menu->addAction(action(LegendHide));
}

// Returns the cached action for id, creating and configuring it from its kActions row on first
// use. An action made for an id with no row is cached too, as is the separator, so later calls
// return the same object without another search.
QAction *MainWindow::action(int id)
{
    if (QAction *a = m_actions.value(id))
        return a;
    QAction *a = new QAction(this);
    m_actions.insert(id, a);
    const ActionDef *def = nullptr;
    // Linear scan over kActions; each id appears in only one row, so at most one match is found.
    for (const ActionDef &d : kActions) {
        if (d.id == id)
            def = &d;
    }
    // An id with no row is reported through GEH_ASSERT and still yields a blank action, which
    // stays in m_actions.
    if (!def) {
        GEH_ASSERT(0);
        return a;
    }
    // Row 33 has no text, so it must return before setText() reads def->text.
    if (id == WindowSeparator) {
        a->setSeparator(true);
        return a;
    }
    a->setText(QString::fromUtf8(def->text));
    if (def->icon)
        a->setIcon(QIcon(QString::fromLatin1(def->icon)));
    // A standard key can map to several platform shortcuts, hence setShortcuts(); the text
    // shortcut is ignored whenever a standard key is given.
    if (def->standardKey >= 0)
        a->setShortcuts(QKeySequence::StandardKey(def->standardKey));
    else if (def->shortcut)
        a->setShortcut(QKeySequence(QString::fromLatin1(def->shortcut)));
    if (def->statusTip)
        a->setStatusTip(QString::fromUtf8(def->statusTip));
    a->setCheckable(def->checkable);
    // Only legend rows carry data; Hide keeps an invalid QVariant, which legendPosition() reads as
    // 0.
    if (def->data >= 0)
        a->setData(def->data);
    if (id == ViewRect || id == ToolRect)
        a->setToolTip(rectToolTip());
    else if (id == ViewDrag || id == ToolDrag)
        a->setToolTip(dragToolTip());
    // Table slots use the string-based connect. Commands without a slot go straight to the
    // application or to the MDI area, and Exit closes all top-level windows, so closeEvent() can
    // still refuse. The separator gets no connection.
    if (def->slot)
        connect(a, SIGNAL(triggered()), this, def->slot);
    else if (id == Exit)
        connect(a, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    else if (id == Close)
        connect(a, &QAction::triggered, m_mdiArea, &QMdiArea::closeActiveSubWindow);
    else if (id == CloseAll)
        connect(a, &QAction::triggered, m_mdiArea, &QMdiArea::closeAllSubWindows);
    else if (id == Cascade)
        connect(a, &QAction::triggered, m_mdiArea, &QMdiArea::cascadeSubWindows);
    else if (id == Tile)
        connect(a, &QAction::triggered, m_mdiArea, &QMdiArea::tileSubWindows);
    else if (id == Next)
        connect(a, &QAction::triggered, m_mdiArea, &QMdiArea::activateNextSubWindow);
    else if (id == Previous)
        connect(a, &QAction::triggered, m_mdiArea, &QMdiArea::activatePreviousSubWindow);
    return a;
}

// Null when no sub-window is active or when the active one is not an MdiChild.
MdiChild *MainWindow::currentChild() const
{
    return qobject_cast<MdiChild *>(m_mdiArea->activeSubWindow());
}

MdiChild *MainWindow::newChild()
{
    MdiChild *child = new MdiChild();
    m_mdiArea->addSubWindow(child);
    return child;
}

// Compares canonical paths, so relative spellings or paths through links find the same document. A
// path that does not exist has an empty canonical form and never matches.
QMdiSubWindow *MainWindow::childForFile(const QString &path) const
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return nullptr;
    for (QMdiSubWindow *w : m_mdiArea->subWindowList()) {
        MdiChild *child = qobject_cast<MdiChild *>(w);
        if (child && child->currentFile() == canonical)
            return w;
    }
    return nullptr;
}

// A failed read removes and closes the new sub-window, so no empty document is left behind; the
// menus are refreshed either way.
void MainWindow::openFile(const QString &path)
{
    if (path.isEmpty())
        return;
    if (QMdiSubWindow *existing = childForFile(path)) {
        m_mdiArea->setActiveSubWindow(existing);
        return;
    }
    MdiChild *child = newChild();
    if (child->readFile(path)) {
        child->show();
        // Flushed: whoever started the viewer sees the document as it opens.
        debugOut(QStringLiteral("openFile(): ") + child->windowTitle());
        geh::writeConsole(QByteArray(), true);
    } else {
        m_mdiArea->removeSubWindow(child);
        child->close();
    }
    updateMenus();
}

MdiChild *MainWindow::create()
{
    MdiChild *child = newChild();
    child->createEmpty();
    child->show();
    return child;
}

// Filters on the application name and MdiChild::fileExtension(); openFile() ignores an empty
// result.
void MainWindow::open()
{
    const QString filter = QStringLiteral("%1 (*.%2)").arg(QCoreApplication::applicationName(), MdiChild::fileExtension());
    openFile(ModalBoxes::openFileName(this, tr("Открыть"), QString(), filter));
}

// The confirmation appears only when the document reports success; with no active document nothing
// happens.
void MainWindow::save()
{
    if (MdiChild *child = currentChild()) {
        if (child->save())
            statusBar()->showMessage(tr("Документ сохранён"), kStatusTimeout);
    }
}

void MainWindow::saveAs()
{
    if (MdiChild *child = currentChild()) {
        if (child->saveAs())
            statusBar()->showMessage(tr("Документ сохранён"), kStatusTimeout);
    }
}

void MainWindow::saveAsImage()
{
    if (MdiChild *child = currentChild()) {
        if (child->saveAsImage())
            statusBar()->showMessage(tr("Документ сохранён как изображение"), kStatusTimeout);
    }
}

void MainWindow::print()
{
    if (MdiChild *child = currentChild()) {
        if (child->printPlot())
            statusBar()->showMessage(tr("Отправлено на принтер"), kStatusTimeout);
    }
}

// The active document is reused only when it exists and holds no data. Otherwise a fresh one is
// created hidden, so it appears only after a successful download. On failure the chosen document,
// reused or new, is removed from the area and closed.
void MainWindow::loadFromDevice()
{
    MdiChild *child = currentChild();
    if (!child || child->log().dataLength() > 0) {
        child = create();
        child->hide();
    }
    if (child->downloadFromDevice()) {
        child->show();
    } else {
        m_mdiArea->removeSubWindow(child);
        child->close();
    }
    updateMenus();
}

void MainWindow::showProperties()
{
    if (MdiChild *child = currentChild())
        child->showArchiveInfo();
}

void MainWindow::setTemperaturesViewMode()
{
    setGraphType(GraphType::temperatures());
}

void MainWindow::setPressuresViewMode()
{
    setGraphType(GraphType::pressures());
}

void MainWindow::setErrorsViewMode()
{
    setGraphType(GraphType::failures());
}

// The menus refresh only when a document took the new type; with no document nothing changes.
void MainWindow::setGraphType(const GraphType &type)
{
    if (MdiChild *child = currentChild()) {
        child->setGraphType(type);
        updateMenus();
    }
}

void MainWindow::lineProperties()
{
    if (MdiChild *child = currentChild())
        child->editCurves();
}

void MainWindow::normalize()
{
    if (MdiChild *child = currentChild())
        child->normalize();
}

// The menus are refreshed after the mode change so that the View menu and toolbar toggles agree.
void MainWindow::setRectMode()
{
    if (MdiChild *child = currentChild())
        child->setRectSelectionMode();
    updateMenus();
}

void MainWindow::setDragMode()
{
    if (MdiChild *child = currentChild())
        child->setDragSelectionMode();
    updateMenus();
}

// The data of the triggering action is the legend alignment; Hide has none and reads as 0, which
// hides the legend. Example: top left is Qt::AlignLeft | Qt::AlignTop = 0x21, which is non-zero,
// so the legend is shown there.
void MainWindow::legendPosition()
{
    MdiChild *child = currentChild();
    QAction *a = qobject_cast<QAction *>(sender());
    // sender() is null when the slot is called directly rather than through a signal.
    if (!child || !a)
        return;
    const int alignment = a->data().toInt();
    child->setLegendPosition(alignment != 0, Qt::Alignment(alignment));
}

// Lists only models that have a temperature archive. In the message, the two-argument arg() fills
// %1 with that list and %2 with the application name.
void MainWindow::about()
{
    QString list;
    for (const DevInfo &info : DevInfo::supportedModels()) {
        if (!info.hasTemperatureArchive())
            continue;
        // %0 is the lowest placeholder, so the chained arg() calls fill the bullet, the model name
        // and the firmware in that order.
        list += tr(" %0 %1 (с версией прошивки не выше %2)<br>")
                    .arg(QChar(0x2022)).arg(info.name(QString())).arg(info.firmware);
    }
    const QString text =
        tr("Программа «%2» предназначена для работы с архивами состояний блоков терморегулирования "
           "и электроприводов, выпускаемых нашим предприятием.<br><br>Поддерживаемые на сегодняшний "
           "день устройства (с наличием архива):<br><br>%1<br>Если у вас есть вопросы или предложения, "
           "касающиеся улучшений, доработок, обнаруженных неточностей или ошибок, пожалуйста, "
           "обращайтесь к нам. Мы всегда вам рады!<br><br>")
            .arg(list, QCoreApplication::applicationName())
        + CommonApp::makerLine();
    ModalBoxes::information(nullptr, tr("О программе"), text, QStringLiteral(":/icons/orvex.png"));
}

// Derives every action's state from the active document, where data means a document with a
// non-empty log. Each graph-type toggle needs matching data, and failures need an extended
// archive. Curves is disabled for the failures graph.
void MainWindow::updateMenus()
{
    MdiChild *child = currentChild();
    const bool data = child && child->log().dataLength() > 0;
    const int typeId = child ? child->graphType().id : 0;
    for (int id : {2, 3, 4, 5, 8, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25, 26})
        action(id)->setEnabled(data);
    const bool hasT = data && child->hasGraphType(GraphType::temperatures());
    const bool hasP = data && child->hasGraphType(GraphType::pressures());
    const bool hasE = data && child->log().header().extendedArchive;
    for (int id : {9, 10})
        action(id)->setEnabled(hasT);
    for (int id : {11, 12})
        action(id)->setEnabled(hasP);
    for (int id : {13, 14})
        action(id)->setEnabled(hasE);
    action(Curves)->setEnabled(data && typeId != GraphType::Failures);
    // Relies on Close..WindowSeparator being the consecutive ids 27 to 33; the window commands
    // apply whenever any document is active, even one without data.
    for (int id = Close; id <= WindowSeparator; ++id)
        action(id)->setEnabled(child != nullptr);

    // The menu and toolbar twins are set together because they sit in separate exclusive groups.
    for (int id : {9, 10})
        action(id)->setChecked(data && typeId == GraphType::Temperatures);
    for (int id : {11, 12})
        action(id)->setChecked(data && typeId == GraphType::Pressures);
    for (int id : {13, 14})
        action(id)->setChecked(data && typeId == GraphType::Failures);
    // With no document the rect and drag toggles keep their last checked state; they are disabled
    // above in that case.
    if (child) {
        const bool rect = child->isRectMode();
        action(ToolRect)->setChecked(rect);
        action(ViewRect)->setChecked(rect);
        action(ToolDrag)->setChecked(!rect);
        action(ViewDrag)->setChecked(!rect);
    }
}

// Rebuilt on each aboutToShow: clear() drops the previous entries, then the fixed commands are
// re-added, followed by one checkable entry per document in creation order. Only the first nine
// get mnemonics &1 to &9; the tenth document reads "10 name" without one.
void MainWindow::updateWindowMenu()
{
    m_windowMenu->clear();
    for (int id : {27, 28, -1, 29, 30, -1, 31, 32, 33}) {
        if (id < 0)
            m_windowMenu->addSeparator();
        else
            m_windowMenu->addAction(action(id));
    }
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (int i = 0; i < windows.count(); ++i) {
        MdiChild *child = qobject_cast<MdiChild *>(windows.at(i));
        // A sub-window that is not an MdiChild is reported through GEH_CHECK and skipped, but i
        // still advances, so the numbers follow positions in the area's list.
        if (!GEH_CHECK(child))
            continue;
        const QString text = (i < 9 ? tr("&%1 %2") : tr("%1 %2")).arg(i + 1).arg(child->shownName());
        QAction *a = m_windowMenu->addAction(text);
        a->setCheckable(true);
        a->setChecked(child == currentChild());
        // The mapper later calls setActiveSubWindow() with the sub-window registered for this
        // entry.
        connect(a, &QAction::triggered, m_windowMapper, QOverload<>::of(&QSignalMapper::map));
        m_windowMapper->setMapping(a, windows.at(i));
    }
}

void MainWindow::setActiveSubWindow(QWidget *window)
{
    if (!window)
        return;
    m_mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(window));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A document whose close was refused stays in the area.
    m_mdiArea->closeAllSubWindows();
    // The window closes only when the area ended up empty; otherwise the event is ignored and the
    // application keeps running.
    if (!m_mdiArea->subWindowList().isEmpty())
        event->ignore();
    else
        event->accept();
}

} // namespace arc
