#include "tavrocommon/query/unlockword.h"

#include "genTools/errorhandler.h"
#include "guiTools/smartsettings.h"

#include <QMutex>

namespace {

const quint16 kFactoryUnlockWord = 0x5AC3;
const char kKey[] = "Modbus/UnlockWord";

QBasicMutex g_mutex; // constant-initialised: safe before main
bool g_loaded = false;
quint16 g_word = kFactoryUnlockWord;

quint16 readSetting()
{
    const QVariant v = SmartSettings(SmartSettings::Global).value(QLatin1String(kKey));
    if (!v.isValid())
        return kFactoryUnlockWord;
    bool ok = false;
    const uint x = v.toString().trimmed().toUInt(&ok, 0);
    if (!ok || x > 0xFFFF) {
        // The value itself is a password: it is not written to the log.
        GEH_WARNING(QStringLiteral("Invalid setting %1, the factory value is used").arg(QLatin1String(kKey)), QString());
        return kFactoryUnlockWord;
    }
    return quint16(x);
}

} // namespace

quint16 modbusUnlockWord()
{
    QMutexLocker lock(&g_mutex);
    if (!g_loaded) {
        // Before the settings file is named there is nothing to read yet:
        // answer the factory value without keeping it.
        if (SmartSettings::fileName().isEmpty())
            return kFactoryUnlockWord;
        g_word = readSetting();
        g_loaded = true;
    }
    return g_word;
}

quint16 defaultModbusUnlockWord()
{
    return kFactoryUnlockWord;
}

void reloadModbusUnlockWord()
{
    QMutexLocker lock(&g_mutex);
    g_loaded = false;
}
