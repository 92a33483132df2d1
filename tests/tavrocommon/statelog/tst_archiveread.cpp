/*
 * Tests reading the stored temperature archive into a StateLog. A simulated Modbus rig or an
 * OvxRig is loaded with records built from recordTime and recordTemps. StateLog::read is called,
 * and the decoded points are checked against the same formulas. ModalRecorder or a ModalBoxes hook
 * captures the boxes the read would show, and RecordingPrinter collects logged errors. dumpText
 * gathers the archive_*.log dumps written in the background. initTestCase fixes the time zone and
 * moves into a temporary directory, and init clears the recorder and the logs before each test.
 */
#include "genTools/backgroundwriter.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/statelog/statelog.h"

#include "fixtures/modalrecorder.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/simarchive.h"
#include "fixtures/simrig.h"
#include "fixtures/simstate.h"

#include <QtTest>

#include <ctime>
#include <memory>

namespace {

// The device clock of the tests: Friday 20 March 2026, 12:00:30.
const QDateTime kClock(QDate(2026, 3, 20), QTime(12, 0, 30), Qt::LocalTime);
// kClock broken into the word sequence that setMbClock and setOvxClock load into the rigs' clock,
// starting with the seconds.
const QVector<quint16> kClockWords{30, 0, 12, 6, 20, 3, 26};

// Record k of an archive of n records taken every 10 minutes, the newest 10
// minutes before the clock.
QDateTime recordTime(int k, int n)
{
    // Anchored at 12:00 rather than kClock, so records carry no seconds. With n = 12, record 0
    // falls 120 minutes before 12:00 and record 11 ten minutes before, so k counts from the oldest
    // record.
    return QDateTime(kClock.date(), QTime(12, 0), Qt::LocalTime).addSecs(-600 * (n - k));
}

QList<int> recordTemps(int k)
{
    // Six values that vary with k but stay in a decodable range; k = 13 gives -27, 71, 3, -5, 13,
    // 90.
    return {k % 100 - 40, (k * 7) % 120 - 20, 3, -5, k % 50, 90};
}

// An archive image of n records of a Tavro 210.
QVector<quint16> image(int n)
{
    QVector<quint16> words;
    for (int k = 0; k < n; ++k) {
        const QDateTime t = recordTime(k, n);
        // Each record is five words. The last two arguments become the pressures in hundredths, as
        // checkPoint reads them: k = 150 gives 1.5 and 0.45.
        words += simarchive::mbRecord(t.date().day(), t.time().hour(), t.time().minute(), recordTemps(k), k % 200, 45);
    }
    return words;
}

// Rebuilds the expected values from k and n with the same formulas as image. A failing QCOMPARE
// only returns from this helper, so the caller's loop goes on while the test stays marked failed.
void checkPoint(const StatePoint &p, int k, int n)
{
    QCOMPARE(p.time, recordTime(k, n));
    const QList<int> t = recordTemps(k);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(p.t[i], double(t.at(i)));
    QCOMPARE(p.p[0], (k % 200) / 100.0);
    QCOMPARE(p.p[1], 0.45);
}

QByteArray dumpText()
{
    // Waits for every pending background write so the dumps are complete. Files are taken in name
    // order so the concatenation is repeatable, and a file that cannot be opened adds nothing.
    BackgroundWriter::waitForAll();
    QByteArray all;
    const QStringList dumps = QDir(QStringLiteral("logs")).entryList({QStringLiteral("archive_*.log")}, QDir::Files, QDir::Name);
    for (const QString &name : dumps) {
        QFile f(QStringLiteral("logs/") + name);
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

// Read requests for the archive block; -1 when one leaves the block or
// asks for more than 24 registers.
int archiveReads(const MbSimDevice &sim)
{
    int n = 0;
    for (const QByteArray &req : sim.requests()) {
        // Bytes 2-3 and 4-5 of a read request hold the big-endian start register and register
        // count; byte 1 is the Modbus function code, 3 for reading holding registers.
        const int start = (quint8(req.at(2)) << 8) | quint8(req.at(3));
        const int count = (quint8(req.at(4)) << 8) | quint8(req.at(5));
        // Clock reads and any other request below the archive block are not counted.
        if (quint8(req.at(1)) != 3 || start < simarchive::MbArchiveStart)
            continue;
        // Any request over 24 registers or past the end of the block turns the whole result into
        // -1, so a comparison with an expected count fails.
        if (count > 24 || start + count > simarchive::MbArchiveStart + simarchive::MbArchiveRegisters)
            return -1;
        ++n;
    }
    return n;
}

std::unique_ptr<SimRig> modbusRig()
{
    std::unique_ptr<SimRig> rig(new SimRig(DevInfo::Tavro, 210, 5, 12));
    // Loading the clock here lets reads made through this rig date records against kClock.
    simarchive::setMbClock(rig->sim, kClockWords);
    return rig;
}

// Button texts of the read-error question; the hook in failedBlock answers by returning one of
// them as the chosen item.
const QString kRetry = QStringLiteral("Повторить");
const QString kKeep = QStringLiteral("Довольствоваться прочитанным");
const QString kCancel = QStringLiteral("Отмена");

} // namespace

class TestArchiveRead : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // A fixed offset three hours east of UTC with no daylight saving, applied to the C library
        // by tzset, keeps local times such as kClock independent of the host's zone.
        qputenv("TZ", "UTC-3");
        tzset();
        QVERIFY(QDir::setCurrent(m_dir.path())); // the dumps and port logs go under ./logs
    }
    void init()
    {
        m_rec.clear();
        // Each test starts without dumps, so dumpText sees only what its own read wrote.
        QDir(QStringLiteral("logs")).removeRecursively();
    }

