#ifndef TAVROCOMMON_PROGRAMINFO_H
#define TAVROCOMMON_PROGRAMINFO_H

#include <QString>

namespace tavro {

// Controller program kinds. The value is the program number as the Tavro 20,
// 110 and 210 controllers report it; model 10 numbers its programs apart
// (ProgramInfo maps them).
enum ProgramType {
    ProgramUnknown = 0,
    Otp = 10,       // heating
    OtpOtp = 11,    // heating + heating
    OtpGvs = 12,    // heating + hot water
    OtpPdp = 14,    // heating + make-up
    OtpAvr = 15,    // heating + pump changeover
    Gvs = 20,       // hot water
    GvsGvs = 22,    // hot water + hot water
    GvsPdp = 24,    // hot water + make-up
    GvsAvr = 25,    // hot water + pump changeover
    Vent = 33,      // ventilation (always in loop 1)
    Pdp = 40,       // make-up
    Avr = 50,       // pump changeover
    DriveProgram = 99 // the valve drives' only program
};

} // namespace tavro

// The kind of one regulation loop.
class LoopKind {
public:
    enum Kind { Undefined = 0, HotWater = 1, Heating = 2, MakeUp = 3, Pumps = 4, Ventilation = 5, Drive = 6 };

    LoopKind(int value = Undefined) : m_value(value) {}
    operator int() const { return m_value; }
    bool isUndefined() const { return m_value == Undefined; }
    bool isHeat() const { return m_value == Heating; }

private:
    int m_value;
};

// Long ("Отопление") or short ("ОТП") name of a loop kind; empty for kind 0
// and unknown kinds.
QString circuitName(int kind, bool shortName);

// A controller program: its number as reported, the model it runs on, and
// the loop layout that follows from both.
class ProgramInfo {
public:
    ProgramInfo() = default;
    ProgramInfo(int model, int number);

    int circuitCount() const;
    LoopKind circuitType(int i) const;
    bool hasCircuitType(LoopKind k) const;
    // Index of the only loop of a one-loop program.
    int singularIndex() const;
    QString programName(bool full = true) const;
    QString circuitsText() const;

    int type = tavro::ProgramUnknown;
    int number = 0;
    int model = 0;
};

#endif
