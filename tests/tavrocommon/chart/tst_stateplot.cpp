// The state chart: graphs built for a log, the failure-list chart, and the
// plot widget's zoom rectangle, hand cursors and grey drawing.

#include "tavrocommon/chart/stategraph.h"
#include "tavrocommon/chart/stateplot.h"
#include "tavrocommon/device/failurecode.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/statelog/statelog.h"

#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

const QDateTime kBase(QDate(2026, 3, 4), QTime(8, 0), Qt::UTC);

LogMetaData header(int family, int model, int firmware, int program)
{
    LogMetaData h;
    h.devInfo = DevInfo(family, model, firmware, program, false);
    h.setStartTime(kBase);
    return h;
}

// A log of n points a minute apart; temperature i of point k is 20 + i + k,
// pressure 0 of point k is 0.1 * k.
StateLog makeLog(int kind, const LogMetaData &h, int n)
{
    StateLog log(kind);
    log.setHeader(h);
    QList<StatePoint> points;
    for (int k = 0; k < n; ++k) {
        StatePoint p;
        p.setTime(kBase.addSecs(60 * k));
        for (int i = 0; i < 6; ++i)
            p.t[i] = 20 + i + k;
        p.p[0] = 0.1 * k;
        points << p;
    }
    log.setPoints(points);
    log.updateBreaks();
    return log;
}

