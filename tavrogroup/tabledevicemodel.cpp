/*
 * Serves the attribute table's cells and headers from the tDevice records held in the base model's
 * list. data() looks up the row's record, takes cell texts from its columnText() and the icon from
 * its device, and hands every other case to the base. headerData() numbers rows from 1, names the
 * six fixed columns, then names one column per attribute type in list order. dropRows() resets the
 * model around the base clear().
 */
#include "tavrogroup/tabledevicemodel.h"

#include "tavrogroup/tdevice.h"

#include "tavrocommon/device/qdevice.h"

#include "genTools/errorhandler.h"

namespace {
const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;      // 129
const int kCentred = Qt::AlignHCenter | Qt::AlignVCenter; // 132
} // namespace

TableDeviceModel::TableDeviceModel(QObject *parent) : QBaseTableModel(parent) {}

int TableDeviceModel::columnCount(const QModelIndex &) const
{
    return FixedColumns + tDevice::attributesCount();
}

const tDevice *TableDeviceModel::deviceRec(int row) const
{
    // Rows outside the list, and entries that are not tDevice records, give null; data() then
    // falls back to the base.
    if (row < 0 || row >= m_data.count())
        return nullptr;
    return dynamic_cast<const tDevice *>(m_data.at(row));
}

void TableDeviceModel::dropRows()
{
    if (m_data.isEmpty())
        return;
    // The reset brackets the clear, so attached views never read rows from a list being emptied.
    beginResetModel();
    clear();
    endResetModel();
}

QVariant TableDeviceModel::data(const QModelIndex &index, int role) const
{
    const tDevice *rec = index.isValid() ? deviceRec(index.row()) : nullptr;
    if (!rec || !rec->device())
        return QBaseTableModel::data(index, role);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // A column past the six fixed ones plus the current attribute type count is reported and
        // falls back to the base.
        if (column >= columnCount()) {
            GEH_PURE_VIRTUAL();
            break;
        }
        if (column == 0)
            break;
        // Column 0 shows only the icon. Fixed columns 1 to 5 give text for display only and take
        // the base tooltip, while attribute columns give the same text for both roles.
        if (column >= FixedColumns || role == Qt::DisplayRole)
            return rec->columnText(column);
        break;
    case Qt::TextAlignmentRole: return column == 1 ? kLeft : kCentred;
    case Qt::DecorationRole:
        if (column == 0)
            return rec->device()->connectIcon().pixmap(18, 18, QIcon::Normal);
        break;
    default: break;
    }
    return QBaseTableModel::data(index, role);
}

QVariant TableDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section + 1;
        return QBaseTableModel::headerData(section, orientation, role);
    }
    // Only the icon column 0 is marked fixed.
    if (role == FixedColumnRole)
        return section == 0;
    if (role != Qt::DisplayRole)
        return QBaseTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0: return QString();
    case 1: return QStringLiteral("Наименование");
    case 2: return QStringLiteral("Контуры");
    case 3: return QStringLiteral("Модель");
    case 4: return QStringLiteral("Соединение");
    case 5: return QStringLiteral("Сетевой ид-р\n(адрес)");
    default: break;
    }
    // Section 6 is attribute type 0 and section 7 is type 1; a section past the type list is
    // reported and gives an empty value.
    const int i = section - FixedColumns;
    if (i >= 0 && i < tDevice::attributesCount())
        return tDevice::attribute(i).name;
    GEH_PURE_VIRTUAL();
    return QVariant();
}
