/*
 * Keeps one overlay per process, centred in its parent, while the followed device has an
 * unacknowledged failure state. setDevice and onDeviceDataChanged copy the device's failure state
 * into m_fs and pick a state. setState stops any timer, sets the opacity and shows or hides;
 * timerEvent then steps the opacity until a fade ends in Shown or Hidden. calcLayout derives all
 * geometry from m_room, the parent's width at the last placement. sizeHint, paintEvent and
 * mousePressEvent all use it, so the painted frame and the clickable frame agree.
 */
#include "tavroplus/warningwidget.h"

#include "tavrocommon/device/qdevice.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextOption>
#include <QTimerEvent>

#include <cmath>

namespace {

// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway(double v)
{
    return int(std::lround(v));
}

// Left (or top) edge that centres an extent of `inner` in one of `outer`,
// both centres taken as (extent - 1) / 2 in whole pixels.
int centred(int outer, int inner)
{
    // Example: outer 100, inner 30 gives 49 - 14 = 35, leaving 35 pixels on each side.
    return (outer - 1) / 2 - (inner - 1) / 2;
}

} // namespace

WarningWidget *WarningWidget::m_instance = nullptr;

WarningWidget *WarningWidget::init(QWidget *parent)
{
    // A second init reports and then still replaces the kept pointer with the new overlay.
    if (m_instance)
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("!m_instance"));
    m_instance = new WarningWidget(parent);
    return m_instance;
}

WarningWidget *WarningWidget::get()
{
    if (!m_instance)
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("m_instance"));
    return m_instance;
}

WarningWidget::WarningWidget(QWidget *parent) : QWidget(parent)
{
    // A fixed policy makes the widget keep the size that placeInParent gives it from sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setState(Hidden);
}

WarningWidget::~WarningWidget()
{
    debugOut(QStringLiteral("~WarningWidget()"));
    stopTimer();
    // The overlay goes with its parent (the data area); a later one may take
    // its place.
    if (m_instance == this)
        m_instance = nullptr;
}

void WarningWidget::setDevice(QDevice *d)
{
    // Returning early keeps the followed device from being acknowledged again.
    if (d == m_dev)
        return;
    // A null device is dropped without acknowledging its failures.
    if (!d) {
        m_dev = nullptr;
        setState(Hidden);
        return;
    }
    // The device left behind is marked read with the state the overlay last saw, not its newest
    // one.
    if (m_dev)
        m_dev->setFailureStateReaded(m_fs);
    m_dev = d;
    m_fs = d->failureState();
    // A newly followed device with unacknowledged failures appears at once, without a fade.
    setState(m_fs.level() == DevFailureState::Unacknowledged ? Shown : Hidden);
}

void WarningWidget::onDeviceDataChanged(QDevice *d)
{
    if (!d) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("d"));
        return;
    }
    if (d != m_dev)
        return;
    const DevFailureState fs = d->failureState();
    // An unchanged failure code leaves the state alone, so each data update does not restart a
    // fade. Any uninitialised side forces a refresh.
    if (m_fs.current().isInitialized() && fs.current().isInitialized() &&
        m_fs.current()->sameFailureCode(*fs.current()))
        return;
    m_fs = fs;
    // A changed failure fades in from transparent instead of appearing at once.
    setState(m_fs.level() == DevFailureState::Unacknowledged ? FadingIn : Hidden);
}

void WarningWidget::hideAnimated()
{
    if (m_state == FadingIn || m_state == Shown)
        setState(FadingOut);
}

void WarningWidget::updatePosition()
{
    if (m_state != Hidden)
        placeInParent();
}

void WarningWidget::placeInParent()
{
    QWidget *p = parentWidget();
    // m_room is set before sizeHint, which lays out within it. Without a parent it is 0 (no limit)
    // and the position is left as it is.
    m_room = p ? p->width() : 0;
    const QSize hint = sizeHint();
    if (p)
        move(centred(p->width(), hint.width()), centred(p->height(), hint.height()));
    resize(hint);
}

