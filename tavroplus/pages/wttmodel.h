#ifndef TAVROPLUS_PAGES_WTTMODEL_H
#define TAVROPLUS_PAGES_WTTMODEL_H

#include "tavrocommon/device/dsrecords.h"

#include <QAbstractTableModel>
#include <QTime>

// What a value code of a weekly schedule stands for in a table of the given
// type (the loop kind): "Откл.", "Tг1", "Tсн2", "Стоп", "Вкл." ...
QString wttValueText(int type, int code);

// A weekly schedule as a table: one row per day (Sunday first), the day
// name, then time and value of switch point 1 and of switch point 2. Keeps
// its own copy of the schedule record.
class WttModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DayColumn = 0, Time1Column, Value1Column, Time2Column, Value2Column };

    explicit WttModel(int kind, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A record equal to the one held changes nothing (no reset, no signal).
    void setWtt(const ds::WeekTimeTable &t);
    const ds::WeekTimeTable &wtt() const { return m_table; }
    int kind() const { return m_kind; }

    // Time of the cell's switch point (column 1 or 3), rounded down to the
    // whole or half hour. The day's first point never comes after its second:
    // moving one past the other moves the other along.
    void setTime(const QModelIndex &index, const QTime &t);
    // Value code (0..2) of the cell's switch point (column 2 or 4).
    void setValue(const QModelIndex &index, int code);

private:
    int m_kind;
    ds::WeekTimeTable m_table;
};

#endif
