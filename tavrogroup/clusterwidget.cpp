/*
 * Puts together the attribute view. It installs the INI-backed reference-code provider, builds the
 * filter box and the device table, and keeps the two in step. Every filter change ends in
 * onFilterChanged, which builds a tDeviceFilter from the model, loop kind and attribute tree and
 * gives it to the table unless it equals the current one. Changes to the device list first empty
 * the table model and then reload through refresh(), which forces a new loader.
 */
#include "tavrogroup/clusterwidget.h"

#include "tavrogroup/attributesdlg.h"
#include "tavrogroup/attributetreewidget.h"
#include "tavrogroup/inirefcodeprovider.h"
#include "tavrogroup/tabledevicemodel.h"

#include "genTools/trefcode.h"
#include "guiTools/filteritems.h"
#include "guiTools/modalboxes.h"
#include "guiTools/qbasetableview.h"
#include "guiTools/smallclasses.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>

ClusterWidget::ClusterWidget(QAbstractItemModel *deviceModel, const DeviceListFunc &devices, QWidget *parent)
    : BaseWidget(parent), m_devices(devices)
{
    // The registry serves the attribute files from now on: types and codes
    // are read once here, the built-in loop kinds and models with them.
    tRefCode::setProvider(new IniRefCodeProvider);
    // Comes before createFilterBox, because the attribute tree fills itself from attributeTypes()
    // in its constructor and the combos list registry codes.
    tRefCode::ensureLoaded();

    m_tableModel = new TableDeviceModel;
    m_table = new QBaseTableView(m_tableModel, QStringLiteral("Devices"), this);

    createFilterBox();
    // Connected before restoreState, so any filterChanged emitted while restoring reaches the
    // table as well.
    connect(m_filterBox, &QFilterBox::filterChanged, this, QOverload<>::of(&ClusterWidget::onFilterChanged));
    m_filterBox->restoreState();
    // With force false, a loader already set for an equal filter is kept rather than reloaded.
    onFilterChanged(false);

    addFilterWidget(m_filterBox);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_filterBox);
    splitter->addWidget(m_table);
    splitter->setStretchFactor(0, 1);
    // The table gets eleven times the filter box's share of any extra width.
    splitter->setStretchFactor(1, 11);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &ClusterWidget::onContextMenu);
    connect(m_table, &QAbstractItemView::doubleClicked, this, &ClusterWidget::onEditDeviceAttributes);
    // Enter and a double click both open the editor, which does nothing when there is no current
    // device.
    addShortcut(QKeySequence(Qt::Key_Return), SLOT(onEditDeviceAttributes()), this);
    addShortcut(QKeySequence(Qt::Key_F5), SLOT(refresh()), this);
    connect(m_table, &QBaseTableView::currentRowChanged, this, &ClusterWidget::updateActions);

    // Every change of the device list (add, remove, move all reset the list
    // model): the rows go before a device may be deleted, the table comes
    // back with the list as it is afterwards.
    if (deviceModel) {
        connect(deviceModel, &QAbstractItemModel::modelAboutToBeReset, m_tableModel, &TableDeviceModel::dropRows);
        connect(deviceModel, &QAbstractItemModel::rowsAboutToBeRemoved, m_tableModel, &TableDeviceModel::dropRows);
        connect(deviceModel, &QAbstractItemModel::modelReset, this, &ClusterWidget::refresh);
        connect(deviceModel, &QAbstractItemModel::rowsRemoved, this, &ClusterWidget::refresh);
        // An insert has nothing to drop beforehand, so only the reload is connected.
        connect(deviceModel, &QAbstractItemModel::rowsInserted, this, &ClusterWidget::refresh);
        connect(deviceModel, &QAbstractItemModel::rowsMoved, this, &ClusterWidget::refresh);
    }
}

ClusterWidget::~ClusterWidget() = default;

