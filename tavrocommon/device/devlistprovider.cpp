/*
 * Stores and restores the configurator's device list and defines the stream form of a QDevice
 * record. Restoring reads the version, the count and then the records into new QDevice objects,
 * dropping unconfigured ones. Any loss sets a shared flag, and the next save then copies the old
 * file to the backup once before replacing it. Saving refuses a file of a newer version and writes
 * the whole list through a QSaveFile. A record is written from a copy of the device's fields taken
 * under its mutex, and fields read from the stream are assigned under it.
 */
#include "tavrocommon/device/devlistprovider.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/device/smartdatastream.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The version that saveDeviceList writes; a file with a higher version is neither read
// (readVersion_int32) nor overwritten (checkIfCanSave).
const qint32 CurrentVersion = 2;

// Set by a restore that dropped records; the next save backs the file up.
QAtomicInt g_incomplete;

} // namespace

QString deviceListFileName()
{
    // Relative to the working directory, so the list lives wherever the process was started.
    return QStringLiteral("./state/devlist");
}

QString deviceListBackupName()
{
    return QStringLiteral("./state/devlist.bak");
}

bool deviceListRestoreIncomplete()
{
    // The acquire load pairs with the release stores made by the restore and the backup.
    return g_incomplete.loadAcquire() != 0;
}

