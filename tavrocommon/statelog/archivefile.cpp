// The archive file: the stream forms of its header and points, and the
// state log's save and load.

#include "tavrocommon/statelog/archivefile.h"

#include "genTools/errorhandler.h"
#include "genTools/parallelfor.h"
#include "guiTools/modalboxes.h"
#include "tavrocommon/device/localzone.h"
#include "tavrocommon/device/smartdatastream.h"
#include "tavrocommon/device/streamtime.h"
#include "tavrocommon/statelog/statelog.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <unistd.h>

namespace {

int fileVersion(const QDataStream &s)
{
    if (const SmartDataStream *ss = SmartDataStream::from(s))
        return ss->fileVersion();
    return archivefile::CurrentVersion;
}

double storedValue(double v)
{
    return std::isfinite(v) ? v : StatePoint::NoValue;
}

QString readErrorText(const QFile &file, const QDataStream &s)
{
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    if (s.status() == QDataStream::ReadPastEnd)
        return QStringLiteral("Файл обрывается посреди записи");
    return QStringLiteral("Файл содержит неверные данные");
}

// A failed write or final flush may leave no reason of its own behind.
QString writeErrorText(const QFileDevice &file)
{
    const QString text = file.errorString();
    if (file.error() == QFileDevice::NoError || file.error() == QFileDevice::UnspecifiedError
        || text == QStringLiteral("Unknown error"))
        return QStringLiteral("Не удалось записать файл полностью");
    return text;
}

const qint64 UnixEpochJulianDay = 2440588;
const qint64 DayMs = 86400000;
// Julian days this far from 1970 in milliseconds fit a qint64 with room to
// spare; the converted span lies well inside.
const qint64 NearDays = 1000000;
// The shortest point record: a local time and the eight values.
const qint64 ShortestRecord = 13 + 8 * 8;

// A stored date-time, in the stream form of Qt 5.2 and later: qint64 Julian
// day, quint32 milliseconds of the day, qint8 Qt::TimeSpec, then the offset
// in seconds (Qt::OffsetFromUTC) or the zone (Qt::TimeZone; read by
// streamtime::readZone, never by QDataStream, which would open the file that
// a stored zone id names).
struct StoredTime {
    qint64 julianDay = 0;
    quint32 msOfDay = 0;
    qint8 spec = 0;
    qint32 offset = 0;
    QTimeZone zone;
};

// Gives the point the stored time, as QDataStream would read it, but local
// times are converted with `zone` (not one zone lookup per time as
// QDateTime does); the result is the same instant, held as UTC. Day, hour
// and minute are the stored wall-clock fields, as StatePoint::setTime takes
// them.
// Day of the month of a day counted from 1970-01-01 (proleptic Gregorian).
int dayOfMonth(qint64 days)
{
    days += 719468; // from 0000-03-01
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    return int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
}

void setStoredTime(StatePoint &p, const StoredTime &st, LocalZone &zone)
{
    // The form every archive holds, a local time of the supported span,
    // converted without a date object.
    const bool near = st.julianDay > UnixEpochJulianDay - NearDays && st.julianDay < UnixEpochJulianDay + NearDays;
    const qint64 days = near ? st.julianDay - UnixEpochJulianDay : 0;
    if (st.spec == Qt::LocalTime && near && st.msOfDay < quint32(DayMs) && LocalZone::inSpan(days * DayMs + st.msOfDay)) {
        qint64 utc = 0;
        if (!zone.toUtc(days * DayMs + st.msOfDay, &utc)) { // a time the clocks skipped
            p.setTime(QDateTime());
            return;
        }
        p.time = QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC);
        p.day = quint8(dayOfMonth(days));
        p.hour = quint8(st.msOfDay / 3600000);
        p.minute = quint8(st.msOfDay / 60000 % 60);
        return;
    }
    const QDate date = QDate::fromJulianDay(st.julianDay);
    if (!date.isValid()) {
        p.setTime(QDateTime());
        return;
    }
    // A date with a time out of the day's range stands for its midnight.
    const qint64 ms = st.msOfDay < quint32(DayMs) ? qint64(st.msOfDay) : 0;
    const qint64 wall = near ? days * DayMs + ms : 0;
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
    QDateTime result;
    if (st.spec == Qt::LocalTime && wall && LocalZone::inSpan(wall)) {
        qint64 utc = 0;
        if (zone.toUtc(wall, &utc)) // else a time the clocks skipped: invalid
            result = QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC);
    } else if (st.spec == Qt::UTC) {
        result = QDateTime(date, time, Qt::UTC);
    } else {
        if (st.spec == Qt::OffsetFromUTC)
            result = QDateTime(date, time, Qt::OffsetFromUTC, st.offset);
        else if (st.spec == Qt::TimeZone)
            result = QDateTime(date, time, st.zone);
        else
            result = QDateTime(date, time, Qt::TimeSpec(st.spec));
        if (result.isValid() && result.timeSpec() != Qt::LocalTime)
            result = result.toUTC();
    }
    if (!result.isValid()) {
        p.setTime(result);
        return;
    }
    p.time = result;
    p.day = quint8(date.day());
    p.hour = quint8(ms / 3600000);
    p.minute = quint8(ms / 60000 % 60);
}

