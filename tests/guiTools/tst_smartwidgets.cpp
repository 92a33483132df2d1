/*
 * Exercises the general-purpose widgets: the combo box's validation, insertion, completer,
 * allowed-value filtering and saving to settings; the list box's validation and sizing; the check
 * list's rows; hiding and showing tabs; and the wait cursor. The tests of checkValue put the
 * widget in a real, active window and first move focus elsewhere, because a failed check should
 * bring focus back to the widget. Message boxes are answered by ModalRecorder, and internal
 * assertions are collected by RecordingPrinter.
 */
#include "guiTools/smallclasses.h"
#include "guiTools/smartsettings.h"

#include "fixtures/recordingprinter.h"
#include "fixtures/modalrecorder.h"

#include <QCompleter>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Shows the widget in an active window so that focus moves can be seen.
bool showActive(QWidget *w)
{
    QWidget *top = w->window();
    top->show();
    QApplication::setActiveWindow(top);
    // Waits up to 30 seconds for the window to become active, so focus checks on a slow display do
    // not fail early.
    return QTest::qWaitForWindowActive(top, 30000);
}

void fillCombo(QComboBox *c)
{
    c->addItem(QStringLiteral("Альфа"), 1);
    c->addItem(QStringLiteral("Бета"), 2);
    c->addItem(QStringLiteral("Гамма"), 3);
}

// A combo whose store refuses every new value.
class RefusingCombo : public QSmartComboBox {
public:
    using QSmartComboBox::QSmartComboBox;
    // Makes every insertion fail, which gives the "insert refused" row its warning.
    bool insertValue(const QString &) override { return false; }
};

} // namespace

class TestSmartWidgets : public QObject {
    Q_OBJECT
private slots:
    void comboCheckValue_data()
    {
        QTest::addColumn<bool>("completer");
        QTest::addColumn<bool>("canInsert");
        QTest::addColumn<bool>("refusing");
        QTest::addColumn<int>("current");
        // A null string means setEditText is not called, while an empty string sets an empty edit
        // text.
        QTest::addColumn<QString>("typed"); // edit text after choosing; null: untouched
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("itemsAfter");

        const QString choose = QStringLiteral("Необходимо выбрать значение");
        // With nothing current and no completer, there is nothing to accept.
        QTest::newRow("plain, nothing current") << false << false << false << -1 << QString() << choose << 3;
        QTest::newRow("plain, item current") << false << false << false << 1 << QString() << "" << 3;
        QTest::newRow("typed text matches") << true << false << false << 1 << "Бета" << "" << 3;
        // An existing name typed in full, in another case or with other blanks, selects its item.
        QTest::newRow("typed text differs in case") << true << false << false << 1 << " бета " << "" << 3;
        // A prefix of "Бета" is not accepted, even though the completer matches on contains.
        QTest::newRow("part of a name") << true << false << false << 1 << "бет" << choose << 3;
        QTest::newRow("typed text, no insert") << true << false << false << 1 << "Дельта" << choose << 3;
        // The typed name is appended as a fourth item and becomes current.
        QTest::newRow("typed text inserted") << true << true << false << 1 << "Дельта" << "" << 4;
        // Blank text is not inserted even with insertion allowed.
        QTest::newRow("empty text, insert on") << true << true << false << -1 << "" << choose << 3;
        QTest::newRow("insert refused") << true << true << true << 1 << "Дельта"
                                        << "Не удалось занести новое значение" << 3;
    }

    void comboCheckValue()
    {
        QFETCH(bool, completer);
        QFETCH(bool, canInsert);
        QFETCH(bool, refusing);
        QFETCH(int, current);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, itemsAfter);

        QWidget window;
        new QVBoxLayout(&window);
        // Focus is placed here before the check so that the later hasFocus test on the combo
        // proves checkValue moved it back.
        QLineEdit *other = new QLineEdit(&window);
        window.layout()->addWidget(other);
        QSmartComboBox *c = refusing ? new RefusingCombo(&window, completer) : new QSmartComboBox(&window, completer);
        window.layout()->addWidget(c);
        fillCombo(c);
        c->setCanInsert(canInsert);
        // The index is set before the text, so any typed text replaces the chosen item's text.
        c->setCurrentIndex(current);
        if (!typed.isNull())
            c->setEditText(typed);
        QVERIFY(showActive(&window));
        other->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(other->hasFocus(), 30000);

