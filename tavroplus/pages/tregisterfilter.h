#ifndef TAVROPLUS_PAGES_TREGISTERFILTER_H
#define TAVROPLUS_PAGES_TREGISTERFILTER_H

#include "tavrocommon/query/addresskey.h"

#include "guiTools/tbaserec.h"

#include <QMap>
#include <QVariant>

class QDevice;

// Loader of the registers page: every word register of the Modbus address
// table but the archive, read from the device in one query. It remembers the
// values of its last successful read, which the next read shows as the
// previous values.
class tRegisterFilter : public tBaseRecFilter {
public:
    explicit tRegisterFilter(QDevice *device);

    // True when the values were read; otherwise the list is left empty.
    bool getList(tBaseRecList &list) override;

private:
    QDevice *m_dev;
    QMap<AddressKey, QVariant> m_remembered;
};

#endif
