#ifndef TAVROPLUS_CONNECTTESTER_H
#define TAVROPLUS_CONNECTTESTER_H

#include <QVector>

class QDevice;

// Checks how well a Modbus line to a connected controller carries writes of
// growing length: reads the 20 holding registers that begin at the control
// period of the loop of index 1, then writes the values just read back, the
// first register alone, then the first two, and so on up to all 20, each as
// a query of its own. The device's settings stay as they were. The outcome
// is one line in the log of the device's port. Made on the stack for one
// test.
class ConnectTester {
public:
    // What a test came to.
    enum Outcome {
        NotRun = 0,     // the device cannot be tested
        ReadFailed = 1, // the first read failed: nothing written, nothing logged
        WriteFailed = 2,// a write failed: failedAt() tells which n
        Passed = 3      // all twenty writes got through
    };

    static const int blockSize = 20;

    explicit ConnectTester(QDevice *device) : m_device(device) {}

    // A connected Modbus Mirel 225, Tavro 110 or Tavro 210 (not a demo
    // device) whose loop of index 1 is a hot-water or heating loop.
    bool canTest() const;
    // Runs the test under a progress window of 21 steps; reported as an
    // assertion and not run when canTest() is false.
    Outcome test();
    // The n of the first write that failed, 0 when none did.
    int failedAt() const { return m_failedAt; }

    bool readRegisters();
    bool writeRegisters(int n);

    QVector<quint16> registers() const { return m_registers; }

private:
    QDevice *m_device;
    QVector<quint16> m_registers;
    int m_failedAt = 0;
};

#endif
