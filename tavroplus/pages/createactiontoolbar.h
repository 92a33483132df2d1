#ifndef TAVROPLUS_PAGES_CREATEACTIONTOOLBAR_H
#define TAVROPLUS_PAGES_CREATEACTIONTOOLBAR_H

#include <Qt>

class QAction;
class QString;
class QToolBar;
class QWidget;

// A tool bar (icons only, 20 x 20) with one action of that icon and text. The
// action calls the slot on the parent when a slot is given; without a slot
// its button is disabled. The action is stored in *action when asked.
QToolBar *createActionToolBar(QWidget *parent, const QString &icon, const QString &text, const char *slot,
                              QAction **action, Qt::ToolButtonStyle style);

#endif
