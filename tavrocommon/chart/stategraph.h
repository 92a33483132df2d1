#ifndef TAVROCOMMON_STATEGRAPH_H
#define TAVROCOMMON_STATEGRAPH_H

#include <QImage>
#include <QPen>

#include <qcustomplot.h>

// A curve of the state chart. It draws as the library's graph does; a long
// curve can also be drawn beforehand into an image of its own (prepare),
// several curves at once on several threads, and the next drawing of the
// same picture then puts that image in place. A line of half a million
// points in the chart's 1.5-pixel pen costs the painter most of a drawing.
class StateGraph : public QCPGraph {
    Q_OBJECT
public:
    StateGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // Whether drawing beforehand is worth it and gives what draw would: a
    // plain line (no marks, fill or selection) of many points.
    bool worthPreparing() const;
    // Draws the curve as the plot's next drawing would, into an image kept
    // for it. Any thread may prepare several curves at once while nothing
    // changes the plot.
    void prepare();
    // Lets the image go (the plot's buffer holds the picture now).
    void release() { m_prepared = QImage(); }
    // Whether plots prepare their long curves (on by default; tests compare
    // both ways of drawing).
    static void setPreparing(bool on);

protected:
    void draw(QCPPainter *painter) override;

private:
    // What the picture of the curve depends on.
    struct Picture {
        QRect viewport, clip;
        QCPRange keys, values;
        const void *data = nullptr;
        int count = 0;
        QPen pen;
        qreal ratio = 1;
        bool operator==(const Picture &o) const;
    };
    Picture picture() const;

    QImage m_prepared;
    Picture m_preparedFor;
    QTransform m_preparedTransform;
};

#endif
