#ifndef TAVROCOMMON_PORTTHREADMOVER_H
#define TAVROCOMMON_PORTTHREADMOVER_H

#include <QObject>

class QThread;

// Moves objects between threads on behalf of threads that do not own them.
// An object can only be pushed away by the thread it lives in; ports live in
// the application's thread between exchanges, so a worker that takes a port
// has this object, which lives in the application's thread, move it.
class PortThreadMover : public QObject {
    Q_OBJECT
public:
    // Created on first use and moved to the application's thread.
    static PortThreadMover *instance();

public slots:
    void moveObjectToThread(QObject *o, QThread *t);

private:
    PortThreadMover() = default;
};

#endif
