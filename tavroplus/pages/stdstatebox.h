#ifndef TAVROPLUS_PAGES_STDSTATEBOX_H
#define TAVROPLUS_PAGES_STDSTATEBOX_H

#include "tavrocommon/device/devinfo.h"

#include <QGroupBox>
#include <QList>

class QLabel;
class StateSnapshot;

// "Контуры": the loops of a regulation controller (and of a Mirel 225) side
// by side: name, on/off, set and current temperature with the deviation, the
// ventilation mode and, on the standard controllers, the pump run hours.
class StdStateBox : public QGroupBox {
    Q_OBJECT
public:
    // Rows of the grid.
    enum Row { NameRow, StateRow, SetRow, CurrentRow, ModeRow, MainPumpRow, ReservePumpRow, RowCount };

    StdStateBox(const DevInfo &info, QWidget *parent);

    // Shows the sample (the newest of the page's log).
    void update(const StateSnapshot &s);

    // "-" for the value -80.0 (none), else the value with that many decimals
    // and the degree sign.
    static QString temperatureText(double value, int decimals);
    // The run hours, or "не задано" for -1.
    static void setPumpLabel(QLabel *l, qint32 hours);

    bool hasPumpRows() const { return m_pumpRows; }
    // The value label of a row of loop column 0 or 1 (null for a pump row
    // without pump rows).
    QLabel *value(int column, int row) const { return m_values[column][row]; }
    QLabel *modeCaption() const { return m_modeCaption; }
    // Every value label, column 0 first, each in row order.
    QList<QLabel *> valueLabels() const;

private:
    bool m_pumpRows;
    QLabel *m_values[2][RowCount] = {};
    QLabel *m_modeCaption = nullptr;
};

#endif
