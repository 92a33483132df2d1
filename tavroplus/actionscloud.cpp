/*
 * Holds one process-wide table of QAction objects keyed by command id. The table is built lazily
 * from a fixed row per id that gives the icon, text, shortcut, status tip, checkability, receiver
 * role and slot. Receivers are registered per role through setObject() before the first action()
 * call. The main window role is needed for any action, because it parents them all. clear() only
 * forgets pointers; the actions stay children of the main window.
 */
#include "tavroplus/actionscloud.h"

#include "genTools/errorhandler.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>

namespace {

// A role of -1 or a null slot leaves the action unconnected; a null icon or status tip leaves
// those unset.
struct ActionRow {
    const char *icon;
    const char *text;
    QKeySequence shortcut;
    const char *statusTip;
    bool checkable;
    int role;
    const char *slot;
};

// An id outside the table is reported and yields an empty, unconnected row.
ActionRow row(int id)
{
    switch (id) {
    case ActionsCloud::Add:
        return {":add.png", "&Добавить", QKeySequence(QKeySequence::New), "Добавить в список новое устройство",
                false, ActionsCloud::MainWindowRole, SLOT(onAdd())};
    case ActionsCloud::Remove:
        return {":delete.png", "&Удалить", QKeySequence(QKeySequence::Delete), "Удалить устройство из списка", false,
                ActionsCloud::MainWindowRole, SLOT(onRemove())};
    case ActionsCloud::Up:
        return {":up.png", "&Переместить вверх", QKeySequence(QStringLiteral("Ctrl+Alt+Up")),
                "Поднять устройство вверх в списке", false, ActionsCloud::MainWindowRole, SLOT(up())};
    case ActionsCloud::Down:
        return {":down.png", "&Переместить вниз", QKeySequence(QStringLiteral("Ctrl+Alt+Down")),
                "Опустить устройство вниз в списке", false, ActionsCloud::MainWindowRole, SLOT(down())};
    case ActionsCloud::Connect:
        return {":connect.png", "&Подключиться", QKeySequence(), "Установить соединение с устройством", false,
                ActionsCloud::MainWindowRole, SLOT(onConnect())};
    case ActionsCloud::Disconnect:
        return {":disconnect.png", "&Отключиться", QKeySequence(), "Разорвать соединение с устройством", false,
                ActionsCloud::MainWindowRole, SLOT(onDisconnect())};
    case ActionsCloud::Rename:
        return {":edit_conn.png", "Переименовать", QKeySequence(), "Переименовать текущее устройство", false,
                ActionsCloud::MainWindowRole, SLOT(edit())};
    case ActionsCloud::Terminal:
        return {":term.png", "Терминал", QKeySequence(), "Терминал COM-порта", false, ActionsCloud::MainWindowRole,
                SLOT(term())};
    case ActionsCloud::Exit:
        // Exit goes to the application role's receiver, whose slot is closeAllWindows().
        return {":exit.png", "Выход", QKeySequence(QKeySequence::Quit), "Выход из приложения", false,
                ActionsCloud::AppRole, SLOT(closeAllWindows())};
    case ActionsCloud::About:
        return {":question.png", "&О программе", QKeySequence(), "Краткая информация о программе", false,
                ActionsCloud::MainWindowRole, SLOT(onAbout())};
    case ActionsCloud::TestConnection:
        return {nullptr, "Тестирование соединения", QKeySequence(), "Тестирование соединения", false,
                ActionsCloud::MainWindowRole, SLOT(test())};
    case ActionsCloud::StandardView:
        // Text after the tab shows as the menu's shortcut column. Filter and EditAttributes set no
        // key sequence, so F7 and Enter are only text in this table.
        return {nullptr, "Стандартный\tCtrl+1", QKeySequence(QStringLiteral("Ctrl+1")), nullptr, true,
                ActionsCloud::MainWindowRole, SLOT(showStandartView())};
    case ActionsCloud::GroupView:
        return {nullptr, "С атрибутами\tCtrl+2", QKeySequence(QStringLiteral("Ctrl+2")), nullptr, true,
                ActionsCloud::MainWindowRole, SLOT(showGroupView())};
    case ActionsCloud::Filter:
        // Filter has no role and no slot, so its action is made but not connected here.
        return {":filter.png", "Фильтр\tF7", QKeySequence(), nullptr, false, -1, nullptr};
    case ActionsCloud::EditAttributes:
        return {":edit.png", "Изменить атрибуты\tEnter", QKeySequence(), "Изменить атрибуты выбранного устройства",
                false, ActionsCloud::ClusterRole, SLOT(onEditDeviceAttributes())};
    case ActionsCloud::GroupOperation:
        return {":play.png", "Групповая операция\tCtrl+G", QKeySequence(QStringLiteral("Ctrl+G")),
                "Операция над списком выбранных устройств", false, ActionsCloud::ClusterRole,
                SLOT(onGroupOperation())};
    default: break;
    }
    GEH_ASSERT(0);
    return {nullptr, "", QKeySequence(), nullptr, false, -1, nullptr};
}

} // namespace

ActionsCloud *ActionsCloud::instance()
{
    static ActionsCloud cloud;
    return &cloud;
}

void ActionsCloud::setObject(int o, QObject *object)
{
    GEH_ASSERT(!m_objects.contains(o));
    m_objects.insert(o, object);
}

QObject *ActionsCloud::object(int o) const
{
    GEH_ASSERT(m_objects.contains(o));
    return m_objects.value(o, nullptr);
}

QAction *ActionsCloud::action(int id)
{
    // Cached by id, so a second request returns the same object and a menu and a tool bar share
    // it.
    if (QAction *known = m_actions.value(id, nullptr))
        return known;
    const ActionRow r = row(id);
    // An unregistered role is asserted in object() and yields null, and then the action stays
    // unconnected.
    QObject *receiver = r.role >= 0 ? object(r.role) : nullptr;
    // If the main window role is not registered, this is asserted and the action has no parent.
    auto *a = new QAction(QString::fromUtf8(r.text), object(MainWindowRole));
    a->setShortcut(r.shortcut);
    if (r.statusTip)
        a->setStatusTip(QString::fromUtf8(r.statusTip));
    if (r.icon)
        a->setIcon(QIcon(QString::fromLatin1(r.icon)));
    a->setCheckable(r.checkable);
    if (receiver && r.slot)
        QObject::connect(a, SIGNAL(triggered()), receiver, r.slot);
    m_actions.insert(id, a);
    return a;
}

void ActionsCloud::clear()
{
    // Only the two hashes are emptied; the actions are not deleted here.
    m_actions.clear();
    m_objects.clear();
}
