#ifndef TAVROCOMMON_DEVFAILURESTATE_H
#define TAVROCOMMON_DEVFAILURESTATE_H

#include "tavrocommon/device/failurecode.h"
#include "tavrocommon/device/holder.h"
#include "tavrocommon/device/logmetadata.h"

#include <QIcon>
#include <QString>

// The newest failure code of a device and the code the user last
// acknowledged, with the alarm level that follows from both. A plain value:
// the device keeps it under its mutex and hands out copies.
class DevFailureState {
public:
    enum Level {
        Undetermined = 0,   // no failure code reported yet
        NoFailure = 1,      // the current code has no flag
        Unacknowledged = 2, // flags that the user has not seen yet
        Acknowledged = 3    // flags present, all of them acknowledged
    };

    DevFailureState();

    // A new report; the same code as before changes nothing.
    void setCurrent(const FailureCode &code, const LogMetaData &header);
    // The user has seen `shown` (a copy taken when it was displayed).
    void setReaded(const DevFailureState &shown);
    void updateLevel();

    int level() const { return m_level; }
    // A failure is present, acknowledged or not.
    bool hasFail() const { return m_level == Unacknowledged || m_level == Acknowledged; }
    // Failure text of the current code.
    QString errors() const;
    QIcon icon() const;

    const LogMetaData &header() const { return m_header; }
    const Holder<FailureCode> &current() const { return m_current; }
    const Holder<FailureCode> &shown() const { return m_shown; }

private:
    LogMetaData m_header;
    int m_level;
    Holder<FailureCode> m_current;
    Holder<FailureCode> m_shown;
};

#endif
