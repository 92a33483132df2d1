#ifndef TAVROPLUS_PAGES_COMBODELEGATE_H
#define TAVROPLUS_PAGES_COMBODELEGATE_H

#include <QStyledItemDelegate>

// Value editor of the switch-point columns of a weekly schedule: the value
// codes that the table type offers, shown by their texts.
class ComboDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ComboDelegate(int kind, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    int m_kind;
};

#endif
