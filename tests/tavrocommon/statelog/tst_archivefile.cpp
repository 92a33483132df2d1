#include "genTools/backgroundwriter.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/smartdatastream.h"
#include "tavrocommon/statelog/archivefile.h"
#include "tavrocommon/statelog/statelog.h"

#include "fixtures/modalrecorder.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/watchdog.h"

#include <QTimeZone>
#include <QtTest>

#include <csignal>
#include <limits>
#include <ctime>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const QDateTime kStart(QDate(2026, 2, 10), QTime(12, 30), Qt::LocalTime);

// One point of a hand-made file.
struct RawPoint {
    QDateTime time;
    double t[6];
    double p[2];
    quint16 failure[3];
};

RawPoint rawPoint(int k)
{
    RawPoint r;
    r.time = kStart.addSecs(-3600 * (10 - k));
    for (int i = 0; i < 6; ++i)
        r.t[i] = 10 * k + i;
    r.p[0] = 0.25 + k / 100.0;
    r.p[1] = -80.0;
    r.failure[0] = quint16(0x8001 + k);
    r.failure[1] = 0x0002;
    r.failure[2] = 0x4000;
    return r;
}

// Bytes of a date-time as the Qt 5.5 stream writes it, put together by hand.
void writeTime(QDataStream &s, const QDateTime &t)
{
    s << qint64(t.date().toJulianDay()) << quint32(t.time().msecsSinceStartOfDay()) << qint8(0);
}

// An archive file of the given version, written from the format description
// field by field, not by the program's writer.
QByteArray handMade(int version, int model, int firmware, int family, qint32 count, const QList<RawPoint> &points,
                    qint16 chart0 = 0, qint16 mode0 = 0, bool cutLast = false)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::BigEndian);
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
    s << qint32(version) << qint32(family) << qint8(model) << qint8(firmware) << qint32(12);
    if (version > 3)
        s << qint32(1) << chart0 << mode0 << qint16(1) << qint16(0);
    writeTime(s, kStart);
    s << count;
    for (const RawPoint &r : points) {
        writeTime(s, r.time);
        for (double v : r.t)
            s << v;
        for (double v : r.p)
            s << (version <= 2 ? v * 100 : v);
        if (version > 4)
            s << qint16(r.failure[0]) << qint16(r.failure[1]) << qint16(r.failure[2]);
    }
    if (cutLast)
        bytes.chop(5);
    return bytes;
}

QList<RawPoint> rawPoints(int n)
{
    QList<RawPoint> out;
    for (int k = 0; k < n; ++k)
        out << rawPoint(k);
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The stream bytes of a date-time of the form Qt::TimeZone with the zone
// `id`, as QDataStream writes a zone of the database.
QByteArray zonedTime(const QDateTime &wall, const QString &id)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << qint64(wall.date().toJulianDay()) << quint32(wall.time().msecsSinceStartOfDay()) << qint8(Qt::TimeZone) << id;
    return bytes;
}

// The same with a zone of a fixed offset, as QDataStream writes one.
QByteArray fixedZoneTime(const QDateTime &wall, const QString &id, qint32 offset)
{
    QByteArray bytes = zonedTime(wall, QStringLiteral("OffsetFromUtc"));
    QDataStream s(&bytes, QIODevice::Append);
    s << id << offset << QStringLiteral("Name") << QStringLiteral("Abbr") << qint32(QLocale::Germany) << QString();
    return bytes;
}

// A version 5 file of three points whose start time and middle point's time
// are the stream bytes given (empty: a local time).
QByteArray withTimes(const QByteArray &start, const QByteArray &middle)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << qint32(5) << qint32(DevInfo::Tavro) << qint8(210) << qint8(5) << qint32(12) << qint32(0);
    s << qint16(0) << qint16(0) << qint16(0) << qint16(0);
    if (start.isEmpty())
        writeTime(s, kStart);
    else
        s.writeRawData(start.constData(), start.size());
    s << qint32(3);
    for (int k = 0; k < 3; ++k) {
        const RawPoint r = rawPoint(k);
        if (k == 1 && !middle.isEmpty())
            s.writeRawData(middle.constData(), middle.size());
        else
            writeTime(s, r.time);
        for (double v : r.t)
            s << v;
        for (double v : r.p)
            s << v;
        s << qint16(r.failure[0]) << qint16(r.failure[1]) << qint16(r.failure[2]);
    }
    return bytes;
}

