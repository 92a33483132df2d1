/*
 * Checks the Orvex datagram helpers against byte strings sealed with refCrc8 and a trailing 0x04.
 * A datagram carries the command byte at index 3, the device address 0x0102 in bytes 4 and 5, the
 * start address at 6, the length at 7, then the data bytes. item() binds a vector to a whole
 * memory kind, so any start address can be given as an offset. The tests cover request bytes, the
 * command byte and its reverse mapping, the handling of oversized data, the archive request, and
 * how completeUserDatagram checks and completes typed bytes.
 */
#include "fixtures/ovxsimdevice.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/refcrc.h"
#include "tavrocommon/query/devprotocol.h"
#include "tavrocommon/query/ovxdatagram.h"
#include "tavrocommon/query/queryitem.h"

#include <QtTest>

// Lets QueryKind be used as a QTest data column.
Q_DECLARE_METATYPE(QueryKind)

namespace {

// The whole of a memory kind, so that any address can be named by offset:
// ids 125, 127, 126 and 128 start memory kinds 0, 1, 2 and 3 at address 0.
const int wholeMemory[4] = {125, 127, 126, 128};

// Builds an Orvex item for device 0x0102 with non-Modbus addressing, covering the whole of one
// memory kind.
QueryItem item(QueryKind kind, int memKind, qint16 offset, QVector<quint16> *v)
{
    QueryItem x;
    x.key = AddressKey(dev::Orvex, wholeMemory[memKind], -1, 20);
    x.offset = offset;
    x.kind = kind;
    x.modbusAddress = false;
    x.deviceAddress = 0x0102;
    x.data.setVector(v);
    return x;
}

// Adds the CRC-8 of all bytes so far, then the 0x04 terminator.
QByteArray withTrailer(QByteArray v)
{
    v.append(char(refCrc8(v)));
    v.append(char(0x04));
    return v;
}

} // namespace

class OrvexDatagramTest : public QObject {
    Q_OBJECT

private slots:
    void readRequestBytes()
    {
        QVector<quint16> v(3, 0x55);
        const QByteArray d = datagram(item(QueryKind::Read, 0, 0x10, &v));
        // A read sends the length, 3, followed by that many zero bytes, whatever the vector holds.
        QCOMPARE(d.toHex(' '), withTrailer(QByteArray::fromHex("161616c0010210 03 000000")).toHex(' '));
    }

    void writeRequestCarriesLowBytes()
    {
        QVector<quint16> v{0x1234, 0xFFFE};
        const QByteArray d = datagram(item(QueryKind::Write, 1, 24, &v));
        // Only the low byte of each word is sent: 0x1234 and 0xFFFE go out as 34 and FE, and
        // offset 24 is 0x18.
        QCOMPARE(d.toHex(' '), withTrailer(QByteArray::fromHex("161616c3010218 02 34fe")).toHex(' '));
    }

    void commandByte_data()
    {
        QTest::addColumn<QueryKind>("kind");
        QTest::addColumn<int>("memKind");
        QTest::addColumn<int>("code");
        const QueryKind kinds[] = {QueryKind::Read, QueryKind::Write, QueryKind::Archive};
        const int bases[] = {0xC0, 0xC1, 0xC8};
        const int offsets[] = {0x00, 0x02, 0x10, 0x12};
        for (int k = 0; k < 3; ++k) {
            for (int m = 0; m < 4; ++m) {
                // The code is the kind's base plus the memory offset, for example a write to
                // memory 2 gives 0xC1 + 0x10 = 0xD1.
                QTest::addRow("kind %d memory %d", k, m) << kinds[k] << m << (bases[k] + offsets[m]);
            }
        }
    }
    void commandByte()
    {
        QFETCH(QueryKind, kind);
        QFETCH(int, memKind);
        QFETCH(int, code);
        QVector<quint16> v(1);
        QCOMPARE(int(cmdCode(item(kind, memKind, 0, &v))), code);
        // And back: the console's rule gives the same kind.
        QCOMPARE(kindOfCmd(quint8(code)), kind);
    }

