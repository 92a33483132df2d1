/*
 * Tests QBaseRecCombo and QBaseCheckLB, widgets filled from a record filter. load takes the
 * records delivered by the filter, lists their combo names sorted, keeps each id with its item and
 * deletes the records; the combo can add a leading null entry with an invalid id. The current
 * selection is kept by id across reloads, and setCurrentId finds, appends or falls back to the
 * null entry. The check list adds optional check boxes and record colours, and checkValue shows a
 * validation message box when nothing is checked.
 */
#include "guiTools/baserecgui.h"

#include "fixtures/recordingprinter.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/namedrecords.h"

#include <QtTest>

namespace {

QStringList texts(const QComboBox &c)
{
    QStringList t;
    for (int i = 0; i < c.count(); ++i)
        t << c.itemText(i);
    return t;
}

QStringList texts(const QListWidget &l)
{
    QStringList t;
    for (int i = 0; i < l.count(); ++i)
        t << l.item(i)->text();
    return t;
}

// Builds the set form that checkedIds returns, so comparisons ignore order.
QSet<IdKey> ids(std::initializer_list<QVariant> values)
{
    QSet<IdKey> set;
    for (const QVariant &v : values)
        set.insert(IdKey(v));
    return set;
}

// Three boiler houses delivered out of name order, one with a text id.
NamedRecFilter houses()
{
    NamedRecFilter f;
    f.add(qlonglong(3), QStringLiteral("Южная"), QColor(Qt::red))
        .add(QStringLiteral("k7"), QStringLiteral("Аптечная"), QColor(), QColor(Qt::yellow))
        .add(qlonglong(1), QStringLiteral("Северная"));
    return f;
}

} // namespace

class TestBaseRecCombo : public QObject {
    Q_OBJECT
private slots:
    void loadSortsByNameAndDeletesRecords()
    {
        NamedRecFilter f = houses();
        f.result = false; // delivered records count whatever the filter says
        QBaseRecCombo combo(nullptr, true, QStringLiteral("-- ВСЕ --"));
        QVERIFY(!combo.isLoaded());
        // Before loading, the null entry is the only item.
        QCOMPARE(combo.count(), 1);
        combo.load(&f);
        QVERIFY(combo.isLoaded());
        QCOMPARE(texts(combo), QStringList({"-- ВСЕ --", "Аптечная", "Северная", "Южная"}));
        // Every delivered record has been deleted by the end of load.
        QCOMPARE(NamedRec::alive(), 0);
        QCOMPARE(combo.currentIndex(), 0);
        // The null entry's id is an invalid QVariant.
        QVERIFY(!combo.currentId().isValid());
        combo.setCurrentIndex(1);
        QCOMPARE(combo.currentId(), QVariant(QStringLiteral("k7")));
        combo.setCurrentIndex(3);
        QCOMPARE(combo.currentId(), QVariant(qlonglong(3)));
    }

    void reloadWhenCurrentVanishes_data()
    {
        QTest::addColumn<bool>("withNull");
        QTest::addColumn<bool>("removeCurrent");
        QTest::addColumn<QString>("currentText");
        QTest::newRow("kept") << true << false << "Северная";
        QTest::newRow("gone, null entry") << true << true << "-- ВСЕ --";
        QTest::newRow("gone, no null entry") << false << true << "";
    }

    void reloadWhenCurrentVanishes()
    {
        QFETCH(bool, withNull);
        QFETCH(bool, removeCurrent);
        QFETCH(QString, currentText);
        NamedRecFilter f = houses();
        QBaseRecCombo combo(nullptr, withNull, QStringLiteral("-- ВСЕ --"));
        combo.load(&f);
        // Id 1 is chosen before the reload so the test sees whether the selection is restored by
        // id.
        combo.setCurrentId(qlonglong(1), QString());
        QCOMPARE(combo.currentText(), QStringLiteral("Северная"));
        if (removeCurrent)
            f.rows.removeLast();
        combo.load(&f);
        // With the id gone the combo falls back to the null entry, or to no current item (index
        // -1, empty text) when there is none.
        QCOMPARE(combo.currentText(), currentText);
        QCOMPARE(combo.currentIndex() < 0, currentText.isEmpty());
        // A reload replaces the old items instead of appending to them.
        QCOMPARE(combo.count(), (withNull ? 1 : 0) + f.rows.size());
    }

