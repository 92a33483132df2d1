#include "tavrocommon/chart/stateplot.h"

#include "tavrocommon/statelog/statelog.h"

#include "genTools/errorhandler.h"

#include <QCoreApplication>

namespace {

const double kPenWidth = 1.5;
const double kMarkSize = 5;
const double kMargin = 1.02;

} // namespace

StatePlot::StatePlot(QWidget *parent, const GraphType &type) : PlotWidget(parent), graphType(type)
{
    QFont font(QStringLiteral("Helvetica"), 9);
    font.setBold(false);
    font.setItalic(false);
    legend->setFont(font);
    // Lines a segment at a time: one stroke of the whole curve in a wide pen
    // makes the painter outline a polygon of every point on the screen, many
    // times slower with the hundreds of thousands of points of a long archive.
    setPlottingHint(QCP::phFastPolylines, true);
    // The library queues a drawing of the empty chart as it is made. The
    // first show draws the chart anyway (the widget's first resize), and the
    // queued drawing would come after the owner has filled it: a long archive
    // would be drawn twice before it is first seen.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

QColor StatePlot::channelColor(int i)
{
    static const QColor colors[] = {QColor(255, 0, 0),   QColor(0, 0, 255), QColor(255, 128, 64),
                                    QColor(255, 0, 255), QColor(0, 255, 0), QColor(60, 60, 60)};
    return i >= 0 && i < 6 ? colors[i] : QColor(Qt::black);
}

// Time of day over day and month, with sub-grid lines; then both ranges
// get a margin around their data.
void StatePlot::setupTimeAxis()
{
    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("h:mm:ss\nd MMM"));
    ticker->setDateTimeSpec(Qt::LocalTime);
    xAxis->setTicker(ticker);
    xAxis->grid()->setSubGridVisible(true);
    yAxis->scaleRange(kMargin, yAxis->range().center());
    xAxis->scaleRange(kMargin, xAxis->range().center());
}

void StatePlot::build(StateLog *log, const QSet<int> *channels, int monInterval, bool draw)
{
    if (!GEH_CHECK(log))
        return;
    if (graphType.isFailures()) {
        buildFlagsChart(log, monInterval, draw);
        return;
    }
    clearGraphs();
    const bool monitor = log->kind() == StateLog::Monitor;
    const LogMetaData &header = log->header();

    for (int i = 0; i < graphType.channelCount; ++i) {
        if (channels && !channels->contains(i))
            continue;
        // A channel the device lacks has no name either: skip it first.
        bool enabled = true;
        if (graphType.isT())
            enabled = header.isTemperatureEnabled(i);
        else if (graphType.isP())
            enabled = header.isPressureEnabled(i);
        else if (graphType.isMirelPos())
            enabled = header.isMirelPosEnabled(i);
        if (!enabled)
            continue;
        QString name = QStringLiteral("?");
        if (graphType.isT())
            name = log->temperatureName(i, monitor);
        else if (graphType.isP())
            name = log->pressureName(i, monitor);
        else if (graphType.isMirelPos())
            name = log->mirelPosName(i, monitor);
        QCPGraph *g = addGraph(xAxis, yAxis);
        g->setPen(QPen(channelColor(i), kPenWidth));
        g->setName(name);
        if (monitor)
            g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kMarkSize));
        QVector<double> x, y;
        log->data(graphType, i, &x, &y);
        // Handed over as the graph's own points (in time order): setData
        // would copy the series twice more.
        QVector<QCPGraphData> points(x.size());
        for (int k = 0; k < x.size(); ++k)
            points[k] = QCPGraphData(x.at(k), y.at(k));
        g->data()->set(points, true);
        g->rescaleAxes(true);
    }

    setupTimeAxis();
    if (monitor && log->dataLength() > 0) {
        xAxis->setRange(log->startTime_t(), log->finishTime_t(monInterval));
        yAxis->setRange(log->minValue(graphType), log->maxValue(graphType));
    }

    yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    yAxis->ticker()->setTickCount(9);
    yAxis->setTicks(true);
    yAxis->setTickLabels(true);
    yAxis->setLabel(graphType.axisName + QStringLiteral(", ") + graphType.unit);
    yAxis->grid()->setSubGridVisible(true);

    axisRect()->setupFullAxesBox(false);
    if (draw)
        replot();
}

void StatePlot::buildFlagsChart(StateLog *log, int monInterval, bool draw)
{
    if (!GEH_CHECK(log))
        return;
    clearGraphs();
    const bool monitor = log->kind() == StateLog::Monitor;
    // The rows follow the header of the newest point; an empty log has
    // none, and its own header names the rows of an empty chart.
    ChartSeries series;
    series.init(log->dataLength() > 0 ? log->lastPoint().header : log->header(), log->kind() == StateLog::Archive);

    QCPGraph *ok = addGraph(xAxis, yAxis);
    ok->setName(QStringLiteral("Всё в порядке"));
    ok->setPen(QPen(QColor(0, 255, 0), kPenWidth));
    ok->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, kMarkSize));
    QCPGraph *failed = addGraph(xAxis, yAxis);
    failed->setName(QStringLiteral("Ошибка"));
    failed->setPen(QPen(QColor(255, 0, 0), kPenWidth));
    failed->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCross, kMarkSize));
    const bool states[] = {true, false};
    QCPGraph *graphs[] = {ok, failed};
    for (int k = 0; k < 2; ++k) {
        graphs[k]->setLineStyle(QCPGraph::lsNone);
        QVector<double> x, y;
        log->flagSeries(series, states[k], &x, &y);
        graphs[k]->setData(x, y);
        graphs[k]->rescaleAxes(true);
    }

    setupTimeAxis();
    if (monitor) {
        if (log->dataLength() > 0)
            xAxis->setRange(log->startTime_t(), log->finishTime_t(monInterval));
        yAxis->setRange(-0.5, series.totalFlagCount() - 0.5);
    }

    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    for (int i = 0; i < series.totalFlagCount(); ++i)
        ticker->addTick(i, series.flagName(i));
    ticker->setSubTickCount(0);
    yAxis->setTicker(ticker);
    yAxis->setLabel(QString());
    yAxis->grid()->setSubGridVisible(false);

    axisRect()->setupFullAxesBox(false);
    if (draw)
        replot();
}
