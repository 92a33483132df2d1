/*
 * Tests PortStats, which keeps each attempt of a request as a packed event and derives a summary,
 * a text report and an adaptive time-out from those events. Scripts are fed in through addEvent,
 * one call per attempt. A request ends on an ok attempt or on one marked '!', and the attempts of
 * one request form a group. adaptiveTimeout is checked against worked figures covering fresh
 * statistics, mean plus deviations, clamps and per-kind multipliers, and currentTimeout must then
 * return the same value. addLate rewrites a lost attempt whose answer came late; in its
 * inconsistent cases it must leave the events untouched and report the expected conditions.
 */
#include "tavrocommon/link/portstats.h"

#include "genTools/errorhandler.h"

#include "fixtures/recordingprinter.h"

#include <QtTest>

namespace {

// Plays a script of attempts into the statistics. Tokens are separated by
// blanks: "<request>/<status>/<ms>", status ok, lost, late or bad; a lost or
// bad attempt ending its request carries "!". An ok attempt always ends it.
void play(PortStats &st, const QString &script)
{
    // The script splits on blanks and each token on '/'. For example, b/lost!/300 gives request b,
    // status lost with the end mark, and 300 ms.
    for (const QString &tok : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList p = tok.split(QLatin1Char('/'));
        QString status = p.at(1);
        const bool last = status.endsWith(QLatin1Char('!'));
        status.remove(QLatin1Char('!'));
        // Any status other than ok, lost or late maps to Invalid, so bad lands there.
        const int code = status == QLatin1String("ok")     ? PortStats::Ok
                         : status == QLatin1String("lost") ? PortStats::Lost
                         : status == QLatin1String("late") ? PortStats::Late
                                                           : PortStats::Invalid;
        // The request text is passed as Latin-1 bytes. The last argument tells whether this
        // attempt ends its request.
        st.addEvent(code, p.at(2).toInt(), p.at(0).toLatin1(), code == PortStats::Ok || last);
    }
}

// n requests, each different from the one before, answered at once after ms.
QString distinct(int n, int ms, int first = 0)
{
    // distinct(3, 50, 5) gives "r5/ok/50 r6/ok/50 r7/ok/50".
    QStringList out;
    for (int i = first; i < first + n; ++i)
        out << QStringLiteral("r%1/ok/%2").arg(i).arg(ms);
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestPortStats : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;
private slots:
    void init() { m_rec.clear(); }

    void adaptiveTimeout_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("late");
        // Rows use kind 0 for read, 1 for write and 2 for archive, as their names show.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("unlock");
        QTest::addColumn<int>("timeout");
        // With no events, the time-out is a fixed value per kind and late flag: 500, 2500 for
        // archive, and 8000 when late.
        QTest::newRow("fresh read") << "" << false << 0 << false << 500;
        QTest::newRow("fresh archive") << "" << false << 2 << false << 2500;
        QTest::newRow("fresh write") << "" << false << 1 << false << 500;
        QTest::newRow("fresh late read") << "" << true << 0 << false << 8000;
        QTest::newRow("fresh late archive") << "" << true << 2 << false << 8000;
        // An unlock with the late flag keeps the fresh 500 instead of 8000.
        QTest::newRow("late unlock keeps the statistics") << "" << true << 1 << true << 500;
        // Ten answers of 200 ms and one of 420 give a mean of 220 and a deviation of about 63.2.
        // 220 + 3 × 63.2 truncates to 409 for read and write, and archive takes 5 × 409 = 2045.
        const QString mixed = distinct(10, 200) + " x/ok/420";
        QTest::newRow("mean+3sd read") << mixed << false << 0 << false << 409;
        QTest::newRow("mean+3sd write") << mixed << false << 1 << false << 409;
        QTest::newRow("mean+3sd archive") << mixed << false << 2 << false << 2045;
        // Eleven answers of 50 ms have no spread, so the 50 is raised to the 100 clamp for read.
        // Write has a floor of 400, unlock drops that floor back to 100, and archive gets 5 × 100
        // = 500.
        QTest::newRow("lower clamp read") << distinct(11, 50) << false << 0 << false << 100;
        QTest::newRow("write floor") << distinct(11, 50) << false << 1 << false << 400;
        QTest::newRow("unlock has no floor") << distinct(11, 50) << false << 1 << true << 100;
        QTest::newRow("archive x5 of the clamp") << distinct(11, 50) << false << 2 << false << 500;
        // With only ten clean groups the all-groups rule applies. 50 ms with no spread still
        // clamps to 100.
        QTest::newRow("ten clean groups use all groups") << distinct(10, 50) << false << 0 << false << 100;
        // Groups of 100 and 300 (the second not clean): 200 + 2 x 100.
        QTest::newRow("mean+2sd of all groups") << "a/ok/100 b/lost/200 b/ok/100" << false << 0 << false << 400;
        // Answers of 10000 ms are clamped to 8000, and the archive kind gets five times that,
        // 40000.
        QTest::newRow("upper clamp") << distinct(11, 10000) << false << 0 << false << 8000;
        QTest::newRow("upper clamp archive") << distinct(11, 10000) << false << 2 << false << 40000;
    }
    void adaptiveTimeout()
    {
        QFETCH(QString, script);
        QFETCH(bool, late);
        QFETCH(int, kind);
        QFETCH(bool, unlock);
        QFETCH(int, timeout);
        PortStats st;
        play(st, script);
        QCOMPARE(st.adaptiveTimeout(late, kind, unlock), timeout);
        QCOMPARE(st.currentTimeout(), timeout);
        QVERIFY(m_rec.conditions().isEmpty());
    }

