#include "guiTools/filterbox.h"
#include "guiTools/filteritems.h"
#include "guiTools/fidatetimeinterval.h"
#include "guiTools/smartlineedit.h"

#include "fixtures/recordingprinter.h"
#include "fixtures/tempsettings.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// Item kind that counts what the box asks of it; its value is one number.
class CountingItem : public QFilterItem {
public:
    CountingItem(QFilterBox *box, const QString &caption) : QFilterItem(box, caption) {}
    void reset() override { ++resets; }
    void connect(bool on) override { connects << on; }
    QVariant state() const override
    {
        ++saves;
        return value;
    }
    void setState(const QVariant &v) override { restored << v; }

    int value = 0;
    int resets = 0;
    mutable int saves = 0;
    QList<bool> connects;
    QVariantList restored;
};

// Item kind that provides only what it must, without a state.
class StatelessItem : public QFilterItem {
public:
    using QFilterItem::QFilterItem;
    void reset() override {}
    void connect(bool) override {}
};

// Item kind whose widgets the test places.
class BareItem : public StatelessItem {
public:
    using StatelessItem::StatelessItem;
    QVariant state() const override { return QVariant(); }
    void setState(const QVariant &) override {}
    void addWidget(QWidget *w) { m_widgets << w; }
};

enum Buttons { NoButtons, ResetOnly, ApplyAndReset };

// True when the change since the last call was announced exactly once: at
// once without an apply button, else by enabling "Применить", which then
// emits once and goes grey.
bool announcedOnce(QFilterBox &box, QSignalSpy &spy)
{
    QPushButton *apply = box.applyButton();
    if (apply) {
        if (spy.count() != 0 || !apply->isEnabled()) {
            qWarning("apply mode: %d signals, button %s", spy.count(), apply->isEnabled() ? "on" : "off");
            return false;
        }
        apply->click();
        if (apply->isEnabled())
            return false;
        // Going grey again is part of the answer: a later change enables it.
    }
    const bool once = spy.count() == 1;
    if (!once)
        qWarning("%d signals", spy.count());
    spy.clear();
    return once;
}

// One filterChanged at once, and "Применить" (if any) left grey.
bool appliedAtOnce(QFilterBox &box, QSignalSpy &spy)
{
    const bool once = spy.count() == 1 && !(box.applyButton() && box.applyButton()->isEnabled());
    if (!once)
        qWarning("%d signals", spy.count());
    spy.clear();
    return once;
}

} // namespace

class TestFilterBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_settings.isValid()); }

    void changeAnnouncements_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::newRow("no buttons") << int(NoButtons);
        QTest::newRow("reset button") << int(ResetOnly);
        QTest::newRow("apply and reset buttons") << int(ApplyAndReset);
    }

    void changeAnnouncements()
    {
        QFETCH(int, buttons);
        QFilterBox box(QStringLiteral("Фильтр"), nullptr, QString::fromUtf8(QTest::currentDataTag()));
        QFISpin *spin = new QFISpin(&box, QStringLiteral("&Число:"), 0, 10);
        QFICheck *check = new QFICheck(&box, QStringLiteral("Флаг"), false);
        QFIEdit *edit = new QFIEdit(&box, QStringLiteral("Текст"));
        if (buttons == ResetOnly)
            box.addResetButton();
        else if (buttons == ApplyAndReset)
            box.addButtons();
        QSignalSpy spy(&box, &QFilterBox::filterChanged);

        // Controls are not connected before the first restore.
        spin->spin()->setValue(4);
        QCOMPARE(spy.count(), 0);

        if (box.applyButton())
            QVERIFY(!box.applyButton()->isEnabled()); // nothing to apply yet

        // The restored state is applied at once, with or without "Применить".
        box.restoreState();
        QVERIFY(appliedAtOnce(box, spy));

        spin->spin()->setValue(5);
        QVERIFY(announcedOnce(box, spy));
        check->checkBox()->setChecked(true);
        QVERIFY(announcedOnce(box, spy));
        edit->edit()->setText(QStringLiteral("котёл"));
        QVERIFY(announcedOnce(box, spy));

        // Every item moves back, yet the reset is one change.
        box.reset();
        QVERIFY(announcedOnce(box, spy));
        QCOMPARE(spin->state(), QVariant(0));
        QCOMPARE(check->state(), QVariant(false));
        QCOMPARE(edit->state(), QVariant(QString()));

        if (box.resetButton()) {
            spin->spin()->setValue(3);
            QVERIFY(announcedOnce(box, spy));
            box.resetButton()->click();
            QVERIFY(announcedOnce(box, spy));
        }

        // A second restore must not double the connections.
        box.restoreState();
        QVERIFY(appliedAtOnce(box, spy));
        spin->spin()->setValue(6);
        QVERIFY(announcedOnce(box, spy));
    }

    void namesAndSettingsKeys()
    {
        QFilterBox bare(QStringLiteral("Фильтр"));
        QCOMPARE(bare.objectName(), QStringLiteral("Фильтр "));
        QDialog owner;
        QFilterBox named(QStringLiteral("Фильтр"), &owner, QStringLiteral("ClusterWidget"));
        QCOMPARE(named.objectName(), QStringLiteral("Фильтр ClusterWidget"));
        QCOMPARE(named.frameStyle(), 34);
        QCOMPARE(named.lineWidth(), 1);

        const QString key = QStringLiteral("FilterState/Фильтр QDialog/Контур");
        QPointer<CountingItem> first, second, untouched;
        {
            QFilterBox box(QStringLiteral("Фильтр"), &owner);
            QCOMPARE(box.objectName(), QStringLiteral("Фильтр QDialog"));
            first = new CountingItem(&box, QStringLiteral("&Контур:"));
            second = new CountingItem(&box, QStringLiteral("Контур"));
            untouched = new CountingItem(&box, QStringLiteral("Модель"));
            QCOMPARE(first->objectName(), QStringLiteral("Контур"));
            QCOMPARE(first->settingsKey(), key);
            QCOMPARE(box.items().size(), 3);
            first->value = 1;
            second->value = 2;
            untouched->value = 7;

            box.restoreState();
            // Nothing stored yet: the item's defaults, as after "Сбросить".
            QCOMPARE(first->restored, QVariantList{});
            QCOMPARE(first->resets, 1);
            QCOMPARE(first->connects, QList<bool>({false, true}));
            box.reset();
            QCOMPARE(first->resets, 2);
            QCOMPARE(untouched->connects, QList<bool>({false, true, false, true}));
            QCOMPARE(first->saves + second->saves + untouched->saves, 0); // only the end saves
        }
        // The box saved every item once and deleted it; of the two items
        // sharing a key the later one wins.
        QVERIFY(first.isNull() && second.isNull() && untouched.isNull());
        QCOMPARE(TempSettings::reread(key).toInt(), 2);
        QCOMPARE(TempSettings::reread(QStringLiteral("FilterState/Фильтр QDialog/Модель")).toInt(), 7);

        QFilterBox again(QStringLiteral("Фильтр"), &owner);
        CountingItem *back = new CountingItem(&again, QStringLiteral("Контур:"));
        again.restoreState();
        QCOMPARE(back->restored.size(), 1);
        QCOMPARE(back->restored.first().toInt(), 2);
    }

    void gridColumns()
    {
        QFilterBox box(QStringLiteral("Фильтр"));
        QFIEdit *edit = new QFIEdit(&box, QStringLiteral("Текст"));
        QFIIntInterval *range = new QFIIntInterval(&box, QStringLiteral("Диапазон"), 0, 9, 0, 9);
        QFICheck *check = new QFICheck(&box, QStringLiteral("Флаг"));
        QFIDateTimeInterval *dates = new QFIDateTimeInterval(&box, QStringLiteral("Период"));
        box.addButtons();
        QGridLayout *g = box.grid();
        QVERIFY(g);

        // (row, column, row span, column span) of each widget in item order;
        // an empty grid counts one row already.
        auto cells = [&g](const QVector<QWidget *> &widgets) {
            QList<QList<int>> out;
            for (QWidget *w : widgets) {
                int r, c, rs, cs;
                g->getItemPosition(g->indexOf(w), &r, &c, &rs, &cs);
                out << QList<int>{r, c, rs, cs};
            }
            return out;
        };
        using Cells = QList<QList<int>>;
        QCOMPARE(cells(edit->widgets()), Cells({{1, 0, 1, 1}, {1, 2, 1, 3}}));
        QCOMPARE(cells(range->widgets()), Cells({{2, 0, 1, 1}, {2, 1, 1, 1}, {2, 2, 1, 1}, {2, 3, 1, 1}, {2, 4, 1, 1}}));
        QCOMPARE(cells(check->widgets()), Cells({{3, 2, 1, 3}}));
        QCOMPARE(cells(dates->widgets()),
                 Cells({{4, 0, 1, 1}, {4, 2, 1, 3}, {5, 1, 1, 1}, {5, 2, 1, 1}, {5, 3, 1, 1}, {5, 4, 1, 1}}));
        QCOMPARE(cells({box.applyButton(), box.resetButton()}), Cells({{6, 3, 1, 1}, {6, 4, 1, 1}}));
        QCOMPARE(g->itemAt(g->indexOf(range->widgets().at(3)))->alignment(), Qt::AlignRight | Qt::AlignHCenter);
        QCOMPARE(g->itemAt(g->indexOf(box.resetButton()))->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(static_cast<QLabel *>(range->widgets().first())->buddy(), range->fromSpin());

        QFilterBox other(QStringLiteral("Фильтр"));
        new QFIEdit(&other, QStringLiteral("Текст"));
        other.addResetButton();
        g = other.grid();
        QCOMPARE(cells({other.resetButton()}), Cells({{2, 3, 1, 2}}));
    }

    void misuseIsReported()
    {
        RecordingPrinter asserts(RecordingPrinter::CurrentThread, RecordingPrinter::TempLog); // outlives the box
        QFilterBox box(QStringLiteral("Фильтр"));
        QSignalSpy spy(&box, &QFilterBox::filterChanged);

        box.apply(); // without an apply button it still announces
        QCOMPARE(asserts.conditions(), QStringList{QStringLiteral("m_stdApplyBtn")});
        QCOMPARE(spy.count(), 1);
        asserts.clear();

        box.addResetButton();
        QPushButton *firstReset = box.resetButton();
        box.addResetButton();
        QCOMPARE(asserts.conditions(), QStringList{QStringLiteral("!m_stdResetBtn")});
        QVERIFY(box.resetButton() != firstReset);
        asserts.clear();
        box.addButtons();
        QCOMPARE(asserts.conditions(), QStringList{QStringLiteral("!m_stdResetBtn && !m_stdApplyBtn")});
        QVERIFY(box.applyButton());
        asserts.clear();

        // The checked cast: null and a wrong kind are reported, never used.
        QCOMPARE(CAST<QGridLayout>(box.layout()), box.grid());
        QVERIFY(asserts.conditions().isEmpty());
        QLayout *none = nullptr;
        QVERIFY(!CAST<QGridLayout>(none));
        QCOMPARE(asserts.conditions(), QStringList{QStringLiteral("p")});
        asserts.clear();
        QObject *notAButton = box.layout();
        QVERIFY(!CAST<QPushButton>(notAButton));
        QCOMPARE(asserts.conditions(), QStringList{QStringLiteral("rightKind")});
        asserts.clear();

        // A kind without a state of its own; the box's save at its end is
        // reported too, while the log still listens.
        StatelessItem *bare = new StatelessItem(&box, QStringLiteral("Пусто"));
        QCOMPARE(box.items().size(), 1);
        QVERIFY(!bare->state().isValid());
        QCOMPARE(asserts.conditions(), QStringList{QStringLiteral("0")});
        asserts.clear();
        bare->setState(5);
        QCOMPARE(asserts.conditions(), QStringList{QStringLiteral("0")});
    }

    void itemVisibility()
    {
        QFilterBox box(QStringLiteral("Фильтр"));
        BareItem *item = new BareItem(&box, QStringLiteral("Пусто"));
        QVERIFY(!item->isVisible()); // no widgets

        QLabel *a = new QLabel(&box);
        QLabel *b = new QLabel(&box);
        QLabel *c = new QLabel(&box);
        item->addWidget(a);
        item->addWidget(b);
        QVERIFY(item->isVisible()); // the box itself is not on screen
        b->hide();
        QVERIFY(!item->isVisible()); // as many hidden as shown
        item->addWidget(c);
        QVERIFY(item->isVisible());
        item->setVisible(false);
        QVERIFY(a->isHidden() && b->isHidden() && c->isHidden());
        QVERIFY(!item->isVisible());
        item->setEnabled(false);
        QVERIFY(!a->isEnabled() && !c->isEnabled());
    }

private:
    TempSettings m_settings;
};

QTEST_MAIN(TestFilterBox)
#include "tst_filterbox.moc"
