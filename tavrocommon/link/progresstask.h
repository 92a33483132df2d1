#ifndef TAVROCOMMON_PROGRESSTASK_H
#define TAVROCOMMON_PROGRESSTASK_H

#include <QPointer>
#include <QString>
#include <QTimer>

class MultiStageProgress;

// Keeps at most one single-step progress window alive across event-loop
// turns, for operations that finish in a timer.
class ProgressTask {
public:
    ProgressTask() = default;
    ~ProgressTask();

    void start(const QString &text);
    // The same, plus a 10 ms timer owned by the receiver whose timeout calls
    // the slot until stop().
    void start(const QString &text, QObject *receiver, const char *slot);
    void stop();
    bool isActive() const { return m_progress != nullptr; }
    MultiStageProgress *progress() const { return m_progress; }

private:
    Q_DISABLE_COPY(ProgressTask)

    MultiStageProgress *m_progress = nullptr;
    QPointer<QTimer> m_timer; // owned by the receiver
};

#endif
