#ifndef GUITOOLS_QGUIMESSAGEPRINTER_H
#define GUITOOLS_QGUIMESSAGEPRINTER_H

#include "genTools/errorhandler.h"

// The default printer after start-up: a modal message box in the GUI thread.
// A report from any other thread (one without a printer of its own) never
// builds a widget: it goes to the console and the application log only.
class QGuiMessagePrinter : public geh::QMessagePrinter {
public:
    void print(const QString &title, const QString &text, const QString &details, int type) override;
};

#endif
