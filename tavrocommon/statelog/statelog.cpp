/*
 * A time-ordered log of one device's state points with its header. It is either a monitor log of
 * fixed capacity fed by live reads, or an archive log sized to what it is given. Points arrive
 * through appendState, merge, setPoints or fillDemo. After each change the points are made to rise
 * in time, and the breaks (points after which the gap exceeds BreakSeconds) are found again;
 * data() then cuts chart lines there with a NaN. Value bounds and channel names serve the charts.
 * Long logs are scanned in parts through parallelForParts, and each part writes only its own slot
 * of a result vector.
 */
#include "tavrocommon/statelog/statelog.h"

#include "genTools/errorhandler.h"
#include "genTools/parallelfor.h"
#include "guiTools/modalboxes.h"
#include "tavrocommon/device/failurecode.h"
#include "tavrocommon/device/failurelists.h"
#include "tavrocommon/device/graphtype.h"
#include "tavrocommon/device/qdevice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Marks a value that was not read. Bounds skip it, and names show it as off.
const double NoValue = StatePoint::NoValue;
// Fewer points than this are not shared among threads.
const int PartPoints = 32768;

// Formats "name (abc)": valueName("T1", "+", "21.5", "°") gives "T1 (+21.5°)".
QString valueName(const QString &name, const QString &a, const QString &b, const QString &c = QString())
{
    return QStringLiteral("%1 (%2%3%4)").arg(name, a, b, c);
}

QString offText()
{
    return QStringLiteral("откл.");
}

// Number of rows of the failure-list chart: the flags that have a text for
// the device.
int failureRowCount(const LogMetaData &header, bool archive)
{
    int n = 0;
    for (int i = 0; i < MAX_FLAG_COUNT; ++i) {
        if (!errorList(FailureCode::fromBitNo(i), header, archive).isEmpty())
            ++n;
    }
    return n;
}

} // namespace

// A monitor log gets a fixed capacity of MonitorCapacity points at once. An archive log starts
// with m_maxMonitorPointCount at 0, and its capacity is set by setPoints, merge or fillDemo.
StateLog::StateLog(int kind) : m_kind(kind), m_maxMonitorPointCount(0)
{
    if (m_kind == Monitor) {
        m_maxMonitorPointCount = MonitorCapacity;
        m_points.setCapacity(MonitorCapacity, StatePoint());
    }
}

QDateTime StateLog::time(int i) const
{
    if (!GEH_CHECK(i >= 0 && i < dataLength()))
        return QDateTime();
    return m_points.at(i).time;
}

// An empty log gives a default point with the current header, after reporting the failed check.
StateSnapshot StateLog::lastPoint() const
{
    if (!GEH_CHECK(dataLength()))
        return StateSnapshot(StatePoint(), m_header);
    return StateSnapshot(m_points.at(dataLength() - 1), m_header);
}

double StateLog::startTime_t() const
{
    if (!GEH_CHECK(m_points.count()))
        return 0;
    return timeOf(m_points.at(0));
}

// An archive ends 10 seconds past its latest point time, the maximum taken over all points since
// their times need not rise. A monitor log is projected to its full capacity C from the mean
// spacing: three points spanning 20 s give t0 + 20 / 2 · C, and a single point gives t0 +
// monInterval · C.
double StateLog::finishTime_t(int monInterval) const
{
    const int n = m_points.count();
    GEH_ASSERT(m_points.count());
    if (!isMon()) {
        const int parts = parallelParts(n, PartPoints);
        std::vector<double> lasts(size_t(parts), 0);
        parallelForParts(n, parts, [&](int part, int from, int to) {
            double last = 0;
            for (int k = from; k < to; ++k)
                last = qMax(last, timeOf(m_points.at(k)));
            lasts[size_t(part)] = last;
        });
        return (lasts.empty() ? 0 : *std::max_element(lasts.begin(), lasts.end())) + 10;
    }
    GEH_ASSERT(isMon());
    GEH_ASSERT(m_maxMonitorPointCount >= 2);
    GEH_ASSERT(monInterval >= 1 && monInterval <= 1000);
    if (n == 0)
        return 0;
    const double t0 = timeOf(m_points.at(0));
    if (n == 1)
        return t0 + double(monInterval) * m_maxMonitorPointCount;
    const double ms = double(m_points.at(0).time.msecsTo(m_points.at(n - 1).time));
    return t0 + ms / 1000.0 * m_maxMonitorPointCount / (n - 1);
}

