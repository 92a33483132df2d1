/*
 * Checks the reference-code widgets (combo box and check list) and the colour and icon registry
 * against one in-memory code store that initTestCase fills and installs for every test. The store
 * behind g_provider is shared, so codes inserted by one test are still there for the tests after
 * it, and a test that turns on refuseInsert or respell turns it off again before it ends.
 * ModalRecorder catches message boxes and RecordingPrinter catches failed internal assertions, so
 * each test reads back the texts shown and the conditions that fired instead of blocking on a
 * dialog.
 */
#include "guiTools/smallclasses.h"

#include "fixtures/recordingprinter.h"
#include "fixtures/memoryrefprovider.h"
#include "fixtures/modalrecorder.h"

#include <QPixmap>
#include <QtTest>

namespace {

// Reference types used as keys in the store. Switch is left out of the declared set in
// initTestCase, and Heat is left to typingIntoCombos, whose step table starts from its two codes.
enum { Units = 10, Fittings = 11, Switch = 20, Heat = 30 };

// A store that may keep a new name its own way, so that looking the new code
// up by the typed name finds nothing.
class SpellingProvider : public MemoryRefProvider {
public:
    // Only the last step of typingIntoCombos sets this. The code is still made, but under a name
    // that codeByName on the typed text cannot find.
    bool respell = false;
    bool insertCode(RefCodeTable &table, qint16 type, const QString &name) override
    {
        // Passes the altered name on to the base store, so with respell on, "Бак" is stored as
        // "Бак (новый)".
        return MemoryRefProvider::insertCode(table, type, respell ? QStringLiteral("%1 (новый)").arg(name) : name);
    }
};

// Set once in initTestCase. Tests change its flags directly and read its store through
// storeContent.
SpellingProvider *g_provider = nullptr;

QStringList itemTexts(const QComboBox &c)
{
    QStringList t;
    for (int i = 0; i < c.count(); ++i)
        t << c.itemText(i);
    return t;
}

// The codes of a type in the store, "code name" by code.
QString storeContent(qint16 type)
{
    // Keying a QMap by code sorts the entries, so the result is in ascending code order whatever
    // order the store iterates in, e.g. "1 Отопление, 2 ГВС".
    QMap<int, QString> byCode;
    for (auto it = g_provider->store.constBegin(); it != g_provider->store.constEnd(); ++it) {
        // Codes of other types sharing the store are skipped.
        if (it.key().type == type)
            byCode.insert(it.key().code, QString::number(it.key().code) + QLatin1Char(' ') + it.value().name);
    }
    return QStringList(byCode.values()).join(QStringLiteral(", "));
}

QIcon redIcon()
{
    // Any filled pixmap gives a non-null icon, and that is all the tests check.
    QPixmap p(8, 8);
    p.fill(Qt::red);
    return QIcon(p);
}

} // namespace

class TestSmartRefWidgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Units and Fittings are listed by name, Switch by order.
        g_provider = new SpellingProvider;
        // Declared types get a type-ahead completer in QRefComboBox (checked in comboItems and
        // typingIntoCombos). Switch is not declared and gets none.
        g_provider->declared = {Units, Fittings, Heat};
        g_provider->add(Heat, 1, QStringLiteral("Отопление"));
        g_provider->add(Heat, 2, QStringLiteral("ГВС"));
        g_provider->add(Fittings, 1, QStringLiteral("Кран"));
        g_provider->add(Units, 1, QStringLiteral("Котёл"));
        g_provider->add(Units, 2, QStringLiteral("Бойлер"));
        g_provider->add(Units, 3, QStringLiteral("Насос"));
        // Code -1 is left out of the combo box's items but shown in the check list (see
        // checkListCodes).
        g_provider->add(Units, -1, QStringLiteral("не задано"));
        // The last argument is the order: "Вкл" has 2 and "Выкл" has 1, so a combo of Switch lists
        // "Выкл" first.
        g_provider->add(Switch, 1, QStringLiteral("Вкл"), 2);
        g_provider->add(Switch, 2, QStringLiteral("Выкл"), 1);
        // The provider is installed before reloadCodes so that the reload reads this store.
        tRefCode::setProvider(g_provider);
        tRefCode::reloadCodes();

        // Registers the styles that checkListCodes and styleRegistry expect: an icon and a yellow
        // background for Units 3, and a blue foreground with no background for Units 2.
        setRefCodeIcon(Units, 3, redIcon());
        setRefCodeColors(Units, 2, QColor(Qt::blue), QColor());
        setRefCodeColor(Units, 3, QColor(Qt::yellow), Back);
    }

    void comboItems()
    {
        // With the empty item on, "(нет)" sits at index 0 with code 0, followed by the names in
        // sorted order. Code -1 "не задано" is not listed.
        QRefComboBox withEmpty(Units, nullptr, true, QStringLiteral("(нет)"));
        QCOMPARE(itemTexts(withEmpty),
                 QStringList({"(нет)", "Бойлер", "Котёл", "Насос"}));
        QCOMPARE(withEmpty.currentIndex(), 0);
        QCOMPARE(withEmpty.currentCode().code(), 0);
        // Index 2 is "Котёл", whose code is 1.
        QCOMPARE(withEmpty.itemData(2), QVariant(1));
        QVERIFY(withEmpty.completer()); // a declared type gets type-ahead
        QVERIFY(withEmpty.itemIcon(0).isNull());
        QVERIFY(!withEmpty.itemIcon(3).isNull());
        QVERIFY(withEmpty.itemIcon(1).isNull());
        QCOMPARE(withEmpty.iconSize().width(), withEmpty.iconSize().height());

        withEmpty.setCurrentCode(3);
        QCOMPARE(withEmpty.currentText(), QStringLiteral("Насос"));
        // An unknown code leaves nothing current (code -1). It does not fall back to the empty
        // item's code 0.
        withEmpty.setCurrentCode(99);
        QCOMPARE(withEmpty.currentCode().code(), -1);

        QRefComboBox plain(Switch);
        QCOMPARE(itemTexts(plain), QStringList({"Выкл", "Вкл"})); // by order
        QCOMPARE(plain.currentIndex(), -1);
        QCOMPARE(plain.currentCode().code(), -1);
        QVERIFY(!plain.completer());

        // Adding code 0 to a combo built without an empty item trips the assertion "m_withEmpty".
        RecordingPrinter asserts(RecordingPrinter::CurrentThread, RecordingPrinter::TempLog);
        plain.addItem(tRefCode(0));
        QCOMPARE(asserts.conditions(), QStringList{QStringLiteral("m_withEmpty")});
    }

    void comboTypeAndRestriction()
    {
        QRefComboBox c(Units, nullptr, true, QStringLiteral("(нет)"));
        c.setCurrentCode(1);
        // Restricting also drops the empty item. The current code 1 survives because it is
        // allowed.
        c.restrictCodes({1, 3});
        QCOMPARE(itemTexts(c), QStringList({"Котёл", "Насос"}));
        QCOMPARE(c.currentCode().code(), 1);
        // Once code 1 is filtered out, nothing is current, even though exactly one item is left.
        c.restrictCodes({3});
        QCOMPARE(c.currentCode().code(), -1);

        c.setRefType(Switch, true);
        QCOMPARE(itemTexts(c), QStringList({"(нет)", "Выкл", "Вкл"}));
        QCOMPARE(c.currentCode().code(), -1); // the remembered code is absent
        // Code 2 is kept across the type change, so on Units it selects "Бойлер".
        c.setCurrentCode(2);
        c.setRefType(Units, true);
        QCOMPARE(c.currentText(), QStringLiteral("Бойлер"));
        c.setRefType(Switch, false);
        QCOMPARE(c.currentCode().code(), 0); // back on the empty item
    }

    void comboStoresTypedCode()
    {
        // Fittings has only code 1 "Кран", so the typed "Клапан" should be stored as code 2.
        QRefComboBox c(Fittings);
        c.setCanInsert(true);
        c.setEditText(QStringLiteral("Клапан"));
        ModalRecorder boxes;
        // With inserting on, checkValue stores the new name and selects it, and no message box is
        // shown.
        QVERIFY(c.checkValue());
        QVERIFY(boxes.requests.isEmpty());
        const tRefCode stored = tRefCode::codeByName(Fittings, QStringLiteral("Клапан"));
        QCOMPARE(stored.code(), 2);
        QCOMPARE(c.currentCode(), stored);
        QCOMPARE(c.currentText(), QStringLiteral("Клапан"));

        // With the store refusing, checkValue fails with a warning, and the unchanged count shows
        // that no item was added for the rejected text.
        g_provider->refuseInsert = true;
        const int before = c.count();
        c.setEditText(QStringLiteral("Вентиль"));
        QVERIFY(!c.checkValue());
        QCOMPARE(boxes.lastText(), QStringLiteral("Не удалось занести новое значение"));
        QCOMPARE(c.count(), before);
        // Reset here because the store is shared with the later tests.
        g_provider->refuseInsert = false;
    }

    // What typing into combos does to the reference store, step by step on
    // one insertable reference combo and one read-only completer combo.
    void typingIntoCombos()
    {
        // One row of typed input and its expected outcome: whether checkValue passes, the current
        // text, the last warning (empty if none) and the store's Heat codes afterwards.
        struct Step {
            const char *typed;
            bool insertable; // the reference combo, else the plain completer combo
            int storeMode;      // 1: the store refuses new codes, 2: it spells them its own way
            bool valid;
            const char *current;
            const char *warning;
            const char *store;
        };
        const char *base = "1 Отопление, 2 ГВС";
        // The steps show that case and surrounding blanks are ignored, inner blanks collapse ("
        // Горячая   вода " is stored as "Горячая вода", code 3), a refused insert leaves the store
        // alone, only blanks fail, and the plain combo accepts a whole name in any case but not a
        // prefix like "Горяч".
        const Step steps[] = {
            {"гвс ", true, 0, true, "ГВС", "", base},
            {"  отопление ", true, 0, true, "Отопление", "", base},
            {"  Горячая   вода ", true, 0, true, "Горячая вода", "", "1 Отопление, 2 ГВС, 3 Горячая вода"},
            {"Новый  тип", true, 1, false, "", "Не удалось занести новое значение",
             "1 Отопление, 2 ГВС, 3 Горячая вода"},
            {"Новый  тип", true, 0, true, "Новый тип", "", "1 Отопление, 2 ГВС, 3 Горячая вода, 4 Новый тип"},
            {"новый тип", true, 0, true, "Новый тип", "", "1 Отопление, 2 ГВС, 3 Горячая вода, 4 Новый тип"},
            {"   ", true, 0, false, "", "Необходимо выбрать значение",
             "1 Отопление, 2 ГВС, 3 Горячая вода, 4 Новый тип"},
            {"горячая вода", false, 0, true, "Горячая вода", "", "1 Отопление, 2 ГВС, 3 Горячая вода, 4 Новый тип"},
            {"Горяч", false, 0, false, "", "Необходимо выбрать значение",
             "1 Отопление, 2 ГВС, 3 Горячая вода, 4 Новый тип"},
            // The lookup by the typed name fails: the code just made is still
            // the one selected, and no copy is left behind.
            {"Бак", true, 2, true, "Бак (новый)", "", "1 Отопление, 2 ГВС, 3 Горячая вода, 4 Новый тип, 5 Бак (новый)"},
        };
        // Counts every assertion raised during the steps. The check at the end expects none.
        RecordingPrinter rec;
        // This combo persists across all steps, so its items build up as codes are inserted. The
        // plain combo is rebuilt each step and so lists codes stored earlier.
        QRefComboBox refCombo(Heat);
        refCombo.setCanInsert(true);
        QVERIFY(refCombo.completer());
        for (const Step &st : steps) {
            const QString label = QString::fromUtf8(st.typed);
            QRefComboBox plain(Heat);
            QRefComboBox &c = st.insertable ? refCombo : plain;
            QVERIFY(c.completer());
            g_provider->refuseInsert = st.storeMode == 1;
            g_provider->respell = st.storeMode == 2;
            // Clears the selection so that a choice left over from the previous step cannot make
            // checkValue pass.
            c.setCurrentIndex(-1);
            c.setEditText(label);
            ModalRecorder boxes;
            QVERIFY2(c.checkValue() == st.valid, qPrintable(label));
            QCOMPARE(boxes.lastText(), QString::fromUtf8(st.warning));
            if (st.valid) {
                QCOMPARE(c.currentText(), QString::fromUtf8(st.current));
                // In the respell step, the current text is the stored "Бак (новый)", so this
                // lookup finds the code that was just made.
                QCOMPARE(c.currentCode(), tRefCode::codeByName(Heat, c.currentText()));
                QVERIFY(c.currentCode().code() > 0);
            }
            QCOMPARE(storeContent(Heat), QString::fromUtf8(st.store));
            // Every name once in the combo, as in the store.
            QStringList texts;
            // Comparing lower-cased texts catches a name being added twice, such as "новый тип"
            // again or a second "Бак".
            for (int i = 0; i < refCombo.count(); ++i)
                texts << refCombo.itemText(i).toLower();
            QCOMPARE(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
        }
        // Reset because the store is shared with the later tests.
        g_provider->refuseInsert = false;
        g_provider->respell = false;
        QCOMPARE(rec.count(), 0); // no assertion on the way
    }

    void checkListCodes()
    {
        // Qt::Checked starts every item checked, so checkedCodes equals the full code set of
        // Units, including -1.
        QRefCheckListBox l(Units, nullptr, Qt::Checked);
        QStringList texts;
        for (int r = 0; r < l.count(); ++r)
            texts << l.item(r)->text();
        // Code -1 is listed under its stored name; names compare upper-cased.
        QCOMPARE(texts, QStringList({"Бойлер", "Котёл", "Насос", "не задано"}));
        QCOMPARE(l.checkedCodes(), tRefCode::codeSet(Units, true));

        // Only registered colours and icons reach the items.
        for (int r = 0; r < l.count(); ++r) {
            const QListWidgetItem *it = l.item(r);
            // Each item keeps its code under Qt::UserRole.
            const int code = it->data(Qt::UserRole).toInt();
            QCOMPARE(it->data(Qt::ForegroundRole).value<QColor>(),
                     code == 2 ? QColor(Qt::blue) : QColor());
            QCOMPARE(it->data(Qt::BackgroundRole).isValid(), code == 3);
            QCOMPARE(it->icon().isNull(), code != 3);
        }

        const int fullHeight = l.maximumHeight();
        // Hiding codes 1 and 3 and code -1 shrinks the list's maximum height.
        l.setVisibleCodes({1, 2});
        QVERIFY(l.maximumHeight() < fullHeight);
        // With true, only visible items are counted, so {1, 2} is returned.
        QCOMPARE(l.checkedCodes(true), QSet<qint16>({1, 2}));

        ModalRecorder boxes;
        // This unchecks every other code. Code 3 stays checked but is hidden, so no visible item
        // is checked.
        l.setCheckedCodes({3});
        QCOMPARE(l.checkedCodes(), QSet<qint16>({3}));
        QVERIFY(!l.checkValue()); // the checked item is hidden
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Валидация"));
        QCOMPARE(boxes.lastText(), QStringLiteral("Необходимо выбрать хотя бы одно значение"));
        // checkAll makes the visible items checked again, so the check passes with no second
        // message box.
        l.checkAll();
        QVERIFY(l.checkValue());
        QCOMPARE(boxes.requests.size(), 1);
    }

    void styleRegistry()
    {
        QCOMPARE(refCodeColor(Units, 2, Fore), QColor(Qt::blue));
        QVERIFY(!refCodeColor(Units, 2, Back).isValid());
        // Switch has nothing registered, so it yields an invalid colour.
        QVERIFY(!refCodeColor(Switch, 2, Fore).isValid());
        QVERIFY(refCodeIcon(Units, 1).isNull());

        RecordingPrinter asserts(RecordingPrinter::CurrentThread, RecordingPrinter::TempLog);
        // A selector other than Fore or Back trips the assertion and falls back to the Back map.
        QCOMPARE(&rightMap(7), &rightMap(Back));
        QCOMPARE(asserts.conditions(), QStringList{QStringLiteral("v == Fore || v == Back")});
    }
};

QTEST_MAIN(TestSmartRefWidgets)
#include "tst_smartrefwidgets.moc"
