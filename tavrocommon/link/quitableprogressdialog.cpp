/*
 * Blocks the Escape key and window closing while the dialog is not quitable. When it is quitable,
 * both cancel the progress, as the cancel button would.
 */
#include "tavrocommon/link/quitableprogressdialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

QuitableProgressDialog::QuitableProgressDialog(const QString &labelText, const QString &cancelButtonText, int minimum,
                                               int maximum, QWidget *parent)
    : QProgressDialog(labelText, cancelButtonText, minimum, maximum, parent)
{
}

QuitableProgressDialog::~QuitableProgressDialog() = default;

void QuitableProgressDialog::keyPressEvent(QKeyEvent *e)
{
    if (!m_quitable) {
        // Every key is ignored while not quitable, not just Escape, so the key goes on to the
        // parent widget.
        e->ignore();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        cancel();
        e->accept();
        return;
    }
    QProgressDialog::keyPressEvent(e);
}

void QuitableProgressDialog::closeEvent(QCloseEvent *e)
{
    if (!m_quitable) {
        e->ignore();
        return;
    }
    cancel();
    QProgressDialog::closeEvent(e);
}
