// Reading the temperature archive of a device into an archive log: the
// Modbus block loop, the Orvex archive datagram, dating by the device clock
// and the text dump.

#include "tavrocommon/statelog/statelog.h"

#include "genTools/backgroundwriter.h"
#include "genTools/errorhandler.h"
#include "genTools/parallelfor.h"
#include "genTools/traces.h"
#include "guiTools/modalboxes.h"
#include "tavrocommon/device/pgtime.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/multistageprogress.h"
#include "tavrocommon/link/quitableprogressdialog.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/query/mbaddressentry.h"
#include "tavrocommon/query/modbusquery.h"
#include "tavrocommon/query/orvexquery.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <vector>

namespace {

// The archive block of a Modbus device: 16250 registers of 5-register records.
const int ArchiveParamId = 109;
// At five registers a record, the block holds 3250 records. The last request starts at offset
// 16248 and asks for only 2 registers.
const int ArchiveRegisters = 16250;
// A block of 24 registers is not a whole number of records, so a record can straddle two blocks:
// 24 registers decode to 4 records and leave 4 over for the next block.
const int BlockRegisters = 24;
const int RecordRegisters = 5;
// Fewer dump lines than this are not shared among threads.
const int DumpPartLines = 32768;

const QString &warningTitle()
{
    // The title is built once and shared by every warning.
    static const QString t = QStringLiteral("Предупреждение");
    return t;
}

void reportBadArchive()
{
    GEH_SET_LAST_ERROR(QStringLiteral("Не удалось прочитать архив"),
                       QStringLiteral("Неверный формат переданных устройством данных"));
    GEH_SHOW_LAST_ERROR();
}

// The register of the archive block at the offset, as the device's map places
// it, in upper-case hexadecimal.
QString archiveAddressText(QDevice *device, int offset)
{
    // The address map entry depends on the device model, so the same offset can show as a
    // different register on each model.
    const MbAddressEntry e = MbAddressEntry::get(AddressKey(dev::Modbus, ArchiveParamId, -1, device->info().model));
    // An entry that gives 0x12 as the high byte and 0x34 as the low byte is shown as "1234".
    const int reg = (int(e.highByte(qint16(offset))) << 8) | e.lowByte(qint16(offset));
    return QString::number(reg, 16).toUpper();
}

// A piece of an Orvex archive without its line ends.
QByteArray trimmedLine(const QByteArray &piece)
{
    int a = 0, b = piece.size();
    // Only CR and LF at the two ends are removed. Those inside the piece stay.
    while (a < b && (piece.at(a) == '\r' || piece.at(a) == '\n'))
        ++a;
    while (b > a && (piece.at(b - 1) == '\r' || piece.at(b - 1) == '\n'))
        --b;
    return piece.mid(a, b - a);
}

QString spacedHex(const QByteArray &bytes)
{
    QStringList parts;
    for (char c : bytes)
        parts.append(QStringLiteral("%1").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper());
    return parts.join(QLatin1Char(' '));
}

} // namespace

bool StateLog::read(QDevice *device, bool showProgress)
{
    const DevInfo info = device->info();
    // A model without an archive is refused before anything is cleared, so the log keeps its old
    // points.
    if (!info.hasTemperatureArchive()) {
        ModalBoxes::warning(nullptr, warningTitle(),
                            QStringLiteral("Данный тип устройства (%1) не хранит архив температур")
                                .arg(info.name(QStringLiteral("V"))));
        return false;
    }
    // Points are cleared before the read, so a failed read leaves no points from an earlier one.
    setPoints(QList<StatePoint>());
    m_breaks.clear();
    // initFromDevice also reads the chart words, so a failure there ends the read before any
    // archive request.
    if (!m_header.initFromDevice(device))
        return false;
    if (device->isDemo()) {
        fillDemo(device, &m_header);
    } else if (device->protocol() == dev::Modbus) {
        if (!readModbus(device, showProgress))
            return false;
    } else if (!readOrvex(device, showProgress)) {
        return false;
    }
    // extendedArchive is set only after the points are read, from the model alone.
    m_header.extendedArchive = info.hasExtendedArchive();

    {
        MultiStageProgress progress(showProgress, 1, false);
        progress.nextStage(QStringLiteral("Определяем текущую дату и время устройства"));
        PGTime clock;
        QDateTime start;
        if (clock.sync(device, PGTime::Read)) {
            // The device time from the sync plus the milliseconds elapsed since then. If the sync
            // fails or the result is invalid, an invalid start is still passed on.
            const QDateTime now = clock.deviceTime.addMSecs(clock.elapsed.elapsed());
            if (now.isValid())
                start = now;
        }
        m_header.setStartTime(start);
    }
    // The dump is written even for an empty log, before the empty check.
    normalize();
    dump();
    if (!dataLength()) {
        ModalBoxes::warning(nullptr, warningTitle(),
                            QStringLiteral("Данный архив не содержит не одной записи. Вероятно, вам стоит "
                                           "подождать, пока он хотя бы немного заполнится."));
        return false;
    }
    return true;
}