    // The whole block of 16250 registers, every record filled: 678 requests,
    // values as in the image (records 4, 9, ... straddle two blocks), dated
    // by the device clock, and a dump line per point.
    void fullModbusArchive()
    {
        ModalRecorder boxes;
        auto rig = modbusRig();
        // 16250 / 5 = 3250 records fill the block exactly, leaving no room for an end mark.
        const int n = simarchive::MbArchiveRegisters / 5;
        simarchive::setMbArchive(rig->sim, image(n));
        StateLog log(StateLog::Archive);
        QVERIFY(log.read(&rig->dev, false));
        // A clean full read shows no box and logs nothing.
        QCOMPARE(boxes.requests.count(), 0);
        QCOMPARE(m_rec.count(), 0);
        QCOMPARE(log.dataLength(), n);
        for (int k = 0; k < n; ++k)
            checkPoint(log.point(k), k, n);
        // The header's start time must lie within 5 seconds of the clock loaded by modbusRig.
        QVERIFY(qAbs(log.header().startTime.secsTo(kClock)) <= 5);
        QVERIFY(!log.header().extendedArchive);
        // 678 is 16250 / 24 rounded up: every register is read once, in blocks of 24 and a last
        // block of 2.
        QCOMPARE(archiveReads(rig->sim), 678);
        QByteArray expected;
        for (int k = 0; k < n; ++k)
            expected += log.point(k).archiveLine();
        // The dumps hold exactly one archiveLine per point, in point order, and nothing else.
        QCOMPARE(dumpText(), expected);
    }

    // The end mark stops the read; equal times are read once.
    void endMarkAndRepeats()
    {
        ModalRecorder boxes;
        auto rig = modbusRig();
        QVector<quint16> words = image(12);
        // Words 55..59 are record 11, so the appended copy repeats its time; the archive becomes
        // 65 words.
        words += words.mid(55, 5); // record 11 once more
        simarchive::setMbArchive(rig->sim, words);
        StateLog log(StateLog::Archive);
        QVERIFY(log.read(&rig->dev, false));
        // The repeated record is dropped, leaving 12 points with record 11 decoded once.
        QCOMPARE(log.dataLength(), 12);
        checkPoint(log.point(11), 11, 12);
        // Three blocks: the end mark lies in the third.
        QCOMPARE(archiveReads(rig->sim), 3);
    }

    void emptyModbusArchive()
    {
        ModalRecorder boxes;
        auto rig = modbusRig();
        simarchive::setMbArchive(rig->sim, {});
        StateLog log(StateLog::Archive);
        // An empty archive is not a success: no points, and one warning box rather than an error
        // log.
        QVERIFY(!log.read(&rig->dev, false));
        QCOMPARE(log.dataLength(), 0);
        QCOMPARE(boxes.requests.count(), 1);
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Предупреждение"));
        QCOMPARE(boxes.lastText(), QStringLiteral("Данный архив не содержит не одной записи. Вероятно, вам стоит "
                                                  "подождать, пока он хотя бы немного заполнится."));
    }

