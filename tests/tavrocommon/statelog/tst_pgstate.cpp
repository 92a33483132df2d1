/*
 * Tests the PGState family against simulated Modbus and Orvex devices and demo devices: the
 * factory that picks a state class per model, decoding of mode words, and reading of each model's
 * state. Each test builds a rig whose simulator holds register values set through the simstate
 * helpers. It reads a state object through the rig's device and compares the decoded fields, the
 * one-point log and the failure comparison. RecordingPrinter collects asserts and conditions, and
 * cleanup fails on any condition left, so a test that expects a report clears it itself.
 */
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/devaddress.h"
#include "tavrocommon/statelog/pgstate10.h"
#include "tavrocommon/statelog/pgstate20.h"
#include "tavrocommon/statelog/pgstatemb.h"
#include "tavrocommon/statelog/pgstatemirel120.h"
#include "tavrocommon/statelog/pgstatemirel25.h"

#include "fixtures/recordingprinter.h"
#include "fixtures/simrig.h"
#include "fixtures/simstate.h"

#include <QtTest>

#include <memory>

// Lets DevInfo be a QTest data column in factory_data and demo_data.
Q_DECLARE_METATYPE(DevInfo)

namespace {

const int T = DevInfo::Tavro;
const int M = DevInfo::Mirel;

// Names the concrete class of a state by dynamic_cast, and the first cast that matches decides. It
// gives "?" for a state of no listed class and an empty string for null.
QString kindOf(const PGState *s)
{
    if (dynamic_cast<const PGStateMirel25 *>(s))
        return QStringLiteral("Mirel25");
    if (dynamic_cast<const PGState10 *>(s))
        return QStringLiteral("10");
    if (dynamic_cast<const PGState20 *>(s))
        return QStringLiteral("20");
    if (dynamic_cast<const PGStateMB *>(s))
        return QStringLiteral("MB");
    if (dynamic_cast<const PGStateMirel120 *>(s))
        return QStringLiteral("Mirel120");
    return s ? QStringLiteral("?") : QString();
}

// Keeps only the low byte of each word, so {0x1234, 0x0056} gives the bytes 0x34 0x56; this turns
// fixedWords into the bytes setOvx takes.
QByteArray bytesOf(const QVector<quint16> &w)
{
    QByteArray b;
    for (quint16 x : w)
        b.append(char(x & 0xFF));
    return b;
}

// A two-word buffer filled by doubleToFixed with the fixed-point form of x.
QVector<quint16> fixedWords(double x)
{
    QVector<quint16> w(2, 0);
    doubleToFixed(w, x);
    return w;
}

// Formats the three failure words in lower-case hex without padding, so 0x0005, 0x0100 and 0 read
// "5 100 0".
QString words(const FailureCode &c)
{
    return QStringLiteral("%1 %2 %3").arg(c.words[0], 0, 16).arg(c.words[1], 0, 16).arg(c.words[2], 0, 16);
}

} // namespace

