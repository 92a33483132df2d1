/*
 * Shows one weekly schedule record as a seven-row, five-column table and edits it cell by cell.
 * data() and headerData() read only the held copy m_table and the loop kind, which picks both the
 * value texts and the value column header. setWtt() swaps in a whole record behind a model reset.
 * setTime() and setValue() change one switch point and emit dataChanged for just that cell, and
 * setTime() then calls itself on the day's other time cell, so one edit may signal two cells.
 */
#include "tavroplus/pages/wttmodel.h"

#include "tavrocommon/device/programinfo.h"

namespace {

// Rounds down to the whole or half hour and drops seconds: 9:40:15 gives 9:30, 10:29 gives 10:00.
QTime halfHour(const QTime &t)
{
    return QTime(t.hour(), t.minute() >= 30 ? 30 : 0);
}

} // namespace

// Code 0 has its own text in each kind; pumps and ventilation show one text for every nonzero
// code, while the other kinds put the code into the text. An unknown kind gives an empty text for
// 0.
QString wttValueText(int type, int code)
{
    switch (type) {
    case LoopKind::HotWater:
        return code == 0 ? QStringLiteral("Откл.") : QStringLiteral("Tг%1").arg(code);
    case LoopKind::Heating:
        return code == 0 ? QStringLiteral("0%1С").arg(QChar(0x00B0)) : QStringLiteral("Tсн%1").arg(code);
    case LoopKind::Pumps:
        return code == 0 ? QStringLiteral("Выкл.") : QStringLiteral("Вкл.");
    case LoopKind::Ventilation:
        return code == 0 ? QStringLiteral("Стоп") : QStringLiteral("Пуск");
    default:
        return code == 0 ? QString() : QStringLiteral("Tсн%1").arg(code);
    }
}

WttModel::WttModel(int kind, QObject *parent) : QAbstractTableModel(parent), m_kind(kind) {}

int WttModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 7;
}

int WttModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

// The day name column is read-only; the four switch-point cells are editable.
Qt::ItemFlags WttModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() != DayColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant WttModel::data(const QModelIndex &index, int role) const
{
    // A row past 6 would read beyond the seven day names below.
    if (!index.isValid() || index.row() >= 7)
        return QVariant();
    const int day = index.row();
    const int col = index.column();
    if (role == Qt::TextAlignmentRole)
        return col == DayColumn ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (col) {
    case DayColumn: {
        // Row 0 is Sunday, the same day index m_table is read with.
        static const char *const days[] = {"Воскресенье", "Понедельник", "Вторник", "Среда",
                                           "Четверг",     "Пятница",     "Суббота"};
        return QString::fromUtf8(days[day]);
    }
    case Time1Column:
    case Time2Column:
        // Columns 1 and 2 belong to switch point 0, columns 3 and 4 to point 1.
        return m_table.time(day, col == Time1Column ? 0 : 1).toString(QStringLiteral("h:mm"));
    case Value1Column:
    case Value2Column:
        return wttValueText(m_kind, m_table.value(day, col == Value1Column ? 0 : 1));
    default:
        return QVariant();
    }
}

QVariant WttModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case DayColumn:
        return QStringLiteral("День недели");
    case Time1Column:
        return QStringLiteral("Время 1");
    case Time2Column:
        return QStringLiteral("Время 2");
    case Value1Column:
    case Value2Column:
        switch (m_kind) {
        case LoopKind::HotWater:
            return QStringLiteral("Задание");
        case LoopKind::Pumps:
        case LoopKind::Ventilation:
            return QStringLiteral("Состояние");
        case LoopKind::Heating:
            return QStringLiteral("Снижение");
        default:
            return QString();
        }
    default:
        return QVariant();
    }
}

void WttModel::setWtt(const ds::WeekTimeTable &t)
{
    // A reset invalidates every index the views hold, so an equal record is not passed on.
    if (t == m_table)
        return;
    beginResetModel();
    m_table = t;
    endResetModel();
}

void WttModel::setTime(const QModelIndex &index, const QTime &time)
{
    if (!index.isValid() || !time.isValid()
        || (index.column() != Time1Column && index.column() != Time2Column))
        return;
    const int day = index.row();
    const int point = index.column() == Time1Column ? 0 : 1;
    const QTime t = halfHour(time);
    // The comparison is made after rounding, so 9:40 entered over 9:30 changes nothing and emits
    // nothing.
    if (m_table.time(day, point) == t)
        return;
    m_table.setTime(day, point, t);
    emit dataChanged(index, index);
    // Moves the other point along so point 0 never lies after point 1: setting point 0 to 9:30
    // while point 1 is 8:00 also sets point 1 to 9:30. One level down the call ends at the
    // equality check, because the first point already equals the time it would be given.
    if (point == 0) {
        const QTime other = m_table.time(day, 1);
        setTime(index.sibling(day, Time2Column), other > t ? other : t);
    } else {
        const QTime other = m_table.time(day, 0);
        setTime(index.sibling(day, Time1Column), other < t ? other : t);
    }
}

void WttModel::setValue(const QModelIndex &index, int code)
{
    if (!index.isValid() || (index.column() != Value1Column && index.column() != Value2Column))
        return;
    const int day = index.row();
    const int point = index.column() == Value1Column ? 0 : 1;
    // Only a change of the stored code emits dataChanged.
    if (m_table.value(day, point) == code)
        return;
    m_table.setValue(day, point, code);
    emit dataChanged(index, index);
}