QString StateLog::temperatureName(int i, bool withValue) const
{
    const QString name = m_header.loopTemperatureName(i);
    if (!withValue || !dataLength())
        return name;
    // Uses the newest point's value. NoValue reads "(откл.)"; other values carry an explicit sign
    // and up to six significant digits, so -3.5 gives "(-3.5°)".
    const double v = m_points.at(dataLength() - 1).t(i);
    if (v == NoValue)
        return valueName(name, offText(), QString());
    const QString sign = v > 0 ? QStringLiteral("+") : (v < 0 ? QStringLiteral("-") : QString());
    return valueName(name, sign, QString::number(std::fabs(v), 'g', 6), QString(QChar(0x00B0)));
}

QString StateLog::pressureName(int i, bool withValue) const
{
    if (!GEH_CHECK(i < 2) || i < 0)
        return QString();
    const QString name = m_header.pressureName(i);
    if (!withValue || !dataLength())
        return name;
    const double v = m_points.at(dataLength() - 1).p[i];
    if (v == NoValue)
        return valueName(name, offText(), QString());
    // Devices for which isMirelAtLeast(245, 12) holds show pressures with three decimals, others
    // with two: 0.4 reads "(0.400 МПа)" or "(0.40 МПа)".
    const int decimals = m_header.devInfo.isMirelAtLeast(245, 12) ? 3 : 2;
    return valueName(name, QString::number(v, 'f', decimals), QStringLiteral(" МПа"));
}

QString StateLog::mirelPosName(int i, bool withValue) const
{
    GEH_ASSERT(i == 0);
    const QString name = QStringLiteral("Положение электропривода");
    if (!withValue || !dataLength())
        return name;
    // The drive position of the newest point, in percent.
    return valueName(name, QString::number(m_points.at(dataLength() - 1).actuatorPosition), QStringLiteral(" %"));
}

namespace {

// Smallest and largest value of the first `channels` channels over all
// points, none skipped; false when there is no value at all.
template <class Log>
bool valueRange(const Log &log, bool pressures, int channels, double *lo, double *hi)
{
    const int n = log.dataLength();
    const int parts = parallelParts(n, PartPoints);
    // Each part keeps its own minimum and maximum, starting at the sentinels 1e10 and -1e10, so
    // parts need no lock. The results are merged after all parts end.
    std::vector<double> los(size_t(parts), 1e10), his(size_t(parts), -1e10);
    parallelForParts(n, parts, [&](int part, int from, int to) {
        double m = 1e10, M = -1e10;
        for (int k = from; k < to; ++k) {
            const StatePoint &pt = log.point(k);
            for (int c = 0; c < channels; ++c) {
                const double v = pressures ? pt.p[c] : pt.t[c];
                if (v == NoValue)
                    continue;
                m = qMin(m, v);
                M = qMax(M, v);
            }
        }
        los[size_t(part)] = m;
        his[size_t(part)] = M;
    });
    double m = 1e10, M = -1e10;
    for (int j = 0; j < parts; ++j) {
        m = qMin(m, los[size_t(j)]);
        M = qMax(M, his[size_t(j)]);
    }
    *lo = m;
    *hi = M;
    // A bound still at its sentinel means no channel of any point had a value.
    return !(std::fabs(m - 1e10) < 1e-10 || std::fabs(M + 1e10) < 1e-10);
}

} // namespace

double StateLog::minValue(const GraphType &gt) const
{
    double lo = 0, hi = 0;
    valueBounds(gt, &lo, &hi);
    return lo;
}

double StateLog::maxValue(const GraphType &gt) const
{
    double lo = 0, hi = 0;
    valueBounds(gt, &lo, &hi);
    return hi;
}