    void setCurrentIdAppendsOrFallsBack()
    {
        NamedRecFilter f = houses();
        QBaseRecCombo combo(nullptr, true, QStringLiteral("-- ВСЕ --"));
        combo.load(&f);

        // An int id finds the entry of the same number.
        combo.setCurrentId(QVariant(int(3)), QString());
        // An int QVariant finds the qlonglong id 3, so ids of the two integer types match here.
        QCOMPARE(combo.currentText(), QStringLiteral("Южная"));

        // Unknown id with a text: appended after the sorted records, once.
        combo.setCurrentId(qlonglong(42), QStringLiteral("Заречная"));
        // Three records plus the null entry make four items; the appended entry is the fifth, at
        // index 4.
        QCOMPARE(combo.count(), 5);
        QCOMPARE(combo.currentIndex(), 4);
        combo.setCurrentIndex(0);
        // Setting the same unknown id again selects the appended entry instead of adding another.
        combo.setCurrentId(qlonglong(42), QStringLiteral("Заречная"));
        QCOMPARE(combo.count(), 5);
        QCOMPARE(combo.currentIndex(), 4);
        QCOMPARE(combo.currentId(), QVariant(qlonglong(42)));

        // Unknown id without a text: the null entry, whose id is invalid.
        combo.setCurrentId(qlonglong(77), QString());
        QCOMPARE(combo.currentIndex(), 0);
        QVERIFY(!combo.currentId().isValid());

        NamedRec missing(QStringLiteral("z1"), QStringLiteral("Новая"));
        // Passing a record whose id is not listed appends its combo name with its id.
        combo.setCurrentId(&missing);
        QCOMPARE(combo.currentText(), QStringLiteral("Новая"));
        QCOMPARE(combo.currentId(), QVariant(QStringLiteral("z1")));

        RecordingPrinter asserts(RecordingPrinter::CurrentThread, RecordingPrinter::TempLog);
        combo.setCurrentId(static_cast<const tBaseRec *>(nullptr));
        // A null record trips the assertion on itemToAdd, recorded here instead of stopping the
        // test; the selection stays unchanged.
        QCOMPARE(asserts.conditions(), QStringList{QStringLiteral("itemToAdd")});
        QCOMPARE(combo.currentText(), QStringLiteral("Новая"));

        QBaseRecCombo plain(nullptr, false, QString());
        plain.load(&f);
        plain.setCurrentId(qlonglong(1), QString());
        // Without a null entry an unknown id clears the selection to -1, even though id 1 was
        // current before.
        plain.setCurrentId(qlonglong(77), QString());
        QCOMPARE(plain.currentIndex(), -1);
        QVERIFY(!plain.currentId().isValid());
    }

    void checkListColoursAndChecks()
    {
        NamedRecFilter f = houses();
        // With both flags on, items get check boxes that start checked and take the records'
        // colours; with both off, as in the next test, they get neither.
        QBaseCheckLB list(nullptr, true, true);
        list.load(&f);
        QCOMPARE(texts(list), QStringList({"Аптечная", "Северная", "Южная"}));
        QCOMPARE(NamedRec::alive(), 0);
        QVERIFY(list.allChecked());
        QCOMPARE(list.checkedIds(), ids({QStringLiteral("k7"), qlonglong(1), qlonglong(3)}));
        // The sorted order is Аптечная (k7), Северная (1), Южная (3), so item 2 carries the red
        // foreground and item 0 the yellow background.
        QCOMPARE(list.item(2)->data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(list.item(0)->data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
        // A record without colours sets neither role at all.
        QVERIFY(!list.item(1)->data(Qt::ForegroundRole).isValid());
        QVERIFY(!list.item(1)->data(Qt::BackgroundRole).isValid());
        // Equal minimum and maximum heights mean the list has a fixed height.
        QCOMPARE(list.minimumHeight(), list.maximumHeight());

        list.setCheckedIds(ids({qlonglong(3), QStringLiteral("k7")}));
        QCOMPARE(list.checkedIds(), ids({qlonglong(3), QStringLiteral("k7")}));
        QVERIFY(!list.allChecked());
        ModalRecorder boxes;
        // Two checked ids pass; an empty set fails and raises the message box read below.
        QVERIFY(list.checkValue());
        list.setCheckedIds(QSet<IdKey>());
        QVERIFY(!list.checkValue());
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Валидация"));
        QCOMPARE(boxes.lastText(), QStringLiteral("Необходимо выбрать хотя бы одно значение"));
        list.checkAll();
        QVERIFY(list.allChecked());
    }

    void checkListWithoutCheckBoxes()
    {
        NamedRecFilter f = houses();
        QBaseCheckLB list(nullptr, false, false);
        list.load(&f);
        QVERIFY(!(list.item(0)->flags() & Qt::ItemIsUserCheckable));
        QVERIFY(!list.item(0)->data(Qt::CheckStateRole).isValid());
        QVERIFY(!list.item(2)->data(Qt::ForegroundRole).isValid()); // not coloured
        // checkAll and setCheckedIds do nothing without check boxes, so no check state is set and
        // checkedIds stays empty.
        list.checkAll();
        list.setCheckedIds(ids({qlonglong(1)}));
        QVERIFY(list.checkedIds().isEmpty());
        QVERIFY(!list.item(0)->data(Qt::CheckStateRole).isValid());
        ModalRecorder boxes;
        // Nothing can be checked, so checkValue fails here and shows one box.
        QVERIFY(!list.checkValue());
        QCOMPARE(boxes.requests.size(), 1);

        QBaseCheckLB empty;
        // An empty list counts as all checked, yet checkValue still fails and shows a second box.
        QVERIFY(empty.allChecked());
        QVERIFY(!empty.checkValue());
        QCOMPARE(boxes.requests.size(), 2);
    }
};

QTEST_MAIN(TestBaseRecCombo)
#include "tst_baserecombo.moc"
