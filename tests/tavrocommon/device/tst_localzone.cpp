#include "tavrocommon/device/localzone.h"

#include <QtTest>

#include <ctime>

namespace {

const qint64 MinuteMs = 60000;
const qint64 DayMs = 86400000;

qint64 wallOf(const QDateTime &t)
{
    return (t.date().toJulianDay() - 2440588) * DayMs + t.time().msecsSinceStartOfDay();
}

QDateTime localOf(qint64 wall)
{
    const qint64 day = wall >= 0 ? wall / DayMs : -((-wall + DayMs - 1) / DayMs);
    return QDateTime(QDate::fromJulianDay(day + 2440588), QTime::fromMSecsSinceStartOfDay(int(wall - day * DayMs)),
                     Qt::LocalTime);
}

qint64 utcMs(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

// The converter against QDateTime's own local time, which asks the C library
// for every time: both directions, over years with clock changes, densely
// around every change.
class TestLocalZone : public QObject {
    Q_OBJECT
    QByteArray m_oldTz;

    // Times to compare: a coarse sweep over the years plus every minute of
    // the days on which the offset changes.
    static QVector<qint64> times(int fromYear, int toYear)
    {
        QVector<qint64> out;
        const qint64 from = utcMs(fromYear, 1, 1), to = utcMs(toYear + 1, 1, 1);
        for (qint64 t = from; t < to; t += 37 * MinuteMs + 13250)
            out << t;
        for (qint64 day = from; day < to; day += DayMs) {
            const int a = QDateTime::fromMSecsSinceEpoch(day, Qt::LocalTime).offsetFromUtc();
            const int b = QDateTime::fromMSecsSinceEpoch(day + DayMs, Qt::LocalTime).offsetFromUtc();
            if (a == b)
                continue;
            for (qint64 t = day - DayMs; t < day + 2 * DayMs; t += MinuteMs)
                out << t << t + 59999;
        }
        return out;
    }

private slots:
    void initTestCase() { m_oldTz = qgetenv("TZ"); }
    void cleanupTestCase()
    {
        qputenv("TZ", m_oldTz);
        tzset();
    }

    void agreesWithQDateTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("fromYear");
        QTest::addColumn<int>("toYear");
        // Moscow: forward to +4 for good in 2011, back to +3 in 2014.
        QTest::newRow("Europe/Moscow") << QByteArray("Europe/Moscow") << 2010 << 2015;
        QTest::newRow("Europe/Berlin") << QByteArray("Europe/Berlin") << 2025 << 2027;
        // A change of half an hour, and a zone west of UTC.
        QTest::newRow("Australia/Lord_Howe") << QByteArray("Australia/Lord_Howe") << 2026 << 2026;
        QTest::newRow("America/New_York") << QByteArray("America/New_York") << 2026 << 2026;
        QTest::newRow("POSIX UTC-3") << QByteArray("UTC-3") << 2026 << 2026;
    }
    void agreesWithQDateTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, fromYear);
        QFETCH(int, toYear);
        qputenv("TZ", zone);
        tzset();
        const QVector<qint64> all = times(fromYear, toYear);
        LocalZone lz;
        int skipped = 0, twice = 0;
        for (qint64 utc : all) {
            // UTC to local wall-clock time.
            const qint64 wall = wallOf(QDateTime::fromMSecsSinceEpoch(utc, Qt::LocalTime));
            QCOMPARE(lz.toLocal(utc), wall);

            // And back; a wall time shown twice names the later instant.
            qint64 back = 0;
            bool unique = false;
            QVERIFY(lz.toUtc(wall, &back, &unique));
            if (unique) {
                QCOMPARE(back, utc);
            } else {
                ++twice;
                QVERIFY(back >= utc);
                QCOMPARE(lz.toLocal(back), wall);
            }

            // A wall time the clocks may have skipped: the local time an
            // hour ahead of the instant, valid exactly when QDateTime says so.
            const qint64 probe = wall + 30 * MinuteMs;
            const QDateTime qt = localOf(probe);
            const bool valid = lz.toUtc(probe, &back, &unique);
            QCOMPARE(valid, qt.isValid());
            if (!valid)
                ++skipped;
            else if (unique)
                QCOMPARE(back, qt.toMSecsSinceEpoch());
        }
        // The sweeps did cross the changes of the zones that have them.
        if (zone != "UTC-3") {
            QVERIFY(twice > 0);
        }
        if (zone == "Europe/Berlin" || zone == "America/New_York" || zone == "Australia/Lord_Howe")
            QVERIFY(skipped > 0);
    }

    // The span inside which the converter is used: QDateTime applies rules
    // of its own outside 1970..2037.
    void span()
    {
        QVERIFY(!LocalZone::inSpan(utcMs(1970, 1, 1)));
        QVERIFY(LocalZone::inSpan(utcMs(1970, 1, 3)));
        QVERIFY(LocalZone::inSpan(utcMs(2037, 12, 28)));
        QVERIFY(!LocalZone::inSpan(utcMs(2037, 12, 29)));
    }
};

QTEST_GUILESS_MAIN(TestLocalZone)
#include "tst_localzone.moc"