void StateLog::valueBounds(const GraphType &gt, double *lo, double *hi) const
{
    // Fixed ranges apply here. An empty log or the drive position gets 0 to 100. The failure chart
    // gets one row per flag with a text, centred on whole numbers: three rows give -0.5 to 2.5.
    if (!dataLength()) {
        *lo = 0;
        *hi = 100;
        return;
    }
    if (gt.isFailures()) {
        *lo = -0.5;
        *hi = failureRowCount(m_header, !isMon()) - 0.5;
        return;
    }
    if (gt.isMirelPos()) {
        *lo = 0;
        *hi = 100;
        return;
    }
    double m = 0, M = 0;
    // The channel count is clamped to the type's maximum; a log with no value at all gets a
    // default range.
    const int channels = qBound(0, int(gt.channelCount), gt.isP() ? PRESSURE_MAX_COUNT : TEMPERATURE_MAX_COUNT);
    if (!valueRange(*this, gt.isP(), channels, &m, &M)) {
        *lo = gt.isP() ? 0 : -100;
        *hi = gt.isP() ? 2.5 : 100;
        return;
    }
    // Pressures are rounded outward to tenths: 0.23 to 0.47 becomes 0.2 to 0.5.
    if (gt.isP()) {
        *lo = std::floor(10 * m) / 10;
        *hi = std::ceil(10 * M) / 10;
        return;
    }
    // A value from a broken file can be far beyond any temperature: the
    // whole-number steps below stay inside the integer range.
    const double limit = 1e15;
    // Temperatures step strictly past the next multiple of 10, because each loop steps before it
    // tests. A minimum of 23.4 floors to 23, then steps 22, 21, 20; a minimum of 20 gives 10; -3
    // goes on to -10. A maximum of 18.2 gives 20.
    long long v = (long long)std::floor(qBound(-limit, m, limit));
    do
        --v;
    while (v % 10 != 0);
    *lo = double(v);
    v = (long long)std::ceil(qBound(-limit, M, limit));
    do
        ++v;
    while (v % 10 != 0);
    *hi = double(v);
}

bool StateLog::checkChannel(const GraphType &gt, int i) const
{
    // Every violated condition is reported.
    bool ok = GEH_CHECK(i >= 0);
    ok = GEH_CHECK(!gt.isT() || i < TEMPERATURE_MAX_COUNT) && ok;
    ok = GEH_CHECK(!gt.isP() || i < PRESSURE_MAX_COUNT) && ok;
    ok = GEH_CHECK(!gt.isMirelPos() || i == 0) && ok;
    // Only temperature, pressure and drive-position charts have channel data.
    return ok && (gt.isT() || gt.isP() || gt.isMirelPos());
}

void StateLog::data(const GraphType &gt, int i, QVector<double> *x, QVector<double> *y) const
{
    *x = QVector<double>();
    *y = QVector<double>();
    if (!checkChannel(gt, i))
        return;
    const std::vector<int> breaks = sortedBreaks();
    const int n = dataLength();
    x->reserve(n + int(breaks.size()));
    y->reserve(n + int(breaks.size()));
    // Breaks are walked in step with the points. After a break point, a NaN at time + 1 is added
    // so the chart line stops there: breaks [2] over five points give six x values.
    auto nextBreak = breaks.cbegin();
    for (int k = 0; k < n; ++k) {
        const StatePoint &pt = m_points.at(k);
        const double time = seriesTime(pt);
        x->append(time);
        y->append(seriesValue(gt, i, pt));
        if (nextBreak != breaks.cend() && *nextBreak == k) {
            x->append(time + 1);
            y->append(std::numeric_limits<double>::quiet_NaN());
            ++nextBreak;
        }
    }
}

std::vector<int> StateLog::sortedBreaks() const
{
    // The breaks are copied and sorted because data() needs them in ascending order.
    std::vector<int> breaks(m_breaks.begin(), m_breaks.end());
    std::sort(breaks.begin(), breaks.end());
    return breaks;
}

void StateLog::updateBreaks()
{
    // Only the breaks are wanted here, not the order flag.
    scanTimes(nullptr);
}

