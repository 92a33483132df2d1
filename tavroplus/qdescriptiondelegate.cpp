/*
 * Lays out and paints one device row. layoutRects() works out four boxes from the connection and
 * failure pixmaps and the measured name and description text. sizeHint() runs it with an empty
 * item rectangle to get the row's extent, and paint() runs it with the real one to place each
 * part. The name is measured and drawn in a font 4 points larger and bold. The alarm mark depends
 * on the current row of the view that is the delegate's parent.
 */
#include "tavroplus/qdescriptiondelegate.h"

#include "tavroplus/qdevicemodel.h"

#include "genTools/errorhandler.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QStyle>

QDescriptionDelegate::QDescriptionDelegate(QObject *parent) : QItemDelegate(parent) {}

// Text is measured upper-cased, and empty text as "A", so an empty line still takes a line's
// height; 2 px are added both ways. Weight 75 is bold and 50 normal on Qt's weight scale.
QRect QDescriptionDelegate::textBox(const QFont &font, const QString &text, int step, bool bold)
{
    QFont f(font);
    f.setPointSize(f.pointSize() + step);
    f.setWeight(bold ? 75 : 50);
    const QRect r = QFontMetrics(f).boundingRect(text.isEmpty() ? QStringLiteral("A") : text.toUpper());
    return QRect(0, 0, r.width() + 2, r.height() + 2);
}

QPixmap QDescriptionDelegate::decorationPixmap(const QStyleOptionViewItem &option, const QModelIndex &index,
                                               int iconRole, int sizeRole)
{
    // Gives a null pixmap when the index has no model, the role holds no value or the icon is
    // null; a missing size falls back to the view's decoration size.
    if (!index.model())
        return QPixmap();
    const QVariant v = index.data(iconRole);
    if (!v.isValid())
        return QPixmap();
    QSize size = index.data(sizeRole).toSize();
    if (size.isEmpty())
        size = option.decorationSize;
    const QIcon icon = v.value<QIcon>();
    if (icon.isNull())
        return QPixmap();
    return icon.pixmap(size);
}

QDescriptionDelegate::Rects QDescriptionDelegate::layoutRects(const QStyleOptionViewItem &option,
                                                              const QModelIndex &index) const
{
    const QPixmap connectPix =
        decorationPixmap(option, index, QDeviceModel::ConnectIconRole, QDeviceModel::ConnectIconSizeRole);
    const QPixmap failurePix =
        decorationPixmap(option, index, QDeviceModel::FailureIconRole, QDeviceModel::FailureIconSizeRole);
    const bool hasFailure = !failurePix.isNull();

    const QRect labelBox = textBox(option.font, index.data(Qt::DisplayRole).toString(), 4, true);
    const QRect descBox = textBox(option.font, index.data(QDeviceModel::DescriptionRole).toString(), 0, false);

    // The name line is never lower than the failure icon.
    const int labelHeight = qMax(labelBox.height(), index.data(QDeviceModel::FailureIconSizeRole).toSize().height() - 2);

    Rects r;
    r.connect = QRect(0, 0, connectPix.width() + 2, connectPix.height() + 2);
    r.failure = hasFailure ? QRect(QPoint(0, 0), failurePix.size()) : QRect();
    r.label = QRect(0, 0, labelBox.width() + 2, labelHeight + 2);
    r.description = QRect(0, 0, descBox.width() + 2, descBox.height() + 2);

    // The connection box spans both text lines. With a 32x32 icon (box 34x34), a 20 px name raised
    // to 22 by the 24 px failure size (box 24) and an 18 px description box, the connection box
    // becomes 42 high; the name then starts at x 34 and the description at (34, 24).
    r.connect.setHeight(qMax(r.connect.height(), r.label.height() + r.description.height()));
    r.label.translate(r.connect.width(), 0);
    r.description.translate(r.connect.width(), r.label.height());

    // The failure icon sits right of the connection box, centred on the name line, and pushes only
    // the name to its right. With the name spanning rows 0 to 23, cy is 11 and a 24 px icon gets
    // its top at -1.
    if (hasFailure) {
        const int cy = (r.label.top() + r.label.bottom()) / 2;
        r.failure.moveTop(cy - r.failure.height() / 2);
        r.failure.moveLeft(r.connect.right());
        r.label.moveLeft(r.failure.right());
    }

    // Each pixmap or text is centred in its box for the layout direction. The boxes are built at
    // (0, 0) and moved onto the item only at the end.
    const Qt::LayoutDirection dir = option.direction;
    r.connect = QStyle::alignedRect(dir, Qt::AlignCenter, connectPix.size(), r.connect);
    if (hasFailure)
        r.failure = QStyle::alignedRect(dir, Qt::AlignCenter, failurePix.size(), r.failure);
    r.label = QStyle::alignedRect(dir, Qt::AlignCenter, QSize(labelBox.width(), labelHeight), r.label);
    r.description = QStyle::alignedRect(dir, Qt::AlignCenter, descBox.size(), r.description);

    const QPoint origin = option.rect.topLeft();
    r.connect.translate(origin);
    if (hasFailure)
        r.failure.translate(origin);
    r.label.translate(origin);
    r.description.translate(origin);
    return r;
}

