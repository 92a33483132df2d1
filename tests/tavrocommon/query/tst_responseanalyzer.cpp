/*
 * Drives ResponseAnalyzer over hand-built reply buffers and checks its status, skipped-byte count,
 * log lines, learned device address and extracted data. Rig bundles the tracker, its PortStats, a
 * PortLog with a line catcher, and a QueryItem that points at a word vector. Rig::analyse records
 * the buffer as read in the tracker and then builds the analyzer. Each test first registers the
 * request with tracker.setSend. Modbus frames get their CRC from MbSimDevice::withCrc, and Orvex
 * frames get a refCrc8 byte plus a trailing 0x04.
 */
#include "fixtures/mbsimdevice.h"
#include "fixtures/portprobe.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/refcrc.h"

#include "tavrocommon/link/answertracker.h"
#include "tavrocommon/query/devaddress.h"
#include "tavrocommon/query/mbcmd.h"
#include "tavrocommon/link/portlog.h"
#include "tavrocommon/link/portstats.h"
#include "tavrocommon/query/queryitem.h"
#include "tavrocommon/query/responseanalyzer.h"

#include <QtTest>

namespace {

// Spaces are removed before decoding, so "01 03 02" yields three bytes.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
QByteArray mb(const char *text) { return MbSimDevice::withCrc(hex(text)); }

// The result is the body, then one CRC byte over the body, then 0x04. The "bad terminator" row
// replaces only that last byte.
QByteArray ovx(const QByteArray &body) { return body + char(refCrc8(body)) + char(0x04); }

struct Rig {
    PortStats stats;
    // stats is declared before tracker, so it is already constructed when its address is handed to
    // the tracker.
    AnswerTracker tracker{&stats};
    PortLog log{QStringLiteral("tst_responseanalyzer")};
    LogCatcher lines;
    // The item is bound to this vector, so count sets how many words the query expects, e.g. 4
    // registers or 10 coils.
    QVector<quint16> words;
    QueryItem item;

    Rig(int fn, int count, int address, int paramId = 157, QueryKind kind = QueryKind::Read)
        : words(count, 0)
    {
        lines.watch(&log);
        lines.lines(); // delivers what is pending, to drop it
        lines.clear();
        // The item keeps a pointer to words, so the Rig must outlive any analyzer built on its
        // item.
        item.data.setVector(&words, false);
        // paramId is the only varying part of the key. The write rows rely on parameter 3
        // resolving to register 3.
        item.key = AddressKey(2, paramId, 0, 210, false);
        item.offset = 0;
        item.kind = kind;
        item.modbusAddress = true;
        // The rows with addresses 0, 253 and 255 check which configured addresses accept a reply
        // from another slave id.
        item.deviceAddress = quint16(address);
        item.function = fn;
    }
    ResponseAnalyzer analyse(const QByteArray &request, const QByteArray &buffer, bool first,
                             bool modbus = true)
    {
        // The bytes are recorded as read before construction, so the tracker has seen them when
        // the analyzer runs.
        tracker.addRead(buffer);
        // Modbus parsing is the default, and the Orvex test passes false.
        return ResponseAnalyzer(item, &tracker, &log, modbus, request, buffer, first);
    }
};

} // namespace

class TestResponseAnalyzer : public QObject {
    Q_OBJECT
private slots:
    void modbus_data();
    void modbus();
    void lateAnswerIsCutWhilePending();
    void orvex_data();
    void orvex();
};

