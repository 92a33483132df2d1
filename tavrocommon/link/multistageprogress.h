#ifndef TAVROCOMMON_MULTISTAGEPROGRESS_H
#define TAVROCOMMON_MULTISTAGEPROGRESS_H

#include <QString>

class QuitableProgressDialog;

// Step-wise progress of a long operation: "Шаг 2 из 3: text" on the console
// and, when created in the GUI thread and asked to, in a small modal window
// with a busy indicator. Created in a worker thread it never touches
// widgets, so the same code serves both.
class MultiStageProgress {
public:
    MultiStageProgress(bool show, int stageCount, bool cancellable);
    ~MultiStageProgress();

    void nextStage(const QString &text);
    // Closes and deletes the window; harmless without one or when repeated.
    void stop();

    QuitableProgressDialog *window() const { return m_window; }
    int stageCount() const { return m_stageCount; }
    int currentStage() const { return m_currentStage; }
    QString label() const { return m_label; }

    // The calling thread is the application's GUI thread, with widgets.
    static bool inGuiThread();

private:
    Q_DISABLE_COPY(MultiStageProgress)

    QuitableProgressDialog *m_window = nullptr;
    int m_stageCount;
    int m_currentStage = 0;
    QString m_label;
};

#endif
