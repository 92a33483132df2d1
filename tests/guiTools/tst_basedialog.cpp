/*
 * Exercises the QBaseDialog helpers: the OK/Cancel and Close button rows, the overridable onOk
 * hook and tool bar creation. AddressDlg is a typical subclass whose onOk validates two
 * QSmartLineEdit fields in order and accepts only when both pass, and the data-driven test drives
 * it through a real mouse click on the OK button. Message boxes raised during a click are caught
 * by a ModalRecorder, so the tests can read their title and text. The other tests check the
 * stretch factors of the button rows and that Cancel or Close reject the dialog.
 */
#include "guiTools/basedialog.h"
#include "guiTools/flexlayout.h"
#include "guiTools/smartfunctions.h"
#include "guiTools/smartlineedit.h"

#include "fixtures/modalrecorder.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The usual concrete dialog: two inputs checked in order, the results taken
// over only when both pass.
class AddressDlg : public QBaseDialog {
public:
    AddressDlg()
    {
        m_name = new QSmartLineEdit;
        m_number = new QSmartLineEdit;
        // The validator admits integers from 1 to 239, so the "300" row fails the number check
        // while "17" and "5" pass it.
        m_number->setValidator(new QIntValidator(1, 239, m_number));
        FlexLayout *form = new FlexLayout;
        form->addRow(QStringLiteral("Имя"), m_name);
        form->addRow(QStringLiteral("Адрес"), m_number);
        QVBoxLayout *top = new QVBoxLayout(this);
        top->addLayout(form);
        top->addLayout(addOkCancelButtons());
    }

    void onOk() override
    {
        // The || short-circuits, so when the name fails the number is never checked and at most
        // one validation message is shown per click.
        if (!m_name->checkValue() || !m_number->checkValue())
            return;
        // The result is built only after both checks pass; on failure m_result stays empty, which
        // the test asserts.
        m_result = m_name->value() + QLatin1Char('/') + m_number->value();
        accept();
    }

    QSmartLineEdit *m_name;
    QSmartLineEdit *m_number;
    QString m_result;
};

// Shows the widget and waits up to 30 s for it to become the active window; okChecksInputs needs
// this because it asserts which field ends up with keyboard focus.
bool showActive(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w, 30000);
}

} // namespace

class TestBaseDialog : public QObject {
    Q_OBJECT
private slots:
    void okChecksInputs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message"); // empty: accepted
        // 0 and 1 pick the field expected to take focus; the valid row uses -1 and returns before
        // the focus check.
        QTest::addColumn<int>("badField");    // 0 name, 1 number

        QTest::newRow("empty name") << "" << "5" << "Необходимо заполнить поле" << 0;
        QTest::newRow("number out of range")
            << "Котельная" << "300"
            << "Поле не заполнено, заполнено не до конца или содержит недопустимое значение" << 1;
        QTest::newRow("valid") << "Котельная" << "17" << "" << -1;
    }

    void okChecksInputs()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(int, badField);

        AddressDlg dlg;
        dlg.m_name->setValue(name);
        dlg.m_number->setValue(number);
        QVERIFY(showActive(&dlg));
        // The spy shows that a failed check does not close the dialog with any result, not only
        // that it stays visible.
        QSignalSpy finished(&dlg, &QDialog::finished);

        ModalRecorder boxes;
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        if (message.isEmpty()) {
            QVERIFY(boxes.requests.isEmpty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.m_result, name + QLatin1Char('/') + number);
            return;
        }
        QCOMPARE(boxes.requests.size(), 1); // stops at the first failure
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Валидация"));
        QCOMPARE(boxes.lastText(), message);
        QVERIFY(dlg.isVisible());
        QCOMPARE(finished.count(), 0);
        QVERIFY(dlg.m_result.isEmpty());
        QWidget *bad = badField == 0 ? static_cast<QWidget *>(dlg.m_name) : dlg.m_number;
        // Focus is polled rather than read once, with the same 30 s limit as showActive.
        QTRY_VERIFY_WITH_TIMEOUT(bad->hasFocus(), 30000);
    }

    void cancelAndBaseOk()
    {
        QBaseDialog dlg;
        QVBoxLayout *top = new QVBoxLayout(&dlg);
        QHBoxLayout *row = dlg.addOkCancelButtons();
        top->addLayout(row);
        QCOMPARE(dlg.okButton()->text(), QStringLiteral("OK"));
        QCOMPARE(dlg.cancelButton()->text(), QStringLiteral("Отмена"));
        // Buttons in the middle: stretch 5, OK, stretch 1, Cancel, stretch 5.
        QCOMPARE(row->count(), 5);
        QCOMPARE(row->itemAt(1)->widget(), dlg.okButton());
        QCOMPARE(row->itemAt(3)->widget(), dlg.cancelButton());
        QCOMPARE(row->stretch(0), 5);
        // The OK button's own item also has stretch 1, so stretch(1) and stretch(2) both read 1.
        QCOMPARE(row->stretch(1), 1);
        QCOMPARE(row->stretch(2), 1);
        QCOMPARE(row->stretch(4), 5);

        dlg.show();
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QVERIFY(dlg.isVisible()); // the base onOk does nothing
        QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void closeRow()
    {
        QBaseDialog dlg;
        QHBoxLayout *row = dlg.addCloseButton();
        QVBoxLayout *top = new QVBoxLayout(&dlg);
        top->addLayout(row);
        // The close row creates no OK button; its single button is reported through cancelButton.
        QVERIFY(!dlg.okButton());
        QCOMPARE(dlg.cancelButton()->text(), QStringLiteral("Закрыть"));
        // The close row holds stretch 10, the button with stretch 1, and stretch 10.
        QCOMPARE(row->stretch(0), 10);
        QCOMPARE(row->stretch(1), 1);
        QCOMPARE(row->stretch(2), 10);
        dlg.show();
        // The result is set to Accepted first, so the check below shows that Close actively sets
        // Rejected instead of leaving the old result.
        dlg.setResult(QDialog::Accepted);
        QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void toolBar()
    {
        QBaseDialog dlg;
        QAction *withSlot = nullptr;
        QAction *withoutSlot = nullptr;
        // The member form parents the tool bar to the dialog and connects the action to the named
        // slot, so triggering it runs onCancel and rejects the dialog.
        QToolBar *active = dlg.createToolBar(QString(), QStringLiteral("Закрыть"), SLOT(onCancel()), &withSlot, 24);
        // The free function given no slot leaves the action's tool button disabled, as checked
        // below.
        QToolBar *idle = createToolBar(&dlg, QString(), QStringLiteral("Нет"), nullptr, &withoutSlot, 16);
        QVERIFY(withSlot && withoutSlot);
        QCOMPARE(active->parent(), &dlg);
        QCOMPARE(active->iconSize(), QSize(24, 24));
        QCOMPARE(active->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(withSlot->text(), QStringLiteral("Закрыть"));
        QVERIFY(active->widgetForAction(withSlot)->isEnabled());
        QVERIFY(!idle->widgetForAction(withoutSlot)->isEnabled());

        dlg.show();
        withSlot->trigger();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestBaseDialog)
#include "tst_basedialog.moc"
