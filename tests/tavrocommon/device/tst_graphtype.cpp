/*
 * Checks the fixed tables of graph kinds and power states. Looking up a kind by id gives its
 * title, axis name, channel count and unit, and any id outside the table, such as 7 or -1, gives
 * the empty kind with id 0. It also checks the kind predicates, equality by id alone and the order
 * of all(). For power states it checks the texts, and that ids 6 and -3 give id 0 and empty text.
 */
#include "tavrocommon/device/graphtype.h"
#include "tavrocommon/statelog/powerstate.h"

#include <QtTest>

class TestGraphType : public QObject {
    Q_OBJECT

private slots:
    void byId_data()
    {
        QTest::addColumn<int>("id");
        // The id the lookup is expected to report. Rows whose id has no kind expect 0, the id of
        // the empty kind.
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("axisName");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("unit");
        QTest::newRow("none") << 0 << 0 << "" << "" << 0 << "";
        QTest::newRow("temperatures") << 1 << 1 << "Температуры" << "Температура" << 6 << QString::fromUtf8("\xC2\xB0" "C");
        QTest::newRow("pressures") << 2 << 2 << "Давления" << "Давление" << 2 << "МПа";
        QTest::newRow("drive position") << 3 << 3 << "Положение ЭИМ" << "Положение ЭИМ" << 1 << "%";
        QTest::newRow("failures") << 4 << 4 << "Неисправности" << "Список неисправностей" << 0 << "";
        QTest::newRow("unknown 7") << 7 << 0 << "" << "" << 0 << "";
        QTest::newRow("unknown -1") << -1 << 0 << "" << "" << 0 << "";
    }
    void byId()
    {
        QFETCH(int, id);
        // The row's int is narrowed to qint16 before the lookup, so -1 reaches byId unchanged.
        const GraphType &g = GraphType::byId(qint16(id));
        QTEST(int(g.id), "found");
        QTEST(g.title, "title");
        QTEST(g.axisName, "axisName");
        QTEST(int(g.channelCount), "channels");
        QTEST(g.unit, "unit");
    }

    void kindsAndEquality()
    {
        QVERIFY(GraphType::temperatures().isT());
        QVERIFY(GraphType::pressures().isP());
        QVERIFY(GraphType::mirelPosition().isMirelPos());
        QVERIFY(!GraphType::failures().isT() && !GraphType::none().isP());
        // Kinds compare by id alone.
        QCOMPARE(GraphType(2, QStringLiteral("x"), QString(), 9, QString()), GraphType::pressures());
        QList<int> ids;
        for (const GraphType &g : GraphType::all())
            ids << g.id;
        // The empty kind with id 0 is not part of all(); the four real kinds come in id order 1 to
        // 4.
        QCOMPARE(ids, (QList<int>{1, 2, 3, 4}));
    }

    void powerStates()
    {
        QCOMPARE(PowerState::byId(1).text, QStringLiteral("Питание только от сети"));
        QCOMPARE(PowerState::mainsBatteryOk().text, QStringLiteral("Питание от сети, батарея исправна"));
        QCOMPARE(PowerState::onBattery().text, QStringLiteral("Питание от батареи"));
        QCOMPARE(PowerState::batteryLow().text, QStringLiteral("Батарея разряжена"));
        QCOMPARE(PowerState::byId(5).text, QStringLiteral("Батарея неисправна"));
        QCOMPARE(PowerState::byId(6).id, qint16(0));
        QCOMPARE(PowerState::byId(-3).text, QString());
    }
};

QTEST_GUILESS_MAIN(TestGraphType)
#include "tst_graphtype.moc"
