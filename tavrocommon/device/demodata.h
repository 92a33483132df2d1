#ifndef TAVROCOMMON_DEMODATA_H
#define TAVROCOMMON_DEMODATA_H

class ParamsGroup;
class QDevice;

namespace ds {
class PGParams;
}

// The loop parameters of the demo devices, kept for the whole run: reading a
// demo device's group returns what was last written to it, or the factory
// values of its loop kind the first time. Loop number 9 holds the relay
// group, every other number a loop set. One mutex serialises every access,
// from any thread. The entries of a device go when the device is deleted;
// the application empties the store when it ends.
class DemoData {
public:
    // Read (write 0): the stored group is copied into group (created from
    // group reset to the factory values when absent). Write (1): a copy of
    // group replaces the stored one.
    static void storeLoopParams(QDevice *d, int loopNo, int write, ParamsGroup *group);
    // out = the stored loop set (created with factory values when absent).
    // Loop 9 holds relays, not a loop set: refused with false.
    static bool copyLoopParams(QDevice *d, int loopNo, ds::PGParams &out);
    // Drops the entries of one device (called when the device is deleted).
    static void forget(QDevice *d);
    // Deletes every stored group.
    static void clear();
    // Number of stored groups (for the tests).
    static int count();

    static const int RelayLoop = 9;
};

#endif
