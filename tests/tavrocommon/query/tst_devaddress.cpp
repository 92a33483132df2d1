/*
 * Tests DevAddress, which holds a Modbus address or an Orvex number, through its text, validity
 * and QDataStream forms. It also tests the two-word fixed-point helpers. The fixed form has a
 * signed integer word, and a second word whose lowest bit set means positive and whose other bits
 * give the fraction in 1/256 steps. A recording printer collects the conditions the helpers
 * report, and init empties it so each test sees only its own.
 */
#include "genTools/errorhandler.h"
#include "tavrocommon/query/devaddress.h"

#include "fixtures/recordingprinter.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestDevAddress : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    void init() { m_rec.clear(); }

    void textAndValidity_data()
    {
        QTest::addColumn<bool>("isMb");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("real");
        QTest::newRow("mb 17") << true << 17 << "17" << true << true;
        QTest::newRow("mb 0") << true << 0 << "0" << true << false;
        QTest::newRow("mb 1") << true << 1 << "1" << true << true;
        QTest::newRow("mb 239") << true << 239 << "239" << true << true;
        QTest::newRow("mb 240") << true << 240 << "240" << false << false;
        QTest::newRow("mb 252") << true << 252 << "252" << false << false;
        QTest::newRow("mb universal 253") << true << 253 << "253" << true << false;
        QTest::newRow("mb 254") << true << 254 << "254" << false << false;
        QTest::newRow("mb 255") << true << 255 << "255" << false << false;
        QTest::newRow("orvex 0") << false << 0 << "000:000" << true << false;
        // An Orvex number prints as high byte:low byte, three digits each, so 258 = 1·256 + 2
        // gives 001:002; each row is valid and none is a real Modbus address.
        QTest::newRow("orvex 258") << false << 258 << "001:002" << true << false;
        QTest::newRow("orvex 17") << false << 17 << "000:017" << true << false;
        QTest::newRow("orvex max") << false << 0xFFFF << "255:255" << true << false;
    }
    void textAndValidity()
    {
        QFETCH(bool, isMb);
        QFETCH(int, number);
        const DevAddress a(isMb, quint16(number));
        QTEST(a.toString(), "text");
        QTEST(a.isValid(), "valid");
        QTEST(a.isRealMbAddress(), "real");
    }

    void newDeviceAddressIsInvalid()
    {
        QVERIFY(!DevAddress().isValid());
        // A default address equals Modbus 255, which the table marks invalid; the same number
        // under different kinds must compare unequal.
        QCOMPARE(DevAddress(), DevAddress(true, 255));
        QVERIFY(DevAddress(true, 17) != DevAddress(false, 17));
    }

    void streamForm_data()
    {
        QTest::addColumn<bool>("isMb");
        QTest::addColumn<int>("number");
        QTest::addColumn<QByteArray>("bytes");
        // Three bytes: 01 for Modbus or 00 for Orvex, then the number big-endian, so 17 becomes 00
        // 11.
        QTest::newRow("modbus 17") << true << 17 << QByteArray::fromHex("010011");
        QTest::newRow("orvex 0xFFFE") << false << 0xFFFE << QByteArray::fromHex("00fffe");
    }
    void streamForm()
    {
        QFETCH(bool, isMb);
        QFETCH(int, number);
        QFETCH(QByteArray, bytes);
        const DevAddress a(isMb, quint16(number));
        QByteArray out;
        {
            QDataStream w(&out, QIODevice::WriteOnly);
            w << a;
        }
        QCOMPARE(out, bytes);
        QDataStream r(bytes);
        // Starts from the other kind, so the read must overwrite it.
        DevAddress back(!isMb, 1);
        r >> back;
        QCOMPARE(r.status(), QDataStream::Ok);
        QCOMPARE(back, a);
    }

    void doubleToFixed_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("w0");
        QTest::addColumn<int>("w1");
        // 0.25 is 64 steps of 1/256 plus the positive bit, giving 65; -1.5 keeps 1 in the integer
        // word and 128, half without the positive bit.
        QTest::newRow("0.25") << 0.25 << 0 << 65;
        QTest::newRow("-1.5") << -1.5 << 1 << 128;
        QTest::newRow("0") << 0.0 << 0 << 0;
        QTest::newRow("54.5") << 54.5 << 54 << 129;
        QTest::newRow("fraction below a step") << 1.003 << 1 << 1;
        // 0.99999·256 ≈ 255.997 truncates to 255, the odd step drops to 254, and the positive bit
        // makes 255.
        QTest::newRow("odd step drops to even") << 0.99999 << 0 << 255;
        // Beyond what the signed integer word carries: limited, sign kept.
        QTest::newRow("too large") << 1e6 << 32767 << 255;
        // The magnitude is held at 32767 with the largest fraction 254; only the lowest bit tells
        // the two signs apart.
        QTest::newRow("too small") << -40000.0 << 32767 << 254;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0 << 0;
    }
    void doubleToFixed()
    {
        QFETCH(double, x);
        QVector<quint16> words{7, 7, 7};
        // An implicitly shared copy: the helper must detach before writing and must touch only the
        // first two words.
        const QVector<quint16> shared = words;
        ::doubleToFixed(words, x);
        QTEST(int(words[0]), "w0");
        QTEST(int(words[1]), "w1");
        QCOMPARE(words[2], quint16(7));
        QCOMPARE(shared, (QVector<quint16>{7, 7, 7})); // a shared copy is left alone
        QCOMPARE(m_rec.conditions(), QStringList());
    }

    void fixedToDouble_data()
    {
        QTest::addColumn<int>("w0");
        QTest::addColumn<int>("w1");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::newRow("0.25 at 1 place") << 0 << 65 << 1 << 0.3;
        QTest::newRow("0.25 at 2 places") << 0 << 65 << 2 << 0.25;
        QTest::newRow("-1.5") << 1 << 128 << 2 << -1.5;
        QTest::newRow("zero") << 0 << 0 << 2 << 0.0;
        QTest::newRow("no sign bit is negative") << 20 << 0 << 0 << -20.0;
        // 252/256 ≈ 0.98 plus 3 rounds to 4 at zero places, and the positive bit itself adds
        // nothing to the fraction.
        QTest::newRow("rounding carries") << 3 << 253 << 0 << 4.0;
        QTest::newRow("sign bit alone ignored in fraction") << 5 << 1 << 3 << 5.0;
        // 0xFFFF is read as -1 in the integer word, so even with the positive bit the result is
        // -1.0.
        QTest::newRow("integer word is signed") << 0xFFFF << 1 << 0 << -1.0;
        QTest::newRow("54.5") << 54 << 129 << 2 << 54.5;
    }
    void fixedToDouble()
    {
        QFETCH(int, w0);
        QFETCH(int, w1);
        QFETCH(int, decimals);
        QFETCH(double, value);
        const double got = ::fixedToDouble(QVector<quint16>{quint16(w0), quint16(w1)}, decimals);
        QVERIFY2(std::fabs(got - value) < 1e-9, qPrintable(QString::number(got)));
    }

    void shortVectorsStayInBounds()
    {
        // A one-word vector gives 0.0, and an empty one is grown to two words before 2.5 is
        // written as 2 and 129; each call reports the size condition once.
        QCOMPARE(::fixedToDouble(QVector<quint16>{5}, 2), 0.0);
        QVector<quint16> words;
        ::doubleToFixed(words, 2.5);
        QCOMPARE(words, (QVector<quint16>{2, 129}));
        QCOMPARE(m_rec.conditions(), (QStringList{"words.size() >= 2", "words.size() >= 2"}));
    }
};

QTEST_GUILESS_MAIN(TestDevAddress)
#include "tst_devaddress.moc"
