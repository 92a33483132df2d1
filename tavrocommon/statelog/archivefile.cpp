// The archive file: the stream forms of its header and points, and the
// state log's save and load.

#include "tavrocommon/statelog/archivefile.h"

#include "genTools/errorhandler.h"
#include "guiTools/modalboxes.h"
#include "tavrocommon/device/localzone.h"
#include "tavrocommon/device/smartdatastream.h"
#include "tavrocommon/statelog/statelog.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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
// in seconds (Qt::OffsetFromUTC) or the zone (Qt::TimeZone).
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
void setStoredTime(StatePoint &p, const StoredTime &st, LocalZone &zone)
{
    const QDate date = QDate::fromJulianDay(st.julianDay);
    if (!date.isValid()) {
        p.setTime(QDateTime());
        return;
    }
    // A date with a time out of the day's range stands for its midnight.
    const qint64 ms = st.msOfDay < quint32(DayMs) ? qint64(st.msOfDay) : 0;
    const qint64 days = st.julianDay - UnixEpochJulianDay;
    const qint64 wall = days > -NearDays && days < NearDays ? days * DayMs + ms : 0;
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
    if (s.version() < QDataStream::Qt_5_2) {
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
        s >> st.zone;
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

// The point records of a stream that reads from memory, decoded straight
// from its bytes: the same fields and rules as readPoint, without a device
// call per field. Stops like readPoint at the end of the data, and a cut
// record sets the stream status to ReadPastEnd.
void decodeRecords(QDataStream &s, QBuffer *buffer, quint32 count, int version, std::vector<StatePoint> &points)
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
            s >> st.zone;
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
        const uchar *v = base + pos;
        for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i, v += 8)
            p.t[i] = storedValue(bigEndianDouble(v));
        for (int i = 0; i < PRESSURE_MAX_COUNT; ++i, v += 8)
            p.p[i] = storedPressure(bigEndianDouble(v), version);
        if (version > 4) {
            for (int w = 0; w < 3; ++w, v += 2)
                p.failure.words[w] = quint16((v[0] << 8) | v[1]);
        }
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
// by it beyond what the remaining bytes can hold.
void decodePoints(QDataStream &s, std::vector<StatePoint> &points)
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
        decodeRecords(s, buffer, count, version, points);
        return;
    }
    LocalZone zone;
    const StatePoint blank;
    for (quint32 k = 0; k < count && !s.atEnd(); ++k) {
        StatePoint p = blank;
        readPoint(s, version, zone, p);
        if (s.status() != QDataStream::Ok)
            return;
        points.push_back(p);
    }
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
    s >> h.startTime;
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
    decodePoints(s, read);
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
    // The records are put together in memory and written in large pieces.
    LocalZone zone;
    const int piece = 1 << 20;
    QByteArray records;
    records.reserve(piece);
    for (int k = 0; k < dataLength() && s.status() == QDataStream::Ok; ++k) {
        encodePoint(records, m_points.at(k), zone);
        if (records.size() > piece - 256 || k == dataLength() - 1) {
            s.writeRawData(records.constData(), records.size());
            records.resize(0);
        }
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

bool StateLog::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось открыть файл"), file.errorString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    // Read whole and decoded from memory: a year of minute points is tens of
    // megabytes, read from the device in one go rather than field by field.
    const QByteArray bytes = file.readAll();
    SmartDataStream s(bytes, SmartDataStream::ArchiveFile);
    if (file.error() != QFileDevice::NoError)
        s.setStatus(QDataStream::ReadCorruptData);
    else if (!s.readVersion_int32(archivefile::CurrentVersion, QString()))
        return false;
    LogMetaData header;
    std::vector<StatePoint> points;
    if (s.status() == QDataStream::Ok)
        s >> header;
    if (s.status() == QDataStream::Ok)
        decodePoints(s, points);
    if (s.status() != QDataStream::Ok) {
        GEH_SET_LAST_ERROR(QStringLiteral("Ошибка при открытии документа"), readErrorText(file, s));
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    // A point without a valid stored time can be neither dated nor drawn.
    points.erase(std::remove_if(points.begin(), points.end(), [](const StatePoint &p) { return !p.time.isValid(); }),
                 points.end());
    m_header = header;
    if (isMon())
        setPoints(QList<StatePoint>(points.begin(), points.end()));
    else
        m_points.setFrom(std::move(points));
    if (!dataLength()) {
        updateBreaks();
        ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"),
                            QStringLiteral("Данный архив не содержит ни одной записи, поэтому не будет отображён"));
        return false;
    }
    // The file holds full times: they are kept, not resolved again from day,
    // hour and minute (which could ask the date question and move them).
    normalize(true);
    dump();
    return true;
}
