#include "tavroarc/app.h"
#include "tavroarc/mainwindow.h"
#include "tavroarc/mdichild.h"

#include "fixtures/apptestmain.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/recordingprinter.h"
#include "tavrocommon/chart/stateplot.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/graphtype.h"
#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/statelog/statelog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using arc::MainWindow;
using arc::MdiChild;

Q_DECLARE_METATYPE(DevInfo)

namespace {

const QDateTime kStart(QDate(2026, 2, 1), QTime(8, 0, 0), Qt::UTC);

// The programs a device of this model can report after identification: the
// model's programs, and no program where the model has a choice (a model with
// a single program gets it filled in; a Mirel 25 reports none at all).
QList<int> identifiedPrograms(const DevInfo &model)
{
    if (model.isMirel(25))
        return {0};
    QList<int> out;
    const QList<ProgramInfo> programs = model.supportedPrograms();
    for (const ProgramInfo &p : programs)
        out << p.number;
    if (programs.count() > 1)
        out << 0;
    return out;
}

// A few points with every value and some failure flags set.
StateLog archiveOf(const DevInfo &info)
{
    StateLog log(StateLog::Archive);
    log.header().devInfo = info;
    log.header().startTime = kStart;
    log.header().extendedArchive = info.hasExtendedArchive();
    QList<StatePoint> points;
    for (int k = 0; k < 6; ++k) {
        StatePoint p;
        p.setTime(kStart.addSecs(-600 * (5 - k)));
        for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i)
            p.t[i] = 20.0 + i + k;
        p.p[0] = 1.5;
        p.p[1] = 2.5;
        p.actuatorPosition = qint16(10 * k);
        p.failure = FailureCode(quint16(0x1111 << (k % 4)), quint16(k), 0);
        points << p;
    }
    log.setPoints(points);
    log.updateBreaks();
    return log;
}

const GraphType &graphTypeOf(int id)
{
    return GraphType::byId(qint16(id));
}

} // namespace

class TestArcModels : public QObject {
    Q_OBJECT
private slots:
    // An archive of every model, firmware and program that identification
    // can give opens in the viewer with each of its charts and is drawn by
    // the state page's chart, without an assertion.
    void everyIdentifiableArchive_data()
    {
        QTest::addColumn<DevInfo>("info");
        for (const DevInfo &model : DevInfo::supportedModels()) {
            for (int firmware = 1; firmware <= model.firmware; ++firmware) {
                const bool battery = DevInfo::canHaveBattery(model.family, model.model, firmware);
                for (int program : identifiedPrograms(model)) {
                    const DevInfo info(model.family, model.model, firmware, program, battery);
                    QTest::newRow(qPrintable(QStringLiteral("%1 fw %2 program %3")
                                                 .arg(info.name(QString()))
                                                 .arg(firmware)
                                                 .arg(program)))
                        << info;
                }
            }
        }
    }
    void everyIdentifiableArchive()
    {
        QFETCH(DevInfo, info);
        RecordingPrinter rec;
        ModalRecorder boxes;
        StateLog archive = archiveOf(info);
        const QString file = m_dir.filePath(QStringLiteral("archive.tarc2"));
        QVERIFY(archive.saveToFile(file));

        {
            MainWindow w;
            w.show();
            w.openFile(file);
            MdiChild *child = w.currentChild();
            QVERIFY(child);
            for (int id : {GraphType::Temperatures, GraphType::Pressures, GraphType::Failures}) {
                const GraphType &type = graphTypeOf(id);
                // The failure list needs an archive with failure words.
                if (!child->hasGraphType(type)
                    || (id == GraphType::Failures && !child->log().header().extendedArchive))
                    continue;
                w.setGraphType(type);
                QCOMPARE(child->graphType().id, type.id);
            }
            child->showArchiveInfo();
        }

        StateLog monitor(StateLog::Monitor);
        monitor.merge(archive);
        StatePlot plot(nullptr, GraphType::temperatures());
        plot.resize(800, 400);
        for (int id = GraphType::Temperatures; id <= GraphType::Failures; ++id) {
            if (!info.hasGraphType(graphTypeOf(id)))
                continue;
            plot.graphType = graphTypeOf(id);
            plot.build(&monitor, nullptr, 10);
            plot.replot(QCustomPlot::rpImmediateRefresh);
        }
        QCOMPARE(rec.conditions(), QStringList());
    }

private:
    QTemporaryDir m_dir;
};

int main(int argc, char *argv[])
{
    return execUnderApp<arc::App, TestArcModels>(argc, argv, true);
}

#include "tst_arcmodels.moc"
