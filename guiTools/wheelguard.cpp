#include "guiTools/wheelguard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWheelEvent>
#include <QWidget>

namespace {

const char kGuarded[] = "wheelGuarded";
// Set on an editor while it holds a focus the user gave it.
const char kChosen[] = "wheelChosen";

bool isEditor(const QWidget *w)
{
    return qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w);
}

// The editor that a wheel reaching the widget is meant for: the widget itself
// or the editor it is part of (the line edit of a spin box or of an editable
// combo). None for a widget in a scroll area of its own (the list of an open
// combo) or in a window of its own.
QWidget *editorOf(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (isEditor(w))
            return w;
        if (w->isWindow() || qobject_cast<QAbstractScrollArea *>(w))
            return nullptr;
    }
    return nullptr;
}

bool hasFocusWithin(const QWidget *editor)
{
    if (editor->hasFocus())
        return true;
    const QWidget *f = QApplication::focusWidget();
    return f && editor->isAncestorOf(f);
}

// A window that opens or comes back gives its focus to an editor by itself
// (a dialog to its first one), and an open list hands it back to its combo:
// that is not the user's choice of editor and changes nothing of it. Any
// other focus (a click, the Tab key, the program's own setFocus) is.
bool focusOfTheWindow(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// An editor keeps the focus it takes by the keyboard and by a click; the
// wheel gives it none, or the next step of the wheel would change its value.
void dropWheelFocus(QWidget *w)
{
    if (isEditor(w) && w->focusPolicy() == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
}

} // namespace

WheelGuard::WheelGuard(QObject *parent) : QObject(parent) {}

void WheelGuard::guard(QWidget *area)
{
    static QPointer<WheelGuard> filter;
    if (!filter && qApp) {
        filter = new WheelGuard(qApp);
        qApp->installEventFilter(filter);
    }
    area->setProperty(kGuarded, true);
    // The editors already there; those that come later lose the wheel focus
    // when they are shown.
    dropWheelFocus(area);
    for (QWidget *w : area->findChildren<QWidget *>())
        dropWheelFocus(w);
}

bool WheelGuard::isGuarded(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (w->property(kGuarded).toBool())
            return true;
    }
    return false;
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Wheel && type != QEvent::Show && type != QEvent::FocusIn && type != QEvent::FocusOut
         && type != QEvent::MouseButtonPress && type != QEvent::KeyPress)
        || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (type == QEvent::Show) {
        if (isEditor(w) && isGuarded(w))
            dropWheelFocus(w);
        return false;
    }
    if (type != QEvent::Wheel) {
        QWidget *editor = editorOf(w);
        if (!editor || !isGuarded(editor))
            return false;
        // A click into an editor or a key typed into it chooses it too, also
        // when it had the focus already.
        if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress)
            editor->setProperty(kChosen, true);
        else if (!focusOfTheWindow(static_cast<QFocusEvent *>(event)->reason()))
            editor->setProperty(kChosen, type == QEvent::FocusIn);
        return false;
    }
    if (m_passing)
        return false;
    QWidget *editor = editorOf(w);
    if (!editor || !isGuarded(editor) || (hasFocusWithin(editor) && editor->property(kChosen).toBool()))
        return false;
    passOn(w, editor, event);
    // The editor and the widgets under it have had the wheel.
    event->accept();
    return true;
}

void WheelGuard::passOn(QWidget *receiver, QWidget *editor, QEvent *event)
{
    const auto *wheel = static_cast<const QWheelEvent *>(event);
    QScopedValueRollback<bool> passing(m_passing, true);
    QPointF pos = wheel->position() + QPointF(receiver->mapTo(editor, QPoint(0, 0)));
    // As the application hands on a wheel that a widget leaves: up to the
    // window, stopping at a widget that keeps the mouse to itself.
    QPointer<QWidget> w = editor;
    while (w && !w->isWindow()) {
        pos += QPointF(w->pos());
        w = w->parentWidget();
        if (!w)
            break;
        QWheelEvent passed(pos, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                           wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
        passed.setTimestamp(wheel->timestamp());
        passed.ignore();
        if (QCoreApplication::sendEvent(w, &passed) && passed.isAccepted())
            break;
        if (w && w->testAttribute(Qt::WA_NoMousePropagation))
            break;
    }
}
