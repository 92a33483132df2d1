/*
 * Checks the hint behaviour of QSmartLineEdit and QSmartTextEdit. While a field is empty,
 * unfocused and enabled, its hint is shown as its own italic text; value() never includes it;
 * focusing clears it, and leaving an empty field brings it back. FocusBench supplies a shown,
 * active window in which a second line edit holds focus first, so focus changes are real and the
 * gotFocus and leftFocus signals can be counted. ModalRecorder captures the validation box that
 * checkValue and showValidationWarning request, including its parent, title and text, and the
 * tests check that the field receives focus afterwards.
 */
#include "guiTools/smartlineedit.h"
#include "guiTools/smarttextedit.h"

#include "fixtures/modalrecorder.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

// A shown, active window with the widget under test and a second input that
// holds the focus at the start.
struct FocusBench {
    QWidget window;
    QLineEdit *other;

    // other is created before the layout exists, so it is added to the layout explicitly on the
    // next lines.
    FocusBench() : other(new QLineEdit(&window))
    {
        new QVBoxLayout(&window);
        window.layout()->addWidget(other);
    }
    void add(QWidget *w) { window.layout()->addWidget(w); }
    // Waits up to 30 s for activation and then for the second edit to take focus; false tells the
    // caller's QVERIFY that the window system did not cooperate.
    bool start()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window, 30000))
            return false;
        other->setFocus();
        return QTest::qWaitFor([this] { return other->hasFocus(); }, 30000);
    }
};

class TestSmartEdits : public QObject {
    Q_OBJECT
private slots:
    void lineHintFollowsFocus()
    {
        FocusBench b;
        auto *e = new QSmartLineEdit;
        b.add(e);
        QVERIFY(b.start());
        QSignalSpy got(e, &QSmartLineEdit::gotFocus);
        QSignalSpy left(e, &QSmartLineEdit::leftFocus);

        // The hint is set while the field is unfocused, so it shows as italic text at once while
        // value() stays empty.
        e->setHint(QStringLiteral("подсказка"));
        QCOMPARE(e->text(), QStringLiteral("подсказка"));
        QVERIFY(e->font().italic());
        QVERIFY(e->value().isEmpty());

        e->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(e->hasFocus(), 30000);
        QCOMPARE(got.count(), 1);
        QVERIFY(e->text().isEmpty());
        QVERIFY(!e->font().italic());

        // Typing and erasing while focused never brings the hint back.
        QTest::keyClicks(e, QStringLiteral("ab"));
        QCOMPARE(e->value(), QStringLiteral("ab"));
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Backspace);
        QVERIFY(e->text().isEmpty());
        QVERIFY(!e->isHintShown());

        b.other->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(!e->hasFocus(), 30000);
        QCOMPARE(left.count(), 1);
        QVERIFY(e->isHintShown());
        QCOMPARE(e->text(), QStringLiteral("подсказка"));

