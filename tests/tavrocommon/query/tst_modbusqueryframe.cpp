/*
 * Checks how the query layer picks Modbus function codes and builds request frames. functionCodes
 * builds an MbCmd from a direction, a word or vector target and an address entry, then checks the
 * code and the asserts recorded by a RecordingPrinter. frames fills a QueryItem by hand for slave
 * 17 at register 0 plus an offset and compares buildModbusRequest with a hand-written frame that
 * MbSimDevice::withCrc completes with a CRC.
 */
#include "fixtures/mbsimdevice.h"
#include "fixtures/recordingprinter.h"

#include "tavrocommon/query/mbaddressentry.h"
#include "tavrocommon/query/mbcmd.h"
#include "tavrocommon/query/mbframe.h"
#include "tavrocommon/query/queryitem.h"

#include <QtTest>

namespace {
// Removes the spaces so the frames can be written as spaced hex bytes.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
}

// Modbus request frames and function codes, checked against frames written
// out by hand and sealed with the simulated device's own CRC.
class TestModbusQueryFrame : public QObject {
    Q_OBJECT
private slots:
    void functionCodes_data();
    void functionCodes();
    void frames_data();
    void frames();
};

void TestModbusQueryFrame::functionCodes_data()
{
    QTest::addColumn<int>("paramId");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("vector");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("asserts");
    // Direction 0 reads and 1 writes; a holding write uses 6 for a single word and 16 for a
    // vector.
    QTest::newRow("holding read") << 3 << 0 << false << 3 << 0;
    QTest::newRow("holding write word") << 3 << 1 << false << 6 << 0;
    QTest::newRow("holding write vector") << 3 << 1 << true << 16 << 0;
    QTest::newRow("read-only bit read") << 110 << 0 << false << 4 << 0;
    // Writing a read-only bit gives code 0 and one assert.
    QTest::newRow("read-only bit write") << 110 << 1 << false << 0 << 1;
    QTest::newRow("coil read") << 119 << 0 << false << 1 << 0;
    QTest::newRow("coil write") << 119 << 1 << false << 5 << 0;
    // An unknown direction gives code 0 and two asserts.
    QTest::newRow("bad direction") << 3 << 7 << false << 0 << 2;
}

void TestModbusQueryFrame::functionCodes()
{
    QFETCH(int, paramId);
    QFETCH(int, direction);
    QFETCH(bool, vector);
    RecordingPrinter reports{RecordingPrinter::TempLog};
    quint16 w = 0;
    QVector<quint16> v(2, 0);
    QueryItemData data;
    if (vector)
        data.setVector(&v);
    else
        data.setWord(&w);
    const MbCmd cmd(direction, data, MbAddressEntry::get(AddressKey(2, paramId, 0, 210)));
    QTEST(cmd.code(), "code");
    QTEST(reports.asserts(), "asserts");
}

void TestModbusQueryFrame::frames_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("zeroHigh");
    QTest::addColumn<QByteArray>("frame");

    // Slave 17 is 0x11, and an offset of 300 becomes start bytes 01 2C.
    QTest::newRow("read 3 at 5") << 3 << 3 << 5 << false << hex("11 03 00 05 00 03");
    QTest::newRow("read input 2 at 300") << 4 << 2 << 300 << false << hex("11 04 01 2C 00 02");
    QTest::newRow("write one as 16") << 16 << 1 << 7 << false << hex("11 10 00 07 00 01 02 FF 12");
    QTest::newRow("write one as 6") << 6 << 1 << 7 << false << hex("11 06 00 07 FF 12");
    QTest::newRow("write 2 at 80") << 16 << 2 << 80 << false << hex("11 10 00 50 00 02 04 FF 12 34 FF");
    // With the zero rule, a write starting at register 80 sends the first word's high byte as 00
    // instead of FF.
    QTest::newRow("write 2 at 80, zero rule") << 16 << 2 << 80 << true << hex("11 10 00 50 00 02 04 00 12 34 FF");
    QTest::newRow("write 1 at 80 by 6, zero rule") << 6 << 1 << 80 << true << hex("11 06 00 50 00 12");
    // Starting at 81, the zero rule leaves the words as they are.
    QTest::newRow("write 2 at 81, zero rule") << 16 << 2 << 81 << true << hex("11 10 00 51 00 02 04 FF 12 34 FF");
    QTest::newRow("coil on") << 5 << 1 << 9 << false << hex("11 05 00 09 FF 00");
}

void TestModbusQueryFrame::frames()
{
    QFETCH(int, function);
    QFETCH(int, words);
    QFETCH(int, offset);
    QFETCH(bool, zeroHigh);
    // The high byte 0xFF is nonzero so that the zero rule shows in the frame.
    quint16 w = 0xFF12;
    QVector<quint16> v{0xFF12, 0x34FF, 0x5555};
    // Trims the vector to the row's word count, for example {0xFF12, 0x34FF} for two words.
    v.resize(words);
    QueryItem item;
    if (function == 6 || function == 5)
        item.data.setWord(&w);
    else
        item.data.setVector(&v);
    // Parameter 157 starts at register 0, so the offset is the register address in the frame.
    item.key = AddressKey(2, 157, -1, 210, false);   // register 0
    item.offset = qint16(offset);
    item.kind = MbCmd(function).isWrite() ? QueryKind::Write : QueryKind::Read;
    item.modbusAddress = true;
    item.deviceAddress = 17;
    item.function = function;
    QFETCH(QByteArray, frame);
    QCOMPARE(buildModbusRequest(item, zeroHigh).toHex(' '), MbSimDevice::withCrc(frame).toHex(' '));
}

QTEST_GUILESS_MAIN(TestModbusQueryFrame)
#include "tst_modbusqueryframe.moc"
