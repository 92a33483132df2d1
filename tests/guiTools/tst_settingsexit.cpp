// What a user sets must survive a normal exit: a first process sets a filter
// state and a column width and ends through the application's own exit path;
// a second process reads them back. Both are this program started again with
// "--child write|read <folder>".

#include "guiTools/baseapp.h"
#include "guiTools/filteritems.h"
#include "guiTools/qbasetableview.h"
#include "guiTools/smartsettings.h"

#include "fixtures/tablefixture.h"

#include <QCheckBox>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdio>

using namespace tablefixture;

namespace {

class ChildApp : public BaseApp {
public:
    ChildApp(int &argc, char **argv) : BaseApp(argc, argv) {}
    void initApplication() override
    {
        setOrganizationName(QStringLiteral("TavroTest"));
        SmartSettings::setFileName(QStringLiteral("conf.ini"));
    }
};

// A list window as the programs build it: a filter box with two items beside
// a table. Its pieces save their states when destroyed.
struct Window {
    QWidget page;
    QFilterBox *box;
    QFICheck *check;
    QFIIntInterval *range;
    QBaseTableView *view;

    Window()
    {
        auto *layout = new QVBoxLayout(&page);
        box = new QFilterBox(QStringLiteral("Фильтр"), &page, QStringLiteral("Выход"));
        check = new QFICheck(box, QStringLiteral("&Только активные"), false);
        range = new QFIIntInterval(box, QStringLiteral("&Номер:"), 0, 100, 0, 100);
        box->addResetButton();
        view = new QBaseTableView(new RowModel, QStringLiteral("exittable"), &page);
        layout->addWidget(box);
        layout->addWidget(view);
        view->setLoader(new RowLoader(loaderState({row(1, QStringLiteral("Котельная"), 5)})), true);
        box->restoreState();
    }
};

int childMain(int argc, char **argv)
{
    const QByteArray mode = argv[2];
    QStandardPaths::setTestModeEnabled(true);
    SmartSettings::setBaseDirForTesting(QString::fromLocal8Bit(argv[3]));
    ChildApp app(argc, argv);
    app.initApplication();
    Window w; // destroyed before the application, as in the programs' main()
    if (mode == "write") {
        w.check->checkBox()->setChecked(true);
        w.range->fromSpin()->setValue(7);
        w.view->setColumnWidth(0, 234);
    } else {
        const QByteArray line = "check=" + QByteArray(w.check->checkBox()->isChecked() ? "1" : "0") +
                                " from=" + QByteArray::number(w.range->fromSpin()->value()) +
                                " width=" + QByteArray::number(w.view->columnWidth(0)) + "\n";
        std::fputs(line.constData(), stdout);
    }
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

class TestSettingsExit : public QObject {
    Q_OBJECT

    static QByteArray runChild(const QString &mode, const QString &dir)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, dir});
        if (!p.waitForFinished(60000))
            return "<timed out>";
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return "<failed " + QByteArray::number(p.exitCode()) + ">";
        // The programs trace to the console too: the answer is its own line.
        const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("check="))
                return line.trimmed();
        }
        return QByteArray();
    }

private slots:
    void statesSurviveNormalExit()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Nothing stored yet: the defaults, and a first width other than the one set below.
        const QByteArray first = runChild(QStringLiteral("read"), dir.path());
        QVERIFY2(first.startsWith("check=0 from=0 width=") && !first.endsWith("=234"), first.constData());
        QCOMPARE(runChild(QStringLiteral("write"), dir.path()), QByteArray());

        QFile ini(dir.filePath(QStringLiteral("settings/conf.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY2(text.contains("[ColumnSizes]"), text.constData());
        QVERIFY2(text.contains("[FilterState]"), text.constData());

        QCOMPARE(runChild(QStringLiteral("read"), dir.path()), QByteArray("check=1 from=7 width=234"));
    }
};

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);
    QApplication app(argc, argv);
    TestSettingsExit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsexit.moc"
