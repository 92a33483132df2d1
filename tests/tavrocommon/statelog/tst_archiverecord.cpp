/*
 * Tests decoding single archive records into StatePoint. The five-register Modbus form goes
 * through fromMbRecord and the tab-separated text line through the StatePoint(DevInfo, line)
 * constructor. askArchiveTimeShift dates a decoded day, hour and minute against a reference, and
 * makeDemo generates demo samples. Both decoders leave time invalid; dating is a separate step.
 * RecordingPrinter counts the errors and asserts each test expects, and ModalRecorder scripts the
 * answer to the dating question.
 */
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/device/statepoint.h"

#include "fixtures/modalrecorder.h"
#include "fixtures/recordingprinter.h"

#include <QtTest>

#include <ctime>

// Lets DevInfo be stored in QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(DevInfo)

namespace {

const int T = DevInfo::Tavro;
const int M = DevInfo::Mirel;

// Packs two bytes into one register word, each masked to 8 bits, so w(205, 197) is 0xCDC5. A byte
// such as 254 reads back as -2 where the decoder treats it as signed.
quint16 w(int hi, int lo)
{
    return quint16(((hi & 0xFF) << 8) | (lo & 0xFF));
}

// The TEMPERATURE_MAX_COUNT channels joined by spaces, with -80 marking a channel that has no
// value.
QString temps(const StatePoint &p)
{
    QStringList l;
    for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i)
        l << QString::number(p.t[i]);
    return l.join(QLatin1Char(' '));
}

QString pressures(const StatePoint &p)
{
    return QStringLiteral("%1 %2").arg(p.p[0]).arg(p.p[1]);
}

} // namespace

