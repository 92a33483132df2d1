/*
 * Checks how ProgramInfo derives a set of values from a controller model and a program number: a
 * program type, a loop count, the loop code in each of two slots, the index of the single loop,
 * and the full, short and loop names. Misuse, such as asking for the short name of an unnamed
 * program, is reported as an assertion. The recording printer collects these reports as condition
 * texts, which the tests compare and clear between steps. LoopKind queries and the free
 * circuitName function are checked as well.
 */
#include "genTools/errorhandler.h"
#include "tavrocommon/device/programinfo.h"

#include "fixtures/recordingprinter.h"

#include <QtTest>

class TestProgramInfo : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    // Clearing before each function and each data row keeps one row's conditions out of the next
    // row's comparisons.
    void init() { m_rec.clear(); }

    // singular -1: a two-loop program, whose singularIndex reports.
    // shortName "!": no short name, reported as an assertion.
    void layoutAndNames_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("loop0");
        QTest::addColumn<int>("loop1");
        QTest::addColumn<int>("singular");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("circuits");

        // Type need not equal the number: model 10 maps program 14 to type 10, while model 110
        // keeps type 14 for program 14 and gives it two loops.
        QTest::newRow("model 10, program 14") << 10 << 14 << 10 << 1 << 2 << 0 << 0 << "14 (ОТП)" << "ОТП" << "ОТП";
        QTest::newRow("model 10, program 24") << 10 << 24 << 20 << 1 << 1 << 0 << 0 << "24 (ГВС)" << "ГВС" << "ГВС";
        QTest::newRow("model 10, program 12") << 10 << 12 << 12 << 2 << 2 << 1 << -1 << "12 (ОТП + ГВС)"
                                              << "ОТП + ГВС" << "ОТП + ГВС";
        // Programs 13 and 10 on model 10 yield type 0 and no loops, and the full name reports the
        // type 0 rather than the requested number. Model 210 program 7 below reports 7.
        QTest::newRow("model 10, program 13") << 10 << 13 << 0 << 0 << 0 << 0 << 1
                                              << "Номер программы не задан (неизвестное значение: 0)" << "!" << "";
        QTest::newRow("model 10, program 10") << 10 << 10 << 0 << 0 << 0 << 0 << 1
                                              << "Номер программы не задан (неизвестное значение: 0)" << "!" << "";
        // A single loop sits in slot 0 or slot 1 depending on the model, and singular names that
        // slot. Model 10 program 33 puts code 5 in slot 1 (singular 1); model 210 program 40 puts
        // code 3 in slot 0 (singular 0).
        QTest::newRow("model 10, program 33") << 10 << 33 << 33 << 1 << 0 << 5 << 1 << "33 (ВЕНТ)" << "ВЕНТ" << "ВЕНТ";
        QTest::newRow("model 210, program 33") << 210 << 33 << 33 << 1 << 0 << 5 << 1 << "33 (ВЕНТ)" << "ВЕНТ"
                                               << "ВЕНТ";
        QTest::newRow("model 20, program 20") << 20 << 20 << 20 << 1 << 1 << 0 << 0 << "20 (ГВС)" << "ГВС" << "ГВС";
        QTest::newRow("model 120, program 20") << 120 << 20 << 20 << 1 << 0 << 1 << 1 << "20 (ГВС)" << "ГВС" << "ГВС";
        QTest::newRow("model 225, program 10") << 225 << 10 << 10 << 1 << 0 << 2 << 1 << "10 (ОТП)" << "ОТП" << "ОТП";
        QTest::newRow("model 110, program 40") << 110 << 40 << 40 << 1 << 0 << 3 << 1 << "40 (ПДП)" << "ПДП" << "ПДП";
        QTest::newRow("model 210, program 40") << 210 << 40 << 40 << 1 << 3 << 0 << 0 << "40 (ПДП)" << "ПДП" << "ПДП";
        QTest::newRow("model 110, program 14") << 110 << 14 << 14 << 2 << 2 << 3 << -1 << "14 (ОТП + ПДП)"
                                               << "ОТП + ПДП" << "ОТП + ПДП";
        QTest::newRow("model 210, program 15") << 210 << 15 << 15 << 2 << 2 << 4 << -1 << "15 (ОТП + АВР)"
                                               << "ОТП + АВР" << "ОТП + АВР";
        QTest::newRow("model 210, program 25") << 210 << 25 << 25 << 2 << 1 << 4 << -1 << "25 (ГВС + АВР)"
                                               << "ГВС + АВР" << "ГВС + АВР";
        QTest::newRow("model 110, program 50") << 110 << 50 << 50 << 1 << 0 << 4 << 1 << "50 (АВР)" << "АВР" << "АВР";
        // Program 99 has no number in its full name and no short name, yet its loop text is the
        // drive name. Models 245 and 25 place that loop in different slots.
        QTest::newRow("model 245, program 99") << 245 << 99 << 99 << 1 << 0 << 6 << 1 << "Без номера" << "!"
                                               << "Электропривод";
        QTest::newRow("model 25, program 99") << 25 << 99 << 99 << 1 << 6 << 0 << 0 << "Без номера" << "!"
                                              << "Электропривод";
        QTest::newRow("model 210, program 7") << 210 << 7 << 7 << 0 << 0 << 0 << 1
                                              << "Номер программы не задан (неизвестное значение: 7)" << "!" << "";
    }
    void layoutAndNames()
    {
        QFETCH(int, model);
        QFETCH(int, number);
        QFETCH(int, singular);
        QFETCH(QString, shortName);
        const ProgramInfo p(model, number);
        QCOMPARE(p.number, number);
        QCOMPARE(p.model, model);
        QTEST(p.type, "type");
        QTEST(p.circuitCount(), "count");
        QTEST(int(p.circuitType(0)), "loop0");
        QTEST(int(p.circuitType(1)), "loop1");
        QTEST(p.programName(true), "fullName");
        QTEST(p.circuitsText(), "circuits");
        // Up to here no call may raise an assertion, the unknown programs included.
        QCOMPARE(m_rec.conditions(), QStringList());

        // Rows marked "!" expect an empty short name plus one report, whose condition is the
        // regular-expression match against the full name.
        QCOMPARE(p.programName(false), shortName == "!" ? QString() : shortName);
        QCOMPARE(m_rec.conditions(), shortName == "!" ? QStringList{"r.indexIn(programName()) != -1"} : QStringList());
        m_rec.clear();

        // Two-loop rows expect singularIndex to report "count() < 2" and still return 0.
        QCOMPARE(p.singularIndex(), singular == -1 ? 0 : singular);
        QCOMPARE(m_rec.conditions(), singular == -1 ? QStringList{"count() < 2"} : QStringList());

        // Two-loop programs count any index but 0 as loop 1.
        QCOMPARE(int(p.circuitType(5)), int(p.circuitType(1)));
    }

    void hasCircuitType()
    {
        // Model 120 program 20 has its one loop in slot 1, so slot 0 is undefined while the
        // hot-water query succeeds.
        const ProgramInfo p(120, 20);
        QVERIFY(p.hasCircuitType(LoopKind::HotWater));
        QVERIFY(!p.hasCircuitType(LoopKind::Heating));
        // Code 2 is the slot-0 code of the heating rows such as model 10 program 14, so isHeat
        // holds for it even though this program has no heating loop.
        QVERIFY(LoopKind(2).isHeat());
        QVERIFY(p.circuitType(0).isUndefined());
    }

    void circuitNames()
    {
        QCOMPARE(circuitName(LoopKind::Pumps, false), QStringLiteral("Насосы (АВР)"));
        QCOMPARE(circuitName(LoopKind::Drive, true), QStringLiteral("Электропривод"));
        QCOMPARE(circuitName(LoopKind::HotWater, false), QStringLiteral("Горячее водоснабжение"));
        // Codes 0 and 7 lie outside the named kinds and give empty strings; reports are not
        // checked here.
        QCOMPARE(circuitName(0, false), QString());
        QCOMPARE(circuitName(7, true), QString());
    }
};

QTEST_GUILESS_MAIN(TestProgramInfo)
#include "tst_programinfo.moc"
