#ifndef TAVROCOMMON_PGSTATESTD_H
#define TAVROCOMMON_PGSTATESTD_H

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/failurecode.h"
#include "tavrocommon/statelog/pgstate.h"

#include <QString>
#include <QVector>

class BaseQuery;

// The state of a regulation controller (or of a Mirel 225), read in one
// query: for each loop of the device's program whether it runs, its set
// temperature, its failure word and, for a ventilation loop, its mode; for a
// device with a drive state also the backup power in use, the drive position
// and the drive's two hour counters. The models differ in how the failure
// words and the set temperatures are bound and in how a mode word reads.
class PGStateStd : public PGState {
public:
    explicit PGStateStd(const DevInfo &device);

    bool read(QDevice *device) override;
    // The set temperature of loop `index` (0 or 1).
    int value(int index) const override;
    bool hasDriveState() const override { return info.hasDriveState(); }

    // The ventilation mode of a raw mode word: 1, 2, 4 and 8 stand, every
    // other code is 0.
    virtual int modeCode(quint16 raw) const;
    // Binds the failure words of the loops (parameter 106): words[loop].
    virtual void bindFailures(BaseQuery *q, const DevInfo &device, QVector<quint16> *words) const;
    // Binds each loop's set temperature (parameter 100, 77 for a ventilation
    // loop) into words[loop]: one word of whole degrees.
    virtual void bindSetTemperatures(BaseQuery *q, const DevInfo &device, QVector<quint16> *words) const;
    // Further variables of a model; none here.
    virtual void bindMore(BaseQuery *q, const DevInfo &device);

    // The failure texts of the failure words, one bulleted line each.
    QString failureText() const;
    // The mode text of a ventilation loop ("Дежурный", "Прогрев", ...), "-"
    // for another loop.
    QString modeText(int loop) const;
    // This state has failure flags that `other` lacks.
    bool hasNewFailures(const PGStateStd &other) const { return failure.hasUnreadError(other.failure); }

    DevInfo info; // the device as the last successful read saw it
    qint16 loopOn[2];
    qint16 setTemperature[2]; // whole degrees; -80 when not read
    int mode[2];              // ventilation loop: 1, 2, 4 or 8; else 0
    FailureCode failure;
    qint16 onBattery;         // 255 backup power in use
    qint16 position;          // drive position, percent of full travel
    QVector<quint16> onHours;     // hours switched on, a digit per word
    QVector<quint16> movingHours; // hours in motion, a digit per word

private:
    void take(const StatePoint &p, const DevInfo &device);
};

#endif
