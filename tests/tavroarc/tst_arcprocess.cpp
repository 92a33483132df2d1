// The built viewer started as the configurator starts it: "-i" and a quoted
// archive path. It echoes its arguments and opens the file in a window of
// that file's name.

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/statelog/statelog.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestArcProcess : public QObject {
    Q_OBJECT
private slots:
    void opensTheFileGivenWithI()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("boiler house.tarc2"));
        StateLog log(StateLog::Archive);
        log.header().devInfo = DevInfo(DevInfo::Tavro, 210, 10, 12, false);
        log.header().startTime = QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
        QList<StatePoint> points;
        for (int k = 0; k < 50; ++k) {
            StatePoint p;
            p.setTime(log.header().startTime.addSecs(-300 * (49 - k)));
            p.t[0] = 40.0 + k % 5;
            points << p;
        }
        log.setPoints(points);
        QVERIFY(log.saveToFile(file));

        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tavroarc");
        QVERIFY2(QFile::exists(program), qPrintable(program));
        const QString quoted = QLatin1Char('"') + file + QLatin1Char('"');
        QProcess viewer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The offscreen platform warns about window size hints; the program
        // would show that warning in a box and wait for it.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.warning=false"));
        viewer.setProcessEnvironment(env);
        viewer.setWorkingDirectory(dir.path());
        viewer.setProcessChannelMode(QProcess::MergedChannels);
        viewer.start(program, {QStringLiteral("-i"), quoted});
        QVERIFY(viewer.waitForStarted());

        // The program runs until it is closed: read until the window is there.
        QByteArray out;
        const QByteArray title = QStringLiteral("openFile(): boiler house.tarc2[*]").toLocal8Bit();
        QElapsedTimer timer;
        timer.start();
        while (!out.contains(title) && viewer.state() == QProcess::Running && timer.elapsed() < 120000) {
            viewer.waitForReadyRead(500);
            out += viewer.readAll();
        }
        viewer.kill();
        viewer.waitForFinished();
        out += viewer.readAll();
        QVERIFY2(out.contains(title), out.constData());
        QVERIFY(out.contains("1: '-i'"));
        QVERIFY(out.contains("2: '" + quoted.toLocal8Bit() + "'"));
        QVERIFY(out.indexOf("2: '") < out.indexOf(title));
    }
};

QTEST_GUILESS_MAIN(TestArcProcess)
#include "tst_arcprocess.moc"
