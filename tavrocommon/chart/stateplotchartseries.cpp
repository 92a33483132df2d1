/*
 * Picks the failure-chart rows and maps each row back to its flag bit number. init must run first,
 * since isFlagSet and flagName read the header, archive mode and rows that it stores.
 */
#include "tavrocommon/chart/stateplotchartseries.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/device/failurecode.h"
#include "tavrocommon/device/failurelists.h"

void StatePlotChartSeries::init(const LogMetaData &h, bool a)
{
    header = h;
    archive = a;
    rows.clear();
    for (int n = 0; n < MAX_FLAG_COUNT; ++n)
        if (!errorList(FailureCode::fromBitNo(n), header, archive).isEmpty())
            rows.prepend(n);
}

bool StatePlotChartSeries::isFlagSet(int i, const FailureCode &failure) const
{
    if (i < 0 || i >= totalFlagCount()) {
        geh::ErrorHandler::instance()->assertFailed(
            GEH_CONTEXT, QStringLiteral("i < totalFlagCount()\ni=%1, totalFlagCount=%2").arg(i).arg(totalFlagCount()));
        // An index outside the rows is reported and counts as a clear flag.
        return false;
    }
    return failure.isSetBitNo(rows.at(i), header, archive);
}

QString StatePlotChartSeries::flagName(int i) const
{
    if (i < 0 || i >= totalFlagCount()) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("i < totalFlagCount()"));
        return QString();
    }
    const QStringList l = errorList(FailureCode::fromBitNo(rows.at(i)), header, archive);
    GEH_ASSERT(l.count() <= 1);
    return l.value(0);
}
