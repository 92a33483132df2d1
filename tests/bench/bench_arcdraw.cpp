// Benchmark (not a test): the archive viewer from opening a file, as its
// command line "-i <path>" does (MainWindow::openFile on the shown window),
// to the first drawn chart, for a full device archive (3250 points, one every
// 10 minutes) and for a year of minute points (525600). Beside it, a bare
// QCustomPlot given the same six temperature series with setData + replot,
// and the archive file reader alone.
//
//   bench_arcdraw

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

#include <cmath>
#include <cstdio>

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

void run(const char *label, int count, int step, const QString &dir)
{
    const QList<StatePoint> points = makePoints(count, step);
    const QString file = QDir(dir).filePath(QStringLiteral("bench%1.tarc2").arg(count));
    {
        StateLog log(StateLog::Archive);
        log.header().devInfo = DevInfo(DevInfo::Tavro, 210, 10, 12, false);
        log.header().startTime = QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
        log.setPoints(points);
        log.updateBreaks();
        if (!log.saveToFile(file)) {
            std::printf("%s: the archive file could not be written\n", label);
            return;
        }
    }

    // The file reader alone, for the share of the opening it takes.
    QElapsedTimer t;
    t.start();
    {
        StateLog log(StateLog::Archive);
        log.loadFromFile(file);
    }
    const double fileRead = msSince(t);

    arc::MainWindow w;
    w.resize(1200, 800);
    w.show();
    QApplication::processEvents();
    t.restart();
    w.openFile(file);
    const double opened = msSince(t);
    QApplication::processEvents(); // the window and its chart are painted
    const double drawn = msSince(t);
    const int graphs = w.currentChild() ? w.currentChild()->plot()->graphCount() : 0;

    // The same six series straight into a plot of the same size.
    QCustomPlot plot;
    plot.resize(w.currentChild() ? w.currentChild()->plot()->size() : QSize(1000, 600));
    plot.show();
    QApplication::processEvents();
    QVector<double> keys(count);
    QVector<QVector<double>> values(6, QVector<double>(count));
    for (int k = 0; k < count; ++k) {
        keys[k] = double(points.at(k).time.toTime_t());
        for (int c = 0; c < 6; ++c)
            values[c][k] = points.at(k).t[c];
    }
    t.restart();
    for (int c = 0; c < 6; ++c)
        plot.addGraph()->setData(keys, values[c], true);
    plot.xAxis->setRange(keys.first(), keys.last());
    plot.yAxis->setRange(0, 80);
    plot.replot();
    QApplication::processEvents();
    const double bare = msSince(t);

    std::printf("%-26s %7d points: opened %9.1f ms, first drawn %9.1f ms (%d curves; file reader alone %9.1f ms)"
                "  |  QCustomPlot setData + replot %8.1f ms\n",
                label, count, opened, drawn, graphs, fileRead, bare);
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
    run("device archive (10 min)", StateLog::DemoArchiveCount, 600, dir.path());
    run("a year of minutes", 525600, 60, dir.path());
    return 0;
}
