/*
 * Versioned data stream of the program's files: each constructor pins the stream format and
 * records the stream in a mutex-guarded global set, which the destructor leaves, so from() can
 * tell whether a plain QDataStream reference is one of these. readVersion_int32 stores the file
 * version it reads and checks it against a limit; isKindNewerThan then lets readers test kind and
 * version together.
 */
#include "tavrocommon/device/smartdatastream.h"

#include "genTools/errorhandler.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {

// Every live SmartDataStream, so that from() can recognise one behind a
// QDataStream reference.
QMutex g_streamsMutex;
// Holds addresses only; from() compares the pointer against them and casts it only once it is
// found here.
QSet<const QDataStream *> g_streams;

} // namespace

SmartDataStream::SmartDataStream(QIODevice *device, int kind) : QDataStream(device), m_kind(kind)
{
    setVersion(StreamVersion);
    registerStream();
}

SmartDataStream::SmartDataStream(QByteArray *bytes, QIODevice::OpenMode mode, int kind)
    : QDataStream(bytes, mode), m_kind(kind)
{
    setVersion(StreamVersion);
    registerStream();
}

SmartDataStream::SmartDataStream(const QByteArray &bytes, int kind) : QDataStream(bytes), m_kind(kind)
{
    setVersion(StreamVersion);
    registerStream();
}

SmartDataStream::~SmartDataStream()
{
    QMutexLocker lock(&g_streamsMutex);
    g_streams.remove(this);
}

void SmartDataStream::registerStream()
{
    QMutexLocker lock(&g_streamsMutex);
    g_streams.insert(this);
}

const SmartDataStream *SmartDataStream::from(const QDataStream &s)
{
    QMutexLocker lock(&g_streamsMutex);
    return g_streams.contains(&s) ? static_cast<const SmartDataStream *>(&s) : nullptr;
}

bool SmartDataStream::readVersion_int32(unsigned maxVersion, QString message)
{
    qint32 v = 0;
    *this >> v;
    m_version = v;
    // Example: with maxVersion 3, a stored 4 fails; a stored -1 compares as 0xFFFFFFFF and fails
    // too, unless the limit is switched off.
    if (maxVersion == 0xFFFFFFFFu || quint32(v) <= maxVersion)
        return true;
    if (message.isEmpty())
        message = QStringLiteral("Данный файл, скорее всего, сохранен программой более поздней версии. "
                                 "Для его открытия вам необходимо установить более свежую версию ")
                  + QLatin1Char('"') + QCoreApplication::applicationName() + QLatin1Char('"');
    GEH_SET_LAST_ERROR(message, QString());
    GEH_SHOW_LAST_ERROR();
    return false;
}

bool SmartDataStream::isKindNewerThan(int kind, unsigned version) const
{
    return m_kind == kind && quint32(m_version) > version;
}
