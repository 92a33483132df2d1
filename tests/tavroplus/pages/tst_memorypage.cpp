// The memory page: rows and areas per model, the changed-byte marks after a
// second read, the byte search in both bases, the text of a byte sequence,
// and the datagram console on a real line and on a demo device.

#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/refcrc.h"
#include "fixtures/screenshot.h"
#include "fixtures/simprofiles.h"
#include "fixtures/simstate.h"

#include "tavroplus/pages/memdumpgrid.h"
#include "tavroplus/pages/memdumpmodel.h"
#include "tavroplus/pages/memorypage.h"

#include "tavrocommon/device/qdevice.h"

#include "guiTools/smartlineedit.h"
#include "guiTools/smartsettings.h"
#include "guiTools/smarttextedit.h"

#include <QBrush>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

QStringList headerTexts(const MemDumpModel &m)
{
    QStringList r;
    for (int row : m.headerRows())
        r << m.index(row, 0).data().toString();
    return r;
}

// The cells with a tool tip, as "row:column".
QStringList changedCells(const MemDumpModel &m)
{
    QStringList r;
    for (int row = 0; row < m.rowCount(); ++row)
        for (int c = 0; c < m.columnCount(); ++c)
            if (m.index(row, c).data(Qt::ToolTipRole).isValid())
                r << QStringLiteral("%1:%2").arg(row).arg(c);
    return r;
}

// The bytes whose background is highlighted, as their display texts.
QSet<QString> highlighted(const MemDumpModel &m)
{
    QSet<QString> r;
    for (int row = 0; row < m.rowCount(); ++row)
        for (int c = 0; c < m.columnCount(); ++c)
            if (m.index(row, c).data(Qt::BackgroundRole).isValid())
                r << m.index(row, c).data().toString();
    return r;
}

} // namespace

