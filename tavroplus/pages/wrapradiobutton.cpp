/*
 * Draws a radio button with a wrapping label. The style paints the indicator, and the text is
 * measured and drawn beside it with the same word-wrap flags. All sizes come from textSize for the
 * width left after indicatorExtent, so heightForWidth, minimumSizeHint and paintEvent agree on
 * where the lines break.
 */
#include "tavroplus/pages/wrapradiobutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// Measuring and drawing share these flags; if they differed, the painted lines could break at
// other places than the sizes were computed for.
const int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

} // namespace

WrapRadioButton::WrapRadioButton(const QString &text, QWidget *parent) : QRadioButton(text, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrapRadioButton::indicatorExtent() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &opt, this) +
           style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &opt, this);
}

QSize WrapRadioButton::textSize(int width) const
{
    // A box 1 << 20 pixels tall leaves the height unbounded, so only the width decides the
    // wrapping; a zero or negative width is raised to 1.
    const QRect r = fontMetrics().boundingRect(QRect(0, 0, qMax(1, width), 1 << 20), kTextFlags, text());
    return r.size();
}

QSize WrapRadioButton::sizeHint() const
{
    // One line when there is room, as a plain radio button.
    return QRadioButton::sizeHint();
}

QSize WrapRadioButton::minimumSizeHint() const
{
    int longest = 0;
    // Words are split on spaces only, so no word is ever broken, and the longest one sets the
    // minimum width.
    for (const QString &word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longest = qMax(longest, fontMetrics().horizontalAdvance(word));
    const int width = indicatorExtent() + longest + 2;
    return QSize(width, heightForWidth(width));
}

int WrapRadioButton::heightForWidth(int width) const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &opt, this);
    // The result is the taller of the indicator and the wrapped text, plus 2 pixels.
    return qMax(indicator, textSize(width - indicatorExtent()).height()) + 2;
}

void WrapRadioButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString label = opt.text;
    // The label is cleared from the option so that the style draws only the indicator; the wrapped
    // text is drawn separately below.
    opt.text.clear();
    // The indicator at the top of the first line, the text beside it.
    const int lineHeight = fontMetrics().height();
    const int indicatorHeight = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &opt, this);
    const QRect textRect = rect().adjusted(indicatorExtent(), 0, 0, 0);
    const QSize used = textSize(textRect.width());
    // The text block is centred vertically in the button's height.
    const int top = textRect.top() + (textRect.height() - used.height()) / 2;
    QStyleOptionButton indicator = opt;
    // The indicator sits at the left edge, centred on the first text line rather than on the whole
    // block.
    indicator.rect = QRect(0, top + qMax(0, (lineHeight - indicatorHeight) / 2),
                           style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &opt, this), indicatorHeight);
    p.drawPrimitive(QStyle::PE_IndicatorRadioButton, indicator);
    const QRect textArea(textRect.left(), top, textRect.width(), used.height());
    style()->drawItemText(&p, textArea, kTextFlags, opt.palette, isEnabled(), label, QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame follows the text, widened by one pixel on each side and clipped to the
        // widget.
        focus.rect = textArea.adjusted(-1, 0, 1, 0).intersected(rect());
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrapRadioButton::hitButton(const QPoint &pos) const
{
    // Any point of the widget, the text included, counts as a hit.
    return rect().contains(pos);
}
