/*
 * Shows a MemDumpModel that the grid creates from the device info and owns, and passes search
 * changes on to it. setupSpans stretches each area's header row across all columns and sizes the
 * rows and columns from the header font. It needs the model to be set first, and the page calls it
 * again before each reload.
 */
#include "tavroplus/pages/memdumpgrid.h"

#include "tavroplus/pages/memdumpmodel.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

MemDumpGrid::MemDumpGrid(const DevInfo &info, QWidget *parent) : QTableView(parent)
{
    GEH_ASSERT(verticalHeader());
    GEH_ASSERT(horizontalHeader());
    m_model = new MemDumpModel(info, this);
    setModel(m_model);
    setupSpans();
}

void MemDumpGrid::setupSpans()
{
    // The header rows come from the model, so the spans follow its area layout.
    for (int row : m_model->headerRows())
        setSpan(row, 0, 1, MemDumpModel::Columns);
    const QSize aa = QFontMetrics(verticalHeader()->font()).size(Qt::TextSingleLine, QStringLiteral("AA"));
    // Cells are 1.6 times the size of two characters, room for one byte as two hex digits plus a
    // margin; if "AA" is 20 pixels wide, the columns are 32 pixels wide.
    const int height = int(aa.height() * 1.6);
    const int width = int(aa.width() * 1.6);
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
    horizontalHeader()->setMinimumSectionSize(width);
    horizontalHeader()->setDefaultSectionSize(width);
    debugOut(QStringLiteral("defaultSectionSize=%1").arg(height));
    setAlternatingRowColors(true);
    // All 16 columns stay in sight: the page gives the rest of its width to
    // the other widgets.
    setMinimumWidth(verticalHeader()->sizeHint().width() + MemDumpModel::Columns * width
                    + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
}

void MemDumpGrid::setSearch(bool on, uchar v)
{
    m_model->setSearch(on, v);
}