bool StateLog::readModbus(QDevice *device, bool showProgress)
{
    GEH_ASSERT(device->protocol() == dev::Modbus);
    debugOut(QStringLiteral("show Progress is %1").arg(showProgress ? 1 : 0));
    MultiStageProgress progress(showProgress, 1, true);
    progress.nextStage(QStringLiteral("Чтение архива"));
    QuitableProgressDialog *dialog = progress.window();
    if (dialog)
        dialog->setMaximum(ArchiveRegisters);

    const DevInfo info = m_header.devInfo;
    int offset = 0;
    QVector<quint16> buffer;
    int consumed = 0;
    QList<StatePoint> points;
    for (;;) {
        if (dialog && dialog->wasCanceled())
            return false;
        const int n = qMin(BlockRegisters, ArchiveRegisters - offset);
        ModbusQuery q(device, QueryKind::Read, QStringLiteral("Архив"));
        QVector<quint16> block;
        q.bind(0, ArchiveParamId, -1, -1, false, &block, n, qint16(offset));
        q.exec(true);
        // A cancelled query ends the read and keeps none of the points gathered so far.
        if (q.result() == dev::Cancelled)
            return false;
        if (q.result() != dev::Done) {
            if (dialog && dialog->wasCanceled())
                return false;
            QStringList buttons{QStringLiteral("Повторить")};
            QList<ModalBoxes::Role> roles{ModalBoxes::AcceptRole};
            // The choice to keep what has been read is offered only once at least one block has
            // arrived.
            if (offset > 0) {
                buttons.append(QStringLiteral("Довольствоваться прочитанным"));
                roles.append(ModalBoxes::DestructiveRole);
            }
            buttons.append(QStringLiteral("Отмена"));
            roles.append(ModalBoxes::RejectRole);
            const int answer = ModalBoxes::question(
                dialog, QStringLiteral("Ошибка при чтении архива"),
                QStringLiteral("При чтении записи архива по адресу 0x%1 произошел сбой (см. лог-файл). "
                               "Вы хотите повторить чтение этой записи и продолжить выполнение операции?")
                    .arg(archiveAddressText(device, offset)),
                buttons, roles);
            // A closed dialog (answer < 0) counts the same as Cancel.
            if (answer < 0 || roles.at(answer) == ModalBoxes::RejectRole)
                return false;
            if (roles.at(answer) == ModalBoxes::DestructiveRole) {
                setPoints(points);
                return true;
            }
            // The offset has not moved, so the loop requests the same block again.
            continue;
        }
        if (dialog)
            dialog->setValue(offset);
        buffer += block;
        // Every complete record in the buffer is decoded. A partial one waits for the next block.
        while (buffer.size() - consumed >= RecordRegisters) {
            const StatePoint p = StatePoint::fromMbRecord(buffer.constData() + consumed, info);
            consumed += RecordRegisters;
            // One undecodable record fails the whole read and keeps no points.
            if (p.day == 255) {
                reportBadArchive();
                return false;
            }
            // Day 254 is the end marker set by fromMbRecord. The points before it form the
            // archive.
            if (p.day == 254) {
                setPoints(points);
                return true;
            }
            // A record with the same time as the last kept point is dropped.
            if (points.isEmpty() || !points.last().sameTime(p))
                points.append(p);
        }
        // Only the undecoded tail of the buffer is kept.
        buffer.remove(0, consumed);
        consumed = 0;
        offset += BlockRegisters;
        // After the block at 16248, the offset is 16272 and the whole block has been read.
        if (offset > ArchiveRegisters - 1) {
            setPoints(points);
            return true;
        }
    }
}