void ClusterWidget::createFilterBox()
{
    m_filterBox = new QFilterBox(QStringLiteral("Фильтр"), this);
    const QString all = QStringLiteral("-- ВСЕ --");
    m_loopKind = new QFIRefCombo(m_filterBox, QStringLiteral("&Контур:"), IniRefCodeProvider::LoopKinds, true, 0, all);
    m_model = new QFIRefCombo(m_filterBox, QStringLiteral("&Модель:"), IniRefCodeProvider::Models, true, 0, all);
    // Tree options: a minimum height of 1.5 times its size hint, "Все" and the type branches open,
    // and every item ticked on reset.
    m_tree = new AttributeTreeWidget(m_filterBox, QStringLiteral("&Атрибуты:"), 1.5, 2, Qt::Checked);
    m_filterBox->addResetButton();
}

void ClusterWidget::setActions(QAction *editAttributes, QAction *groupOperation, QAction *filter)
{
    m_editAction = editAttributes;
    m_groupAction = groupOperation;
    m_filterAction = filter;
    if (filter)
        bindFilterAction(filter);
    // The edit action's enabled state is set at once for the current row.
    updateActions();
}

int ClusterWidget::currentLoopKind() const
{
    return m_loopKind->combo()->currentCode().toInt();
}

QList<tDevice> ClusterWidget::shownDevices() const
{
    QList<tDevice> list;
    // Rows without a device record are skipped, and each device is copied into the list.
    for (int row = 0; row < m_tableModel->rowCount(); ++row)
        if (const tDevice *rec = m_tableModel->deviceRec(row))
            list << *rec;
    return list;
}

void ClusterWidget::onContextMenu(const QPoint &pos)
{
    QMenu menu(this);
    if (m_editAction)
        menu.addAction(m_editAction);
    menu.addSeparator();
    if (m_groupAction)
        menu.addAction(m_groupAction);
    menu.addSeparator();
    if (m_filterAction)
        menu.addAction(m_filterAction);
    // For a scroll area the request position is in viewport coordinates, so the viewport does the
    // mapping.
    menu.exec(m_table->viewport()->mapToGlobal(pos));
}

void ClusterWidget::updateActions()
{
    // Enabled only while the current row holds a tDevice.
    if (m_editAction)
        m_editAction->setEnabled(dynamic_cast<tDevice *>(m_table->currentRec()) != nullptr);
}

void ClusterWidget::refresh()
{
    // Forced, because the device list or a device's attributes may have changed while the filter
    // settings stayed the same.
    onFilterChanged(true);
}

// This view ignores status text.
void ClusterWidget::setStatusText(const QString &) {}

void ClusterWidget::onFilterChanged(bool force)
{
    // A new filter is built from the current settings on every call and then compared with the
    // table's loader.
    auto *filter = new tDeviceFilter(m_devices, m_model->combo()->currentCode(), m_loopKind->combo()->currentCode(),
                                     m_tree->condition());
    const auto *current = dynamic_cast<const tDeviceFilter *>(m_table->loader());
    // An unforced call that yields an equal filter discards the new one, so the table does not
    // reload.
    if (!force && current && *current == *filter) {
        delete filter;
        return;
    }
    // The new filter becomes the table's loader, and the edit action then follows the new current
    // row.
    m_table->setLoader(filter, true);
    updateActions();
}

void ClusterWidget::onFilterChanged()
{
    onFilterChanged(false);
}

void ClusterWidget::onEditDeviceAttributes()
{
    const tDevice *rec = dynamic_cast<const tDevice *>(m_table->currentRec());
    if (!rec)
        return;
    AttributesDlg dlg(rec);
    // Only an accepted dialog reloads the table, since only then may the values have changed.
    if (dlg.exec() == QDialog::Accepted)
        refresh();
}

void ClusterWidget::onGroupOperation()
{
    const int loopKind = currentLoopKind();
    // Code 0 is the "-- ВСЕ --" entry; a group operation needs one concrete loop kind.
    if (loopKind <= 0) {
        ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"),
                            QStringLiteral("Для совершения групповой операции необходимо выбрать тип контура (ГВС, "
                                           "ОТП и т.д.)"));
        return;
    }
    // Taken from the table as shown, so the operation covers exactly the filtered rows.
    const QList<tDevice> devices = shownDevices();
    if (devices.isEmpty()) {
        ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"),
                            QStringLiteral("Список устройств пуст. Попробуйте изменить параметры фильтра"));
        return;
    }
    // Emitted only after both checks have passed.
    emit groupOperationRequested(loopKind, devices);
}
