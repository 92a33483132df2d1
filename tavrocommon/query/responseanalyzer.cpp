/*
 * Parses the bytes received so far for one request and settles on a single verdict, together with
 * the extracted data. Modbus replies are walked field by field as RTU frames, and leading bytes
 * that cannot start the reply are skipped. Orvex replies must repeat the request's header and end
 * in a fixed terminator. Each verdict goes through throw_ex, which sets the status, logs its line
 * and throws End to run(), so no parsing continues after it. The answer tracker is asked first
 * whether the buffer is an earlier request's answer, and it is given each accepted answer.
 */
#include "tavrocommon/query/responseanalyzer.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/query/mbaddressentry.h"
#include "tavrocommon/link/answertracker.h"
#include "tavrocommon/query/crc.h"
#include "tavrocommon/query/mbcmd.h"
#include "tavrocommon/link/port.h"
#include "tavrocommon/link/portlog.h"

namespace {

// Fields of a Modbus RTU reply in the order doMb reads them; the fields after the function code
// depend on the code and the exception bit.
enum MbField { FId, FFunction, FException, FByteCount, FStart, FRegCount, FData, FCrc };

// Big-endian: the bytes 01 2C at pos give 300. The caller makes sure pos + 1 is in range.
quint16 word(const QByteArray &v, int pos)
{
    return quint16((quint8(v.at(pos)) << 8) | quint8(v.at(pos + 1)));
}

// Whether, after the first byte of v, some byte may begin a reply of the
// slave to function code: the slave address followed by that code (or its
// exception), or the slave address as the last byte received so far.
bool answerMayStartAfter(const QByteArray &v, quint8 address, int code)
{
    // Starts at 1 because byte 0 is the one being rejected. Example: address 5, code 3 and the
    // bytes 05 10 05 give true, since the last 05 may still begin the reply.
    for (int p = 1; p < v.size(); ++p) {
        if (quint8(v.at(p)) != address)
            continue;
        if (p + 1 >= v.size() || (quint8(v.at(p + 1)) & 0x7F) == code)
            return true;
    }
    return false;
}

// The data byte count the answer to a read must carry.
int expectedByteCount(int code, const QueryItem &item)
{
    // Empty data count as 0 words.
    const int words = item.data.isValid() ? item.data.wordCount() : 0;
    // For coils and discrete inputs, 10 bound words need (10 + 7) / 8 = 2 bytes; registers need 2
    // bytes per word, so 20.
    if (code == MbCmd::ReadCoils || code == MbCmd::ReadDiscrete)
        return (words + 7) / 8; // one bit per bound word, eight to a byte
    return 2 * words;
}

} // namespace

// A null port gives a null tracker and a null log, so nothing is tracked or logged.
ResponseAnalyzer::ResponseAnalyzer(const QueryItem &item, Port *port, bool isModbus,
                                   const QByteArray &request, const QByteArray &buffer,
                                   bool firstAttempt)
    : ResponseAnalyzer(item, port ? &port->tracker() : nullptr, port ? port->log() : nullptr,
                       isModbus, request, buffer, firstAttempt)
{
}

// The whole analysis runs here, and afterwards only the results are read; the item and the buffer
// are held by reference and read only during this call.
ResponseAnalyzer::ResponseAnalyzer(const QueryItem &item, AnswerTracker *tracker, PortLog *log,
                                   bool isModbus, const QByteArray &request,
                                   const QByteArray &buffer, bool firstAttempt)
    : m_item(item), m_tracker(tracker), m_log(log), m_firstAttempt(firstAttempt),
      m_request(request), m_buffer(buffer), m_address(true, 255)
{
    run(isModbus);
}

// Every path of doMb and doOvx ends in throw_ex, whose End is caught here, so the constructor
// returns with the status set.
void ResponseAnalyzer::run(bool isModbus)
{
    try {
        if (isModbus)
            doMb();
        else
            doOvx();
    } catch (const End &) {
    }
}

// Incomplete has no line, so log() writes nothing for it. Only the Garbage line includes the
// skipped byte count.
QString ResponseAnalyzer::statusText(int status, int garbage)
{
    switch (status) {
    case Garbage: return QStringLiteral("пропускаем \"мусор\", %1 байт(а)").arg(garbage);
    case Incomplete: return QString();
    case ExcessLength: return QStringLiteral("--- Избыточная длина ответа ---");
    case BadCrc: return QStringLiteral("--- Неверный CRC ---");
    case ExceptionFlag: return QStringLiteral("--- Флаг исключения в ответе ---");
    case Mismatch: return QStringLiteral("--- Ответ не соответствует запросу ---");
    case Ok: return QStringLiteral("--- OK ---");
    case PreviousAnswer: return QStringLiteral("--- Обнаружен ответ на предыдущий запрос ---");
    default:
        GEH_ASSERT(0);
        return QStringLiteral("--- Неизвестная ошибка ---");
    }
}

