// The archive file: the stream forms of its header and points, and the
// state log's save and load.

#include "tavrocommon/statelog/archivefile.h"

#include "genTools/errorhandler.h"
#include "guiTools/modalboxes.h"
#include "tavrocommon/device/smartdatastream.h"
#include "tavrocommon/statelog/statelog.h"

#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace {

int fileVersion(const QDataStream &s)
{
    if (const SmartDataStream *ss = SmartDataStream::from(s))
        return ss->fileVersion();
    return archivefile::CurrentVersion;
}

double storedValue(double v)
{
    return std::isfinite(v) ? v : StatePoint::NoValue;
}

QString readErrorText(const QFile &file, const QDataStream &s)
{
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    if (s.status() == QDataStream::ReadPastEnd)
        return QStringLiteral("Файл обрывается посреди записи");
    return QStringLiteral("Файл содержит неверные данные");
}

// A failed write or final flush may leave no reason of its own behind.
QString writeErrorText(const QFileDevice &file)
{
    const QString text = file.errorString();
    if (file.error() == QFileDevice::NoError || file.error() == QFileDevice::UnspecifiedError
        || text == QStringLiteral("Unknown error"))
        return QStringLiteral("Не удалось записать файл полностью");
    return text;
}

} // namespace

QDataStream &operator<<(QDataStream &s, const LogMetaData &h)
{
    s << h.devInfo;
    for (int loop = 0; loop < 2; ++loop) {
        const qint16 chart = (h.returnTempChart[loop] != 0 && h.supplyEqualsSetMode[loop] == 0) ? 1 : 0;
        const qint16 mode = h.supplyEqualsSetMode[loop] != 0 ? 1 : 0;
        s << chart << mode;
    }
    return s << h.startTime;
}

QDataStream &operator>>(QDataStream &s, LogMetaData &h)
{
    const int version = fileVersion(s);
    s >> h.devInfo;
    for (int loop = 0; loop < 2; ++loop) {
        qint16 chart = 0, mode = 0;
        if (version > 3)
            s >> chart >> mode;
        h.returnTempChart[loop] = chart;
        h.supplyEqualsSetMode[loop] = mode;
    }
    s >> h.startTime;
    h.extendedArchive = version > 4 && h.devInfo.hasExtendedArchive();
    return s;
}

QDataStream &operator<<(QDataStream &s, const StatePoint &p)
{
    s << p.time;
    for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i)
        s << p.t[i];
    for (int i = 0; i < PRESSURE_MAX_COUNT; ++i)
        s << p.p[i];
    for (int w = 0; w < 3; ++w)
        s << qint16(p.failure.words[w]);
    return s;
}

QDataStream &operator>>(QDataStream &s, StatePoint &p)
{
    const int version = fileVersion(s);
    p.reset();
    QDateTime time;
    s >> time;
    p.setTime(time);
    for (int i = 0; i < TEMPERATURE_MAX_COUNT; ++i) {
        double v = 0;
        s >> v;
        p.t[i] = storedValue(v);
    }
    for (int i = 0; i < PRESSURE_MAX_COUNT; ++i) {
        double v = 0;
        s >> v;
        if (version <= 2)
            v /= 100;
        v = storedValue(v);
        p.p[i] = v <= 0 ? StatePoint::NoValue : v;
    }
    if (version > 4) {
        for (int w = 0; w < 3; ++w) {
            qint16 word = 0;
            s >> word;
            p.failure.words[w] = quint16(word);
        }
    }
    return s;
}

void writePoints(QDataStream &s, const QList<StatePoint> &points)
{
    s << qint32(points.count());
    for (const StatePoint &p : points)
        s << p;
}

void readPoints(QDataStream &s, QList<StatePoint> &points)
{
    points.clear();
    qint32 stored = 0;
    s >> stored;
    if (s.status() != QDataStream::Ok)
        return;
    // The count is only an upper bound: a hostile or cut file ends earlier.
    const quint32 count = quint32(stored);
    for (quint32 k = 0; k < count && !s.atEnd(); ++k) {
        StatePoint p;
        s >> p;
        if (s.status() != QDataStream::Ok)
            return;
        points.append(p);
    }
}

bool StateLog::saveToFile(const QString &path) const
{
    // Written beside the old file and put in its place only when complete: an
    // interrupted save leaves the old archive as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось открыть файл"), file.errorString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    SmartDataStream s(&file, SmartDataStream::ArchiveFile);
    s << qint32(archivefile::CurrentVersion) << m_header;
    s << qint32(dataLength());
    for (int k = 0; k < dataLength(); ++k)
        s << m_points.at(k);
    // The reason of a failed write is taken before commit() drops the file.
    bool ok = s.status() == QDataStream::Ok && file.error() == QFileDevice::NoError;
    QString details = writeErrorText(file);
    if (!ok) {
        file.cancelWriting();
    } else if (!file.commit()) {
        ok = false;
        details = writeErrorText(file);
    }
    if (!ok) {
        GEH_SET_LAST_ERROR(QStringLiteral("Ошибка при сохранении документа"), details);
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    return true;
}

bool StateLog::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось открыть файл"), file.errorString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    SmartDataStream s(&file, SmartDataStream::ArchiveFile);
    if (!s.readVersion_int32(archivefile::CurrentVersion, QString()))
        return false;
    LogMetaData header;
    s >> header;
    QList<StatePoint> points;
    if (s.status() == QDataStream::Ok)
        readPoints(s, points);
    if (s.status() != QDataStream::Ok) {
        GEH_SET_LAST_ERROR(QStringLiteral("Ошибка при открытии документа"), readErrorText(file, s));
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    // A point without a valid stored time can be neither dated nor drawn.
    for (int k = points.count() - 1; k >= 0; --k) {
        if (!points.at(k).time.isValid())
            points.removeAt(k);
    }
    m_header = header;
    setPoints(points);
    if (!dataLength()) {
        updateBreaks();
        ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"),
                            QStringLiteral("Данный архив не содержит ни одной записи, поэтому не будет отображён"));
        return false;
    }
    // The file holds full times: they are kept, not resolved again from day,
    // hour and minute (which could ask the date question and move them).
    normalize(true);
    dump();
    return true;
}
