#include "guiTools/qguimessageprinter.h"

#include "guiTools/modalboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

namespace {

QMessageBox::Icon iconFor(int type)
{
    switch (type) {
    case geh::ASSERT:
    case geh::ERROR: return QMessageBox::Critical;
    case geh::WARNING: return QMessageBox::Warning;
    default: return QMessageBox::Information;
    }
}

bool inGuiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return qobject_cast<QApplication *>(app) && app->thread() == QThread::currentThread();
}

} // namespace

void QGuiMessagePrinter::print(const QString &title, const QString &text, const QString &details, int type)
{
    const bool hidden = isHidden(text);
    QMessagePrinter::print(hidden ? title + QStringLiteral(" (hidden)") : title, text, details, type);
    if (hidden)
        return;
    if (!inGuiThread()) {
        // Widgets belong to the GUI thread; the console copy above and this
        // record are what is left of the report.
        geh::ErrorHandler::instance()->writeToLog(GEH_CONTEXT, type, title, text + details);
        return;
    }
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    {
        // Above the window the report comes from; the box may go away with
        // that window while it is open.
        QPointer<QMessageBox> box =
            new QMessageBox(iconFor(type), title, text, QMessageBox::Close, ModalBoxes::owner(nullptr));
        box->setDetailedText(details);
        box->setDefaultButton(QMessageBox::Close);
        box->setEscapeButton(QMessageBox::Close);
        geh::NestedReportsAllowed allow; // handlers run by the box may report too
        box->exec();
        delete box;
    }
    QApplication::restoreOverrideCursor();
}
