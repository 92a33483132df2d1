#ifndef GUITOOLS_WHEELGUARD_H
#define GUITOOLS_WHEELGUARD_H

#include <QObject>

class QWidget;

// Keeps the mouse wheel off the values of combo and spin boxes (date and time
// editors and all subclasses included) that the user has not clicked into.
// Inside a guarded widget the wheel over such an editor without the keyboard
// focus goes on to the widgets under the editor, as it would over a label, so
// that the scroll area around them scrolls; the editor's value stays. An
// editor with the focus takes the wheel as usual, and the wheel alone never
// gives an editor the focus (its focus policy loses the wheel). The focus a
// window gives by itself, as a dialog gives it to its first editor when it
// opens, does not count: the user has not chosen that editor.
//
// One filter on the application does it for every guarded widget, so editors
// are guarded wherever and whenever they come into one: boxes built later or
// rebuilt need nothing of their own.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    // Guards the editors inside the widget for the widget's lifetime; the
    // first call installs the filter on the application.
    static void guard(QWidget *area);
    // Whether the widget lies inside (or is) a guarded widget.
    static bool isGuarded(const QWidget *w);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelGuard(QObject *parent);

    // Hands the wheel that reached the editor on to the editor's ancestors,
    // nearest first, until one takes it.
    void passOn(QWidget *receiver, QWidget *editor, QEvent *event);

    bool m_passing = false;
};

#endif
