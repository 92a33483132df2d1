/*
 * Runs the Modbus query engine against a simulated device and checks how bound parameters become
 * requests, using the frames the simulator logged. Each test builds a SimRig and binds words,
 * vectors or a QVariant to parameter ids through DevQuery or ModbusQuery. It then executes the
 * query and compares the request list from requestsOf with the expected strings, then the values
 * on each side. In the expected lists each Tavro write frame follows a function 6 write to
 * register 0. Faults and exception codes injected into the simulator drive the retry and failure
 * cases, and demo and protocol-less devices are checked through a RecordingPrinter's assert count.
 */
#include "fixtures/mbsimdevice.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/simrig.h"

#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/query/mbcmd.h"
#include "tavrocommon/query/addresskey.h"
#include "tavrocommon/query/modbusquery.h"

#include <QtTest>

namespace {


// Function, start register and register count of each request the device got.
QStringList requestsOf(const MbSimDevice &sim)
{
    // Each logged frame becomes "function@start" or "function@startxcount", so a read of 6
    // registers from 24 shows as "3@24x6".
    QStringList out;
    for (const QByteArray &f : sim.requests()) {
        // Byte 0 of a frame is the slave address, so the function code is byte 1 and the
        // big-endian start register is bytes 2 and 3.
        const int fn = quint8(f.at(1));
        const int start = (quint8(f.at(2)) << 8) | quint8(f.at(3));
        // For functions 5 and 6, bytes 4 and 5 carry the value written rather than a count, so
        // only the start is shown.
        if (fn == 5 || fn == 6)
            out << QStringLiteral("%1@%2").arg(fn).arg(start);
        else
            out << QStringLiteral("%1@%2x%3").arg(fn).arg(start).arg((quint8(f.at(4)) << 8) | quint8(f.at(5)));
    }
    return out;
}

// Short names for the family ids passed to SimRig in the data rows.
const int Tavro = DevInfo::Tavro;
const int Mirel = DevInfo::Mirel;

} // namespace

class TestModbusQuery : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once, before the first test slot.
    void initTestCase() { modbusUnlockWord(); }
    void readMerging_data();
    void readMerging();
    void writeFrames_data();
    void writeFrames();
    void unlockBeforeEveryAttempt_data();
    void unlockBeforeEveryAttempt();
    void exceptionCodeIsKept();
    void protectedRegisters();
    void writeOrder_data();
    void writeOrder();
    void universalAddressIsLearned();
    void variantBinding();
    void coils();
    void demoDevice();
    void factory();
};

void TestModbusQuery::readMerging_data()
{
    QTest::addColumn<QList<int>>("offsets");   // single words of parameter 157 (register 0 + offset)
    QTest::addColumn<int>("vector");           // or one vector of that many words at 0
    QTest::addColumn<QStringList>("requests");

    QList<int> thirty;
    for (int i = 0; i < 30; ++i)
        thirty << i;
    // Thirty adjacent words are read as one request of 24 and one of 6, whether bound one by one
    // or as a vector.
    QTest::newRow("30 words") << thirty << 0 << QStringList{"3@0x24", "3@24x6"};
    QTest::newRow("30-word vector") << QList<int>() << 30 << QStringList{"3@0x24", "3@24x6"};
    // Offsets 10 and 11 merge into one read, while the hole at 12 starts a new request for 13.
    QTest::newRow("gap") << QList<int>{10, 11, 13} << 0 << QStringList{"3@10x2", "3@13x1"};
    // Binding order does not matter: offsets 5, 3 and 4 are sorted into one read of 3 from
    // register 3.
    QTest::newRow("unsorted") << QList<int>{5, 3, 4} << 0 << QStringList{"3@3x3"};
}

