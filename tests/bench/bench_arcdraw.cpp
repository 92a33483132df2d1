// Benchmark (not a test): the archive viewer from opening a file, as its
// command line "-i <path>" does (MainWindow::openFile on the shown window),
// to the first drawn chart, for a full device archive (3250 points, one every
// 10 minutes) and for a year of minute points (525600). Beside it, a bare
// QCustomPlot given the same six temperature series with setData + replot,
// in its default pens and in the pens the chart draws with (1.5 px wide
// lines cost the painter most of a drawing), and the archive file reader
// alone. Then the memory: the viewer's resident
// size with the file open (and how much it grew by opening it) beside the
// bytes of the log's points and of the series the chart draws.
//
// Each case runs `repeat` times (default 3); the figures are the best and
// the median of the runs, so that a busy machine shows less in them.
//
//   bench_arcdraw [--repeat N]

#include "tavroarc/app.h"
#include "tavroarc/mainwindow.h"
#include "tavroarc/mdichild.h"

#include "guiTools/modalboxes.h"
#include "tavrocommon/chart/stateplot.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/statelog/statelog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTemporaryDir>
#include <qcustomplot.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

QList<StatePoint> makePoints(int count, int step)
{
    const QDateTime end(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
    QList<StatePoint> points;
    points.reserve(count);
    for (int k = 0; k < count; ++k) {
        StatePoint p;
        p.setTime(end.addSecs(-qint64(step) * (count - 1 - k)));
        for (int c = 0; c < 6; ++c)
            p.t[c] = 20.0 + 10.0 * c + 8.0 * std::sin(k / (30.0 + 7 * c));
        p.p[0] = 1.5;
        p.p[1] = 2.0;
        points << p;
    }
    return points;
}

double msSince(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// A field of /proc/self/status in megabytes (VmRSS, VmHWM).
double statusMb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

struct Figures {
    std::vector<double> opened, drawn, fileRead, bare, styled;
};

// QCustomPlot given the six series with setData + replot, in a plot of that
// size; with `chartPens` in the pens the state chart draws with (1.5 px,
// lines drawn a segment at a time), else in the library's default pens.
double bareDrawing(const QVector<double> &keys, const QVector<QVector<double>> &values, QSize size, bool chartPens)
{
    QCustomPlot plot;
    plot.resize(size);
    if (chartPens)
        plot.setPlottingHint(QCP::phFastPolylines, true);
    plot.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    for (int c = 0; c < values.size(); ++c) {
        QCPGraph *g = plot.addGraph();
        if (chartPens)
            g->setPen(QPen(StatePlot::channelColor(c), 1.5));
        g->setData(keys, values[c], true);
    }
    plot.xAxis->setRange(keys.first(), keys.last());
    plot.yAxis->setRange(0, 80);
    plot.replot();
    QApplication::processEvents();
    return msSince(t);
}

double best(std::vector<double> v)
{
    return *std::min_element(v.begin(), v.end());
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void run(const char *label, int count, int step, const QString &dir, int repeat)
{
    const QList<StatePoint> points = makePoints(count, step);
    const QString file = QDir(dir).filePath(QStringLiteral("bench%1.tarc2").arg(count));
    double saved = 0;
    {
        StateLog log(StateLog::Archive);
        log.header().devInfo = DevInfo(DevInfo::Tavro, 210, 10, 12, false);
        log.header().startTime = QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
        log.setPoints(points);
        log.updateBreaks();
        QElapsedTimer t;
        t.start();
        if (!log.saveToFile(file)) {
            std::printf("%s: the archive file could not be written\n", label);
            return;
        }
        saved = msSince(t);
    }

    Figures f;
    int graphs = 0;
    double rss = 0, grown = 0, logMb = 0, seriesMb = 0;
    for (int r = 0; r < repeat; ++r) {
        // The file reader alone, for the share of the opening it takes.
        QElapsedTimer t;
        t.start();
        {
            StateLog log(StateLog::Archive);
            log.loadFromFile(file);
        }
        f.fileRead.push_back(msSince(t));

        const double before = statusMb("VmRSS:");
        arc::MainWindow w;
        w.resize(1200, 800);
        w.show();
        QApplication::processEvents();
        t.restart();
        w.openFile(file);
        f.opened.push_back(msSince(t));
        QApplication::processEvents(); // the window and its chart are painted
        f.drawn.push_back(msSince(t));
        arc::MdiChild *child = w.currentChild();
        graphs = child ? child->plot()->graphCount() : 0;
        rss = statusMb("VmRSS:");
        grown = rss - before;
        logMb = double(count) * sizeof(StatePoint) / (1024.0 * 1024.0);
        qint64 seriesBytes = 0;
        for (int g = 0; g < graphs; ++g)
            seriesBytes += qint64(child->plot()->graph(g)->dataCount()) * qint64(sizeof(QCPGraphData));
        seriesMb = seriesBytes / (1024.0 * 1024.0);

        // The same six series straight into a plot of the same size.
        QVector<double> keys(count);
        QVector<QVector<double>> values(6, QVector<double>(count));
        for (int k = 0; k < count; ++k) {
            keys[k] = double(points.at(k).time.toTime_t());
            for (int c = 0; c < 6; ++c)
                values[c][k] = points.at(k).t[c];
        }
        const QSize size = child ? child->plot()->size() : QSize(1000, 600);
        f.bare.push_back(bareDrawing(keys, values, size, false));
        f.styled.push_back(bareDrawing(keys, values, size, true));
    }

    std::printf("%-26s %7d points: opened %9.1f ms, first drawn %9.1f ms (%d curves; file reader alone %9.1f ms,"
                " %.2f us a point)  |  QCustomPlot setData + replot %8.1f ms  |  first drawn / QCustomPlot   %5.1fx"
                " (medians %.1fx)   [best of %d; median: first drawn %.1f ms, reader %.1f ms, QCustomPlot %.1f ms]\n",
                label, count, best(f.opened), best(f.drawn), graphs, best(f.fileRead),
                1000.0 * best(f.fileRead) / count, best(f.bare), best(f.drawn) / best(f.bare),
                median(f.drawn) / median(f.bare), repeat, median(f.drawn), median(f.fileRead), median(f.bare));
    std::printf("%-26s %7d points: QCustomPlot in the chart's pens (1.5 px, a segment at a time) %8.1f ms"
                " (median %.1f)  |  first drawn / that   %5.1fx (medians %.1fx)\n",
                label, count, best(f.styled), median(f.styled), best(f.drawn) / best(f.styled),
                median(f.drawn) / median(f.styled));
    std::printf("%-26s %7d points: saved in %.1f ms; resident %.1f MB with the file open (+%.1f MB by opening it),"
                " log points %.1f MB (%d bytes a point), drawn series %.1f MB\n",
                label, count, saved, rss, grown, logMb, int(sizeof(StatePoint)), seriesMb);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's warning about size hints would wait in a box.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "default.warning=false");
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    arc::App app(argc, argv);
    app.init();
    // Nothing may wait on a box.
    ModalBoxes::setHook([](const ModalBoxes::Request &) { return ModalBoxes::Reply(); });
    int repeat = 3;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--repeat"));
    if (at > 0 && at + 1 < args.size())
        repeat = qMax(1, args.at(at + 1).toInt());
    run("device archive (10 min)", StateLog::DemoArchiveCount, 600, dir.path(), repeat);
    run("a year of minutes", 525600, 60, dir.path(), repeat);
    std::printf("peak resident %.1f MB\n", statusMb("VmHWM:"));
    return 0;
}
