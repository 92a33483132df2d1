#include "tavrocommon/link/answertracker.h"

#include "tavrocommon/link/portstats.h"

#include "genTools/errorhandler.h"

void AnswerTracker::setSend(const QByteArray &request)
{
    if (request == m_lastRequest) {
        ++m_repeatCount;
        return;
    }
    if (m_answered) {
        m_answered = false;
        // Count the copies of the last answer and drop everything up to the
        // end of the last one.
        int n = 0;
        int end = 0;
        if (!m_lastAnswer.isEmpty()) {
            for (int at = m_aggregate.indexOf(m_lastAnswer); at >= 0;
                 at = m_aggregate.indexOf(m_lastAnswer, end)) {
                ++n;
                end = at + m_lastAnswer.size();
            }
        }
        m_aggregate.remove(0, end);
        // A remainder that starts another copy of the answer stays.
        if (!m_lastAnswer.startsWith(m_aggregate))
            m_aggregate.clear();
        // Copies beyond the answered sends are answers to earlier sends that
        // came too late; more copies than sends are duplicates, not answers.
        const int late = qBound(0, n - m_answeredSends, m_repeatCount - m_answeredSends);
        for (int i = 0; i < late; ++i)
            m_stats->addLate();
        m_pending = qMax(0, m_repeatCount - n);
    } else {
        m_pending = 0;
        m_lastAnswer.clear();
        m_aggregate.clear();
    }
    m_lastRequest = request;
    m_repeatCount = 1;
    m_answeredSends = 0;
}

void AnswerTracker::setAnswer(const QByteArray &answer)
{
    m_lastAnswer = answer;
    m_answered = true;
    ++m_answeredSends;
    // The request has its answer: late answers to the sends before it are no
    // longer waited for, so the answer to a following identical poll is never
    // taken for one of them.
    m_pending = 0;
}

bool AnswerTracker::canBePreviousAnswer() const
{
    if (m_aggregate.isEmpty()) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("aggregateAnswer.count()"));
        return false;
    }
    return !m_lastAnswer.isEmpty() && m_pending > 0 && m_lastAnswer.startsWith(m_aggregate);
}

bool AnswerTracker::canCut() const
{
    return !m_lastAnswer.isEmpty() && m_pending > 0 && m_aggregate.startsWith(m_lastAnswer);
}

void AnswerTracker::cutPreviousAnswer(QByteArray &buffer)
{
    if (m_lastAnswer.isEmpty())
        return;
    if (!m_aggregate.endsWith(buffer))
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("aggregateAnswer.endsWith(v)"));
    if (m_pending > 0 && m_aggregate.startsWith(m_lastAnswer)) {
        --m_pending;
        m_stats->addLate();
        m_aggregate.remove(0, m_lastAnswer.size());
    }
    if (m_aggregate.size() < buffer.size())
        buffer = buffer.right(m_aggregate.size());
}

void AnswerTracker::finish()
{
    setSend(QByteArray());
    QByteArray none;
    while (canCut())
        cutPreviousAnswer(none);
}
