/*
 * Checks which parameter blocks the relay group of a Tavro 10 binds on read and on write, how the
 * group is copied, and the single-parameter group. Each test builds a QDevice through Dev10, using
 * the Orvex protocol and a detected program. The program alone then decides the layout: one double
 * relay for a one-loop program, or two simple relays for a two-loop program, each followed by a
 * week time table. Queries go through the installed RecordingQuery, whose text lists each bound
 * block with its entries. The recording printer holds the assertion conditions raised.
 */
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/device/relay10.h"
#include "tavrocommon/device/singleparam.h"

#include "fixtures/recordingprinter.h"
#include "fixtures/recordingquery.h"
#include "fixtures/stdoutcapture.h"

#include <QtTest>

#include <memory>

using namespace relay10;

namespace {

// A Tavro 10 whose queries are recording queries (RecordingQuery::install).
struct Dev10 {
    QDevice dev;
    // Only name, protocol and detected info are set; the group takes its loop count from the
    // program in that info.
    explicit Dev10(int program)
    {
        dev.setName(QStringLiteral("t10"));
        dev.setProtocol(dev::Orvex);
        dev.setDetectedInfo(DevInfo(DevInfo::Tavro, 10, 2, program, false));
    }
};

} // namespace

class TestRelay10 : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    void init()
    {
        m_rec.clear();
        // Each test starts with a freshly installed recording query; singleParam reinstalls it
        // with 1 instead of 0.
        RecordingQuery::install(0);
    }
    // Uninstalling pairs with the install in init, so each test's recorded texts stay its own.
    void cleanup() { RecordingQuery::uninstall(); }

    // What a read of the relay group binds, by program.
    void readBinds_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("binds");
        // The double-relay block has 13 entries, the count doubleRelayOnTwoLoops expects from a
        // bind.
        const QString dbl = "doubleRelay[12 11 134 14 135 15 130@-1 129 13 16 17 18 18@1] ";
        QTest::newRow("one loop: heating") << 14 << dbl + "weekTimeTable[132@1 133@1 131@1*14]";
        QTest::newRow("one loop: ventilation") << 33 << dbl + "weekTimeTable[131@1*14]";
        // Two loops split into two simple relays, the second with every entry marked @1, while the
        // table entries carry no @1 mark.
        QTest::newRow("two loops") << 12
            << "simpleRelay[12 129 16 17 18] simpleRelay[12@1 16@1 17@1 18@1] weekTimeTable[132 133 131*14]";
    }
    void readBinds()
    {
        QFETCH(int, program);
        QFETCH(QString, binds);
        Dev10 d(program);
        Relay r(&d.dev);
        // isCompound must be true exactly for one-loop programs, whose group holds the double
        // relay.
        QCOMPARE(r.isCompound(), d.dev.info().loops().circuitCount() == 1);
        // This read passes 0 as the first argument, where the writes in writeBinds pass 1.
        QVERIFY(r.sync(&d.dev, 0, 3, nullptr, nullptr));
        QCOMPARE(RecordingQuery::lastText(), binds);
        QCOMPARE(m_rec.count(), 0);
    }

    // A write sends only the relays that changed; without the values last
    // read it sends everything (after the report), never nothing.
    void writeBinds()
    {
        Dev10 d(12);
        Relay r(&d.dev);
        r.reset(0);
        // The clone stands for the values last read, and the write compares against it.
        std::unique_ptr<ParamsGroup> readed(r.clone());
        // Only the second simple relay differs, so the expected text holds that block alone.
        r.m_simple[1]->m_t1 = 30;
        QVERIFY(r.sync(&d.dev, 1, 0, readed.get(), nullptr));
        QCOMPARE(RecordingQuery::lastText(), QStringLiteral("simpleRelay[12@1 16@1 17@1 18@1]"));
        QCOMPARE(m_rec.count(), 0);

        // With no previous values the group reports "readed" and sends all three blocks.
        QVERIFY(r.sync(&d.dev, 1, 0, nullptr, nullptr));
        QCOMPARE(RecordingQuery::lastBlocks(), QStringList({"simpleRelay", "simpleRelay", "weekTimeTable"}));
        QCOMPARE(m_rec.takeConditions(), QStringList({"readed"}));

        Dev10 one(14);
        Relay d1(&one.dev);
        d1.reset(0);
        std::unique_ptr<ParamsGroup> readed1(d1.clone());
        // Changing one table value in a one-loop program sends the table but not the unchanged
        // double relay.
        d1.m_wtt.setValue(0, 0, 2);
        QVERIFY(d1.sync(&one.dev, 1, 0, readed1.get(), nullptr));
        QCOMPARE(RecordingQuery::lastText(), QStringLiteral("weekTimeTable[132@1 133@1 131@1*14]"));
    }

    // A double relay bound for a two-loop program is reported and bound anyway.
    void doubleRelayOnTwoLoops()
    {
        Dev10 d(12);
        DoubleRelay dr;
        RecordingQuery q(&d.dev, QueryKind::Read, 0);
        dr.bind(q);
        // Thirteen entries, the same count as in the double-relay text of readBinds, so the bind
        // goes ahead after the loop-count report.
        QCOMPARE(q.boundCount(), 13);
        QCOMPARE(m_rec.takeConditions(), QStringList({"q.dev()->info().loops().count() == 1"}));
    }

    // Copies never share relay records; a clone's progress flag is clear.
    void copies()
    {
        Dev10 d(14);
        Relay r(&d.dev);
        QCOMPARE(r.m_double->m_t1, qint16(0));   // zero until reset or read
        // reset(4) sets m_t1 to 20 and each of the 14 table words to 1; the later m_t1Second check
        // shows it got 20 as well.
        r.reset(4);
        QCOMPARE(r.m_double->m_t1, qint16(20));
        QCOMPARE(r.m_wtt.m_data, QVector<quint16>(14, 1));
        r.m_partlyDone = true;
        std::unique_ptr<Relay> c(dynamic_cast<Relay *>(r.clone()));
        // The clone owns a separate double relay that compares equal, and its m_partlyDone is
        // false although the source's is true.
        QVERIFY(c && c->m_double && c->m_double != r.m_double && !c->m_partlyDone);
        QVERIFY(*c->m_double == *r.m_double);

        Dev10 two(12);
        Relay s(&two.dev);
        // After assignment s holds a double relay and no simple ones, and m_partlyDone is copied,
        // unlike in a clone.
        s = r;   // the other group's shape and records replace its own
        QVERIFY(s.m_double && !s.m_simple[0] && s.m_double != r.m_double && s.m_partlyDone);
        // Changing the source afterwards leaves s at 20, so the records were copied, not shared.
        r.m_double->m_t1Second = 5;
        QCOMPARE(s.m_double->m_t1Second, qint16(20));
    }

    void simpleRelayDump()
    {
        SimpleRelay s;
        StdoutCapture out;
        s.dump(QStringLiteral("old"));
        // A default SimpleRelay prints its values after the label, so only the end of the line is
        // compared.
        QVERIFY(out.take().endsWith(" old: 1, 0, 1, 1, 20\n"));
    }

    // One variable of one loop, whatever readed holds.
    void singleParam()
    {
        Dev10 d(12);
        RecordingQuery::install(1);
        SingleParam p;
        p.m_content = 12;
        p.m_value = 1;
        SingleParam other;
        // Whatever other holds is ignored; only content 12 is sent.
        QVERIFY(p.sync(&d.dev, 1, 1, &other, nullptr));
        QCOMPARE(RecordingQuery::lastText(), QStringLiteral("[12]"));
        QCOMPARE(m_rec.count(), 0);

        std::unique_ptr<SingleParam> c(dynamic_cast<SingleParam *>(p.clone()));
        QVERIFY(c && c->m_content == 12 && c->m_value == 1);
        // reset(2) leaves m_value at 1.
        c->reset(2);
        QCOMPARE(c->m_value, qint16(1));
        SingleParam none;
        // A group without content reports "0" and "m_content != tavro::ctUndefined" from sync. wtt
        // below reports "0" again and returns null.
        none.sync(&d.dev, 0, 0, nullptr, nullptr);
        QCOMPARE(m_rec.takeConditions(), QStringList({"0", "m_content != tavro::ctUndefined"}));
        QVERIFY(!p.wtt());
        QCOMPARE(m_rec.takeConditions(), QStringList({"0"}));
    }
};

QTEST_GUILESS_MAIN(TestRelay10)
#include "tst_relay10.moc"
