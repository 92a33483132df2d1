#include "tavrocommon/link/answertracker.h"
#include "tavrocommon/link/portstats.h"

#include "genTools/errorhandler.h"

#include "fixtures/recordingprinter.h"

#include <QtTest>

namespace {

const QByteArray reqA("\x01\x03\x00\x10\x00\x02", 6);
const QByteArray ansA("\x01\x03\x04\x00\x2A\x00\x2B", 7);
const QByteArray reqB("\x01\x03\x00\x20\x00\x01", 6);
const QByteArray ansB("\x01\x03\x02\x12\x34", 5);
const QByteArray reqC("\x01\x06\x00\x30\x00\x05", 6);

// What the query engine does around the tracker and the statistics.
struct Line {
    PortStats stats;
    AnswerTracker tracker{&stats};

    void timedOut(const QByteArray &req, bool last = false)
    {
        tracker.setSend(req);
        stats.addEvent(PortStats::Lost, 300, req, last);
    }
    void answered(const QByteArray &req, const QByteArray &ans)
    {
        tracker.setSend(req);
        tracker.addRead(ans);
        tracker.setAnswer(ans);
        stats.addEvent(PortStats::Ok, 40, req, true);
    }
    // One letter per attempt: o ok, L late, x lost, ! invalid.
    QString statuses() const
    {
        QString s;
        for (quint16 e : stats.events())
            s += QStringLiteral("oLx!").at(PortStats::statusOf(e) >> 14);
        return s;
    }
};

} // namespace

