/*
 * Answers tool-tip events with the cell's tool-tip text, held for 60000 ms; other help events, and
 * cells whose tip data is not text, go to the base delegate.
 */
#include "guiTools/basedelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

bool BaseDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    if (!event || !view)
        return false;
    if (event->type() == QEvent::ToolTip) {
        const QVariant tip = index.data(Qt::ToolTipRole);
        if (tip.canConvert<QString>()) {
            QToolTip::showText(event->globalPos(), tip.toString(), view, QRect(), 60000);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
