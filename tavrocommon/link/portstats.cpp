/*
 * Records every attempt of a port exchange as one 16-bit word holding its status, its time in
 * milliseconds and a toggle bit, and derives statistics and timeouts from these words. addEvent
 * flips the toggle when a new group starts, so a group is a run of neighbouring words with the
 * same bit: the attempts at one send until it succeeds or the request changes. addLate turns a
 * lost attempt of a recent group into a late one, and compute walks the groups newest first.
 * adaptiveTimeout turns the summary of the last 100 groups into a wait time, and report formats a
 * summary as text.
 */
#include "tavrocommon/link/portstats.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"

#include <QtMath>

#include <algorithm>

// Population statistics: for {100, 200, 300} the mean is 200, the squared deviations sum to 20000,
// and the deviation is sqrt(20000 / 3), about 81.6; an empty vector gives count 0 and default
// values.
ValueStats ValueStats::of(const QVector<int> &values)
{
    ValueStats s;
    s.count = values.size();
    if (values.isEmpty())
        return s;
    qint64 sum = 0;
    for (int v : values)
        sum += v;
    s.mean = double(sum) / s.count;
    double sq = 0;
    for (int v : values)
        sq += (v - s.mean) * (v - s.mean);
    s.deviation = qSqrt(sq / s.count);
    s.min = *std::min_element(values.begin(), values.end());
    s.max = *std::max_element(values.begin(), values.end());
    return s;
}

void PortStats::addEvent(int status, int ms, const QByteArray &request, bool finished)
{
    // A new request starts a run; the previous run's start is kept so that addLate can still reach
    // it.
    if (request != m_lastRequest) {
        m_prevRunStart = m_runStart;
        m_runStart = m_events.size();
    }
    // Sending the same request again after a successful group starts a new group within the same
    // run, while retries after a failure keep the toggle and join the current group.
    if (request != m_lastRequest || m_groupClosed) {
        m_lastRequest = request;
        m_toggle = 1 - m_toggle;
    }
    m_groupClosed = finished && status == Ok;
    if (finished) {
        ++m_requests;
        if (status != Ok)
            ++m_failed;
    }
    // Negative times count as 0, and longer ones are clamped to TimeMask.
    const int time = qBound(0, ms, int(TimeMask));
    m_events.append(quint16((status & StatusMask) | time | (m_toggle ? ToggleBit : 0)));
}

void PortStats::addLate()
{
    int i = m_events.size() - 1;
    while (i >= 0 && !isOK(m_events.at(i)))
        --i;
    if (i < 0) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("events[i].isOK()"));
        return;
    }
    // Identical polls form groups of their own, but a late answer may belong
    // to any send of the request: the walk may cross into older groups of
    // the same run of identical sends, never into another request.
    const int runStart = i >= m_runStart ? m_runStart : i >= m_prevRunStart ? m_prevRunStart : -1;
    const int toggle = m_events.at(i) & ToggleBit;
    for (int j = i; j >= 0; --j) {
        const quint16 e = m_events.at(j);
        if (runStart >= 0 ? j < runStart : (e & ToggleBit) != toggle) {
            GEH_ASSERT(0);
            return;
        }
        switch (statusOf(e)) {
        case Ok:
        case Late:
            continue;
        case Lost:
            // Only the status bits change; the time and the toggle stay, so the word remains in
            // its group.
            m_events[j] = quint16((e & ~StatusMask) | Late);
            return;
        default:
            debugOut(QString::fromUtf8("=== Не удаётся определить Hole ==="));
            return;
        }
    }
    GEH_ASSERT(0);
}