    void malformedModbusRecord()
    {
        ModalRecorder boxes;
        auto rig = modbusRig();
        QVector<quint16> words = image(10);
        // Word 35 is the first word of record 7; it is replaced with the first word of a record
        // whose day is 0.
        words[7 * 5] = simarchive::mbRecord(0, 10, 10, {}, 0, 0).at(0); // day 0
        simarchive::setMbArchive(rig->sim, words);
        StateLog log(StateLog::Archive);
        // One bad record fails the whole read and discards the points decoded before it.
        QVERIFY(!log.read(&rig->dev, false));
        QCOMPARE(log.dataLength(), 0);
        QCOMPARE(m_rec.last().text, QStringLiteral("Не удалось прочитать архив"));
        QCOMPARE(m_rec.last().details, QStringLiteral("Неверный формат переданных устройством данных"));
    }

    // A block that fails: at offset 0 only retry and cancel; later the points
    // decoded so far can be kept, and the read goes on with the clock.
    void failedBlock_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("points");
        // Offsets are block starts in steps of 24 registers; 48 is the third block.
        QTest::newRow("offset 0, cancel") << 0 << kCancel << false << 0;
        QTest::newRow("offset 0, closed") << 0 << QString() << false << 0;
        // Keeping at offset 48 leaves 9 points: records 0..8 end before register 45, while record
        // 9 spans registers 45..49 and reaches the failed block.
        QTest::newRow("offset 48, keep") << 48 << kKeep << true << 9;
        QTest::newRow("offset 48, cancel") << 48 << kCancel << false << 0;
        // On retry the hook reloads the full image, so the repeated block succeeds and all 20
        // points arrive.
        QTest::newRow("offset 48, retry") << 48 << kRetry << true << 20;
    }
    void failedBlock()
    {
        QFETCH(int, offset);
        QFETCH(QString, answer);
        QFETCH(bool, result);
        QFETCH(int, points);
        auto rig = modbusRig();
        simarchive::setMbArchive(rig->sim, image(20));
        // A register the device does not answer: the block fails.
        const quint16 hole = quint16(simarchive::MbArchiveStart + offset + 3);
        rig->sim.removeHolding(hole);
        QList<ModalBoxes::Request> asked;
        ModalBoxes::setHook([&](const ModalBoxes::Request &r) {
            asked.append(r);
            ModalBoxes::Reply reply;
            // An empty answer (a closed box) and any box that is not a question get the default
            // reply, not accepted, which the read treats like cancel.
            if (r.kind == ModalBoxes::Question && !answer.isEmpty()) {
                reply.accepted = true;
                reply.item = answer;
                if (answer == kRetry)
                    simarchive::setMbArchive(rig->sim, image(20));
            }
            return reply;
        });
        StateLog log(StateLog::Archive);
        const bool ok = log.read(&rig->dev, false);
        // The hook is removed before any comparison, because a failing QCOMPARE returns at once
        // and would leave the hook installed for later tests.
        ModalBoxes::setHook(ModalBoxes::Hook());
        QCOMPARE(ok, result);
        QVERIFY(!asked.isEmpty());
        const ModalBoxes::Request &q = asked.first();
        QCOMPARE(q.kind, ModalBoxes::Question);
        QCOMPARE(q.title, QStringLiteral("Ошибка при чтении архива"));
        QCOMPARE(q.text, QStringLiteral("При чтении записи архива по адресу 0x%1 произошел сбой (см. лог-файл). "
                                        "Вы хотите повторить чтение этой записи и продолжить выполнение операции?")
                             .arg(QString::number(simarchive::MbArchiveStart + offset, 16).toUpper()));
        // The keep button is offered only past offset 0, when some points have already been
        // decoded.
        const QStringList buttons = offset > 0 ? QStringList{kRetry, kKeep, kCancel} : QStringList{kRetry, kCancel};
        QCOMPARE(q.items, buttons);
        // One role per button, with retry first as the accept role and cancel last as the reject
        // role.
        QCOMPARE(q.roles.count(), buttons.count());
        QCOMPARE(q.roles.first(), ModalBoxes::AcceptRole);
        QCOMPARE(q.roles.last(), ModalBoxes::RejectRole);
        QCOMPARE(log.dataLength(), points);
        for (int k = 0; k < points; ++k)
            checkPoint(log.point(k), k, 20);
        // Only a read that ends with points has its start time checked against the clock.
        if (result)
            QVERIFY(qAbs(log.header().startTime.secsTo(kClock)) <= 5);
    }

    // The Orvex archive: the header line is dropped, CR LF line ends and an
    // empty last piece are taken in stride, the raw block is kept.
    void orvexArchive_data()
    {
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<bool>("trailingCr");
        // An empty line end separates pieces by bare CR; a leading LF turns every piece after the
        // header into a CR LF line.
        QTest::newRow("CR") << QString() << false;
        QTest::newRow("CR LF") << QStringLiteral("\n") << false;
        QTest::newRow("CR LF, ends with CR") << QStringLiteral("\n") << true;
    }
    void orvexArchive()
    {
        QFETCH(QString, lineEnd);
        QFETCH(bool, trailingCr);
        ModalRecorder boxes;
        OvxRig rig(20, 5, 12);
        simarchive::setOvxClock(rig.sim, kClockWords);
        // Pieces are joined by CR; a CR LF payload starts every piece after
        // the first with LF.
        QStringList lines{QStringLiteral("ARCHIVE 2026")};
        const int n = 5;
        for (int k = 0; k < n; ++k) {
            const QDateTime t = recordTime(k, n);
            lines << lineEnd + simarchive::ovxLine(t.date().day(), t.time().hour(), t.time().minute(),
                                                  {k, 20 + k, -3, 40, 55});
        }
        // The extra piece is the line end alone, so the text ends with an empty last line.
        if (trailingCr)
            lines << lineEnd;
        rig.sim.setArchive(lines);
        StateLog log(StateLog::Archive);
        QVERIFY(log.read(&rig.dev, false));
        QCOMPARE(m_rec.count(), 0);
        QCOMPARE(boxes.requests.count(), 0);
        QCOMPARE(log.dataLength(), n);
        for (int k = 0; k < n; ++k) {
            QCOMPARE(log.point(k).time, recordTime(k, n));
            QCOMPARE(log.point(k).t[0], double(k));
            QCOMPARE(log.point(k).t[1], double(20 + k));
            QCOMPARE(log.point(k).t[4], 55.0);
        }
        QFile raw(QStringLiteral("logs/lastarc.txt"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // lastarc.txt must hold the received block byte for byte, with the pieces joined by CR as
        // the rig sends them.
        QCOMPARE(raw.readAll(), lines.join(QLatin1Char('\r')).toUtf8());
    }

    void orvexBadLine()
    {
        ModalRecorder boxes;
        OvxRig rig(20, 5, 12);
        simarchive::setOvxClock(rig.sim, kClockWords);
        // The third piece carries hour 25, so it cannot be decoded.
        rig.sim.setArchive({QStringLiteral("HDR"), simarchive::ovxLine(19, 10, 0, {1, 2, 3, 4, 5}),
                            simarchive::ovxLine(19, 25, 0, {1, 2, 3, 4, 5})});
        StateLog log(StateLog::Archive);
        QVERIFY(!log.read(&rig.dev, false));
        QCOMPARE(log.dataLength(), 0);
        QVERIFY(m_rec.has(geh::ERROR, QStringLiteral("Не удалось прочитать архив")));
        // The log names the failed row, counting the header as row 0, followed by the line's
        // leading bytes in hex.
        QVERIFY(m_rec.log().contains(QStringLiteral("row=2, x=31 39 09 32 35")));
    }

    void deviceWithoutArchive()
    {
        ModalRecorder boxes;
        SimRig rig(DevInfo::Mirel, 25, 3);
        StateLog log(StateLog::Archive);
        QVERIFY(!log.read(&rig.dev, false));
        QCOMPARE(boxes.lastText(), QStringLiteral("Данный тип устройства (Mirel-25) не хранит архив температур"));
        // The device type alone stops the read: the rig received no request at all.
        QCOMPARE(rig.sim.requests().count(), 0);
    }

    void demoDevice()
    {
        ModalRecorder boxes;
        std::unique_ptr<QDevice> dev(QDevice::createDemoDevice(DevInfo(DevInfo::Tavro, 210, 5, 12, false)));
        dev->setProtocol(dev::Modbus);
        StateLog log(StateLog::Archive);
        QVERIFY(log.read(dev.get(), false));
        QCOMPARE(log.dataLength(), StateLog::DemoArchiveCount);
        // The demo archive is dumped to the logs as well.
        QVERIFY(!dumpText().isEmpty());
    }
};

QTEST_MAIN(TestArchiveRead)
#include "tst_archiveread.moc"
