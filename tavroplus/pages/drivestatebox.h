#ifndef TAVROPLUS_PAGES_DRIVESTATEBOX_H
#define TAVROPLUS_PAGES_DRIVESTATEBOX_H

#include <QGroupBox>
#include <QList>

class QLabel;
class StateSnapshot;

// "ЭИМ": the drive's position and its hours switched on and in motion.
class DriveStateBox : public QGroupBox {
    Q_OBJECT
public:
    explicit DriveStateBox(QWidget *parent);

    void update(const StateSnapshot &s);

    QList<QLabel *> valueLabels() const { return {m_position, m_onTime, m_movingTime}; }

private:
    QLabel *m_position;
    QLabel *m_onTime;
    QLabel *m_movingTime;
};

#endif