// Empty lines and a missing log are ignored.
void ResponseAnalyzer::log(const QString &line)
{
    if (!line.isEmpty() && m_log)
        m_log->add(line);
}

// Records the status and logs its line as the status text followed by the detail in brackets, then
// unwinds to run().
void ResponseAnalyzer::throw_ex(int s, const QString &detail)
{
    // Bytes that may still grow into a late copy of the earlier answer are
    // not rejected: wait for more.
    if (s == Mismatch && m_tracker && m_tracker->canBePreviousAnswer())
        s = Incomplete;
    m_status = ResponseStatus(s);
    QString line = statusText(s, m_garbage);
    if (!detail.isEmpty()) {
        if (!line.isEmpty())
            line += QLatin1Char(' ');
        line += QStringLiteral("(%1)").arg(detail);
    }
    log(line);
    throw End();
}

// Before any parsing, a buffer that the tracker can cut as the previous answer ends as
// PreviousAnswer.
void ResponseAnalyzer::doMb()
{
    AnswerTracker *tracker = m_tracker;
    if (tracker && tracker->canCut())
        throw_ex(PreviousAnswer);

    const MbCmd expected(m_item.function);
    const DevAddress requested(m_item.modbusAddress, m_item.deviceAddress);
    // With a real device address, only a byte equal to its low byte may start a reply; otherwise
    // any id up to 239 is accepted and reported as the device address.
    const bool realAddress = requested.isRealMbAddress();
    const quint8 addressLow = quint8(m_item.deviceAddress & 0xFF);

    // v is a working copy: skipped leading bytes are removed from it, not from the caller's
    // buffer.
    QByteArray v = m_buffer;
    int pos = 0;
    MbField state = FId;
    int code = 0;
    bool exception = false;
    int byteCount = 0;
    quint16 startRegister = 0;
    quint16 registerCount = 0;
    int length = -1;

    // Drops the first byte as garbage and restarts parsing from the new first byte.
    auto skip = [&]() {
        ++m_garbage;
        v.remove(0, 1);
        pos = 0;
        state = FId;
    };

    // Each pass reads one field. Running out of bytes ends as Incomplete, or as Garbage when bytes
    // were skipped, so the caller can drop those first.
    while (length < 0) {
        if (pos >= v.size())
            throw_ex(m_garbage == 0 ? Incomplete : Garbage);
        const quint8 b = quint8(v.at(pos));
        switch (state) {
        case FId:
            // Ids above 239, and ids other than a real requested address, cannot start a reply.
            if (b > 239 || (realAddress && b != addressLow)) {
                skip();
                continue;
            }
            ++pos;
            state = FFunction;
            break;
        case FFunction:
            // The high bit of the function byte marks a Modbus exception; the low seven bits are
            // the code.
            code = b & 0x7F;
            exception = (b & 0x80) != 0;
            if (!MbCmd::isKnown(code) || code != expected.code()) {
                // The addressed slave answering with another function can no
                // longer become the answer: rejected at once instead of being
                // waited on, unless a later byte may still start the answer.
                if (realAddress && !answerMayStartAfter(v, addressLow, expected.code())) {
                    if (m_garbage > 0)
                        throw_ex(Garbage); // the bytes before it go first
                    throw_ex(Mismatch, QStringLiteral("Несоответствующий запросу код функции"));
                }
                skip();
                continue;
            }
            // Skipped bytes are reported before the reply itself is judged.
            if (m_garbage > 0)
                throw_ex(Garbage);
            ++pos;
            // An exception reply carries one code byte. Reads that have a byte count carry the
            // count and then the data. Write echoes carry the start register, then either the
            // register count or two data bytes.
            if (exception)
                state = FException;
            else if (MbCmd(code).replyHasByteCount())
                state = FByteCount;
            else
                state = FStart;
            break;
        case FException:
            m_exceptionCode = b;
            ++pos;
            state = FCrc;
            break;
        case FByteCount:
            byteCount = b;
            // A byte count other than the request's can never be accepted:
            // rejected now rather than after waiting for that many bytes.
            if (byteCount != expectedByteCount(code, m_item))
                throw_ex(Mismatch, QStringLiteral("Несоответствующее запросу количество байт данных"));
            ++pos;
            state = FData;
            break;
        case FStart:
            if (pos + 1 >= v.size())
                throw_ex(Incomplete);
            startRegister = word(v, pos);
            pos += 2;
            state = code == MbCmd::WriteMultiple ? FRegCount : FData;
            break;
        case FRegCount:
            if (pos + 1 >= v.size())
                throw_ex(Incomplete);
            registerCount = word(v, pos);
            pos += 2;
            state = FCrc;
            break;
        case FData: {
            // Replies without a byte count carry one 2-byte value after the start register.
            const int n = MbCmd(code).replyHasByteCount() ? byteCount : 2;
            if (v.size() - pos < n)
                throw_ex(Incomplete);
            m_data = v.mid(pos, n);
            pos += n;
            state = FCrc;
            break;
        }
        // The reply ends in a 2-byte CRC, and length counts everything up to and including it.
        // Example: a 2-word read is id, code, count, 4 data bytes and the CRC, so 9 bytes.
        case FCrc:
            if (pos + 1 >= v.size())
                throw_ex(Incomplete);
            length = pos + 2;
            break;
        }
    }

    // Extra bytes are accepted only on a retry, and only when the first length bytes pass the CRC
    // on their own; they are then taken as replies stuck together and cut off.
    if (v.size() > length) {
        if (!m_firstAttempt && crc16Check(v.left(length))) {
            log(QStringLiteral("разъединяем склеенные ответы"));
            v.truncate(length);
        } else {
            throw_ex(ExcessLength);
        }
    }
    if (!crc16Check(v))
        throw_ex(BadCrc);
    if (exception)
        throw_ex(ExceptionFlag, QStringLiteral("Код ошибки: %1").arg(m_exceptionCode));

    const quint8 id = quint8(v.at(0));
    // Ids 0 and 253 skip the id comparison.
    if (addressLow != 0 && addressLow != 253 && addressLow != id)
        throw_ex(Mismatch, QStringLiteral("Несоответствующий запросу id устройства"));

    const int words = m_item.data.isValid() ? m_item.data.wordCount() : 0;
    // Write echoes must name the start register that was written: the entry's register plus the
    // offset.
    if (MbCmd(code).isWrite()) {
        const MbAddressEntry entry = MbAddressEntry::get(m_item.key);
        const quint16 expectedStart = quint16(entry.reg() + m_item.offset);
        if (startRegister != expectedStart) {
            geh::ErrorHandler::instance()->writeToLog(
                geh::ErrorContext(__FILE__, "doMb", __LINE__), geh::WARNING,
                QStringLiteral("addresses: %1 - %2, offset=%3")
                    .arg(startRegister).arg(entry.reg()).arg(m_item.offset),
                QString());
            throw_ex(Mismatch, QStringLiteral("Несоответствующий запросу адрес стартового регистра"));
        }
    }
    // Rechecks the byte count against the bound words once the whole frame has passed its CRC.
    if (code == MbCmd::ReadHolding || code == MbCmd::ReadInput) {
        if (byteCount != 2 * words)
            throw_ex(Mismatch, QStringLiteral("Несоответствующее запросу количество байт данных"));
    } else if (code == MbCmd::ReadCoils || code == MbCmd::ReadDiscrete) {
        // One bit per bound word, packed eight to a byte: a short bit reply
        // must not be taken for the whole answer.
        if (byteCount != (words + 7) / 8)
            throw_ex(Mismatch, QStringLiteral("Несоответствующее запросу количество байт данных"));
    }
    if (code == MbCmd::WriteMultiple && registerCount != words)
        throw_ex(Mismatch, QStringLiteral("Поле \"число регистров\" не соответствует запросу"));

    // Only an accepted answer reaches the tracker.
    if (tracker)
        tracker->setAnswer(v);
    // Without a real requested address, the replying id becomes the device address.
    if (!realAddress)
        m_address = DevAddress(true, id);
    throw_ex(Ok);
}

