/*
 * Extends QCustomPlot with rectangle zoom, drag-mode cursors, grey drawing while disabled, and a
 * replot held back until the chart is shown. In zoom mode, a press stores selectionStart, each
 * move stores selectionEnd and queues a replot, and paintEvent draws the rectangle between the two
 * points. The release then sets both axis ranges to the rectangle and clears both points.
 * replotWhenSeen sets m_replotOnShow for a hidden chart; showEvent acts on the flag, and any
 * finished replot clears it.
 */
#include "tavrocommon/chart/plotwidget.h"

#include <QImage>
#include <QMouseEvent>

PlotWidget::PlotWidget(QWidget *parent) : QCustomPlot(parent)
{
    setAttribute(Qt::WA_Hover);
    // Clearing the flag after every replot means a replot during the first show, such as the one
    // caused by the resize, makes the one in showEvent unnecessary.
    connect(this, &QCustomPlot::afterReplot, this, [this] { m_replotOnShow = false; });
}

void PlotWidget::replotWhenSeen()
{
    if (isVisible())
        replot();
    else
        m_replotOnShow = true;
}

void PlotWidget::showEvent(QShowEvent *event)
{
    QCustomPlot::showEvent(event);
    if (m_replotOnShow)
        replot();
}

void PlotWidget::mousePressEvent(QMouseEvent *event)
{
    QCustomPlot::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && selectionMode == ZoomSelection)
        selectionStart = event->pos();
}

void PlotWidget::mouseMoveEvent(QMouseEvent *event)
{
    QCustomPlot::mouseMoveEvent(event);
    if (selectionMode == ZoomSelection && (event->buttons() & Qt::LeftButton)) {
        selectionEnd = event->pos();
        // Queued replots merge many mouse moves into a single redraw.
        replot(rpQueuedReplot);
    }
}

void PlotWidget::mouseReleaseEvent(QMouseEvent *event)
{
    bool redraw = false;
    if (event->button() == Qt::LeftButton && selectionMode == ZoomSelection) {
        // A press with no move leaves selectionEnd null, so a plain click does not zoom.
        if (!selectionEnd.isNull()) {
            const int left = qMin(selectionStart.x(), selectionEnd.x());
            const int right = qMax(selectionStart.x(), selectionEnd.x());
            const int top = qMin(selectionStart.y(), selectionEnd.y());
            const int bottom = qMax(selectionStart.y(), selectionEnd.y());
            // Each side must be at least 3 pixels. For example, start (100,50) and end (300,200)
            // zoom x to the coordinates of pixels 100 and 300. qMin and qMax order each range,
            // because on the y axis pixels grow downward while values grow upward.
            if (bottom - top > 2 && right - left > 2) {
                if (xAxis) {
                    const double a = xAxis->pixelToCoord(left), b = xAxis->pixelToCoord(right);
                    xAxis->setRange(qMin(a, b), qMax(a, b));
                }
                if (yAxis) {
                    const double a = yAxis->pixelToCoord(top), b = yAxis->pixelToCoord(bottom);
                    yAxis->setRange(qMin(a, b), qMax(a, b));
                }
            }
        }
        selectionStart = QPoint();
        selectionEnd = QPoint();
        redraw = true;
    }
    QCustomPlot::mouseReleaseEvent(event);
    if (redraw)
        replot(rpQueuedReplot);
}

void PlotWidget::changeEvent(QEvent *event)
{
    QCustomPlot::changeEvent(event);
    // A repaint is enough to switch grey drawing on or off, since paintEvent only redraws the
    // existing buffers.
    if (event->type() == QEvent::EnabledChange)
        repaint();
}

bool PlotWidget::event(QEvent *event)
{
    const bool drag = selectionMode == DragSelection;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        setCursor(drag ? Qt::ClosedHandCursor : Qt::ArrowCursor);
        break;
    case QEvent::MouseButtonRelease:
        setCursor(drag ? Qt::OpenHandCursor : Qt::ArrowCursor);
        break;
    case QEvent::HoverEnter:
        setCursor(drag ? Qt::OpenHandCursor : Qt::ArrowCursor);
        // Hover enter is consumed here and never reaches the base class.
        return true;
    default:
        break;
    }
    return QCustomPlot::event(event);
}

// The background and the layers as the last replot left them.
void PlotWidget::drawPlot(QCPPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (mBackgroundBrush.style() != Qt::NoBrush)
        painter->fillRect(mViewport, mBackgroundBrush);
    drawBackground(painter);
    for (const QSharedPointer<QCPAbstractPaintBuffer> &buffer : mPaintBuffers)
        buffer->draw(painter);
}

void PlotWidget::paintEvent(QPaintEvent *)
{
    QCPPainter painter(this);
    if (!painter.isActive())
        return;
    if (isEnabled()) {
        drawPlot(&painter);
    } else {
        // A disabled chart shows in grey tones.
        QImage image(painter.device()->width(), painter.device()->height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QCPPainter imagePainter(&image);
            drawPlot(&imagePainter);
        }
        painter.drawImage(0, 0, image.convertToFormat(QImage::Format_Grayscale8));
    }
    // The rectangle is painted over the buffers on every paint and is never part of them.
    if (selectionMode == ZoomSelection && !selectionStart.isNull() && !selectionEnd.isNull()) {
        const QPen previous = painter.pen();
        painter.setPen(QPen(QBrush(Qt::red), 2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(selectionStart, selectionEnd).normalized());
        painter.setPen(previous);
    }
}
