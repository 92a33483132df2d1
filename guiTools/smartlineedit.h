#ifndef GUITOOLS_SMARTLINEEDIT_H
#define GUITOOLS_SMARTLINEEDIT_H

#include <QLineEdit>

// Warning box titled "Валидация" with the text ("Поле заполнено неверно" when
// empty), then the keyboard focus goes to the widget.
void showValidationWarning(QWidget *w, const QString &text = QString());
// Switches the style of the widget's font between italic and normal.
void setFontItalic(QWidget *w, bool on);

// One-line input that shows a hint in italics in place of an empty content
// while it has no focus. Callers read and write the content through value()
// and setValue(), which never see the hint.
class QSmartLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit QSmartLineEdit(QWidget *parent = nullptr);

    void setHint(const QString &text);
    QString hint() const { return m_hint; }
    bool isHintShown() const { return m_hintShown; }

    QString value() const;
    void setValue(const QString &text);

    // Echo mode of the real content; a shown hint is always readable.
    void setEchoMode(QLineEdit::EchoMode mode);
    QLineEdit::EchoMode echoMode() const { return m_echoMode; }

    bool checkValue(bool emptyAllowed = false);

    void showHint();
    void hideHint();
    void setTextSilently(const QString &text);

signals:
    void gotFocus();
    void leftFocus();

public slots:
    void onTextReallyChanged();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    QString m_hint;
    bool m_hintShown;
    QLineEdit::EchoMode m_echoMode;
};

#endif