// An Orvex answer repeats the request's first 8 bytes, and byte 7 of the request gives the data
// length m. It then has m data bytes, a check byte at m + 8 and 0x04 at m + 9, so m + 10 bytes in
// all.
void ResponseAnalyzer::doOvx()
{
    AnswerTracker *tracker = m_tracker;
    if (tracker && tracker->canCut())
        throw_ex(PreviousAnswer);

    const QByteArray v = m_buffer;
    const QByteArray head = v.left(8);
    // A buffer that is still a prefix of the request header waits. Otherwise the garbage runs up
    // to the first position whose next bytes could start the header, or over the whole buffer if
    // none can.
    if (head != m_request.left(8)) {
        if (m_request.startsWith(head))
            throw_ex(Incomplete);
        int i = 1;
        for (; i < v.size(); ++i) {
            if (m_request.startsWith(v.mid(i, 8)))
                break;
        }
        m_garbage = i;
        throw_ex(Garbage);
    }
    const int m = m_request.size() > 7 ? quint8(m_request.at(7)) : 0;
    if (v.size() <= m + 8)
        throw_ex(Incomplete);
    if (!crc8Check(v, m + 8))
        throw_ex(BadCrc);
    if (v.size() <= m + 9)
        throw_ex(Incomplete);
    // A write is answered by an echo of the written data; a read's data bytes are not compared.
    if (m_item.kind == QueryKind::Write && v.mid(8, m) != m_request.mid(8, m))
        throw_ex(Mismatch);
    if (quint8(v.at(m + 9)) != 0x04)
        throw_ex(Mismatch);
    // The data bytes sit between the 8-byte header and the check byte.
    m_data = v.mid(8, m);
    // Bytes after the terminator are not part of the answer.
    if (tracker)
        tracker->setAnswer(v.left(m + 10));
    throw_ex(Ok);
}
