/*
 * Implements a line edit that shows an italic hint in place of empty content while it has no
 * focus. The hint is written as the widget's real text with m_hintShown set, and value() masks it.
 * setTextSilently swaps the text without reaching onTextReallyChanged, which treats every other
 * textChanged as a real edit that ends the hint state. Focus, enable changes, setHint and setValue
 * decide when the hint appears. The caller's echo mode is kept in m_echoMode and applied only
 * while no hint is shown.
 */
#include "guiTools/smartlineedit.h"

#include "guiTools/modalboxes.h"

#include <QEvent>
#include <QValidator>

void showValidationWarning(QWidget *w, const QString &text)
{
    ModalBoxes::warning(w, QStringLiteral("Валидация"),
                        text.isEmpty() ? QStringLiteral("Поле заполнено неверно") : text);
    if (w)
        w->setFocus(Qt::OtherFocusReason);
}

void setFontItalic(QWidget *w, bool on)
{
    QFont f = w->font();
    f.setStyle(on ? QFont::StyleItalic : QFont::StyleNormal);
    w->setFont(f);
}

QSmartLineEdit::QSmartLineEdit(QWidget *parent)
    : QLineEdit(parent), m_hintShown(false), m_echoMode(QLineEdit::Normal)
{
    // Every textChanged reaches the slot, the caller's own setText included.
    connect(this, &QLineEdit::textChanged, this, &QSmartLineEdit::onTextReallyChanged);
}

void QSmartLineEdit::setHint(const QString &text)
{
    m_hint = text;
    // A hint on display is replaced by the new one (or goes with an empty one).
    if (m_hintShown)
        hideHint();
    // Shows the new hint at once when the field is empty and has no focus.
    onTextReallyChanged();
}

QString QSmartLineEdit::value() const
{
    return m_hintShown ? QString() : text();
}

void QSmartLineEdit::setValue(const QString &text)
{
    if (m_hint.isEmpty()) {
        // With no hint, the slot run by setText finds nothing to show, because showHint returns on
        // an empty hint.
        setText(text);
    } else if (!text.isEmpty()) {
        hideHint();
        setText(text);
    } else {
        // The old content goes in any case, also where no hint may be shown
        // (a disabled or focused field).
        hideHint();
        if (!hasFocus())
            showHint();
    }
}

void QSmartLineEdit::setEchoMode(QLineEdit::EchoMode mode)
{
    m_echoMode = mode;
    if (!m_hintShown)
        QLineEdit::setEchoMode(mode);
}

bool QSmartLineEdit::checkValue(bool emptyAllowed)
{
    const QString v = value();
    // A disabled, empty field passes even when emptyAllowed is false.
    if (!isEnabled() && v.isEmpty())
        return true;
    if (!v.isEmpty()) {
        const QValidator *val = validator();
        if (!val)
            return true;
        // validate may change the string and the position, so it gets a copy and the field's text
        // stays as it is.
        QString copy = v;
        int pos = 0;
        switch (val->validate(copy, pos)) {
        case QValidator::Invalid:
            showValidationWarning(this, QStringLiteral("Поле содержит некорректный символ, превышает допустимую "
                                                       "длину или содержит недопустимое значение"));
            return false;
        case QValidator::Intermediate:
            showValidationWarning(this, QStringLiteral("Поле не заполнено, заполнено не до конца или содержит "
                                                       "недопустимое значение"));
            return false;
        case QValidator::Acceptable:
            return true;
        }
        return true;
    }
    if (emptyAllowed)
        return true;
    showValidationWarning(this, QStringLiteral("Необходимо заполнить поле"));
    return false;
}

void QSmartLineEdit::showHint()
{
    if (m_hint.isEmpty() || !isEnabled())
        return;
    m_hintShown = true;
    setFontItalic(this, true);
    // Written silently, or the slot would take the hint for user text and clear m_hintShown.
    setTextSilently(m_hint);
    // Keeps the hint readable when the content is in Password mode.
    QLineEdit::setEchoMode(QLineEdit::Normal);
}

void QSmartLineEdit::hideHint()
{
    m_hintShown = false;
    setFontItalic(this, false);
    setTextSilently(QString());
    QLineEdit::setEchoMode(m_echoMode);
}

void QSmartLineEdit::setTextSilently(const QString &text)
{
    disconnect(this, &QLineEdit::textChanged, this, &QSmartLineEdit::onTextReallyChanged);
    setText(text);
    connect(this, &QLineEdit::textChanged, this, &QSmartLineEdit::onTextReallyChanged);
}

void QSmartLineEdit::onTextReallyChanged()
{
    // A real change replaces a shown hint (a caller's plain setText).
    if (m_hintShown) {
        // The caller's setText has already replaced the hint text, so only the italic font and the
        // echo mode are restored.
        m_hintShown = false;
        setFontItalic(this, false);
        QLineEdit::setEchoMode(m_echoMode);
    }
    // A focused field never gets a hint, so typing starts on an empty field.
    if (hasFocus())
        return;
    if (text().isEmpty())
        showHint();
}

void QSmartLineEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (m_hintShown)
        hideHint();
    // gotFocus is emitted after the hint is gone, so handlers see the real content.
    emit gotFocus();
}

void QSmartLineEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (value().isEmpty())
        showHint();
    emit leftFocus();
}

void QSmartLineEdit::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    if (e->type() != QEvent::EnabledChange)
        return;
    // Enabling an empty field shows the hint; disabling hides it, since showHint refuses disabled
    // widgets.
    if (value().isEmpty()) {
        if (isEnabled())
            showHint();
        else
            hideHint();
    }
}