bool restoreDeviceList(QList<QDevice *> &devices)
{
    const QString fileName = deviceListFileName();
    // Cleared first, so only the outcome of this restore counts.
    g_incomplete.storeRelease(0);
    // A missing file means an empty list, not an error.
    if (!QFile::exists(fileName))
        return true;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось открыть файл %1").arg(fileName), file.errorString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    SmartDataStream s(&file, SmartDataStream::DeviceListFile);
    const QString path = QFileInfo(file).absoluteFilePath();
    const QString newer =
        QStringLiteral("Не удалось восстановить список устройств\n\n"
                       "Cписок устройств содержится в файле \"%1\". На данный момент он сохранён программой более "
                       "поздней версии. Если вы планируете работать с данной версией программы, рекомендуем вам "
                       "переименовать файл \"%1\", иначе созданный вами список устройств не будет сохранен")
            .arg(path);
    // A file written with a higher version is refused with the message above.
    if (!s.readVersion_int32(unsigned(CurrentVersion), newer))
        return false;
    GEH_ASSERT(devices.count() == 0);

    qint32 n = 0;
    s >> n;
    bool dropped = false;
    qint32 record = 0; // the record being read, counted from 0
    // The loop stops at the count or at the first stream error; record counts the record being
    // read, so after a break it names the broken one.
    for (; record < n && s.status() == QDataStream::Ok; ++record) {
        QDevice *d = new QDevice;
        s >> *d;
        if (s.status() != QDataStream::Ok) {
            delete d;
            break;
        }
        // A record that reads but lacks connection settings is reported, freed and skipped; the
        // rest of the list is still read.
        if (!d->isConfigured()) {
            GEH_SET_LAST_ERROR(
                QStringLiteral("Не удалось восстановить параметры соединения с устройством \"%1\"").arg(d->name()),
                QString());
            GEH_SHOW_LAST_ERROR();
            delete d;
            dropped = true;
            continue;
        }
        devices.append(d);
    }
    // A stream error leaves the devices read so far in the list and marks the restore incomplete.
    // For example, a break while reading the record at index 2 of 5 reports record 3 of 5.
    if (s.status() != QDataStream::Ok) {
        g_incomplete.storeRelease(1);
        const QString details = file.error() != QFileDevice::NoError ? file.errorString()
                                                                      : QStringLiteral("Запись %1 из %2 прочитана не полностью")
                                                                            .arg(record + 1)
                                                                            .arg(n);
        GEH_SET_LAST_ERROR(QStringLiteral("Не удается восстановить список устройств: неверный формат файла %1").arg(fileName),
                           details);
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    if (dropped)
        g_incomplete.storeRelease(1);
    return true;
}

// Looks only at the leading version. A missing file, an 8-byte file (version and zero count) or
// one too short to hold a version may be overwritten. The unsigned comparison makes a negative
// version count as newer.
bool checkIfCanSave()
{
    const QString fileName = deviceListFileName();
    if (!QFile::exists(fileName))
        return true;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось открыть файл %1").arg(fileName), file.errorString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    if (file.size() == 8)
        return true; // an empty list of any version
    SmartDataStream s(&file, SmartDataStream::DeviceListFile);
    qint32 version = 0;
    s >> version;
    if (s.status() != QDataStream::Ok)
        return true; // too short to hold a version: nothing of a newer program
    return quint32(version) <= quint32(CurrentVersion);
}

// Keeps the list that a restore could read only in part, once: an existing
// backup is never replaced.
static bool backUpIncompleteList()
{
    // Nothing needs keeping after a complete restore.
    if (!deviceListRestoreIncomplete())
        return true;
    const QString fileName = deviceListFileName();
    const QString backup = deviceListBackupName();
    if (QFile::exists(fileName) && !QFile::exists(backup)) {
        QFile file(fileName);
        if (!file.copy(backup)) {
            GEH_SET_LAST_ERROR(QStringLiteral("Не удалось сохранить копию списка устройств в файл %1").arg(backup),
                               file.errorString());
            GEH_SHOW_LAST_ERROR();
            return false;
        }
        GEH_WARNING(QStringLiteral("Список устройств прочитан не полностью"),
                    QStringLiteral("Прежний файл сохранён как %1").arg(backup));
    }
    // Cleared once the copy succeeded or was not needed; a failed copy returns before this, so the
    // next save tries again.
    g_incomplete.storeRelease(0);
    return true;
}

bool saveDeviceList(const QList<QDevice *> &devices)
{
    if (!checkIfCanSave())
        return false;
    // Creates the state directory relative to the working directory, matching the "./state" prefix
    // of the file name.
    QDir().mkpath(QStringLiteral("state"));
    if (!backUpIncompleteList())
        return false;
    const QString fileName = deviceListFileName();
    // Written beside the list and renamed over it at the end, so that an
    // interrupted save leaves the old list as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось открыть файл %1").arg(fileName), file.errorString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    SmartDataStream s(&file, SmartDataStream::DeviceListFile);
    // The count is written up front, so one record must follow for every device in the list.
    s << CurrentVersion << qint32(devices.count());
    for (QDevice *d : devices) {
        // Called for each device before its record is written; the record writer asserts when the
        // identifier is still null.
        d->uuid();
        s << *d;
    }
    // The buffered tail goes out here: a failure of this last write is not
    // always seen by commit(), which would then put a cut list in place.
    bool ok = s.status() == QDataStream::Ok && file.flush();
    // cancelWriting makes the following commit fail and discard the temporary file, so the old
    // list stays in place.
    if (!ok)
        file.cancelWriting();
    // commit runs even after a cancel; the save succeeds only if the commit and the earlier stream
    // and flush checks all hold.
    ok = file.commit() && ok;
    if (!ok) {
        GEH_SET_LAST_ERROR(QStringLiteral("Ошибка при сохранении файла %1").arg(fileName), file.errorString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    return true;
}

// Fields are copied under the device lock and written after it is released; isDemo and protocol
// are asked for outside the lock. The detected identification is stored when known, otherwise the
// configured one.
QDataStream &operator<<(QDataStream &s, const QDevice &v)
{
    QByteArray uuid;
    ConnectOptions options;
    SerialSettings serial;
    DevAddress address;
    QString name;
    DevInfo info;
    {
        QMutexLocker l(&v.m_lock);
        if (v.m_uuid.isNull())
            geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("!v.m_uuid.isNull()"));
        uuid = v.m_uuid.toByteArray();
        options = v.m_options;
        serial = v.m_serial;
        address = v.m_address;
        name = v.m_name;
        info = v.m_detected.family != DevInfo::NoFamily ? v.m_detected : v.m_configured;
    }
    // Order and types must match the version 1 and 2 read: demo, name, serial, options, protocol,
    // address, reserved, uuid text and identification.
    s << v.isDemo() << name << serial << options << qint32(v.protocol()) << address << qint32(v.m_reserved) << uuid
      << info;
    return s;
}

QDataStream &operator>>(QDataStream &s, QDevice &v)
{
    const SmartDataStream *ss = SmartDataStream::from(s);
    // A plain QDataStream is read as the current version.
    const quint32 version = ss ? quint32(ss->fileVersion()) : quint32(CurrentVersion);
    if (version > quint32(CurrentVersion)) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("0"));
        return s;
    }
    bool demo = false;
    QString name;
    SerialSettings serial;
    ConnectOptions options;
    qint32 protocol = 0, reserved = 0;
    DevAddress address;
    QUuid uuid;
    DevInfo info;
    s >> demo >> name >> serial >> options >> protocol >> address;
    // Version 0 records carry a flag that is discarded and the reserved word, with no uuid or
    // identification, which stay null and empty.
    if (version == 0) {
        bool ignored = false;
        s >> ignored >> reserved;
    } else {
        QByteArray uuidText;
        s >> reserved >> uuidText >> info;
        uuid = QUuid(uuidText);
    }
    // A demo device with invalid serial settings gets the default ones.
    if (demo && !serial.isValid())
        serial = SerialSettings::defaults();
    // setDemo and setProtocol are called before the lock is taken; the rest is assigned under it,
    // and the identification read becomes the configured one, not the detected one.
    v.setDemo(demo);
    v.setProtocol(protocol);
    QMutexLocker l(&v.m_lock);
    v.m_name = name;
    v.m_serial = serial;
    v.m_options = options;
    v.m_address = address;
    v.m_reserved = reserved;
    v.m_uuid = uuid;
    v.m_configured = info;
    return s;
}