class TestMemoryPage : public QObject {
    Q_OBJECT
    PortTestDir m_dir;
    RecordingPrinter m_rec;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.enter());
        m_dir.holdSettings();
        m_dir.holdErrorLog();
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), false);
    }
    void init() { m_rec.clear(); }

    // A model 20 has the SRAM area too; a model 10 made afterwards does not.
    void rowsPerModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("headers");
        QTest::addColumn<QStringList>("names");
        const QString nvl = QStringLiteral("RAM энергонезависимой памяти");
        const QString mcs = QStringLiteral("RAM микропроцессора");
        const QString snvl = QStringLiteral("SRAM энергонезависимой памяти");
        const QString emcs = QStringLiteral("ERAM микропроцессора");
        QTest::newRow("model 20") << 20 << 60 << QList<int>{0, 9, 26, 43} << QStringList{nvl, snvl, mcs, emcs};
        QTest::newRow("model 10") << 10 << 43 << QList<int>{0, 9, 26} << QStringList{nvl, mcs, emcs};
        QTest::newRow("model 110") << 110 << 43 << QList<int>{0, 9, 26} << QStringList{nvl, mcs, emcs};
    }
    void rowsPerModel()
    {
        QFETCH(int, model);
        QFETCH(int, rows);
        QFETCH(QList<int>, headers);
        QFETCH(QStringList, names);
        MemDumpModel m(DevInfo(DevInfo::Tavro, model, 1, 12, false));
        QCOMPARE(m.rowCount(), rows);
        QCOMPARE(m.columnCount(), 16);
        QCOMPARE(m.headerRows(), headers);
        QCOMPARE(headerTexts(m), names);
        // Row labels: 00: to 70: in the first area, 00: to F0: in the others.
        QCOMPARE(m.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QString());
        QCOMPARE(m.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("00:"));
        QCOMPARE(m.headerData(8, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("70:"));
        QCOMPARE(m.headerData(10, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("00:"));
        QCOMPARE(m.headerData(rows - 1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("F0:"));
        QCOMPARE(m.headerData(15, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("0F"));
        QCOMPARE(m.headerData(1, Qt::Vertical, Qt::ToolTipRole), QVariant());
        QCOMPARE(m.memType(rows - 1), 3); // the ERAM is last in every order
        QCOMPARE(m.address(rows - 1), 0xF0);
        QCOMPARE(m_rec.asserts(), 0);
    }

    // After a second read only the byte that changed is red and bold, with
    // the old value in its tool tip; a failed read keeps both dumps.
    void changeMarks()
    {
        OvxRig rig(20, 1, 12);
        rig.sim.setByte(OvxSimDevice::Mcs, 0x35, 0x1F);
        MemDumpModel m(rig.dev.info());
        QVERIFY(m.reload(&rig.dev));
        QVERIFY(changedCells(m).isEmpty());

        rig.sim.setByte(OvxSimDevice::Mcs, 0x35, 0x20);
        QVERIFY(m.reload(&rig.dev));
        // The Mcs area begins at row 26 on a model 20: byte 0x35 is row 30, column 5.
        QCOMPARE(changedCells(m), QStringList{QStringLiteral("30:5")});
        const QModelIndex cell = m.index(30, 5);
        QCOMPARE(cell.data().toString(), QStringLiteral("20"));
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), QStringLiteral("Предыдущее значение: 1Fh (31)"));
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        QCOMPARE(cell.data(Qt::FontRole).value<QFont>().weight(), int(QFont::Bold));
        QCOMPARE(m.index(30, 6).data(Qt::ForegroundRole), QVariant());
        QCOMPARE(m.index(30, 6).data(Qt::FontRole).value<QFont>().weight(), int(QFont::Normal));

        rig.sim.setId(0x0999);
        QVERIFY(!m.reload(&rig.dev));
        QVERIFY(m_rec.has(geh::ERROR,
                          QStringLiteral("Не удалось прочитать содержимое памяти: ошибка при запросе к устройству")));
        QCOMPARE(changedCells(m), QStringList{QStringLiteral("30:5")});
    }

    // The search in both bases, and the switch of the typed value between them.
    void search()
    {
        OvxRig rig(110, 5, 12);
        rig.sim.setBytes(OvxSimDevice::Mcs, 0, QByteArray::fromHex("ff2c01"));
        MemoryPage page(&rig.dev, nullptr);
        page.load();
        MemDumpModel *m = page.grid()->dumpModel();

        page.searchEdit()->setValue(QStringLiteral("ff"));
        QVERIFY(m->isSearchOn());
        QCOMPARE(m->searchValue(), uchar(0xFF));
        QCOMPARE(highlighted(*m), QSet<QString>{QStringLiteral("FF")});
        page.decButton()->setChecked(true);
        QCOMPARE(page.searchEdit()->value(), QStringLiteral("255"));
        QCOMPARE(m->searchValue(), uchar(0xFF));
        page.hexButton()->setChecked(true);
        QCOMPARE(page.searchEdit()->value(), QStringLiteral("FF"));

        // 300 in decimal: its low 8 bits, 0x2C.
        page.decButton()->setChecked(true);
        page.searchEdit()->setValue(QStringLiteral("300"));
        QCOMPARE(m->searchValue(), uchar(0x2C));
        QCOMPARE(highlighted(*m), QSet<QString>{QStringLiteral("2C")});
        QVERIFY(page.invalidLabel()->isHidden());

        // Hexadecimal digits while "Десятичное" is checked.
        page.searchEdit()->setValue(QStringLiteral("FF"));
        QVERIFY(!page.invalidLabel()->isHidden());
        QVERIFY(!m->isSearchOn());
        QVERIFY(highlighted(*m).isEmpty());
        // The format switch leaves a value that does not parse alone.
        page.hexButton()->setChecked(true);
        QCOMPARE(page.searchEdit()->value(), QStringLiteral("FF"));

        page.searchEdit()->setValue(QString());
        QVERIFY(page.invalidLabel()->isHidden());
        QVERIFY(!m->isSearchOn());
        QCOMPARE(m_rec.asserts(), 0);
    }

    void hexText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QByteArray sixteen;
        for (int i = 0; i < 16; ++i)
            sixteen.append(char(i));
        const QString line = QStringLiteral("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("one") << QByteArray::fromHex("ab") << "AB";
        QTest::newRow("16") << sixteen << line;
        QTest::newRow("17") << sixteen + QByteArray(1, char(0xFF)) << line + " \r\nFF";
        QTest::newRow("32") << sixteen + sixteen << line + " \r\n" + line;
    }
    void hexText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(MemoryPage::hexText(bytes), text);
    }

    // The console on a real line: a request without its tail gets the CRC
    // and 04, one with its CRC only the 04; a short one is not sent.
    void console()
    {
        SimDeviceLine line;
        QVERIFY(line.isValid());
        line.speakOrvex(supportedSimProfiles().at(1), 1);
        std::unique_ptr<QDevice> d(QDevice::createDevice(ConnectOptions(line.path()), dev::Orvex, DevAddress(false, 1)));
        d->setSerialSettings(SerialSettings::withRate(9600));
        QVERIFY(d->connect(false));
        {
            auto l = line.lock();
            line.orvex().setBytes(OvxSimDevice::Nvl, 0, QByteArray::fromHex("5aa5"));
            line.orvex().clearLog();
        }
        MemoryPage page(d.get(), nullptr);
        QVERIFY(page.queryEdit()->isEnabled());

        const QByteArray request = QByteArray::fromHex("161616c0000100020000");
        const QByteArray withCrc = request + char(refCrc8(request));
        const QByteArray complete = withCrc + char(0x04);
        QCOMPARE(complete.size(), 12);

        for (const QByteArray &typed : {request, withCrc}) {
            {
                auto l = line.lock();
                line.orvex().clearLog();
            }
            page.queryEdit()->setPlainValue(QString::fromLatin1(typed.toHex(' ')));
            page.sendQuery();
            {
                auto l = line.lock();
                QCOMPARE(line.orvex().requests(), QList<QByteArray>{complete});
            }
            QCOMPARE(page.queryEdit()->value(), MemoryPage::hexText(complete));
            QByteArray reply = complete.left(8) + QByteArray::fromHex("5aa5");
            reply += char(refCrc8(reply));
            reply += char(0x04);
            QCOMPARE(page.answerView()->toPlainText(), MemoryPage::hexText(reply));
        }

        // Seven bytes: refused, nothing on the line.
        {
            auto l = line.lock();
            line.orvex().clearLog();
        }
        page.queryEdit()->setPlainValue(QStringLiteral("16 16 16 c0 00 01 00"));
        page.sendQuery();
        QCOMPARE(page.answerView()->toPlainText(), QStringLiteral("Неверный формат запроса: не хватает данных"));
        QVERIFY(page.answerView()->toHtml().contains(QStringLiteral("font-style:italic")));
        QCOMPARE(page.queryEdit()->value(), QStringLiteral("16 16 16 C0 00 01 00"));
        QTest::qWait(100);
        {
            auto l = line.lock();
            QVERIFY(line.orvex().requests().isEmpty());
        }
        d->deactivate();
        d->disconnect();
        QCOMPARE(m_rec.asserts(), 0);
    }

    // A demo device has no line: the console is off and sends nothing.
    void demoConsole()
    {
        std::unique_ptr<QDevice> d(QDevice::createDemoDevice(DevInfo(DevInfo::Tavro, 20, 1, 12, false)));
        d->setProtocol(dev::Orvex);
        d->connect(false);
        MemoryPage page(d.get(), nullptr);
        QVERIFY(!page.queryEdit()->isEnabled());
        QVERIFY(!page.sendButton()->isEnabled());
        page.queryEdit()->setPlainValue(QStringLiteral("16 16 16 c0 00 01 00 02 00 00"));
        page.sendQuery();
        QCOMPARE(m_rec.asserts(), 0);
        QVERIFY(page.answerView()->toPlainText().isEmpty());
    }

    // A model 20 page after a second read with a changed byte and a search.
    void screenshot()
    {
        OvxRig rig(20, 1, 12);
        for (int a = 0; a < 4; ++a)
            for (int i = 0; i < 256; i += 7)
                rig.sim.setByte(a, quint8(i), quint8(i * 3));
        MemoryPage page(&rig.dev, nullptr);
        page.load();
        rig.sim.setByte(OvxSimDevice::Nvl, 0x12, 0x77);
        page.reload();
        page.searchEdit()->setValue(QStringLiteral("15"));
        page.queryEdit()->setPlainValue(QStringLiteral("16 16 16 C0 01 02 00 02 00 00"));
        page.resize(1100, 700);
        QVERIFY(saveScreenshot(&page, QStringLiteral("memorypage")));
    }
};

QTEST_MAIN(TestMemoryPage)
#include "tst_memorypage.moc"