    void summaryOfElevenAnswers()
    {
        PortStats st;
        play(st, distinct(10, 200) + " x/ok/420");
        // The deviation is the population figure, sqrt((10 × 20² + 200²) / 11) = sqrt(4000).
        // totalTime is 10 × 200 + 420.
        const PortStatsSummary s = st.compute(true);
        QCOMPARE(s.answered.count, 11);
        QCOMPARE(s.answered.mean, 220.0);
        QCOMPARE(QString::number(s.answered.deviation, 'f', 1), QStringLiteral("63.2"));
        QCOMPARE(s.answered.min, 200);
        QCOMPARE(s.answered.max, 420);
        QCOMPARE(s.totalTime, 2420);
        QCOMPARE(s.succeeded, 11);
    }

    // The event word: waiting time capped at 8191, toggle per request, status.
    void eventWords()
    {
        PortStats st;
        // In the expected words, lost sets 0x8000, bad sets 0xC000 and ok sets neither. 0x2000
        // flips with each new request, and the low bits hold the wait, with 10000 capped to 8191.
        play(st, "a/lost/10000 a/ok/20 b/bad!/30");
        QCOMPARE(st.events(), (QVector<quint16>{0x8000 | 0x2000 | 8191, 0x2000 | 20, 0xC000 | 30}));
        const PortStatsSummary s = st.compute(true);
        // Two requests, a and b. b ended on a bad attempt, so it counts as failed.
        QCOMPARE(s.requests, 2);
        QCOMPARE(s.failed, 1);
        QCOMPARE(s.invalid, 1);
        QCOMPARE(s.lost, 1);
    }

    // A first attempt whose answer came late makes its request clean: the time
    // from the first send to the answer counts as one response.
    void lateAnswerMakesGroupClean()
    {
        PortStats st;
        // Before addLate, the lost attempt keeps request a out of answered, but all still counts
        // it once, at 300 + 40 = 340.
        play(st, "a/lost/300 a/ok/40");
        PortStatsSummary s = st.compute(true);
        QCOMPARE(s.answered.count, 0);
        QCOMPARE(s.all.count, 1);
        QCOMPARE(s.all.mean, 340.0);
        // Turns the lost attempt into a late one. The group becomes clean, lost drops to 0 and
        // late rises to 1.
        st.addLate();
        s = st.compute(true);
        QCOMPARE(s.answered.count, 1);
        QCOMPARE(s.answered.mean, 340.0);
        QCOMPARE(s.late, 1);
        QCOMPARE(s.lost, 0);
        QVERIFY(m_rec.conditions().isEmpty());
    }

