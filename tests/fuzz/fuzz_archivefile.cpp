// Fuzz target for the archive file reader: the input is the whole file that
// StateLog::loadFromFile opens. Whatever the bytes, the load must end without
// a crash, a hang, a sanitizer report or an allocation sized by a stored
// count, and a successful load must hold only points with a valid time in
// rising order. The input's point records are then repeated (on later days)
// past one run of the reader that decodes long files on several threads, and
// that file is loaded too. The local zone has clock changes (Europe/Berlin),
// so that skipped and doubled wall-clock times are met.

#include "genTools/backgroundwriter.h"
#include "genTools/errorhandler.h"
#include "guiTools/modalboxes.h"
#include "tavrocommon/device/smartdatastream.h"
#include "tavrocommon/statelog/archivefile.h"
#include "tavrocommon/statelog/statelog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class SilentPrinter : public geh::QMessagePrinter {
public:
    void print(const QString &, const QString &, const QString &, int) override {}
};

struct Setup {
    QTemporaryDir dir;
    QString file;
    Setup()
    {
        static int argc = 1;
        static char name[] = "fuzz_archivefile";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        geh::ErrorHandler::instance()->setPrinter(new SilentPrinter, false);
        geh::ErrorHandler::instance()->setLogFileName(
            QDir::temp().filePath(QStringLiteral("tavro-fuzz-no-such-dir-%1/app.log").arg(QCoreApplication::applicationPid())));
        // Every box is answered at once (the first button of a question).
        ModalBoxes::setHook([](const ModalBoxes::Request &r) {
            ModalBoxes::Reply reply;
            reply.accepted = !r.items.isEmpty();
            if (reply.accepted)
                reply.item = r.items.first();
            return reply;
        });
        // The working directory stays (libFuzzer writes its findings there);
        // the dumps of loaded archives under ./logs are removed after each run.
        file = dir.filePath(QStringLiteral("input.tarc2"));
    }
};

void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant violated: %s\n", what);
        std::abort();
    }
}

void load(const QString &file, const QByteArray &bytes)
{
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        f.write(bytes);
    }
    StateLog log(StateLog::Archive);
    if (log.loadFromFile(file)) {
        require(log.dataLength() > 0, "a successful load has points");
        for (int k = 0; k < log.dataLength(); ++k) {
            require(log.point(k).time.isValid(), "every point has a valid time");
            if (k > 0)
                require(log.point(k - 1).time < log.point(k).time, "points rise in time");
        }
        BackgroundWriter::waitForAll();
        QDir logs(QStringLiteral("logs"));
        for (const QString &name : logs.entryList({QStringLiteral("archive_*.log")}, QDir::Files))
            logs.remove(name);
    }
}

// Point records decoded as one run by the reader of long files, and the
// longest record it takes (an offset from UTC and the failure words).
const qint64 RunRecords = 16384;
const qint64 LongestRecord = 13 + 4 + 8 * 8 + 6;

qint64 bigEndian64(const char *b)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | uchar(b[i]);
    return qint64(v);
}

// The input with its point records repeated until they make more than one
// run of the reader of long files, the count multiplied as well (a count
// that matched the records still does). Each copy's Julian days move on by
// the days that the records span, so that points that rise in one copy rise
// through all of them. Only for records of the forms that reader takes (a
// local time, UTC or an offset from UTC), of which the last may be cut (it
// stays cut, at the end); empty otherwise, and when the input is long enough
// already.
QByteArray repeated(const QByteArray &input)
{
    SmartDataStream s(input, SmartDataStream::ArchiveFile);
    qint32 version = -1;
    s >> version;
    if (s.status() != QDataStream::Ok || version < 0 || version > archivefile::CurrentVersion)
        return QByteArray();
    s.setFileVersion(version);
    LogMetaData header;
    qint32 count = 0;
    s >> header >> count;
    if (s.status() != QDataStream::Ok)
        return QByteArray();
    const int at = int(s.device()->pos());
    const int valuesSize = 8 * 8 + (version > 4 ? 6 : 0);
    // Where each whole record starts, and the days they span.
    QVector<int> starts;
    qint64 firstDay = 0, lastDay = 0;
    int end = at;
    while (input.size() - end >= 13) {
        const qint8 spec = qint8(input.at(end + 12));
        const int size = 13 + (spec == Qt::OffsetFromUTC ? 4 : 0) + valuesSize;
        if ((spec != Qt::LocalTime && spec != Qt::UTC && spec != Qt::OffsetFromUTC) || input.size() - end < size)
            break;
        const qint64 day = bigEndian64(input.constData() + end);
        if (day < -(qint64(1) << 40) || day > (qint64(1) << 40)) // no overflow below
            return QByteArray();
        firstDay = starts.isEmpty() ? day : qMin(firstDay, day);
        lastDay = starts.isEmpty() ? day : qMax(lastDay, day);
        starts.append(end);
        end += size;
    }
    // A cut record at most after them.
    if (starts.isEmpty() || input.size() - end >= 13 + valuesSize)
        return QByteArray();
    const int wholeSize = end - at;
    const qint64 copies = ((RunRecords + 1) * LongestRecord + wholeSize - 1) / wholeSize;
    if (copies < 2)
        return QByteArray();
    const qint64 span = lastDay - firstDay + 1;
    QByteArray out = input.left(at - 4);
    out.reserve(int(at + copies * wholeSize + input.size() - end));
    const quint32 total = quint32(count) * quint32(copies);
    const char countBytes[] = {char(total >> 24), char(total >> 16), char(total >> 8), char(total)};
    out.append(countBytes, 4);
    for (qint64 k = 0; k < copies; ++k) {
        const int from = out.size();
        out.append(input.constData() + at, wholeSize);
        for (int start : starts) {
            char *b = out.data() + from + (start - at);
            const quint64 day = quint64(bigEndian64(b) + k * span);
            for (int i = 0; i < 8; ++i)
                b[i] = char(day >> (8 * (7 - i)));
        }
    }
    out.append(input.constData() + end, input.size() - end);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Before Qt or the reader looks at the local zone.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    load(setup.file, input);
    const QByteArray longer = repeated(input);
    if (!longer.isEmpty())
        load(setup.file, longer);
    return 0;
}