        ModalRecorder boxes;
        // checkValue passes exactly when the row expects no message.
        QCOMPARE(c->checkValue(), message.isEmpty());
        QCOMPARE(c->count(), itemsAfter);
        if (message.isEmpty()) {
            QVERIFY(boxes.requests.isEmpty());
            if (itemsAfter == 4) {
                // The inserted item goes at the bottom, index 3, with the typed text.
                QCOMPARE(c->currentIndex(), 3);
                QCOMPARE(c->currentText(), typed);
            } else if (completer) {
                // An accepted typed text is replaced by its item's own text, e.g. " бета " becomes
                // "Бета".
                QCOMPARE(c->currentText(), c->itemText(c->currentIndex()));
            }
            return;
        }
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Валидация"));
        QCOMPARE(boxes.lastText(), message);
        // After a failed check, focus returns to the combo.
        QTRY_VERIFY_WITH_TIMEOUT(c->hasFocus(), 30000);
    }

    void comboCompleterRules()
    {
        // Asking for a completer makes the combo editable, with a case-insensitive,
        // contains-matching completer. Inserting stays off until setCanInsert.
        QSmartComboBox c(nullptr, true);
        QVERIFY(c.isEditable());
        QCOMPARE(c.completer()->filterMode(), Qt::MatchContains);
        QCOMPARE(c.completer()->caseSensitivity(), Qt::CaseInsensitive);
        QCOMPARE(c.insertPolicy(), QComboBox::NoInsert);
        c.setCanInsert(true);
        QCOMPARE(c.insertPolicy(), QComboBox::InsertAtBottom);

        RecordingPrinter asserts(RecordingPrinter::CurrentThread, RecordingPrinter::TempLog);
        // A second completer is refused with the assertion "!completer()".
        c.addCompleter();
        QCOMPARE(asserts.conditions(), QStringList{QStringLiteral("!completer()")});

        // Removing the completer also undoes editability and insertion.
        c.removeCompleter();
        QVERIFY(!c.isEditable());
        QVERIFY(!c.completer());
        QVERIFY(!c.canInsert());
        QCOMPARE(c.insertPolicy(), QComboBox::NoInsert);
    }

    void comboCurrentData()
    {
        QSmartComboBox c;
        fillCombo(&c);
        // Items are found by their data, not by index: data 3 is at index 2.
        c.setCurrentData(3);
        QCOMPARE(c.currentIndex(), 2);
        c.setCurrentData(42);
        QCOMPARE(c.currentIndex(), -1);
    }

    void comboAllowedValues()
    {
        QSmartComboBox c;
        fillCombo(&c);
        c.setCurrentIndex(1);

        // The current item survives when it is allowed.
        c.setAllowedValues({1, 2});
        QCOMPARE(c.count(), 2);
        QCOMPARE(c.currentText(), QStringLiteral("Бета"));
        QCOMPARE(c.currentData(), QVariant(2));

        // Filtering starts from the full set: 3 comes back; a filtered-out
        // current item leaves none current ...
        c.addItem(QStringLiteral("Лишний"), 9);
        // Only 1 and 3 of the first item set are allowed, so "Альфа" and "Гамма" remain.
        c.setAllowedValues({1, 3, 9});
        QCOMPARE(c.count(), 2); // items added after the first call are gone
        QCOMPARE(c.currentIndex(), -1);

        // ... unless exactly one item remains.
        c.setCurrentIndex(0);
        c.setAllowedValues({3});
        QCOMPARE(c.count(), 1);
        QCOMPARE(c.currentIndex(), 0);
        QCOMPARE(c.currentText(), QStringLiteral("Гамма"));

        // An empty set removes every item.
        c.setAllowedValues({});
        QCOMPARE(c.count(), 0);
        QCOMPARE(c.currentIndex(), -1);
    }

    void comboSavesCurrentData()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The order matters: the file name and base directory are set before the reset, so that
        // the next settings access uses the temporary file.
        QDir(dir.path()).mkpath(QStringLiteral("settings"));
        SmartSettings::setFileName(QStringLiteral("conf.ini"));
        SmartSettings::setBaseDirForTesting(dir.path());
        SmartSettings::resetForTesting();

        QSmartComboBox c;
        fillCombo(&c);
        c.setCurrentIndex(2);
        // Saves the current item's data (3), not its index.
        c.saveCurrentData(QStringLiteral("Test/ComboCurrent"));
        SmartSettings::resetForTesting(); // read back from the file

        QSmartComboBox d;
        fillCombo(&d);
        // Data 3 is found at index 2, and the default 1 goes unused.
        d.restoreCurrentData(QStringLiteral("Test/ComboCurrent"), 1);
        QCOMPARE(d.currentIndex(), 2);
        // Under a missing key the default is taken as data, so 2 selects "Бета" at index 1.
        d.restoreCurrentData(QStringLiteral("Test/Missing"), 2);
        QCOMPARE(d.currentIndex(), 1);

        // Points the settings back at the normal directory so that other tests do not use the
        // deleted temporary one.
        SmartSettings::resetForTesting();
        SmartSettings::setBaseDirForTesting(QString());
    }

    void listBoxData()
    {
        QWidget window;
        new QVBoxLayout(&window);
        QLineEdit *other = new QLineEdit(&window);
        window.layout()->addWidget(other);
        QSmartListBox *l = new QSmartListBox(&window);
        window.layout()->addWidget(l);
        l->addItem(QStringLiteral("a"), 10);
        // An item added without data has an invalid currentData (checked below).
        l->addItem(QStringLiteral("b"));
        QVERIFY(showActive(&window));
        other->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(other->hasFocus(), 30000);

        ModalRecorder boxes;
        // With no current row the check fails with the list message and focus comes back to the
        // list.
        l->setCurrentRow(-1);
        QVERIFY(!l->checkValue());
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Валидация"));
        QCOMPARE(boxes.lastText(), QStringLiteral("Необходимо выбрать хотя бы одно значение"));
        QTRY_VERIFY_WITH_TIMEOUT(l->hasFocus(), 30000);

        l->setCurrentRow(0);
        QVERIFY(l->checkValue());
        QCOMPARE(l->currentData(), QVariant(10));
        l->setCurrentRow(1);
        QVERIFY(!l->currentData().isValid());
        // Only the first, failed check showed a box.
        QCOMPARE(boxes.requests.size(), 1);
    }

    void listBoxBestHeight()
    {
        QSmartListBox l;
        QListWidget plain;
        for (int i = 0; i < 3; ++i)
            l.addItem(QStringLiteral("строка %1").arg(i), i);
        // Expected sizes are the visible rows times the row height plus 4. For example, three
        // 20-pixel rows give 64.
        const int row = l.sizeHintForRow(0);
        QVERIFY(row > 0);
        l.setBestHeight();
        QCOMPARE(l.height(), 3 * row + 4);
        QCOMPARE(l.maximumHeight(), 3 * row + 4);

        l.setRowHidden(0, true);
        // Hidden rows do not count toward the hint: two visible rows give 2 * row + 4.
        QCOMPARE(l.sizeHint().height(), 2 * row + 4);
        QCOMPARE(l.sizeHint().width(), l.sizeHintForColumn(0) + 4);

        l.setRowHidden(1, true);
        l.setRowHidden(2, true);
        // With every row hidden, the hint is the same as an ordinary QListWidget's.
        QCOMPARE(l.sizeHint(), plain.sizeHint());
    }

    void checkListRows()
    {
        CheckListBox l;
        // The second argument lists the rows to check, so "b" at row 1 starts unchecked.
        l.addCheckItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {0, 2});
        QCOMPARE(l.count(), 3);
        QCOMPARE(l.item(1)->checkState(), Qt::Unchecked);
        QCOMPARE(l.checkedRows(), QSet<int>({0, 2}));
        l.item(1)->setCheckState(Qt::Checked);
        l.item(0)->setCheckState(Qt::Unchecked);
        // checkedRows reads the items' current check states, not the set given at creation.
        QCOMPARE(l.checkedRows(), QSet<int>({1, 2}));
    }

    void tabVisibility()
    {
        SmartTabWidget t;
        QWidget *a = new QWidget;
        QWidget *b = new QWidget;
        t.addTab(a, QStringLiteral("Первая"));
        t.addTab(b, QStringLiteral("Вторая"));

        QPointer<QWidget> guard(a);
        // Hiding removes the tab but does not delete the page, as the guard still points to it.
        t.setTabVisibility(a, false);
        QCOMPARE(t.count(), 1);
        QVERIFY(guard); // the page is kept

        t.setTabVisibility(a, true);
        // Showing an already visible page does not add a second tab.
        t.setTabVisibility(a, true);
        QCOMPARE(t.count(), 2);
        // A page shown again goes to the end and gets back its remembered title.
        QCOMPARE(t.indexOf(a), 1);
        QCOMPARE(t.tabText(1), QStringLiteral("Первая"));

        // Hiding again keeps working; hiding a page that is no tab does nothing.
        t.setTabVisibility(a, false);
        t.setTabVisibility(a, false);
        QCOMPARE(t.count(), 1);
        t.setTabVisibility(a, true);

        // Showing a page that was never hidden is reported and gets "...".
        RecordingPrinter asserts(RecordingPrinter::CurrentThread, RecordingPrinter::TempLog);
        QWidget *c = new QWidget;
        t.setTabVisibility(c, true);
        QCOMPARE(asserts.conditions(), QStringList{QStringLiteral("m_tabTitles.contains(w)")});
        QCOMPARE(t.tabText(t.indexOf(c)), QStringLiteral("..."));
    }

    void waitCursorRestoresOnce()
    {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        {
            // Constructing it pushes a wait override cursor on top of the arrow.
            WaitCursor wc;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            // The first release pops the wait cursor. The second release, and the destructor after
            // it, pop nothing, so the caller's arrow stays.
            wc.release();
            wc.release();
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        }
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());

        {
            // Without release, the destructor pops the cursor, leaving no override.
            WaitCursor wc;
        }
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestSmartWidgets)
#include "tst_smartwidgets.moc"
