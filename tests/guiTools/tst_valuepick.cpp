/*
 * Tests the two pick-one helpers: getRefValue offers the codes of a reference type, and
 * getBaseRecValue offers the records a loader returns. ModalRecorder records each dialog request
 * (its kind, title, text, items and preselected row), and then either answers with the chosen item
 * text or, when no choice is set, cancels. NamedRec counts live instances, so each path through
 * getBaseRecValue can be checked for deleting every record the loader made, including when the
 * loader fails or nothing is chosen.
 */
#include "guiTools/smartfunctions.h"

#include "fixtures/recordingprinter.h"
#include "fixtures/memoryrefprovider.h"
#include "fixtures/modalrecorder.h"

#include <QtTest>

namespace {

// Pumps is declared in the store and Modes is not. Modes codes also carry an order.
enum { Pumps = 10, Modes = 20 };

// Record that counts its living instances, so that every path can be checked
// for deleting what the loader made.
class NamedRec : public tBaseRec {
public:
    // Goes up in the constructor and down in the destructor. baseRecValue expects it back at 0
    // after every call.
    static int alive;
    NamedRec(qlonglong id, const QString &name) : tBaseRec(QVariant(id)), m_name(name) { ++alive; }
    ~NamedRec() override { --alive; }
    QString comboName() const override { return m_name; }

private:
    QString m_name;
};
int NamedRec::alive = 0;

// Loader of (id, name) rows; a failing one still makes its records first.
class RowsLoader : public tBaseRecFilter {
public:
    RowsLoader(const QList<QPair<qlonglong, QString>> &rows, bool fail) : m_rows(rows), m_fail(fail) {}
    // Records are appended before failure is reported, so the caller still owns and must delete
    // them.
    bool getList(tBaseRecList &list) override
    {
        for (const auto &r : m_rows)
            list.append(new NamedRec(r.first, r.second));
        return !m_fail;
    }

private:
    QList<QPair<qlonglong, QString>> m_rows;
    bool m_fail;
};

typedef QList<QPair<qlonglong, QString>> Rows;

} // namespace

// Registering these lets Rows and sets of IdKey serve as test data columns.
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(QSet<IdKey>)

