#include "tavroarc/app.h"
#include "tavroarc/mdichild.h"

#include "fixtures/apptestmain.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "tavrocommon/chart/stateplot.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/graphtype.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using arc::MdiChild;

namespace {

// An archive of `count` points a minute apart: t1 swings around 40 degrees.
bool writeArchive(const QString &path, int count)
{
    const QDateTime end(QDate(2026, 3, 14), QTime(12, 0), Qt::LocalTime);
    StateLog log(StateLog::Archive);
    log.header().devInfo = DevInfo(DevInfo::Tavro, 210, 10, 12, false);
    log.header().startTime = end;
    QList<StatePoint> points;
    for (int k = 0; k < count; ++k) {
        StatePoint p;
        p.setTime(end.addSecs(-60LL * (count - 1 - k)));
        p.t[0] = 40.0 + 15.0 * qSin(k / 40.0);
        p.t[1] = 30.0;
        p.p[0] = 1.5;
        points << p;
    }
    log.setPoints(points);
    log.updateBreaks();
    return log.saveToFile(path);
}

// Pixels of the pure red of channel 1's curve.
int redPixels(QWidget *w)
{
    const QImage image = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == qRgb(255, 0, 0);
    return n;
}

} // namespace

// How often a document draws its chart: a long archive costs a full pass
// over its points for every drawing.
class TestArcDocDraw : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    RecordingPrinter m_rec;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeArchive(m_dir.filePath(QStringLiteral("a.tarc2")), 2000));
    }
    void cleanup() { QCOMPARE(m_rec.conditions(), QStringList()); }

    // Loading into a shown document and switching the chart kind draw once
    // each, not once per curve added and per range set.
    void oneDrawingPerRebuild()
    {
        MdiChild child;
        child.resize(800, 500);
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        int drawings = 0;
        connect(child.plot(), &QCustomPlot::afterReplot, [&drawings] { ++drawings; });
        QVERIFY(child.readFile(m_dir.filePath(QStringLiteral("a.tarc2"))));
        QCOMPARE(drawings, 1);
        QCOMPARE(child.plot()->graphCount(), 6);
        QCoreApplication::processEvents();
        QCOMPARE(drawings, 1);

        drawings = 0;
        child.setGraphType(GraphType::pressures());
        QCOMPARE(drawings, 1);
        drawings = 0;
        child.setGraphType(GraphType::temperatures());
        QCOMPARE(drawings, 1);
        QVERIFY(redPixels(child.plot()) > 100);
    }

    // A document filled before it is first shown (as the main window opens
    // files) shows its curves once shown, drawn at the size it shows.
    // It is drawn once, at that size, and not before.
    void filledWhileHiddenShowsItsCurves()
    {
        MdiChild child;
        QList<QSize> drawn;
        connect(child.plot(), &QCustomPlot::afterReplot, [&drawn, &child] { drawn << child.plot()->size(); });
        QVERIFY(child.readFile(m_dir.filePath(QStringLiteral("a.tarc2"))));
        QCOMPARE(drawn.size(), 0);
        child.resize(800, 500);
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        QCoreApplication::processEvents();
        QCOMPARE(drawn, QList<QSize>{child.plot()->size()});
        QVERIFY(redPixels(child.plot()) > 100);
        QVERIFY(saveScreenshot(&child, QStringLiteral("tavroarc_document_filled_hidden")));

        // Hidden again and filled again (as reading from a device does), at
        // the same size: drawn when shown, though no resize asks for it.
        const QImage temperatures = child.plot()->grab().toImage();
        child.hide();
        drawn.clear();
        child.setGraphType(GraphType::pressures());
        QCOMPARE(drawn.size(), 0);
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        QCoreApplication::processEvents();
        QCOMPARE(drawn, QList<QSize>{child.plot()->size()});
        QVERIFY(child.plot()->grab().toImage() != temperatures);
    }
};

int main(int argc, char *argv[])
{
    return execUnderApp<arc::App, TestArcDocDraw>(argc, argv, true);
}

#include "tst_arcdocdraw.moc"
