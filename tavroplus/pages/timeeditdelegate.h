#ifndef TAVROPLUS_PAGES_TIMEEDITDELEGATE_H
#define TAVROPLUS_PAGES_TIMEEDITDELEGATE_H

#include <QStyledItemDelegate>

// Time editor of the switch-point columns of a weekly schedule ("h:mm").
// A time off the whole or half hour is stored rounded down, after a warning.
class TimeEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TimeEditDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};

#endif