class TestArchiveRecord : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    void initTestCase()
    {
        // Dates are resolved in local time: a zone without daylight saving.
        qputenv("TZ", "UTC-3");
        // tzset makes the C library pick up the new TZ for local-time conversions.
        tzset();
    }
    void init() { m_rec.clear(); }

    // Minute 5, hour 13, day 27 arrive as R0 low 197 and high 205; the
    // channels of each model from the same registers.
    void modbusRecord_data()
    {
        QTest::addColumn<DevInfo>("info");
        QTest::addColumn<QString>("t");
        QTest::addColumn<quint16>("failure0");
        // R1 = 26/-2, R2 = 10/11, R3 = 12/129, R4 = 35/1
        QTest::newRow("Tavro 210 standard") << DevInfo(T, 210, 5, 12, false) << "26 -2 10 11 12 -127" << quint16(0);
        // The same bytes as the standard row, but the third channel is moved ahead: 26 and -2 from
        // R1, then 12 from R3 before 10 and 11 from R2.
        QTest::newRow("Tavro 110 two loops") << DevInfo(T, 110, 5, 12, false) << "26 -2 12 10 11 -127" << quint16(0);
        // Program 10 takes only R2 and R3 as three channels, so R1 is unused and the low byte of
        // R3 is dropped.
        QTest::newRow("Tavro 110 one loop") << DevInfo(T, 110, 5, 10, false) << "10 11 12 -80 -80 -80" << quint16(0);
        // On these models the low byte of R3, 129, goes to failure word 0 instead of a channel.
        QTest::newRow("Mirel 225 extended") << DevInfo(M, 225, 6, 99, false) << "10 11 12 -80 -80 -80" << quint16(129);
        QTest::newRow("Mirel 120 fw 2") << DevInfo(M, 120, 2, 99, false) << "10 11 12 -80 -80 -80" << quint16(129);
        // Firmware 1 of this model keeps the standard layout.
        QTest::newRow("Mirel 120 fw 1") << DevInfo(M, 120, 1, 99, false) << "26 -2 10 11 12 -127" << quint16(0);
    }
    void modbusRecord()
    {
        QFETCH(DevInfo, info);
        QFETCH(QString, t);
        QFETCH(quint16, failure0);
        // Day 27 is spread over the top bits. 205 is 110 01101 (hour 13) and 197 is 11 000101
        // (minute 5); the three top bits 110 and the two top bits 11 form 11011, which is 27.
        const quint16 r[5] = {w(205, 197), w(26, 254), w(10, 11), w(12, 129), w(35, 1)};
        const StatePoint p = StatePoint::fromMbRecord(r, info);
        QCOMPARE(int(p.day), 27);
        QCOMPARE(int(p.hour), 13);
        QCOMPARE(int(p.minute), 5);
        // Decoding fills only day, hour and minute; time stays invalid until the point is dated.
        QVERIFY(!p.time.isValid());
        QCOMPARE(temps(p), t);
        // R4 holds the pressures in hundredths: 35 and 1 give 0.35 and 0.01.
        QCOMPARE(pressures(p), QStringLiteral("0.35 0.01"));
        QCOMPARE(p.failure.words[0], failure0);
        QCOMPARE(p.failure.words[1], quint16(0));
        QCOMPARE(m_rec.asserts(), 0);
    }

    void modbusRecordMarks()
    {
        const DevInfo info(T, 210, 5, 12, false);
        // 0xFFFF in the first word marks an empty record: day 254, with every channel and pressure
        // none even though R1 holds values.
        const quint16 empty[5] = {0xFFFF, w(26, 254), 0, 0, 0};
        const StatePoint e = StatePoint::fromMbRecord(empty, info);
        QCOMPARE(int(e.day), 254);
        QCOMPARE(temps(e), QStringLiteral("-80 -80 -80 -80 -80 -80"));
        QCOMPARE(pressures(e), QStringLiteral("-80 -80"));

        // Minute bits 60: malformed, values decoded all the same.
        const quint16 bad[5] = {w(205, 128 + 60), w(26, 254), 0, 0, w(35, 1)};
        const StatePoint b = StatePoint::fromMbRecord(bad, info);
        QCOMPARE(int(b.day), 255);
        QCOMPARE(b.t[0], 26.0);
        QCOMPARE(b.p[0], 0.35);
        // Day 0 and hour 24.
        const quint16 day0[5] = {w(13, 5), 0, 0, 0, 0};
        QCOMPARE(int(StatePoint::fromMbRecord(day0, info).day), 255);
        const quint16 hour24[5] = {w(0xC0 | 24, 5), 0, 0, 0, 0};
        QCOMPARE(int(StatePoint::fromMbRecord(hour24, info).day), 255);
    }

    void orvexLine_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("program");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("t");
        QTest::addColumn<int>("errors");
        // The empty field between two tabs is skipped, so the numbers still read as day, hour,
        // minute and five channels; the sixth channel is none.
        QTest::newRow("Tavro 20") << 20 << 12 << QByteArray("27\t13\t\t5\t20\t21\t22\t23\t24") << 27
                                  << "20 21 22 23 24 -80" << 0;
        // Model 10 lines carry six channels after day, hour and minute, placed by program.
        // Programs 12 and 33 share a layout, and a program outside the table keeps the order.
        QTest::newRow("Tavro 10 raw program 11") << 10 << 11 << QByteArray("27\t13\t5\t1\t2\t3\t4\t5\t6") << 27
                                                 << "1 2 5 6 4 3" << 0;
        QTest::newRow("Tavro 10 raw program 12") << 10 << 12 << QByteArray("27\t13\t5\t1\t2\t3\t4\t5\t6") << 27
                                                 << "1 2 5 3 4 6" << 0;
        QTest::newRow("Tavro 10 raw program 14") << 10 << 14 << QByteArray("27\t13\t5\t1\t2\t3\t4\t5\t6") << 27
                                                 << "3 5 6 4 2 1" << 0;
        QTest::newRow("Tavro 10 raw program 22") << 10 << 22 << QByteArray("27\t13\t5\t1\t2\t3\t4\t5\t6") << 27
                                                 << "2 1 5 3 4 6" << 0;
        QTest::newRow("Tavro 10 raw program 24") << 10 << 24 << QByteArray("27\t13\t5\t1\t2\t3\t4\t5\t6") << 27
                                                 << "1 3 5 4 2 6" << 0;
        QTest::newRow("Tavro 10 raw program 33") << 10 << 33 << QByteArray("27\t13\t5\t1\t2\t3\t4\t5\t6") << 27
                                                 << "1 2 5 3 4 6" << 0;
        QTest::newRow("Tavro 10 other program") << 10 << 5 << QByteArray("27\t13\t5\t1\t2\t3\t4\t5\t6") << 27
                                                << "1 2 3 4 5 6" << 0;
        // One number short of the sixth temperature: that channel has none.
        QTest::newRow("Tavro 10 eight numbers") << 10 << 14 << QByteArray("27\t13\t5\t1\t2\t3\t4\t5") << 27
                                                << "3 5 -80 4 2 1" << 0;
        // A field that is not a number marks the line malformed without logging an error, and no
        // channel is kept.
        QTest::newRow("not a number") << 20 << 12 << QByteArray("27\t13\t5\tx\t21\t22\t23\t24") << 255
                                      << "-80 -80 -80 -80 -80 -80" << 0;
        // Model 20 needs eight numbers. Seven are logged as an error with the count as details,
        // and nothing is kept.
        QTest::newRow("seven numbers") << 20 << 12 << QByteArray("27\t13\t5\t20\t21\t22\t23") << 255
                                       << "-80 -80 -80 -80 -80 -80" << 1;
        QTest::newRow("minute 60") << 20 << 12 << QByteArray("27\t13\t60\t20\t21\t22\t23\t24") << 255
                                   << "20 21 22 23 24 -80" << 0;
        QTest::newRow("day 32") << 20 << 12 << QByteArray("32\t13\t5\t20\t21\t22\t23\t24") << 255
                                << "20 21 22 23 24 -80" << 0;
    }
    void orvexLine()
    {
        QFETCH(int, model);
        QFETCH(int, program);
        QFETCH(QByteArray, line);
        QFETCH(int, day);
        QFETCH(QString, t);
        QFETCH(int, errors);
        const StatePoint p(DevInfo(T, model, 5, program, false), line);
        QCOMPARE(int(p.day), day);
        // Hour and minute are checked only on rows that decode as valid.
        if (day != 255) {
            QCOMPARE(int(p.hour), 13);
            QCOMPARE(int(p.minute), 5);
        }
        QVERIFY(!p.time.isValid());
        QCOMPARE(temps(p), t);
        // Text lines carry no pressures.
        QCOMPARE(pressures(p), QStringLiteral("-80 -80"));
        QCOMPARE(m_rec.errors(), errors);
        if (errors) {
            QVERIFY(m_rec.has(geh::ERROR, QStringLiteral("Недостаточно чисел в строке")));
            QCOMPARE(m_rec.last().details, QStringLiteral("7"));
        }
        QCOMPARE(m_rec.asserts(), 0);
    }

    // Dating from the day number: reference 3 March 10:00.
    void timeShift_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QDateTime>("reference");
        QTest::addColumn<bool>("allowLater");
        QTest::addColumn<QString>("answer"); // empty: closed without a button
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime ref(QDate(2026, 3, 3), QTime(10, 0));
        // 30 minutes past the reference is accepted as is, with no question.
        QTest::newRow("within the hour") << 3 << 10 << 30 << ref << false << "" << false
                                         << QDateTime(QDate(2026, 3, 3), QTime(10, 30));
        // Two hours past the reference needs a choice. Switched off dates the point a month back;
        // clock set back keeps the same day.
        QTest::newRow("asked, switched off") << 3 << 12 << 0 << ref << false << " Был выключен " << true
                                             << QDateTime(QDate(2026, 2, 3), QTime(12, 0));
        QTest::newRow("asked, clock set back") << 3 << 12 << 0 << ref << false << " Перевод времени " << true
                                               << QDateTime(QDate(2026, 3, 3), QTime(12, 0));
        // Closing the box counts as switched off.
        QTest::newRow("asked, closed") << 3 << 12 << 0 << ref << false << "" << true
                                       << QDateTime(QDate(2026, 2, 3), QTime(12, 0));
        // With allowLater the question is still asked, but the later time on the same day stands
        // whatever the answer.
        QTest::newRow("asked, newest allowed later") << 3 << 12 << 0 << ref << true << " Был выключен " << true
                                                     << QDateTime(QDate(2026, 3, 3), QTime(12, 0));
        // A time before the reference on its own day needs no question.
        QTest::newRow("earlier the same day") << 3 << 9 << 15 << ref << false << "" << false
                                              << QDateTime(QDate(2026, 3, 3), QTime(9, 15));
        // Day 31 cannot lie in the reference's month before day 2, and the month before has no day
        // 31, so the point lands two months back.
        QTest::newRow("day 31 from 2 March") << 31 << 8 << 0 << QDateTime(QDate(2026, 3, 2), QTime(10, 0)) << false
                                             << "" << false << QDateTime(QDate(2026, 1, 31), QTime(8, 0));
        // Day 1 before day 3 stays in the reference's month.
        QTest::newRow("day 1 from 3 March") << 1 << 23 << 59 << ref << false << "" << false
                                            << QDateTime(QDate(2026, 3, 1), QTime(23, 59));
    }
    void timeShift()
    {
        QFETCH(int, day);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QDateTime, reference);
        QFETCH(bool, allowLater);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(QDateTime, expected);
        ModalRecorder boxes;
        if (answer.isEmpty())
            boxes.cancel();
        else
            boxes.choose(answer);
        StatePoint p;
        // With the time cleared, askArchiveTimeShift has only day, hour and minute to work from.
        p.clearTime();
        p.day = quint8(day);
        p.hour = quint8(hour);
        p.minute = quint8(minute);
        p.askArchiveTimeShift(reference, allowLater);
        QCOMPARE(p.time, expected);
        QCOMPARE(boxes.requests.count(), asked ? 1 : 0);
        if (asked) {
            const ModalBoxes::Request &r = boxes.requests.first();
            QCOMPARE(r.kind, ModalBoxes::Question);
            QCOMPARE(r.title, QStringLiteral("Уточнение"));
            QCOMPARE(r.items, (QStringList{QStringLiteral(" Перевод времени "), QStringLiteral(" Был выключен ")}));
            // The question names the reference day, then its hour and minute.
            QVERIFY2(r.text.contains(QStringLiteral("был ли 3 ")), qPrintable(r.text));
            QVERIFY2(r.text.contains(QStringLiteral("2026 около 10 час(а,ов) 0 минут(ы) перевод времени назад")),
                     qPrintable(r.text));
        }
    }

    // A point whose day no month has is reported and left undated instead of
    // searching for ever.
    void timeShiftRejectsBadDay()
    {
        StatePoint p;
        p.clearTime();
        p.day = 40;
        // Day 40 fits no month, so the search gives up with one assert and the point stays
        // undated.
        p.askArchiveTimeShift(QDateTime(QDate(2026, 3, 3), QTime(10, 0)), false);
        QVERIFY(!p.time.isValid());
        QCOMPARE(m_rec.asserts(), 1);
    }

    void demoSamples()
    {
        QDevice dev;
        dev.setDemo(true);
        LogMetaData h;
        h.devInfo = DevInfo(T, 210, 5, 12, false);
        dev.setConfiguredInfo(h.devInfo);
        QDateTime clock(QDate(2026, 3, 4), QTime(10, 0, 0));
        // Each call stamps the point with the clock it is given, then advances that clock by one
        // or two minutes.
        for (int k = 0; k < 200; ++k) {
            const QDateTime before = clock;
            const StatePoint p = StatePoint::makeDemo(&dev, false, h, nullptr, clock);
            QCOMPARE(p.time, before);
            const qint64 step = before.secsTo(clock);
            QVERIFY(step == 60 || step == 120);
            for (int i = 0; i < 6; ++i)
                QVERIFY2(p.t[i] >= -40 && p.t[i] <= 89, qPrintable(temps(p)));
            for (int j = 0; j < 2; ++j)
                QVERIFY(p.p[j] >= 0 && p.p[j] <= 2.499);
            // Loop 0 heating, loop 1 hot water.
            QCOMPARE(int(p.setTemperature[0]), 54);
            QCOMPARE(int(p.setTemperature[1]), 51);
            // Pump hours and set values are the same in every sample for this header.
            QCOMPARE(p.mainPumpHours[0], 210 + 8767);
            QCOMPARE(p.mainPumpHours[1], 210 + 13448);
            QCOMPARE(p.backupPumpHours[1], 130);
            QCOMPARE(int(p.loopOn[0]), 255);
        }
        StatePoint hot;
        for (int i = 0; i < 6; ++i)
            hot.t[i] = 90;
        hot.p[0] = hot.p[1] = 2.5;
        QDateTime even(QDate(2026, 3, 4), QTime(10, 0, 0)); // even day: t6 kept
        for (int k = 0; k < 200; ++k) {
            // A fresh copy per call keeps every sample on the same even day, so only the random
            // part varies.
            QDateTime c = even;
            // Given a previous point at the top of the ranges, each new value stays within a
            // degree or 0.001 below it.
            const StatePoint p = StatePoint::makeDemo(&dev, false, h, &hot, c);
            for (int i = 0; i < 6; ++i)
                QVERIFY(p.t[i] >= 89 && p.t[i] <= 90);
            QVERIFY(p.p[0] <= 2.5 && p.p[0] >= 2.499);
        }
        // Odd day: t6 none. Seconds 37: the AAAA pattern.
        QDateTime odd(QDate(2026, 3, 5), QTime(10, 0, 37));
        // On an odd day channel 6 is none, and at second 37 failure word 0 is 0xAAAA.
        const StatePoint p = StatePoint::makeDemo(&dev, false, h, nullptr, odd);
        QCOMPARE(p.t[5], -80.0);
        QCOMPARE(p.failure.words[0], quint16(0xAAAA));
        QDateTime quiet(QDate(2026, 3, 5), QTime(10, 0, 3));
        // At second 3, failure word 2 stays 0.
        QCOMPARE(StatePoint::makeDemo(&dev, false, h, nullptr, quiet).failure.words[2], quint16(0));
        QCOMPARE(m_rec.asserts(), 0);
    }
};

QTEST_MAIN(TestArchiveRecord)
#include "tst_archiverecord.moc"