void readTime(QDataStream &s, LocalZone &zone, StatePoint &p)
{
    if (s.version() < QDataStream::Qt_5_2) { // forms without zones
        QDateTime t;
        s >> t;
        p.setTime(t);
        return;
    }
    StoredTime st;
    s >> st.julianDay >> st.msOfDay >> st.spec;
    if (st.spec == Qt::OffsetFromUTC)
        s >> st.offset;
    else if (st.spec == Qt::TimeZone)
        streamtime::readZone(s, st.zone);
    if (s.status() == QDataStream::Ok)
        setStoredTime(p, st, zone);
}

// Local and UTC times are written as local wall-clock times (Qt::LocalTime),
// the form every archive holds, converted with `zone`. A wall-clock time
// that the clocks show twice and that would read back as the other instant
// gets its offset from UTC (Qt::OffsetFromUTC), so that no point moves. False
// for other times, which QDateTime writes itself.
bool storedForm(const QDateTime &t, LocalZone &zone, qint64 *wall, qint8 *spec, qint32 *offset)
{
    const Qt::TimeSpec timeSpec = t.timeSpec();
    if (!t.isValid() || (timeSpec != Qt::LocalTime && timeSpec != Qt::UTC))
        return false;
    qint64 utc = 0;
    *spec = Qt::LocalTime;
    if (timeSpec == Qt::LocalTime) {
        const qint64 days = t.date().toJulianDay() - UnixEpochJulianDay;
        if (days <= -NearDays || days >= NearDays)
            return false;
        *wall = days * DayMs + t.time().msecsSinceStartOfDay();
        if (!LocalZone::inSpan(*wall))
            return false;
        qint64 back = 0;
        bool unique = true;
        if (!zone.toUtc(*wall, &back, &unique) || unique || (utc = t.toMSecsSinceEpoch()) == back)
            return true;
    } else {
        utc = t.toMSecsSinceEpoch();
        if (!LocalZone::inSpan(utc))
            return false;
        *wall = zone.toLocal(utc);
        qint64 back = 0;
        if (zone.toUtc(*wall, &back) && back == utc)
            return true;
    }
    *spec = Qt::OffsetFromUTC;
    *offset = qint32((*wall - utc) / 1000);
    return true;
}

qint64 julianDayOf(qint64 wall)
{
    return (wall >= 0 ? wall / DayMs : -((-wall + DayMs - 1) / DayMs)) + UnixEpochJulianDay;
}

void writeTime(QDataStream &s, const QDateTime &t, LocalZone &zone)
{
    qint64 wall = 0;
    qint8 spec = 0;
    qint32 offset = 0;
    if (s.version() < QDataStream::Qt_5_2 || !storedForm(t, zone, &wall, &spec, &offset)) {
        s << t;
        return;
    }
    const qint64 day = julianDayOf(wall);
    s << day << quint32(wall - (day - UnixEpochJulianDay) * DayMs) << spec;
    if (spec == Qt::OffsetFromUTC)
        s << offset;
}

