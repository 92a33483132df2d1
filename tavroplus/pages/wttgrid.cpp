/*
 * Shows a weekly schedule as a fixed-size table over a WttModel, with a time delegate on the two
 * time columns and a combo delegate on the two value columns. The grid owns the model and the
 * delegates, which are created without parents and deleted in its destructor. Its size hint is
 * computed in refreshGeometry and recomputed on polish, font and style changes. Model resets and
 * cell edits are re-emitted as dataChanged.
 */
#include "tavroplus/pages/wttgrid.h"

#include "tavroplus/pages/combodelegate.h"
#include "tavroplus/pages/timeeditdelegate.h"
#include "tavroplus/pages/wttmodel.h"

#include "tavrocommon/device/programinfo.h"

#include "genTools/traces.h"

#include <QEvent>
#include <QHeaderView>

WttGrid::WttGrid(int kind, QWidget *parent) : QTableView(parent)
{
    debugOut(QStringLiteral("*** setting Model loop=%1").arg(circuitName(kind, true)));
    m_model = new WttModel(kind);
    setModel(m_model);
    refreshGeometry();
    // A fixed policy makes layouts give the grid exactly m_sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timeDelegate = new TimeEditDelegate;
    m_comboDelegate = new ComboDelegate(kind);
    setItemDelegateForColumn(WttModel::Time1Column, m_timeDelegate);
    setItemDelegateForColumn(WttModel::Time2Column, m_timeDelegate);
    setItemDelegateForColumn(WttModel::Value1Column, m_comboDelegate);
    setItemDelegateForColumn(WttModel::Value2Column, m_comboDelegate);
    connect(m_model, &QAbstractItemModel::modelReset, this, &WttGrid::onDataChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &WttGrid::onDataChanged);
}

WttGrid::~WttGrid()
{
    // The view lets go of the model and delegates before they go.
    setModel(nullptr);
    delete m_model;
    delete m_timeDelegate;
    delete m_comboDelegate;
}

void WttGrid::refreshGeometry()
{
    setAlternatingRowColors(true);
    // For example, a 16 px text height gives 24 px rows at 8 pt or below and int(22.4) = 22 px
    // above.
    const double factor = font().pointSize() <= 8 ? 1.5 : 1.4;
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(int(fontMetrics().size(0, QStringLiteral("A0")).height() * factor));
    resizeColumnsToContents();
    // The headers' own size hints: their geometry is only laid out once the
    // view is shown.
    const int frame = 2 * frameWidth();
    m_sizeHint = QSize(frame + verticalHeader()->sizeHint().width() + horizontalHeader()->length() + 1,
                       frame + horizontalHeader()->sizeHint().height() + verticalHeader()->length() + 1);
    updateGeometry();
}

bool WttGrid::event(QEvent *e)
{
    // The base class handles the event first, so the new font or style is already in place when
    // sizes are measured.
    const bool r = QTableView::event(e);
    if (e->type() == QEvent::Polish || e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        refreshGeometry();
    return r;
}

QSize WttGrid::sizeHint() const
{
    return m_sizeHint;
}

void WttGrid::onDataChanged()
{
    emit dataChanged();
}
