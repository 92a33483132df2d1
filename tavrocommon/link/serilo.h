#ifndef TAVROCOMMON_SERILO_H
#define TAVROCOMMON_SERILO_H

#include "tavrocommon/link/port.h"

#include <QLibrary>

class SeriloPort;

// A direct serial line through the run-time loaded serial-port library,
// loaded by absolute path from the program's own folder. The library's port
// object has no thread affinity, so there is no sub-object to move.
class Serilo : public Port {
    Q_OBJECT
public:
    explicit Serilo(const ConnectOptions &options);
    ~Serilo() override;

    bool waitForReadyRead(int ms) override;
    bool setup(const SerialSettings &s) override;
    bool canReadWrite() const override;
    int protectedWrite(const QByteArray &v) override;
    QByteArray protectedReadAll() override;
    bool isOpen() const override;
    bool open(bool interactive) override;
    void close() override;

    // Closes and reopens the line and applies the settings again.
    bool reopen();
    void setReopenAllowed(bool on) { m_reopenAllowed = on; }
    bool reopenAllowed() const { return m_reopenAllowed; }

    // While set, digits in the hex dumps of this port are masked: the modem
    // port sets it around commands that carry a secret (and their echo).
    void setMaskDigits(bool on) { m_maskDigits = on; }

    // Absolute path of the library beside the program.
    static QString libraryPath();

private:
    void addHex(const QString &caption, const QByteArray &bytes);
    QString objectPortName() const;
    void unload();

    QLibrary library;
    SeriloPort *p = nullptr;
    bool m_reopenAllowed = true;
    bool m_maskDigits = false;
    // The loaded library can block until the line has a byte.
    bool m_canWait = false;
    QByteArray m_readBuffer;
};

#endif