void writePoint(QDataStream &s, const StatePoint &p, LocalZone &zone)
{
    writeTime(s, p.time, zone);
    for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i)
        s << p.t[i];
    for (int i = 0; i < PRESSURE_MAX_COUNT; ++i)
        s << p.p[i];
    for (int w = 0; w < 3; ++w)
        s << qint16(p.failure.words[w]);
}

double storedPressure(double v, int version)
{
    if (version <= 2)
        v /= 100;
    v = storedValue(v);
    return v <= 0 ? StatePoint::NoValue : v;
}

// Reads into a point that the caller has reset.
void readPoint(QDataStream &s, int version, LocalZone &zone, StatePoint &p)
{
    readTime(s, zone, p);
    for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i) {
        double v = 0;
        s >> v;
        p.t[i] = storedValue(v);
    }
    for (int i = 0; i < PRESSURE_MAX_COUNT; ++i) {
        double v = 0;
        s >> v;
        p.p[i] = storedPressure(v, version);
    }
    if (version > 4) {
        for (int w = 0; w < 3; ++w) {
            qint16 word = 0;
            s >> word;
            p.failure.words[w] = quint16(word);
        }
    }
}

quint64 bigEndian64(const uchar *b)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | b[i];
    return v;
}

quint32 bigEndian32(const uchar *b)
{
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

double bigEndianDouble(const uchar *b)
{
    const quint64 bits = bigEndian64(b);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

uchar *putBigEndian(uchar *at, quint64 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        *at++ = uchar(v >> (8 * i));
    return at;
}

// One point record appended to `out` in the stream form (version 5), put
// together byte by byte; times QDateTime writes itself go through a stream.
void encodePoint(QByteArray &out, const StatePoint &p, LocalZone &zone)
{
    qint64 wall = 0;
    qint8 spec = 0;
    qint32 offset = 0;
    if (!storedForm(p.time, zone, &wall, &spec, &offset)) {
        QByteArray one;
        QDataStream s(&one, QIODevice::WriteOnly);
        s.setVersion(SmartDataStream::StreamVersion);
        writePoint(s, p, zone);
        out += one;
        return;
    }
    uchar record[17 + 8 * 8 + 6];
    uchar *at = record;
    const qint64 day = julianDayOf(wall);
    at = putBigEndian(at, quint64(day), 8);
    at = putBigEndian(at, quint64(wall - (day - UnixEpochJulianDay) * DayMs), 4);
    *at++ = uchar(spec);
    if (spec == Qt::OffsetFromUTC)
        at = putBigEndian(at, quint32(offset), 4);
    const double values[] = {p.t[0], p.t[1], p.t[2], p.t[3], p.t[4], p.t[5], p.p[0], p.p[1]};
    for (double v : values) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        at = putBigEndian(at, bits, 8);
    }
    for (int w = 0; w < 3; ++w)
        at = putBigEndian(at, p.failure.words[w], 2);
    out.append(reinterpret_cast<const char *>(record), int(at - record));
}

// The eight values and (version 5) the failure words of a point record.
void decodeValues(const uchar *v, int version, StatePoint &p)
{
    for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i, v += 8)
        p.t[i] = storedValue(bigEndianDouble(v));
    for (int i = 0; i < PRESSURE_MAX_COUNT; ++i, v += 8)
        p.p[i] = storedPressure(bigEndianDouble(v), version);
    if (version > 4) {
        for (int w = 0; w < 3; ++w, v += 2)
            p.failure.words[w] = quint16((v[0] << 8) | v[1]);
    }
}