bool StateLog::scanTimes(bool *strictOrder)
{
    // Each time converted once, on all processors: a long archive has half a
    // million of them. A part also looks at the point before its first.
    const int n = dataLength();
    const int parts = parallelParts(n, PartPoints);
    std::vector<std::vector<int>> breaks(static_cast<size_t>(parts));
    std::vector<char> ordered(size_t(parts), 1);
    // Each part starts from the point before its first, so a gap that spans two parts is still
    // found. Each part writes only its own slots of breaks and ordered.
    parallelForParts(n, parts, [&](int part, int from, int to) {
        std::vector<int> &found = breaks[size_t(part)];
        const int first = qMax(from - 1, 0);
        const QDateTime *previous = &m_points.at(first).time;
        qint64 previousMs = previous->isValid() ? previous->toMSecsSinceEpoch() : 0;
        bool inOrder = previous->isValid();
        for (int i = first + 1; i < to; ++i) {
            const QDateTime &time = m_points.at(i).time;
            const bool valid = time.isValid();
            const qint64 ms = valid ? time.toMSecsSinceEpoch() : 0;
            // As QDateTime::secsTo: whole seconds, nothing for an invalid
            // time; the difference of two far dates taken without overflow.
            if (valid && previous->isValid() && ms > previousMs
                && (quint64(ms) - quint64(previousMs)) / 1000 > quint64(BreakSeconds))
                found.push_back(i - 1);
            // A part is in order when every time it sees, including the one before its first, is
            // valid and later than the time before it.
            inOrder = inOrder && valid && ms > previousMs;
            previous = &time;
            previousMs = ms;
        }
        ordered[size_t(part)] = inOrder;
    });
    // m_breaks is rebuilt from scratch. Break index i - 1 marks the point after which the gap to
    // the next point exceeds BreakSeconds.
    m_breaks.clear();
    for (const std::vector<int> &found : breaks) {
        for (int i : found)
            m_breaks.insert(i);
    }
    const bool inOrder = std::all_of(ordered.begin(), ordered.end(), [](char o) { return o != 0; });
    if (strictOrder)
        *strictOrder = inOrder;
    return inOrder;
}

void StateLog::finishAppend()
{
    // After each append the start time is cleared and the breaks are found again over the whole
    // log.
    m_header.setStartTime(QDateTime());
    updateBreaks();
}

bool StateLog::appendState(QDevice *device)
{
    // Returns false with no point added when the header cannot be taken from the device or the
    // live read fails.
    if (!m_header.initFromDevice(device))
        return false;
    if (device->isDemo()) {
        QDateTime clock = QDateTime::currentDateTime();
        const StatePoint *previous = dataLength() ? &m_points.at(dataLength() - 1) : nullptr;
        // A demo point is generated from the previous point, when there is one, with the current
        // time as its clock.
        const StatePoint p = StatePoint::makeDemo(device, false, m_header, previous, clock);
        m_points.append(p);
    } else {
        if (!m_current.readCurrent(device, m_header))
            return false;
        m_points.append(m_current.point);
    }
    finishAppend();
    return true;
}

void StateLog::appendState(QDevice *device, double t1, double t2)
{
    // The header's result is not checked here. For a live device, the point is built from the two
    // given values and stamped with the current time.
    m_header.initFromDevice(device);
    if (device->isDemo()) {
        QDateTime clock = QDateTime::currentDateTime();
        const StatePoint *previous = dataLength() ? &m_points.at(dataLength() - 1) : nullptr;
        const StatePoint p = StatePoint::makeDemo(device, false, m_header, previous, clock);
        m_points.append(p);
    } else {
        StatePoint p = StatePoint::fromTwoValues(t1, t2);
        p.time = QDateTime::currentDateTime();
        m_points.append(p);
    }
    finishAppend();
}

bool StateLog::merge(const StateLog &other)
{
    const int n = other.dataLength();
    if (!n)
        return false;
    // a is where other's trailing points newer than this log's newest begin. With a newest of
    // 12:00 and other at 11:00, 12:00, 13:00, the scan from the end stops at 12:00, so a = 2 and
    // only 13:00 is added. An empty log takes all of other.
    int a = 0;
    if (dataLength()) {
        const QDateTime newest = m_points.at(dataLength() - 1).time;
        int j = n - 1;
        while (j >= 0 && other.m_points.at(j).time > newest)
            --j;
        a = j + 1;
    }
    // Nothing new and the same header: nothing changes, and the result is false.
    if (a == n && m_header.sameHeader(other.m_header))
        return false;
    // An archive log grows to what it is given; a monitor log keeps its newest.
    if (!isMon() && dataLength() + (n - a) > m_points.capacity()) {
        // The queue is rebuilt at exactly the needed size, with the old points first.
        NQueue<StatePoint> grown;
        grown.setCapacity(dataLength() + (n - a), StatePoint());
        for (int k = 0; k < dataLength(); ++k)
            grown.append(m_points.at(k));
        m_points = grown;
    }
    for (int k = a; k < n; ++k)
        m_points.append(other.m_points.at(k));
    // The appended points need not follow the kept ones in time, so disorder is removed before the
    // breaks are found. The header then becomes other's.
    removeDisorder();
    updateBreaks();
    m_header = other.m_header;
    return true;
}

