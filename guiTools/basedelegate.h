#ifndef GUITOOLS_BASEDELEGATE_H
#define GUITOOLS_BASEDELEGATE_H

#include <QStyledItemDelegate>

// Item delegate of the list tables: shows a cell's tool tip for a full minute.
class BaseDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit BaseDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

#endif
