#ifndef TAVROCOMMON_MDMPORT_H
#define TAVROCOMMON_MDMPORT_H

#include "tavrocommon/link/port.h"

class MultiStageProgress;
class Serilo;

// A dial-up (CSD) line through a Hayes-compatible modem on a serial port.
// The serial port is an inner Serilo port; the modem is initialised and
// dialled at open, the frames pass through while the carrier holds, and
// close escapes to command mode and hangs up.
class MdmPort : public Port {
    Q_OBJECT
public:
    enum State { Disconnected = 0, Dialing = 1, Connected = 2, HangingUp = 3, Broken = 4 };
    enum Exception { LineBroken };

    explicit MdmPort(const ConnectOptions &options);
    ~MdmPort() override;

    bool waitForReadyRead(int ms) override;
    PortLog *log() override;
    int protectedWrite(const QByteArray &v) override;
    QByteArray protectedReadAll() override;
    bool isOpen() const override;
    bool open(bool interactive) override;
    void close() override;

    State state() const { return m_state; }
    // For a line that the user connected by hand in the modem terminal.
    void setState(State s) { m_state = s; }
    // The modem dialogue log (the "_mdm" file).
    PortLog *modemLog() { return &m_mdmLog; }
    Serilo *comPort() const { return m_comPort; }

    // Whether the modem's answer, after the echo of command if it is there,
    // is the whole of the pattern (simplified text, QRegExp syntax).
    static bool matches(const QByteArray &answer, const QString &pattern, const QByteArray &command = QByteArray());
    // The command as it may be shown: a SIM PIN is replaced by stars.
    static QByteArray masked(const QByteArray &command);
    // Commands of the init string (after "ATE0V1"), empty lines skipped.
    static QList<QByteArray> initCommands(const QString &initStr);

    // Sends one command (a CR is added, not to "+++") and waits up to
    // timeoutMs for an answer that matches pattern.
    bool sendCommand(const QByteArray &command, int timeoutMs, const QString &pattern);

protected:
    bool dial();
    bool hangUp();

private:
    void breakLine(const QString &reason);
    QByteArray readAnswer();
    int rawWrite(const QByteArray &bytes);

    PortLog m_mdmLog;
    Serilo *m_comPort;
    State m_state = Disconnected;
    MultiStageProgress *m_progress = nullptr;
    bool m_maskDigits = false;
    QByteArray m_tail; // end of the last read, to find "NO CARRIER" across reads
};

#endif
