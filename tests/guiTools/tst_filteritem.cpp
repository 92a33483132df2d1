/*
 * Checks the filter item kinds a QFilterBox holds: each one restores a stored settings value
 * through restoreState, writes its state back when the box goes away, returns to its defaults on
 * reset and reports each change of its control as one filterChanged. initTestCase sets up an
 * in-memory reference provider with three codes under one type, and a shared record filter with
 * two records that makeItem hands to the record combo. makeItem, moveAway and the data rows all
 * key on the same kind strings, so a row's kind picks the constructor, the control that is nudged
 * and the expected text. States are turned into text by canon, so lists compare regardless of
 * order and an invalid state has a name of its own.
 */
#include "guiTools/baserecgui.h"
#include "guiTools/filterbox.h"
#include "guiTools/filteritems.h"
#include "guiTools/smallclasses.h"
#include "guiTools/smartlineedit.h"

#include "fixtures/memoryrefprovider.h"
#include "fixtures/namedrecords.h"
#include "fixtures/tempsettings.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QSpinBox>
#include <QtTest>

namespace {

// Reference type under which initTestCase registers codes 1, 2 and 3; every code-based item reads
// from it.
enum { Units = 10 };

// One item of each kind, built the same way for every test. Its caption is
// the kind's name, so the settings key is FilterState/Фильтр Элементы/<kind>.
QFilterItem *makeItem(const QString &kind, QFilterBox *box, tBaseRecFilter *records)
{
    if (kind == "refCombo")
        return new QFIRefCombo(box, kind, Units, true, 2, QStringLiteral("-- ВСЕ --"));
    // The data rows expect code 2 both after a reset and when nothing is stored, for this kind and
    // for refCombo, which gets the same 2.
    if (kind == "refComboNoEmpty")
        return new QFIRefCombo(box, kind, Units, false, 2);
    if (kind == "refCheck")
        return new QFIRefCheckLB(box, kind, Units);
    if (kind == "recCombo")
        return new QFIBaseRecCombo(box, kind, records);
    // The data rows expect "0,100" as this range's reset value; see the out-of-limits row for how
    // the other numbers act.
    if (kind == "interval")
        return new QFIIntInterval(box, kind, 0, 10, 5, 100);
    // With limits 1 and 50 the rows expect 1 when nothing is stored and 50 for a stored 80.
    if (kind == "spin")
        return new QFISpin(box, kind, 1, 50);
    if (kind == "edit")
        return new QFIEdit(box, kind);
    if (kind == "check")
        return new QFICheck(box, kind, true);
    // An unknown kind gives null; restoreStoredState checks for it before using the item.
    return nullptr;
}

// A state in one comparable text: list entries sorted, "<none>" for the
// invalid variant.
QString canon(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("<none>");
    // List entries are converted with toInt and sorted, so a stored {3, 1} and a restored {1, 3}
    // both read "1,3"; a string list is handled the same way.
    if (v.type() == QVariant::List || v.type() == QVariant::StringList) {
        QList<int> numbers;
        for (const QVariant &e : v.toList())
            numbers << e.toInt();
        std::sort(numbers.begin(), numbers.end());
        QStringList parts;
        for (int n : numbers)
            parts << QString::number(n);
        return parts.join(QLatin1Char(','));
    }
    // Other values go through toString, so a flag reads "true" or "false" and an empty text stays
    // empty, as the data rows expect.
    return v.toString();
}

// Moves the control away from its value with one change, as a user would.
void moveAway(const QString &kind, QFilterItem *item)
{
    // Each move lands away from the kind's reset value, so resetValues can see the change: code 1
    // against 2, first row unchecked against all checked, record 1 against none, lower bound 2
    // against 0, 12 against 1, a text containing a comma against empty, and the flag toggled from
    // true.
    if (kind == "refCombo")
        static_cast<QFIRefCombo *>(item)->combo()->setCurrentCode(1);
    else if (kind == "refCheck")
        static_cast<QFIRefCheckLB *>(item)->list()->item(0)->setCheckState(Qt::Unchecked);
    else if (kind == "recCombo")
        static_cast<QFIBaseRecCombo *>(item)->combo()->setCurrentId(qlonglong(1), QString());
    else if (kind == "interval")
        static_cast<QFIIntInterval *>(item)->fromSpin()->setValue(2);
    else if (kind == "spin")
        static_cast<QFISpin *>(item)->spin()->setValue(12);
    else if (kind == "edit")
        static_cast<QFIEdit *>(item)->edit()->setValue(QStringLiteral("Тепло, вода"));
    else if (kind == "check")
        static_cast<QFICheck *>(item)->checkBox()->toggle();
}

// Caption and name of every box built here; restoreStoredState joins them with a space, the way
// the box forms its object name, to build the key it stores into.
const QString kBox = QStringLiteral("Фильтр");
const QString kBoxName = QStringLiteral("Элементы");

} // namespace

