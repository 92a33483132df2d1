#ifndef TAVROCOMMON_RESPONSEANALYZER_H
#define TAVROCOMMON_RESPONSEANALYZER_H

#include "tavrocommon/query/devaddress.h"
#include "tavrocommon/query/queryitem.h"

#include <QByteArray>
#include <QString>

class AnswerTracker;
class Port;
class PortLog;

// Judges the bytes received so far for one request against that request:
// rubbish to skip, an incomplete answer, an answer that is too long, corrupt,
// a Modbus exception, one that does not fit the request, a late answer to an
// earlier request, or the expected answer (whose data bytes it extracts).
// It writes one line per verdict to the port's log. Made for one analysis:
// the constructor runs it and the engine reads the results.
class ResponseAnalyzer {
public:
    enum ResponseStatus {
        Garbage = 0,
        Incomplete = 1,
        ExcessLength = 2,
        BadCrc = 3,
        ExceptionFlag = 4,
        Mismatch = 5,
        Ok = 6,
        PreviousAnswer = 7
    };

    ResponseAnalyzer(const QueryItem &item, Port *port, bool isModbus, const QByteArray &request,
                     const QByteArray &buffer, bool firstAttempt);
    // The same with the port's tracker and log given apart (either may be null).
    ResponseAnalyzer(const QueryItem &item, AnswerTracker *tracker, PortLog *log, bool isModbus,
                     const QByteArray &request, const QByteArray &buffer, bool firstAttempt);

    ResponseStatus status() const { return m_status; }
    int garbageCount() const { return m_garbage; }
    QByteArray data() const { return m_data; }
    DevAddress deviceAddress() const { return m_address; }
    quint8 exceptionCode() const { return m_exceptionCode; }

    // The port-log line of a verdict (empty for an incomplete answer).
    static QString statusText(int status, int garbage = 0);

private:
    struct End {};
    // Ends the analysis with status s, writing its line with the detail.
    [[noreturn]] void throw_ex(int s, const QString &detail = QString());
    // The same without the throw, for the ordinary ends (incomplete, OK)
    // that come with every chunk and every answer: the caller returns.
    void finish(int s, const QString &detail = QString());
    void doMb();
    void doOvx();
    void log(const QString &line);
    void run(bool isModbus);

    const QueryItem &m_item;
    AnswerTracker *m_tracker;
    PortLog *m_log;
    bool m_firstAttempt;
    QByteArray m_request;
    const QByteArray &m_buffer;
    int m_garbage = 0;
    ResponseStatus m_status = Incomplete;
    QByteArray m_data;
    DevAddress m_address;
    quint8 m_exceptionCode = 0;
};

#endif
