/*
 * Serves the register table: each row is a tRegister from the loaded list, shown as text per
 * column with names left-aligned, values right-aligned and the other columns centred, and the
 * vertical header numbers the rows.
 */
#include "tavroplus/pages/registersmodel.h"

#include "tavroplus/pages/tregister.h"

RegistersModel::RegistersModel(QObject *parent) : QBaseTableModel(parent)
{
}

int RegistersModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant RegistersModel::data(const QModelIndex &index, int role) const
{
    // Rows outside the loaded list give an empty value, so m_data.at is only reached with a valid
    // row.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_data.count())
        return QVariant();
    const auto *r = static_cast<const tRegister *>(m_data.at(index.row()));
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case Name: return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Value:
        case Previous: return int(Qt::AlignRight | Qt::AlignVCenter);
        default: return int(Qt::AlignCenter);
        }
    }
    // Roles other than display and alignment go to the base model.
    if (role != Qt::DisplayRole)
        return QBaseTableModel::data(index, role);
    const MbAddressEntry &e = r->entry();
    switch (index.column()) {
    case Name: return e.description();
    case Loop: return loopStr(*r);
    case FieldType: return regTypeStr(*r);
    case Length: return QString::number(e.count());
    // Registers from 0xC0 up show as writable: 0xC0 gives RW, 0xBF gives R.
    case Access: return e.reg() >= 0xC0 ? QStringLiteral("RW") : QStringLiteral("R");
    case Address: return e.hexText();
    // Both value columns go through the same valueStr formatting.
    case Value: return valueStr(r->value());
    case Previous: return valueStr(r->previousValue());
    default: break;
    }
    return QVariant();
}

QVariant RegistersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QBaseTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case Name: return QStringLiteral("Наименование");
    case Loop: return QStringLiteral("Контур");
    case FieldType: return QStringLiteral("Тип\nполя");
    case Length: return QStringLiteral("Длина");
    case Access: return QStringLiteral("Доступ");
    case Address: return QStringLiteral("Адрес");
    case Value: return QStringLiteral("Значение");
    case Previous: return QStringLiteral("Предыдущее\nзначение");
    default: break;
    }
    return QVariant();
}
