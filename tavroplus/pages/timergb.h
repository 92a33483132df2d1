#ifndef TAVROPLUS_PAGES_TIMERGB_H
#define TAVROPLUS_PAGES_TIMERGB_H

#include "tavrocommon/device/pgtime.h"

#include <QGroupBox>

class HardJob;
class QDateTimeEdit;
class QDevice;
class QLabel;
class QPushButton;

// The device clock against the PC clock: the device time follows its last
// read (refreshed every 100 ms without asking the device), a status tells
// how far the two are apart, and the clock can be set to a chosen time or
// to the PC's.
class TimerGB : public QGroupBox {
    Q_OBJECT
public:
    enum ClockState {
        NotRead = 0,      // no successful read yet
        InvalidTime = 1,  // the device holds no valid date and time
        WrongWeekday = 2, // the device's day of the week does not fit its date
        FarOff = 3,       // 600 s or more apart
        Off = 4,          // 60 s to 599 s apart
        InTime = 5        // 59 s or less apart
    };

    TimerGB(QDevice *d, HardJob &job, QWidget *parent);

    // The state of a device clock whose current time is deviceNow and whose
    // day of the week is off by weekdayOffset days, against the PC's pcNow.
    static int stateOf(const QDateTime &deviceNow, int weekdayOffset, const QDateTime &pcNow);
    // The status text of states 3 and 4 for a device that is diffSeconds
    // ahead of the PC (behind when negative).
    static QString differenceText(qint64 diffSeconds);
    // The name of the day of the week, Monday first (1 .. 7).
    static QString weekdayName(int dayOfWeek);

    // Writes the time to the device clock. Reads and writes do nothing while
    // another exchange of the page runs (the event loop runs meanwhile).
    void write(const QDateTime &time);
    // Recomputes the clock state from the last read.
    void clockState();

    int state() const { return m_state; }
    bool isModified() const { return m_modified; }
    bool isRefreshing() const { return m_timerId != 0; }
    // The device's current time: the time read plus what has elapsed since.
    QDateTime deviceNow() const;

    QDateTimeEdit *deviceEdit() const { return m_deviceEdit; }
    QDateTimeEdit *pcEdit() const { return m_pcEdit; }
    QLabel *statusText() const { return m_statusText; }
    QLabel *statusIcon() const { return m_statusIcon; }
    QLabel *deviceWeekday() const { return m_deviceWeekday; }
    QLabel *pcWeekday() const { return m_pcWeekday; }
    QPushButton *applyButton() const { return m_applyButton; }
    QPushButton *reloadButton() const { return m_reloadButton; }
    QPushButton *syncButton() const { return m_syncButton; }

public slots:
    void apply();
    void reset();
    void reload();
    void updateControls();
    void setModified(bool on);
    void setModified();

protected:
    void timerEvent(QTimerEvent *e) override;

private:
    void stopRefresh();
    void startRefresh();
    void report(const QString &text);

    QDevice *m_device;
    HardJob &m_job;
    PGTime m_clock;
    int m_state = NotRead;
    int m_timerId = 0;
    bool m_modified = false;
    QDateTimeEdit *m_deviceEdit;
    QDateTimeEdit *m_pcEdit;
    QLabel *m_deviceWeekday;
    QLabel *m_pcWeekday;
    QLabel *m_statusIcon;
    QLabel *m_statusText;
    QPushButton *m_applyButton;
    QPushButton *m_reloadButton;
    QPushButton *m_syncButton;
};

#endif
