#include "tavrocommon/chart/stateplot.h"

#include "tavrocommon/chart/stategraph.h"
#include "tavrocommon/statelog/statelog.h"

#include "genTools/errorhandler.h"
#include "genTools/parallelfor.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

const double kPenWidth = 1.5;
const double kMarkSize = 5;
const double kMargin = 1.02;
// Fewer points than this are not shared among threads.
const int PartPoints = 32768;

// Widens a linear axis to hold `range` (never narrows it); an empty result
// keeps the axis's size about the range's centre.
void enlargeAxis(QCPAxis *axis, QCPRange range)
{
    range.expand(axis->range());
    if (!QCPRange::validRange(range)) {
        const double center = (range.lower + range.upper) * 0.5;
        range.lower = center - axis->range().size() / 2.0;
        range.upper = center + axis->range().size() / 2.0;
    }
    axis->setRange(range);
}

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
    connect(this, &QCustomPlot::afterLayout, this, &StatePlot::prepareCurves);
    connect(this, &QCustomPlot::afterReplot, this, &StatePlot::releaseCurves);
}

// Long curves are drawn beforehand, at once on the processors there are;
// the drawing that follows puts their images in place, and lets them go.
void StatePlot::prepareCurves()
{
    std::vector<StateGraph *> curves;
    for (int g = 0; g < graphCount(); ++g) {
        auto *curve = qobject_cast<StateGraph *>(graph(g));
        if (curve && curve->worthPreparing())
            curves.push_back(curve);
    }
    // An image per curve, for a moment: not beyond a quarter of a gigabyte
    // (six curves on a maximised 4K screen take 185 MB).
    const double ratio = bufferDevicePixelRatio();
    const double bytes = double(curves.size()) * viewport().width() * viewport().height() * ratio * ratio * 4;
    if (curves.size() < 2 || bytes > 256.0 * 1024 * 1024)
        return;
    parallelFor(int(curves.size()), 1, [&curves](int, int from, int to) {
        for (int c = from; c < to; ++c)
            curves[size_t(c)]->prepare();
    });
}

void StatePlot::releaseCurves()
{
    for (int g = 0; g < graphCount(); ++g) {
        if (auto *curve = qobject_cast<StateGraph *>(graph(g)))
            curve->release();
    }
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

    // The graphs are added in channel order, their series built after.
    struct Curve {
        QCPGraph *graph;
        int channel;
        bool valid;
        QVector<QCPGraphData> points;
        // What the library's rescaleAxes would find in the points: the keys
        // of the first and last value, the smallest and largest value.
        bool found;
        QCPRange keys;
        QCPRange values;
    };
    std::vector<Curve> curves;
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
        QCPGraph *g = new StateGraph(xAxis, yAxis);
        g->setPen(QPen(channelColor(i), kPenWidth));
        g->setName(name);
        if (monitor)
            g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kMarkSize));
        curves.push_back({g, i, log->checkChannel(graphType, i), {}, false, {}, {}});
    }
    // The series are built in one pass over the points, cut into parts for
    // the processors there are; each part writes its pairs straight to their
    // places. The series' memory is first touched by a thread per series.
    const StateLog *source = log;
    const GraphType &type = graphType;
    const int n = log->dataLength();
    const std::vector<int> breaks = log->sortedBreaks();
    const int total = n + int(breaks.size());
    parallelFor(int(curves.size()), 1, [&curves, total](int, int from, int to) {
        for (int c = from; c < to; ++c) {
            if (curves[size_t(c)].valid)
                curves[size_t(c)].points = QVector<QCPGraphData>(total);
        }
    });
    std::vector<QCPGraphData *> outs;
    for (Curve &curve : curves)
        outs.push_back(curve.valid ? curve.points.data() : nullptr);
    // Per part and curve: the keys of the first and last value, the value range.
    struct Found {
        bool any = false;
        QCPRange keys, values;
    };
    const int parts = parallelParts(n, PartPoints);
    std::vector<std::vector<Found>> found(size_t(parts), std::vector<Found>(curves.size()));
    parallelForParts(n, parts, [&](int part, int from, int to) {
        std::vector<Found> &mine = found[size_t(part)];
        auto nextBreak = std::lower_bound(breaks.cbegin(), breaks.cend(), from);
        int out = from + int(nextBreak - breaks.cbegin());
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (int k = from; k < to; ++k, ++out) {
            const StatePoint &pt = source->point(k);
            const double time = StateLog::seriesTime(pt);
            const bool gap = nextBreak != breaks.cend() && *nextBreak == k;
            for (size_t c = 0; c < curves.size(); ++c) {
                if (!outs[c])
                    continue;
                const double value = StateLog::seriesValue(type, curves[c].channel, pt);
                outs[c][out] = QCPGraphData(time, value);
                if (gap)
                    outs[c][out + 1] = QCPGraphData(time + 1, nan);
                if (qIsNaN(value))
                    continue;
                Found &f = mine[c];
                if (!f.any) {
                    f.any = true;
                    f.keys.lower = time;
                    f.values = QCPRange(value, value);
                }
                f.keys.upper = time;
                f.values.lower = qMin(f.values.lower, value);
                f.values.upper = qMax(f.values.upper, value);
            }
            if (gap) {
                ++out;
                ++nextBreak;
            }
        }
    });
    for (size_t c = 0; c < curves.size(); ++c) {
        Curve &curve = curves[c];
        for (const std::vector<Found> &part : found) {
            const Found &f = part[c];
            if (!f.any)
                continue;
            if (!curve.found) {
                curve.found = true;
                curve.keys.lower = f.keys.lower;
                curve.values = f.values;
            }
            curve.keys.upper = f.keys.upper;
            curve.values.lower = qMin(curve.values.lower, f.values.lower);
            curve.values.upper = qMax(curve.values.upper, f.values.upper);
        }
    }
    for (Curve &curve : curves) {
        // Handed over as the graph's own points (in time order): setData
        // would copy the series twice more.
        curve.graph->data()->set(curve.points, true);
        curve.points = QVector<QCPGraphData>();
        // Both axes only grow to hold the graph, as rescaleAxes(true) does,
        // from the ranges found above instead of another pass.
        if (xAxis->scaleType() == QCPAxis::stLinear && yAxis->scaleType() == QCPAxis::stLinear) {
            if (curve.found) {
                enlargeAxis(xAxis, curve.keys);
                enlargeAxis(yAxis, curve.values);
            }
        } else {
            curve.graph->rescaleAxes(true);
        }
    }

    setupTimeAxis();
    if (monitor && log->dataLength() > 0) {
        xAxis->setRange(log->startTime_t(), log->finishTime_t(monInterval));
        double lo = 0, hi = 0;
        log->valueBounds(graphType, &lo, &hi);
        yAxis->setRange(lo, hi);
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
