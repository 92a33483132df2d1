/*
 * Shows the steps of one operation as numbered labels, printed through debugOut and, when the
 * constructor made a window, also set on a modal busy dialog. Only the constructor decides whether
 * a window exists; nextStage only changes the text, and stop(), which the destructor also runs,
 * closes and deletes the window.
 */
#include "tavrocommon/link/multistageprogress.h"

#include "genTools/traces.h"
#include "tavrocommon/link/quitableprogressdialog.h"

#include <QApplication>
#include <QThread>

bool MultiStageProgress::inGuiThread()
{
    // qobject_cast yields null for a plain QCoreApplication, so a console program never gets a
    // window.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

MultiStageProgress::MultiStageProgress(bool show, int stageCount, bool cancellable) : m_stageCount(stageCount)
{
    if (!show || !inGuiThread())
        return;
    m_window = new QuitableProgressDialog(QString::fromUtf8("Соединение..."), QString(), 0, 0);
    m_window->setQuitable(true);
    m_window->setWindowTitle(QString::fromUtf8("Подождите, пожалуйста"));
    m_window->setMinimumWidth(300);
    m_window->setCancelButtonText(QString::fromUtf8("&Отмена"));
    m_window->setWindowModality(Qt::ApplicationModal);
    if (!cancellable) {
        m_window->setCancelButton(nullptr);
        m_window->setQuitable(false);
        // XOR flips the close and context-help hints in the current flags rather than just
        // clearing them.
        m_window->setWindowFlags(m_window->windowFlags() ^ (Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    }
    m_window->show();
}

MultiStageProgress::~MultiStageProgress()
{
    stop();
}

void MultiStageProgress::nextStage(const QString &text)
{
    // The counter rises before the label is built, so the first call shows step 1.
    ++m_currentStage;
    m_label = m_stageCount == 1 ? text
                                : QString::fromUtf8("Шаг %1 из %2: %3").arg(m_currentStage).arg(m_stageCount).arg(text);
    if (m_window)
        m_window->setLabelText(m_label);
    debugOut(QStringLiteral("*** MultiStageProgress: %1 ***").arg(m_label));
}

void MultiStageProgress::stop()
{
    if (!m_window)
        return;
    m_window->close();
    delete m_window;
    m_window = nullptr;
    debugOut(QStringLiteral("MultiStageProgress::stop() is done"));
}
