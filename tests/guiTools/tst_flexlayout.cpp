/*
 * Checks FlexLayout, a grid whose rows hold an optional label in column 0, the input in column 1
 * and an optional companion in column 2. The layout keeps track of each input's label and
 * companion: setVisibility hides or shows all of them together, and updateLabelState sets the
 * labels' enabled state to match their inputs. The tests cover label creation and buddies,
 * vertical size policies, grouped visibility, labels following the enabled state only when asked,
 * and adding an input a second time, which replaces what was recorded for it.
 */
#include "guiTools/flexlayout.h"
#include "guiTools/smallclasses.h"

#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QtTest>

class TestFlexLayout : public QObject {
    Q_OBJECT
private slots:
    void rowsAndCompanions()
    {
        QWidget form;
        FlexLayout *l = new FlexLayout;
        form.setLayout(l);
        QLineEdit *name = new QLineEdit;
        QLineEdit *speed = new QLineEdit;
        QLineEdit *plain = new QLineEdit;
        l->addRow(QStringLiteral("&Имя"), name, QStringLiteral("символов"));
        l->addRow(QStringLiteral("Скорость"), speed);
        l->addRow(QString(), plain);
        form.show();

        // Finds the row holding the input and returns the label in column 0 of that row, or null
        // if there is none.
        auto labelOf = [l](QWidget *input) {
            const int idx = l->indexOf(input);
            int row, col, rs, cs;
            l->getItemPosition(idx, &row, &col, &rs, &cs);
            QLayoutItem *item = l->itemAtPosition(row, 0);
            return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
        };
        QLabel *nameLabel = labelOf(name);
        QVERIFY(nameLabel);
        QCOMPARE(nameLabel->buddy(), name);
        QVERIFY(!labelOf(plain)); // an empty text makes no label

        int row, col, rs, cs;
        l->getItemPosition(l->indexOf(name), &row, &col, &rs, &cs);
        QCOMPARE(col, 1);
        // A companion given as text becomes a QLabel in column 2 of the input's row.
        QLabel *extra = qobject_cast<QLabel *>(l->itemAtPosition(row, 2)->widget());
        QVERIFY(extra);
        QCOMPARE(extra->text(), QStringLiteral("символов"));
        // An input with an extra widget does not grow in height.
        QCOMPARE(name->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
        QCOMPARE(speed->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

        // Only the widgets of this row are hidden; the labels of other rows stay visible.
        l->setVisibility(name, false);
        QVERIFY(name->isHidden() && nameLabel->isHidden() && extra->isHidden());
        QVERIFY(!labelOf(speed)->isHidden());
        l->setVisibility(name, true);
        QVERIFY(!name->isHidden() && !nameLabel->isHidden() && !extra->isHidden());

        // A row without a label hides just its input.
        l->setVisibility(plain, false);
        QVERIFY(plain->isHidden());
    }

    void labelsFollowEnabledState()
    {
        QWidget form;
        FlexLayout *l = new FlexLayout;
        form.setLayout(l);
        SmartLabel *label = new SmartLabel(QStringLiteral("Адрес"));
        QLineEdit *input = new QLineEdit;
        l->addRow(label, input);
        QLabel *layoutLabel = new QLabel(QStringLiteral("Порт"));
        QHBoxLayout *inner = new QHBoxLayout;
        QLineEdit *innerInput = new QLineEdit;
        inner->addWidget(innerInput);
        l->addLayoutRow(layoutLabel, inner);

        input->setEnabled(false);
        innerInput->setEnabled(false);
        QVERIFY(label->isEnabled()); // nothing follows on its own
        // Labels change only when this is called; disabling an input alone changes nothing.
        l->updateLabelState();
        QVERIFY(!label->isEnabled());
        QVERIFY(layoutLabel->isEnabled()); // a layout row's label is not remembered

        input->setEnabled(true);
        l->updateLabelState();
        QVERIFY(label->isEnabled());
    }

    void readdingReplacesCompanions()
    {
        QWidget form;
        FlexLayout *l = new FlexLayout;
        form.setLayout(l);
        QLineEdit *input = new QLineEdit;
        QLabel *first = new QLabel(QStringLiteral("первая"));
        QLabel *extra = new QLabel(QStringLiteral("ед."));
        QLabel *second = new QLabel(QStringLiteral("вторая"));
        l->addRow(first, input, extra);
        // Adding the input again replaces both its label and its companion, so later visibility
        // changes reach only the second label.
        l->addRow(second, input);
        form.show();

        l->setVisibility(input, false);
        QVERIFY(second->isHidden());
        QVERIFY(!first->isHidden());
        QVERIFY(!extra->isHidden());
    }
};

QTEST_MAIN(TestFlexLayout)
#include "tst_flexlayout.moc"
