/*
 * Checks the CRC helpers used on frames. crc16Append adds two check bytes that crc16Check accepts,
 * and crc8Append adds one byte that crc8Check verifies at a given index. The table-driven crc16
 * and crc8 must agree with bitwise reference versions. A recording printer catches the warnings
 * and asserts that crc8Check raises on bad input.
 */
#include "fixtures/recordingprinter.h"
#include "fixtures/refcrc.h"
#include "tavrocommon/query/crc.h"

#include <QRandomGenerator>
#include <QtTest>

class TestCrc : public QObject {
    Q_OBJECT
private slots:
    void crc16Append_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("crc");
        // Expected CRC bytes are listed in the order they follow the data in the frame; the CRC of
        // nothing is FF FF, which the short-array test also relies on.
        QTest::newRow("read request") << QByteArray::fromHex("010300000001") << QByteArray::fromHex("840A");
        QTest::newRow("check string") << QByteArray("123456789") << QByteArray::fromHex("374B");
        QTest::newRow("empty") << QByteArray() << QByteArray::fromHex("FFFF");
    }
    void crc16Append()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, crc);
        QByteArray v = in;
        ::crc16Append(v);
        // The frame must also pass crc16Check, so append and check agree on byte order.
        QCOMPARE(v, in + crc);
        QVERIFY(crc16Check(v));
    }

    void crc16CheckRejectsEveryOneByteChange()
    {
        const QByteArray good = QByteArray::fromHex("010300000001840A");
        QVERIFY(crc16Check(good));
        // Each of the 8 bytes is XORed with every nonzero mask, 2040 variants in all, and none may
        // pass.
        for (int pos = 0; pos < good.count(); ++pos) {
            for (int delta = 1; delta < 256; ++delta) {
                QByteArray bad = good;
                bad[pos] = char(quint8(bad.at(pos)) ^ delta);
                QVERIFY2(!crc16Check(bad), qPrintable(bad.toHex()));
            }
        }
    }

    void crc16CheckShortArrays()
    {
        // Arrays shorter than the two CRC bytes are rejected outright.
        QVERIFY(!crc16Check(QByteArray()));
        QVERIFY(!crc16Check(QByteArray(1, '\xFF')));
        // Of all two-byte arrays only FF FF (the CRC of nothing) passes.
        for (int x = 0; x < 0x10000; ++x) {
            const QByteArray v = QByteArray(1, char(x >> 8)) + char(x & 0xFF);
            QCOMPARE(crc16Check(v), x == 0xFFFF);
        }
    }

    void crc8Append_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<int>("crc");
        QTest::newRow("one byte") << QByteArray::fromHex("01") << 0x5E;
        QTest::newRow("check string") << QByteArray("123456789") << 0xA1;
        QTest::newRow("empty") << QByteArray() << 0;
    }
    void crc8Append()
    {
        QFETCH(QByteArray, in);
        QFETCH(int, crc);
        QByteArray v = in;
        ::crc8Append(v);
        QCOMPARE(v, in + char(crc));
        // The second argument is the index of the CRC byte; the bytes before it are what it
        // covers.
        QVERIFY(crc8Check(v, in.count()));
    }

    void crc8CheckMismatchLogsTheRealCrc()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        // In 01 5E 04 the CRC at index 1 covers only 01, and the trailing 04 is ignored; with 5F
        // there, the check fails and the warning names the computed 5e.
        QVERIFY(crc8Check(QByteArray::fromHex("015E04"), 1));
        QVERIFY(!crc8Check(QByteArray::fromHex("015F04"), 1));
        QVERIFY(rec.log().contains(QStringLiteral("WARNING")));
        QVERIFY(rec.log().contains(QStringLiteral("real crc is 5e")));
        QCOMPARE(rec.asserts(), 0);
    }

    void crc8CheckPositionOutsideTheArray_data()
    {
        QTest::addColumn<QByteArray>("v");
        QTest::addColumn<int>("pos");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("at end") << QByteArray::fromHex("015E") << 2;
        QTest::newRow("far beyond") << QByteArray::fromHex("015E") << 1000;
        QTest::newRow("negative") << QByteArray::fromHex("015E") << -1;
    }
    void crc8CheckPositionOutsideTheArray()
    {
        QFETCH(QByteArray, v);
        QFETCH(int, pos);
        RecordingPrinter rec{RecordingPrinter::TempLog};
        // A heap copy of exactly the right size, so that the sanitizer sees
        // any read past its end.
        QByteArray exact(v.constData(), v.count());
        QVERIFY(!crc8Check(exact, pos));
        // Every out-of-range index, including the one just past the end, gives false with exactly
        // one assert.
        QCOMPARE(rec.asserts(), 1);
    }

    void tablesMatchBitwiseReference()
    {
        // The fixed seed gives the same 2000 random arrays, each 0 to 63 bytes long, on every run.
        QRandomGenerator gen(20240611);
        for (int n = 0; n < 2000; ++n) {
            QByteArray v(int(gen.bounded(64)), '\0');
            for (char &c : v)
                c = char(gen.bounded(256));
            QCOMPARE(crc16(v.constData(), v.count()), refCrc16(v));
            QCOMPARE(crc8(v.constData(), v.count()), refCrc8(v));
        }
    }
};

QTEST_GUILESS_MAIN(TestCrc)
#include "tst_crc.moc"
