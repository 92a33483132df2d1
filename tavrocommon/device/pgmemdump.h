#ifndef TAVROCOMMON_PGMEMDUMP_H
#define TAVROCOMMON_PGMEMDUMP_H

#include "tavrocommon/device/propertygroup.h"

#include <QMap>
#include <QString>
#include <QVector>

// The four memories of an Orvex controller, read byte by byte in one query
// for display. Empty before the first read and after a failed one.
class PGMemDump : public PropertyGroup {
public:
    bool read(QDevice *device) override;

    // The byte as two upper-case hexadecimal digits; empty beyond the area.
    QString byteText(int kind, int index) const;
    // The byte's value; 0 beyond the area.
    quint8 byteAt(int kind, int index) const;
    // Bytes held for the area (0 when absent).
    int size(int kind) const { return m_areas.value(kind).size(); }

private:
    // Memory kind -> its bytes, one in the low byte of each word.
    QMap<int, QVector<quint16>> m_areas;
};

#endif
