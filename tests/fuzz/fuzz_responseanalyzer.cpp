// Random received buffers judged against random requests: the analysis must
// never read outside its buffers, must always end with one of its verdicts,
// must never ask to skip nothing (the engine would spin) and must accept only
// answers that carry a valid CRC and the data size the request asked for.
#include "genTools/errorhandler.h"
#include "tavrocommon/link/answertracker.h"
#include "tavrocommon/query/crc.h"
#include "tavrocommon/link/portstats.h"
#include "tavrocommon/query/queryitem.h"
#include "tavrocommon/query/responseanalyzer.h"

#include <QByteArray>
#include <QVector>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Checksum warnings go to the application log: keep them off the disk.
    geh::ErrorHandler::instance()->setLogFileName(QStringLiteral("/dev/null"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 6)
        return 0;
    static const int codes[] = {1, 2, 3, 4, 5, 6, 16, 120};
    const bool modbus = (data[0] & 1) != 0;
    const bool first = (data[0] & 2) != 0;
    const bool write = (data[0] & 4) != 0;
    const int code = codes[data[1] % 8];
    const int words = 1 + data[2] % 30;
    const quint16 address = data[3];
    const int requestLen = data[4] % 40;
    const QByteArray rest(reinterpret_cast<const char *>(data + 5), int(size - 5));
    const QByteArray request = rest.left(requestLen);
    QByteArray buffer = rest.mid(requestLen);
    // Orvex answers echo the request's header: start some buffers with it so
    // that the checks behind the header are reached.
    if (!modbus && (data[0] & 8))
        buffer.prepend(request.left(8));
    if (buffer.isEmpty())
        return 0;

    QVector<quint16> vec(words, 0);
    QueryItem item;
    item.data.setVector(&vec, false);
    item.key = AddressKey(2, 3, 0, 210, false);
    item.offset = 0;
    item.kind = write ? QueryKind::Write : QueryKind::Read;
    item.modbusAddress = true;
    item.deviceAddress = address;
    item.function = code;

    PortStats stats;
    AnswerTracker tracker(&stats);
    tracker.setSend(request);
    tracker.addRead(buffer);
    const ResponseAnalyzer a(item, &tracker, nullptr, modbus, request, buffer, first);
    const int s = a.status();
    if (s < 0 || s > 7)
        abort();
    if (s == ResponseAnalyzer::Garbage && (a.garbageCount() < 1 || a.garbageCount() > buffer.size()))
        abort();
    if (modbus && s == ResponseAnalyzer::Ok) {
        if ((code == 3 || code == 4) && a.data().size() != 2 * words)
            abort();
        if ((code == 1 || code == 2) && a.data().size() != (words + 7) / 8)
            abort();
    }
    if (!modbus && s == ResponseAnalyzer::Ok) {
        // The header echoed, the request's data size, the CRC-8 and 04 in place,
        // and a write's bytes echoed.
        const int m = request.size() > 7 ? quint8(request.at(7)) : 0;
        if (!buffer.startsWith(request.left(8)) || a.data().size() != m || buffer.size() < m + 10)
            abort();
        if (quint8(buffer.at(m + 8)) != crc8(buffer.constData(), m + 8) || buffer.at(m + 9) != 0x04)
            abort();
        if (write && a.data() != request.mid(8, m))
            abort();
    }
    return 0;
}
