#ifndef TAVROCOMMON_PGSTATEMIREL25_H
#define TAVROCOMMON_PGSTATEMIREL25_H

#include "tavrocommon/statelog/pgstate.h"

#include <QtGlobal>

class QDevice;

// The state of a Mirel drive of model 25: its block of 17 registers, read in
// one request.
class PGStateMirel25 : public PGState {
public:
    // Bit of the main state code set while the drive's line uses one stop bit.
    static const quint16 OneStopBitFlag = 0x1000;

    bool read(QDevice *device) override;
    // The active set temperature, whatever the index.
    int value(int index) const override;
    PGState *clone() const override { return new PGStateMirel25(*this); }

    quint16 remoteControl = 0;
    quint16 netSetTemperature = 0;
    quint16 netControlPeriod = 0;
    quint16 modeSwitch = 0;
    quint16 activeSetTemperature = 0;
    quint16 controlPeriod = 0;
    quint16 mainStateCode = 0;
    quint16 mainFailureCode = 0;
};

// Control commands of the drives (command word; argument word).
namespace drivecmd {
enum : quint16 {
    None = 0x0000,
    Open = 0x0100,
    Stop = 0x0200,
    Close = 0x0300,
    SetAddress = 0x0700,   // argument: the new Modbus number
    Speed9600 = 0x0800,
    Speed19200 = 0x0900,
    OneStopBit = 0x0B00,
    TwoStopBits = 0x0C00,
    SetTemperature = 0x1A00, // argument: degrees Celsius
    ControlPeriod = 0x2A00,  // argument: seconds (16, 32, 64, 96, 128, 256 or 512)
};
}

// Sends one control command to the device, processing events while it waits.
// True when the device took it. The status, when given, receives 0 on
// success, else the Modbus exception code of the refusal (3: the firmware
// does not support the command), or 0 when the exchange failed otherwise.
bool sendControlCommand(QDevice *device, quint16 command, quint16 argument, int *status = nullptr);

#endif
