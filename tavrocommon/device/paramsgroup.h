#ifndef TAVROCOMMON_PARAMSGROUP_H
#define TAVROCOMMON_PARAMSGROUP_H

#include "tavrocommon/device/propertygroup.h"

#include <QString>

class QDevice;
class QXmlStreamWriter;

namespace ds {
class WeekTimeTable;
}

// A set of device parameters that a page edits and exchanges as a whole:
// the parameters of one loop (ds::PGParams), the relays of a Tavro 10
// (relay10::Relay) or one variable (SingleParam).
class ParamsGroup : public PropertyGroup {
public:
    // A new group of the same class with equal contents; the caller owns it.
    virtual ParamsGroup *clone() const = 0;
    // Factory values for a loop of the given kind (LoopKind).
    virtual void reset(int loopKind) = 0;
    // Reads (write 0) or writes (write 1) the group. readed holds the values
    // last exchanged (a group of the same class, or null): a write without
    // an XML writer sends only what differs from it. With an XML writer the
    // values are written to it instead of the device. True when done; after
    // a failure the last error is set and the application log has a
    // "SYNC FAILED" record.
    virtual bool sync(QDevice *device, int write, int loop, const ParamsGroup *readed,
                      QXmlStreamWriter *xml) = 0;
    // The group's weekly schedule; groups without one report and do nothing.
    virtual void setWtt(const ds::WeekTimeTable &t);
    virtual ds::WeekTimeTable *wtt();

    // Cleared when the group's query starts, set after every request that the
    // device answered: after a failed write it tells whether some of the
    // values reached the device.
    bool m_partlyDone = false;

protected:
    // Records a failed exchange: the "SYNC FAILED" log record and the last
    // error "Не удалось прочесть|сохранить параметры <what>: сбой связи при
    // запросе к устройству "<name>"".
    static void syncFailed(QDevice *device, int write, const QString &what);
};

#endif