// The local time zone set for the life of the object.
class ZoneScope {
public:
    explicit ZoneScope(const QByteArray &zone) : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

bool samePoint(const StatePoint &a, const StatePoint &b)
{
    for (int i = 0; i < 6; ++i)
        if (a.t[i] != b.t[i])
            return false;
    return a.time == b.time && a.p[0] == b.p[0] && a.p[1] == b.p[1] && a.failure == b.failure;
}

} // namespace

class TestArchiveFile : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "UTC-3");
        tzset();
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path())); // the dump goes under ./logs
        QCoreApplication::setApplicationName(QStringLiteral("Tavro Арх 2.0"));
    }
    void init() { m_rec.clear(); }

    // Files put together from the format description read to the values
    // stored, version by version.
    void handMadeVersions_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("v0") << 0;
        QTest::newRow("v2") << 2;
        QTest::newRow("v3") << 3;
        QTest::newRow("v4") << 4;
        QTest::newRow("v5") << 5;
    }
    void handMadeVersions()
    {
        QFETCH(int, version);
        ModalRecorder boxes;
        // A Mirel 120 of firmware 2 keeps the extended archive.
        const QString file = path(QStringLiteral("v%1.tarc2").arg(version));
        QVERIFY(writeFile(file, handMade(version, 120, 2, DevInfo::Mirel, 3, rawPoints(3), 1, 0)));
        StateLog log(StateLog::Archive);
        QVERIFY(log.loadFromFile(file));
        QCOMPARE(m_rec.count(), 0);
        QCOMPARE(log.dataLength(), 3);
        const LogMetaData &h = log.header();
        QCOMPARE(h.devInfo.family, int(DevInfo::Mirel));
        QCOMPARE(int(h.devInfo.model), 120);
        QCOMPARE(h.devInfo.battery, version > 3);
        QCOMPARE(h.startTime, kStart);
        QCOMPARE(h.extendedArchive, version > 4);
        QCOMPARE(int(h.returnTempChart[0]), version > 3 ? 1 : 0);
        QCOMPARE(int(h.supplyEqualsSetMode[1]), 0);
        for (int k = 0; k < 3; ++k) {
            const RawPoint r = rawPoint(k);
            const StatePoint &p = log.point(k);
            QCOMPARE(p.time, r.time);
            QCOMPARE(int(p.day), r.time.date().day());
            QCOMPARE(int(p.hour), r.time.time().hour());
            QCOMPARE(p.t[5], r.t[5]);
            QVERIFY(qAbs(p.p[0] - r.p[0]) < 1e-12);
            QCOMPARE(p.p[1], -80.0);
            QCOMPARE(p.failure.words[0], version > 4 ? r.failure[0] : quint16(0));
            QCOMPARE(p.failure.words[2], version > 4 ? r.failure[2] : quint16(0));
        }
    }

    void model125ReadsAs120()
    {
        ModalRecorder boxes;
        const QString file = path(QStringLiteral("m125.tarc2"));
        QVERIFY(writeFile(file, handMade(5, 125, 2, DevInfo::Mirel, 1, rawPoints(1))));
        StateLog log(StateLog::Archive);
        QVERIFY(log.loadFromFile(file));
        QCOMPARE(int(log.header().devInfo.model), 120);
    }

    void pressures_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("read");
        QTest::newRow("v2 x100") << 2 << 45.0 << 0.45;
        QTest::newRow("v2 zero") << 2 << 0.0 << -80.0;
        QTest::newRow("v3 as is") << 3 << 0.45 << 0.45;
        QTest::newRow("v5 negative") << 5 << -0.5 << -80.0;
        QTest::newRow("v5 zero") << 5 << 0.0 << -80.0;
        QTest::newRow("v5 not a number") << 5 << qQNaN() << -80.0;
    }
    void pressures()
    {
        QFETCH(int, version);
        QFETCH(double, stored);
        QFETCH(double, read);
        ModalRecorder boxes;
        RawPoint r = rawPoint(0);
        // handMade multiplies by 100 for old versions; store the raw value.
        r.p[0] = version <= 2 ? stored / 100 : stored;
        const QString file = path(QStringLiteral("p.tarc2"));
        QVERIFY(writeFile(file, handMade(version, 210, 5, DevInfo::Tavro, 1, {r})));
        StateLog log(StateLog::Archive);
        QVERIFY(log.loadFromFile(file));
        QVERIFY(qAbs(log.point(0).p[0] - read) < 1e-12);
    }

    // Counts that disagree with the records, and cut records.
    void counts_data()
    {
        QTest::addColumn<qint32>("count");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("points"); // -1: the load fails
        QTest::newRow("100 says, 60 there") << qint32(100) << 60 << false << 60;
        QTest::newRow("0xFFFFFFFF says, 3 there") << qint32(-1) << 3 << false << 3;
        QTest::newRow("0x7FFFFFFF says, 3 there") << qint32(0x7FFFFFFF) << 3 << false << 3;
        QTest::newRow("2 says, 3 there") << qint32(2) << 3 << false << 2;
        QTest::newRow("cut record") << qint32(3) << 3 << true << -1;
        QTest::newRow("cut record, huge count") << qint32(-1) << 3 << true << -1;
    }
    void counts()
    {
        QFETCH(qint32, count);
        QFETCH(int, records);
        QFETCH(bool, cut);
        QFETCH(int, points);
        ModalRecorder boxes;
        const QString file = path(QStringLiteral("count.tarc2"));
        QList<RawPoint> raw;
        for (int k = 0; k < records; ++k) {
            RawPoint r = rawPoint(k % 10);
            r.time = kStart.addSecs(-60 * (records - k));
            raw << r;
        }
        QVERIFY(writeFile(file, handMade(5, 210, 5, DevInfo::Tavro, count, raw, 0, 0, cut)));
        StateLog log(StateLog::Archive);
        // An allocation by the count (0xFFFFFFFF records) would abort under
        // the address sanitizer's allocation limit long before this returns.
        const bool ok = log.loadFromFile(file);
        if (points < 0) {
            QVERIFY(!ok);
            QCOMPARE(m_rec.last().text, QStringLiteral("Ошибка при открытии документа"));
            QCOMPARE(log.dataLength(), 0);
        } else {
            QVERIFY(ok);
            QCOMPARE(m_rec.count(), 0);
            QCOMPARE(log.dataLength(), points);
        }
    }

    // Dates far outside the years the clocks are converted for keep the
    // rules of QDateTime itself (and no arithmetic overflows on the way).
    void farDates_data()
    {
        QTest::addColumn<qint64>("julianDay");
        // Milliseconds from 1970 beyond 64 bits; days before 1970 beyond them.
        QTest::newRow("far future") << qint64(457033069940LL + 2440588);
        QTest::newRow("lowest day") << std::numeric_limits<qint64>::min() + 37;
    }
    void farDates()
    {
        QFETCH(qint64, julianDay);
        ModalRecorder boxes;
        QByteArray bytes = handMade(5, 210, 5, DevInfo::Tavro, 3, rawPoints(3));
        // The third record's Julian day.
        const int third = 4 + 4 + 1 + 1 + 4 + 12 + 13 + 4 + 2 * (13 + 64 + 6);
        QDataStream patch(&bytes, QIODevice::ReadWrite);
        patch.device()->seek(third);
        patch << julianDay;
        const QString file = path(QStringLiteral("far.tarc2"));
        QVERIFY(writeFile(file, bytes));
        StateLog log(StateLog::Archive);
        QVERIFY(log.loadFromFile(file));
        QVERIFY(log.dataLength() >= 2);
        QCOMPARE(log.point(0).time, rawPoint(0).time);
        QCOMPARE(log.point(1).time, rawPoint(1).time);
    }

    // A time with a named zone: the zone database's file is opened only for
    // an id that the database lists; any other id (a path that leads out of
    // the database, here to a pipe whose opening would block for good) is
    // refused as bad data, by the loader and by the record-by-record reader.
    void namedZones_data()
    {
        QTest::addColumn<bool>("inHeader");
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<QDateTime>("expected"); // invalid: the file is refused
        const QString fifo = path(QStringLiteral("zone-fifo"));
        QVERIFY(QFileInfo::exists(fifo) || mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString toFifo = QStringLiteral("../../../../../../../..") + fifo;
        // Between the points before and after it, in UTC+3.
        const QDateTime wall(kStart.date(), QTime(1, 30), Qt::UTC);
        const QByteArray berlin = zonedTime(wall, QStringLiteral("Europe/Berlin"));
        QDateTime qtReads; // what QDataStream itself reads for a listed id
        QDataStream qt(berlin);
        qt >> qtReads;
        QCOMPARE(qtReads.toUTC(), QDateTime(kStart.date(), QTime(0, 30), Qt::UTC));
        for (bool inHeader : {false, true}) {
            const char *where = inHeader ? "start time" : "point";
            QTest::addRow("%s: path to a pipe", where) << inHeader << zonedTime(wall, toFifo) << QDateTime();
            QTest::addRow("%s: unknown id", where) << inHeader << zonedTime(wall, QStringLiteral("Europe/Atlantis"))
                                                   << QDateTime();
            QTest::addRow("%s: empty id", where) << inHeader << zonedTime(wall, QString()) << QDateTime();
            QTest::addRow("%s: Europe/Berlin", where) << inHeader << berlin << qtReads;
            // A zone of a fixed offset reads as that offset whatever its name.
            QTest::addRow("%s: fixed offset named as the pipe", where)
                << inHeader << fixedZoneTime(wall, toFifo, 3600)
                << QDateTime(kStart.date(), QTime(0, 30), Qt::UTC);
        }
    }
    void namedZones()
    {
        QFETCH(bool, inHeader);
        QFETCH(QByteArray, time);
        QFETCH(QDateTime, expected);
        ModalRecorder boxes;
        Watchdog dog(30000, "reading an archive file whose time names a zone");
        const QString file = path(QStringLiteral("zone.tarc2"));
        QVERIFY(writeFile(file, inHeader ? withTimes(time, {}) : withTimes({}, time)));

        StateLog log(StateLog::Archive);
        const bool ok = log.loadFromFile(file);
        QCOMPARE(ok, expected.isValid());
        if (!ok) {
            QCOMPARE(m_rec.count(), 1);
            QCOMPARE(m_rec.last().text, QStringLiteral("Ошибка при открытии документа"));
            QCOMPARE(m_rec.last().details, QStringLiteral("Файл содержит неверные данные"));
        } else {
            QCOMPARE(m_rec.count(), 0);
            QCOMPARE(log.dataLength(), 3);
            QCOMPARE(inHeader ? log.header().startTime : log.point(1).time, expected);
            QCOMPARE(inHeader ? log.point(1).time : log.header().startTime, inHeader ? rawPoint(1).time : kStart);
        }

        // A stream on the file itself is read record by record.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        SmartDataStream in(&f, SmartDataStream::ArchiveFile);
        QVERIFY(in.readVersion_int32(archivefile::CurrentVersion));
        LogMetaData header;
        QList<StatePoint> points;
        in >> header;
        readPoints(in, points);
        QCOMPARE(in.status() == QDataStream::Ok, expected.isValid());
        if (expected.isValid())
            QCOMPARE(inHeader ? header.startTime : points.at(1).time, expected);
    }

    void refusedFiles()
    {
        ModalRecorder boxes;
        StateLog log(StateLog::Archive);
        QVERIFY(!log.loadFromFile(path(QStringLiteral("missing.tarc2"))));
        QCOMPARE(m_rec.last().text, QStringLiteral("Не удалось открыть файл"));

        const QString v6 = path(QStringLiteral("v6.tarc2"));
        QVERIFY(writeFile(v6, handMade(6, 210, 5, DevInfo::Tavro, 1, rawPoints(1))));
        m_rec.clear();
        QVERIFY(!log.loadFromFile(v6));
        QCOMPARE(m_rec.count(), 1);
        QVERIFY(m_rec.last().text.startsWith(QStringLiteral("Данный файл, скорее всего, сохранен программой более поздней версии.")));
        QVERIFY(m_rec.last().text.contains(QStringLiteral("\"Tavro Арх 2.0\"")));

        const QString empty = path(QStringLiteral("empty.tarc2"));
        QVERIFY(writeFile(empty, handMade(5, 210, 5, DevInfo::Tavro, 0, {})));
        m_rec.clear();
        QVERIFY(!log.loadFromFile(empty));
        QCOMPARE(m_rec.count(), 0);
        QCOMPARE(boxes.requests.count(), 1);
        QCOMPARE(boxes.lastText(), QStringLiteral("Данный архив не содержит ни одной записи, поэтому не будет отображён"));

        const QString header = path(QStringLiteral("header.tarc2"));
        QVERIFY(writeFile(header, handMade(5, 210, 5, DevInfo::Tavro, 0, {}).left(10)));
        QVERIFY(!log.loadFromFile(header));
        QCOMPARE(m_rec.last().text, QStringLiteral("Ошибка при открытии документа"));
    }

    // Save then load gives the same log; the file starts as the format says;
    // the chart words are stored as truth values; stored times are kept.
    void saveAndLoad()
    {
        ModalRecorder boxes;
        StateLog log(StateLog::Archive);
        log.header().devInfo = DevInfo(DevInfo::Mirel, 120, 2, 12, true);
        log.header().startTime = kStart;
        log.header().returnTempChart[0] = 255;
        log.header().supplyEqualsSetMode[0] = 255;
        log.header().returnTempChart[1] = 255;
        log.header().supplyEqualsSetMode[1] = 0;
        QList<StatePoint> points;
        for (int k = 0; k < 50; ++k) {
            StatePoint p;
            // 3 hours apart over several days: day, hour and minute alone
            // would not place these.
            p.setTime(kStart.addSecs(-3600 * 3 * (50 - k) - 17));
            p.t[0] = k - 20.5;
            p.t[3] = -80.0;
            p.p[0] = 1.25;
            p.p[1] = -80.0;
            p.failure = FailureCode(quint16(k), 0xFFFF, 0x8000);
            points << p;
        }
        log.setPoints(points);
        const QString file = path(QStringLiteral("round.tarc2"));
        QVERIFY(log.saveToFile(file));
        QCOMPARE(m_rec.count(), 0);
        const QByteArray bytes = readFile(file);
        QCOMPARE(bytes.left(4), QByteArray::fromHex("00000005"));
        QCOMPARE(bytes.mid(4, 4 + 1 + 1 + 4 + 4 + 8), QByteArray::fromHex("00000002" "78" "02" "0000000c" "00000001"
                                                                        "0000" "0001" "0001" "0000"));

        StateLog back(StateLog::Archive);
        QVERIFY(back.loadFromFile(file));
        QCOMPARE(boxes.requests.count(), 0); // no date question
        QCOMPARE(back.dataLength(), log.dataLength());
        for (int k = 0; k < log.dataLength(); ++k)
            QVERIFY2(samePoint(back.point(k), log.point(k)), qPrintable(QString::number(k)));
        QCOMPARE(back.header().devInfo, log.header().devInfo);
        QCOMPARE(back.header().startTime, kStart);
        QCOMPARE(int(back.header().returnTempChart[0]), 0);
        QCOMPARE(int(back.header().supplyEqualsSetMode[0]), 1);
        QCOMPARE(int(back.header().returnTempChart[1]), 1);
        QCOMPARE(int(back.header().supplyEqualsSetMode[1]), 0);
        QVERIFY(back.header().extendedArchive);

        // Saving the loaded log again gives the same bytes.
        const QString again = path(QStringLiteral("again.tarc2"));
        QVERIFY(back.saveToFile(again));
        QCOMPARE(readFile(again), bytes);
    }

    // A year of minute points keeps every point at its instant through the
    // clock changes of the zone (times compared in UTC), the hour that the
    // clocks show twice included; saving the loaded log gives the same bytes.
    void yearRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<bool>("local"); // points in local time, as a device read gives them; else in UTC
        // Summer time from March to October.
        QTest::newRow("Europe/Berlin") << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)
                                       << true;
        // Back from +4 to +3 for good on 2014-10-26. Both are standard time,
        // which a local QDateTime cannot tell apart in the doubled hour: the
        // points are held in UTC, as a loaded archive holds them.
        QTest::newRow("Europe/Moscow") << QByteArray("Europe/Moscow") << QDateTime(QDate(2014, 3, 1), QTime(0, 0), Qt::UTC)
                                       << false;
        // No clock change: every record has the short form.
        QTest::newRow("Asia/Tokyo") << QByteArray("Asia/Tokyo") << QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC) << true;
    }
    void yearRoundTrip()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, first);
        QFETCH(bool, local);
        ModalRecorder boxes;
        ZoneScope inZone(zone);
        const int count = 525600;
        StateLog log(StateLog::Archive);
        log.header().devInfo = DevInfo(DevInfo::Tavro, 210, 5, 12, false);
        log.header().startTime = first.addSecs(60 * count).toLocalTime();
        QList<StatePoint> points;
        points.reserve(count);
        const qint64 firstMs = first.toMSecsSinceEpoch();
        for (int k = 0; k < count; ++k) {
            StatePoint p;
            p.setTime(QDateTime::fromMSecsSinceEpoch(firstMs + 60000LL * k, local ? Qt::LocalTime : Qt::UTC));
            p.t[0] = k % 1000 - 20.25;
            p.p[0] = 0.5 + k % 7 / 100.0;
            p.failure = FailureCode(quint16(k), 0, 0);
            points << p;
        }
        log.setPoints(points);
        log.updateBreaks();
        const QString file = path(QStringLiteral("year.tarc2"));
        QVERIFY(log.saveToFile(file));
        const QByteArray bytes = readFile(file);

        StateLog back(StateLog::Archive);
        QVERIFY(back.loadFromFile(file));
        QCOMPARE(back.dataLength(), count);
        QVERIFY(back.breaks().isEmpty());
        for (int k = 0; k < count; ++k) {
            const StatePoint &a = log.point(k);
            const StatePoint &b = back.point(k);
            if (b.time.toMSecsSinceEpoch() != firstMs + 60000LL * k || !samePoint(a, b)
                || (local && (a.day != b.day || a.hour != b.hour || a.minute != b.minute)))
                QFAIL(qPrintable(QStringLiteral("point %1: %2 read back as %3")
                                     .arg(k)
                                     .arg(a.time.toUTC().toString(Qt::ISODate), b.time.toUTC().toString(Qt::ISODate))));
        }
        // Local wall-clock times, but for the first pass of the doubled hour.
        const int doubled = zone == "Asia/Tokyo" ? 0 : 60;
        const int record = 13 + 8 * 8 + 6;
        const int pointsAt = bytes.size() - count * record - doubled * 4;
        int withOffset = 0;
        for (int at = pointsAt, k = 0; k < count; ++k) {
            const char spec = bytes.at(at + 12);
            QVERIFY(spec == 0 || spec == 2);
            withOffset += spec == 2;
            at += record + (spec == 2 ? 4 : 0);
        }
        QCOMPARE(withOffset, doubled);

        const QString again = path(QStringLiteral("year2.tarc2"));
        QVERIFY(back.saveToFile(again));
        QVERIFY(readFile(again) == bytes);
    }

    // Long files are read in runs on several threads: whatever forms their
    // times take, the points (and the dump lines made with them) are those
    // the record-by-record reader gives, without the undated ones.
    void longFilesMatchTheRecordReader_data()
    {
        QTest::addColumn<QString>("forms"); // per record: local, utc, offset, skipped, zone
        QTest::addColumn<bool>("cut");
        QTest::newRow("local and UTC, file of exact size") << "local utc" << false;
        QTest::newRow("offsets in a doubled hour") << "local offset" << false;
        QTest::newRow("local times the clocks skipped") << "local skipped" << false;
        QTest::newRow("a named zone at the end") << "local zone" << false;
        QTest::newRow("last record cut") << "local" << true;
        QTest::newRow("offsets, last record cut") << "local offset" << true;
    }
    void longFilesMatchTheRecordReader()
    {
        QFETCH(QString, forms);
        QFETCH(bool, cut);
        ModalRecorder boxes;
        ZoneScope inZone("Europe/Berlin");
        const int count = 70000;
        // Minutes from 2026-01-01 on, in winter time (UTC+1); or from
        // 2026-03-20 on, over the hour that the clocks skip on the 29th.
        const bool skipped = forms.contains(QLatin1String("skipped"));
        const QDateTime first(QDate(2026, skipped ? 3 : 1, skipped ? 20 : 1), QTime(0, 0), Qt::UTC);
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s.setVersion(SmartDataStream::StreamVersion);
        s << qint32(5) << qint32(DevInfo::Tavro) << qint8(210) << qint8(10) << qint32(12) << qint32(0);
        s << qint16(1) << qint16(0) << qint16(0) << qint16(0);
        writeTime(s, kStart);
        s << qint32(count);
        for (int k = 0; k < count; ++k) {
            const QDateTime wall = first.addSecs(60LL * k); // read as the local wall clock
            QString form = QStringLiteral("local");
            if (forms.contains(QLatin1String("utc")) && k / 1000 % 2)
                form = QStringLiteral("utc");
            if (forms.contains(QLatin1String("offset")) && k >= 30000 && k < 30060)
                form = QStringLiteral("offset");
            if (forms.contains(QLatin1String("zone")) && k == count - 1)
                form = QStringLiteral("zone");
            // Each form names the same instant as the local wall clock.
            const QDateTime utc = wall.addSecs(-3600);
            if (form == QLatin1String("utc"))
                s << qint64(utc.date().toJulianDay()) << quint32(utc.time().msecsSinceStartOfDay());
            else
                s << qint64(wall.date().toJulianDay()) << quint32(wall.time().msecsSinceStartOfDay());
            if (form == QLatin1String("utc"))
                s << qint8(Qt::UTC);
            else if (form == QLatin1String("offset"))
                s << qint8(Qt::OffsetFromUTC) << qint32(3600);
            else if (form == QLatin1String("zone"))
                s << qint8(Qt::TimeZone) << QTimeZone("Europe/Berlin");
            else
                s << qint8(Qt::LocalTime);
            for (int i = 0; i < 6; ++i)
                s << (k % 97 == i ? -80.0 : 20.0 + i + k % 50 / 4.0);
            s << 0.125 * (k % 9) << 1.5;
            s << qint16(k) << qint16(k >> 3) << qint16(0);
        }
        if (cut)
            bytes.chop(3);
        const QString file = path(QStringLiteral("long.tarc2"));
        QVERIFY(writeFile(file, bytes));

        // The record-by-record reader, for comparison.
        SmartDataStream in(bytes, SmartDataStream::ArchiveFile);
        QVERIFY(in.readVersion_int32(archivefile::CurrentVersion));
        LogMetaData header;
        in >> header;
        QList<StatePoint> expected;
        readPoints(in, expected);
        QCOMPARE(in.status() == QDataStream::Ok, !cut);
        int undated = 0;
        for (int k = expected.size() - 1; k >= 0; --k) {
            if (!expected.at(k).time.isValid()) {
                expected.removeAt(k);
                ++undated;
            }
        }
        QCOMPARE(undated, skipped ? 60 : 0);

        QDir(QStringLiteral("logs")).removeRecursively();
        StateLog log(StateLog::Archive);
        const bool ok = log.loadFromFile(file);
        BackgroundWriter::waitForAll();
        if (cut) {
            QVERIFY(!ok);
            QCOMPARE(m_rec.last().text, QStringLiteral("Ошибка при открытии документа"));
            QCOMPARE(m_rec.last().details, QStringLiteral("Файл обрывается посреди записи"));
            return;
        }
        QVERIFY(ok);
        QCOMPARE(log.dataLength(), expected.size());
        QByteArray lines;
        for (int k = 0; k < log.dataLength(); ++k) {
            const StatePoint &a = expected.at(k);
            const StatePoint &b = log.point(k);
            if (!samePoint(a, b) || a.day != b.day || a.hour != b.hour || a.minute != b.minute)
                QFAIL(qPrintable(QStringLiteral("point %1 differs").arg(k)));
            lines += b.archiveLine();
        }
        const QStringList dumps = QDir(QStringLiteral("logs")).entryList({QStringLiteral("archive_*.log")});
        QCOMPARE(dumps.count(), 1);
        QVERIFY(readFile(QStringLiteral("logs/") + dumps.at(0)) == lines);
    }

    // A load writes the dump: one line per point.
    void loadWritesDump()
    {
        ModalRecorder boxes;
        QDir(QStringLiteral("logs")).removeRecursively();
        const QString file = path(QStringLiteral("dump.tarc2"));
        QVERIFY(writeFile(file, handMade(5, 210, 5, DevInfo::Tavro, 2, rawPoints(2))));
        StateLog log(StateLog::Archive);
        QVERIFY(log.loadFromFile(file));
        BackgroundWriter::waitForAll(); // the lines are written while the viewer goes on
        const QStringList dumps = QDir(QStringLiteral("logs")).entryList({QStringLiteral("archive_*.log")});
        QCOMPARE(dumps.count(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^archive_\\d{8}_\\d\\d-\\d\\d\\.log$")).match(dumps.at(0)).hasMatch());
        const QByteArray text = readFile(QStringLiteral("logs/") + dumps.at(0));
        QCOMPARE(text, log.point(0).archiveLine() + log.point(1).archiveLine());
        QVERIFY(text.startsWith("day=10 h=2 m=30 t1=0 t2=1 t3=2 t4=3 t5=4 t6=5 p1=0.25 p2=-80 error=0x8001\n"));
    }

    // A save that cannot finish (the file size limit cuts its writes off)
    // leaves the archive it would have replaced as it was.
    void interruptedSaveKeepsOldFile()
    {
        ModalRecorder boxes;
        StateLog small(StateLog::Archive);
        small.header().devInfo = DevInfo(DevInfo::Tavro, 210, 5, 12, false);
        small.setPoints({StatePoint()});
        const QString file = path(QStringLiteral("keep.tarc2"));
        QVERIFY(small.saveToFile(file));
        const QByteArray before = readFile(file);

        StateLog big(StateLog::Archive);
        big.header().devInfo = small.header().devInfo;
        QList<StatePoint> many;
        for (int k = 0; k < 3000; ++k)
            many << StatePoint();
        big.setPoints(many);

        struct rlimit old;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit cap = old;
        cap.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &cap), 0);
        const bool saved = big.saveToFile(file);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved);
        QCOMPARE(m_rec.last().text, QStringLiteral("Ошибка при сохранении документа"));
        QCOMPARE(readFile(file), before);
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("keep.tarc2*")}), QStringList{QStringLiteral("keep.tarc2")});

        m_rec.clear();
        QVERIFY(!big.saveToFile(path(QStringLiteral("no/such/folder/x.tarc2"))));
        QCOMPARE(m_rec.last().text, QStringLiteral("Не удалось открыть файл"));
    }
};

QTEST_MAIN(TestArchiveFile)
#include "tst_archivefile.moc"
