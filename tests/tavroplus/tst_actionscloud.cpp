// The action registry: one action per id, made on first request with its
// texts, keys and icon, connected once to the receiver of its role.

#include "fixtures/recordingprinter.h"

#include "tavroplus/actionscloud.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

// Counts calls of the slots the registry connects for each role: add on the window, close-all on
// the application, group operation on the cluster.
class Receiver : public QObject {
    Q_OBJECT
public:
    int adds = 0, closes = 0, groups = 0;
public slots:
    void onAdd() { ++adds; }
    void closeAllWindows() { ++closes; }
    void onGroupOperation() { ++groups; }
};

class TestActionsCloud : public QObject {
    Q_OBJECT

private slots:
    // The registry is a singleton, so clearing it between tests removes the actions and role
    // objects of the previous test.
    void cleanup() { ActionsCloud::instance()->clear(); }

    void actionsByIdAndRole()
    {
        Receiver window, app, cluster;
        ActionsCloud *c = ActionsCloud::instance();
        // Role objects are set before any action is requested; Add is parented to the
        // MainWindowRole object and triggers its onAdd.
        c->setObject(ActionsCloud::MainWindowRole, &window);
        c->setObject(ActionsCloud::AppRole, &app);
        c->setObject(ActionsCloud::ClusterRole, &cluster);

        QAction *add = c->action(ActionsCloud::Add);
        QCOMPARE(c->action(ActionsCloud::Add), add); // the same object, connected once
        QCOMPARE(add->parent(), &window);
        QCOMPARE(add->text(), QString::fromUtf8("&Добавить"));
        QCOMPARE(add->shortcut(), QKeySequence(QKeySequence::New));
        QCOMPARE(add->statusTip(), QString::fromUtf8("Добавить в список новое устройство"));
        QVERIFY(!add->icon().isNull());
        add->trigger();
        QCOMPARE(window.adds, 1);

        c->action(ActionsCloud::Exit)->trigger(); // the application closes its windows
        QCOMPARE(app.closes, 1);
        QCOMPARE(c->action(ActionsCloud::Exit)->shortcut(), QKeySequence(QKeySequence::Quit));

        QAction *group = c->action(ActionsCloud::GroupOperation);
        QCOMPARE(group->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
        group->trigger();
        QCOMPARE(cluster.groups, 1);

        QCOMPARE(c->action(ActionsCloud::Up)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Up")));
        // Among ids 0 to Count-1, only StandardView and GroupView are checkable.
        for (int id = 0; id < ActionsCloud::Count; ++id)
            QCOMPARE(c->action(id)->isCheckable(), id == ActionsCloud::StandardView || id == ActionsCloud::GroupView);
        // The filter action is bound by the attribute view only.
        c->action(ActionsCloud::Filter)->trigger();
        // Triggering Filter reaches no receiver here, so the total stays at the three triggers
        // above.
        QCOMPARE(window.adds + app.closes + cluster.groups, 3);
    }

    void misuse()
    {
        Receiver window;
        ActionsCloud *c = ActionsCloud::instance();
        RecordingPrinter rec;
        c->setObject(ActionsCloud::MainWindowRole, &window);
        // An unknown id still returns an action, with no text and no connection, and reports the
        // condition "0".
        QAction *unknown = c->action(16);
        QCOMPARE(unknown->text(), QString());
        unknown->trigger();
        QCOMPARE(window.adds, 0);
        QCOMPARE(rec.takeConditions(), QStringList{QStringLiteral("0")});
        // Asking for an unset role gives null and a report; setting a role twice reports the other
        // condition.
        QVERIFY(!c->object(ActionsCloud::ClusterRole));
        QCOMPARE(rec.takeConditions(), QStringList{QStringLiteral("m_objects.contains(o)")});
        c->setObject(ActionsCloud::MainWindowRole, &window);
        QCOMPARE(rec.takeConditions(), QStringList{QStringLiteral("!m_objects.contains(o)")});
    }
};

QTEST_MAIN(TestActionsCloud)
#include "tst_actionscloud.moc"
