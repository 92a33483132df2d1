#ifndef TAVROCOMMON_ANSWERTRACKER_H
#define TAVROCOMMON_ANSWERTRACKER_H

#include <QByteArray>

class PortStats;

// Recognises late answers to earlier sends of a request. Every byte read from
// the port is appended to aggregateAnswer; when a different request is sent,
// the copies of the last accepted answer found there tell how many earlier
// sends were answered after their time-out (their statistics events turn
// from lost to late) and how many sends may still be answered (pending).
// While pending, a copy of the last answer at the front of the received bytes
// is cut off instead of being taken for the answer to the new request.
//
// Used only by the thread that holds the port.
class AnswerTracker {
public:
    explicit AnswerTracker(PortStats *stats) : m_stats(stats) {}

    void setSend(const QByteArray &request);
    void addRead(const QByteArray &bytes) { m_aggregate.append(bytes); }
    // The reply analysis accepted answer for the current request.
    void setAnswer(const QByteArray &answer);
    // The bytes received so far may be the start of an outstanding late answer.
    bool canBePreviousAnswer() const;
    // The received bytes begin with a late copy of the last answer.
    bool canCut() const;
    // Drops one late copy of the last answer; buffer is the caller's receive
    // buffer, which is the tail of the received bytes, and is cut to match.
    void cutPreviousAnswer(QByteArray &buffer);
    // Final accounting when the port is finalized.
    void finish();

    QByteArray lastAnswer() const { return m_lastAnswer; }
    QByteArray lastRequest() const { return m_lastRequest; }
    QByteArray aggregateAnswer() const { return m_aggregate; }
    bool answered() const { return m_answered; }
    int pending() const { return m_pending; }
    int repeatCount() const { return m_repeatCount; }

private:
    PortStats *m_stats;
    QByteArray m_lastAnswer;
    bool m_answered = false;
    QByteArray m_lastRequest;
    QByteArray m_aggregate;
    int m_pending = 0;
    int m_repeatCount = 0;
    // Sends of lastRequest whose answer was accepted: more than one when the
    // same request was polled again after an answer.
    int m_answeredSends = 0;
};

#endif
