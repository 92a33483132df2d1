#include "guiTools/smartfunctions.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>

QToolBar *createToolBar(QWidget *parent, const QString &iconFile, const QString &text, const char *slot,
                        QAction **action, int iconSize)
{
    QToolBar *tb = new QToolBar(parent);
    tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tb->setIconSize(QSize(iconSize, iconSize));
    QAction *a = tb->addAction(QIcon(iconFile), text);
    if (slot)
        QObject::connect(a, SIGNAL(triggered()), parent, slot);
    if (QWidget *button = tb->widgetForAction(a))
        button->setEnabled(slot != nullptr);
    if (action)
        *action = a;
    return tb;
}
