// The curve selection dialog is wide enough for its whole title in the title
// bar (it used to show "Переч…ривых"), for both lists, and lays its list out
// in that width.

#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"

#include "tavroarc/curvesdlg.h"

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/statelog/statelog.h"

#include "guiTools/smallclasses.h"

#include <QtTest>

Q_DECLARE_METATYPE(DevInfo)

class TestCurvesDlg : public QObject {
    Q_OBJECT

private slots:
    void titleFits_data()
    {
        QTest::addColumn<bool>("temperatures");
        QTest::newRow("temperatures") << true;
        QTest::newRow("pressures") << false;
    }

    void titleFits()
    {
        QFETCH(bool, temperatures);
        StateLog log(StateLog::Archive);
        arc::CurvesDlg dlg(log, temperatures, {0});
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.windowTitle(), QString::fromUtf8("Перечень отображаемых кривых"));
        QFont caption = dlg.font();
        caption.setBold(true);
        const int text = QFontMetrics(caption).horizontalAdvance(dlg.windowTitle());
        // A title bar holds the window icon and two or three buttons beside
        // the text: some 120 px at the usual sizes.
        QVERIFY2(dlg.width() >= text + 120, qPrintable(QStringLiteral("%1 < %2 + 120").arg(dlg.width()).arg(text)));
        QVERIFY(dlg.list()->width() > dlg.width() / 2);
        QCOMPARE(dlg.list()->count(), temperatures ? 6 : 2);
        QVERIFY(saveScreenshot(&dlg, QStringLiteral("curvesdlg_%1").arg(QTest::currentDataTag())));
    }

    // Archives of drives and controllers that lack some of the six sensors:
    // the list still has a row per channel, the missing ones numbered, and
    // opening it reports nothing.
    void missingSensorsNumbered_data()
    {
        QTest::addColumn<DevInfo>("info");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Mirel 25") << DevInfo(2, 25, 1, 99, false)
                                  << QStringList{"Регулируемая температура", "T2", "T3", "T4", "T5", "T6"};
        QTest::newRow("Mirel 120 v2") << DevInfo(2, 120, 2, 20, false)
                                      << QStringList{"Тг", "То", "Тн", "T4", "T5", "T6"};
        QTest::newRow("Mirel 225") << DevInfo(2, 225, 6, 20, false)
                                   << QStringList{"Тг", "То", "T3", "T4", "T5", "T6"};
    }

    void missingSensorsNumbered()
    {
        QFETCH(DevInfo, info);
        QFETCH(QStringList, names);
        RecordingPrinter rec;
        StateLog log(StateLog::Archive);
        log.header().devInfo = info;
        arc::CurvesDlg dlg(log, true, {0, 1, 2, 3, 4, 5});
        QStringList listed;
        for (int i = 0; i < dlg.list()->count(); ++i)
            listed << dlg.list()->item(i)->text();
        QCOMPARE(listed, names);
        QCOMPARE(rec.conditions(), QStringList());
    }
};

QTEST_MAIN(TestCurvesDlg)
#include "tst_curvesdlg.moc"
