// The curve selection dialog is wide enough for its whole title in the title
// bar (it used to show "Переч…ривых"), for both lists, and lays its list out
// in that width.

#include "fixtures/screenshot.h"

#include "tavroarc/curvesdlg.h"

#include "tavrocommon/statelog/statelog.h"

#include "guiTools/smallclasses.h"

#include <QtTest>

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
};

QTEST_MAIN(TestCurvesDlg)
#include "tst_curvesdlg.moc"