void StateLog::removeRepeats()
{
    // Every point is compared with the last one kept; the kept points move
    // forward over the gaps, so a long run of one time costs one pass.
    const int n = dataLength();
    // Times 1, 1, 2, 2, 2, 3 leave 1, 2, 3. An empty log stays empty, since kept starts at 0.
    int kept = qMin(n, 1);
    for (int i = 1; i < n; ++i) {
        if (m_points.at(kept - 1).sameTime(m_points.at(i)))
            continue;
        if (kept != i)
            m_points[kept] = std::move(m_points[i]);
        ++kept;
    }
    m_points.truncate(kept);
}

void StateLog::resolveTimes()
{
    // Walks from the newest point back. The header's start time is the reference for the newest
    // point, and each point with a valid time becomes the reference for the one before it.
    QDateTime reference = m_header.startTime;
    const int n = dataLength();
    for (int i = n - 1; i >= 0; --i) {
        StatePoint &pt = m_points[i];
        pt.askArchiveTimeShift(reference, i == n - 1);
        if (pt.time.isValid())
            reference = pt.time;
    }
}

void StateLog::removeDisorder()
{
    // Point i goes when it is not before point i + 1; then its new neighbours
    // are compared, also at the very start of the log. The points kept so
    // far thus rise in time, and each next point takes away from their end
    // all that are not before it: every point is kept or taken away once.
    const int n = dataLength();
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        // Times 1, 3, 2, 4: 1 and 3 are kept, 2 takes away 3, then 4 is kept, leaving 1, 2, 4. Of
        // two equal times, only the later point is kept.
        while (kept > 0 && !(m_points.at(kept - 1).time < m_points.at(i).time))
            --kept;
        if (kept != i)
            m_points[kept] = std::move(m_points[i]);
        ++kept;
    }
    m_points.truncate(kept);
}

void StateLog::normalize(bool keepTimes)
{
    // Dated points in strict time order (what a saved archive holds) have
    // neither repeats nor disorder: the checks are left out for them, and
    // the breaks were found on the way.
    bool inOrder = false;
    // Without keepTimes, inOrder stays false, so all four cleaning steps run.
    if (keepTimes)
        scanTimes(&inOrder);
    if (!inOrder) {
        removeRepeats();
        if (!keepTimes)
            resolveTimes();
        removeDisorder();
        updateBreaks();
    }
    GEH_ASSERT(!devInfo().isNull());
    // A device with no loops in its program gets a warning, whichever path was taken.
    if (devInfo().loops().circuitCount() == 0) {
        ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"),
                            QStringLiteral("Номер программы не задан, поэтому температуры будут просто пронумерованы. "
                                           "Если это сообщение повторяется часто, обратитесь к разработчикам."));
    }
}

void StateLog::fillDemo(QDevice *device, LogMetaData *header)
{
    // Builds DemoArchiveCount archive points starting ten days back, each generated from a copy of
    // the point before. Setting the capacity to 0 first drops any old points.
    QDateTime clock = QDateTime::currentDateTime().addDays(-10);
    m_points.setCapacity(0);
    m_points.setCapacity(DemoArchiveCount, StatePoint());
    m_points.append(StatePoint::makeDemo(device, true, *header, nullptr, clock));
    for (int k = 1; k < DemoArchiveCount; ++k) {
        const StatePoint previous = m_points.at(dataLength() - 1);
        m_points.append(StatePoint::makeDemo(device, true, *header, &previous, clock));
    }
    updateBreaks();
}

void StateLog::setPoints(const QList<StatePoint> &points)
{
    // An archive log grows to fit the list. A monitor log keeps its capacity and takes the points
    // one by one.
    if (!isMon() && m_points.capacity() < points.count()) {
        m_points.setCapacity(0);
        m_points.setCapacity(points.count(), StatePoint());
    }
    if (isMon()) {
        m_points.clear();
        for (const StatePoint &p : points)
            m_points.append(p);
    } else {
        m_points.setFromList(points);
    }
}
