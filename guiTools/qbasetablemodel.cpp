/*
 * Keeps a list of records that a loader object fills and serves it to views, owning both the
 * loader and the records. reload() deletes the old records, asks the loader for new ones and sorts
 * them again by the last column and order. timedReload() wraps that in a single model reset with a
 * console trace, and m_inReload tells the nested sort() not to open a reset of its own. data()
 * answers only the font, colour and unique-id roles; display texts come from subclasses.
 */
#include "guiTools/qbasetablemodel.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"

#include <QElapsedTimer>
#include <QFont>

#include <algorithm>

QBaseTableModel::QBaseTableModel(QObject *parent) : QAbstractTableModel(parent) {}

QBaseTableModel::~QBaseTableModel()
{
    delete m_loader;
    m_loader = nullptr;
    clearRecList(m_data);
}

int QBaseTableModel::rowCount(const QModelIndex &) const
{
    return m_data.count();
}

QVariant QBaseTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_data.count())
        return QVariant();
    const tBaseRec *rec = m_data.at(index.row());
    switch (role) {
    case Qt::FontRole: return QFont(QStringLiteral("MS Shell Dlg 2"), 8);
    case Qt::ForegroundRole: return rec->foreColor(index.column());
    case Qt::BackgroundRole: {
        const QColor c = rec->backColor(index.column());
        // An invalid colour becomes an empty variant, so the view keeps its own background,
        // alternating rows included.
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case UniqueIdRole: {
        const QVariant id = rec->uniqueId();
        // A null id by tBaseRec's rule is reported as no id at all.
        return tBaseRec::isNull(id) ? QVariant() : id;
    }
    default: return QVariant();
    }
}

Qt::ItemFlags QBaseTableModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void QBaseTableModel::sort(int column, Qt::SortOrder order)
{
    // Outside a reload each sort is a reset of its own; inside timedReload the reset already open
    // covers it, so only one is announced.
    if (!m_inReload)
        beginResetModel();
    // With sorting disabled the rows keep their order and m_sort keeps its old column, though
    // views still get the reset.
    if (m_sortEnabled) {
        m_sort.column = column;
        m_sort.order = order;
        std::sort(m_data.begin(), m_data.end(), m_sort);
    }
    if (!m_inReload)
        endResetModel();
}

void QBaseTableModel::setLoader(tBaseRecFilter *loader)
{
    // Passing the current loader again keeps it alive; any other value, null included, deletes the
    // old one.
    if (m_loader != loader)
        delete m_loader;
    m_loader = loader;
}

tBaseRec *QBaseTableModel::recByRow(int row) const
{
    if (!GEH_CHECK(row < m_data.count() && row >= 0))
        return nullptr;
    return m_data.at(row);
}

void QBaseTableModel::clear()
{
    clearRecList(m_data);
}

void QBaseTableModel::reload()
{
    clear();
    if (m_loader)
        m_loader->getList(m_data);
    sort(m_sort.column, m_sort.order);
}

void QBaseTableModel::timedReload()
{
    if (m_inReload)
        return;
    m_inReload = true;
    const QString name = QStringLiteral("Dataset reload()");
    debugOut(name + QStringLiteral(" is starting..."));
    QElapsedTimer timer;
    timer.start();

    beginResetModel();
    reload();
    endResetModel();

    m_inReload = false;
    debugOut(QStringLiteral("%1 finished in %2 sec.").arg(name, TraceScope::secondsText(timer.elapsed())));
}

tBaseRec *QBaseTableModel::recByUniqueId(const QVariant &id) const
{
    for (tBaseRec *rec : m_data) {
        if (idEquals(rec->uniqueId(), id))
            return rec;
    }
    // An id that matches no row is reported as an assertion.
    GEH_ASSERT(0);
    return nullptr;
}
