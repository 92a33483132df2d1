/*
 * Keeps the device attribute values in memory behind a read-write lock, loaded from the values
 * file on first access. reload() fills the hash one section per known type, attributes() reads
 * from it, and setAttributes() writes a device's full set to the file before updating the hash.
 * Bad entries in the file are shown to the user one at a time; a failed save goes only to the log.
 */
#include "tavrogroup/deviceattributesprovider.h"

#include "tavrogroup/attributetype.h"

#include "genTools/errorhandler.h"

#include <QSettings>

namespace {

void reportError(const QString &text)
{
    GEH_SET_LAST_ERROR(text, QString());
    // Each bad entry is shown on its own as soon as it is found.
    GEH_SHOW_LAST_ERROR();
}

QString statusText(QSettings::Status s)
{
    switch (s) {
    case QSettings::AccessError: return QStringLiteral("нет доступа к файлу");
    case QSettings::FormatError: return QStringLiteral("ошибка формата файла");
    // NoError and every other status give empty text.
    default: return QString();
    }
}

} // namespace

DeviceAttributesProvider *DeviceAttributesProvider::instance()
{
    // A function-local static: one store for the program, made on the first call.
    static DeviceAttributesProvider store;
    return &store;
}

bool DeviceAttributesProvider::reload()
{
    RwWriteLocker lock(m_lock);
    // Cleared first, so values removed from the file do not survive a reload.
    m_attributes.clear();
    auto settings = openAttributeFile(QLatin1String(kAttributeValuesFile));
    // Only the sections of known types are read; any other section of the file is ignored.
    for (const AttributeType &t : qAsConst(attributeTypes())) {
        settings->beginGroup(t.section);
        const QStringList keys = settings->childKeys();
        for (const QString &key : keys) {
            const QUuid uuid(key);
            if (uuid.isNull()) {
                reportError(QStringLiteral("Недопустимый формат uuid-идентификатора: \"%1\"").arg(key));
                continue;
            }
            const QString text = iniText(settings->value(key)).trimmed();
            bool ok = false;
            const int value = text.toInt(&ok);
            // The range check comes before the cast, so 40000 is refused rather than wrapping
            // round to a negative code.
            if (ok && value >= -32768 && value <= 32767 && tRefCode::isValidCode(t.code, qint16(value))) {
                m_attributes[uuid].insert(t.code, tRefCode(qint16(value)));
                continue;
            }
            // Dropped from memory only: the file keeps it until the
            // device's values are next saved.
            reportError(QStringLiteral("Недопустимое значение атрибута \"%1\": %2").arg(sectionText(t.section), text));
        }
        settings->endGroup();
    }
    m_loaded = true;
    return true;
}

bool DeviceAttributesProvider::attributes(const QUuid &device, AttributeValues &values)
{
    // The first access of either kind loads the file.
    if (!m_loaded)
        reload();
    RwReadLocker lock(m_lock);
    values = m_attributes.value(device);
    return true;
}

bool DeviceAttributesProvider::setAttributes(const QUuid &device, const AttributeValues &values)
{
    if (!m_loaded)
        reload();
    RwWriteLocker lock(m_lock);
    auto settings = openAttributeFile(QLatin1String(kAttributeValuesFile));
    const QString key = device.toString();
    for (const AttributeType &t : qAsConst(attributeTypes())) {
        settings->beginGroup(t.section);
        // Every known type is visited, so a type missing from values has the device's key removed
        // rather than kept from before.
        if (values.contains(t.code))
            settings->setValue(key, values.value(t.code).toInt());
        else
            settings->remove(key);
        settings->endGroup();
    }
    // sync() writes at once, and its status decides whether the memory copy follows.
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        geh::ErrorHandler::instance()->writeToLog(
            GEH_CONTEXT, geh::ERROR, QStringLiteral("Не удалось сохранить атрибуты устройства %1").arg(key),
            settings->fileName() + QStringLiteral(": ") + statusText(settings->status()));
        return false;
    }
    // An empty set drops the device from the hash; attributes() returns an empty set for a missing
    // device in any case.
    if (values.isEmpty())
        m_attributes.remove(device);
    else
        m_attributes.insert(device, values);
    return true;
}