    void addLateInconsistencies_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("asserts");
        // Every row must leave the events as they were. The strings are the conditions the error
        // handler records, and the last row records none.
        QTest::newRow("nothing answered") << "a/lost!/300" << QStringList{"events[i].isOK()"};
        QTest::newRow("no lost attempt in the request") << "a/lost!/300 b/ok/40" << QStringList{"0"};
        QTest::newRow("only the first request") << "a/ok/40" << QStringList{"0"};
        QTest::newRow("rejected reply in the way") << "a/lost/300 a/bad/10 a/ok/40" << QStringList();
    }
    void addLateInconsistencies()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, asserts);
        PortStats st;
        play(st, script);
        const QVector<quint16> before = st.events();
        st.addLate();
        QCOMPARE(st.events(), before);
        QCOMPARE(m_rec.conditions(), asserts);
    }

    // A line polled with one request over and over keeps its time-out near
    // the real answer time instead of adding the polls up.
    void identicalPollsDoNotDrift()
    {
        PortStats st;
        // Each play call is one ok attempt of the same request text, yet each counts as its own
        // group. The result is 30 answers and a time-out of 150, not a sum.
        for (int i = 0; i < 30; ++i)
            play(st, "poll/ok/150");
        QCOMPARE(st.compute(true).answered.count, 30);
        QCOMPARE(st.adaptiveTimeout(false, 0, false), 150);
        // Retries of one poll still belong together.
        play(st, "poll/lost/500 poll/ok/150");
        QCOMPARE(st.compute(true).all.count, 31);
    }

    void onlyNewestHundredGroupsSetTheTimeout()
    {
        PortStats st;
        // Fifty requests of 3000 ms are followed by 100 of 120 ms, starting at r50. compute(false)
        // sees only the newest 100 groups and compute(true) sees all 150. The time-out follows the
        // newest groups: no spread, so 120.
        play(st, distinct(50, 3000) + ' ' + distinct(100, 120, 50));
        QCOMPARE(st.compute(false).all.count, 100);
        QCOMPARE(st.compute(false).all.mean, 120.0);
        QCOMPARE(st.compute(true).all.count, 150);
        QCOMPARE(st.adaptiveTimeout(false, 0, false), 120);
    }

    void reportOfUnusedPort()
    {
        const QString stars = QString(80, '*');
        const QString blank = QLatin1Char('*') + QString(78, ' ') + QLatin1Char('*');
        // The frame is 80 columns wide. The title is padded with stars, and the blank lines are a
        // star, 78 spaces and a star.
        const QString expected = QString::fromUtf8(
            "\r\n"
            "**************************** Статистика соединения *****************************\r\n"
            "%1\r\n"
            "* Запросы (успехи/сбои/затрачено времени/ср.): 0 / 0 / 0 / 0.0\r\n"
            "* Отклики (всего/ср./станд. откл./мин./макс.): 0 / 0.0 / 0.0 / 0 / 0\r\n"
            "* Таймауты (всего/опозд./потери/в ср. на запрос): 0 / 0 / 0 / 0.00\r\n"
            "* Невалидных ответов: 0\r\n"
            "* Действующий интервал ожидания: 0\r\n"
            "%1\r\n"
            "%2\r\n").arg(blank, stars);
        QCOMPARE(PortStats::report(PortStats().compute(true)), expected);
        QCOMPARE(expected.split("\r\n").at(1).size(), 80);
    }

    void reportFigures()
    {
        PortStats st;
        // Requests a and b succeed and c fails. Time spent is 100 + 300 + 50 + 7 = 457, and 457 /
        // 2 = 228.5. Only a is a clean answer, at 100 ms. One lost attempt over three requests
        // gives 0.33.
        play(st, "a/ok/100 b/lost/300 b/ok/50 c/bad!/7");
        // Called so that the report's current time-out line has a value to show.
        st.adaptiveTimeout(false, 0, false);
        const QStringList lines = PortStats::report(st.compute(true)).split("\r\n");
        QCOMPARE(lines.at(3), QString::fromUtf8("* Запросы (успехи/сбои/затрачено времени/ср.): 2 / 1 / 457 / 228.5"));
        QCOMPARE(lines.at(4), QString::fromUtf8("* Отклики (всего/ср./станд. откл./мин./макс.): 1 / 100.0 / 0.0 / 100 / 100"));
        QCOMPARE(lines.at(5), QString::fromUtf8("* Таймауты (всего/опозд./потери/в ср. на запрос): 1 / 0 / 1 / 0.33"));
        QCOMPARE(lines.at(6), QString::fromUtf8("* Невалидных ответов: 1"));
        QCOMPARE(lines.at(7), QString::fromUtf8("* Действующий интервал ожидания: %1").arg(st.currentTimeout()));
    }
};

QTEST_GUILESS_MAIN(TestPortStats)
#include "tst_portstats.moc"
