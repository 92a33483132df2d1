#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/failurecode.h"
#include "tavrocommon/device/graphtype.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/statelog/statelog.h"

#include "fixtures/modalrecorder.h"
#include "fixtures/recordingprinter.h"

#include <QtTest>

#include <cmath>
#include <ctime>

namespace {

const int T = DevInfo::Tavro;
const int M = DevInfo::Mirel;
const QDateTime kBase(QDate(2026, 3, 4), QTime(8, 0), Qt::UTC);

StatePoint at(qint64 secs, double t0 = -80.0)
{
    StatePoint p;
    p.setTime(kBase.addSecs(secs));
    p.t[0] = t0;
    return p;
}

// An archive log of points at the given second offsets (t1 = the offset).
StateLog archive(const QList<qint64> &secs)
{
    StateLog log(StateLog::Archive);
    QList<StatePoint> points;
    for (qint64 s : secs)
        points << at(s, double(s));
    log.setPoints(points);
    return log;
}

QList<qint64> offsets(const StateLog &log)
{
    QList<qint64> out;
    for (int k = 0; k < log.dataLength(); ++k)
        out << kBase.secsTo(log.point(k).time);
    return out;
}

// Points told apart by their place in the input: t2 holds it.
QList<StatePoint> tagged(QList<StatePoint> points)
{
    for (int k = 0; k < points.size(); ++k)
        points[k].t[1] = k;
    return points;
}

QList<int> tags(const QList<StatePoint> &points)
{
    QList<int> out;
    for (const StatePoint &p : points)
        out << int(p.t[1]);
    return out;
}

QList<int> tags(const StateLog &log)
{
    QList<int> out;
    for (int k = 0; k < log.dataLength(); ++k)
        out << int(log.point(k).t[1]);
    return out;
}

// The removals as the rules state them, one point at a time: what the log's
// own one-pass removals must give.
//
// Repeats: i from 1; when points i - 1 and i have the same time, point i
// goes, else i advances.
QList<StatePoint> repeatsRemovedOneByOne(QList<StatePoint> p)
{
    int i = 1;
    while (i < p.size()) {
        if (p.at(i - 1).sameTime(p.at(i)))
            p.removeAt(i);
        else
            ++i;
    }
    return p;
}

// Disorder: i from 0; when point i is before point i + 1, i advances; else
// point i goes and the scan goes back one place, to 0 at the very start.
QList<StatePoint> disorderRemovedOneByOne(QList<StatePoint> p)
{
    int i = 0;
    while (i < p.size() - 1) {
        if (p.at(i).time < p.at(i + 1).time) {
            ++i;
        } else {
            p.removeAt(i);
            i = qMax(i - 1, 0);
        }
    }
    return p;
}

// Points of a short text: "60" is a point 60 s after the base time,
// "~4:08:00" one without a valid time, of day 4, 08:00.
QList<StatePoint> pointsOf(const QString &text)
{
    QList<StatePoint> points;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        StatePoint p = at(0);
        if (word.startsWith(QLatin1Char('~'))) {
            const QStringList dhm = word.mid(1).split(QLatin1Char(':'));
            p.clearTime();
            p.day = quint8(dhm.at(0).toInt());
            p.hour = quint8(dhm.at(1).toInt());
            p.minute = quint8(dhm.at(2).toInt());
        } else {
            p.setTime(kBase.addSecs(word.toLongLong()));
        }
        points << p;
    }
    return tagged(points);
}

StateLog archiveOf(const QList<StatePoint> &points)
{
    StateLog log(StateLog::Archive);
    log.setPoints(points);
    return log;
}

QString textOf(const QList<StatePoint> &points)
{
    QStringList words;
    for (const StatePoint &p : points)
        words << (p.time.isValid() ? QString::number(kBase.secsTo(p.time))
                                   : QStringLiteral("~%1:%2:%3").arg(p.day).arg(p.hour).arg(p.minute));
    return words.join(QLatin1Char(' '));
}

