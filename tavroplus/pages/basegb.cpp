#include "tavroplus/pages/basegb.h"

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
    p.setColor(QPalette::Disabled, QPalette::WindowText, unsupported ? Qt::red : Qt::black);
    w->setPalette(p);
}
