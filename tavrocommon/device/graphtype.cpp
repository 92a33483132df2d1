/*
 * Keeps one process-wide table of chart kinds. A registry built on the first call holds the
 * no-chart kind and four chart kinds with their titles, axis names, channel counts and units, plus
 * a map from id to kind. Lookup by id falls back to the no-chart kind, and all() lists only the
 * four chart kinds.
 */
#include "tavrocommon/device/graphtype.h"

#include <QMap>

namespace {

struct Registry {
    GraphType none;
    GraphType temperatures;
    GraphType pressures;
    GraphType mirelPosition;
    GraphType failures;
    QMap<qint16, GraphType> byId;

    Registry()
        : temperatures(GraphType::Temperatures, QStringLiteral("Температуры"), QStringLiteral("Температура"), 6,
                       QStringLiteral("%1C").arg(QChar(0x00B0))),
          pressures(GraphType::Pressures, QStringLiteral("Давления"), QStringLiteral("Давление"), 2,
                    QStringLiteral("МПа")),
          mirelPosition(GraphType::MirelPosition, QStringLiteral("Положение ЭИМ"), QStringLiteral("Положение ЭИМ"), 1,
                        QStringLiteral("%")),
          failures(GraphType::Failures, QStringLiteral("Неисправности"), QStringLiteral("Список неисправностей"), 0,
                   QString())
    {
        // The map holds copies, so byId returns references into the map while the named accessors
        // return the fields. Both stay valid because the registry never changes after
        // construction.
        for (const GraphType *g : {&none, &temperatures, &pressures, &mirelPosition, &failures})
            byId.insert(g->id, *g);
    }
};

// Built on first use (thread-safe), never during static initialisation.
const Registry &registry()
{
    static const Registry r;
    return r;
}

} // namespace

GraphType::GraphType(qint16 id_, const QString &title_, const QString &axisName_, qint16 channelCount_,
                     const QString &unit_)
    : id(id_), title(title_), axisName(axisName_), channelCount(channelCount_), unit(unit_)
{
}

const GraphType &GraphType::byId(qint16 id)
{
    const Registry &r = registry();
    auto it = r.byId.constFind(id);
    // An unregistered id, such as 7, yields the no-chart kind; id 0 finds the map's copy of that
    // kind.
    return it != r.byId.constEnd() ? it.value() : r.none;
}

QList<GraphType> GraphType::all()
{
    const Registry &r = registry();
    return {r.temperatures, r.pressures, r.mirelPosition, r.failures};
}

const GraphType &GraphType::none() { return registry().none; }
const GraphType &GraphType::temperatures() { return registry().temperatures; }
const GraphType &GraphType::pressures() { return registry().pressures; }
const GraphType &GraphType::mirelPosition() { return registry().mirelPosition; }
const GraphType &GraphType::failures() { return registry().failures; }
