/*
 * Group-box base: forwards modified() to the parent's setModified slot, enables the labels, sizes
 * wrapped labels and marks widgets the firmware cannot accept.
 */
#include "tavroplus/pages/basegb.h"

#include <QLabel>
#include <QPalette>

BaseGB::BaseGB(QWidget *parent) : QGroupBox(parent)
{
    if (parent)
        connect(this, SIGNAL(modified()), parent, SLOT(setModified()));
}

void BaseGB::setLabelsEnabled(bool enabled)
{
    for (QWidget *w : qAsConst(m_labels))
        w->setEnabled(enabled);
}

void BaseGB::wrapLabel(QLabel *label, const QString &widestLine)
{
    label->setWordWrap(true);
    // The widest line plus both margins and two spare pixels; the height is then what the text
    // needs at that width.
    const int width = label->fontMetrics().horizontalAdvance(widestLine) + 2 * label->margin() + 2;
    label->setMinimumWidth(width);
    label->setMinimumHeight(label->heightForWidth(width));
}

void BaseGB::setModified()
{
    emit modified();
}

void markUnsupported(QWidget *w, bool enabled, bool unsupported)
{
    if (!w)
        return;
    w->setEnabled(enabled && !unsupported);
    QPalette p = w->palette();
    // The colour is set only for the disabled state: red when unsupported, black otherwise.
    p.setColor(QPalette::Disabled, QPalette::WindowText, unsupported ? Qt::red : Qt::black);
    w->setPalette(p);
}
