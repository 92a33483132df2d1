/*
 * Shows the device list through its own QDeviceModel and the description delegate, and keeps the
 * current row pointing at a device as devices come and go. The view creates the model with no
 * parent and deletes it itself. A device change that reaches the model is passed on as
 * deviceUpdated() only for the current device. Removal goes through removeDisconnected(): a
 * disconnected device goes at once, any other is first deactivated if OK and then checked through
 * m_task until it is disconnected.
 */
#include "tavroplus/qdeviceview.h"

#include "tavroplus/qdescriptiondelegate.h"
#include "tavroplus/qdevicemodel.h"

#include "tavrocommon/device/qdevice.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"

#include <QPalette>
#include <QScrollBar>

QDeviceView::QDeviceView(QWidget *parent) : QListView(parent)
{
    m_model = new QDeviceModel(nullptr);
    setModel(m_model);
    setItemDelegate(new QDescriptionDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QPalette p = palette();
    // The darker inactive highlight keeps the selected row visible while the list lacks focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Highlight).darker(127));
    setPalette(p);
    for (int cg = QPalette::Active; cg <= QPalette::Inactive; ++cg) {
        const QColor c = p.color(QPalette::ColorGroup(cg), QPalette::Highlight);
        debugOut(QStringLiteral("cg=%0, (%1, %2, %3)").arg(cg).arg(c.red()).arg(c.green()).arg(c.blue()));
    }
    connect(m_model, &QDeviceModel::deviceDataChanged, this, &QDeviceView::onDeviceDataChanged);
}

QDeviceView::~QDeviceView()
{
    GEH_TRACE_SCOPE();
    // The task is stopped and the model detached before the model, which has no parent, is
    // deleted.
    m_task.stop();
    setModel(nullptr);
    delete m_model;
}

QDeviceModel *QDeviceView::xmodel() const
{
    auto *m = qobject_cast<QDeviceModel *>(model());
    GEH_ASSERT(m);
    return m;
}

int QDeviceView::count() const
{
    return m_model->rowCount();
}

int QDeviceView::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

QDevice *QDeviceView::currentDevice() const
{
    const int row = currentRow();
    return row >= 0 && row < count() ? m_model->device(row) : nullptr;
}

QDevice *QDeviceView::deviceAt(int row) const
{
    if (!(row >= 0 && row < count())) {
        GEH_ASSERT(row >= 0 && row < count());
        return nullptr;
    }
    return m_model->device(row);
}

void QDeviceView::setCurrentRow(int row)
{
    // Clamps to the last row: with three rows, 5 becomes 2. An empty list or a negative row
    // changes nothing.
    row = qMin(row, count() - 1);
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row);
    setCurrentIndex(index);
    scrollTo(index);
}

void QDeviceView::addDevice(QDevice *d)
{
    setCurrentRow(m_model->addDevice(d));
}

void QDeviceView::removeDisconnected(QDevice *d)
{
    if (!d || !d->isDisconnected()) {
        GEH_ASSERT(d && d->isDisconnected());
        return;
    }
    const int r = currentRow();
    if (r >= 0 && currentDevice() == d) {
        m_model->removeDevice(d);
        // The model was reset: the row that took the place becomes current.
        setCurrentIndex(QModelIndex());
        setCurrentRow(r);
        // An empty list leaves no row to select, so the signal is emitted here.
        if (count() == 0)
            emit currentRowChanged();
    } else {
        // The current device is remembered by pointer and found again at its new row.
        QDevice *current = currentDevice();
        m_model->removeDevice(d);
        if (current)
            setCurrentRow(m_model->rowOf(current));
    }
}

void QDeviceView::startRemoval()
{
    QDevice *d = currentDevice();
    if (!d)
        return;
    if (d->isDisconnected()) {
        removeDisconnected(d);
        return;
    }
    // Only a device that is OK is deactivated here; any other is waited for in whatever state it
    // is in.
    if (d->isOK())
        d->deactivate();
    GEH_ASSERT(!m_task.isActive());
    // Only one removal runs at a time.
    if (m_task.isActive())
        return;
    m_removed = d;
    m_task.start(QString::fromUtf8("Удаление устройства"), this, SLOT(onCheckDeviceForRemoval()));
}

void QDeviceView::onCheckDeviceForRemoval()
{
    GEH_TRACE_SCOPE();
    GEH_ASSERT(m_task.isActive());
    if (!m_task.isActive())
        return;
    if (m_removed && m_removed->isDisconnected()) {
        // The task and the pointer are cleared before removeDisconnected() deletes the device.
        QDevice *d = m_removed;
        m_task.stop();
        m_removed = nullptr;
        removeDisconnected(d);
    }
}

void QDeviceView::move(bool up)
{
    const int r = currentRow();
    // The model's direction flag is the opposite of the view's: moving up swaps with the row
    // before, and the current row follows, from 2 to 1. At the top or bottom the model refuses the
    // move, and setCurrentRow() then ignores the new row or clamps it back.
    m_model->move(!up, r);
    setCurrentRow(up ? r - 1 : r + 1);
}

void QDeviceView::onDeviceDataChanged(QDevice *d)
{
    if (d && d == currentDevice())
        emit deviceUpdated();
}

void QDeviceView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Only a change of row is signalled, not a new column in the same row.
    if (current.row() != previous.row())
        emit currentRowChanged();
    QListView::currentChanged(current, previous);
}

void QDeviceView::connectAll()
{
    m_model->connectAll();
}

void QDeviceView::disconnectAll()
{
    m_model->disconnectAll();
}

QSize QDeviceView::sizeHint() const
{
    // The list asks for the width of its rows, but never more than leaves a
    // laptop screen's pages their room; a longer row is cut at the edge
    // until the splitter is moved.
    const int widest = 330;
    QSize hint = QListView::sizeHint();
    int width = 0;
    for (int row = 0; row < count(); ++row)
        width = qMax(width, sizeHintForIndex(m_model->index(row)).width());
    // Rows 250 px wide with a 1 px frame and a 17 px scroll bar ask for 250 + 2 + 17 + 24 = 293;
    // the result is never below the list's own hint unless that hint is over the cap.
    width += 2 * frameWidth() + verticalScrollBar()->sizeHint().width() + 24;
    hint.setWidth(qMin(qMax(hint.width(), width), widest));
    return hint;
}
