#ifndef TAVROCOMMON_STATELOG_H
#define TAVROCOMMON_STATELOG_H

#include "tavrocommon/device/graphtype.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/statepoint.h"
#include "tavrocommon/statelog/currentstaterecord.h"
#include "tavrocommon/statelog/nqueue.h"
#include "tavrocommon/statelog/statesnapshot.h"

#include <QSet>
#include <QVector>

#include <algorithm>
#include <limits>
#include <vector>

class QDevice;

// The ordered state samples of one device with their header. Kind 1 is an
// archive log (a device's temperature archive, from the device or a file),
// kind 2 a monitor log (the newest 100 polled states). Point 0 is the oldest.
// A value: copies are deep. No lock of its own; one thread at a time.
class StateLog {
public:
    enum Kind { Archive = 1, Monitor = 2 };
    // Points of a monitor log.
    static const int MonitorCapacity = 100;
    // Points of a generated demo archive.
    static const int DemoArchiveCount = 3250;
    // Points further apart than this (seconds) are not joined by the chart line.
    static const int BreakSeconds = 10800;

    explicit StateLog(int kind);

    int kind() const { return m_kind; }
    bool isMon() const { return m_kind == Monitor; }
    int dataLength() const { return m_points.count(); }
    DevInfo devInfo() const { return m_header.devInfo; }
    const LogMetaData &header() const { return m_header; }
    LogMetaData &header() { return m_header; }
    const StatePoint &point(int i) const { return m_points.at(i); }
    // Time of point i; an index outside the log is reported and gives a null
    // time.
    QDateTime time(int i) const;
    const QSet<int> &breaks() const { return m_breaks; }
    const CurrentStateRecord &current() const { return m_current; }

    // The newest point with a copy of the header; requires a point.
    StateSnapshot lastPoint() const;
    // Time of the oldest point (seconds since 1970, UTC); requires a point.
    double startTime_t() const;
    // Right end of the time axis: an archive ends 10 s after its newest
    // point, a monitor log spans its 100 points at the interval seen so far
    // (monInterval seconds while it holds one point).
    double finishTime_t(int monInterval) const;

    // Display names of the channels, optionally with the newest value.
    QString temperatureName(int i, bool withValue) const;
    QString pressureName(int i, bool withValue) const;
    QString mirelPosName(int i, bool withValue) const;

    // Bounds of the value axis of one chart kind.
    double minValue(const GraphType &gt) const;
    double maxValue(const GraphType &gt) const;
    // Both bounds from one look at the points.
    void valueBounds(const GraphType &gt, double *lo, double *hi) const;

    // The series of channel i: times and values, NaN for a missing value and
    // after every break.
    void data(const GraphType &gt, int i, QVector<double> *x, QVector<double> *y) const;
    // Reports a channel that the chart kind does not have, as data does;
    // false then, and for a kind without series.
    bool checkChannel(const GraphType &gt, int i) const;
    // What data() is made of, for those who build series of their own (on
    // several threads, while nothing changes the log): the x and the y of a
    // point in channel i (a channel that checkChannel passed), and the
    // points after which a series has a gap, in order; after such a point
    // comes the pair (x + 1, NaN).
    static double seriesTime(const StatePoint &pt) { return timeOf(pt); }
    static double seriesValue(const GraphType &gt, int i, const StatePoint &pt)
    {
        if (gt.isMirelPos())
            return pt.actuatorPosition;
        const double v = gt.isT() ? pt.t[i] : pt.p[i];
        return v == StatePoint::NoValue ? std::numeric_limits<double>::quiet_NaN() : v;
    }
    std::vector<int> sortedBreaks() const;

    // Scatter series of the failure flags: a pair (time, row) for every point
    // and every row of the series whose flag state differs from `state`.
    // Series is the chart's row list (totalFlagCount, isFlagSet).
    template <class Series>
    void flagSeries(const Series &series, bool state, QVector<double> *x, QVector<double> *y) const
    {
        const int n = dataLength();
        const int flags = series.totalFlagCount();
        *x = QVector<double>();
        *y = QVector<double>();
        x->reserve(n * flags);
        y->reserve(n * flags);
        for (int k = 0; k < n; ++k) {
            const StatePoint &pt = m_points.at(k);
            for (int f = 0; f < flags; ++f) {
                if (series.isFlagSet(f, pt.failure) != state) {
                    x->append(timeOf(pt));
                    y->append(f);
                }
            }
        }
    }

    // Reads the device's present state (a demo device gets a generated one)
    // and appends it; false when the header or the state could not be read.
    bool appendState(QDevice *device);
    // Appends a point at the current time with two given temperatures.
    void appendState(QDevice *device, double t1, double t2);
    // Takes over the points of `other` newer than the own newest point and
    // other's header; false when that changes nothing.
    bool merge(const StateLog &other);
    // Cleans up and dates a freshly read archive. GUI thread only: it may ask
    // the user about the dates and warn about a device without program.
    // keepTimes leaves the full times of the points as they are (a loaded
    // file has them) instead of resolving them from day, hour and minute.
    void normalize(bool keepTimes = false);

    // Reads the whole archive of a connected device (GUI thread): header,
    // records, device clock as the start time, normalising and the dump.
    // False, after telling the user, when nothing usable was read.
    bool read(QDevice *device, bool showProgress);
    bool readModbus(QDevice *device, bool showProgress);
    bool readOrvex(QDevice *device, bool showProgress);
    // Appends the points as text lines to ./logs/archive_yyyyMMdd_hh-mm.log.
    void dump() const;

    // The archive file (*.tarc2): version 5 written, 0 to 5 read. Failures
    // are shown through the error handler; false then.
    bool saveToFile(const QString &path) const;
    bool loadFromFile(const QString &path);
    // Fills the log with a generated archive of 3250 points.
    void fillDemo(QDevice *device, LogMetaData *header);

    // Steps of normalize and merge, each usable alone.
    void removeRepeats();
    void resolveTimes();
    void removeDisorder();
    void updateBreaks();

    // Replaces the points (a reader of archives and files does this), sizing
    // the queue to them; the breaks are not updated.
    void setPoints(const QList<StatePoint> &points);
    void appendPoint(const StatePoint &p) { m_points.append(p); }
    void setHeader(const LogMetaData &h) { m_header = h; }

private:
    static double timeOf(const StatePoint &p) { return double(p.time.toTime_t()); }
    // Appends the text lines of the points, in pieces, to the dump file.
    void writeDump(std::vector<QByteArray> lines) const;
    // Sets the breaks; true (also in *strictOrder) when every point has a
    // valid time later than the one before.
    bool scanTimes(bool *strictOrder);
    void finishAppend();

    int m_kind;
    int m_maxMonitorPointCount;
    NQueue<StatePoint> m_points;
    QSet<int> m_breaks;
    LogMetaData m_header;
    CurrentStateRecord m_current;
};

#endif