class TestPGState : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QDir::setCurrent(m_dir.path()); }
    void init() { m_rec.clear(); }
    // Any condition the printer recorded fails the test; tests that cause one on purpose clear it
    // or take it first.
    void cleanup() { QCOMPARE(m_rec.conditions(), QStringList()); }

    // Each supported model gets its group (a copy is of the same class);
    // any other model gets none and the error naming it.
    void factory_data()
    {
        QTest::addColumn<DevInfo>("info");
        QTest::addColumn<QString>("kind");
        // The expected hasDriveState(); of the rows, only Mirel 225 fw 6 expects true, while Mirel
        // 120 has the last DevInfo flag set and still expects false.
        QTest::addColumn<bool>("drive");
        QTest::newRow("Tavro 10") << DevInfo(T, 10, 2, 14, false) << "10" << false;
        QTest::newRow("Tavro 20") << DevInfo(T, 20, 1, 12, false) << "20" << false;
        QTest::newRow("Tavro 110") << DevInfo(T, 110, 9, 10, false) << "MB" << false;
        QTest::newRow("Tavro 210") << DevInfo(T, 210, 10, 12, false) << "MB" << false;
        QTest::newRow("Mirel 25") << DevInfo(M, 25, 1, 0, false) << "Mirel25" << false;
        QTest::newRow("Mirel 120") << DevInfo(M, 120, 6, 20, true) << "Mirel120" << false;
        QTest::newRow("Mirel 225 fw 5") << DevInfo(M, 225, 5, 10, false) << "MB" << false;
        QTest::newRow("Mirel 225 fw 6") << DevInfo(M, 225, 6, 10, true) << "MB" << true;
        // For rows with no state class, kind holds the model number that the expected error text
        // names, and "0" for an empty DevInfo.
        QTest::newRow("Mirel 235") << DevInfo(M, 235, 10, 99, false) << "235" << false;
        QTest::newRow("Mirel 245") << DevInfo(M, 245, 12, 99, true) << "245" << false;
        QTest::newRow("model 30") << DevInfo(T, 30, 1, 0, false) << "30" << false;
        QTest::newRow("no device") << DevInfo() << "0" << false;
    }
    void factory()
    {
        QFETCH(DevInfo, info);
        QFETCH(QString, kind);
        QFETCH(bool, drive);
        geh::ErrorHandler *eh = geh::ErrorHandler::instance();
        std::unique_ptr<PGState> s(PGState::create(info));
        // A kind starting with a digit means the factory must return null, except "10" and "20",
        // which are names of real classes.
        if (kind.at(0).isDigit() && kind != QLatin1String("10") && kind != QLatin1String("20")) {
            QVERIFY(!s);
            QCOMPARE(eh->lastError().text, QStringLiteral("Неподдерживаемый тип устройства (%1 модель)").arg(kind));
            // Showing the error passes it to the printer, which must count exactly one.
            eh->showLastError(GEH_CONTEXT);
            QCOMPARE(m_rec.errors(), 1);
            return;
        }
        QVERIFY(!eh->hasLastError());
        QCOMPARE(kindOf(s.get()), kind);
        QVERIFY(!s->valid);
        QCOMPARE(s->hasDriveState(), drive);
        // clone() must keep the concrete class, checked through kindOf on the copy.
        std::unique_ptr<PGState> copy(s->clone());
        QCOMPARE(kindOf(copy.get()), kind);
    }

    // Mode words: the controllers on Modbus keep 1, 2, 4 and 8; the Tavro 10
    // and 20 look at the low four bits only, and 0 there means on duty.
    void modeCodes()
    {
        const PGStateMB mb(DevInfo(T, 210, 10, 33, false));
        const PGState20 t20(DevInfo(T, 20, 1, 33, false));
        const PGState10 t10(DevInfo(T, 10, 2, 33, false));
        const struct {
            quint16 raw;
            int mb, t20;
        } rows[] = {{0, 0, 1}, {1, 1, 1}, {3, 0, 0}, {8, 8, 8}, {16, 0, 1}, {0x12, 0, 2}, {19, 0, 0}, {24, 0, 8}};
        for (const auto &r : rows) {
            QCOMPARE(mb.modeCode(r.raw), r.mb);
            QCOMPARE(t20.modeCode(r.raw), r.t20);
            QCOMPARE(t10.modeCode(r.raw), r.t20);
        }
    }

    // Two loops of a Tavro 210 in one query: on/off, set temperature and
    // failure word of each, a point in the group's log; the failure texts
    // and the comparison of failure flags.
    void tavro210()
    {
        SimRig rig(T, 210, 10, 12);
        using simstate::setMb;
        // setMb takes a parameter, a loop index and values; parameter 3 is on/off per loop, 100
        // the set temperature and 106 the failure word.
        setMb(rig.sim, 3, 0, {255});
        setMb(rig.sim, 3, 1, {0});
        setMb(rig.sim, 100, 0, {54});
        setMb(rig.sim, 100, 1, {51});
        setMb(rig.sim, 106, 0, {0x0005});
        setMb(rig.sim, 106, 1, {0x0100});
        PGStateMB s(rig.dev.info());
        QVERIFY(s.read(&rig.dev));
        QVERIFY(s.valid);
        QCOMPARE(int(s.loopOn[0]), 255);
        QCOMPARE(int(s.loopOn[1]), 0);
        QCOMPARE(s.value(0), 54);
        QCOMPARE(s.value(1), 51);
        // The failure word of loop 0 (0x0005) and of loop 1 (0x0100) land in failure words 0 and
        // 1, and the third stays 0.
        QCOMPARE(words(s.failure), QStringLiteral("5 100 0"));
        QCOMPARE(s.log.dataLength(), 1);
        QCOMPARE(int(s.log.point(0).setTemperature[1]), 51);
        QCOMPARE(s.log.header().devInfo, rig.dev.info());
        QVERIFY(s.failureText().startsWith(QChar(0x2022)));
        QCOMPARE(s.modeText(0), QStringLiteral("-"));

        PGStateMB fewer(s);
        // fewer lacks bit 0x0001 of the first word, so s has a failure that fewer does not, and
        // not the other way round.
        fewer.failure = FailureCode(0x0004, 0x0100, 0);
        QVERIFY(s.hasNewFailures(fewer));
        QVERIFY(!fewer.hasNewFailures(s));

        // A failed read clears valid and keeps what was read before.
        rig.sim.removeHolding(quint16(simstate::mbRegister(100, 1)));
        QVERIFY(!s.read(&rig.dev));
        QVERIFY(!s.valid);
        QCOMPARE(s.value(0), 54);
        QCOMPARE(s.log.dataLength(), 1);
        QCOMPARE(m_rec.asserts(), 0);
        m_rec.clear(); // the failed query's report
    }

    // A ventilation loop: its set value (parameter 77) and mode text.
    void tavro110Ventilation()
    {
        SimRig rig(T, 110, 5, 33);
        using simstate::setMb;
        setMb(rig.sim, 3, 1, {255});
        // Parameter 77 carries the set value of a ventilation loop, read back as value(1);
        // parameter 99 is the mode word, and 4 is kept as a Modbus mode code.
        setMb(rig.sim, 77, 1, {18});
        setMb(rig.sim, 99, 1, {4});
        setMb(rig.sim, 106, 1, {7});
        PGStateMB s(rig.dev.info());
        QVERIFY(s.read(&rig.dev));
        QCOMPARE(s.value(1), 18);
        QCOMPARE(s.mode[1], 4);
        QCOMPARE(s.modeText(1), QStringLiteral("Регулирование"));
        QCOMPARE(words(s.failure), QStringLiteral("0 7 0"));
    }

    // A drive with a drive state: backup power, position and hour counters.
    void mirel225Drive()
    {
        SimRig rig(M, 225, 6, 10);
        // The drive flag comes from the detected info set after the rig is built; rig.dev.info(),
        // passed below, must carry it for hasDriveState() to be true.
        rig.dev.setDetectedInfo(DevInfo(M, 225, 6, 10, true));
        using simstate::setMb;
        setMb(rig.sim, 100, 1, {45});
        setMb(rig.sim, 179, 0, {255});
        setMb(rig.sim, 180, 0, {57});
        // Parameter 182 comes back word for word as onHours; the log point's moving time, 642,
        // comes from parameter 183.
        setMb(rig.sim, 182, 0, {0, 0, 7, 5, 3});
        setMb(rig.sim, 183, 0, {0, 0, 6, 4, 2});
        PGStateMB s(rig.dev.info());
        QVERIFY(s.hasDriveState());
        QVERIFY(s.read(&rig.dev));
        QCOMPARE(s.value(1), 45);
        QCOMPARE(int(s.onBattery), 255);
        QCOMPARE(int(s.position), 57);
        QCOMPARE(s.onHours, (QVector<quint16>{0, 0, 7, 5, 3}));
        QCOMPARE(s.log.point(0).actuatorMovingTime, 642);
    }

    // Tavro 20 over Orvex: three failure words and fixed-point set values;
    // a Tavro 10 reads whole degrees and masks its mode word.
    void orvexControllers()
    {
        {
            OvxRig rig(20, 1, 12);
            using simstate::setOvx;
            // setOvx takes a model, parameter, loop and raw bytes; the three bytes 01 02 03 become
            // the failure words 1, 2 and 3.
            setOvx(rig.sim, 20, 106, 0, QByteArray::fromHex("010203"));
            // The set values go in as fixed point and value() rounds half upward: 54.5 gives 55
            // and -2.5 gives -2.
            setOvx(rig.sim, 20, 100, 0, bytesOf(fixedWords(54.5)));
            setOvx(rig.sim, 20, 100, 1, bytesOf(fixedWords(-2.5)));
            // A single byte 1 at parameter 3, loop 0 switches the first loop on.
            setOvx(rig.sim, 20, 3, 0, QByteArray(1, 1));
            PGState20 s(rig.dev.info());
            QVERIFY(s.read(&rig.dev));
            QCOMPARE(words(s.failure), QStringLiteral("1 2 3"));
            QCOMPARE(s.value(0), 55);
            QCOMPARE(s.value(1), -2);
            QVERIFY(s.loopOn[0] != 0);
        }
        {
            OvxRig rig(10, 2, 33);
            using simstate::setOvx;
            setOvx(rig.sim, 10, 77, 1, QByteArray(1, 18));
            // Mode byte 0x20 masks to 0 in the low four bits, which the Tavro 10 reads as on duty,
            // code 1.
            setOvx(rig.sim, 10, 99, 1, QByteArray(1, 0x20));
            PGState10 s(rig.dev.info());
            QVERIFY(s.read(&rig.dev));
            QCOMPARE(s.value(1), 18);
            QCOMPARE(s.mode[1], 1);
            QCOMPARE(s.modeText(1), QStringLiteral("Дежурный"));
        }
    }

    // Mirel 120: set value, failure word and mechanism state, then the
    // current state as the log's point.
    void mirel120()
    {
        SimRig rig(M, 120, 6, 20);
        using simstate::setMb;
        setMb(rig.sim, 100, 1, {45});
        // Every failure bit is set on loop 1, and parameter 171 gives mechanism state code 1,
        // which must reach both valveText() and the log point.
        setMb(rig.sim, 106, 1, {0xFFFF});
        setMb(rig.sim, 171, 0, {1});
        PGStateMirel120 s(rig.dev.info());
        QVERIFY(s.read(&rig.dev));
        QVERIFY(s.valid);
        // The set value written for loop 1 of parameter 100 is read back as value(3) on this
        // model.
        QCOMPARE(s.value(3), 45);
        QCOMPARE(s.valveText(), QStringLiteral("Открыт"));
        QCOMPARE(s.log.dataLength(), 1);
        QCOMPARE(int(s.log.point(0).stateCode), 1);
        PGStateMirel120 other(s);
        other.failureWord = 0;
        QVERIFY(s.hasNewFailures(other));
        QVERIFY(!other.hasNewFailures(s));
        QVERIFY(s.failureText().startsWith(QChar(0x2022)));
        QCOMPARE(other.failureText(), QString());
        // A state code with no text of its own, here 7, gives the undefined text.
        s.stateCode = 7;
        QCOMPARE(s.valveText(), QStringLiteral("<Неопределено>"));
    }

    // Demo devices answer with a generated sample, without an exchange.
    void demo_data()
    {
        QTest::addColumn<DevInfo>("info");
        QTest::newRow("Tavro 210") << DevInfo(T, 210, 10, 12, false);
        QTest::newRow("Tavro 20") << DevInfo(T, 20, 1, 12, false);
        QTest::newRow("Mirel 120") << DevInfo(M, 120, 6, 20, false);
    }
    void demo()
    {
        QFETCH(DevInfo, info);
        // The demo device answers with no exchange; the last check ties value(1) to loop 1's set
        // temperature in the log point.
        std::unique_ptr<QDevice> d(QDevice::createDemoDevice(info));
        std::unique_ptr<PGState> s(PGState::create(info));
        QVERIFY(s->read(d.get()));
        QVERIFY(s->valid);
        QCOMPARE(s->log.dataLength(), 1);
        QCOMPARE(s->value(1), int(s->log.point(0).setTemperature[1]));
    }
};

QTEST_MAIN(TestPGState)
#include "tst_pgstate.moc"
