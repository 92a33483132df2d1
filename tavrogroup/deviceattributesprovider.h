#ifndef TAVROGROUP_DEVICEATTRIBUTESPROVIDER_H
#define TAVROGROUP_DEVICEATTRIBUTESPROVIDER_H

#include "genTools/recursiverwlock.h"
#include "genTools/trefcode.h"

#include <QHash>
#include <QMap>
#include <QUuid>

// The values of one device: attribute type code -> value code.
typedef QMap<qint16, tRefCode> AttributeValues;

// The attribute values of every device, keyed by the device's uuid, as the
// file "./attributes/devattributes.ini" keeps them: one section per
// attribute type, one key per device ("{uuid}" = value code). The file is
// read once, on first use; afterwards only the program's own changes reach
// the store, each written to the file at once.
class DeviceAttributesProvider {
public:
    static DeviceAttributesProvider *instance();

    // (Re)reads the values file. A key that is not a uuid and a value that
    // is not a known value of its type are reported one by one and left
    // out. Always true.
    bool reload();
    // The device's values (empty when it has none). Always true.
    bool attributes(const QUuid &device, AttributeValues &values);
    // Writes the device's values to the file (a type without a value loses
    // the device's key) and holds them. False, with the store unchanged and
    // the failure in the application log, when the file could not be written.
    bool setAttributes(const QUuid &device, const AttributeValues &values);

private:
    DeviceAttributesProvider() = default;
    Q_DISABLE_COPY(DeviceAttributesProvider)

    QHash<QUuid, AttributeValues> m_attributes;
    RecursiveRwLock m_lock;
    bool m_loaded = false;
};

#endif