// Short sequences of a few times, some of them repeated and some invalid,
// so that every kind of neighbour occurs.
QList<StatePoint> randomPoints(QRandomGenerator &random)
{
    QList<StatePoint> points;
    const int n = random.bounded(13);
    for (int k = 0; k < n; ++k) {
        StatePoint p = at(0);
        if (random.bounded(8) == 0) {
            p.clearTime();
            p.day = 4;
            p.hour = 8;
            p.minute = quint8(random.bounded(3));
        } else {
            p.setTime(kBase.addSecs(30 * random.bounded(6)));
        }
        points << p;
    }
    return tagged(points);
}

LogMetaData header(int family, int model, int firmware, int program)
{
    LogMetaData h;
    h.devInfo = DevInfo(family, model, firmware, program, false);
    return h;
}

// The failure-list rows as the chart knows them: row r is flag r.
struct Rows {
    int count;
    int totalFlagCount() const { return count; }
    bool isFlagSet(int i, const FailureCode &f) const { return f.isBitSet(i); }
};

} // namespace

Q_DECLARE_METATYPE(QList<qint64>)
Q_DECLARE_METATYPE(LogMetaData)

class TestStateLog : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    void initTestCase()
    {
        // Archive times are resolved in local time: a zone without daylight saving.
        qputenv("TZ", "UTC-3");
        tzset();
    }
    void init() { m_rec.clear(); }

    void monitorKeepsNewestHundred()
    {
        StateLog log(StateLog::Monitor);
        QVERIFY(log.isMon());
        QCOMPARE(log.dataLength(), 0);
        for (int k = 0; k < 150; ++k)
            log.appendPoint(at(k * 5, k));
        QCOMPARE(log.dataLength(), 100);
        QCOMPARE(log.point(0).t[0], 50.0);
        QCOMPARE(log.lastPoint().point.t[0], 149.0);
        // 99 intervals of 5 s seen: the axis spans 100 of them.
        QCOMPARE(log.finishTime_t(5), log.startTime_t() + 99 * 5.0 * 100 / 99);

        StateLog one(StateLog::Monitor);
        one.appendPoint(at(0));
        QCOMPARE(one.finishTime_t(5), double(kBase.toTime_t()) + 500);

        const StateLog arc = archive({0, 600, 300});
        QCOMPARE(arc.finishTime_t(1), double(kBase.toTime_t()) + 610);
        QCOMPARE(m_rec.asserts(), 0);
    }

    // Points 3 h apart are joined; 3 h and 1 s apart a NaN pair follows the first.
    void breaks()
    {
        StateLog log = archive({0, 10800, 21601, 21700});
        log.updateBreaks();
        QCOMPARE(log.breaks(), QSet<int>{1});
        QVector<double> x, y;
        log.data(GraphType::temperatures(), 0, &x, &y);
        QCOMPARE(x.count(), 5);
        const double t0 = kBase.toTime_t();
        QCOMPARE(x, (QVector<double>{t0, t0 + 10800, t0 + 10801, t0 + 21601, t0 + 21700}));
        QCOMPARE(y.at(1), 10800.0);
        QVERIFY(std::isnan(y.at(2)));
        QCOMPARE(y.at(3), 21601.0);

        // Dates so far apart that their distance in milliseconds exceeds 64
        // bits (a broken file holds such) are apart by more than 3 h.
        StateLog far(StateLog::Archive);
        StatePoint early = at(0), late = at(0);
        early.setTime(QDateTime::fromMSecsSinceEpoch(-6249472788015806464LL, Qt::UTC));
        late.setTime(QDateTime::fromMSecsSinceEpoch(5415561233518800896LL, Qt::UTC));
        far.setPoints({early, late});
        far.updateBreaks();
        QCOMPARE(far.breaks(), QSet<int>{0});

        // The time of a point; an index outside the log is reported.
        QCOMPARE(log.time(2), kBase.addSecs(21601));
        QVERIFY(log.time(4).isNull());
        QVERIFY(log.time(-1).isNull());
        const QString outside = QStringLiteral("i >= 0 && i < dataLength()");
        QCOMPARE(m_rec.takeConditions(), (QStringList{outside, outside}));

        // None is drawn as a hole; the drive position as a number.
        StateLog holes = archive({0, 60});
        holes.setPoints({at(0, -80.0), at(60, 3.0)});
        holes.data(GraphType::temperatures(), 0, &x, &y);
        QVERIFY(std::isnan(y.at(0)));
        QCOMPARE(y.at(1), 3.0);
        holes.data(GraphType::mirelPosition(), 0, &x, &y);
        QCOMPARE(y, (QVector<double>{0.0, 0.0}));
        QCOMPARE(m_rec.asserts(), 0);
    }

    void axisBounds_data()
    {
        QTest::addColumn<QList<double>>("values"); // t1 of each point, or p1 for pressures
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::newRow("empty") << QList<double>{} << int(GraphType::Temperatures) << 0.0 << 100.0;
        QTest::newRow("temperatures none") << QList<double>{-80.0, -80.0} << int(GraphType::Temperatures) << -100.0
                                           << 100.0;
        QTest::newRow("pressures none") << QList<double>{-80.0} << int(GraphType::Pressures) << 0.0 << 2.5;
        QTest::newRow("21.5 .. 57.5") << QList<double>{21.5, 57.5} << int(GraphType::Temperatures) << 20.0 << 60.0;
        QTest::newRow("20 .. 60 lie inside") << QList<double>{20.0, 60.0} << int(GraphType::Temperatures) << 10.0
                                             << 70.0;
        QTest::newRow("-3.2 .. -80 skipped") << QList<double>{-3.2, -80.0} << int(GraphType::Temperatures) << -10.0
                                             << 0.0;
        QTest::newRow("pressures") << QList<double>{0.35, 0.12} << int(GraphType::Pressures) << 0.1 << 0.4;
        QTest::newRow("drive position") << QList<double>{1.0} << int(GraphType::MirelPosition) << 0.0 << 100.0;
    }
    void axisBounds()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, kind);
        QFETCH(double, min);
        QFETCH(double, max);
        StateLog log(StateLog::Archive);
        QList<StatePoint> points;
        for (int k = 0; k < values.count(); ++k) {
            StatePoint p = at(k * 60);
            p.t[0] = kind == GraphType::Pressures ? 50.0 : values.at(k);
            p.p[0] = kind == GraphType::Pressures ? values.at(k) : 9.0;
            points << p;
        }
        log.setPoints(points);
        const GraphType &gt = GraphType::byId(qint16(kind));
        QCOMPARE(log.minValue(gt), min);
        QCOMPARE(log.maxValue(gt), max);
    }

    // The failure-list axis has one row per flag that has a text.
    void failureAxisAndFlagSeries()
    {
        StateLog log = archive({0, 60});
        log.setHeader(header(T, 210, 5, 12));
        QCOMPARE(log.minValue(GraphType::failures()), -0.5);
        const double max = log.maxValue(GraphType::failures());
        QVERIFY(max > 0.5 && max < 48);
        QCOMPARE(max - std::floor(max), 0.5);

        StateLog flags = archive({0, 60});
        QList<StatePoint> points{at(0), at(60)};
        points[0].failure = FailureCode(0x0005, 0, 0);
        flags.setPoints(points);
        QVector<double> x, y;
        flags.flagSeries(Rows{3}, false, &x, &y);
        const double t0 = kBase.toTime_t();
        QCOMPARE(x, (QVector<double>{t0, t0}));
        QCOMPARE(y, (QVector<double>{0, 2}));
        flags.flagSeries(Rows{3}, true, &x, &y);
        QCOMPARE(y, (QVector<double>{1, 0, 1, 2}));
    }

    void channelNames_data()
    {
        QTest::addColumn<LogMetaData>("h");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("channel");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("name");
        // Tavro 210, program 12 (heating + hot water): channel 4 is Тн.
        const LogMetaData t210 = header(T, 210, 5, 12);
        QTest::newRow("minus") << t210 << "t" << 4 << -5.0 << QStringLiteral("Тн (-5°)");
        QTest::newRow("zero") << t210 << "t" << 4 << 0.0 << QStringLiteral("Тн (0°)");
        QTest::newRow("none") << t210 << "t" << 4 << -80.0 << QStringLiteral("Тн (откл.)");
        QTest::newRow("plus") << t210 << "t" << 0 << 57.5 << QStringLiteral("Тс1 (+57.5°)");
        QTest::newRow("pressure") << t210 << "p" << 1 << 0.45 << QStringLiteral("P2 (0.45 МПа)");
        QTest::newRow("pressure none") << t210 << "p" << 0 << -80.0 << QStringLiteral("P1 (откл.)");
        QTest::newRow("pressure Mirel 245 fw 12") << header(M, 245, 12, 99) << "p" << 0 << 0.355
                                                  << QStringLiteral("P1 (0.355 МПа)");
        QTest::newRow("pressure Mirel 245 fw 11") << header(M, 245, 11, 99) << "p" << 0 << 0.35
                                                  << QStringLiteral("P1 (0.35 МПа)");
        QTest::newRow("drive") << header(M, 245, 12, 99) << "pos" << 0 << 57.0
                               << QStringLiteral("Положение электропривода (57 %)");
    }
    void channelNames()
    {
        QFETCH(LogMetaData, h);
        QFETCH(QString, kind);
        QFETCH(int, channel);
        QFETCH(double, value);
        QFETCH(QString, name);
        StateLog log(StateLog::Monitor);
        log.setHeader(h);
        const QString bare = kind == "t" ? log.temperatureName(channel, true)
                                         : (kind == "p" ? log.pressureName(channel, true) : log.mirelPosName(0, true));
        QCOMPARE(bare, name.left(name.indexOf(QLatin1String(" ("))));
        StatePoint p = at(0);
        p.t[channel] = value;
        p.p[channel % 2] = value;
        p.actuatorPosition = qint16(value);
        log.appendPoint(p);
        const QString shown = kind == "t" ? log.temperatureName(channel, true)
                                          : (kind == "p" ? log.pressureName(channel, true) : log.mirelPosName(0, true));
        QCOMPARE(shown, name);
        QCOMPARE(m_rec.asserts(), 0);
    }

    // Out-of-order points go; the scan goes back to compare the new
    // neighbours, also at the very start of the log. Each row is also
    // checked against the rule applied one removal at a time.
    void removeDisorder_data()
    {
        QTest::addColumn<QList<qint64>>("in");
        QTest::addColumn<QList<qint64>>("out");
        QTest::newRow("middle") << QList<qint64>{1, 5, 10, 8, 20} << QList<qint64>{1, 5, 8, 20};
        QTest::newRow("second point too new") << QList<qint64>{10, 20, 5, 30} << QList<qint64>{5, 30};
        QTest::newRow("first point too new") << QList<qint64>{50, 1, 10} << QList<qint64>{1, 10};
        QTest::newRow("falling") << QList<qint64>{30, 20, 10} << QList<qint64>{10};
        QTest::newRow("equal times") << QList<qint64>{1, 1, 2} << QList<qint64>{1, 2};
        QTest::newRow("in order") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 2, 3};
        QTest::newRow("empty") << QList<qint64>{} << QList<qint64>{};
        QTest::newRow("one point") << QList<qint64>{7} << QList<qint64>{7};
        QTest::newRow("back behind several") << QList<qint64>{1, 5, 10, 3, 20} << QList<qint64>{1, 3, 20};
        QTest::newRow("back at the end") << QList<qint64>{1, 2, 3, 0} << QList<qint64>{0};
        QTest::newRow("last one repeated") << QList<qint64>{1, 2, 3, 3} << QList<qint64>{1, 2, 3};
        QTest::newRow("all equal") << QList<qint64>{7, 7, 7, 7} << QList<qint64>{7};
        QTest::newRow("strictly falling") << QList<qint64>{50, 40, 30, 20, 10} << QList<qint64>{10};
        QTest::newRow("pairs stepping back")
            << QList<qint64>{60, 0, 180, 120, 300, 240} << QList<qint64>{0, 120, 240};
        QTest::newRow("repeat then back at the start") << QList<qint64>{3, 3, 1, 2} << QList<qint64>{1, 2};
    }
    void removeDisorder()
    {
        QFETCH(QList<qint64>, in);
        QFETCH(QList<qint64>, out);
        QList<StatePoint> points;
        for (qint64 secs : in)
            points << at(secs);
        points = tagged(points);
        StateLog log = archiveOf(points);
        log.removeDisorder();
        QCOMPARE(offsets(log), out);
        QCOMPARE(tags(log), tags(disorderRemovedOneByOne(points)));
        QCOMPARE(m_rec.asserts(), 0);
    }

    // A point with the same time as the last one kept goes; without a valid
    // time on either side day, hour and minute decide.
    void removeRepeats_data()
    {
        QTest::addColumn<QString>("points");
        QTest::addColumn<QList<int>>("kept");
        QTest::newRow("empty") << "" << QList<int>{};
        QTest::newRow("one point") << "0" << QList<int>{0};
        QTest::newRow("no repeats") << "0 60 30 120" << QList<int>{0, 1, 2, 3};
        QTest::newRow("repeat at the start") << "0 0 60 120" << QList<int>{0, 2, 3};
        QTest::newRow("repeats in the middle") << "0 60 60 60 120" << QList<int>{0, 1, 4};
        QTest::newRow("repeat at the end") << "0 60 120 120" << QList<int>{0, 1, 2};
        QTest::newRow("all equal") << "60 60 60 60" << QList<int>{0};
        QTest::newRow("a time again later stays") << "0 60 0 0" << QList<int>{0, 1, 2};
        QTest::newRow("falling") << "240 180 120 60" << QList<int>{0, 1, 2, 3};
        QTest::newRow("invalid times, same day, hour and minute")
            << "~4:08:00 ~4:08:00 ~4:08:01 ~4:08:01 ~4:09:00" << QList<int>{0, 2, 4};
        QTest::newRow("invalid time beside a valid one of that minute")
            << "0 ~4:08:00 ~4:08:00 60" << QList<int>{0, 3};
        // The valid point after the dropped invalid one is compared with the
        // valid one kept before it, by the full time.
        QTest::newRow("compared with the last kept") << "0 ~4:08:00 30" << QList<int>{0, 2};
    }
    void removeRepeats()
    {
        QFETCH(QString, points);
        QFETCH(QList<int>, kept);
        const QList<StatePoint> in = pointsOf(points);
        StateLog log = archiveOf(in);
        log.removeRepeats();
        QCOMPARE(tags(log), kept);
        QCOMPARE(tags(log), tags(repeatsRemovedOneByOne(in)));
        QCOMPARE(m_rec.asserts(), 0);
    }

    // Many short random sequences: both removals keep exactly the points
    // that the rules keep one removal at a time, alone and one after the
    // other as normalising does them.
    void removalsAsOneByOne()
    {
        QRandomGenerator random(43);
        for (int run = 0; run < 5000; ++run) {
            const QList<StatePoint> in = randomPoints(random);
            StateLog log = archiveOf(in);
            log.removeDisorder();
            const QList<int> disorder = tags(disorderRemovedOneByOne(in));
            StateLog both = archiveOf(in);
            both.removeRepeats();
            const QList<int> repeats = tags(repeatsRemovedOneByOne(in));
            const bool repeatsOk = tags(both) == repeats;
            both.removeDisorder();
            const QList<int> all = tags(disorderRemovedOneByOne(repeatsRemovedOneByOne(in)));
            if (tags(log) != disorder || !repeatsOk || tags(both) != all)
                QFAIL(qPrintable(QStringLiteral("differs for: %1").arg(textOf(in))));
        }
        QCOMPARE(m_rec.asserts(), 0);
    }

    void merge()
    {
        const LogMetaData h = header(T, 210, 5, 12);
        StateLog page(StateLog::Monitor);
        StateLog empty(StateLog::Monitor);
        QVERIFY(!page.merge(empty));

        StateLog mon(StateLog::Monitor);
        mon.setHeader(h);
        mon.appendPoint(at(0, 1));
        mon.appendPoint(at(60, 2));
        QVERIFY(page.merge(mon));
        QCOMPARE(offsets(page), (QList<qint64>{0, 60}));
        QVERIFY(page.header().sameHeader(h));

        // Nothing newer, same header: nothing changes.
        QVERIFY(!page.merge(mon));
        // Nothing newer, other header: the header is taken over.
        LogMetaData h2 = h;
        h2.returnTempChart[0] = 255;
        mon.setHeader(h2);
        QVERIFY(page.merge(mon));
        QCOMPARE(page.header().returnTempChart[0], qint16(255));
        QCOMPARE(page.dataLength(), 2);

        // Only the newer points come over, in order.
        mon.appendPoint(at(120, 3));
        mon.appendPoint(at(180, 4));
        QVERIFY(page.merge(mon));
        QCOMPARE(offsets(page), (QList<qint64>{0, 60, 120, 180}));

        // An archive log grows to what it is given.
        StateLog arc(StateLog::Archive);
        QVERIFY(arc.merge(mon));
        QCOMPARE(arc.dataLength(), 4);

        // A full page log, its ring wrapped, given new points that step back:
        // they go as by the rule, and the log goes on as a ring of the newest
        // hundred.
        StateLog full(StateLog::Monitor);
        full.setHeader(h2);
        for (int k = 0; k < 150; ++k)
            full.appendPoint(at(k * 5));
        StateLog newer(StateLog::Monitor);
        newer.setHeader(h2);
        for (qint64 secs : {740, 760, 755, 770, 765, 800})
            newer.appendPoint(at(secs));
        QList<StatePoint> expected;
        for (int k = 55; k < 150; ++k)
            expected << at(k * 5);
        for (qint64 secs : {760, 755, 770, 765, 800})
            expected << at(secs);
        expected = disorderRemovedOneByOne(expected);
        QVERIFY(full.merge(newer));
        QCOMPARE(offsets(full), offsets(archiveOf(expected)));
        QCOMPARE(full.dataLength(), 98);
        for (int k = 1; k <= 3; ++k)
            full.appendPoint(at(800 + k));
        QCOMPARE(full.dataLength(), 100);
        QCOMPARE(offsets(full).first(), qint64(280));
        QCOMPARE(offsets(full).mid(95), (QList<qint64>{765, 800, 801, 802, 803}));
        QCOMPARE(m_rec.asserts(), 0);
    }

    // Repeated records go (the first is kept), times are resolved newest
    // first from the device clock, and a device without program is warned of.
    void normalize()
    {
        StateLog log(StateLog::Archive);
        log.setHeader(header(T, 210, 5, 12));
        log.header().startTime = QDateTime(QDate(2026, 3, 4), QTime(12, 0));
        QList<StatePoint> points;
        const int dhm[][3] = {{3, 23, 0}, {4, 1, 0}, {4, 1, 0}, {4, 11, 0}};
        for (int k = 0; k < 4; ++k) {
            StatePoint p;
            p.clearTime();
            p.day = quint8(dhm[k][0]);
            p.hour = quint8(dhm[k][1]);
            p.minute = quint8(dhm[k][2]);
            p.t[0] = k;
            points << p;
        }
        log.setPoints(points);
        ModalRecorder boxes;
        log.normalize();
        QCOMPARE(log.dataLength(), 3);
        QCOMPARE(log.point(1).t[0], 1.0);
        QCOMPARE(log.point(0).time, QDateTime(QDate(2026, 3, 3), QTime(23, 0)));
        QCOMPARE(log.point(2).time, QDateTime(QDate(2026, 3, 4), QTime(11, 0)));
        QVERIFY(boxes.requests.isEmpty());

        StateLog noProgram(StateLog::Archive);
        noProgram.setHeader(header(T, 210, 5, 0));
        noProgram.header().startTime = log.header().startTime;
        noProgram.setPoints(points.mid(3));
        noProgram.normalize();
        QCOMPARE(boxes.requests.count(), 1);
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Предупреждение"));
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("Номер программы не задан")));
        QCOMPARE(m_rec.asserts(), 0);
    }

    // Long logs are looked at in parts on several threads: what lies on the
    // edge between two parts (a gap, a repeated time, the largest value or
    // time) is found as in one pass. The edges of every cut into 2 to 8
    // parts are tried.
    void longLogsAcrossPartEdges()
    {
        const int n = 100000;
        QList<int> edges;
        for (int parts = 2; parts <= 8; ++parts)
            for (int j = 1; j < parts; ++j)
                edges << int(qint64(n) * j / parts);
        QList<StatePoint> points;
        points.reserve(n);
        qint64 secs = 0;
        QSet<int> gaps;
        for (int k = 0; k < n; ++k) {
            // A gap of 3 h and 1 s before every edge point.
            if (k > 0 && edges.contains(k)) {
                secs += 10801;
                gaps.insert(k - 1);
            } else {
                secs += 60;
            }
            points << at(secs, 20.0 + k % 10);
        }
        StateLog log(StateLog::Archive);
        log.setHeader(header(T, 210, 5, 12));
        log.setPoints(points);
        ModalRecorder boxes;
        log.normalize(true);
        QCOMPARE(log.dataLength(), n);
        QCOMPARE(log.breaks(), gaps);

        // A repeated time on an edge: the second point goes.
        for (int edge : edges) {
            QList<StatePoint> repeated = points;
            repeated[edge].setTime(repeated.at(edge - 1).time);
            log.setPoints(repeated);
            log.normalize(true);
            if (log.dataLength() != n - 1 || log.point(edge).time != points.at(edge + 1).time)
                QFAIL(qPrintable(QStringLiteral("repeat at %1 kept").arg(edge)));
        }

        // The largest value and the newest time on an edge.
        log.setPoints(points);
        const int edge = edges.at(edges.size() / 2);
        StatePoint top = log.point(edge);
        top.t[0] = 87.5;
        top.t[5] = -31.0;
        top.setTime(log.point(n - 1).time.addSecs(3600));
        QList<StatePoint> withTop = points;
        withTop[edge] = top;
        log.setPoints(withTop);
        QCOMPARE(log.minValue(GraphType::temperatures()), -40.0);
        QCOMPARE(log.maxValue(GraphType::temperatures()), 90.0);
        QCOMPARE(log.finishTime_t(0), double(top.time.toTime_t()) + 10);
        QCOMPARE(m_rec.asserts(), 0);
    }

    void demoArchiveAndPolls()
    {
        QDevice dev;
        dev.setDemo(true);
        dev.setConfiguredInfo(DevInfo(T, 210, 5, 12, false));
        StateLog arc(StateLog::Archive);
        LogMetaData h;
        QVERIFY(h.initFromDevice(&dev));
        arc.fillDemo(&dev, &h);
        QCOMPARE(arc.dataLength(), StateLog::DemoArchiveCount);
        QVERIFY(arc.point(0).time < arc.point(1).time);
        QVERIFY(arc.point(0).time.secsTo(QDateTime::currentDateTime()) >= 10 * 86400 - 60);

        StateLog mon(StateLog::Monitor);
        QVERIFY(mon.appendState(&dev));
        QVERIFY(mon.appendState(&dev));
        QCOMPARE(mon.dataLength(), 2);
        QCOMPARE(mon.devInfo(), DevInfo(T, 210, 5, 12, false));
        QVERIFY(mon.header().startTime.isValid());
        mon.appendState(&dev, 1.0, 2.0);
        QCOMPARE(mon.dataLength(), 3);
        QCOMPARE(m_rec.asserts(), 0);
    }
};

QTEST_MAIN(TestStateLog)
#include "tst_statelog.moc"
