/*
 * Edits one cell of a weekly schedule table with a combo box of value codes. createEditor fills
 * the box with each code and its text. setEditorData selects the entry whose text exactly matches
 * the cell's display text. setModelData hands the chosen code to a WttModel.
 */
#include "tavroplus/pages/combodelegate.h"

#include "tavroplus/pages/wttmodel.h"

#include "tavrocommon/device/programinfo.h"

#include "guiTools/smallclasses.h"

ComboDelegate::ComboDelegate(int kind, QObject *parent) : QStyledItemDelegate(parent), m_kind(kind) {}

QWidget *ComboDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *c = new QSmartComboBox(parent);
    c->setFrame(false);
    // Pumps and ventilation tables offer codes 0 and 1; every other kind offers codes 0 to 2.
    const int codes = m_kind == LoopKind::Pumps || m_kind == LoopKind::Ventilation ? 2 : 3;
    for (int code = 0; code < codes; ++code)
        c->addItem(wttValueText(m_kind, code), code);
    return c;
}

void ComboDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *c = static_cast<QSmartComboBox *>(editor);
    c->setCurrentIndex(c->findText(index.data(Qt::DisplayRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void ComboDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *c = static_cast<QSmartComboBox *>(editor);
    // Nothing is written when no entry is selected, for example when the cell text matched no
    // entry. Models other than WttModel are left unchanged.
    if (c->currentIndex() < 0)
        return;
    if (auto *m = qobject_cast<WttModel *>(model))
        m->setValue(index, c->currentData().toInt());
}

void ComboDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                         const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
