/*
 * Tests DevFailureState, which holds the current failure report and a copy the user acknowledged,
 * and derives a level from the two. The table-driven levels test replays event strings through
 * setCurrent, plain copying and setReaded. It checks the level after every event and that hasFail
 * agrees with it. The other slots cover header keeping on a repeated code, an empty
 * acknowledgement, the error text and icon, and the Holder wrapper. A RecordingPrinter collects
 * assertion conditions, and each slot takes them and expects exactly the listed ones.
 */
#include "tavrocommon/device/devfailurestate.h"

#include "fixtures/recordingprinter.h"

#include <QtTest>

namespace {

// Metadata for family 2, model 25, firmware 1, program 99, no battery; the levels test passes it
// with every report so only the code varies.
LogMetaData mirel25()
{
    LogMetaData h;
    h.devInfo = DevInfo(2, 25, 1, 99, false);
    return h;
}

} // namespace

class TestDevFailureState : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    // Drops conditions recorded by an earlier slot so each slot's takeConditions sees only its
    // own.
    void init() { m_rec.clear(); }

    // Events, separated by blanks: "r<hex>" a report with that word 0, "c"
    // the user is shown the state (a copy is taken), "a" the user acknowledges
    // the copy shown last. levels: the level after each event.
    void levels_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("levels");
        QTest::newRow("first report without flags") << "r0" << "1";
        QTest::newRow("flags, nothing acknowledged") << "r0 r4" << "1 2";
        QTest::newRow("acknowledged") << "r4 c a" << "2 2 3";
        QTest::newRow("additional flag while acknowledged") << "r1 c a r21" << "2 2 3 2";
        QTest::newRow("subset of the acknowledged flags") << "r21 c a r20" << "2 2 3 3";
        QTest::newRow("cleared") << "r21 c a r0" << "2 2 3 1";
        QTest::newRow("cleared before acknowledging") << "r21 r0" << "2 1";
        QTest::newRow("back after clearing counts as known") << "r21 c a r0 r1" << "2 2 3 1 3";
        // The acknowledgement covers what was shown, not what came later.
        QTest::newRow("acknowledging an older copy") << "r1 c r21 a" << "2 2 2 2";
        QTest::newRow("flags 0 and 5, then 5 alone") << "r1 c a r21 c a r20" << "2 2 3 2 2 3 3";
        QTest::newRow("copy taken before the first report") << "c a r1" << "0 0 2";
    }
    void levels()
    {
        QFETCH(QString, events);
        QFETCH(QString, levels);
        DevFailureState state;
        DevFailureState shown;
        QStringList got;
        for (const QString &e : events.split(QLatin1Char(' '))) {
            // The digits after "r" are hex: "r4" sets word 0 to 4, "r21" to 0x21 = 33 (bits 0 and
            // 5), so "r20" (bit 5 alone) is a subset of "r21".
            if (e.startsWith(QLatin1Char('r')))
                state.setCurrent(FailureCode(quint16(e.mid(1).toUInt(nullptr, 16)), 0, 0), mirel25());
            else if (e == QLatin1String("c"))
                shown = state;
            else if (e == QLatin1String("a"))
                state.setReaded(shown);
            // A level is appended after every event, including "c", which leaves the state alone;
            // so "r4 c a" yields "2 2 3".
            got << QString::number(state.level());
            // hasFail holds exactly for levels 2 and 3; level 0 (no report) and 1 (report without
            // flags) are not failures.
            QCOMPARE(state.hasFail(), state.level() == 2 || state.level() == 3);
        }
        QCOMPARE(got.join(QLatin1Char(' ')), levels);
        // No row may trip an assertion, not even "c a" before the first report.
        QCOMPARE(m_rec.takeConditions(), QStringList());
    }

    // A repeated code keeps the header of its first report even though the start time moved a day;
    // only a different code (4 to 5) takes the new header.
    void sameCodeKeepsHeader()
    {
        DevFailureState state;
        LogMetaData first = mirel25();
        first.setStartTime(QDateTime(QDate(2023, 1, 1), QTime(0, 0)));
        LogMetaData second = first;
        second.setStartTime(QDateTime(QDate(2023, 1, 2), QTime(0, 0)));
        state.setCurrent(FailureCode(4, 0, 0), first);
        state.setCurrent(FailureCode(4, 0, 0), second);
        QVERIFY(state.header().sameHeader(first));
        state.setCurrent(FailureCode(5, 0, 0), second);
        QVERIFY(state.header().sameHeader(second));
    }

    void acknowledgingNothing()
    {
        DevFailureState state;
        state.setCurrent(FailureCode(4, 0, 0), mirel25());
        DevFailureState shown = state;
        state.setReaded(shown);
        QCOMPARE(state.level(), int(DevFailureState::Acknowledged));
        // A copy without a report must not undo an acknowledgement.
        state.setReaded(DevFailureState());
        QCOMPARE(state.level(), int(DevFailureState::Acknowledged));
        QVERIFY(state.shown().isInitialized());
        // The empty copy is reported once as "!m_shown", and the earlier acknowledgement stays.
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("!m_shown")});
    }

    void textAndIcon()
    {
        DevFailureState state;
        QVERIFY(state.icon().isNull());
        QCOMPARE(state.errors(), QString());
        // Asking for icon or text before any report records the "m_current" condition once for the
        // two calls.
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("m_current")});

        state.setCurrent(FailureCode(0, 0, 0), mirel25());
        QVERIFY(state.icon().isNull());
        QCOMPARE(state.errors(), QString());

        // 0x24 sets bits 2 and 5, giving two bullet lines joined by a newline.
        state.setCurrent(FailureCode(0x24, 0, 0), mirel25());
        QCOMPARE(state.errors(), QStringLiteral("\u2022 Заклинивание\n\u2022 Отказ двигателя"));
        const QIcon icon = state.icon();
        QVERIFY(!icon.isNull());
        QVERIFY(!icon.pixmap(16, 16).isNull());
        // Acknowledging the state itself still leaves an icon, so an acknowledged failure stays
        // visible.
        state.setReaded(state);
        QVERIFY(!state.icon().isNull());
        QCOMPARE(m_rec.takeConditions(), QStringList());
    }

    void holder()
    {
        // A default Holder reports not initialized; dereferencing it still yields a zeroed value
        // but records "initialized".
        Holder<FailureCode> h;
        QVERIFY(!h.isInitialized());
        QCOMPARE(h->words[0], quint16(0));
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("initialized")});
        h = FailureCode(7, 0, 0);
        QVERIFY(h.isInitialized());
        QCOMPARE((*h).words[0], quint16(7));
        QCOMPARE(m_rec.takeConditions(), QStringList());
    }
};

// QTEST_MAIN sets up a GUI application, which the icon pixmap in textAndIcon needs.
QTEST_MAIN(TestDevFailureState)
#include "tst_devfailurestate.moc"