void TestResponseAnalyzer::modbus_data()
{
    QTest::addColumn<int>("fn");
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("paramId");
    QTest::addColumn<bool>("first");
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("garbage");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("learned");

    const QByteArray one = mb("01 03 02 00 2A");
    // one is 7 bytes: five body bytes plus a two-byte CRC. The learned address stays 255 in every
    // row that does not learn one.
    QTest::newRow("ok") << 3 << 1 << 1 << 157 << true << one << 6 << 0 << "--- OK ---" << 255;
    QTest::newRow("garbage 00 FF") << 3 << 1 << 1 << 157 << true << hex("00 FF") + one << 0 << 2
                                   << "пропускаем \"мусор\", 2 байт(а)" << 255;
    // The first three bytes of a valid frame are incomplete, so no line is logged and nothing
    // counts as garbage.
    QTest::newRow("three bytes") << 3 << 1 << 1 << 157 << true << one.left(3) << 1 << 0 << "" << 255;
    // A whole frame from slave 2 is skipped byte by byte, so all 7 bytes count as garbage.
    QTest::newRow("all foreign") << 3 << 1 << 1 << 157 << true << mb("02 03 02 00 2A") << 0 << 7
                                 << "пропускаем \"мусор\", 7 байт(а)" << 255;
    QTest::newRow("exception 0x83 code 2")
        << 3 << 1 << 1 << 157 << true << mb("01 83 02") << 4 << 0
        << "--- Флаг исключения в ответе --- (Код ошибки: 2)" << 255;
    // Two glued replies are reported as excess length on a first attempt. On a later attempt
    // (first = false, next row) they are split and the first one is accepted.
    QTest::newRow("glued, attempt 1") << 3 << 1 << 1 << 157 << true << one + one << 2 << 0
                                      << "--- Избыточная длина ответа ---" << 255;
    QTest::newRow("glued, attempt 2") << 3 << 1 << 1 << 157 << false << one + one << 6 << 0
                                      << "разъединяем склеенные ответы|--- OK ---" << 255;
    QByteArray bad = one;
    // Flipping the low bit of the last CRC byte leaves the length intact and only breaks the
    // checksum.
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 1);
    QTest::newRow("bad crc") << 3 << 1 << 1 << 157 << true << bad << 3 << 0 << "--- Неверный CRC ---" << 255;
    // Configured addresses 253 and 0 accept a reply from slave 17, and 17 becomes the learned
    // address. With address 255 (last row), the same reply is rejected as a wrong device id.
    QTest::newRow("253 answered by 17") << 3 << 1 << 253 << 157 << true << mb("11 03 02 00 2A") << 6 << 0
                                        << "--- OK ---" << 17;
    QTest::newRow("0 answered by 17") << 3 << 1 << 0 << 157 << true << mb("11 03 02 00 2A") << 6 << 0
                                      << "--- OK ---" << 17;
    // Four registers need 8 data bytes, so a byte count of 6 is rejected.
    QTest::newRow("byte count 6 for 4 registers")
        << 3 << 4 << 1 << 157 << true << mb("01 03 06 00 01 00 02 00 03") << 5 << 0
        << "--- Ответ не соответствует запросу --- (Несоответствующее запросу количество байт данных)" << 255;
    // Ten coils need ceil(10/8) = 2 data bytes, so a single data byte is rejected and two are
    // accepted.
    QTest::newRow("coils: short bit reply") << 1 << 10 << 1 << 119 << true << mb("01 01 01 FF") << 5 << 0
        << "--- Ответ не соответствует запросу --- (Несоответствующее запросу количество байт данных)" << 255;
    QTest::newRow("coils: ceil(10/8) bytes") << 1 << 10 << 1 << 119 << true << mb("01 01 02 FF 03") << 6
                                             << 0 << "--- OK ---" << 255;
    // Parameter 3 of loop 0 lives at register 3.
    QTest::newRow("write 16 ok") << 16 << 2 << 1 << 3 << true << mb("01 10 00 03 00 02") << 6 << 0
                                 << "--- OK ---" << 255;
    // A function 16 reply must echo the start register (3) and the register count (2). Either one
    // differing gives a mismatch.
    QTest::newRow("write 16 other start") << 16 << 2 << 1 << 3 << true << mb("01 10 00 04 00 02") << 5 << 0
        << "--- Ответ не соответствует запросу --- (Несоответствующий запросу адрес стартового регистра)" << 255;
    QTest::newRow("write 16 other count") << 16 << 2 << 1 << 3 << true << mb("01 10 00 03 00 01") << 5 << 0
        << "--- Ответ не соответствует запросу --- (Поле \"число регистров\" не соответствует запросу)" << 255;
    // What can no longer become the answer is rejected at once; a byte that
    // may still start it keeps the bytes before it mere garbage.
    const QString otherFunction =
        QStringLiteral("--- Ответ не соответствует запросу --- (Несоответствующий запросу код функции)");
    QTest::newRow("other function from the slave") << 3 << 1 << 1 << 157 << true << mb("01 10 00 00 00 01") << 5
                                                   << 0 << otherFunction << 255;
    QTest::newRow("other exception from the slave") << 3 << 1 << 1 << 157 << true << mb("01 90 02") << 5 << 0
                                                    << otherFunction << 255;
    // Only the id and the function byte have arrived, and they are already enough to reject the
    // reply.
    QTest::newRow("other function, first two bytes") << 3 << 1 << 1 << 157 << true << hex("01 10") << 5 << 0
                                                     << otherFunction << 255;
    QTest::newRow("garbage, then other function") << 3 << 1 << 1 << 157 << true << hex("FF") + mb("01 10 00 00 00 01")
                                                   << 0 << 1 << "пропускаем \"мусор\", 1 байт(а)" << 255;
    // Two garbage bytes are counted for "01 01": the second 01 is followed by the real answer.
    QTest::newRow("slave id as noise before the answer") << 3 << 1 << 1 << 157 << true << hex("01 01") + one << 0 << 2
                                                         << "пропускаем \"мусор\", 2 байт(а)" << 255;
    // Of "01 05 01", only the first two bytes are skipped, because the final 01 could still begin
    // the answer.
    QTest::newRow("slave id last, answer may follow") << 3 << 1 << 1 << 157 << true << hex("01 05 01") << 0 << 2
                                                      << "пропускаем \"мусор\", 2 байт(а)" << 255;
    // A byte count of 4 for one register (which needs 2) is rejected before the data bytes arrive.
    QTest::newRow("byte count too large, at once") << 3 << 1 << 1 << 157 << true << hex("01 03 04") << 5 << 0
        << "--- Ответ не соответствует запросу --- (Несоответствующее запросу количество байт данных)" << 255;
    QTest::newRow("address 255 answered by 17") << 3 << 1 << 255 << 157 << true << mb("11 03 02 00 2A")
        << 5 << 0 << "--- Ответ не соответствует запросу --- (Несоответствующий запросу id устройства)" << 255;
}

