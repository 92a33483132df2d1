#ifndef TAVROCOMMON_STATEPLOT_H
#define TAVROCOMMON_STATEPLOT_H

#include "tavrocommon/chart/plotwidget.h"
#include "tavrocommon/chart/stateplotchartseries.h"
#include "tavrocommon/device/graphtype.h"

#include <QSet>

class StateLog;

// Draws one state log as a chart of one kind: temperatures, pressures, the
// drive position (one graph per channel the device has) or the failure list
// (a row per failure flag: green circles while it is clear, red crosses
// while it is set). The owner picks the kind in graphType between builds.
class StatePlot : public PlotWidget {
    Q_OBJECT
public:
    using ChartSeries = StatePlotChartSeries;

    StatePlot(QWidget *parent, const GraphType &graphType);

    // Replaces the chart by the log's graphs of graphType. channels, when
    // given, holds the channels to draw; monInterval is the polling interval
    // (seconds) of a monitor log, which sets the right end of its time axis.
    // Without draw the chart is not redrawn: the caller sets it up further
    // and redraws it once.
    void build(StateLog *log, const QSet<int> *channels, int monInterval, bool draw = true);
    void buildFlagsChart(StateLog *log, int monInterval, bool draw = true);

    // Pen colour of channel i (0..5).
    static QColor channelColor(int i);

    GraphType graphType;

private:
    void setupTimeAxis();
    void prepareCurves();
    void releaseCurves();
};

#endif