// The point records of a stream that reads from memory, decoded straight
// from its bytes: the same fields and rules as readPoint, without a device
// call per field. Stops like readPoint at the end of the data, and a cut
// record sets the stream status to ReadPastEnd.
void decodeRecords(QDataStream &s, QBuffer *buffer, quint32 count, int version, bool dated,
                   std::vector<StatePoint> &points)
{
    const QByteArray &bytes = buffer->data();
    const uchar *base = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    qint64 pos = buffer->pos();
    points.reserve(size_t(qMin<qint64>(count, (size - pos) / ShortestRecord)));
    const qint64 valuesSize = 8 * 8 + (version > 4 ? 6 : 0);
    LocalZone zone;
    const StatePoint blank;
    bool cut = false;
    for (quint32 k = 0; k < count && pos < size && !cut; ++k) {
        StoredTime st;
        cut = size - pos < 13;
        if (cut)
            break;
        st.julianDay = qint64(bigEndian64(base + pos));
        st.msOfDay = bigEndian32(base + pos + 8);
        st.spec = qint8(base[pos + 12]);
        pos += 13;
        if (st.spec == Qt::OffsetFromUTC) {
            cut = size - pos < 4;
            if (cut)
                break;
            st.offset = qint32(bigEndian32(base + pos));
            pos += 4;
        } else if (st.spec == Qt::TimeZone) {
            buffer->seek(pos);
            streamtime::readZone(s, st.zone);
            if (s.status() != QDataStream::Ok)
                return;
            pos = buffer->pos();
        }
        cut = size - pos < valuesSize;
        if (cut)
            break;
        points.push_back(blank);
        StatePoint &p = points.back();
        setStoredTime(p, st, zone);
        if (dated && !p.time.isValid()) {
            points.pop_back();
            pos += valuesSize;
            continue;
        }
        decodeValues(base + pos, version, p);
        pos += valuesSize;
    }
    if (cut) {
        buffer->seek(size);
        s.setStatus(QDataStream::ReadPastEnd);
        return;
    }
    buffer->seek(pos);
}

// The point list: a qint32 count, then the records. The count is only an
// upper bound: a hostile or cut file ends earlier, and nothing is allocated
// by it beyond what the remaining bytes can hold. With `dated` a point
// without a valid time is left out.
void decodePoints(QDataStream &s, std::vector<StatePoint> &points, bool dated)
{
    points.clear();
    qint32 stored = 0;
    s >> stored;
    if (s.status() != QDataStream::Ok)
        return;
    const quint32 count = quint32(stored);
    const int version = fileVersion(s);
    auto *buffer = qobject_cast<QBuffer *>(s.device());
    if (buffer && buffer->isReadable() && s.version() >= QDataStream::Qt_5_2
        && s.byteOrder() == QDataStream::BigEndian && s.floatingPointPrecision() == QDataStream::DoublePrecision) {
        decodeRecords(s, buffer, count, version, dated, points);
        return;
    }
    LocalZone zone;
    const StatePoint blank;
    for (quint32 k = 0; k < count && !s.atEnd(); ++k) {
        StatePoint p = blank;
        readPoint(s, version, zone, p);
        if (s.status() != QDataStream::Ok)
            return;
        if (!dated || p.time.isValid())
            points.push_back(p);
    }
}

// Reads `size` bytes at `offset` of an open file; several threads may read
// one file at once.
bool readAt(int fd, char *to, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, to, size_t(size), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        offset += got;
        size -= got;
    }
    return true;
}

// Bytes read at once by a thread.
const qint64 PieceBytes = 4 << 20;
// Point records decoded as one run: the unit the threads share.
const int RunRecords = 16384;