PortStatsSummary PortStats::compute(bool all) const
{
    PortStatsSummary s;
    if (all) {
        s.requests = m_requests;
        s.failed = m_failed;
        s.succeeded = m_requests - m_failed;
        for (quint16 e : m_events) {
            s.totalTime += timeOf(e);
            if (statusOf(e) == Invalid)
                ++s.invalid;
        }
        if (s.succeeded != 0)
            s.timePerSuccess = double(s.totalTime) / s.succeeded;
    }

    QVector<int> cleanTimes, allTimes;
    int groups = 0;
    int i = m_events.size() - 1;
    while (i >= 0) {
        // Without all, only the newest 100 groups are counted, so timeouts and averages follow
        // recent behaviour.
        if (!all && groups == 100)
            break;
        ++groups;
        const int toggle = m_events.at(i) & ToggleBit;
        // A group is clean when its newest word is OK and every older word in it is Late; for
        // example, Lost 500 followed by Ok 120 sums to 620, which enters allTimes but not
        // cleanTimes.
        bool clean = isOK(m_events.at(i));
        int time = 0;
        for (bool newest = true; i >= 0 && (m_events.at(i) & ToggleBit) == toggle; --i, newest = false) {
            const quint16 e = m_events.at(i);
            time += timeOf(e);
            if (statusOf(e) == Lost) {
                ++s.timeouts;
                ++s.lost;
            } else if (statusOf(e) == Late) {
                ++s.timeouts;
                ++s.late;
            }
            if (!newest && statusOf(e) != Late)
                clean = false;
        }
        if (time != 0) {
            allTimes << time;
            if (clean)
                cleanTimes << time;
        }
    }
    if (groups > 0)
        s.timeoutsPerRequest = double(s.timeouts) / groups;
    s.answered = ValueStats::of(cleanTimes);
    s.all = ValueStats::of(allTimes);
    s.currentTimeout = m_currentTimeout;
    return s;
}

int PortStats::adaptiveTimeout(bool lateAttempt, int kind, bool unlockRequest)
{
    int t;
    // A late attempt waits the maximum of 8000 ms unless it is an unlock request.
    if (lateAttempt && !unlockRequest) {
        t = 8000;
    } else {
        const PortStatsSummary s = compute(false);
        // For example, 12 clean groups with mean 200 and deviation 50 give 350; with 10 or fewer
        // clean groups, all groups are used with two deviations, and having no groups at all gives
        // 500.
        if (s.answered.count > 10)
            t = qBound(100, int(s.answered.mean + 3 * s.answered.deviation), 8000);
        else if (s.all.count > 0)
            t = qBound(100, int(s.all.mean + 2 * s.all.deviation), 8000);
        else
            t = 500;
        // The multiplication comes after the clamp, so kind 2 can reach 40000 ms.
        if (kind == 2)
            t *= 5;
        else if (kind == 1 && !unlockRequest)
            t = qMax(t, 400);
    }
    m_currentTimeout = t;
    return t;
}

QString PortStats::report(const PortStatsSummary &s)
{
    const QString eol = QStringLiteral("\r\n");
    // Every line is 80 characters wide: the header is stars around the title, and each frame line
    // is a star, 78 blanks and a star.
    const QString frame = QLatin1Char('*') + QString(78, QLatin1Char(' ')) + QLatin1Char('*') + eol;
    auto f1 = [](double v) { return QString::number(v, 'f', 1); };
    QString r = eol;
    r += QString(28, QLatin1Char('*')) + QString::fromUtf8(" Статистика соединения ") + QString(29, QLatin1Char('*')) + eol;
    r += frame;
    r += QString::fromUtf8("* Запросы (успехи/сбои/затрачено времени/ср.): %1 / %2 / %3 / %4")
             .arg(s.succeeded).arg(s.failed).arg(s.totalTime).arg(f1(s.timePerSuccess)) + eol;
    r += QString::fromUtf8("* Отклики (всего/ср./станд. откл./мин./макс.): %1 / %2 / %3 / %4 / %5")
             .arg(s.answered.count).arg(f1(s.answered.mean)).arg(f1(s.answered.deviation))
             .arg(s.answered.min).arg(s.answered.max) + eol;
    r += QString::fromUtf8("* Таймауты (всего/опозд./потери/в ср. на запрос): %1 / %2 / %3 / %4")
             .arg(s.timeouts).arg(s.late).arg(s.lost).arg(QString::number(s.timeoutsPerRequest, 'f', 2)) + eol;
    r += QString::fromUtf8("* Невалидных ответов: %1").arg(s.invalid) + eol;
    r += QString::fromUtf8("* Действующий интервал ожидания: %1").arg(s.currentTimeout) + eol;
    r += frame;
    r += QString(80, QLatin1Char('*')) + eol;
    return r;
}
