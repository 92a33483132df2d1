/*
 * Builds a dialog listing the group operations for one loop kind, with the first row preselected.
 * OK or a double click looks up the operation by the selected row's type, stores it and accepts
 * the dialog.
 */
#include "tavroplus/selectgroupoperationdlg.h"

#include "guiTools/flexlayout.h"
#include "guiTools/smallclasses.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

SelectGroupOperationDlg::SelectGroupOperationDlg(int loopKind, QWidget *parent)
    : QBaseDialog(parent), m_loopKind(loopKind)
{
    setWindowTitle(QStringLiteral("Групповая операция"));
    m_list = new QSmartListBox(this);
    m_list->setMinimumWidth(300);
    for (const GroupOperation &o : GroupOperation::list(loopKind))
        m_list->addItem(o.name, o.type);
    if (m_list->count() > 0) {
        m_list->setCurrentRow(0);
        // Every name in full and every row at once: the list is short.
        const int frame = 2 * m_list->frameWidth() + 8;
        m_list->setMinimumWidth(qMax(300, m_list->sizeHintForColumn(0) + frame));
        m_list->setMinimumHeight(m_list->sizeHintForRow(0) * m_list->count() + frame);
    }
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this]() { onOk(); });

    auto *box = new QGroupBox(this);
    auto *flex = new FlexLayout;
    flex->addRow(QStringLiteral("Группа параметров:"), m_list);
    box->setLayout(flex);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(addOkCancelButtons());
}

void SelectGroupOperationDlg::onOk()
{
    // When the list box rejects its value, the dialog stays open and the stored operation is
    // unchanged.
    if (!m_list->checkValue())
        return;
    // currentData is the type that the constructor stored beside each name.
    m_operation = GroupOperation::findByType(m_list->currentData().toInt());
    accept();
}
