#ifndef TAVROPLUS_QDESCRIPTIONDELEGATE_H
#define TAVROPLUS_QDESCRIPTIONDELEGATE_H

#include <QItemDelegate>

// Paints a device row: the connection icon, the failure icon when there is
// one, the name in a larger bold font and the description line under it; a
// row that is not current but in alarm gets a red warning mark at its end.
class QDescriptionDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit QDescriptionDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    struct Rects {
        QRect connect;
        QRect failure;
        QRect label;
        QRect description;
    };
    Rects layoutRects(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    static QRect textBox(const QFont &font, const QString &text, int step, bool bold);
    static QPixmap decorationPixmap(const QStyleOptionViewItem &option, const QModelIndex &index, int iconRole,
                                    int sizeRole);
};

#endif
