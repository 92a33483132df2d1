#ifndef GUITOOLS_SMARTFUNCTIONS_H
#define GUITOOLS_SMARTFUNCTIONS_H

#include <QSet>
#include <QString>
#include <QVariant>

#include "genTools/trefcode.h"
#include "guiTools/tbaserec.h"

class QAction;
class QToolBar;
class QWidget;

// Tool bar with one icon-only action. With a slot (a SLOT() signature of the
// parent) the action triggers it; without one its button is disabled.
QToolBar *createToolBar(QWidget *parent, const QString &iconFile, const QString &text, const char *slot,
                        QAction **action = nullptr, int iconSize = 16);

// Lets the user choose a code of the type other than the current one; true
// when a valid code was chosen.
bool getRefValue(const QString &title, const QString &label, qint16 refType, tRefCode current,
                 tRefCode &refCode);

// Lets the user choose one of the loader's records, by display name, leaving
// out the excluded ids; true with the chosen record's id. An empty choice is
// reported with the given text ("Нет элементов для выбора" when empty).
bool getBaseRecValue(const QString &title, const QString &label, tBaseRecFilter &loader, QVariant &id,
                     const QString &emptyText = QString(), const QSet<IdKey> &excluded = QSet<IdKey>());

#endif
