#ifndef TAVROCOMMON_GRAPHTYPE_H
#define TAVROCOMMON_GRAPHTYPE_H

#include <QList>
#include <QString>

// One kind of state chart. The five kinds are process-wide constants, built
// on first use together with the table that finds them by id.
class GraphType {
public:
    enum Id { NoChart = 0, Temperatures = 1, Pressures = 2, MirelPosition = 3, Failures = 4 };

    GraphType() = default;
    GraphType(qint16 id, const QString &title, const QString &axisName, qint16 channelCount, const QString &unit);

    bool isT() const { return id == Temperatures; }
    bool isP() const { return id == Pressures; }
    bool isMirelPos() const { return id == MirelPosition; }
    bool isFailures() const { return id == Failures; }

    // Two kinds are the same kind when their ids are equal.
    bool operator==(const GraphType &o) const { return id == o.id; }
    bool operator!=(const GraphType &o) const { return id != o.id; }

    // The registered kind of that id, or the no-chart kind.
    static const GraphType &byId(qint16 id);
    // The four chart kinds (without the no-chart kind), in id order.
    static QList<GraphType> all();

    static const GraphType &none();
    static const GraphType &temperatures();
    static const GraphType &pressures();
    static const GraphType &mirelPosition();
    static const GraphType &failures();

    qint16 id = NoChart;
    QString title;
    QString axisName;
    qint16 channelCount = 0;
    QString unit;
};

#endif
