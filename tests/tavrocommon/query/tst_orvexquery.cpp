#include "fixtures/ovxsimdevice.h"
#include "fixtures/portprobe.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/refcrc.h"
#include "fixtures/scriptedport.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/query/orvexquery.h"
#include "tavrocommon/link/portlog.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/serialsettings.h"

#include <QtTest>

namespace {

const int O = dev::Orvex;
enum { Nvl = 0, Mcs = 1, SNvl = 2, Emcs = 3 };

// A Tavro controller on its own in-memory line.
struct Rig {
    OvxSimDevice sim;
    ScriptedPort port;
    QDevice dev;
    LogCatcher log;

    explicit Rig(int model, quint16 id = 0x0102)
        : sim(id), port(QStringLiteral("ovxsim")), log(port.log())
    {
        port.open(false);
        sim.attach(&port);
        dev.setName(QStringLiteral("ovx"));
        dev.setProtocol(dev::Orvex);
        dev.setSerialSettings(SerialSettings::defaults());
        dev.setAddress(DevAddress(false, id));
        dev.setDetectedInfo(DevInfo(DevInfo::Tavro, model, 5, 1, false));
        dev.setPort(&port);
        dev.setConnectStatus(QDevice::Connected);
    }
    ~Rig()
    {
        dev.setPort(nullptr);
        port.close();
    }

    // Command, address and length of every datagram the controller received.
    QStringList sent() const
    {
        QStringList out;
        for (const QByteArray &r : sim.requests())
            out.append(QStringLiteral("%1@%2/%3")
                           .arg(quint8(r.at(3)), 2, 16, QLatin1Char('0'))
                           .arg(quint8(r.at(6)))
                           .arg(quint8(r.at(7)))
                           .toUpper());
        return out;
    }
};

} // namespace

class OrvexQueryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QDir::setCurrent(m_dir.path()); // port logs go under ./logs
    }

    // The read of 3 bytes at 0x10 of Nvl from 0x0102, byte for byte, and the
    // values spread to the callers with each byte sign-extended.
    void readSendsExactDatagramAndSignExtends()
    {
        Rig r(20);
        r.sim.setBytes(Nvl, 0x10, QByteArray::fromHex("01c87f"));
        r.sim.setByte(Nvl, 99, 0xC8);  // id 53, signed
        r.sim.setByte(Nvl, 110, 0xC8); // id 108, unsigned byte
        QVector<quint16> v;
        quint16 sgn = 0, uns = 0;
        bool exchanged = false;
        {
            DevQuery q(&r.dev, QueryKind::Read, QStringLiteral("read"), &exchanged);
            q->bind(O, 125, -1, -1, false, &v, 3, 0x10);
            q->bind(O, 53, 0, -1, false, &sgn);
            q->bind(O, 108, -1, -1, false, &uns);
            QVERIFY(q.exec());
        }
        QVERIFY(exchanged);
        QByteArray expected = QByteArray::fromHex("161616c0010210 03 000000");
        expected.append(char(refCrc8(expected)));
        expected.append(char(0x04));
        QCOMPARE(r.sim.requests().value(0).toHex(' '), expected.toHex(' '));
        QCOMPARE(v, (QVector<quint16>{0x0001, 0xFFC8, 0x007F}));
        QCOMPARE(sgn, quint16(0xFFC8));
        QCOMPARE(uns, quint16(0x00C8));
        // 53 at 99 and 108 at 110 are not neighbours: three datagrams in address order.
        QCOMPARE(r.sent(), (QStringList{"C0@16/3", "C0@99/1", "C0@110/1"}));
    }

    void twentyBytesSplitSixteenAndFour()
    {
        Rig r(20);
        for (int i = 0; i < 20; ++i)
            r.sim.setByte(Nvl, quint8(100 + i), quint8(i + 1));
        quint16 w[20] = {};
        {
            DevQuery q(&r.dev, QueryKind::Read, QStringLiteral("read"));
            for (int i = 19; i >= 0; --i) // bound out of order on purpose
                q->bind(O, 125, -1, -1, false, &w[i], qint16(100 + i));
            QVERIFY(q.exec());
        }
        QCOMPARE(r.sent(), (QStringList{"C0@100/16", "C0@116/4"}));
        for (int i = 0; i < 20; ++i)
            QCOMPARE(int(w[i]), i + 1);
    }

    // Twins: an SNvl byte is written to EMCS too; on a Tavro 20 every SNvl
    // variable goes in a datagram of its own, their EMCS twins still merge.
    void twinWrites_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("Tavro 10") << 10 << QStringList{"D1@1/3", "D3@1/3"};
        QTest::newRow("Tavro 20") << 20 << QStringList{"D1@1/1", "D1@2/1", "D1@3/1", "D3@1/3"};
    }
    void twinWrites()
    {
        QFETCH(int, model);
        QFETCH(QStringList, sent);
        Rig r(model);
        quint16 a = 11, b = 22, c = 33;
        {
            DevQuery q(&r.dev, QueryKind::Write, QStringLiteral("write"));
            q->bind(O, 23, 1, -1, false, &c); // SNvl 3
            q->bind(O, 23, 0, -1, false, &a); // SNvl 1
            q->bind(O, 24, 0, -1, false, &b); // SNvl 2
            QVERIFY(q.exec());
        }
        QCOMPARE(r.sent(), sent);
        QCOMPARE(r.sim.bytes(SNvl, 1, 3), QByteArray::fromHex("0b1621"));
        QCOMPARE(r.sim.bytes(Emcs, 1, 3), QByteArray::fromHex("0b1621"));
    }

    // A flag of Mcs byte 24 lives again in Nvl byte 85: each byte is read
    // first, and only the bound bits change.
    void flagWriteKeepsNeighbours()
    {
        Rig r(20);
        r.sim.setByte(Mcs, 24, 0xA6);  // 1010 0110
        r.sim.setByte(Nvl, 85, 0x26);  // the twin differs on purpose
        quint16 on = 1, off = 0;
        {
            DevQuery q(&r.dev, QueryKind::Write, QStringLiteral("flags"));
            q->bind(O, 3, 0, -1, false, &on);   // bit 0
            q->bind(O, 11, 0, -1, false, &off); // bit 5
            QVERIFY(q.exec());
        }
        QCOMPARE(r.sent(), (QStringList{"C0@85/1", "C1@85/1", "C2@24/1", "C3@24/1"}));
        QCOMPARE(int(r.sim.byte(Mcs, 24)), 0x87); // 1000 0111
        QCOMPARE(int(r.sim.byte(Nvl, 85)), 0x07); // 0000 0111
        QCOMPARE(r.sim.writes().size(), 2);
    }

    void flagWriteWithoutItsByteWritesNothing()
    {
        Rig r(20);
        r.sim.setByte(Nvl, 85, 0x26);
        r.sim.injectNext(OvxSimDevice::BadCrc, 7);
        quint16 on = 1;
        {
            DevQuery q(&r.dev, QueryKind::Write, QStringLiteral("flags"));
            q->bind(O, 3, 0, -1, false, &on);
            QVERIFY(!q.exec());
            QCOMPARE(q->result(), int(dev::Failed));
        }
        QCOMPARE(r.sent().count(QStringLiteral("C0@85/1")), 7);
        QVERIFY(r.sim.writes().isEmpty());
        QVERIFY(r.log.has(QString::fromUtf8("Не удалось выполнить запрос")));
    }

    // A disturbed reply is retried or skipped and the value still arrives.
    void readSurvivesFault_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("requests");
        QTest::newRow("garbage first") << int(OvxSimDevice::Garbage) << 1;
        QTest::newRow("in pieces") << int(OvxSimDevice::Split) << 1;
        QTest::newRow("byte after 04") << int(OvxSimDevice::TrailingByte) << 1;
        QTest::newRow("bad CRC") << int(OvxSimDevice::BadCrc) << 2;
        QTest::newRow("other header") << int(OvxSimDevice::Mismatch) << 2;
    }
    void readSurvivesFault()
    {
        QFETCH(int, fault);
        QFETCH(int, requests);
        Rig r(10);
        r.sim.setBytes(Emcs, 182, QByteArray::fromHex("1516171819"));
        r.sim.injectNext(OvxSimDevice::Fault(fault));
        QVector<quint16> t;
        {
            DevQuery q(&r.dev, QueryKind::Read, QStringLiteral("temps"));
            q->bind(O, 102, -1, -1, false, &t, 5); // model 10: EMCS 182
            QVERIFY(q.exec());
        }
        QCOMPARE(t, (QVector<quint16>{0x15, 0x16, 0x17, 0x18, 0x19}));
        QCOMPARE(r.sim.requests().size(), requests);
    }

    void unknownVariableFailsBeforeSending()
    {
        Rig r(20);
        quint16 w = 0;
        {
            DevQuery q(&r.dev, QueryKind::Read, QStringLiteral("bad"));
            q->bind(O, 1, -1, -1, false, &w); // the unlock word exists only for Modbus
            QVERIFY(!q.exec());
        }
        QVERIFY(r.sim.requests().isEmpty());
        QVERIFY(r.log.has(QString::fromUtf8("Неопределенный адрес переменной устройства")));
    }

    // The archive arrives in small chunks; the identifier's low byte is 04,
    // so the echoed header holds a terminator value that must not end it,
    // and a stray byte after the real terminator costs nothing.
    void archiveInChunks()
    {
        Rig r(20, 0x0104);
        const QStringList lines{QStringLiteral("01.02.20 10:00;21;55;48"), QStringLiteral("01.02.20 10:10;22;54;47"),
                                QStringLiteral("01.02.20 10:20;22;53;46")};
        r.sim.setArchive(lines);
        r.sim.setArchiveChunking(7, 30);
        r.sim.injectNext(OvxSimDevice::TrailingByte);
        OrvexQuery q(&r.dev, QueryKind::Archive, QStringLiteral("archive"));
        q.exec(true);
        QCOMPARE(q.result(), int(dev::Done));
        QCOMPARE(QString::fromUtf8(q.archiveData()), lines.join(QLatin1Char('\r')));
        QCOMPARE(r.sim.requests().size(), 1);
        QCOMPARE(r.log.lines().count(QString::fromUtf8("--- Таймаут ---")), 0);
    }

    void archiveMismatchRetriedSevenTimes()
    {
        Rig r(20);
        r.sim.setArchive({QStringLiteral("x")});
        r.sim.injectNext(OvxSimDevice::Mismatch, 7);
        OrvexQuery q(&r.dev, QueryKind::Archive, QStringLiteral("archive"));
        q.exec(true);
        QCOMPARE(q.result(), int(dev::Failed));
        QCOMPARE(r.sim.requests().size(), 7);
        QCOMPARE(r.log.lines().count(QString::fromUtf8("--- Ответ не соответствует запросу ---")), 7);
        QVERIFY(r.log.has(QString::fromUtf8("Не удалось выполнить запрос")));
        QVERIFY(q.archiveData().isEmpty());
    }

    // A demo controller has no line: reads and writes end done without a
    // port and leave the variables as they are (the dictionary has no demo
    // values); an archive read has nothing to read and fails.
    void demoDeviceNeedsNoLine()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        QDevice d;
        d.setName(QStringLiteral("demo"));
        d.setDemo(true);
        d.setProtocol(dev::Orvex);
        d.setAddress(DevAddress(false, 0x0102));
        d.setDetectedInfo(DevInfo(DevInfo::Tavro, 20, 5, 1, false));
        d.setConnectStatus(QDevice::Connected);
        quint16 w = 77, flag = 1;
        for (QueryKind k : {QueryKind::Read, QueryKind::Write}) {
            DevQuery q(&d, k, QStringLiteral("demo"));
            q->bind(O, 20, 0, -1, false, &w);
            q->bind(O, 3, 0, -1, false, &flag);
            QVERIFY(q.exec());
        }
        QCOMPARE(w, quint16(77));
        QCOMPARE(flag, quint16(1));
        QCOMPARE(rec.asserts(), 0);

        OrvexQuery a(&d, QueryKind::Archive, QStringLiteral("archive"));
        a.exec(true);
        QCOMPARE(a.result(), int(dev::Failed));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(OrvexQueryTest)
#include "tst_orvexquery.moc"
