#ifndef TAVROCOMMON_DEVINFO_H
#define TAVROCOMMON_DEVINFO_H

#include "tavrocommon/device/programinfo.h"

#include <QList>
#include <QString>

class GraphType;
class QDataStream;
class QDevice;

// What a device is: line (family), model code, firmware version, controller
// program and whether a backup power input is fitted. A plain value; the
// predicates below decide which pages, parameters and charts a device gets.
//
// The model code 125 is never stored: such a device is the model 120.
class DevInfo {
public:
    enum Family { NoFamily = 0, Tavro = 1, Mirel = 2 };

    DevInfo() = default;
    DevInfo(int family, int model, int firmware, int program, bool battery);

    void clear();
    bool isNull() const { return family == NoFamily; }
    ProgramInfo loops() const { return ProgramInfo(model, program); }
    // Display name ("Tavro-210"); with a capital "V" in format the firmware
    // follows (" вер.5").
    QString name(const QString &format = QString()) const;
    // Firmware numbers that some controllers report in place of the real one.
    void applyVersionAliases();

    // The supported models, one row each (program 0, battery false, the
    // highest supported firmware). The row order is fixed: callers store the
    // row number.
    static QList<DevInfo> supportedModels();
    // The programs allowed for this model, in a fixed order.
    QList<ProgramInfo> supportedPrograms() const;
    bool isSupportedModel() const;
    bool isSupportedVersion() const;

    // Family, model and firmware tests. A model or firmware argument of 0
    // matches any; a firmware argument must match exactly.
    bool isTavro(int model = 0, int firmware = 0) const;
    bool isTavroBelow(int model, int v) const;
    bool isMirel(int model = 0) const;
    bool isMirelAtLeast(int model, int v) const;
    static bool canHaveBattery(int family, int model, int firmware);
    bool canHaveBattery() const { return canHaveBattery(family, model, firmware); }
    bool isStd() const;

    // Capabilities.
    bool hasTemperatureChart() const;
    bool hasTemperatureArchive() const;
    bool isNotMirel25() const;
    bool hasExtendedArchive() const;
    bool hasDriveState() const;
    bool hasDriveSettings() const;
    bool hasDriveControl() const;
    bool hasPumpsGroup() const;
    bool hasPumpRunSensor(int i) const;
    bool hasReturnLimit(int i) const;
    bool hasReturnLimitTgMin(int i) const;
    bool hasGraphType(const GraphType &g) const;

    // Reading the identification from a live device (devinforead.cpp): a few
    // read queries through the device. Flags of read: 1 shows a progress
    // window, 2 reports a failure to the user.
    bool read(QDevice *d, int flags);
    bool identifyDevType(QDevice *d);
    bool readInfo(QDevice *d);
    bool readBattery(QDevice *d);
    // A model that allows one program only runs that one, whatever it
    // reports (a program without loops becomes the model's program).
    void settleSingleProgram();
    // Firmware warnings after an interactive connection: outdated Tavro 210
    // firmware, and firmware newer than this program supports. Boxes in the
    // GUI thread, the thread's message printer elsewhere.
    void warnFirmware() const;
    // The archive viewer warns about newer firmware only.
    static void setOutdatedFirmwareWarning(bool on);

    bool operator==(const DevInfo &o) const;
    bool operator!=(const DevInfo &o) const { return !(*this == o); }

    int family = NoFamily;
    quint8 model = 0;
    quint8 firmware = 0;
    int program = 0;
    bool battery = false;
};

// Stream form: qint32 family, qint8 model, qint8 firmware, qint32 program,
// qint32 battery. The battery field is always written; it is read only from
// device lists of version 2 and above and archives of version 4 and above
// (a SmartDataStream tells which), otherwise it becomes false.
QDataStream &operator<<(QDataStream &s, const DevInfo &info);
QDataStream &operator>>(QDataStream &s, DevInfo &info);

#endif