class TestFilterItem : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        MemoryRefProvider *p = new MemoryRefProvider;
        p->declared = {Units};
        p->add(Units, 1, QStringLiteral("Котёл"));
        p->add(Units, 2, QStringLiteral("Бойлер"));
        p->add(Units, 3, QStringLiteral("Насос"));
        tRefCode::setProvider(p);
        // Codes are loaded only after the provider is set, so every item built later finds codes 1
        // to 3 under Units.
        tRefCode::reloadCodes();
        m_records.add(qlonglong(1), QStringLiteral("Северная")).add(qlonglong(2), QStringLiteral("Южная"));
    }

    // What a restart brings back: the stored value goes through the INI
    // file; an invalid one means nothing was stored.
    void restoreStoredState_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("restored");

        QTest::newRow("code") << "refCombo" << QVariant(3) << "3";
        // 99 is not among the type's codes, so the item falls back to its reset code 2.
        QTest::newRow("code gone from the type") << "refCombo" << QVariant(99) << "2";
        // Nothing stored (first start): the item's defaults, as "Сбросить" gives them.
        QTest::newRow("code, nothing stored") << "refCombo" << QVariant() << "2";
        // A stored text is not taken as a code; the expected "0" differs from the default 2 that a
        // missing code gives.
        QTest::newRow("code, text stored") << "refCombo" << QVariant("Насос") << "0";
        QTest::newRow("code without empty entry, nothing stored") << "refComboNoEmpty" << QVariant() << "2";
        QTest::newRow("code set") << "refCheck" << QVariant(QVariantList{1, 3}) << "1,3";
        QTest::newRow("code set of one") << "refCheck" << QVariant(QVariantList{2}) << "2";
        // An empty stored set comes back with every code checked, the same as when nothing is
        // stored.
        QTest::newRow("code set empty") << "refCheck" << QVariant(QVariantList()) << "1,2,3";
        QTest::newRow("code set, nothing stored") << "refCheck" << QVariant() << "1,2,3";
        QTest::newRow("record") << "recCombo" << QVariant(qlonglong(2)) << "2";
        // Record 7 is not among the two records in m_records, so nothing is selected.
        QTest::newRow("record gone") << "recCombo" << QVariant(qlonglong(7)) << "<none>";
        QTest::newRow("record, nothing stored") << "recCombo" << QVariant() << "<none>";
        QTest::newRow("range") << "interval" << QVariant(QVariantList{3, 70}) << "3,70";
        // Stored {20, 2}: the lower bound is held at 10 and the upper bound is then raised to
        // match it, giving "10,10".
        QTest::newRow("range out of limits") << "interval" << QVariant(QVariantList{20, 2}) << "10,10";
        // The lower bound 8 stays and the upper bound 6 is raised to it.
        QTest::newRow("range out of order") << "interval" << QVariant(QVariantList{8, 6}) << "8,8";
        // A list with the wrong number of entries is ignored and the defaults are used.
        QTest::newRow("range of one number") << "interval" << QVariant(QVariantList{4}) << "0,100";
        QTest::newRow("range of three numbers") << "interval" << QVariant(QVariantList{1, 2, 3}) << "0,100";
        QTest::newRow("range, nothing stored") << "interval" << QVariant() << "0,100";
        QTest::newRow("number") << "spin" << QVariant(7) << "7";
        QTest::newRow("number above the range") << "spin" << QVariant(80) << "50";
        QTest::newRow("number, nothing stored") << "spin" << QVariant() << "1";
        // The comma must survive the round trip through the settings as part of one text, not
        // split it into a list.
        QTest::newRow("text with a comma") << "edit" << QVariant("Ул. Ленина, 5") << "Ул. Ленина, 5";
        QTest::newRow("text, nothing stored") << "edit" << QVariant() << "";
        QTest::newRow("flag") << "check" << QVariant(false) << "false";
        QTest::newRow("flag, nothing stored") << "check" << QVariant() << "true";
        // Codes no longer in the type are dropped; with none left the item acts as if nothing were
        // stored, and with one left only that one is checked.
        QTest::newRow("code set, none of the codes left") << "refCheck" << QVariant(QVariantList{7, 9}) << "1,2,3";
        QTest::newRow("code set, one code left") << "refCheck" << QVariant(QVariantList{7, 2}) << "2";
    }

    void restoreStoredState()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, stored);
        QFETCH(QString, restored);

        // The value has to be stored before the box restores, because restoreState reads it; the
        // key's last part is the item's caption, which here is the kind.
        TempSettings::store(QStringLiteral("FilterState/%1 %2/%3").arg(kBox, kBoxName, kind), stored);
        QFilterBox box(kBox, nullptr, kBoxName);
        QFilterItem *item = makeItem(kind, &box, &m_records);
        QVERIFY(item);
        box.restoreState();
        QCOMPARE(canon(item->state()), restored);
    }

    // Each kind's state survives the box's save and a restart unchanged.
    void saveAndRestore_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *k : {"refCombo", "refCheck", "recCombo", "interval", "spin", "edit", "check"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }

    void saveAndRestore()
    {
        QFETCH(QString, kind);
        QString saved;
        {
            QFilterBox box(kBox, nullptr, QStringLiteral("Сохранение"));
            QFilterItem *item = makeItem(kind, &box, &m_records);
            box.restoreState();
            moveAway(kind, item);
            saved = canon(item->state());
        }
        // Drops the settings already loaded, so the second box can only find what the first box
        // wrote when its scope ended.
        SmartSettings::resetForTesting();
        QFilterBox box(kBox, nullptr, QStringLiteral("Сохранение"));
        QFilterItem *item = makeItem(kind, &box, &m_records);
        box.restoreState();
        QCOMPARE(canon(item->state()), saved);
        QVERIFY(saved != QStringLiteral("<none>"));
    }

    // Every kind announces a change of its control once and returns to its
    // reset value with the box's reset.
    void resetValues_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("shown"); // text of the control after reset
        QTest::newRow("code") << "refCombo" << "2" << "Бойлер";
        QTest::newRow("code set") << "refCheck" << "1,2,3" << "";
        QTest::newRow("record") << "recCombo" << "<none>" << "-- ВСЕ --";
        QTest::newRow("range") << "interval" << "0,100" << "";
        QTest::newRow("number") << "spin" << "1" << "-- ВСЕ --";
        QTest::newRow("text") << "edit" << "" << "-- ВСЕ --";
        QTest::newRow("flag") << "check" << "true" << "";
    }

    void resetValues()
    {
        QFETCH(QString, kind);
        QFETCH(QString, state);
        QFETCH(QString, shown);
        QFilterBox box(kBox, nullptr, QStringLiteral("Сброс"));
        QFilterItem *item = makeItem(kind, &box, &m_records);
        // The first reset happens before the spy exists, so the control starts from its reset
        // value and only later changes are counted.
        box.reset();
        QSignalSpy spy(&box, &QFilterBox::filterChanged);
        moveAway(kind, item);
        QCOMPARE(spy.count(), 1); // the control reaches the box, once
        QVERIFY(canon(item->state()) != state);
        // Resetting counts as one more announcement, whichever kind the item is.
        box.reset();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(canon(item->state()), state);
        // Only controls that show text are checked; for the spin the row expects "-- ВСЕ --"
        // rather than the number 1.
        if (kind == "refCombo")
            QCOMPARE(static_cast<QFIRefCombo *>(item)->combo()->currentText(), shown);
        else if (kind == "recCombo")
            QCOMPARE(static_cast<QFIBaseRecCombo *>(item)->combo()->currentText(), shown);
        else if (kind == "spin")
            QCOMPARE(static_cast<QFISpin *>(item)->spin()->text(), shown);
        else if (kind == "edit")
            QCOMPARE(static_cast<QFIEdit *>(item)->edit()->text(), shown);
    }

    // Editing the range keeps "с" <= "по": the other bound follows, with
    // one announcement per user change.
    void intervalKeptInOrderWhileEditing()
    {
        QFilterBox box(kBox, nullptr, QStringLiteral("Порядок"));
        QFIIntInterval *item = new QFIIntInterval(&box, QStringLiteral("Номер"), 0, 10, 5, 100);
        box.restoreState();
        QSignalSpy spy(&box, &QFilterBox::filterChanged);
        const struct {
            bool from;
            int value;
            const char *state;
        } steps[] = {{false, 7, "0,7"}, {true, 9, "9,9"}, {false, 6, "6,6"}, {true, 10, "10,10"}, {false, 5, "5,5"}};
        int announced = 0;
        for (const auto &st : steps) {
            (st.from ? item->fromSpin() : item->toSpin())->setValue(st.value);
            QCOMPARE(canon(item->state()), QString::fromLatin1(st.state));
            QCOMPARE(spy.count(), ++announced);
        }
    }

    void checkListHiddenCodes()
    {
        QFilterBox box(kBox, nullptr, QStringLiteral("Скрытые"));
        // The last argument sets the list's minimum height, as the next line checks.
        QFIRefCheckLB *item = new QFIRefCheckLB(&box, QStringLiteral("Узлы"), Units, 200);
        QCOMPARE(item->list()->minimumHeight(), 200);
        box.restoreState();
        // Hiding code 3 from the list leaves checkedCodes with the visible codes only, while state
        // still reports all three.
        item->list()->setVisibleCodes({1, 2});
        QCOMPARE(item->checkedCodes(), QSet<qint16>({1, 2}));
        QCOMPARE(canon(item->state()), QStringLiteral("1,2,3"));
    }

    // The hint coming and going with the focus changes the text, not the
    // value: no reload for it.
    void editAnnouncesValueChangesOnly()
    {
        QFilterBox box(kBox, nullptr, QStringLiteral("Текст"));
        QFIEdit *item = new QFIEdit(&box, QStringLiteral("Текст"));
        box.restoreState();
        QSignalSpy spy(&box, &QFilterBox::filterChanged);
        QSmartLineEdit *edit = item->edit();
        QVERIFY(edit->isHintShown());

        // Focus moving in and out only hides and shows the hint, and enabling the item again must
        // not count either; the spy stays at zero.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &in);
        QVERIFY(!edit->isHintShown());
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
        QVERIFY(edit->isHintShown());
        item->setEnabled(false);
        item->setEnabled(true);
        QCOMPARE(spy.count(), 0);

        QApplication::sendEvent(edit, &in);
        // Two typed characters give two value changes; clearing the value afterwards gives a
        // third.
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(item->value(), QStringLiteral("ab"));
        edit->setValue(QString());
        QCOMPARE(spy.count(), 3);
    }

    void recordComboReload()
    {
        // A local filter, so removing a record does not change m_records, which the other tests
        // share.
        NamedRecFilter records;
        records.add(qlonglong(1), QStringLiteral("Северная")).add(qlonglong(2), QStringLiteral("Южная"));
        QFilterBox box(kBox, nullptr, QStringLiteral("Записи"));
        QFIBaseRecCombo *item = new QFIBaseRecCombo(&box, QStringLiteral("Котельная"), &records);
        box.restoreState();
        QSignalSpy spy(&box, &QFilterBox::filterChanged);
        item->combo()->setCurrentId(qlonglong(2), QString());
        QCOMPARE(spy.count(), 1);

        // A reload that keeps the current record is no change.
        records.add(qlonglong(3), QStringLiteral("Аптечная"));
        // Reloading keeps record 2 selected and sends no announcement; the count of 4 is three
        // records plus the "-- ВСЕ --" entry.
        item->load(&records);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(item->currentId(), QVariant(qlonglong(2)));
        QCOMPARE(item->combo()->count(), 4);

        // The current record vanishes: "-- ВСЕ --", announced once.
        records.rows.removeAt(1);
        item->load(&records);
        QCOMPARE(spy.count(), 2);
        QVERIFY(!item->currentId().isValid());
        QCOMPARE(item->combo()->currentText(), QStringLiteral("-- ВСЕ --"));
        QCOMPARE(NamedRec::alive(), 0);
    }

private:
    TempSettings m_settings;
    // Record filter filled by initTestCase and handed to every record combo that makeItem builds.
    NamedRecFilter m_records;
};

QTEST_MAIN(TestFilterItem)
#include "tst_filteritem.moc"