void TestModbusQuery::readMerging()
{
    QFETCH(QList<int>, offsets);
    QFETCH(int, vector);
    SimRig rig(Tavro, 210, 10);
    QVector<quint16> words(offsets.size(), 0);
    QVector<quint16> vec;
    bool exchanged = false;
    // The exchanged flag is handed over by pointer and must be true after exec.
    DevQuery q(&rig.dev, QueryKind::Read, QStringLiteral("чтение"), &exchanged);
    for (int i = 0; i < offsets.size(); ++i)
        q->bind(0, 157, -1, -1, false, &words[i], qint16(offsets[i]));
    if (vector)
        q->bind(0, 157, -1, -1, false, &vec, vector, 0);
    QVERIFY(q.exec(false));
    QVERIFY(exchanged);
    QTEST(requestsOf(rig.sim), "requests");
    for (int i = 0; i < offsets.size(); ++i)
        QCOMPARE(words[i], rig.sim.holding(quint16(offsets[i])));
    for (int i = 0; i < vec.size(); ++i)
        QCOMPARE(vec[i], rig.sim.holding(quint16(i)));
}

void TestModbusQuery::writeFrames_data()
{
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QStringList>("requests");
    // Each write frame is preceded by a single-register write to register 0.
    QTest::newRow("one word") << QList<int>{40} << QStringList{"6@0", "16@40x1"};
    QTest::newRow("two adjacent") << QList<int>{40, 41} << QStringList{"6@0", "16@40x2"};
    // A gap splits the write into two frames, and each frame gets its own preceding write to
    // register 0.
    QTest::newRow("gap") << QList<int>{40, 42} << QStringList{"6@0", "16@40x1", "6@0", "16@42x1"};
}

void TestModbusQuery::writeFrames()
{
    QFETCH(QList<int>, offsets);
    SimRig rig(Tavro, 210, 10);
    QVector<quint16> words;
    for (int o : offsets)
        words << quint16(7000 + o);
    DevQuery q(&rig.dev, QueryKind::Write, QStringLiteral("запись"));
    for (int i = 0; i < offsets.size(); ++i)
        q->bind(0, 157, -1, -1, false, &words[i], qint16(offsets[i]));
    QVERIFY(q.exec(false));
    QTEST(requestsOf(rig.sim), "requests");
    for (int o : offsets)
        QCOMPARE(rig.sim.holding(quint16(o)), quint16(7000 + o));
}

void TestModbusQuery::unlockBeforeEveryAttempt_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("requests");
    // The first answer to the write is lost: the retry is unlocked again.
    QTest::newRow("Tavro 210") << Tavro << 210 << QStringList{"6@0", "16@40x1", "6@0", "16@40x1"};
    // A Mirel 25 sends no register 0 write, so only the two attempts at the 16 write appear.
    QTest::newRow("Mirel 25") << Mirel << 25 << QStringList{"16@40x1", "16@40x1"};
}

void TestModbusQuery::unlockBeforeEveryAttempt()
{
    QFETCH(int, family);
    QFETCH(int, model);
    SimRig rig(family, model, 1, 99);
    // On Tavro the first reply, to the register 0 write, must go through so that the queued
    // silence hits the 16 write; on Mirel the first request is the write itself.
    if (family == Tavro)
        rig.sim.injectNext(MbSimDevice::NoFault);
    rig.sim.injectNext(MbSimDevice::Silence);
    quint16 w = 4242;
    DevQuery q(&rig.dev, QueryKind::Write, QStringLiteral("запись"));
    q->bind(0, 157, -1, -1, false, &w, 40);
    // The retry succeeds, so exec reports success despite the lost answer.
    QVERIFY(q.exec(false));
    QTEST(requestsOf(rig.sim), "requests");
    QCOMPARE(rig.sim.holding(40), quint16(4242));
}

void TestModbusQuery::exceptionCodeIsKept()
{
    SimRig rig(Tavro, 210, 10);
    rig.sim.setExceptionCode(3);
    // The register 0 write is answered normally and the 16 write that follows gets exception code
    // 3.
    rig.sim.injectNext(MbSimDevice::NoFault);
    rig.sim.injectNext(MbSimDevice::Exception);
    quint16 w = 1;
    DevQuery q(&rig.dev, QueryKind::Write, QStringLiteral("команда"));
    q->bind(0, 157, -1, -1, false, &w, 40);
    QVERIFY(!q.exec(false));
    QCOMPARE(q->result(), int(dev::Failed));
    QCOMPARE(q->exceptionCode(), 3);
    // An exception answer is not retried.
    QCOMPARE(requestsOf(rig.sim), (QStringList{"6@0", "16@40x1"}));
    // The failure is also recorded on the device itself.
    QVERIFY(rig.dev.lastQueryFailed());
}

