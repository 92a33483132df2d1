#ifndef TAVROPLUS_CLOSEREQUESTFILTER_H
#define TAVROPLUS_CLOSEREQUESTFILTER_H

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

// Qt drops the window manager's close request for a window that a modal
// window blocks. While a device operation (a connect, a group operation, a
// device removal) shows its modal progress window, the close button of the
// main window would thus be lost. This filter notices that request among the
// X11 events and holds it until the operation has ended: once no modal
// window is left (the operation's own dialogs and boxes included), the
// window gets a close() of its own, and its closing rules apply as for any
// close. So the operation runs to its end as if nobody had asked, and no
// device is disconnected under it. A request that finds the window already
// closed is dropped. Elsewhere (no X11) the filter does nothing.
class CloseRequestFilter : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Installs itself for window, whose child it becomes.
    explicit CloseRequestFilter(QWidget *window);

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

    // A close request is held for the end of the running operation.
    bool isHolding() const;

private slots:
    void passOnWhenDone();

private:
    void hold();

    QPointer<QWidget> m_window;
    QTimer *m_wait;
    quint32 m_protocolsAtom = 0;
    quint32 m_deleteAtom = 0;
};

#endif