// The point records of an archive file when each of them holds its time as
// a local time, UTC or an offset from UTC (the forms the program writes):
// the file is read on all processors, the records are found by one look at
// their time forms, and runs of them are decoded on all processors, each
// point made in its own slot. The dump lines of the points are made on the
// way. False, with nothing kept, for anything else (a record with a named
// zone, a record cut by the end of the file, a read error): the caller then
// reads the file the ordinary way, which tells what is wrong.
bool readFixedRecords(int fd, qint64 pos, qint64 fileSize, quint32 count, int version,
                      NQueueSlots<StatePoint> *out, std::vector<QByteArray> *lines)
{
    const qint64 size = fileSize - pos;
    if (fd < 0 || count == 0 || size <= 0 || size > std::numeric_limits<int>::max())
        return false;
    // Where each run starts. When the file holds exactly `count` records of
    // the short form (local time or UTC, the form of all but the doubled
    // hour of a clock change), they are found by their size alone: each run
    // reads its own bytes, and the decoding checks each form. Otherwise the
    // whole file is read and one look at every record's form finds them. The
    // records end at the end of the file or after `count`.
    const qint64 valuesSize = 8 * 8 + (version > 4 ? 6 : 0);
    const qint64 shortRecord = 13 + valuesSize;
    const bool uniform = size == qint64(count) * shortRecord;
    std::atomic<bool> failed(false);
    QByteArray bytes;
    std::vector<qint64> runStarts;
    qint64 n = 0;
    if (uniform) {
        n = count;
        for (qint64 k = 0; k < n; k += RunRecords)
            runStarts.push_back(k * shortRecord);
    } else {
        bytes = QByteArray(int(size), Qt::Uninitialized);
        const int pieces = int((size + PieceBytes - 1) / PieceBytes);
        parallelFor(pieces, 1, [&](int, int from, int to) {
            for (int j = from; j < to && !failed; ++j) {
                const qint64 at = j * PieceBytes;
                if (!readAt(fd, bytes.data() + at, qMin(PieceBytes, size - at), pos + at))
                    failed = true;
            }
        });
        if (failed)
            return false;
        const uchar *base = reinterpret_cast<const uchar *>(bytes.constData());
        qint64 at = 0;
        for (; n < qint64(count) && at < size; ++n) {
            if (n % RunRecords == 0)
                runStarts.push_back(at);
            if (size - at < 13)
                return false;
            const qint8 spec = qint8(base[at + 12]);
            if (spec != Qt::LocalTime && spec != Qt::UTC && spec != Qt::OffsetFromUTC)
                return false;
            at += 13 + (spec == Qt::OffsetFromUTC ? 4 : 0) + valuesSize;
            if (at > size)
                return false;
        }
    }
    if (n > std::numeric_limits<int>::max())
        return false;

    StatePoint *items = NQueueSlots<StatePoint>::allocate(size_t(n));
    const int runs = int(runStarts.size());
    // Per run: the points made, those without a valid time.
    std::vector<int> made(size_t(runs), 0), undated(size_t(runs), 0);
    lines->assign(size_t(runs), QByteArray());
    const StatePoint blank;
    parallelFor(runs, 1, [&](int, int from, int to) {
        LocalZone zone;
        std::vector<uchar> own;
        for (int run = from; run < to && !failed; ++run) {
            const qint64 first = qint64(run) * RunRecords;
            const qint64 last = qMin(n, first + RunRecords);
            QByteArray &text = (*lines)[size_t(run)];
            text.reserve(int(last - first) * 80);
            const uchar *rec = reinterpret_cast<const uchar *>(bytes.constData()) + runStarts[size_t(run)];
            if (uniform) {
                own.resize(size_t((last - first) * shortRecord));
                if (!readAt(fd, reinterpret_cast<char *>(own.data()), qint64(own.size()), pos + runStarts[size_t(run)])) {
                    failed = true;
                    break;
                }
                rec = own.data();
            }
            int madeHere = 0, undatedHere = 0;
            for (qint64 k = first; k < last; ++k) {
                StoredTime st;
                st.julianDay = qint64(bigEndian64(rec));
                st.msOfDay = bigEndian32(rec + 8);
                st.spec = qint8(rec[12]);
                rec += 13;
                if (st.spec == Qt::OffsetFromUTC) {
                    st.offset = qint32(bigEndian32(rec));
                    rec += 4;
                }
                if (uniform && st.spec != Qt::LocalTime && st.spec != Qt::UTC) {
                    failed = true;
                    break;
                }
                StatePoint &p = *new (items + k) StatePoint(blank);
                ++madeHere;
                setStoredTime(p, st, zone);
                decodeValues(rec, version, p);
                rec += valuesSize;
                if (p.time.isValid())
                    p.appendArchiveLine(text);
                else
                    ++undatedHere;
            }
            made[size_t(run)] = madeHere;
            undated[size_t(run)] = undatedHere;
        }
    });
    if (failed) {
        for (int run = 0; run < runs; ++run)
            std::destroy_n(items + qint64(run) * RunRecords, made[size_t(run)]);
        NQueueSlots<StatePoint>::deallocate(items, size_t(n));
        lines->clear();
        return false;
    }
    // A point without a valid time can be neither dated nor drawn: the
    // others move up over it.
    int kept = int(n);
    if (std::any_of(undated.begin(), undated.end(), [](int u) { return u > 0; })) {
        kept = 0;
        for (int k = 0; k < int(n); ++k) {
            if (!items[k].time.isValid())
                continue;
            if (kept != k)
                items[kept] = std::move(items[k]);
            ++kept;
        }
        std::destroy(items + kept, items + n);
    }
    *out = NQueueSlots<StatePoint>::adopt(items, size_t(kept), size_t(n));
    return true;
}

} // namespace