    // Seventeen data bytes trigger the recorded assert, yet the datagram still carries length 17
    // and 8 + 17 + 2 = 27 bytes, with the CRC at index 25 over the first 25.
    void oversizedDataAssertsButKeepsTrueLength()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        QVector<quint16> v(17, 1);
        const QByteArray d = datagram(item(QueryKind::Write, 0, 0, &v));
        QVERIFY(rec.has(geh::ASSERT, QStringLiteral("x.count() <= ovx::MaxDatagramDataSize")));
        QCOMPARE(int(quint8(d.at(7))), 17);
        QCOMPARE(d.size(), 8 + 17 + 2);
        QCOMPARE(quint8(d.at(25)), refCrc8(d.left(25)));
    }

    void archiveRequest()
    {
        QCOMPARE(orvexArchiveRequest(0xA10B).toHex(' '),
                 withTrailer(QByteArray::fromHex("161616c8a10b2f0108")).toHex(' '));
    }

    void userDatagram_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QueryKind>("kind");

        const QString shortText = QString::fromUtf8("Неверный формат запроса: не хватает данных");
        const QString badLength = QString::fromUtf8("Недопустимое значение в поле \"Количество байт\"");
        const QString tooLong = QString::fromUtf8("Длина запроса не соответствует значению поля \"Количество байт\"");
        // A header with L = 1 and its one data byte.
        const QByteArray base = QByteArray::fromHex("161616c0000110 01 00");

        QTest::newRow("7 bytes") << base.left(7) << false << QByteArray() << shortText << QueryKind::Read;
        // Eight bytes still lack the data byte that L = 1 promises.
        QTest::newRow("header only, L=1") << base.left(8) << false << QByteArray() << shortText << QueryKind::Read;
        QTest::newRow("L bytes: CRC and 04 added") << base << true << withTrailer(base) << QString() << QueryKind::Read;
        // One byte past the data is taken as the CRC, and only the terminator is added.
        QTest::newRow("CRC typed: 04 added") << base + QByteArray::fromHex("aa") << true
                                            << base + QByteArray::fromHex("aa04") << QString() << QueryKind::Read;
        QTest::newRow("kept as typed") << base + QByteArray::fromHex("aabb") << true
                                      << base + QByteArray::fromHex("aabb") << QString() << QueryKind::Read;
        // Three bytes past the data exceed data, CRC and terminator.
        QTest::newRow("one too many") << base + QByteArray::fromHex("aabbcc") << false << QByteArray() << tooLong
                                     << QueryKind::Read;
        // Length bytes above 0x10 are refused, while 0x10 itself is accepted below.
        for (const char *len : {"11", "80", "ff"}) {
            QByteArray b = base;
            b[7] = char(QByteArray::fromHex(len).at(0));
            QTest::addRow("L=0x%s", len) << b << false << QByteArray() << badLength << QueryKind::Read;
        }
        // Command 0xD1 is a write to memory 2 per the table in commandByte_data, with 16 data
        // bytes.
        const QByteArray sixteen = QByteArray::fromHex("161616d1000105 10") + QByteArray(16, '\x07');
        QTest::newRow("L=16 write to memory 2") << sixteen << true << withTrailer(sixteen) << QString()
                                               << QueryKind::Write;
        const QByteArray arc = QByteArray::fromHex("161616c800012f 01 08");
        QTest::newRow("archive command") << arc << true << withTrailer(arc) << QString() << QueryKind::Archive;
    }
    void userDatagram()
    {
        QFETCH(QByteArray, typed);
        QFETCH(bool, ok);
        QFETCH(QByteArray, sent);
        QFETCH(QString, error);
        QFETCH(QueryKind, kind);
        QByteArray bytes = typed;
        // The kind starts as Read, so the expected Write and Archive kinds must come from the
        // command byte.
        QueryKind k = QueryKind::Read;
        QString text;
        QCOMPARE(completeUserDatagram(bytes, k, text), ok);
        QCOMPARE(text, error);
        if (ok) {
            QCOMPARE(bytes.toHex(' '), sent.toHex(' '));
            QCOMPARE(k, kind);
        } else {
            // A rejected datagram is left exactly as typed.
            QCOMPARE(bytes, typed);
        }
    }
};

QTEST_GUILESS_MAIN(OrvexDatagramTest)
#include "tst_orvexdatagram.moc"
