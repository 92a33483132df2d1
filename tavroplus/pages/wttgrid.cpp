#include "tavroplus/pages/wttgrid.h"

#include "tavroplus/pages/combodelegate.h"
#include "tavroplus/pages/timeeditdelegate.h"
#include "tavroplus/pages/wttmodel.h"

#include "tavrocommon/device/programinfo.h"

#include "genTools/traces.h"

#include <QHeaderView>

WttGrid::WttGrid(int kind, QWidget *parent) : QTableView(parent)
{
    debugOut(QStringLiteral("*** setting Model loop=%1").arg(circuitName(kind, true)));
    m_model = new WttModel(kind);
    setModel(m_model);
    refreshGeometry();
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
    const double factor = font().pointSize() <= 8 ? 1.5 : 1.4;
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(int(fontMetrics().size(0, QStringLiteral("A0")).height() * factor));
    resizeColumnsToContents();
    updateGeometries();
    m_sizeHint = QSize(horizontalHeader()->x() + horizontalHeader()->length() + 1,
                       verticalHeader()->y() + verticalHeader()->length() + 1);
    updateGeometry();
}

QSize WttGrid::sizeHint() const
{
    return m_sizeHint;
}

void WttGrid::onDataChanged()
{
    emit dataChanged();
}
