#ifndef TAVROCOMMON_PROGRESSTASK_H
#define TAVROCOMMON_PROGRESSTASK_H

#include <QString>

class MultiStageProgress;

// Keeps at most one single-step progress window alive across event-loop
// turns, for operations that finish in a timer.
class ProgressTask {
public:
    ProgressTask() = default;
    ~ProgressTask();

    void start(const QString &text);
    void stop();
    bool isActive() const { return m_progress != nullptr; }
    MultiStageProgress *progress() const { return m_progress; }

private:
    Q_DISABLE_COPY(ProgressTask)

    MultiStageProgress *m_progress = nullptr;
};

#endif