QDataStream &operator<<(QDataStream &s, const LogMetaData &h)
{
    s << h.devInfo;
    for (int loop = 0; loop < 2; ++loop) {
        const qint16 chart = (h.returnTempChart[loop] != 0 && h.supplyEqualsSetMode[loop] == 0) ? 1 : 0;
        const qint16 mode = h.supplyEqualsSetMode[loop] != 0 ? 1 : 0;
        s << chart << mode;
    }
    return s << h.startTime;
}

QDataStream &operator>>(QDataStream &s, LogMetaData &h)
{
    const int version = fileVersion(s);
    s >> h.devInfo;
    for (int loop = 0; loop < 2; ++loop) {
        qint16 chart = 0, mode = 0;
        if (version > 3)
            s >> chart >> mode;
        h.returnTempChart[loop] = chart;
        h.supplyEqualsSetMode[loop] = mode;
    }
    streamtime::readDateTime(s, h.startTime);
    h.extendedArchive = version > 4 && h.devInfo.hasExtendedArchive();
    return s;
}

QDataStream &operator<<(QDataStream &s, const StatePoint &p)
{
    LocalZone zone;
    writePoint(s, p, zone);
    return s;
}

QDataStream &operator>>(QDataStream &s, StatePoint &p)
{
    LocalZone zone;
    p.reset();
    readPoint(s, fileVersion(s), zone, p);
    return s;
}

void writePoints(QDataStream &s, const QList<StatePoint> &points)
{
    LocalZone zone;
    s << qint32(points.count());
    for (const StatePoint &p : points)
        writePoint(s, p, zone);
}

void readPoints(QDataStream &s, QList<StatePoint> &points)
{
    std::vector<StatePoint> read;
    decodePoints(s, read, false);
    points.clear();
    points.reserve(int(read.size()));
    for (const StatePoint &p : read)
        points.append(p);
}

