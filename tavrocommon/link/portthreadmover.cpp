/*
 * Creates the single mover once, in a function-local static initializer, and places it in the
 * application's thread; its slot only pushes the given object into the given thread.
 */
#include "tavrocommon/link/portthreadmover.h"

#include "genTools/errorhandler.h"

#include <QCoreApplication>
#include <QThread>

PortThreadMover *PortThreadMover::instance()
{
    static PortThreadMover *mover = [] {
        // Registers QThread* so that it can be passed as an argument of a queued call to the slot.
        qRegisterMetaType<QThread *>();
        auto *m = new PortThreadMover;
        if (QCoreApplication *app = QCoreApplication::instance())
            m->moveToThread(app->thread());
        else
            GEH_ASSERT(QCoreApplication::instance());
        return m;
    }();
    return mover;
}

void PortThreadMover::moveObjectToThread(QObject *o, QThread *t)
{
    o->moveToThread(t);
}
