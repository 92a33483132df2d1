/*
 * Makes the data-area stack report the size of its current page plus its own contents margins, and
 * announce new geometry on each page switch so the enclosing layout asks again. With no page
 * shown, sizeHint and minimumSizeHint return just the frame and heightForWidth returns -1.
 */
#include "tavroplus/pages/pagestack.h"

PageStack::PageStack(QWidget *parent) : QStackedWidget(parent)
{
    // updateGeometry makes the parent layout re-query the hints; without it, the previous page's
    // size would stay in force.
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

QSize PageStack::frameExtent() const
{
    // Width and height taken by the contents margins, added to every page size reported below.
    const QMargins m = contentsMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize PageStack::sizeHint() const
{
    const QWidget *page = currentWidget();
    if (!page)
        return frameExtent();
    // The page hint is clamped to the page's own limits, e.g. hint 300x200 with minimum size 0x250
    // gives 300x250 before the frame is added.
    return page->sizeHint().expandedTo(page->minimumSize()).boundedTo(page->maximumSize()) + frameExtent();
}

QSize PageStack::minimumSizeHint() const
{
    const QWidget *page = currentWidget();
    if (!page)
        return frameExtent();
    // The minimum a layout grants the page: a policy that may not shrink
    // keeps the size hint, one that ignores the hints gets nothing, and an
    // explicit minimum size wins.
    const QSizePolicy policy = page->sizePolicy();
    const QSize hint = page->sizeHint();
    const QSize minHint = page->minimumSizeHint();
    QSize s(0, 0);
    if (policy.horizontalPolicy() != QSizePolicy::Ignored)
        s.setWidth(policy.horizontalPolicy() & QSizePolicy::ShrinkFlag ? minHint.width()
                                                                        : qMax(hint.width(), minHint.width()));
    if (policy.verticalPolicy() != QSizePolicy::Ignored)
        s.setHeight(policy.verticalPolicy() & QSizePolicy::ShrinkFlag ? minHint.height()
                                                                       : qMax(hint.height(), minHint.height()));
    // E.g. a Preferred page (shrinkable) with minimumSizeHint 120x80 yields 120x80; a Fixed page
    // with hint 200x100 yields 200x100.
    s = s.boundedTo(page->maximumSize());
    const QSize set = page->minimumSize();
    if (set.width() > 0)
        s.setWidth(set.width());
    if (set.height() > 0)
        s.setHeight(set.height());
    return s.expandedTo(QSize(0, 0)) + frameExtent();
}

int PageStack::heightForWidth(int width) const
{
    const QWidget *page = currentWidget();
    if (!page || !page->hasHeightForWidth())
        return -1;
    const QSize frame = frameExtent();
    // The page is asked with the width minus the margins, and the margins' height is added back to
    // its answer.
    return page->heightForWidth(width - frame.width()) + frame.height();
}
