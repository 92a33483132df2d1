#ifndef TAVROPLUS_ACTIONSCLOUD_H
#define TAVROPLUS_ACTIONSCLOUD_H

#include <QHash>

class QAction;
class QObject;

// The configurator's user commands by id. Each action is made on first
// request and connected to the receiver registered for its role, so that a
// menu, a tool bar and a context menu share one action object. The actions
// are children of the main window (role 1) and live as long as it does.
class ActionsCloud {
public:
    enum Role { AppRole = 0, MainWindowRole = 1, ClusterRole = 2 };
    enum Id {
        Add = 0,
        Remove = 1,
        Up = 2,
        Down = 3,
        Connect = 4,
        Disconnect = 5,
        Rename = 6,
        Terminal = 7,
        Exit = 8,
        About = 9,
        TestConnection = 10,
        StandardView = 11,
        GroupView = 12,
        Filter = 13,
        EditAttributes = 14,
        GroupOperation = 15,
        Count = 16
    };

    static ActionsCloud *instance();

    // Registers the receiver of a role; a second registration is reported
    // and replaces the first.
    void setObject(int role, QObject *o);
    // The receiver of a role; null (after an assertion) when none.
    QObject *object(int role) const;
    QAction *action(int id);

    // Forgets actions and receivers, for a new main window in the tests.
    void clear();

private:
    ActionsCloud() = default;
    Q_DISABLE_COPY(ActionsCloud)

    QHash<int, QAction *> m_actions;
    QHash<int, QObject *> m_objects;
};

#endif
