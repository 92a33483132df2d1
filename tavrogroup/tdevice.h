#ifndef TAVROGROUP_TDEVICE_H
#define TAVROGROUP_TDEVICE_H

#include "tavrogroup/attributetype.h"
#include "tavrogroup/deviceattributesprovider.h"

#include "guiTools/tbaserec.h"

#include <QMetaType>

class QDevice;

// One row of the attribute table: a device of the device list (not owned)
// with its attribute values as they were when the row was made. The record
// id is the device's uuid as text.
class tDevice : public tBaseRec {
public:
    tDevice() = default;
    tDevice(QDevice *device, int number, const AttributeValues &values);

    // No colour of its own: the default text colour.
    QColor foreColor(int column) const override;
    // Ascending: the smaller value of the sort column first (the connection
    // state as a number, the other columns as their texts compared by
    // character code); equal values keep the order of the device list.
    // Descending reverses both.
    bool compare(const tBaseRec *other, const sortInfo &s) const override;

    QDevice *device() const { return m_device; }
    int number() const { return m_number; }
    const AttributeValues &values() const { return m_values; }

    // The row's value for the type, 0 when it has none.
    tRefCode attributeCode(const AttributeType &type) const;
    // Name of the row's value for type i of the attribute type list; empty
    // when it has none.
    QString attributeValueName(int i) const;
    // What the table shows in the column (0: the connection state as text).
    QString columnText(int column) const;

    static int attributesCount();
    static AttributeType attribute(int i);
    // Stores the values of the device whose row has the id; false when the
    // values file could not be written.
    static bool saveAttributes(const QVariant &id, const AttributeValues &values);

private:
    QDevice *m_device = nullptr;
    int m_number = 0;
    AttributeValues m_values;
};

Q_DECLARE_METATYPE(tDevice)

#endif
