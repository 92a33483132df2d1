#include "genTools/errorhandler.h"
#include "tavroarc/app.h"
#include "tavroplus/app.h"
#include "fixtures/recordingprinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
arc::App *g_app = nullptr;
}

class TestAppArc : public QObject {
    Q_OBJECT
private slots:
    void namesAndIcon()
    {
        QCOMPARE(QCoreApplication::applicationName(), QString::fromUtf8("Tavro-Архив, версия 7.02"));
        QVERIFY(QFile::exists(QStringLiteral(":/icons/app.png")));
        QVERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(geh::ErrorHandler::instance()->logFileName(), QStringLiteral("./logs/app.log"));
    }

    // The two programs' application classes stay apart, although the test
    // programs link both.
    void configuratorAccessorDoesNotTakeTheViewer()
    {
        RecordingPrinter rec;
        QVERIFY(!App::get());
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.last().text.endsWith(QStringLiteral("\r\np")));
        QVERIFY(qobject_cast<arc::App *>(QCoreApplication::instance()) == g_app);
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    arc::App app(argc, argv);
    app.init();
    g_app = &app;
    TestAppArc tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_app_arc.moc"
