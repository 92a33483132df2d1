// The registers page against a simulated Modbus device: which registers it
// lists and how, the previous values after a refresh, and an empty table
// after a failed read.

#include "fixtures/modalrecorder.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "fixtures/simrig.h"
#include "fixtures/tempsettings.h"

#include "tavroplus/pages/registersmodel.h"
#include "tavroplus/pages/registerspage.h"
#include "tavroplus/pages/tregister.h"

#include "guiTools/qbasetableview.h"

#include <QtTest>

#include <algorithm>

namespace {

const int T = DevInfo::Tavro;

QString cell(const RegistersModel *m, int row, int column)
{
    return m->data(m->index(row, column)).toString();
}

const tRegister *rec(const RegistersModel *m, int row)
{
    return static_cast<const tRegister *>(m->records().at(row));
}

// The first row of the register for the loop (-2: any loop), or -1.
int rowOf(const RegistersModel *m, int reg, int loop = -2)
{
    for (int r = 0; r < m->rowCount(); ++r) {
        const MbAddressEntry &e = rec(m, r)->entry();
        if (e.reg() == reg && (loop == -2 || e.key().loop() == loop))
            return r;
    }
    return -1;
}

} // namespace

class TestRegistersPage : public QObject {
    Q_OBJECT
    TempSettings m_settings;
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    // One read: every word register but the archive, each with its texts
    // and the value the device holds; no previous values yet.
    void firstRead()
    {
        SimRig rig(T, 210, 8, 12);
        RegistersPage page(&rig.dev, nullptr);
        page.resize(1280, 720);
        page.load();
        QVERIFY(page.isLoaded());
        const RegistersModel *m = page.model();
        QVERIFY(m->rowCount() > 100);
        QCOMPARE(m->columnCount(), 8);
        QCOMPARE(m->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Предыдущее\nзначение"));
        QCOMPARE(m->headerData(4, Qt::Vertical).toInt(), 5);
        for (int r = 0; r < m->rowCount(); ++r) {
            const MbAddressEntry &e = rec(m, r)->entry();
            QVERIFY2(e.reg() != 256, qPrintable(e.description()));
            QVERIFY2(e.dataType() != AddressEntry::dtFlag, qPrintable(e.description()));
            QVERIFY(cell(m, r, RegistersModel::Previous).isEmpty());
            QVERIFY2(!cell(m, r, RegistersModel::Value).isEmpty(), qPrintable(e.description()));
        }

        struct Case {
            int reg;
            int loop;
            QString loopText;
            QString access;
            QString address;
        };
        const QList<Case> cases = {
            {189, -1, QString(), "R", "0x00BD"},
            {192, 0, "1-ый", "RW", "0x00C0"},
            {208, 1, "2-ой", "RW", "0x00D0"},
            {19, 1, "2-ой", "R", "0x0013"},
        };
        for (const Case &c : cases) {
            const int r = rowOf(m, c.reg, c.loop);
            QVERIFY2(r >= 0, qPrintable(QString::number(c.reg)));
            QCOMPARE(cell(m, r, RegistersModel::Loop), c.loopText);
            QCOMPARE(cell(m, r, RegistersModel::Access), c.access);
            QCOMPARE(cell(m, r, RegistersModel::Address), c.address);
            QCOMPARE(cell(m, r, RegistersModel::Value), QString::number(1000 + c.reg));
            QCOMPARE(cell(m, r, RegistersModel::Length), QStringLiteral("1"));
            QCOMPARE(m->data(m->index(r, RegistersModel::Value), Qt::TextAlignmentRole).toInt(),
                     int(Qt::AlignRight | Qt::AlignVCenter));
        }
        QCOMPARE(m_rec.count(), 0);
        QVERIFY(saveScreenshot(&page, QStringLiteral("registerspage-tavro210")));
    }

    // A refresh shows the values of the read before as previous values; a
    // failed read empties the table but the next good read still compares
    // with the last good one.
    void previousValuesAndFailure()
    {
        SimRig rig(T, 210, 8, 12);
        RegistersPage page(&rig.dev, nullptr);
        page.load();
        const RegistersModel *m = page.model();
        const int rows = m->rowCount();
        const int r = rowOf(m, 192, 0);
        rig.sim.setHolding(192, 77);
        page.view()->refreshPage();
        QCOMPARE(m->rowCount(), rows);
        QCOMPARE(cell(m, r, RegistersModel::Value), QStringLiteral("77"));
        QCOMPARE(cell(m, r, RegistersModel::Previous), QStringLiteral("1192"));

        // The device stops answering one register: the whole read fails.
        rig.sim.removeHolding(192);
        ModalRecorder boxes;
        page.view()->refreshPage();
        QCOMPARE(m->rowCount(), 0);
        QVERIFY(boxes.requests.isEmpty());

        rig.sim.setHolding(192, 78);
        page.view()->refreshPage();
        QCOMPARE(m->rowCount(), rows);
        QCOMPARE(cell(m, r, RegistersModel::Value), QStringLiteral("78"));
        QCOMPARE(cell(m, r, RegistersModel::Previous), QStringLiteral("77"));
    }

    // A device that fails the first read: the page is loaded, the table empty.
    void failedFirstRead()
    {
        SimRig rig(T, 210, 8, 12);
        rig.sim.removeHolding(5);
        RegistersPage page(&rig.dev, nullptr);
        page.load();
        QVERIFY(page.isLoaded());
        QCOMPARE(page.model()->rowCount(), 0);
    }

    // The record order is a strict ordering in both directions: irreflexive,
    // asymmetric, and a sorted list has no pair out of order.
    void recordOrder()
    {
        SimRig rig(T, 210, 8, 12);
        RegistersPage page(&rig.dev, nullptr);
        page.load();
        QVector<tBaseRec *> recs = page.model()->records();
        QVERIFY(!recs.isEmpty());
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            const sortInfo s(RegistersModel::Value, order);
            std::sort(recs.begin(), recs.end(), s);
            for (int i = 0; i < recs.size(); ++i) {
                QVERIFY(!s(recs[i], recs[i]));
                for (int j = i + 1; j < recs.size(); ++j) {
                    QVERIFY(!s(recs[j], recs[i]));
                    QVERIFY(!(s(recs[i], recs[j]) && s(recs[j], recs[i])));
                }
            }
        }
        page.model()->sort(RegistersModel::Name, Qt::DescendingOrder);
        QCOMPARE(page.model()->rowCount(), recs.size());
    }

    void valueTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("invalid") << QVariant() << QString();
        QTest::newRow("int") << QVariant(-12) << QStringLiteral("-12");
        QTest::newRow("list") << QVariant(QVariantList{1, -2, 300}) << QStringLiteral("1-2300");
        QTest::newRow("other") << QVariant(QStringLiteral("x")) << QStringLiteral("QString");
    }
    void valueTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(valueStr(value), text);
    }
};

QTEST_MAIN(TestRegistersPage)
#include "tst_registerspage.moc"