void TestResponseAnalyzer::modbus()
{
    QFETCH(int, fn);
    QFETCH(int, words);
    QFETCH(int, address);
    QFETCH(int, paramId);
    QFETCH(bool, first);
    QFETCH(QByteArray, buffer);
    RecordingPrinter reports{RecordingPrinter::TempLog};
    // Function 16 rows run as a write query, so the analyzer checks the echoed start and count.
    Rig rig(fn, words, address, paramId, fn == 16 ? QueryKind::Write : QueryKind::Read);
    // Every row reuses this one read frame. The coil and write expectations follow from the item's
    // function and key, not from these bytes.
    const QByteArray request = mb("01 03 00 00 00 01");
    rig.tracker.setSend(request);
    const ResponseAnalyzer a = rig.analyse(request, buffer, first);
    QTEST(int(a.status()), "status");
    QTEST(a.garbageCount(), "garbage");
    QFETCH(QString, lines);
    // All pending log lines are joined with '|'. The glued second-attempt row expects two lines,
    // and rows that log nothing expect an empty string.
    QCOMPARE(rig.lines.lines().join(QLatin1Char('|')), lines);
    QTEST(int(a.deviceAddress().number), "learned");
    // Data is compared only for function 3 successes, because those rows all carry the single word
    // 00 2A.
    if (a.status() == ResponseAnalyzer::Ok && fn == 3)
        QCOMPARE(a.data(), hex("00 2A"));
}

