#ifndef TAVROCOMMON_PORT_H
#define TAVROCOMMON_PORT_H

#include "tavrocommon/link/answertracker.h"
#include "tavrocommon/link/connectoptions.h"
#include "tavrocommon/link/portlog.h"
#include "tavrocommon/link/portstats.h"
#include "tavrocommon/link/serialsettings.h"

#include <QObject>
#include <QSemaphore>
#include <QSharedData>

class QThread;

// One communication line in use, shared by every device configured on it.
// Between exchanges a port lives in the application's thread and its I/O
// semaphore is free. One exchange at a time takes it:
//
//   caller thread:  attach(queryThread, settings), then start the thread
//   query thread:   write / waitForReadyRead / readAll ..., then free()
//
// attach() takes the semaphore (waiting while processing events), takes the
// port into the calling thread to apply the settings there, and moves the
// port and its I/O object to the query thread; free() moves them back and
// releases the semaphore.
class Port : public QObject, public QSharedData {
    Q_OBJECT
public:
    explicit Port(const ConnectOptions &options);
    ~Port() override;

    // Waits at most ms milliseconds until received bytes can be read.
    virtual bool waitForReadyRead(int ms) = 0;
    // Takes the port for one exchange in thread t: true when it is held, set
    // up and lives in t; false when setup failed and nothing is held.
    virtual bool attach(QThread *t, const SerialSettings &s);
    // Gives the port back; must be called in the thread that holds it.
    virtual void free();
    // Hands the port, attached to the calling thread, on to thread t, which
    // then does the exchange and frees it (a query thread once it runs).
    void passTo(QThread *t);
    // Applies serial settings; lines without framing accept anything.
    virtual bool setup(const SerialSettings &s);
    // Log for frames and exchange texts of this port.
    virtual PortLog *log();
    // The Qt I/O object that must follow the port between threads, if any.
    virtual QObject *subObject() const;
    virtual bool canReadWrite() const;
    // Sends and logs bytes; answers how many were sent (-1 on failure).
    virtual int protectedWrite(const QByteArray &v) = 0;
    // Takes and logs every byte received so far.
    virtual QByteArray protectedReadAll() = 0;
    virtual bool isOpen() const = 0;
    // interactive allows a progress window where the kind has one.
    virtual bool open(bool interactive) = 0;
    virtual void close() = 0;

    // Gives a port made by another thread to the application's thread, where
    // ports live between exchanges, so that a line never stays with a thread
    // that may end. Called by the thread that owns the port.
    void toApplicationThread();

    // Takes the I/O semaphore, sleeping 1 ms between tries and processing
    // the calling thread's events, without time limit.
    void lockIO();
    // True while an exchange holds the port.
    bool isHeld() const { return m_io.available() == 0; }

    int write(const QByteArray &request);
    QByteArray readAll();
    // Drains, frees and closes the port and writes its statistics report.
    void finalize();

    const ConnectOptions &options() const { return m_options; }
    // What the kind's setup last applied; not set until then.
    SerialSettings currentSettings() const { return m_current; }
    PortStats &stats() { return m_stats; }
    AnswerTracker &tracker() { return m_tracker; }

    static QThread *applicationThread();

signals:
    // Connected to the thread mover, blocking: the emitting thread waits
    // until the move is done.
    void threadChange(QObject *o, QThread *t);

protected:
    // Moves the port and its I/O object to t, through the application's
    // thread when the calling thread does not own the port.
    void handOver(QThread *t);
    void setCurrentSettings(const SerialSettings &s) { m_current = s; }

    ConnectOptions m_options;
    SerialSettings m_current;
    PortLog m_log;
    QSemaphore m_io{1};
    PortStats m_stats;
    AnswerTracker m_tracker{&m_stats};
};

#endif