void TestModbusQuery::protectedRegisters()
{
    // A Tavro 210 with firmware 1: registers 28-34, 80, 81, 120, 121, 144 and
    // 145 are never written, whether bound as a word or inside a vector.
    SimRig rig(Tavro, 210, 1);
    {
        quint16 w = 5;
        // Binding a protected register for writing adds no item, but reading the same register
        // adds one.
        ModbusQuery write(&rig.dev, QueryKind::Write, QStringLiteral("запись"));
        write.bind(0, 157, -1, -1, false, &w, 30);
        QCOMPARE(write.itemCount(), 0);
        ModbusQuery read(&rig.dev, QueryKind::Read, QStringLiteral("чтение"));
        read.bind(0, 157, -1, -1, false, &w, 30);
        QCOMPARE(read.itemCount(), 1);
    }
    // Ten words cover registers 27 to 36, which spans the protected block 28 to 34.
    QVector<quint16> v(10, 77);   // registers 27 to 36
    DevQuery q(&rig.dev, QueryKind::Write, QStringLiteral("запись"));
    q->bind(0, 157, -1, -1, false, &v, 10, 27);
    QVERIFY(q.exec(false));
    // Register 27 and registers 35 to 36 become separate writes, each with its own register 0
    // write, and 28 to 34 are left out.
    QCOMPARE(requestsOf(rig.sim), (QStringList{"6@0", "16@27x1", "6@0", "16@35x2"}));
    for (int r = 28; r <= 34; ++r)
        QCOMPARE(rig.sim.holding(quint16(r)), quint16(1000 + r));
}

void TestModbusQuery::writeOrder_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<quint16>("mode");
    QTest::addColumn<QStringList>("requests");
    // On 110 firmware 7 and 210 firmware 8 with mode 1, register 12 is written before register 11
    // in separate frames. With mode 0 or the newer firmware, both go in one write of 2 from 11.
    QTest::newRow("110 v7, mode 1") << 110 << 7 << quint16(1) << QStringList{"6@0", "16@12x1", "6@0", "16@11x1"};
    QTest::newRow("110 v7, mode 0") << 110 << 7 << quint16(0) << QStringList{"6@0", "16@11x2"};
    QTest::newRow("110 v8, mode 1") << 110 << 8 << quint16(1) << QStringList{"6@0", "16@11x2"};
    QTest::newRow("210 v8, mode 1") << 210 << 8 << quint16(1) << QStringList{"6@0", "16@12x1", "6@0", "16@11x1"};
    QTest::newRow("210 v9, mode 1") << 210 << 9 << quint16(1) << QStringList{"6@0", "16@11x2"};
}

void TestModbusQuery::writeOrder()
{
    QFETCH(int, model);
    QFETCH(int, firmware);
    QFETCH(quint16, mode);
    SimRig rig(Tavro, model, firmware);
    quint16 other = 9;
    DevQuery q(&rig.dev, QueryKind::Write, QStringLiteral("режим"));
    q->bind(0, 173, 0, -1, false, &mode, 0);   // register 11
    q->bind(0, 65, 0, -1, false, &other, 0);   // register 12
    QVERIFY(q.exec(false));
    QTEST(requestsOf(rig.sim), "requests");
}

void TestModbusQuery::universalAddressIsLearned()
{
    SimRig rig(Tavro, 210, 10, 12, 17);
    // The device starts on address 253, and the read must leave it on 17, the address the rig was
    // built with.
    rig.dev.setAddress(DevAddress(true, 253));
    quint16 model = 0;
    DevQuery q(&rig.dev, QueryKind::Read, QStringLiteral("модель"));
    q->bind(0, 107, -1, -1, false, &model, 0);
    QVERIFY(q.exec(false));
    // Parameter 107 reads model times 256 plus firmware: 210 * 256 + 10 = 53770.
    QCOMPARE(model, quint16(210 * 256 + 10));
    QCOMPARE(rig.dev.address(), DevAddress(true, 17));
}

