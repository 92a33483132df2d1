#ifndef TAVROCOMMON_PGSTATEMIREL120_H
#define TAVROCOMMON_PGSTATEMIREL120_H

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/statelog/pgstate.h"

#include <QString>

// The state of a Mirel 120: the set temperature and the failure word of its
// loop and the state code of its mechanism, then the current state as a
// point of the log.
class PGStateMirel120 : public PGState {
public:
    explicit PGStateMirel120(const DevInfo &device);

    bool read(QDevice *device) override;
    // The set temperature, whatever the index.
    int value(int index) const override;
    bool hasDriveState() const override { return info.hasDriveState(); }
    PGState *clone() const override { return new PGStateMirel120(*this); }

    // The valve text of the state code ("Открыт", "Закрыт", "<Неопределено>").
    QString valveText() const;
    QString failureText() const;
    // This state has failure flags that `other` lacks.
    bool hasNewFailures(const PGStateMirel120 &other) const;

    DevInfo info;
    qint16 setTemperature;
    quint16 failureWord;
    qint16 stateCode;
};

#endif
