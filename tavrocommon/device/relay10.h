#ifndef TAVROCOMMON_RELAY10_H
#define TAVROCOMMON_RELAY10_H

#include "tavrocommon/device/dsrecords.h"
#include "tavrocommon/device/paramsgroup.h"

#include <QString>

// The relay outputs of a Tavro 10: the pump relays and their weekly
// schedule. Flags hold 0 or 1.
//
// The device pages name the fields differently; they map as follows:
//   SimpleRelay: on = m_backupPump, byCondition = m_byCondition,
//     protectionSensor = m_protectionSensor, protectionOpen =
//     m_protectionSensorOpen, delayOn = m_t1.
//   DoubleRelay: failureIndication = m_failureIndication, reservePump =
//     m_backupPump, on = m_mainPump, byCondition = m_byCondition, uniform =
//     m_equalWear, protectionSensor = m_protectionSensor, protectionOpen =
//     m_protectionSensorOpen, runSensor1 = m_backupRunSensor, runSensor2 =
//     m_runSensor, runOpen1 = m_backupRunSensorOpen, runOpen2 =
//     m_runSensorOpen, delayOn = m_t1, delayOff = m_t1Second.
namespace relay10 {

// One relay of a two-loop program (group "simpleRelay"), exchanged with the
// relay number as the loop.
class SimpleRelay {
public:
    void reset() { *this = SimpleRelay(); }
    void bind(BaseQuery &q, int n);
    void dump(const QString &caption) const;
    bool operator==(const SimpleRelay &o) const;
    bool operator!=(const SimpleRelay &o) const { return !(*this == o); }

    qint16 m_backupPump = 1;           // 12
    qint16 m_byCondition = 0;          // 129 (relay 0 only)
    qint16 m_protectionSensor = 1;     // 16
    qint16 m_protectionSensorOpen = 1; // 17
    qint16 m_t1 = 20;                  // 18
};

// The compound relay pair of a one-loop program (group "doubleRelay").
class DoubleRelay {
public:
    void reset() { *this = DoubleRelay(); }
    void bind(BaseQuery &q);
    bool operator==(const DoubleRelay &o) const;
    bool operator!=(const DoubleRelay &o) const { return !(*this == o); }

    qint16 m_failureIndication = 0;    // 130 (device-wide)
    qint16 m_backupPump = 1;           // 12
    qint16 m_mainPump = 1;             // 11
    qint16 m_byCondition = 0;          // 129
    qint16 m_equalWear = 0;            // 13
    qint16 m_protectionSensor = 1;     // 16
    qint16 m_protectionSensorOpen = 1; // 17
    qint16 m_backupRunSensor = 1;      // 134
    qint16 m_runSensor = 1;            // 14
    qint16 m_backupRunSensorOpen = 1;  // 135
    qint16 m_runSensorOpen = 1;        // 15
    qint16 m_t1 = 20;                  // 18, loop 0
    qint16 m_t1Second = 20;            // 18, loop 1
};

// The relay group: one DoubleRelay for a one-loop program, else two
// SimpleRelay records; owns them. The loop number of sync is not used (the
// demo store keeps the group under loop 9).
class Relay : public ParamsGroup {
public:
    // A group without relay records (for copies).
    Relay();
    // The records that the device's program has; their fields 0 until reset or read.
    explicit Relay(QDevice *device);
    ~Relay() override;
    // The progress flag, the weekly table and copies of the other group's
    // records, which replace this group's own.
    Relay &operator=(const Relay &o);

    ParamsGroup *clone() const override;
    void reset(int loopKind) override;
    bool sync(QDevice *device, int write, int loop, const ParamsGroup *readed,
              QXmlStreamWriter *xml) override;
    void setWtt(const ds::WeekTimeTable &t) override { m_wtt = t; }
    ds::WeekTimeTable *wtt() override { return &m_wtt; }

    // True for the one-loop shape (one DoubleRelay).
    bool isCompound() const { return m_double != nullptr; }

    DoubleRelay *m_double = nullptr;
    SimpleRelay *m_simple[2] = {nullptr, nullptr};
    ds::WeekTimeTable m_wtt;

private:
    Relay(const Relay &) = delete;
    void clearRecords();
};

} // namespace relay10

#endif
