#ifndef TAVROCOMMON_PGSETTINGS_H
#define TAVROCOMMON_PGSETTINGS_H

#include "tavrocommon/device/propertygroup.h"
#include "tavrocommon/query/devaddress.h"

#include <QtGlobal>

#include <functional>

class QDevice;

// The service settings of a device: network address, speed and stop bits of
// its RS-485 line, archive interval. Reads them from the device and changes
// each of them there. A change of the address, the speed or the stop bits
// also changes how the program reaches the device, so when its reply is lost
// the device is looked for at the old settings and then at the new ones (and
// must still be the same device there); the device object is left on the
// settings at which the device answers.
class PGSettings : public PropertyGroup {
public:
    explicit PGSettings(QDevice *device);

    // The factory values for the device's protocol and model.
    void reset();
    bool operator==(const PGSettings &o) const;
    bool operator!=(const PGSettings &o) const { return !(*this == o); }
    // Whether the device has the stop-bits setting.
    bool hasStopBits() const;

    bool readService();
    // The device answers at the device object's current settings.
    bool checkConnection();

    bool changeAddress(const DevAddress &address);
    bool changeSpeed(quint16 speed);
    bool changeInterval(quint16 interval);
    bool changeStopBits(quint16 stopBits);

    QDevice *device;
    quint16 speed;      // baud: 9600 or 19200
    quint16 stopBits;   // 1 or 2
    DevAddress address; // Modbus number or Orvex identifier
    quint16 interval;   // minutes between archive records, 1 to 60

private:
    bool mb() const;
    bool is10() const;
    bool isMirel25() const;
    // After a change whose exchange failed: true when the device answers at
    // the new settings (set by apply(true)) but not at the old ones; the
    // device object is left where the device answered, else on the old ones.
    bool recover(const std::function<void(bool toNew)> &apply);
    // The device that answers has the model and program of the device object.
    bool sameIdentity();
    bool writeWord(const QString &title, int paramId, quint16 value);
};

#endif
