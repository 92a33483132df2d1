#ifndef TAVROCOMMON_BASEQUERY_H
#define TAVROCOMMON_BASEQUERY_H

#include "tavrocommon/query/devtypes.h"

#include <QByteArray>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <QVector>

class Port;
class QDevice;
class QueryItem;


// One exchange with a device, run in a thread of its own. The calling thread
// binds its variables, calls exec and reads the variables afterwards; the
// query thread sends the requests with up to seven attempts each, a time-out
// taken from the port's answer statistics and stretched while an answer is
// still arriving, and the reply analysis. Protocol queries derive from it.
class BaseQuery : public QThread {
public:
    static const int attempts = 7;

    BaseQuery(QDevice *device, QueryKind kind, const QString &title);
    ~BaseQuery() override;

    virtual void run() override;
    // Starts the thread and waits for it; with processEvents the calling
    // thread keeps handling its events while it waits.
    virtual void exec(bool processEvents);
    virtual void bind(int protocol, int paramId, int loop, int model, bool dup, quint16 *word,
                      qint16 offset = 0);
    virtual void bind(int protocol, int paramId, int loop, int model, bool dup,
                      QVector<quint16> *words, int count = -1, qint16 offset = 0);
    virtual void beginBlock(const QString &name);
    virtual void repairKeys();
    virtual void readArchive();
    virtual void processItems();
    virtual void clearItems();
    virtual bool unlockWrite();

    QDevice *device() const { return m_device; }
    QueryKind kind() const { return m_kind; }
    bool isRead() const { return m_kind == QueryKind::Read; }
    bool isWrite() const { return m_kind == QueryKind::Write; }
    int result() const { return m_result; }
    QString title() const { return m_title; }
    // Exception code of the last Modbus request that the device refused with
    // an exception answer (0 when none): 3 means a refused command or value.
    int exceptionCode() const { return m_exceptionCode; }

    // The caller's partly-done flag: cleared now and when the exchange starts,
    // set after every request of the exchange that the device answered, so
    // that after a failed write it tells whether part of it got through.
    void setPartlyDone(bool *flag);
    void setExchanged(bool on);

    static QString resultName(int result);

protected:
    // Sends one request built from the item and waits for its answer, with
    // attemptsLeft attempts. unlock marks the write-unlock request itself.
    // True when the answer was accepted and stored into the item.
    bool sendDatagram(QueryItem &item, int attemptsLeft, bool unlock, bool firstAttempt);
    void checkCancel();
    int timeout(bool late, bool unlock);
    // The request frame of an item: the Modbus frame for a Modbus device;
    // the Orvex query supplies its datagram.
    virtual QByteArray buildRequest(const QueryItem &item);
    void log(const QString &text);
    // The port this query holds from exec to the end of run, null for a
    // demo device. The device may drop its port meanwhile (disconnected by
    // the user): the exchange keeps the one it started with, and the line is
    // closed only after run has given it back.
    Port *port() const { return m_port; }

    QDevice *m_device;
    QueryKind m_kind;
    int m_result;
    QString m_title;
    bool *m_exchanged;
    int m_exceptionCode;
    const class StartNearCaller *m_near = nullptr; // set while exec starts the thread
    Port *m_port = nullptr;
    // run waits on it until exec has handed the port to the running thread.
    QSemaphore *m_go = nullptr;
};

// Appends one line to the log of the device's port (nothing for a demo device).
void logToDevice(QDevice *d, const QString &text);

// The raw exchange of the memory page console, in the calling thread: sends
// the request and collects whatever comes back within timeoutMs. The answer
// is returned as received, without checks.
bool sendUserDatagram(QDevice *d, int timeoutMs, const QByteArray &request, QByteArray &answer,
                      QString &message);

#endif
