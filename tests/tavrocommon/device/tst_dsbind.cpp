/*
 * Checks which parameter words each record of PGParams binds on a query, and how PGParams::sync
 * picks, compares and reports records for a device and loop. Dev builds a QDevice whose detected
 * identification (family, model, firmware, program, battery) decides what applies. RecordingQuery
 * stands in for a device exchange: it records every bound word as text such as "mode[3 5]", and
 * after RecordingQuery::install, DevQuery builds such queries for sync as well. The recorder m_rec
 * counts messages and conditions per test. cleanup uninstalls the recording queries so that no
 * test inherits another's.
 */
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/devaddress.h"
#include "tavrocommon/query/devquery.h"

#include "fixtures/recordingprinter.h"
#include "fixtures/recordingquery.h"
#include "fixtures/stdoutcapture.h"

#include <QBuffer>
#include <QXmlStreamWriter>
#include <QtTest>

using namespace ds;

namespace {

// Short names for the two families, so the data rows stay on one line each.
const int T = DevInfo::Tavro;
const int M = DevInfo::Mirel;

// A configured device whose queries DevQuery builds as recording queries
// (RecordingQuery::install): protocol Orvex, no line.
struct Dev {
    QDevice dev;
    // Sets a name and the Orvex protocol and stores the given identification as detected; the
    // tests then read the loop layout back through dev.info().
    Dev(int family, int model, int firmware, int program, bool battery = false)
    {
        dev.setName(QStringLiteral("dev"));
        dev.setProtocol(dev::Orvex);
        dev.setDetectedInfo(DevInfo(family, model, firmware, program, battery));
    }
};

// Binds one record of p by its group name.
void bindRecord(PGParams &p, const QString &rec, BaseQuery &q, int loop, bool relay)
{
    // Maps the data column's record name to the member to bind. Only some records take the loop
    // and only the week table takes the relay flag, so a name the chain does not know fails the
    // test. The key is not always the group that shows in the text: "pressureDeviations" binds as
    // acceptableDeviations. The chart's bind returns a bool, and a false one is a failure here
    // too.
    if (rec == "mode") p.m_mode.bind(q, loop);
    else if (rec == "adjustment") p.m_adjustment.bind(q, loop);
    else if (rec == "temperatureChart") QVERIFY(p.m_chart.bind(q, loop));
    else if (rec == "weekTimeTable") p.m_wtt.bind(q, loop, relay);
    else if (rec == "disinfection") p.m_disinfection.bind(q, loop);
    else if (rec == "rwbm") p.m_rwbm.bind(q, loop);
    else if (rec == "acceptableDeviations") p.m_deviations.bind(q, loop);
    else if (rec == "pressureDeviations") p.m_pressureDeviations.bind(q);
    else if (rec == "pumps") p.m_pumps.bind(q, loop);
    else if (rec == "rechargeSensorStates") p.m_rechargeSensors.bind(q, loop);
    else if (rec == "fanControl") p.m_fanControl.bind(q, loop);
    else if (rec == "fanBoundaries") p.m_fanBoundaries.bind(q, loop);
    else if (rec == "fanHeat") p.m_fanHeat.bind(q, loop);
    else if (rec == "temperatureSet") p.m_temperatureSet.bind(q);
    else if (rec == "electricDrive") p.m_drive.bind(q);
    else if (rec == "failureResponse225") p.m_failureResponse225.bind(q);
    else if (rec == "failureResponse") p.m_failureResponse.bind(q);
    else if (rec == "mode245") p.m_mode245.bind(q);
    else QFAIL("unknown record");
}

} // namespace

