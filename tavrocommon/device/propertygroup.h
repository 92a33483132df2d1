#ifndef TAVROCOMMON_PROPERTYGROUP_H
#define TAVROCOMMON_PROPERTYGROUP_H

class QDevice;

// Common base of every record that the program exchanges with a device as
// one group of variables (clock, service settings, memory dump, state groups
// and the loop parameter groups). Deleted through this base.
class PropertyGroup {
public:
    virtual ~PropertyGroup() = default;
    // Exchanges the group with the device; the base exchanges nothing.
    virtual bool read(QDevice *device)
    {
        (void)device;
        return true;
    }
};

#endif