void WarningWidget::stopTimer()
{
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void WarningWidget::setState(int state)
{
    // Stopping the old timer first means only the new state's fade, if any, keeps ticking.
    stopTimer();
    m_state = state;
    switch (state) {
    case Hidden:
        m_opacity = 0.0;
        hide();
        debugOut(QStringLiteral("=== HIDE ==="));
        break;
    case FadingIn:
    case FadingOut:
        // A fade out always starts at MaxOpacity, even after an interrupted fade in.
        m_opacity = state == FadingIn ? 0.0 : MaxOpacity;
        placeInParent();
        show();
        raise();
        // repaint paints now, so the first frame is drawn with the opacity just set.
        repaint();
        m_timerId = startTimer(TickMs);
        debugOut(QStringLiteral("=== ANIMATION ==="));
        break;
    case Shown:
        m_opacity = MaxOpacity;
        placeInParent();
        show();
        raise();
        repaint();
        debugOut(QStringLiteral("=== SHOW ==="));
        break;
    default:
        GEH_ASSERT(0);
        break;
    }
    debugOut(QStringLiteral("WarningWidget::setState() finished"));
}

QString WarningWidget::title() const
{
    GEH_ASSERT(m_dev);
    GEH_ASSERT(m_fs.hasFail());
    const QString name = m_dev ? m_dev->name() : QString();
    // The second heading line appears only when the shown part of the state is set and has any
    // error.
    const bool newOnes = m_fs.shown().isInitialized() && m_fs.shown()->hasAnyError();
    return QStringLiteral("\"%1\" находится в аварийном состоянии%2\n")
        .arg(name, newOnes ? QStringLiteral("\n(обнаружены новые неисправности)") : QString());
}

bool WarningWidget::hasContent() const
{
    return m_dev && m_fs.hasFail();
}

QFont WarningWidget::makeFont(bool heading)
{
    QFont f(QStringLiteral("Segoe UI"));
    f.setPointSize(heading ? 16 : 13);
    // Weight 75 is bold and 50 normal on Qt's font weight scale.
    f.setWeight(heading ? 75 : 50);
    return f;
}

QString WarningWidget::shownTitle(int maxWidth) const
{
    const QString full = title();
    if (maxWidth <= 0 || !m_dev)
        return full;
    const QFontMetrics fm(makeFont(true), const_cast<WarningWidget *>(this));
    const QString firstLine = full.section(QLatin1Char('\n'), 0, 0);
    // Only the first line holds the name, so only that line is measured.
    const int over = fm.horizontalAdvance(firstLine) - maxWidth;
    if (over <= 0)
        return full;
    // Only the name gives way; the words around it stay whole.
    const QString name = m_dev->name();
    const int nameRoom = qMax(0, fm.horizontalAdvance(name) - over);
    QString shown = fm.elidedText(name, Qt::ElideMiddle, nameRoom);
    if (shown.isEmpty())
        shown = QString(QChar(0x2026));
    QString result = full;
    return result.replace(1, name.size(), shown); // after the opening quote
}

QRect WarningWidget::textBox(const QFont &font, const QString &text, int maxWidth) const
{
    // Measured on the widget, as the painter will draw it.
    const QFontMetrics fm(font, const_cast<WarningWidget *>(this));
    QSize s = fm.size(0, text);
    if (maxWidth > 2 && s.width() + 2 > maxWidth)
        s = fm.boundingRect(QRect(0, 0, maxWidth - 2, 1 << 20), Qt::TextWordWrap, text).size();
    return QRect(0, 0, s.width() + 2, s.height() + 2);
}

WarningWidget::Layout WarningWidget::calcLayout() const
{
    Layout l;
    if (!hasContent())
        return l;
    // The widest block whose widget still fits the room: the frame is 1.1
    // times the block and the widget 1.05 times the frame.
    int widest = 0;
    if (m_room > 0) {
        // Example: room 800: 800 / 1.155 gives 692; 692 * 1.1 rounds to 761 and 761 * 1.05 rounds
        // to 799, which fits, so 692 stays.
        widest = int(m_room / (1.1 * 1.05));
        while (widest > 0 && roundHalfAway(roundHalfAway(widest * 1.1) * 1.05) > m_room)
            --widest;
    }
    // The heading and body boxes are 2 pixels wider than their text boxes.
    const int textRoom = widest > 0 ? qMax(1, widest - 2) : 0;
    // textBox adds 2 to the measured text, so the heading text gets 2 fewer.
    l.headingText = shownTitle(textRoom > 0 ? textRoom - 2 : 0);
    QRect heading = textBox(makeFont(true), l.headingText, textRoom);
    heading.setSize(heading.size() + QSize(2, 2));
    QRect body = textBox(makeFont(false), m_fs.errors(), textRoom);
    body.setSize(body.size() + QSize(2, 2));
    // bottom() is the heading's last row, so the body starts on it.
    body.moveTop(heading.bottom());
    const QRect block = heading.united(body);

    const QSize frameSize(roundHalfAway(block.width() * 1.1), roundHalfAway(block.height() * 1.1));
    l.size = QSize(roundHalfAway(frameSize.width() * 1.05), roundHalfAway(frameSize.height() * 1.05));
    // Example: block 400x100 gives frame 440x110 and widget 462x116, with the frame at (11, 3).
    l.frame = QRect(QPoint(centred(l.size.width(), frameSize.width()), centred(l.size.height(), frameSize.height())),
                    frameSize);
    const QPoint blockAt(centred(l.size.width(), block.width()), centred(l.size.height(), block.height()));
    // One shift keeps the heading above the body while centring the block.
    const QPoint shift = blockAt - block.topLeft();
    l.heading = heading.translated(shift);
    l.body = body.translated(shift);
    return l;
}

QSize WarningWidget::sizeHint() const
{
    return calcLayout().size;
}

void WarningWidget::timerEvent(QTimerEvent *event)
{
    // Timers that are not the fade timer go to the base class.
    if (event->timerId() != m_timerId || !m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    if (m_state == FadingIn) {
        // With a step of 0.02 every 25 ms, a fade between 0 and 0.8 takes about 40 ticks, roughly
        // one second.
        const double next = m_opacity + OpacityStep;
        if (next > MaxOpacity) {
            setState(Shown);
        } else {
            m_opacity = next;
            repaint();
        }
    } else if (m_state == FadingOut) {
        const double next = m_opacity - OpacityStep;
        if (next < 0) {
            setState(Hidden);
        } else {
            m_opacity = next;
            repaint();
        }
    }
}

void WarningWidget::mousePressEvent(QMouseEvent *event)
{
    // An overlay that is still appearing cannot be acknowledged.
    if (m_state == FadingIn)
        return;
    // The margin around the frame ignores clicks; anywhere in the frame, not only the close icon,
    // acknowledges.
    if (!calcLayout().frame.contains(event->localPos().toPoint()))
        return;
    if (m_dev)
        m_dev->setFailureStateReaded(m_fs);
    setState(FadingOut);
}

void WarningWidget::paintEvent(QPaintEvent *)
{
    if (!hasContent())
        return;
    const Layout l = calcLayout();
    QPainter p(this);
    p.setOpacity(m_opacity);
    const QPen black(Qt::black, 1, Qt::SolidLine);

    p.setPen(black);
    p.setBrush(QColor(255, 248, 98));
    p.drawRect(l.frame);

    // The shadow is two 4-px grey lines offset 4 px below and right of the frame, at 0.3 of the
    // fade opacity. They lie in the margin between the frame and the widget edge.
    p.setOpacity(0.3 * m_opacity);
    p.setPen(QPen(QColor(90, 90, 90), 4));
    const QRect &f = l.frame;
    p.drawLine(f.left() + 4, f.bottom() + 4, f.right(), f.bottom() + 4);
    p.drawLine(f.right() + 4, f.top() + 4, f.right() + 4, f.bottom() + 4);
    p.setOpacity(m_opacity);
    p.setPen(black);

    p.setFont(makeFont(true));
    p.drawText(QRectF(l.heading), l.headingText, QTextOption());
    p.setFont(makeFont(false));
    p.drawText(QRectF(l.body), m_fs.errors(), QTextOption());

    const QPixmap close(QStringLiteral(":close.png"));
    // The icon sits 5 px inside the frame's top-right corner.
    p.drawPixmap(f.right() - close.width() - 5, f.top() + 5, close);
}
