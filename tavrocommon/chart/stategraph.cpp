#include "tavrocommon/chart/stategraph.h"

#include <atomic>

namespace {

// Curves shorter than this draw fast enough as they are; on a large chart
// the image costs more, and a curve needs a point for every this many of
// its pixels to gain from it.
const int PreparedPoints = 2000;
const double PixelsPerPoint = 1000;

std::atomic<bool> preparingOn(true);

} // namespace

StateGraph::StateGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis) {}

bool StateGraph::Picture::operator==(const Picture &o) const
{
    return viewport == o.viewport && clip == o.clip && keys == o.keys && values == o.values && data == o.data
           && count == o.count && pen == o.pen && ratio == o.ratio;
}

StateGraph::Picture StateGraph::picture() const
{
    Picture p;
    p.viewport = mParentPlot->viewport();
    p.clip = clipRect();
    p.keys = keyAxis() ? keyAxis()->range() : QCPRange();
    p.values = valueAxis() ? valueAxis()->range() : QCPRange();
    p.data = mDataContainer->isEmpty() ? nullptr : &*mDataContainer->constBegin();
    p.count = mDataContainer->size();
    p.pen = mPen;
    p.ratio = mParentPlot->bufferDevicePixelRatio();
    return p;
}

void StateGraph::setPreparing(bool on)
{
    preparingOn = on;
}

bool StateGraph::worthPreparing() const
{
    const double ratio = mParentPlot->bufferDevicePixelRatio();
    const double pixels = double(mParentPlot->viewport().width()) * mParentPlot->viewport().height() * ratio * ratio;
    return preparingOn && realVisibility() && keyAxis() && valueAxis() && mParentPlot->viewport().topLeft().isNull()
           && mLineStyle == lsLine && mScatterStyle.isNone()
           && mBrush.style() == Qt::NoBrush && selection().isEmpty()
           && mDataContainer->size() >= qMax(double(PreparedPoints), pixels / PixelsPerPoint);
}

void StateGraph::prepare()
{
    m_prepared = QImage();
    const Picture wanted = picture();
    const QSize size = (QSizeF(wanted.viewport.size()) * wanted.ratio).toSize();
    if (size.isEmpty())
        return;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(wanted.ratio);
    image.fill(Qt::transparent);
    {
        // As the plot's layer draws it into the plot's buffer.
        QCPPainter painter(&image);
        painter.setClipRect(wanted.clip.translated(0, -1));
        applyDefaultAntialiasingHint(&painter);
        m_preparedTransform = painter.worldTransform();
        QCPGraph::draw(&painter);
    }
    m_prepared = image;
    m_preparedFor = wanted;
}

void StateGraph::draw(QCPPainter *painter)
{
    // A prepared image serves a drawing on a raster of its size, of the
    // same picture (the painter shifted as it was, half a pixel for
    // antialiasing); vector output (printing) gets the lines themselves.
    QPaintDevice *device = painter->device();
    if (preparingOn && !m_prepared.isNull() && !painter->modes().testFlag(QCPPainter::pmVectorized) && device
        && painter->worldTransform() == m_preparedTransform && device->width() == m_prepared.width()
        && device->height() == m_prepared.height() && device->devicePixelRatioF() == m_prepared.devicePixelRatio()
        && selection().isEmpty() && mScatterStyle.isNone() && mLineStyle == lsLine && picture() == m_preparedFor) {
        painter->save();
        painter->resetTransform();
        painter->drawImage(QPointF(0, 0), m_prepared);
        painter->restore();
        return;
    }
    QCPGraph::draw(painter);
}