class TestAnswerTracker : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;
private slots:
    void init() { m_rec.clear(); }

    // A request sent three times, answered on the third attempt; the answers
    // to the first two attempts arrive late, before or during the next request.
    void threeSendsTwoLate_data()
    {
        QTest::addColumn<int>("lateBeforeNext");
        QTest::addColumn<int>("pendingAfterSend");
        QTest::newRow("both before the next request") << 2 << 0;
        QTest::newRow("one before, one during") << 1 << 1;
        QTest::newRow("both during") << 0 << 2;
    }
    void threeSendsTwoLate()
    {
        QFETCH(int, lateBeforeNext);
        QFETCH(int, pendingAfterSend);
        Line l;
        l.timedOut(reqA);
        l.timedOut(reqA);
        l.answered(reqA, ansA);
        QCOMPARE(l.tracker.repeatCount(), 3);
        for (int i = 0; i < lateBeforeNext; ++i)
            l.tracker.addRead(ansA);

        l.tracker.setSend(reqB);
        QCOMPARE(l.tracker.pending(), pendingAfterSend);
        QCOMPARE(l.statuses(), QString(lateBeforeNext == 2 ? "LLo" : lateBeforeNext == 1 ? "xLo" : "xxo"));
        QVERIFY(l.tracker.aggregateAnswer().isEmpty());

        // While the new request waits, late copies are cut off the front of
        // what arrives and turn the remaining lost attempts into late ones.
        QByteArray buffer;
        for (int i = 0; i < pendingAfterSend; ++i) {
            l.tracker.addRead(ansA);
            buffer.append(ansA);
            QVERIFY(l.tracker.canCut());
            l.tracker.cutPreviousAnswer(buffer);
            QVERIFY(buffer.isEmpty());
        }
        l.tracker.addRead(ansB);
        QVERIFY(!l.tracker.canCut());
        QCOMPARE(l.tracker.pending(), 0);
        QCOMPARE(l.statuses(), QStringLiteral("LLo"));
        QVERIFY(m_rec.conditions().isEmpty());
    }

    void identicalRequestsAreRepeats()
    {
        Line l;
        l.timedOut(reqA);
        l.tracker.addRead(ansA.left(3));
        l.tracker.setSend(reqA);
        l.tracker.setSend(reqA);
        QCOMPARE(l.tracker.repeatCount(), 3);
        QCOMPARE(l.tracker.lastRequest(), reqA);
        QCOMPARE(l.tracker.aggregateAnswer(), ansA.left(3)); // not trimmed between repeats
        QCOMPARE(l.statuses(), QStringLiteral("x"));
    }

    // After a retried request, an identical poll that follows an accepted
    // answer gets its own answer accepted, not cut as a late one.
    void pollAfterRetriedRequestKeepsItsAnswer()
    {
        Line l;
        l.timedOut(reqA);
        l.timedOut(reqA);
        l.answered(reqA, ansA);
        l.answered(reqB, ansB); // the late answers to reqA never came
        l.tracker.setSend(reqB);
        l.tracker.addRead(ansB);
        QVERIFY(!l.tracker.canCut());
        QVERIFY(!l.tracker.canBePreviousAnswer());
    }

    // Identical polls, each answered, are not taken for late answers when a
    // different request follows; a duplicate beyond the sends neither.
    void answeredPollsThenNewRequest_data()
    {
        QTest::addColumn<int>("polls");
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("two polls") << 2 << false;
        QTest::newRow("five polls") << 5 << false;
        QTest::newRow("one answer and its duplicate") << 1 << true;
    }
    void answeredPollsThenNewRequest()
    {
        QFETCH(int, polls);
        QFETCH(bool, duplicate);
        Line l;
        l.answered(reqC, ansA);
        for (int i = 0; i < polls; ++i)
            l.answered(reqB, ansB);
        if (duplicate)
            l.tracker.addRead(ansB);
        const QString before = l.statuses();
        l.tracker.setSend(reqA);
        QCOMPARE(l.statuses(), before);
        QCOMPARE(l.tracker.pending(), 0);
        QVERIFY(m_rec.conditions().isEmpty());
    }

    // A poll retried after an answered one: the late answer of the retried
    // attempt is still recognised.
    void retriedPollCountsItsLateAnswer()
    {
        Line l;
        l.answered(reqB, ansB);
        l.timedOut(reqB);
        l.answered(reqB, ansB);
        l.tracker.addRead(ansB); // the timed-out attempt's answer
        l.tracker.setSend(reqA);
        QCOMPARE(l.statuses(), QStringLiteral("oLo"));
        QVERIFY(m_rec.conditions().isEmpty());
    }

    // A poll whose first attempt timed out, answered on the retry, and the
    // same poll again: the late answer to the first attempt turns its lost
    // event into a late one, across the second poll's group.
    void lateAnswerBeforeRepeatedPoll()
    {
        Line l;
        l.timedOut(reqA);
        l.answered(reqA, ansA);
        l.answered(reqA, ansA);
        l.tracker.addRead(ansA); // the first attempt's answer, 700 ms late
        l.tracker.setSend(reqB);
        QCOMPARE(l.statuses(), QStringLiteral("Loo"));
        const PortStatsSummary s = l.stats.compute(true);
        QCOMPARE(s.late, 1);
        QCOMPARE(s.lost, 0);
        QVERIFY(m_rec.conditions().isEmpty());
    }

    // Bytes arriving during a request may be the start of a late answer.
    void partialPreviousAnswer()
    {
        Line l;
        l.timedOut(reqA);
        l.answered(reqA, ansA);
        l.tracker.setSend(reqB);
        QCOMPARE(l.tracker.pending(), 1);
        l.tracker.addRead(ansA.left(4));
        QVERIFY(l.tracker.canBePreviousAnswer());
        QVERIFY(!l.tracker.canCut());
        l.tracker.addRead(ansA.mid(4));
        QVERIFY(l.tracker.canCut());
        // The receive buffer holds the late answer and the start of ours.
        l.tracker.addRead(ansB.left(2));
        QByteArray buffer = ansA.mid(4) + ansB.left(2);
        l.tracker.cutPreviousAnswer(buffer);
        QCOMPARE(buffer, ansB.left(2));
        QCOMPARE(l.statuses(), QStringLiteral("Lo"));
        QVERIFY(m_rec.conditions().isEmpty());
    }

    void trackerInconsistencies()
    {
        Line l;
        l.answered(reqA, ansA);
        l.tracker.setSend(reqB);
        QVERIFY(!l.tracker.canBePreviousAnswer());
        QCOMPARE(m_rec.conditions(), QStringList{"aggregateAnswer.count()"});
        l.tracker.addRead(ansB);
        QByteArray foreign("\x55\x66", 2);
        l.tracker.cutPreviousAnswer(foreign);
        QCOMPARE(m_rec.conditions(), (QStringList{"aggregateAnswer.count()", "aggregateAnswer.endsWith(v)"}));
    }

    // Closing the port accounts for late answers read while draining it.
    void finishCountsTheLastRequest()
    {
        Line l;
        l.timedOut(reqA);
        l.timedOut(reqA);
        l.answered(reqA, ansA);
        l.tracker.addRead(ansA + ansA);
        l.tracker.finish();
        QCOMPARE(l.statuses(), QStringLiteral("LLo"));
        QCOMPARE(l.tracker.pending(), 0);
        QVERIFY(m_rec.conditions().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAnswerTracker)
#include "tst_answertracker.moc"