bool StateLog::saveToFile(const QString &path) const
{
    // Written beside the old file and put in its place only when complete: an
    // interrupted save leaves the old archive as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось открыть файл"), file.errorString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    SmartDataStream s(&file, SmartDataStream::ArchiveFile);
    s << qint32(archivefile::CurrentVersion) << m_header;
    s << qint32(dataLength());
    // The records are put together in memory, runs of them at once on all
    // processors, and written a run at a time in their order.
    const int n = dataLength();
    const int runs = (n + RunRecords - 1) / RunRecords;
    const int batch = 16;
    std::vector<QByteArray> encoded(static_cast<size_t>(batch));
    for (int first = 0; first < runs && s.status() == QDataStream::Ok; first += batch) {
        const int count = qMin(batch, runs - first);
        parallelFor(count, 1, [&](int, int from, int to) {
            LocalZone zone;
            for (int r = from; r < to; ++r) {
                QByteArray &records = encoded[size_t(r)];
                const int begin = (first + r) * RunRecords;
                const int end = qMin(n, begin + RunRecords);
                records.resize(0);
                records.reserve((end - begin) * 90);
                for (int k = begin; k < end; ++k)
                    encodePoint(records, m_points.at(k), zone);
            }
        });
        for (int r = 0; r < count && s.status() == QDataStream::Ok; ++r)
            s.writeRawData(encoded[size_t(r)].constData(), encoded[size_t(r)].size());
    }
    // The reason of a failed write is taken before commit() drops the file.
    bool ok = s.status() == QDataStream::Ok && file.error() == QFileDevice::NoError;
    QString details = writeErrorText(file);
    if (!ok) {
        file.cancelWriting();
    } else if (!file.commit()) {
        ok = false;
        details = writeErrorText(file);
    }
    if (!ok) {
        GEH_SET_LAST_ERROR(QStringLiteral("Ошибка при сохранении документа"), details);
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    return true;
}

namespace {

// The header and point records of an archive file of the usual form (see
// readFixedRecords); false when the file is of another form, and also when
// it is broken: the ordinary reader then reads it and tells what is wrong.
bool readUsualForm(QFile &file, LogMetaData *header, NQueueSlots<StatePoint> *points, std::vector<QByteArray> *lines)
{
    SmartDataStream s(&file, SmartDataStream::ArchiveFile);
    qint32 version = -1;
    s >> version;
    if (s.status() != QDataStream::Ok || version < 0 || version > archivefile::CurrentVersion)
        return false;
    s.setFileVersion(version);
    qint32 count = 0;
    s >> *header >> count;
    if (s.status() != QDataStream::Ok)
        return false;
    return readFixedRecords(file.handle(), file.pos(), file.size(), quint32(count), version, points, lines);
}

} // namespace

bool StateLog::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось открыть файл"), file.errorString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    LogMetaData header;
    NQueueSlots<StatePoint> points;
    // The dump lines of the points, made with them.
    std::vector<QByteArray> lines;
    if (!readUsualForm(file, &header, &points, &lines)) {
        // Read whole and decoded from memory, record by record.
        file.seek(0);
        const QByteArray bytes = file.readAll();
        SmartDataStream s(bytes, SmartDataStream::ArchiveFile);
        if (file.error() != QFileDevice::NoError)
            s.setStatus(QDataStream::ReadCorruptData);
        else if (!s.readVersion_int32(archivefile::CurrentVersion, QString()))
            return false;
        std::vector<StatePoint> read;
        header = LogMetaData();
        if (s.status() == QDataStream::Ok)
            s >> header;
        // A point without a valid stored time can be neither dated nor drawn.
        if (s.status() == QDataStream::Ok)
            decodePoints(s, read, true);
        if (s.status() != QDataStream::Ok) {
            GEH_SET_LAST_ERROR(QStringLiteral("Ошибка при открытии документа"), readErrorText(file, s));
            GEH_SHOW_LAST_ERROR();
            return false;
        }
        StatePoint *items = NQueueSlots<StatePoint>::allocate(read.size());
        std::uninitialized_move(read.begin(), read.end(), items);
        points = NQueueSlots<StatePoint>::adopt(items, read.size(), read.size());
    }
    m_header = header;
    if (isMon()) {
        QList<StatePoint> list;
        for (size_t k = 0; k < points.size(); ++k)
            list.append(points[k]);
        setPoints(list);
    } else {
        m_points.setFrom(std::move(points));
    }
    if (!dataLength()) {
        updateBreaks();
        ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"),
                            QStringLiteral("Данный архив не содержит ни одной записи, поэтому не будет отображён"));
        return false;
    }
    // The file holds full times: they are kept, not resolved again from day,
    // hour and minute (which could ask the date question and move them).
    const int read = dataLength();
    normalize(true);
    // The lines made while reading hold the points unless normalising took
    // some out.
    if (!lines.empty() && !isMon() && dataLength() == read)
        writeDump(std::move(lines));
    else
        dump();
    return true;
}
