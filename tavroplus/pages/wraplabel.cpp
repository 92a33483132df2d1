/*
 * Extends QLabel with word wrap and a size hint that asks for the text's one-line width.
 */
#include "tavroplus/pages/wraplabel.h"

WrapLabel::WrapLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setWordWrap(true);
}

QSize WrapLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int oneLine = fontMetrics().size(Qt::TextShowMnemonic, text()).width() + m.left() + m.right() + 2 * margin();
    // Taking the larger of the two keeps the hint from dropping below QLabel's own.
    const int width = qMax(oneLine, QLabel::sizeHint().width());
    return QSize(width, heightForWidth(width));
}