bool StateLog::readOrvex(QDevice *device, bool showProgress)
{
    GEH_ASSERT(device->protocol() == dev::Orvex);
    QByteArray block;
    {
        MultiStageProgress progress(showProgress, 1, false);
        progress.nextStage(QStringLiteral("Чтение архива"));
        DevQuery q(device, QueryKind::Archive, QStringLiteral("Архив"));
        // If the query is not an OrvexQuery, the read fails without asking anything.
        OrvexQuery *query = dynamic_cast<OrvexQuery *>(q.query());
        if (!query)
            return false;
        q.exec(true);
        if (query->result() == dev::Cancelled)
            return false;
        if (query->result() != dev::Done) {
            const int answer = ModalBoxes::question(
                progress.window(), QStringLiteral("Ошибка при чтении архива"),
                QStringLiteral("Истекло время ожидания окончания передачи данных: ответ не получен либо получен "
                               "не полностью. Вы хотите повторить операцию?"),
                QStringList{QStringLiteral("Повторить"), QStringLiteral("Отмена")},
                QList<ModalBoxes::Role>{ModalBoxes::AcceptRole, ModalBoxes::RejectRole});
            // Any answer but the first button, a closed dialog included, ends the read.
            if (answer != 0)
                return false;
            if (progress.window())
                progress.window()->hide();
            // The progress of this attempt closes before the next one opens.
            block.clear();
        } else {
            block = query->archiveData();
            if (block.isNull())
                block = QByteArray("");
        }
    }
    if (block.isNull())
        return readOrvex(device, showProgress);

    const QList<QByteArray> pieces = block.split('\r');
    // The raw reply is written, overwriting the last one, before it is parsed, so the data of a
    // rejected archive can still be looked at.
    QFile raw(QStringLiteral("./logs/lastarc.txt"));
    QDir().mkpath(QStringLiteral("./logs"));
    if (raw.open(QIODevice::WriteOnly | QIODevice::Truncate))
        raw.write(block);
    raw.close();

    const DevInfo info = m_header.devInfo;
    QList<StatePoint> points;
    // The first piece is the archive's header line.
    for (int row = 1; row < pieces.count(); ++row) {
        const QByteArray line = trimmedLine(pieces.at(row));
        if (line.isEmpty())
            continue;
        const StatePoint p(info, line);
        if (p.day == 255) {
            // The first bad line discards the whole archive, the lines already parsed included.
            setPoints(QList<StatePoint>());
            reportBadArchive();
            geh::ErrorHandler::instance()->writeToLog(GEH_CONTEXT, geh::WARNING,
                                                      QStringLiteral("row=%1, x=%2").arg(row).arg(spacedHex(pieces.at(row))),
                                                      QString());
            return false;
        }
        points.append(p);
    }
    setPoints(points);
    return true;
}

void StateLog::dump() const
{
    // A year of minute points is half a million lines: they are put together
    // in parts on all processors.
    const int n = dataLength();
    // Each part gets its own buffer. Parts are indexed in order, so joining them keeps the order
    // of the points.
    std::vector<QByteArray> parts(size_t(parallelParts(n, DumpPartLines)));
    parallelForParts(n, int(parts.size()), [&](int part, int from, int to) {
        // Each worker writes only its own slot, so no locking is needed.
        QByteArray &text = parts[size_t(part)];
        // The reserve allows about 80 bytes a line, so appending rarely reallocates.
        text.reserve((to - from) * 80);
        for (int k = from; k < to; ++k)
            m_points.at(k).appendArchiveLine(text);
    });
    writeDump(std::move(parts));
}

void StateLog::writeDump(std::vector<QByteArray> lines) const
{
    QDir().mkpath(QStringLiteral("./logs/"));
    // The name changes once a minute. With Append, two dumps in the same minute go into one file.
    const QString path = QStringLiteral("./logs/")
                         + QStringLiteral("archive%1.log")
                               .arg(QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_hh-mm")));
    auto file = std::make_unique<QFile>(path);
    // If the file will not open, the error is shown and the parts are dropped.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось открыть файл ") + path, QString());
        GEH_SHOW_LAST_ERROR();
        return;
    }
    // Written while the caller goes on.
    BackgroundWriter::write(file.release(), std::move(lines));
}
