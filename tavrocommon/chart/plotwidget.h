#ifndef TAVROCOMMON_PLOTWIDGET_H
#define TAVROCOMMON_PLOTWIDGET_H

#include <QPoint>

#include <qcustomplot.h>

// The plot widget of every chart of the programs: QCustomPlot with a
// selection mode for the left mouse button and grey drawing while disabled.
//
//   0 none: the library's own handling only;
//   1 drag: hand cursors (open over the chart, closed while a button is
//     down); the owner enables the library's range drag;
//   2 rectangle zoom (the default): a left-button drag draws a red dashed
//     rectangle, and a release zooms both axes to it when it is more than
//     2 pixels wide and high.
class PlotWidget : public QCustomPlot {
    Q_OBJECT
public:
    enum SelectionMode { NoSelection = 0, DragSelection = 1, ZoomSelection = 2 };

    explicit PlotWidget(QWidget *parent = nullptr);

    // Replots now when the chart can be seen. A hidden chart is replotted
    // when it is shown, unless a replot on the way (the resize of the first
    // show) has done it: a long series is drawn once, at the size it is seen.
    void replotWhenSeen();

    int selectionMode = ZoomSelection;
    // Corners of the zoom rectangle in widget pixels; (0,0) when none.
    QPoint selectionStart;
    QPoint selectionEnd;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void drawPlot(QCPPainter *painter);

    bool m_replotOnShow = false;
};

#endif