void TestResponseAnalyzer::lateAnswerIsCutWhilePending()
{
    Rig rig(3, 1, 1);
    const QByteArray first = mb("01 03 00 00 00 01");
    const QByteArray late = mb("01 03 02 00 2A");
    // The first request went out twice; its answer was taken once.
    rig.tracker.setSend(first);
    rig.tracker.setSend(first);
    rig.tracker.addRead(late);
    rig.tracker.setAnswer(late);
    const QByteArray second = mb("01 03 00 05 00 01");
    rig.tracker.setSend(second);
    const QByteArray answer = mb("01 03 02 12 34");
    // The late reply to the first request sits ahead of the real answer to the second request.
    QByteArray buffer = late + answer;
    ResponseAnalyzer a = rig.analyse(second, buffer, true);
    QCOMPARE(int(a.status()), int(ResponseAnalyzer::PreviousAnswer));
    QCOMPARE(rig.lines.lines(), QStringList{"--- Обнаружен ответ на предыдущий запрос ---"});
    // The late frame is stripped from the buffer in place, leaving exactly the second request's
    // 7-byte answer.
    rig.tracker.cutPreviousAnswer(buffer);
    QCOMPARE(buffer, answer);
    // This analyzer is constructed directly rather than through analyse, so the trimmed buffer is
    // not recorded as read a second time.
    ResponseAnalyzer b(rig.item, &rig.tracker, &rig.log, true, second, buffer, true);
    QCOMPARE(int(b.status()), int(ResponseAnalyzer::Ok));
    QCOMPARE(b.data(), hex("12 34"));
}

void TestResponseAnalyzer::orvex_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("garbage");

    // head is 8 bytes. answer adds 2 data bytes, a CRC byte and 0x04, giving 12 bytes.
    const QByteArray head = hex("16 16 16 21 00 01 05 02");
    const QByteArray answer = ovx(head + hex("0A 0B"));
    QTest::newRow("ok") << false << answer << 6 << 0;
    // Two leading stray bytes are skipped and counted before the frame is recognised.
    QTest::newRow("two stray bytes") << false << hex("FF 00") + answer << 0 << 2;
    // Five header bytes are incomplete: nothing counts as garbage and no reply is accepted.
    QTest::newRow("header only") << false << head.left(5) << 1 << 0;
    // Bytes after the terminator do not change the outcome.
    QTest::newRow("extra bytes ignored") << false << answer + hex("33 44") << 6 << 0;
    // A write reply must echo the request's data 0A 0B, so 0A 0C is rejected.
    QTest::newRow("write echo differs") << true << ovx(head + hex("0A 0C")) << 5 << 0;
    QTest::newRow("write echo equal") << true << answer << 6 << 0;
    QByteArray badTerm = answer;
    badTerm[badTerm.size() - 1] = 0x05;
    QTest::newRow("bad terminator") << false << badTerm << 5 << 0;
}

void TestResponseAnalyzer::orvex()
{
    QFETCH(bool, write);
    QFETCH(QByteArray, buffer);
    RecordingPrinter reports{RecordingPrinter::TempLog};
    // Function 0 and two words match the two data bytes in the Orvex frames.
    Rig rig(0, 2, 1, 157, write ? QueryKind::Write : QueryKind::Read);
    const QByteArray head = hex("16 16 16 21 00 01 05 02");
    // A write request carries the data 0A 0B after the header, while a read request is the header
    // alone.
    const QByteArray request = write ? ovx(head + hex("0A 0B")) : ovx(head);
    rig.tracker.setSend(request);
    // The last argument turns Modbus parsing off, so the buffer is parsed as an Orvex frame.
    const ResponseAnalyzer a = rig.analyse(request, buffer, true, false);
    QTEST(int(a.status()), "status");
    QTEST(a.garbageCount(), "garbage");
    if (a.status() == ResponseAnalyzer::Ok)
        QCOMPARE(a.data(), hex("0A 0B"));
}

QTEST_GUILESS_MAIN(TestResponseAnalyzer)
#include "tst_responseanalyzer.moc"