class TestValuePick : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        MemoryRefProvider *p = new MemoryRefProvider;
        p->declared = {Pumps};
        p->add(Pumps, 1, QStringLiteral("Насос 1"));
        p->add(Pumps, 2, QStringLiteral("Насос 2"));
        p->add(Pumps, 3, QStringLiteral("Насос 3"));
        // Code -1 appears in the offered list as the empty entry "", not under its stored name.
        p->add(Pumps, -1, QStringLiteral("нет"));
        p->add(Modes, 1, QStringLiteral("Зима"), 1);
        p->add(Modes, 2, QStringLiteral("Лето"), 2);
        tRefCode::setProvider(p);
        tRefCode::reloadCodes();
    }

    void refValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("preselected");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("code"); // refCode afterwards; it starts at 77

        // The current code 1 "Зима" is not offered. With only "Лето" left, row 0 is preselected.
        QTest::newRow("two codes, one current") << int(Modes) << 1 << true << "Лето" << QStringList({"Лето"}) << 0
                                               << true << 2;
        // Code -1 is offered last as "", and with more than one item nothing is preselected.
        QTest::newRow("current left out, -1 as empty")
            << int(Pumps) << 2 << true << "Насос 3" << QStringList({"Насос 1", "Насос 3", ""}) << -1 << true << 3;
        QTest::newRow("the empty entry is code -1")
            << int(Pumps) << 2 << true << "" << QStringList({"Насос 1", "Насос 3", ""}) << -1 << true << -1;
        // On cancel, the result is false and refCode keeps its starting value 77. Current code 0
        // is not a Modes code, so both codes are offered.
        QTest::newRow("cancelled") << int(Modes) << 0 << false << "" << QStringList({"Зима", "Лето"}) << -1 << false
                                   << 77;
    }

    void refValue()
    {
        QFETCH(int, type);
        QFETCH(int, current);
        QFETCH(bool, accept);
        QFETCH(QString, chosen);
        QFETCH(QStringList, offered);
        QFETCH(int, preselected);
        QFETCH(bool, result);
        QFETCH(int, code);

        ModalRecorder boxes;
        // Without a choice set, the recorder cancels the dialog.
        if (accept)
            boxes.choose(chosen);
        tRefCode refCode(77);
        QCOMPARE(getRefValue(QStringLiteral("Выбор"), QStringLiteral("Насос:"), qint16(type), tRefCode(qint16(current)),
                             refCode),
                 result);
        QCOMPARE(refCode.code(), code);
        QCOMPARE(boxes.requests.size(), 1);
        const ModalBoxes::Request &r = boxes.requests.first();
        QCOMPARE(r.kind, ModalBoxes::ItemChoice);
        // The helpers show their dialog without a parent widget.
        QVERIFY(!r.parent);
        QCOMPARE(r.title, QStringLiteral("Выбор"));
        QCOMPARE(r.text, QStringLiteral("Насос:"));
        QCOMPARE(r.items, offered);
        QCOMPARE(r.current, preselected);
    }

    void refValueUnknownName()
    {
        ModalRecorder boxes;
        // A chosen name that is not among the offered codes trips the validity assertion, and the
        // call returns false.
        boxes.choose(QStringLiteral("Насос 9"));
        RecordingPrinter asserts(RecordingPrinter::CurrentThread, RecordingPrinter::TempLog);
        tRefCode refCode(5);
        QVERIFY(!getRefValue(QString(), QString(), Pumps, tRefCode(-1), refCode));
        QCOMPARE(asserts.conditions(), QStringList{QStringLiteral("tRefCode::isValidCode(refType, refCode.code())")});
    }

    void baseRecValue_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<bool>("loaderFails");
        QTest::addColumn<QSet<IdKey>>("excluded");
        QTest::addColumn<QString>("emptyText");
        QTest::addColumn<QString>("chosen"); // null: cancel
        QTest::addColumn<QString>("warning"); // expected warning, empty: none
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QVariant>("id"); // it starts as the text "before"

        const Rows mixed = {{1, "Бета"}, {2, "альфа"}, {3, "Бета"}, {4, "Альфа"}};
        // The order is case-sensitive, so the lower-case "альфа" sorts after the capitalised
        // names.
        const QStringList sorted = {"Альфа", "Бета", "Бета", "альфа"};
        const QVariant before(QStringLiteral("before"));

        // Two records are named "Бета". Choosing it returns id 1, the first one the loader
        // returned.
        QTest::newRow("equal names: first from loader")
            << mixed << false << QSet<IdKey>() << "" << "Бета" << "" << sorted << true << QVariant(1LL);
        // With id 1 excluded, only one "Бета" remains, so the same choice returns id 3.
        QTest::newRow("excluded record of the same name")
            << mixed << false << QSet<IdKey>({QVariant(1LL)}) << "" << "Бета" << ""
            << QStringList({"Альфа", "Бета", "альфа"}) << true << QVariant(3LL);
        QTest::newRow("cancelled") << mixed << false << QSet<IdKey>() << "" << QString() << "" << sorted << false
                                   << before;
        // When everything is excluded, a warning with the default text is shown instead of a
        // choice dialog.
        QTest::newRow("all excluded")
            << Rows({{1, "a"}, {2, "b"}}) << false << QSet<IdKey>({QVariant(1LL), QVariant(2LL)}) << "" << ""
            << "Нет элементов для выбора" << QStringList() << false << before;
        // A text from the caller replaces the default warning for an empty list.
        QTest::newRow("empty list, caller's text")
            << Rows() << false << QSet<IdKey>() << "Нет устройств" << "" << "Нет устройств" << QStringList() << false
            << before;
        // The row with id 0 is matched by an excluded null QVariant, so nothing is left to offer.
        QTest::newRow("null ids are one key")
            << Rows({{0, "a"}}) << false << QSet<IdKey>({QVariant()}) << "" << "" << "Нет элементов для выбора"
            << QStringList() << false << before;
        // A failing loader gives false with no dialog at all, and its records are still deleted.
        QTest::newRow("loader fails") << mixed << true << QSet<IdKey>() << "" << "" << "" << QStringList() << false
                                      << before;
    }

    void baseRecValue()
    {
        QFETCH(Rows, rows);
        QFETCH(bool, loaderFails);
        QFETCH(QSet<IdKey>, excluded);
        QFETCH(QString, emptyText);
        QFETCH(QString, chosen);
        QFETCH(QString, warning);
        QFETCH(QStringList, offered);
        QFETCH(bool, result);
        QFETCH(QVariant, id);

        RowsLoader loader(rows, loaderFails);
        ModalRecorder boxes;
        if (!chosen.isNull())
            boxes.choose(chosen);
        // Starting from a text id shows whether the call wrote an id at all.
        QVariant got(QStringLiteral("before"));
        QCOMPARE(getBaseRecValue(QStringLiteral("Устройство"), QStringLiteral("Имя:"), loader, got, emptyText,
                                 excluded),
                 result);
        QCOMPARE(got, id);
        QCOMPARE(NamedRec::alive, 0);

        if (!warning.isEmpty()) {
            QCOMPARE(boxes.requests.size(), 1);
            QCOMPARE(boxes.requests.first().kind, ModalBoxes::Warning);
            QCOMPARE(boxes.lastTitle(), QStringLiteral("Предупреждение"));
            QCOMPARE(boxes.lastText(), warning);
        } else if (offered.isEmpty()) {
            QVERIFY(boxes.requests.isEmpty());
        } else {
            QCOMPARE(boxes.requests.size(), 1);
            QCOMPARE(boxes.requests.first().kind, ModalBoxes::ItemChoice);
            QCOMPARE(boxes.requests.first().items, offered);
            // A single offered item is preselected, and otherwise nothing is.
            QCOMPARE(boxes.requests.first().current, offered.size() == 1 ? 0 : -1);
        }
    }
};

QTEST_MAIN(TestValuePick)
#include "tst_valuepick.moc"
