#include "guiTools/wheelguard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWheelEvent>
#include <QWidget>

namespace {

const char kGuarded[] = "wheelGuarded";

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
    if ((type != QEvent::Wheel && type != QEvent::Show) || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (type == QEvent::Show) {
        if (isEditor(w) && isGuarded(w))
            dropWheelFocus(w);
        return false;
    }
    if (m_passing)
        return false;
    QWidget *editor = editorOf(w);
    if (!editor || hasFocusWithin(editor) || !isGuarded(editor))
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
