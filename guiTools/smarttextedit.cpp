/*
 * Shows the hint by writing it as grey italic HTML into the document itself, with m_hintShown
 * marking that the current text is the hint and not content, so value() and htmlValue() return
 * empty while it is set. The hint goes in through setHtmlSilently, which keeps textChanged from
 * reaching onTextReallyChanged; any other change clears the flag and, when the field is empty and
 * unfocused, brings the hint back. Focus in removes the hint, focus out restores it.
 */
#include "guiTools/smarttextedit.h"

#include "guiTools/smartlineedit.h"

QSmartTextEdit::QSmartTextEdit(QWidget *parent) : QTextEdit(parent), m_hintShown(false)
{
    setTabChangesFocus(true);
    connect(this, &QTextEdit::textChanged, this, &QSmartTextEdit::onTextReallyChanged);
}

void QSmartTextEdit::setHint(const QString &text)
{
    m_hint = text;
    if (m_hintShown)
        hideHint();
    // Re-evaluates at once, so a new hint appears on an empty unfocused field without waiting for
    // a focus change.
    onTextReallyChanged();
}

QString QSmartTextEdit::value() const
{
    return m_hintShown ? QString() : toPlainText();
}

QString QSmartTextEdit::htmlValue() const
{
    return m_hintShown ? QString() : toHtml();
}

void QSmartTextEdit::setHtmlValue(const QString &html)
{
    hideHint();
    setHtml(html);
}

void QSmartTextEdit::setPlainValue(const QString &text)
{
    hideHint();
    setPlainText(text);
}

bool QSmartTextEdit::checkValue()
{
    // A disabled field always passes, empty or not.
    if (!isEnabled() || !value().isEmpty())
        return true;
    showValidationWarning(this, QStringLiteral("Необходимо заполнить поле"));
    return false;
}

void QSmartTextEdit::showHint()
{
    m_hintShown = true;
    setHtmlSilently(QStringLiteral("<font color=gray><i>") + m_hint + QStringLiteral("</i></font>"));
}

void QSmartTextEdit::hideHint()
{
    m_hintShown = false;
    setHtmlSilently(QString());
}

void QSmartTextEdit::setHtmlSilently(const QString &html)
{
    // Without the disconnect, setHtml would fire onTextReallyChanged, which clears m_hintShown
    // right after showHint set it.
    disconnect(this, &QTextEdit::textChanged, this, &QSmartTextEdit::onTextReallyChanged);
    setHtml(html);
    connect(this, &QTextEdit::textChanged, this, &QSmartTextEdit::onTextReallyChanged);
}

void QSmartTextEdit::onTextReallyChanged()
{
    // A real change replaces a shown hint (a caller's plain setText).
    m_hintShown = false;
    // While focused, an empty field stays empty so the user can type into it.
    if (hasFocus())
        return;
    if (toPlainText().isEmpty() && !m_hint.isEmpty())
        showHint();
}

void QSmartTextEdit::focusInEvent(QFocusEvent *e)
{
    QTextEdit::focusInEvent(e);
    if (m_hintShown)
        hideHint();
    emit gotFocus();
}

void QSmartTextEdit::focusOutEvent(QFocusEvent *e)
{
    QTextEdit::focusOutEvent(e);
    if (value().isEmpty() && !m_hint.isEmpty())
        showHint();
    emit leftFocus();
}
