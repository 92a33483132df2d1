#ifndef TAVROCOMMON_STATEPLOTCHARTSERIES_H
#define TAVROCOMMON_STATEPLOTCHARTSERIES_H

#include "tavrocommon/device/logmetadata.h"

#include <QString>
#include <QVarLengthArray>

class FailureCode;

// The rows of the failure-list chart of one device: the failure flags that
// have a text for the device, highest flag first (row 0 is drawn at the
// bottom). The chart widget knows it as StatePlot::ChartSeries.
class StatePlotChartSeries {
public:
    StatePlotChartSeries() : archive(false) {}

    void init(const LogMetaData &header, bool archive);
    int totalFlagCount() const { return rows.size(); }
    // The point's failure code has the failure of row i.
    bool isFlagSet(int i, const FailureCode &failure) const;
    // The failure text of row i.
    QString flagName(int i) const;

    LogMetaData header;
    // Texts of archive records rather than of the current state.
    bool archive;
    QVarLengthArray<qint32, 48> rows;
};

#endif
