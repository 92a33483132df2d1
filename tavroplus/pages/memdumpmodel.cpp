/*
 * Lays out the device's memory areas as one table: each area has a header row followed by its
 * bytes, 16 to a row, and this layout is fixed when the model is built from the device model.
 * memType and address map a row back to its area and byte offset by scanning the header list from
 * its end. reload swaps in a freshly read dump and keeps the one before it, so data can mark the
 * bytes that differ between the two reads. setSearch adds highlighting of one byte value. Both
 * reset the whole model, so the views redraw every cell.
 */
#include "tavroplus/pages/memdumpmodel.h"

#include "tavrocommon/query/ovxmemory.h"

#include "genTools/errorhandler.h"
#include "guiTools/smallclasses.h"

#include <QApplication>
#include <QBrush>
#include <QFont>

namespace {

const int BytesPerRow = MemDumpModel::Columns;
const int Centred = Qt::AlignHCenter | Qt::AlignVCenter;

} // namespace

MemDumpModel::MemDumpModel(const DevInfo &info, QObject *parent)
    : QAbstractTableModel(parent), m_areas(areasFor(info.model))
{
    int row = 0;
    for (int area : qAsConst(m_areas)) {
        m_headers << row;
        // Each area takes one header row plus memSize/16 data rows. For areas of 64 and 32 bytes,
        // the headers fall at rows 0 and 5, and the data rows are 1-4 and 6-7.
        row += 1 + ovx::memSize(area) / BytesPerRow;
    }
}

QList<int> MemDumpModel::areasFor(int model)
{
    if (model == 20)
        return {ovx::Nvl, ovx::SNvl, ovx::Mcs, ovx::Emcs};
    return {ovx::Nvl, ovx::Mcs, ovx::Emcs};
}

int MemDumpModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_headers.isEmpty())
        return 0;
    // Same sum as in the constructor: the last header row, its data rows and one more row so the
    // count includes that header; with the last header at row 5 and a 32-byte area, 5 + 2 + 1 = 8
    // rows.
    return m_headers.last() + ovx::memSize(m_areas.last()) / BytesPerRow + 1;
}

int MemDumpModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

int MemDumpModel::memType(int row) const
{
    // Scanning from the last header, the first header at or before the row is the nearest one
    // above it; with headers at 0 and 5, row 6 belongs to the second area.
    for (int i = m_headers.size() - 1; i >= 0; --i)
        if (m_headers.at(i) <= row)
            return m_areas.at(i);
    GEH_ASSERT(0);
    return ovx::Nvl;
}

int MemDumpModel::address(int row) const
{
    for (int i = m_headers.size() - 1; i >= 0; --i) {
        if (m_headers.at(i) <= row) {
            // A header row has no address of its own: when the row is itself a header, the check
            // fails and 0 is returned.
            if (!GEH_CHECK(m_headers.at(i) != row))
                return 0;
            // Under a header at row 5, row 7 is the second data row, so its first byte is at
            // offset (7 - 5 - 1) * 16 = 16.
            return (row - m_headers.at(i) - 1) * BytesPerRow;
        }
    }
    GEH_ASSERT(0);
    return 0;
}

bool MemDumpModel::isChanged(int area, int offset) const
{
    // A byte counts as changed only when both dumps cover the offset, so an offset missing from
    // either read is never marked.
    return offset < m_current.size(area) && offset < m_previous.size(area)
           && m_current.byteAt(area, offset) != m_previous.byteAt(area, offset);
}

QVariant MemDumpModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row();
    const int area = memType(row);
    // Header rows show only the area's name, centred and in italics; every other role is empty for
    // them.
    if (!isDataRow(row)) {
        switch (role) {
        case Qt::DisplayRole: return ovx::memName(area);
        case Qt::FontRole: {
            QFont f = QApplication::font();
            f.setItalic(true);
            return f;
        }
        case Qt::TextAlignmentRole: return Centred;
        default: return QVariant();
        }
    }
    // The column is the byte's place within the row, so column 3 of the row at address 16 reads
    // offset 19.
    const int offset = address(row) + index.column();
    const bool changed = isChanged(area, offset);
    switch (role) {
    case Qt::DisplayRole: return m_current.byteText(area, offset);
    case Qt::ToolTipRole:
        // The tool tip exists only for changed bytes and gives the old value in hex and in
        // decimal.
        if (!changed)
            return QVariant();
        return QStringLiteral("Предыдущее значение: %1h (%2)")
            .arg(m_previous.byteText(area, offset))
            .arg(m_previous.byteAt(area, offset));
    case Qt::FontRole: {
        QFont f = QApplication::font();
        if (changed)
            f.setWeight(QFont::Bold);
        return f;
    }
    case Qt::TextAlignmentRole: return Centred;
    case Qt::BackgroundRole:
        // The size check keeps the comparison within the current dump.
        if (m_searchOn && offset < m_current.size(area) && m_current.byteAt(area, offset) == m_searchValue)
            return QBrush(Qt::yellow);
        return QVariant();
    case Qt::ForegroundRole: return changed ? QVariant(QBrush(Qt::red)) : QVariant();
    default: return QVariant();
    }
}

QVariant MemDumpModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return QStringLiteral("%1").arg(section, 2, 16, QLatin1Char('0')).toUpper();
    if (!isDataRow(section))
        return QString();
    // A data row is labelled with its offset within its area, for example "10:" for offset 16;
    // header rows get an empty label.
    return QStringLiteral("%1:").arg(address(section), 2, 16, QLatin1Char('0')).toUpper();
}

bool MemDumpModel::reload(QDevice *d)
{
    WaitCursor wait;
    PGMemDump fresh;
    // A failed read returns before the reset, so both dumps and the views stay as they were.
    if (!fresh.read(d)) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось прочитать содержимое памяти: ошибка при запросе к устройству"),
                           QString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    // The reset tells the views that any cell may differ, since the changed markings depend on
    // both dumps.
    beginResetModel();
    m_previous = m_current;
    m_current = fresh;
    endResetModel();
    return true;
}

void MemDumpModel::setSearch(bool on, uchar v)
{
    // When the search is unchanged, returning early avoids a full reset on keystrokes that give
    // the same value.
    if (on == m_searchOn && v == m_searchValue)
        return;
    beginResetModel();
    m_searchOn = on;
    m_searchValue = v;
    endResetModel();
}