        // A caller clearing an unfocused field gets the hint back; content
        // set from outside replaces the hint.
        e->setValue(QStringLiteral("x"));
        QCOMPARE(e->value(), QStringLiteral("x"));
        QVERIFY(!e->font().italic());
        e->setText(QString());
        QVERIFY(e->isHintShown());
        e->setText(QStringLiteral("y"));
        QVERIFY(!e->isHintShown());
        QCOMPARE(e->value(), QStringLiteral("y"));
    }

    void passwordHintIsReadable()
    {
        FocusBench b;
        auto *e = new QSmartLineEdit;
        b.add(e);
        QVERIFY(b.start());
        e->setEchoMode(QLineEdit::Password);
        e->setHint(QStringLiteral("пароль"));
        // The hint shows as readable text although the field is in password mode, while echoMode()
        // still reports Password.
        QCOMPARE(e->displayText(), QStringLiteral("пароль"));
        QCOMPARE(e->echoMode(), QLineEdit::Password);

        e->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(e->hasFocus(), 30000);
        // The qualified call reads QLineEdit's own mode, which is Password again once the field
        // has focus.
        QCOMPARE(e->QLineEdit::echoMode(), QLineEdit::Password);
        QTest::keyClicks(e, QStringLiteral("secret"));
        QVERIFY(e->displayText() != QStringLiteral("secret"));

        b.other->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(!e->hasFocus(), 30000);
        QCOMPARE(e->value(), QStringLiteral("secret"));
        // After focus leaves, the typed text stays masked while value() returns it in clear.
        QVERIFY(e->displayText() != QStringLiteral("secret"));
    }

    void disabledFieldShowsNoHint()
    {
        QSmartLineEdit e;
        e.setHint(QStringLiteral("h"));
        QVERIFY(e.isHintShown());
        e.setEnabled(false);
        // Disabling removes the shown hint and leaves the text empty; enabling restores it.
        QVERIFY(!e.isHintShown());
        QVERIFY(e.text().isEmpty());
        e.setEnabled(true);
        QVERIFY(e.isHintShown());
        QCOMPARE(e.text(), QStringLiteral("h"));

        // Emptying a disabled field drops its old content too.
        e.setValue(QStringLiteral("old"));
        e.setEnabled(false);
        // Emptying a disabled field clears the stored "old" as well as the text.
        e.setValue(QString());
        QVERIFY(e.value().isEmpty());
        QVERIFY(e.text().isEmpty());
    }

    void lineCheckValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hinted");
        QTest::addColumn<bool>("withValidator"); // integers 10 to 99
        QTest::addColumn<bool>("emptyAllowed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("message"); // empty: the check passes

        const QString fill = QStringLiteral("Необходимо заполнить поле");
        const QString invalid = QStringLiteral("Поле содержит некорректный символ, превышает допустимую длину "
                                               "или содержит недопустимое значение");
        const QString intermediate = QStringLiteral("Поле не заполнено, заполнено не до конца или содержит "
                                                    "недопустимое значение");
        QTest::newRow("empty required") << "" << false << false << false << true << fill;
        QTest::newRow("hint only counts as empty") << "" << true << false << false << true << fill;
        QTest::newRow("empty allowed") << "" << true << false << true << true << "";
        QTest::newRow("disabled empty required") << "" << false << false << false << false << "";
        QTest::newRow("empty with validator") << "" << false << true << false << true << fill;
        QTest::newRow("no validator") << "abc" << false << false << false << true << "";
        // With the 10..99 validator, "5" is an incomplete input and gets the intermediate text,
        // "150" and "abc" are invalid, and "50" passes. A disabled empty field passes, but a
        // disabled field with a bad value still fails.
        QTest::newRow("intermediate") << "5" << false << true << false << true << intermediate;
        QTest::newRow("invalid") << "abc" << false << true << false << true << invalid;
        QTest::newRow("out of range") << "150" << false << true << false << true << invalid;
        QTest::newRow("acceptable") << "50" << false << true << false << true << "";
        QTest::newRow("disabled with bad value") << "5" << false << true << false << false << intermediate;
    }

    void lineCheckValue()
    {
        QFETCH(QString, text);
        QFETCH(bool, hinted);
        QFETCH(bool, withValidator);
        QFETCH(bool, emptyAllowed);
        QFETCH(bool, enabled);
        QFETCH(QString, message);

        FocusBench b;
        auto *e = new QSmartLineEdit;
        b.add(e);
        if (hinted)
            e->setHint(QStringLiteral("подсказка"));
        // The value is set before the validator is attached, so even text the validator would
        // reject reaches the field.
        e->setValue(text);
        if (withValidator)
            e->setValidator(new QIntValidator(10, 99, e));
        e->setEnabled(enabled);
        QVERIFY(b.start());

        ModalRecorder boxes;
        // checkValue returns true exactly when the row expects no message.
        QCOMPARE(e->checkValue(emptyAllowed), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(boxes.requests.isEmpty());
            return;
        }
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Валидация"));
        QCOMPARE(boxes.lastText(), message);
        // The box belongs to the field itself, and the field receives focus afterwards only when
        // enabled.
        QCOMPARE(boxes.requests.last().parent, e);
        if (enabled)
            QTRY_VERIFY_WITH_TIMEOUT(e->hasFocus(), 30000);
        QCOMPARE(e->value(), text); // the field keeps its content
    }

    void warningDefaultText()
    {
        FocusBench b;
        QVERIFY(b.start());
        ModalRecorder boxes;
        QLineEdit *target = new QLineEdit;
        b.add(target);
        // With no text given, the default wording is shown and the target line edit receives
        // focus.
        showValidationWarning(target);
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Валидация"));
        QCOMPARE(boxes.lastText(), QStringLiteral("Поле заполнено неверно"));
        QTRY_VERIFY_WITH_TIMEOUT(target->hasFocus(), 30000);
    }

    void textEditHint()
    {
        FocusBench b;
        auto *e = new QSmartTextEdit;
        b.add(e);
        QVERIFY(b.start());
        QSignalSpy got(e, &QSmartTextEdit::gotFocus);

        // Markup in the hint takes effect.
        e->setHint(QStringLiteral("<b>Описание</b>"));
        QVERIFY(e->isHintShown());
        QCOMPARE(e->toPlainText(), QStringLiteral("Описание"));
        QVERIFY(e->value().isEmpty());
        QVERIFY(e->htmlValue().isEmpty());

        ModalRecorder boxes;
        // Without an argument, an empty hinted field fails. The check focuses it, which fires
        // gotFocus once and clears the hint.
        QVERIFY(!e->checkValue());
        QCOMPARE(boxes.lastText(), QStringLiteral("Необходимо заполнить поле"));
        QTRY_VERIFY_WITH_TIMEOUT(e->hasFocus(), 30000);
        QCOMPARE(got.count(), 1);
        QVERIFY(!e->isHintShown());
        QVERIFY(e->toPlainText().isEmpty());

        b.other->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(e->isHintShown(), 30000);

        e->setPlainValue(QStringLiteral("текст"));
        QCOMPARE(e->value(), QStringLiteral("текст"));
        QVERIFY(e->checkValue());
        // Setting an empty plain value while unfocused shows the hint again.
        e->setPlainValue(QString());
        QVERIFY(e->isHintShown());

        e->setEnabled(false);
        // A disabled field passes even when empty, and no second box is requested.
        QVERIFY(e->checkValue());
        QCOMPARE(boxes.requests.size(), 1);
    }
};

QTEST_MAIN(TestSmartEdits)
#include "tst_smartedits.moc"
