#ifndef GUITOOLS_SMARTFUNCTIONS_H
#define GUITOOLS_SMARTFUNCTIONS_H

#include <QString>

class QAction;
class QToolBar;
class QWidget;

// Tool bar with one icon-only action. With a slot (a SLOT() signature of the
// parent) the action triggers it; without one its button is disabled.
QToolBar *createToolBar(QWidget *parent, const QString &iconFile, const QString &text, const char *slot,
                        QAction **action = nullptr, int iconSize = 16);

#endif
