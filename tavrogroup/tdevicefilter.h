#ifndef TAVROGROUP_TDEVICEFILTER_H
#define TAVROGROUP_TDEVICEFILTER_H

#include "tavrogroup/deviceattributesprovider.h"

#include "guiTools/tbaserec.h"

#include <QList>
#include <QSet>

#include <functional>

class QDevice;

// The devices of the device list, in list order.
typedef std::function<QList<QDevice *>()> DeviceListFunc;

// Loader of the attribute table: the devices of the list that have the
// model (0: any), a loop of the kind (0: any) and, for every attribute type,
// a value (or no value, code 0) that the condition lets through.
class tDeviceFilter : public tBaseRecFilter {
public:
    tDeviceFilter(const DeviceListFunc &devices, tRefCode model, tRefCode loopKind, const QSet<RefKey> &condition);

    bool getList(tBaseRecList &list) override;
    bool matchesAttributes(const AttributeValues &values) const;

    bool operator==(const tDeviceFilter &o) const;
    bool operator!=(const tDeviceFilter &o) const { return !(*this == o); }

    tRefCode model() const { return m_model; }
    tRefCode loopKind() const { return m_loopKind; }
    const QSet<RefKey> &condition() const { return m_condition; }

private:
    DeviceListFunc m_devices;
    tRefCode m_model;
    tRefCode m_loopKind;
    QSet<RefKey> m_condition;
};

#endif