QSize QDescriptionDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    opt.rect = QRect();
    const Rects r = layoutRects(opt, index);
    QRect all = r.connect | r.label | r.description;
    if (!r.failure.isNull())
        all |= r.failure;
    return QSize(all.width(), all.height() + 4);
}

void QDescriptionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    painter->save();
    // The clip keeps the word-wrapped text and the mark inside the row; save() and restore() undo
    // the clip, pen, font and opacity.
    painter->setClipRect(option.rect);
    const Rects r = layoutRects(option, index);

    drawBackground(painter, option, index);

    const QPixmap connectPix =
        decorationPixmap(option, index, QDeviceModel::ConnectIconRole, QDeviceModel::ConnectIconSizeRole);
    const QPixmap failurePix =
        decorationPixmap(option, index, QDeviceModel::FailureIconRole, QDeviceModel::FailureIconSizeRole);
    if (!connectPix.isNull())
        painter->drawPixmap(r.connect.topLeft(), connectPix);
    if (!failurePix.isNull())
        painter->drawPixmap(r.failure.topLeft(), failurePix);

    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
    const QFont saved = painter->font();
    // Uses the same font that textBox() measured the name with, so the drawn name fits its box.
    QFont big(option.font);
    big.setPointSize(big.pointSize() + 4);
    big.setWeight(75);
    painter->setFont(big);
    painter->drawText(r.label, Qt::AlignLeft | Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
    painter->setFont(option.font);
    painter->drawText(r.description, Qt::AlignLeft | Qt::TextWordWrap,
                      index.data(QDeviceModel::DescriptionRole).toString());
    painter->setFont(saved);

    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(0, option.rect.bottom(), option.rect.right() + 1, option.rect.bottom());

    // The mark needs the view's current row, so the delegate must be created with the view as its
    // parent; any other parent only trips the assertion and no mark is drawn.
    auto *view = qobject_cast<QAbstractItemView *>(parent());
    if (!view) {
        GEH_ASSERT(view);
    } else if (view->currentIndex().row() != index.row() && index.data(QDeviceModel::AlarmRole).toBool()) {
        // The 16x16 mark is drawn at half opacity, centred vertically, with its left edge half a
        // row height plus 8 px before the right edge: in a row 46 px high that is 31 px before
        // option.rect.right().
        painter->setOpacity(0.5);
        const QPixmap mark = QPixmap(QStringLiteral(":warning_red.png"))
                                 .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const int height = option.rect.bottom() - option.rect.top() + 1;
        painter->drawPixmap(option.rect.right() - height / 2 - 8,
                            (option.rect.top() + option.rect.bottom()) / 2 - 8, mark);
        painter->setOpacity(1);
    }
    painter->restore();
}
