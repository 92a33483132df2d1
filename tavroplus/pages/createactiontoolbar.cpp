/*
 * Builds a one-action tool bar for a parent widget.
 */
#include "tavroplus/pages/createactiontoolbar.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>
#include <QToolButton>

QToolBar *createActionToolBar(QWidget *parent, const QString &icon, const QString &text, const char *slot,
                              QAction **action, Qt::ToolButtonStyle style)
{
    auto *bar = new QToolBar(parent);
    // The bar itself shows icons only; the requested style is applied below to the action's own
    // button.
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(20, 20));
    QAction *a = bar->addAction(QIcon(icon), text);
    if (slot)
        QObject::connect(a, SIGNAL(triggered()), parent, slot);
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a))) {
        button->setEnabled(slot != nullptr);
        button->setToolButtonStyle(style);
    }
    if (action)
        *action = a;
    return bar;
}