void send(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A left-button drag from a to b.
void drag(QWidget *w, QPoint a, QPoint b)
{
    send(w, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    send(w, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

bool hasColour(const QImage &grabbed)
{
    const QImage image = grabbed.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRed(line[x]) != qGreen(line[x]) || qGreen(line[x]) != qBlue(line[x]))
                return true;
    }
    return false;
}

QList<QColor> penColours(QCustomPlot *plot)
{
    QList<QColor> l;
    for (int i = 0; i < plot->graphCount(); ++i)
        l << plot->graph(i)->pen().color();
    return l;
}

} // namespace

class TestStatePlot : public QObject {
    Q_OBJECT

    RecordingPrinter m_rec;

private slots:
    void init() { m_rec.clear(); }
    void cleanup() { QCOMPARE(m_rec.asserts(), 0); }

    // A Tavro 20 with program 10 has temperatures 1, 2 and 5: three graphs
    // in the channel colours with their names, disc marks on a monitor log,
    // the value label and the monitor's fixed time range.
    void temperatureGraphsForHeader()
    {
        StateLog log = makeLog(StateLog::Monitor, header(DevInfo::Tavro, 20, 1, 10), 5);
        StatePlot plot(nullptr, GraphType::temperatures());
        plot.build(&log, nullptr, 60);
        QCOMPARE(plot.graphCount(), 3);
        QCOMPARE(penColours(&plot), (QList<QColor>{QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 255, 0)}));
        const int channels[] = {0, 1, 4};
        for (int g = 0; g < 3; ++g) {
            QCOMPARE(plot.graph(g)->name(), log.temperatureName(channels[g], true));
            QCOMPARE(plot.graph(g)->pen().widthF(), 1.5);
            QCOMPARE(plot.graph(g)->scatterStyle().shape(), QCPScatterStyle::ssDisc);
            QCOMPARE(plot.graph(g)->scatterStyle().size(), 5.0);
            QCOMPARE(plot.graph(g)->data()->size(), 5);
        }
        QCOMPARE(plot.graph(2)->data()->at(0)->value, 24.0);
        QCOMPARE(plot.yAxis->label(), QStringLiteral("Температура, °C"));
        QCOMPARE(plot.xAxis->range().lower, log.startTime_t());
        QCOMPARE(plot.xAxis->range().upper, log.finishTime_t(60));
        QCOMPARE(plot.yAxis->range().lower, log.minValue(GraphType::temperatures()));
        QVERIFY(plot.xAxis2->visible() && !plot.xAxis2->tickLabels());
        QCOMPARE(plot.legend->font().family(), QStringLiteral("Helvetica"));
        QCOMPARE(plot.legend->font().pointSize(), 9);

        // The chosen channels only; kind 0 draws nothing.
        const QSet<int> shown{0, 5};
        plot.build(&log, &shown, 60);
        QCOMPARE(penColours(&plot), QList<QColor>{QColor(255, 0, 0)});
        plot.graphType = GraphType::none();
        plot.build(&log, nullptr, 60);
        QCOMPARE(plot.graphCount(), 0);
        QCOMPARE(plot.yAxis->label(), QStringLiteral(", "));
    }

    // An archive log: no marks, and ranges that only grow over rebuilds,
    // then widened by 1.02 about their centres.
    void archiveRangesOnlyGrow()
    {
        StateLog log = makeLog(StateLog::Archive, header(DevInfo::Tavro, 210, 10, 12), 10);
        StatePlot plot(nullptr, GraphType::pressures());
        plot.build(&log, nullptr, 60);
        QCOMPARE(plot.graphCount(), 2);
        QCOMPARE(plot.graph(0)->scatterStyle().shape(), QCPScatterStyle::ssNone);
        // A new widget's axes start at 0 to 5, and the data only enlarge them.
        const QCPRange x = plot.xAxis->range();
        const double last = log.startTime_t() + 540.0;
        QCOMPARE(x.center(), last / 2);
        QCOMPARE(x.size(), last * 1.02);
        const QCPRange y = plot.yAxis->range();
        QCOMPARE(y.center(), 2.5);
        QCOMPARE(y.size(), 5 * 1.02);

        plot.xAxis->setRange(0, 1e10);
        plot.build(&log, nullptr, 60);
        QVERIFY(plot.xAxis->range().lower < 0 && plot.xAxis->range().upper > 1e10);
    }

    // The series of a long archive are built in parts on several threads:
    // each graph holds the pairs of StateLog::data, and the axes end where
    // the library's own setData and rescaleAxes(true) leave them, over two
    // builds in a row. Gaps and missing values sit on the edges of every cut
    // into 2 to 8 parts; t6 has no value at all; a log of one point gives
    // empty ranges, which keep the axis's size.
    void longSeriesAsTheLibraryHasThem_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("100000 points") << 100000;
        QTest::newRow("one point") << 1;
    }
    void longSeriesAsTheLibraryHasThem()
    {
        QFETCH(int, n);
        QSet<int> edges;
        for (int parts = 2; parts <= 8; ++parts)
            for (int j = 1; j < parts; ++j)
                edges << int(qint64(n) * j / parts);
        QList<StatePoint> points;
        qint64 secs = 0;
        for (int k = 0; k < n; ++k) {
            secs += edges.contains(k) ? 10801 : 60;
            StatePoint p;
            p.setTime(kBase.addSecs(secs));
            for (int i = 0; i < 5; ++i)
                p.t[i] = (edges.contains(k) || edges.contains(k + 1)) && i == 1 ? -80.0 : 20 + i + k % 37;
            p.t[5] = -80.0;
            points << p;
        }
        StateLog log(StateLog::Archive);
        log.setHeader(header(DevInfo::Tavro, 210, 10, 12));
        log.setPoints(points);
        log.updateBreaks();

        StatePlot plot(nullptr, GraphType::temperatures());
        QCustomPlot reference;
        for (int build = 0; build < 2; ++build) {
            plot.build(&log, nullptr, 60);
            reference.clearGraphs();
            for (int i = 0; i < 6; ++i) {
                if (!log.header().isTemperatureEnabled(i))
                    continue;
                QVector<double> x, y;
                log.data(GraphType::temperatures(), i, &x, &y);
                QCPGraph *g = reference.addGraph();
                g->setData(x, y, true);
                g->rescaleAxes(true);
            }
            reference.yAxis->scaleRange(1.02, reference.yAxis->range().center());
            reference.xAxis->scaleRange(1.02, reference.xAxis->range().center());
            QCOMPARE(plot.graphCount(), reference.graphCount());
            for (int g = 0; g < plot.graphCount(); ++g) {
                const QSharedPointer<QCPGraphDataContainer> a = plot.graph(g)->data();
                const QSharedPointer<QCPGraphDataContainer> b = reference.graph(g)->data();
                QCOMPARE(a->size(), b->size());
                for (int k = 0; k < a->size(); ++k) {
                    const QCPGraphData &p = *(a->constBegin() + k);
                    const QCPGraphData &q = *(b->constBegin() + k);
                    if (p.key != q.key || !(p.value == q.value || (qIsNaN(p.value) && qIsNaN(q.value))))
                        QFAIL(qPrintable(QStringLiteral("graph %1, pair %2 differs").arg(g).arg(k)));
                }
            }
            QCOMPARE(plot.xAxis->range().lower, reference.xAxis->range().lower);
            QCOMPARE(plot.xAxis->range().upper, reference.xAxis->range().upper);
            QCOMPARE(plot.yAxis->range().lower, reference.yAxis->range().lower);
            QCOMPARE(plot.yAxis->range().upper, reference.yAxis->range().upper);
        }
        QCOMPARE(log.breaks().size(), n > 1 ? edges.size() - int(edges.contains(0)) : 0);
    }

    // Long curves are drawn beforehand on several threads and put in place:
    // the chart looks as when each is drawn in turn, zoomed in and shifted
    // as well, and grey while disabled. Where antialiased edges of one curve
    // overlap, the two ways round apart, by a few levels of 255 at most;
    // a shift, a wrong clip or a stale picture is off by far more.
    void curvesDrawnAheadLookTheSame()
    {
        const int n = 100000;
        StateLog log(StateLog::Archive);
        log.setHeader(header(DevInfo::Tavro, 210, 10, 12));
        QList<StatePoint> points;
        for (int k = 0; k < n; ++k) {
            StatePoint p;
            p.setTime(kBase.addSecs(60LL * k + (k > n / 2 ? 20000 : 0))); // one gap
            for (int i = 0; i < 6; ++i)
                p.t[i] = 20 + 9 * i + 6 * std::sin(k / (40.0 + 13 * i)) + (k % 1000 == 0 ? -80 - 20 - 9 * i : 0);
            points << p;
        }
        log.setPoints(points);
        log.updateBreaks();
        StatePlot plot(nullptr, GraphType::temperatures());
        plot.resize(800, 500);
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        plot.build(&log, nullptr, 60);
        // The ranges the viewer gives an archive.
        plot.xAxis->setRange(log.startTime_t(), log.finishTime_t(0));
        double lo = 0, hi = 0;
        log.valueBounds(GraphType::temperatures(), &lo, &hi);
        plot.yAxis->setRange(lo, hi);
        // Draws both ways; what differs, or nothing.
        QImage ahead;
        auto bothWays = [&plot, &ahead](const char *what) {
            plot.replot();
            ahead = plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
            StateGraph::setPreparing(false);
            plot.replot();
            const QImage inTurn = plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
            StateGraph::setPreparing(true);
            int differing = 0, most = 0;
            for (int y = 0; y < ahead.height(); ++y) {
                for (int x = 0; x < ahead.width(); ++x) {
                    const QRgb a = ahead.pixel(x, y), b = inTurn.pixel(x, y);
                    const int d = qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
                    differing += d > 0;
                    most = qMax(most, d);
                }
            }
            qDebug("%s: %d pixels differ, by %d at most", what, differing, most);
            if (most > 4)
                return QStringLiteral("%1: %2 pixels differ, by %3 at most").arg(what).arg(differing).arg(most);
            return QString();
        };
        QCOMPARE(bothWays("whole archive"), QString());
        QVERIFY(hasColour(ahead));
        QVERIFY(saveScreenshot(&plot, QStringLiteral("stateplot_year_drawn_ahead")));
        plot.xAxis->setRange(log.startTime_t() + 86400 * 20, log.startTime_t() + 86400 * 27);
        QCOMPARE(bothWays("a week"), QString());
        plot.xAxis->moveRange(3600.5);
        plot.yAxis->setRange(-130, 95);
        QCOMPARE(bothWays("shifted"), QString());
        plot.setEnabled(false);
        QCOMPARE(bothWays("disabled"), QString());
        QVERIFY(!hasColour(ahead));
        plot.setEnabled(true);
    }

    // The failure list of a Mirel-25 (flags 0, 2 and 5 have texts): flag 5
    // at the bottom, green circles where a flag is clear, red crosses where
    // it is set; a monitor log spans the rows.
    void flagsChart()
    {
        StateLog log = makeLog(StateLog::Monitor, header(DevInfo::Mirel, 25, 1, 99), 3);
        QList<StatePoint> points;
        for (int k = 0; k < 3; ++k)
            points << log.point(k);
        points[1].failure = FailureCode::fromBitNo(2);
        log.setPoints(points);

        StatePlot plot(nullptr, GraphType::failures());
        plot.build(&log, nullptr, 60);
        QCOMPARE(plot.graphCount(), 2);
        QCOMPARE(plot.graph(0)->name(), QStringLiteral("Всё в порядке"));
        QCOMPARE(plot.graph(1)->name(), QStringLiteral("Ошибка"));
        QCOMPARE(plot.graph(0)->scatterStyle().shape(), QCPScatterStyle::ssCircle);
        QCOMPARE(plot.graph(1)->scatterStyle().shape(), QCPScatterStyle::ssCross);
        QCOMPARE(plot.graph(0)->lineStyle(), QCPGraph::lsNone);
        QCOMPARE(penColours(&plot), (QList<QColor>{QColor(0, 255, 0), QColor(255, 0, 0)}));

        StatePlot::ChartSeries series;
        series.init(log.header(), false);
        QCOMPARE(series.totalFlagCount(), 3);
        auto *ticker = dynamic_cast<QCPAxisTickerText *>(plot.yAxis->ticker().data());
        QVERIFY(ticker);
        QCOMPARE(ticker->ticks().keys(), (QList<double>{0, 1, 2}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ticker->ticks().value(i), series.flagName(i));
        QCOMPARE(plot.yAxis->range().lower, -0.5);
        QCOMPARE(plot.yAxis->range().upper, 2.5);

        // Flag 2 is row 1: one cross at the second point, eight circles.
        QCOMPARE(plot.graph(1)->data()->size(), 1);
        QCOMPARE(plot.graph(1)->data()->at(0)->key, double(kBase.addSecs(60).toTime_t()));
        QCOMPARE(plot.graph(1)->data()->at(0)->value, 1.0);
        QCOMPARE(plot.graph(0)->data()->size(), 8);
        plot.legend->setVisible(true);
        plot.resize(700, 300);
        plot.replot();
        QVERIFY(saveScreenshot(&plot, QStringLiteral("stateplot_flags_mirel25")));
    }

    // An empty log draws an empty failure list with its rows.
    void flagsChartOfEmptyLog()
    {
        for (int kind : {int(StateLog::Archive), int(StateLog::Monitor)}) {
            StateLog log(kind);
            log.setHeader(header(DevInfo::Mirel, 25, 1, 99));
            StatePlot plot(nullptr, GraphType::failures());
            plot.build(&log, nullptr, 60);
            QCOMPARE(plot.graphCount(), 2);
            QCOMPARE(plot.graph(0)->data()->size() + plot.graph(1)->data()->size(), 0);
            QCOMPARE(dynamic_cast<QCPAxisTickerText *>(plot.yAxis->ticker().data())->ticks().size(), 3);
            QCOMPARE(m_rec.asserts(), 0);
        }
    }

    // Zoom rectangle: 2 pixels wide does nothing, 3 by 3 zooms to it; a
    // click without movement does not zoom.
    void zoomRectangle()
    {
        StateLog log = makeLog(StateLog::Archive, header(DevInfo::Tavro, 210, 10, 12), 30);
        StatePlot plot(nullptr, GraphType::temperatures());
        plot.resize(600, 400);
        plot.build(&log, nullptr, 60);
        plot.replot();
        QCOMPARE(plot.selectionMode, int(PlotWidget::ZoomSelection));
        const QCPRange x0 = plot.xAxis->range(), y0 = plot.yAxis->range();

        drag(&plot, QPoint(200, 100), QPoint(202, 300));
        QCOMPARE(plot.xAxis->range(), x0);
        QCOMPARE(plot.yAxis->range(), y0);
        QVERIFY(plot.selectionStart.isNull() && plot.selectionEnd.isNull());

        send(&plot, QEvent::MouseButtonPress, QPoint(200, 100), Qt::LeftButton, Qt::LeftButton);
        send(&plot, QEvent::MouseButtonRelease, QPoint(200, 100), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(plot.xAxis->range(), x0);

        const double left = plot.xAxis->pixelToCoord(200), right = plot.xAxis->pixelToCoord(203);
        const double top = plot.yAxis->pixelToCoord(100), bottom = plot.yAxis->pixelToCoord(103);
        send(&plot, QEvent::MouseButtonPress, QPoint(203, 103), Qt::LeftButton, Qt::LeftButton);
        send(&plot, QEvent::MouseMove, QPoint(200, 100), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(plot.selectionEnd, QPoint(200, 100));
        send(&plot, QEvent::MouseButtonRelease, QPoint(200, 100), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(plot.xAxis->range().lower, left);
        QCOMPARE(plot.xAxis->range().upper, right);
        QCOMPARE(plot.yAxis->range().lower, bottom);
        QCOMPARE(plot.yAxis->range().upper, top);
    }

    // Drag mode: open hand on entering and after a release, closed hand
    // while pressed; the other modes keep the arrow.
    void handCursors()
    {
        for (int mode : {0, 1, 2}) {
            StatePlot plot(nullptr, GraphType::temperatures());
            plot.resize(300, 200);
            plot.selectionMode = mode;
            const Qt::CursorShape open = mode == 1 ? Qt::OpenHandCursor : Qt::ArrowCursor;
            const Qt::CursorShape closed = mode == 1 ? Qt::ClosedHandCursor : Qt::ArrowCursor;
            QEvent enter(QEvent::HoverEnter);
            QApplication::sendEvent(&plot, &enter);
            QCOMPARE(plot.cursor().shape(), open);
            send(&plot, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
            QCOMPARE(plot.cursor().shape(), closed);
            send(&plot, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::LeftButton, Qt::NoButton);
            QCOMPARE(plot.cursor().shape(), open);
        }
    }

    // A demo archive as the viewer shows it; disabled, the chart is grey.
    void demoArchiveAndGreyWhenDisabled()
    {
        QDevice dev;
        dev.setDemo(true);
        dev.setConfiguredInfo(DevInfo(DevInfo::Tavro, 210, 10, 12, false));
        StateLog log(StateLog::Archive);
        LogMetaData h;
        QVERIFY(h.initFromDevice(&dev));
        log.setHeader(h);
        log.fillDemo(&dev, &log.header());

        StatePlot plot(nullptr, GraphType::temperatures());
        plot.legend->setVisible(true);
        plot.resize(1000, 550);
        // As the viewer shows a document: built, then the whole log in view.
        const auto show = [&plot, &log]() {
            plot.build(&log, nullptr, 0);
            plot.xAxis->setRange(log.startTime_t(), log.finishTime_t(0));
            plot.yAxis->setRange(log.minValue(plot.graphType), log.maxValue(plot.graphType));
            plot.replot();
        };
        show();
        QVERIFY(plot.graphCount() > 0);
        QVERIFY(saveScreenshot(&plot, QStringLiteral("stateplot_demo_temperatures")));
        QVERIFY(hasColour(plot.grab().toImage()));

        plot.setEnabled(false);
        QVERIFY(!hasColour(plot.grab().toImage()));
        QVERIFY(saveScreenshot(&plot, QStringLiteral("stateplot_disabled")));
        plot.setEnabled(true);
        QVERIFY(hasColour(plot.grab().toImage()));

        // The failure list of the last day (a scatter mark per row and point).
        StateLog day(StateLog::Archive);
        day.setHeader(log.header());
        QList<StatePoint> last;
        for (int k = log.dataLength() - 300; k < log.dataLength(); ++k)
            last << log.point(k);
        day.setPoints(last);
        plot.graphType = GraphType::failures();
        plot.build(&day, nullptr, 0);
        plot.xAxis->setRange(day.startTime_t(), day.finishTime_t(0));
        plot.yAxis->setRange(day.minValue(plot.graphType), day.maxValue(plot.graphType));
        plot.replot();
        QVERIFY(saveScreenshot(&plot, QStringLiteral("stateplot_demo_failures")));
        plot.graphType = GraphType::pressures();
        show();
        QVERIFY(saveScreenshot(&plot, QStringLiteral("stateplot_demo_pressures")));

        // The zoom rectangle while it is drawn.
        plot.graphType = GraphType::temperatures();
        show();
        send(&plot, QEvent::MouseButtonPress, QPoint(300, 150), Qt::LeftButton, Qt::LeftButton);
        send(&plot, QEvent::MouseMove, QPoint(500, 350), Qt::NoButton, Qt::LeftButton);
        QVERIFY(saveScreenshot(&plot, QStringLiteral("stateplot_zoom_rectangle")));
        send(&plot, QEvent::MouseButtonRelease, QPoint(500, 350), Qt::LeftButton, Qt::NoButton);
    }
};

QTEST_MAIN(TestStatePlot)
#include "tst_stateplot.moc"
