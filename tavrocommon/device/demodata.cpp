/*
 * Keeps the demo parameter groups per device and loop number in a map shared by the whole process,
 * under one mutex. storeLoopParams stores a clone on a write; on a read it copies the stored group
 * into the caller's, seeding factory values when there is none. forget and clear delete groups
 * only after the mutex is released.
 */
#include "tavrocommon/device/demodata.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/device/relay10.h"

#include <QMap>
#include <QMutex>
#include <QPair>

namespace {

typedef QPair<QDevice *, int> Key;

// Guards the map and every stored group, copies into and out of them included.
QMutex g_mutex;
QMap<Key, ParamsGroup *> g_store;

int loopKind(QDevice *d, int loopNo)
{
    // The relay loop resets with kind 0, and any other loop resets by its circuit type.
    return loopNo == DemoData::RelayLoop ? 0 : int(d->info().loops().circuitType(loopNo));
}

// The stored group, created with factory values when absent. Mutex held.
ParamsGroup *loopParams(QDevice *d, int loopNo)
{
    // operator[] inserts a null entry for a new key, which is filled in below through the
    // reference.
    ParamsGroup *&g = g_store[Key(d, loopNo)];
    if (g)
        return g;
    if (loopNo == DemoData::RelayLoop)
        g = new relay10::Relay(d);
    else
        g = new ds::PGParams;
    g->reset(loopKind(d, loopNo));
    return g;
}

// to = from, by the concrete class that the loop number implies.
void assign(ParamsGroup *to, const ParamsGroup *from, int loopNo)
{
    if (loopNo == DemoData::RelayLoop) {
        relay10::Relay *t = dynamic_cast<relay10::Relay *>(to);
        const relay10::Relay *f = dynamic_cast<const relay10::Relay *>(from);
        // A group of the wrong class is reported and left unchanged.
        if (GEH_CHECK(t && f))
            *t = *f;
    } else {
        ds::PGParams *t = dynamic_cast<ds::PGParams *>(to);
        const ds::PGParams *f = dynamic_cast<const ds::PGParams *>(from);
        if (GEH_CHECK(t && f))
            *t = *f;
    }
}

} // namespace

void DemoData::storeLoopParams(QDevice *d, int loopNo, int write, ParamsGroup *group)
{
    MutexAutoLock lock(&g_mutex);
    // Reading an absent group returns factory values in group and stores a copy of it, so later
    // reads give the same values.
    ParamsGroup *&stored = g_store[Key(d, loopNo)];
    if (write) {
        delete stored;
        stored = group->clone();
    } else if (stored) {
        assign(group, stored, loopNo);
    } else {
        group->reset(loopKind(d, loopNo));
        stored = group->clone();
    }
}

bool DemoData::copyLoopParams(QDevice *d, int loopNo, ds::PGParams &out)
{
    if (!GEH_CHECK(loopNo != RelayLoop))
        return false;
    MutexAutoLock lock(&g_mutex);
    // An undefined circuit is only reported; the group is still created and copied.
    if (d->info().loops().circuitType(loopNo).isUndefined())
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT,
                                                    QStringLiteral("!d->info().loops()[loopNo].isUndefined()"));
    assign(&out, loopParams(d, loopNo), loopNo);
    return true;
}

void DemoData::forget(QDevice *d)
{
    // The groups are collected under the lock and deleted after it, so their destructors run
    // without the mutex held.
    QList<ParamsGroup *> dropped;
    {
        MutexAutoLock lock(&g_mutex);
        for (auto it = g_store.begin(); it != g_store.end();) {
            if (it.key().first == d) {
                dropped.append(it.value());
                it = g_store.erase(it);
            } else {
                ++it;
            }
        }
    }
    qDeleteAll(dropped);
}

void DemoData::clear()
{
    QList<ParamsGroup *> dropped;
    {
        MutexAutoLock lock(&g_mutex);
        dropped = g_store.values();
        g_store.clear();
    }
    qDeleteAll(dropped);
}

int DemoData::count()
{
    MutexAutoLock lock(&g_mutex);
    int n = 0;
    // Entries that are left null are not counted.
    for (ParamsGroup *g : qAsConst(g_store))
        n += g ? 1 : 0;
    return n;
}