void TestModbusQuery::variantBinding()
{
    SimRig rig(Tavro, 210, 10);
    QVariant temps;
    // A bare ModbusQuery, created on the heap and deleted by hand, with a QVariant target in place
    // of a word pointer.
    ModbusQuery *q = new ModbusQuery(&rig.dev, QueryKind::Read, QStringLiteral("регистры"));
    q->bindVar(AddressKey(0, 102, -1, -1), &temps);   // six readings from register 224
    q->exec(false);
    QCOMPARE(q->result(), int(dev::Done));
    delete q;
    QVariantList expected;
    for (int r = 224; r < 230; ++r)
        expected << (1000 + r);
    // The variant becomes a list of six readings, 1224 to 1229, from registers 224 to 229.
    QCOMPARE(temps.toList(), expected);
}

void TestModbusQuery::coils()
{
    // Sensor inputs 119 to 124 are coils 9 to 14: read bit-packed with
    // function 1, written one at a time with function 5.
    SimRig rig(Tavro, 210, 10);
    const bool states[6] = {true, false, true, true, false, true};
    for (int i = 0; i < 6; ++i)
        rig.sim.setCoil(quint16(9 + i), states[i]);
    // Prefilled with 7, so a word the read did not touch would not compare as a matching bit.
    QVector<quint16> bits(6, 7);
    {
        DevQuery q(&rig.dev, QueryKind::Read, QStringLiteral("входы"));
        for (int i = 0; i < 6; ++i)
            q->bind(0, 119 + i, -1, -1, false, &bits[i], 0);
        QVERIFY(q.exec(false));
    }
    // Six adjacent coils are read in one function 1 request from coil 9.
    QCOMPARE(requestsOf(rig.sim), QStringList{"1@9x6"});
    for (int i = 0; i < 6; ++i)
        QCOMPARE(bits[i] != 0, states[i]);
    // The log is cleared so the write check sees only its own requests.
    rig.sim.clearLog();
    quint16 on = 1, off = 0;
    DevQuery w(&rig.dev, QueryKind::Write, QStringLiteral("входы"));
    w->bind(0, 120, -1, -1, false, &on, 0);
    w->bind(0, 121, -1, -1, false, &off, 0);
    QVERIFY(w.exec(false));
    // Adjacent coils 10 and 11 are still written one per frame, each after a write to register 0.
    QCOMPARE(requestsOf(rig.sim), (QStringList{"6@0", "5@10", "6@0", "5@11"}));
    QVERIFY(rig.sim.coil(10));
    QVERIFY(!rig.sim.coil(11));
}

void TestModbusQuery::demoDevice()
{
    RecordingPrinter reports{RecordingPrinter::TempLog};
    QDevice demo;
    demo.setDemo(true);
    demo.setProtocol(dev::Modbus);
    demo.setConfiguredInfo(DevInfo(Tavro, 210, 10, 12, false));
    // The value 4711 shows whether parameter 87, which has no demo default, is left untouched.
    quint16 address = 0, interval = 0, seconds = 4711;
    {
        DevQuery q(&demo, QueryKind::Read, QStringLiteral("демо"));
        q->bind(0, 97, -1, -1, false, &address, 0);
        q->bind(0, 94, -1, -1, false, &interval, 0);
        q->bind(0, 87, -1, -1, false, &seconds, 0);
        QVERIFY(q.exec(false));
    }
    // The demo device fills in its defaults, 239 and 60, without any line.
    QCOMPARE(address, quint16(239));
    QCOMPARE(interval, quint16(60));
    QCOMPARE(seconds, quint16(4711));   // no default: untouched
    DevQuery w(&demo, QueryKind::Write, QStringLiteral("демо"));
    w->bind(0, 97, -1, -1, false, &address, 0);
    QVERIFY(w.exec(false));
    QCOMPARE(reports.asserts(), 0);     // the port was never asked for
    QVERIFY(!demo.lastQueryFailed());
}

void TestModbusQuery::factory()
{
    RecordingPrinter reports{RecordingPrinter::TempLog};
    QDevice d;
    // Without a protocol, query() gives no query object, two asserts are recorded, and exec
    // returns false.
    d.setProtocol(dev::NoProtocol);
    DevQuery q(&d, QueryKind::Read, QStringLiteral("?"));
    QVERIFY(!q.query());
    QCOMPARE(reports.asserts(), 2);
    QVERIFY(!q.exec(true));
}

QTEST_GUILESS_MAIN(TestModbusQuery)
#include "tst_modbusquery.moc"
