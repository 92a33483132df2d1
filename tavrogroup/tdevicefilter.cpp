/*
 * Builds the attribute table's rows by walking the device list function. It keeps the devices that
 * pass the model, loop-kind and attribute-condition tests, and numbers the kept rows from 0 in
 * list order. Equality compares only model, loop kind and condition, not the list function.
 */
#include "tavrogroup/tdevicefilter.h"

#include "tavrogroup/tdevice.h"

#include "tavrocommon/device/qdevice.h"

#include "genTools/errorhandler.h"

tDeviceFilter::tDeviceFilter(const DeviceListFunc &devices, tRefCode model, tRefCode loopKind,
                             const QSet<RefKey> &condition)
    : m_devices(devices), m_model(model), m_loopKind(loopKind), m_condition(condition)
{
}

bool tDeviceFilter::operator==(const tDeviceFilter &o) const
{
    return m_model == o.m_model && m_loopKind == o.m_loopKind && m_condition == o.m_condition;
}

bool tDeviceFilter::matchesAttributes(const AttributeValues &values) const
{
    // Each attribute type must find its (type, value) pair in the condition, with a missing value
    // counting as code 0. With an empty condition and at least one type, no device passes; with no
    // types, every device does.
    for (const AttributeType &t : qAsConst(attributeTypes())) {
        const RefKey key(t.code, qint16(values.value(t.code, tRefCode(0)).toInt()));
        if (!m_condition.contains(key))
            return false;
    }
    return true;
}

bool tDeviceFilter::getList(tBaseRecList &list)
{
    GEH_ASSERT(list.count() == 0);
    if (!m_devices)
        return true;
    int n = 0;
    const QList<QDevice *> devices = m_devices();
    for (QDevice *d : devices) {
        if (!d)
            continue;
        const DevInfo info = d->info();
        // Model 0 and loop kind 0 skip those tests.
        if (m_model.toInt() != 0 && m_model.toInt() != info.model)
            continue;
        if (m_loopKind.toInt() != 0 && !info.loops().hasCircuitType(LoopKind(m_loopKind.toInt())))
            continue;
        AttributeValues values;
        // A failed attribute read stops the whole load with false; rows already appended stay in
        // the list.
        if (!DeviceAttributesProvider::instance()->attributes(d->uuid(), values))
            return false;
        if (!matchesAttributes(values))
            continue;
        list.append(new tDevice(d, n++, values));
    }
    return true;
}
