/*
 * Supplies the defaults for groups with no weekly schedule, and the failure report shared by every
 * group's sync.
 */
#include "tavrocommon/device/paramsgroup.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/device/qdevice.h"

// A group without a schedule reports the call and ignores it.
void ParamsGroup::setWtt(const ds::WeekTimeTable &)
{
    GEH_ASSERT(0);
}

ds::WeekTimeTable *ParamsGroup::wtt()
{
    GEH_ASSERT(0);
    return nullptr;
}

void ParamsGroup::syncFailed(QDevice *device, int write, const QString &what)
{
    geh::ErrorHandler *h = geh::ErrorHandler::instance();
    // The warning is logged on every failure, even when an error is already set.
    h->writeToLog(GEH_CONTEXT, geh::WARNING, QStringLiteral("SYNC FAILED"), QString());
    // A record that refused to bind has already told why.
    if (h->hasLastError())
        return;
    h->setLastError(GEH_CONTEXT,
                    QStringLiteral("Не удалось %1 параметры %2: сбой связи при запросе к устройству \"%3\"")
                        .arg(write ? QStringLiteral("сохранить") : QStringLiteral("прочесть"), what,
                             device->name()),
                    QString());
}