// Each slot binds through recording queries and then checks the recorded text, the run count or
// the messages in m_rec.
class TestDsBind : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    // Clears the messages of the test before, so each count and each check of the log covers only
    // the current test.
    void init() { m_rec.clear(); }
    // Runs even after a failed test, so a test that called install never leaves DevQuery building
    // recording queries for the next one.
    void cleanup() { RecordingQuery::uninstall(); }

    // What one record binds, by model, firmware, program, loop and direction:
    // "id" with the record's loop, "id@loop" otherwise, "*n" for n words.
    void recordBinds_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("loop");
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("binds");

        // The full mode record: ten words, for heating on model 210 and for loop 1 of model 110.
        const QString fullMode = "mode[3 5 54 53 56 55 7 6 58 57]";
        QTest::newRow("mode, hot water") << T << 20 << 5 << 20 << 0 << false << "mode" << "mode[3]";
        QTest::newRow("mode, heating 10/1") << T << 10 << 1 << 14 << 0 << false << "mode" << "mode[3]";
        // Firmware 2 of model 10 binds six mode words where firmware 1 binds one; the firmware
        // alone decides here.
        QTest::newRow("mode, heating 10/2") << T << 10 << 2 << 14 << 0 << false << "mode"
                                            << "mode[3 5 54 53 56 55]";
        QTest::newRow("mode, heating 210") << T << 210 << 8 << 12 << 0 << true << "mode" << fullMode;
        QTest::newRow("mode, heating 110 loop 1") << T << 110 << 3 << 10 << 1 << false << "mode" << fullMode;
        QTest::newRow("mode, drive 245") << M << 245 << 12 << 99 << 1 << false << "mode" << "mode[3]";

        // On 10/1 word 21 is two words long ("21*2"), on 210 a single word; Mirel 120 binds only
        // 22 and 21.
        QTest::newRow("adjustment 10/1") << T << 10 << 1 << 14 << 0 << false << "adjustment"
                                         << "adjustment[4 20 22 21*2]";
        QTest::newRow("adjustment 210") << T << 210 << 8 << 12 << 1 << false << "adjustment"
                                        << "adjustment[4 20 22 21]";
        QTest::newRow("adjustment Mirel 120") << M << 120 << 2 << 20 << 1 << false << "adjustment"
                                              << "adjustment[22 21]";

        QTest::newRow("chart 10/1 read") << T << 10 << 1 << 14 << 0 << false << "temperatureChart"
                                         << "temperatureChart[8 37 39 38 40]";
        QTest::newRow("chart 10/2 read") << T << 10 << 2 << 14 << 0 << false << "temperatureChart"
                                         << "temperatureChart[65 8 37 39 38 40 136 137 138 139 140]";
        // Worked case of "@-1": 147 and 148 are bound with loop -1 instead of the record's loop,
        // two words each. On 10/2 they come only with loop 1; on 10/3 only with loop 0, and 141
        // and 143 take the place of 142 to 146.
        QTest::newRow("chart 10/2 loop 1 write")
            << T << 10 << 2 << 11 << 1 << true << "temperatureChart"
            << "temperatureChart[65 8 37 39 38 40 136 137 138 139 140 142*2 144*2 145*2 146*2 147@-1*2 148@-1*2]";
        QTest::newRow("chart 10/2 loop 0 write")
            << T << 10 << 2 << 11 << 0 << true << "temperatureChart"
            << "temperatureChart[65 8 37 39 38 40 136 137 138 139 140 142*2 144*2 145*2 146*2]";
        QTest::newRow("chart 10/3 loop 0 write") << T << 10 << 3 << 11 << 0 << true << "temperatureChart"
                                                 << "temperatureChart[65 8 37 39 38 40 141*2 143*2 147@-1*2 148@-1*2]";
        QTest::newRow("chart 10/3 loop 1 write") << T << 10 << 3 << 11 << 1 << true << "temperatureChart"
                                                 << "temperatureChart[65 8 37 39 38 40 141*2 143*2]";
        // The chart's points, shared by the rows of models 210 and 225, which differ only in the
        // words after them.
        const QString points = "37 39 38 40 41 43 45 47 49 51 42 44 46 48 50 52 28 29 30 31 32 33 34 35";
        QTest::newRow("chart 210/5") << T << 210 << 5 << 12 << 0 << false << "temperatureChart"
                                     << "temperatureChart[65 8 36 " + points + "]";
        QTest::newRow("chart 210/8 read") << T << 210 << 8 << 12 << 0 << false << "temperatureChart"
                                          << "temperatureChart[65 8 36 " + points + " 173 174 175]";
        QTest::newRow("chart 225/6") << M << 225 << 6 << 10 << 1 << false << "temperatureChart"
                                     << "temperatureChart[65 8 36 " + points + " 174 175]";
        // Program 33 on loop 1 is a ventilation chart and binds its own six words instead of the
        // point table.
        QTest::newRow("chart ventilation") << T << 210 << 8 << 33 << 1 << true << "temperatureChart"
                                           << "temperatureChart[71 73 75 72 74 76]";
        // Program 12 on loop 1 is a hot water loop, which has no chart: the record binds nothing
        // and the text is empty brackets.
        QTest::newRow("chart hot water") << T << 210 << 8 << 12 << 1 << false << "temperatureChart"
                                         << "temperatureChart[]";

        QTest::newRow("week table heating") << T << 210 << 8 << 12 << 0 << false << "weekTimeTable"
                                            << "weekTimeTable[26 27 25*14]";
        QTest::newRow("week table ventilation") << T << 210 << 8 << 33 << 1 << false << "weekTimeTable"
                                                << "weekTimeTable[25*14]";
        QTest::newRow("disinfection") << T << 20 << 5 << 20 << 0 << false << "disinfection"
                                      << "disinfection[59 60 61 62 63 64]";

        QTest::newRow("rwbm 20") << T << 20 << 5 << 20 << 0 << false << "rwbm" << "rwbm[65 66]";
        QTest::newRow("rwbm 210/6") << T << 210 << 6 << 12 << 1 << false << "rwbm" << "rwbm[65 66]";
        QTest::newRow("rwbm 210/7") << T << 210 << 7 << 12 << 1 << false << "rwbm" << "rwbm[65 66 67]";
        QTest::newRow("rwbm 110/6") << T << 110 << 6 << 20 << 1 << false << "rwbm" << "rwbm[65 66 67]";
        QTest::newRow("rwbm 210 heating") << T << 210 << 5 << 12 << 0 << false << "rwbm" << "rwbm[65 66 67]";
        // On model 10 firmware 1 rwbm binds nothing; firmware 2 binds only word 65.
        QTest::newRow("rwbm 10/1") << T << 10 << 1 << 24 << 0 << false << "rwbm" << "rwbm[]";
        QTest::newRow("rwbm 10/2") << T << 10 << 2 << 24 << 0 << false << "rwbm" << "rwbm[65]";

        const QString allPumps = "pumps[11 12 13 16 17 14 15 18 19]";
        QTest::newRow("pumps heating") << T << 210 << 8 << 12 << 0 << false << "pumps" << allPumps;
        QTest::newRow("pumps make-up 210/7") << T << 210 << 7 << 14 << 1 << false << "pumps"
                                             << "pumps[11 12 13 16 17 18]";
        QTest::newRow("pumps make-up 210/8") << T << 210 << 8 << 14 << 1 << false << "pumps" << allPumps;
        QTest::newRow("pumps make-up 110/7") << T << 110 << 7 << 40 << 1 << false << "pumps" << allPumps;
        QTest::newRow("recharge") << T << 210 << 8 << 14 << 1 << false << "rechargeSensorStates"
                                  << "rechargeSensorStates[9 10]";
        QTest::newRow("fan control") << T << 210 << 8 << 33 << 1 << false << "fanControl" << "fanControl[68 69 70]";
        QTest::newRow("fan boundaries") << T << 210 << 8 << 33 << 1 << false << "fanBoundaries"
                                        << "fanBoundaries[83 84 82 81 77]";
        QTest::newRow("fan heat") << T << 210 << 8 << 33 << 1 << false << "fanHeat" << "fanHeat[78 79]";

        QTest::newRow("temperature set") << M << 120 << 2 << 20 << 1 << false << "temperatureSet"
                                         << "temperatureSet[169@-1 170@-1]";
        QTest::newRow("drive 235 read") << M << 235 << 3 << 99 << 1 << false << "electricDrive"
                                        << "electricDrive[192@-1 193@-1]";
        // A write of the drive binds one word where a read binds two.
        QTest::newRow("drive 235 write") << M << 235 << 3 << 99 << 1 << true << "electricDrive"
                                         << "electricDrive[192@-1]";
        QTest::newRow("drive 225/6") << M << 225 << 6 << 10 << 1 << false << "electricDrive"
                                     << "electricDrive[190@-1 191@-1 192@-1]";
        QTest::newRow("failure response 225") << M << 225 << 6 << 10 << 1 << false << "failureResponse225"
                                              << "failureResponse225[201@-1 200@-1 202@-1]";
        QTest::newRow("failure response") << M << 245 << 12 << 99 << 1 << true << "failureResponse"
                                          << "failureResponse[203@-1 202@-1]";
        QTest::newRow("mode 245/12 read") << M << 245 << 12 << 99 << 1 << false << "mode245"
                                          << "mode245[215@-1 214@-1 213@-1]";
        // The mode245 record binds different words for a write on firmware 11 than for a read on
        // firmware 12.
        QTest::newRow("mode 245/11 write") << M << 245 << 11 << 99 << 1 << true << "mode245"
                                           << "mode245[212@-1]";
        QTest::newRow("pressure deviations") << M << 245 << 12 << 99 << 1 << false << "pressureDeviations"
                                             << "acceptableDeviations[211@-1 210@-1]";
    }
    // Resets p for the circuit type that the device's loop layout gives for this loop, binds the
    // one record without relay, and expects the exact text and no message.
    void recordBinds()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(int, program);
        QFETCH(int, loop);
        QFETCH(bool, write);
        QFETCH(QString, record);
        QFETCH(QString, binds);
        Dev d(family, model, firmware, program);
        PGParams p;
        p.reset(d.dev.info().loops().circuitType(loop));
        RecordingQuery q(&d.dev, write ? QueryKind::Write : QueryKind::Read, loop);
        bindRecord(p, record, q, loop, false);
        QCOMPARE(q.text(), binds);
        QCOMPARE(m_rec.count(), 0);
    }

    // The trace line names the record's type as the run-time type information does.
    void bindTrace()
    {
        // Binds a record that takes a loop and one that does not, and reads back what they
        // printed.
        Dev d(T, 210, 8, 12);
        PGParams p;
        RecordingQuery q(&d.dev, QueryKind::Read, 0);
        StdoutCapture out;
        p.m_fanHeat.bind(q, 0);
        p.m_failureResponse225.bind(q);
        const QByteArray text = out.take();
        // "N2ds7FanHeatE" is the mangled name that typeid gives for ds::FanHeat with GCC and
        // Clang, so the trace depends on that name form.
        QVERIFY(text.contains(" *** bind: N2ds7FanHeatE\n"));
        QVERIFY(text.contains(" *** bind: N2ds18FailureResponse225E\n"));
    }

    // The form of the factor that is not in use is cleared by the bind.
    void adjustmentFormCleared()
    {
        // d10 binds as model 10 firmware 1, d20 as model 20 firmware 5; a takes both binds in
        // turn.
        Dev d10(T, 10, 1, 14), d20(T, 20, 5, 20);
        Adjustment a;
        a.setValue(0.37);
        RecordingQuery q10(&d10.dev, QueryKind::Write, 0);
        // A write on 10/1 clears m_kp and leaves the value rounded to one decimal: 0.37 becomes
        // 0.4.
        a.bind(q10, 0);
        QCOMPARE(a.m_kp, qint16(0));
        QCOMPARE(a.value(), 0.4);
        a.setValue(0.37);
        RecordingQuery q20(&d20.dev, QueryKind::Read, 0);
        // A read on model 20 clears m_kpFixed to two zero words and keeps 0.37 as set.
        a.bind(q20, 0);
        QCOMPARE(a.m_kpFixed, QVector<quint16>(2, 0));
        QCOMPARE(a.value(), 0.37);
    }

    // The model-10 straight lines from the chart's first two points.
    void model10Coefficients()
    {
        Dev d(T, 10, 2, 14);
        TemperatureChart c;
        c.reset(LoopKind::Heating);
        // A = (36 − 78) / (8 − (−20)) = −42 / 28 = −1.5 and B = 36 − (−1.5 × 8) = 48.
        c.setY(0, 78);                      // (-20, 78) and (8, 36): A = -42 / 28
        // Return line through (−10, 60) and (10, 40): A = −20 / 20 = −1, B = 60 − (−1 × −10) = 50.
        c.m_returnTn1 = -10;
        c.m_returnTo1 = 60;
        c.m_returnTn2 = 10;
        c.m_returnTo2 = 40;
        RecordingQuery q(&d.dev, QueryKind::Write, 0);
        QVERIFY(c.bind(q, 0));
        QCOMPARE(fixedToDouble(c.m_coefA, 3), -1.5);
        QCOMPARE(fixedToDouble(c.m_coefB, 3), 48.0);
        QCOMPARE(fixedToDouble(c.m_returnCoefA, 2), -1.0);
        QCOMPARE(fixedToDouble(c.m_returnCoefB, 2), 50.0);

        // The factory chart (-20, 80), (8, 36): A = -44 / 28, carried as -1.570.
        c.reset(LoopKind::Heating);
        // A fresh query: the reset chart is written again and the coefficients are computed anew.
        RecordingQuery q2(&d.dev, QueryKind::Write, 0);
        QVERIFY(c.bind(q2, 0));
        QCOMPARE(fixedToDouble(c.m_coefA, 3), -1.57);
        // B comes from the carried A: 36 + 1.570 × 8 = 48.56. With the exact −1.5714 it would be
        // about 48.571, outside the 0.01 checked here.
        QVERIFY(qAbs(fixedToDouble(c.m_coefB, 3) - 48.56) < 0.01);

        // A read binds and computes nothing.
        TemperatureChart r;
        r.reset(LoopKind::Heating);
        RecordingQuery qr(&d.dev, QueryKind::Read, 0);
        QVERIFY(r.bind(qr, 0));
        // On a read m_coefA stays two zero words, which shows that no coefficient was computed.
        QCOMPARE(r.m_coefA, QVector<quint16>(2, 0));
    }

    // Two points with one outdoor temperature: no slope. Nothing is bound,
    // the error is recorded and the sync fails without contacting the device.
    void model10FlatChartRefused_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("returnChart");
        // Firmware 3 makes the main chart flat; firmware 2 makes the return chart flat, by giving
        // both of its points one outdoor temperature.
        QTest::newRow("chart") << 3 << false;
        QTest::newRow("return chart") << 2 << true;
    }
    void model10FlatChartRefused()
    {
        QFETCH(int, firmware);
        QFETCH(bool, returnChart);
        Dev d(T, 10, firmware, 14);
        PGParams p;
        p.reset(LoopKind::Heating);
        if (returnChart)
            p.m_chart.m_returnTn2 = p.m_chart.m_returnTn1;
        else
            p.m_chart.setX(1, p.m_chart.x(0));
        {
            // The bind fails before binding any word, so the query's text is empty brackets and a
            // last error is set.
            RecordingQuery q(&d.dev, QueryKind::Write, 0);
            QVERIFY(!p.m_chart.bind(q, 0));
            QCOMPARE(q.text(), QStringLiteral("temperatureChart[]"));
            QVERIFY(geh::ErrorHandler::instance()->hasLastError());
            GEH_SHOW_LAST_ERROR();
        }
        // Installs recording queries, so runs() can show that sync stops before any exchange.
        RecordingQuery::install(0);
        PGParams readed;
        // Arguments: write 1, loop 0, the values last read, no XML writer.
        QVERIFY(!p.sync(&d.dev, 1, 0, &readed, nullptr));
        QCOMPARE(RecordingQuery::runs(), 0);
        const geh::LastError e = geh::ErrorHandler::instance()->lastError();
        QVERIFY(e.text.startsWith(QStringLiteral("Две точки температурного графика")));
        GEH_SHOW_LAST_ERROR();
        QVERIFY(m_rec.log().contains("SYNC FAILED"));
    }

    // Tp=Tz on a Tavro: the mode word is written through 65 and 173, the
    // chart type is left alone; a Mirel 225 marks it with 240.
    void tpTzWrite()
    {
        // The same chart c is bound for a Tavro on loop 0 and then for a Mirel 225 on loop 1; the
        // second bind overwrites m_limitTo.
        Dev t(T, 210, 8, 12), m(M, 225, 6, 10);
        TemperatureChart c;
        c.reset(LoopKind::Heating);
        c.m_tpTzMode = 255;
        RecordingQuery qt(&t.dev, QueryKind::Write, 0);
        QVERIFY(c.bind(qt, 0));
        QCOMPARE(c.m_limitTo, qint16(255));
        // Word 8 is absent from the Tavro text, and 173 to 175 are in it.
        QVERIFY(!qt.text().contains(" 8 "));
        QVERIFY(qt.text().contains("173 174 175"));
        RecordingQuery qm(&m.dev, QueryKind::Write, 1);
        QVERIFY(c.bind(qm, 1));
        QCOMPARE(c.m_limitTo, qint16(240));
        // The Mirel write binds word 8, unlike the Tavro one.
        QVERIFY(qm.text().startsWith("temperatureChart[65 8 36 "));
    }

    // Which records a loop set binds, by device and loop kind, when read.
    void syncBlocks_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("program");
        QTest::addColumn<bool>("battery");
        QTest::addColumn<int>("loop");
        QTest::addColumn<int>("write");
        QTest::addColumn<QString>("binds");

        // Each row gives, in order, the records one sync binds for that device and loop; records
        // that do not apply are left out.
        QTest::newRow("20 hot water") << T << 20 << 5 << 20 << false << 0 << 0
            << "mode[3] adjustment[4 20 22 21] disinfection[59 60 61 62 63 64] rwbm[65 66] "
               "weekTimeTable[26 27 25*14] acceptableDeviations[24 23] pumps[11 12 13 16 17 14 15 18 19]";
        QTest::newRow("245 drive") << M << 245 << 12 << 99 << false << 1 << 0
            << "mode[3] electricDrive[192@-1] failureResponse[203@-1 202@-1] mode245[215@-1 214@-1 213@-1] "
               "acceptableDeviations[211@-1 210@-1]";
        QTest::newRow("120 hot water read") << M << 120 << 2 << 20 << false << 1 << 0
            << "adjustment[22 21] acceptableDeviations[24 23] temperatureSet[169@-1 170@-1]";
        // Written, Mirel 120/2 leaves out the adjustment that it reads; on firmware 1 only
        // temperatureSet remains.
        QTest::newRow("120 hot water write") << M << 120 << 2 << 20 << false << 1 << 1
            << "acceptableDeviations[24 23] temperatureSet[169@-1 170@-1]";
        QTest::newRow("120/1 write") << M << 120 << 1 << 20 << false << 1 << 1
            << "temperatureSet[169@-1 170@-1]";
        // A battery flag of true on Mirel 225 brings in the heating records and
        // failureResponse225.
        QTest::newRow("225 battery") << M << 225 << 5 << 10 << true << 1 << 0
            << "mode[3 5 54 53 56 55] adjustment[4 20 22 21] temperatureChart[65 8 36 37 39 38 40 41 43 45 47 49 51 "
               "42 44 46 48 50 52 28 29 30 31 32 33 34 35] weekTimeTable[26 27 25*14] acceptableDeviations[24 23] "
               "failureResponse225[201@-1 200@-1 202@-1]";
        QTest::newRow("210 ventilation") << T << 210 << 8 << 33 << false << 1 << 0
            << "mode[3] adjustment[4 20 22 21] temperatureChart[71 73 75 72 74 76] weekTimeTable[25*14] "
               "acceptableDeviations[24 23] fanControl[68 69 70] fanBoundaries[83 84 82 81 77] fanHeat[78 79] "
               "pumps[11 12 13 16 17 14 15 18 19]";
        QTest::newRow("110 two loops, make-up") << T << 110 << 7 << 14 << false << 1 << 0
            << "mode[3] rechargeSensorStates[9 10]";
        QTest::newRow("10 heating") << T << 10 << 1 << 14 << false << 0 << 0
            << "mode[3] adjustment[4 20 22 21*2] temperatureChart[8 37 39 38 40] weekTimeTable[26 27 25*14]";
        QTest::newRow("210 pump changeover") << T << 210 << 8 << 15 << false << 1 << 0
            << "mode[3] pumps[11 12 13 16 17 14 15 18 19]";
    }
    void syncBlocks()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(int, program);
        QFETCH(bool, battery);
        QFETCH(int, loop);
        QFETCH(int, write);
        QFETCH(QString, binds);
        // write is an int, used both as sync's direction and to choose whether readed is passed.
        Dev d(family, model, firmware, program, battery);
        PGParams p, readed;
        p.reset(d.dev.info().loops().circuitType(loop));
        readed.m_mode.m_on = 0;   // differs in every record that a write could send
        readed.m_adjustment.m_kd = 1;
        readed.m_deviations.m_overshoot = 1;
        readed.m_temperatureSet.m_setpoint = 1;
        // Installed with the test's loop, before sync builds its query.
        RecordingQuery::install(loop);
        // Reads pass no readed; writes pass a readed that differs from p in each record a write
        // could send, so the differential write drops none of them.
        QVERIFY(p.sync(&d.dev, write, loop, write ? &readed : nullptr, nullptr));
        QCOMPARE(RecordingQuery::lastText(), binds);
        // All records of the loop set go through one query: a single run.
        QCOMPARE(RecordingQuery::runs(), 1);
        QCOMPARE(m_rec.count(), 0);
    }

    // A write sends only the records that differ from the values last read;
    // with nothing changed the (empty) query still runs.
    void differentialWrite()
    {
        Dev d(T, 210, 8, 12);
        PGParams p;
        p.reset(LoopKind::Heating);
        // readed is a copy of p taken now; later changes to p are compared against it.
        std::unique_ptr<ParamsGroup> readed(p.clone());
        RecordingQuery::install(0);

        p.m_mode.m_tnOnByCondition = 6;
        QVERIFY(p.sync(&d.dev, 1, 0, readed.get(), nullptr));
        // Only the changed mode record is sent, with all ten of its words.
        QCOMPARE(RecordingQuery::lastText(), QStringLiteral("mode[3 5 54 53 56 55 7 6 58 57]"));

        p.m_mode.m_tnOnByCondition = 5;
        // The mode goes back to 5 and readed still holds 5, so sync did not update readed. A main
        // pump of 1 compares equal to 255, so no record differs.
        p.m_pumps.m_mainPump = 1;   // the same as 255
        QVERIFY(p.sync(&d.dev, 1, 0, readed.get(), nullptr));
        // The empty query still ran: two runs in all.
        QCOMPARE(RecordingQuery::lastText(), QString());
        QCOMPARE(RecordingQuery::runs(), 2);

        p.m_wtt.setValue(2, 0, 2);
        p.m_chart.setZ(7, 40);
        QVERIFY(p.sync(&d.dev, 1, 0, readed.get(), nullptr));
        // Only the two changed records are sent, in the order the group binds them.
        QCOMPARE(RecordingQuery::lastBlocks(), QStringList({"temperatureChart", "weekTimeTable"}));
        QCOMPARE(m_rec.count(), 0);

        // Without the values last read everything is written, after the report.
        QVERIFY(p.sync(&d.dev, 1, 0, nullptr, nullptr));
        // Without readed all six records of the 210 heating loop are written, and the condition
        // "readed" is reported once.
        QCOMPARE(RecordingQuery::lastBlocks().size(), 6);
        QCOMPARE(m_rec.takeConditions(), QStringList({"readed"}));
    }

    // A failed exchange: false, the "SYNC FAILED" record and a last error
    // with the text the pages show.
    void failedSync()
    {
        Dev d(T, 210, 8, 12);
        d.dev.setName(QStringLiteral("Котельная"));
        PGParams p;
        p.reset(LoopKind::Heating);
        RecordingQuery::install(0);
        // The next recording query returns Failed in place of a reply.
        RecordingQuery::setNextResult(dev::Failed);
        // A read (write 0) on loop 1. The message numbers loops from one, so loop 1 shows as 2,
        // followed by the device name.
        QVERIFY(!p.sync(&d.dev, 0, 1, nullptr, nullptr));
        QCOMPARE(geh::ErrorHandler::instance()->lastError().text,
                 QStringLiteral("Не удалось прочесть параметры контура 2: сбой связи при запросе к устройству \"Котельная\""));
        GEH_SHOW_LAST_ERROR();
        QVERIFY(m_rec.log().contains("SYNC FAILED"));
    }

    // Written to a history file: one element per record, named by its group,
    // every applicable record whatever readed holds; the device is not asked.
    void xmlWrite()
    {
        QDevice dev;
        dev.setName(QStringLiteral("xml"));
        dev.setProtocol(dev::Modbus);
        // Modbus protocol and no installed recording query: the writer alone receives the records,
        // and the device is not asked.
        dev.setDetectedInfo(DevInfo(T, 210, 8, 12, false));
        PGParams p;
        p.reset(LoopKind::Heating);
        std::unique_ptr<ParamsGroup> readed(p.clone());
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        QXmlStreamWriter xml(&buf);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("loop"));
        // readed equals p, so a write to a device would send nothing; the XML still gets every
        // record that applies.
        QVERIFY(p.sync(&dev, 1, 0, readed.get(), &xml));
        xml.writeEndElement();
        xml.writeEndDocument();
        const QString text = QString::fromUtf8(buf.data());
        QStringList blocks;
        for (const char *b : {"mode", "adjustment", "temperatureChart", "weekTimeTable",
                                 "acceptableDeviations", "pumps", "disinfection", "rwbm"})
            blocks << QString::number(text.count(QStringLiteral("<%1>").arg(QLatin1String(b))));
        // The six records of a 210 heating loop appear once each; disinfection and rwbm do not
        // apply and are absent.
        QCOMPARE(blocks.join(' '), QStringLiteral("1 1 1 1 1 1 0 0"));
        // Word 54 of the full mode record is written as a param element with its id.
        QVERIFY(text.contains("<param id=\"54\""));
        QCOMPARE(m_rec.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDsBind)
#include "tst_dsbind.moc"
