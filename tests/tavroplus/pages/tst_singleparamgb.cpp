// The single-parameter box of group operations: an initial value outside the
// range is stored as the nearest bound; every apply stores the spin value
// and the same parameter id; loading is refused.

#include "fixtures/boxhost.h"
#include "fixtures/recordingprinter.h"

#include "tavroplus/pages/singleparamgb.h"

#include "tavrocommon/device/singleparam.h"

#include "guiTools/smallclasses.h"

#include <QLabel>
#include <QtTest>

class TestSingleParamGB : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    void applyAndLoad()
    {
        BoxHost host;
        SingleParamGB box(&host, 53, QStringLiteral("Tн вкл."), -10, 40, 55);
        QCOMPARE(box.title(), QStringLiteral("Параметр"));
        QCOMPARE(box.findChild<QLabel *>()->text(), QStringLiteral("Tн вкл.:"));
        SingleParam p;
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_value), 40);
        QCOMPARE(p.m_content, 53);
        box.spinBox()->setValue(-3);
        QVERIFY(box.applyTo(&p));
        QCOMPARE(int(p.m_value), -3);
        QCOMPARE(p.m_content, 53);
        QCOMPARE(host.changes, 1);

        m_rec.clear();
        box.loadFrom(&p);
        QCOMPARE(m_rec.takeConditions(), QStringList({"0"}));
        QCOMPARE(box.spinBox()->value(), -3);
    }
};

QTEST_MAIN(TestSingleParamGB)
#include "tst_singleparamgb.moc"
