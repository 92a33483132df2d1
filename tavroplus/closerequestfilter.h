#ifndef TAVROPLUS_CLOSEREQUESTFILTER_H
#define TAVROPLUS_CLOSEREQUESTFILTER_H

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

class QWidget;

// Qt drops the window manager's close request for a window that a modal
// window blocks. While a device operation (a connect, say) shows its modal
// progress window, the close button of the main window would thus be lost.
// This filter notices that request among the X11 events and hands it to the
// window as a close() of its own once the event loop gets to it; the window's
// closing rules then apply as for any close. Elsewhere it does nothing.
class CloseRequestFilter : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Installs itself for window, whose child it becomes.
    explicit CloseRequestFilter(QWidget *window);

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

private:
    QPointer<QWidget> m_window;
    quint32 m_protocolsAtom = 0;
    quint32 m_deleteAtom = 0;
};

#endif
