/*
 * Keeps one table row: the device pointer, its place in the filtered list and a copy of its
 * attribute values. columnText() turns columns 0 to 5 into the device's live state and later
 * columns into the name of the stored value for that attribute type. compare() sorts on these
 * values and falls back to the place number. The static helpers index the shared attribute type
 * list.
 */
#include "tavrogroup/tdevice.h"

#include "tavrocommon/device/qdevice.h"

#include "genTools/errorhandler.h"

tDevice::tDevice(QDevice *device, int number, const AttributeValues &values)
    : tBaseRec(device ? QVariant(device->uuid().toString()) : QVariant()),
      m_device(device),
      m_number(number),
      m_values(values)
{
}

QColor tDevice::foreColor(int) const
{
    return QColor();
}

QString tDevice::columnText(int column) const
{
    if (!m_device)
        return QString();
    switch (column) {
    case 0: return QString::number(m_device->connectStatus());
    case 1: return m_device->name();
    case 2: return m_device->info().loops().circuitsText();
    case 3: return m_device->info().name(QStringLiteral("V"));
    case 4: return m_device->channelName();
    case 5: return m_device->address().toString();
    default: break;
    }
    // Column 6 maps to attribute type 0; a column beyond the types gives an empty text.
    const int i = column - 6;
    if (i >= 0 && i < attributesCount())
        return attributeValueName(i);
    return QString();
}

bool tDevice::compare(const tBaseRec *other, const sortInfo &s) const
{
    // The other record is taken to be a tDevice without a check.
    const tDevice *o = static_cast<const tDevice *>(other);
    const bool ascending = s.order == Qt::AscendingOrder;
    const bool inRange = s.column >= 0 && s.column < 6 + attributesCount();
    // When either device is null, or the sort column is outside the table, rows sort by place
    // number only.
    if (inRange && m_device && o->m_device) {
        // The state is compared as a number because its text would put "10" before "9".
        if (s.column == 0) {
            const int a = m_device->connectStatus();
            const int b = o->m_device->connectStatus();
            if (a != b)
                return ascending ? a < b : b < a;
        } else {
            const QString a = columnText(s.column);
            const QString b = o->columnText(s.column);
            if (a != b)
                return ascending ? a < b : b < a;
        }
    }
    // Ties fall back to the list place, so rows with equal values keep device list order.
    return ascending ? m_number < o->m_number : o->m_number < m_number;
}

tRefCode tDevice::attributeCode(const AttributeType &type) const
{
    // A type missing from the stored values gives code 0.
    return m_values.value(type.code, tRefCode(0));
}

QString tDevice::attributeValueName(int i) const
{
    if (!GEH_CHECK(i >= 0 && i < attributesCount()))
        return QString();
    const AttributeType t = attribute(i);
    const tRefCode code = attributeCode(t);
    // Code 0 means no value and shows as an empty cell.
    if (code.code() == 0)
        return QString();
    return code.name(t.code, true);
}

int tDevice::attributesCount()
{
    return attributeTypes().count();
}

AttributeType tDevice::attribute(int i)
{
    if (!GEH_CHECK(i >= 0 && i < attributesCount()))
        return AttributeType();
    return attributeTypes().at(i);
}

bool tDevice::saveAttributes(const QVariant &id, const AttributeValues &values)
{
    return DeviceAttributesProvider::instance()->setAttributes(QUuid(id.toString()), values);
}
