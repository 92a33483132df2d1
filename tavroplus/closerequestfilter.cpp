#include "tavroplus/closerequestfilter.h"

#include "genTools/traces.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#ifdef TAVRO_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The atom of name on the display; 0 when there is none. Atoms belong to the
// X server, so a connection of our own gives the ones Qt's connection sees.
quint32 internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, quint16(qstrlen(name)), name), nullptr);
    const quint32 atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

} // namespace
#endif

CloseRequestFilter::CloseRequestFilter(QWidget *window)
    : QObject(window), m_window(window), m_wait(new QTimer(this))
{
    m_wait->setInterval(10);
    connect(m_wait, &QTimer::timeout, this, &CloseRequestFilter::passOnWhenDone);
#ifdef TAVRO_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(c)) {
        m_protocolsAtom = internAtom(c, "WM_PROTOCOLS");
        m_deleteAtom = internAtom(c, "WM_DELETE_WINDOW");
    }
    xcb_disconnect(c);
    if (m_protocolsAtom && m_deleteAtom)
        QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

bool CloseRequestFilter::nativeEventFilter(const QByteArray &eventType, void *message, long *result)
{
    Q_UNUSED(result);
#ifdef TAVRO_HAVE_XCB
    if (eventType != "xcb_generic_event_t" || !m_window)
        return false;
    auto *ev = static_cast<xcb_generic_event_t *>(message);
    if ((ev->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    auto *cm = reinterpret_cast<xcb_client_message_event_t *>(ev);
    if (cm->format != 32 || cm->type != m_protocolsAtom || cm->data.data32[0] != m_deleteAtom
        || cm->window != xcb_window_t(m_window->internalWinId()))
        return false;
    // Without a modal progress window Qt delivers the request itself.
    if (!qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()))
        return false;
    debugOut(QStringLiteral("CloseRequestFilter: close requested while a progress window is shown"));
    hold();
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}

bool CloseRequestFilter::isHolding() const
{
    return m_wait->isActive();
}

void CloseRequestFilter::hold()
{
    // Pressed again meanwhile: still one close.
    if (!m_wait->isActive())
        m_wait->start();
}

void CloseRequestFilter::passOnWhenDone()
{
    // The timer also fires inside the operation's waits; while any modal
    // window is up (a progress, the operation's dialog, its closing box) the
    // operation has not ended yet.
    if (QApplication::activeModalWidget())
        return;
    m_wait->stop();
    if (!m_window || !m_window->isVisible()) {
        debugOut(QStringLiteral("CloseRequestFilter: the window has closed meanwhile, request dropped"));
        return;
    }
    debugOut(QStringLiteral("CloseRequestFilter: the operation has ended, the window is closed now"));
    m_window->close();
}
