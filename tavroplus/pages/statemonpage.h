#ifndef TAVROPLUS_PAGES_STATEMONPAGE_H
#define TAVROPLUS_PAGES_STATEMONPAGE_H

#include "tavroplus/pages/hardjob.h"
#include "tavroplus/pages/propertypage.h"

#include "tavrocommon/statelog/statelog.h"

#include <QList>

class DriveStateBox;
class Mirel120Box;
class Mirel25ControlBox;
class Mirel25ParamsBox;
class PowerBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMutex;
class QPushButton;
class QSpinBox;
class StateMonitor;
class StatePlot;
class StdStateBox;

// "Состояние": the live view of one device. A monitor thread of its own
// polls the device's current state at the chosen interval; the page copies
// the monitor's log whenever it reports and shows the newest sample in the
// boxes of the device's model, the fault indicator, and the recent history
// as a chart. A hidden page only follows its load state.
//
// Commands to the drive, the failure list and the input dialogs wait with
// the event loop running: each runs as a hard job, so that a device
// deactivated meanwhile keeps its page until the job has returned.
class StateMonPage : public PropertyPage {
    Q_OBJECT
public:
    StateMonPage(QDevice *d, QWidget *parent);
    ~StateMonPage() override;

    // Stops the monitor (without waiting) and accepts no new job.
    void sendStopCommand() override;
    void waitForStop() override;
    // The monitor thread has ended and no job runs.
    bool isStopped() override;
    void onActivated() override;

    // The device is none of Mirel 25, 120, 235 and 245 (it gets "Контуры").
    bool isStd() const;
    bool isMirel25() const;
    bool isMirel120() const;

    // Serialises starting and stopping the monitors of all state pages; only
    // ever tried, never waited for.
    static QMutex *startStopLock();

    // Sends a drive command (code to parameter 159, argument to 158); on
    // success asks the monitor for an immediate read. A failure is reported
    // as "Не удалось выполнить команду". Runs as a hard job.
    bool execMirelCmd(quint16 code, quint16 argument);

    StateMonitor *monitor() const { return m_monitor; }
    const StateLog &pageLog() const { return m_log; }
    HardJob &hardJob() { return m_job; }
    QComboBox *graphCombo() const { return m_graphCombo; }
    QSpinBox *intervalSpin() const { return m_intervalSpin; }
    QPushButton *startButton() const { return m_startButton; }
    QCheckBox *legendCheck() const { return m_legendCheck; }
    StatePlot *plot() const { return m_plot; }
    QGroupBox *faultBox() const { return m_faultBox; }
    QPushButton *statusButton() const { return m_statusButton; }
    QString statusIconName() const { return m_statusIconName; }
    StdStateBox *stdBox() const { return m_stdBox; }
    Mirel25ParamsBox *mirel25Box() const { return m_mirel25Box; }
    Mirel25ControlBox *controlBox() const { return m_controlBox; }
    Mirel120Box *mirel120Box() const { return m_mirel120Box; }
    DriveStateBox *driveBox() const { return m_driveBox; }
    PowerBox *powerBox() const { return m_powerBox; }
    // The device box of the model ("Контуры", "Параметры", "Текущие
    // значения"), null for Mirel 235 and 245.
    QGroupBox *deviceBox() const { return m_deviceBox; }
    const QList<QLabel *> &valueLabels() const { return m_valueLabels; }

public slots:
    void updatePage(bool force);
    void updatePage();
    void onStart();
    void drawCurves();
    void onLegendVisibilityChanged();
    void drawStatus();
    void showErrors();
    void showPowerState();
    void changeInterval();
    void changeControlPeriod();
    void changeTemperature();
    void onMode();
    void refresh();
    // A control button was toggled: the newly selected button's command is
    // sent once, on the button that became checked.
    void doControl(bool checked);

private:
    void createPlot();
    void createStdBox();
    void createMirel25Box();
    void createMirel120Box();
    void createPowerBox();
    void createDriveBox();
    void setValueLabelFonts();
    void updateStdBox();
    void updateMirel25Box();
    void updateMirel120Box();
    void updateDriveBox();
    void updatePowerSupplyBox();
    void startMonitor();
    // Button icon and text, and the control box, by whether the monitor runs.
    void showMonitorState();

    StateMonitor *m_monitor;
    StateLog m_log;
    HardJob m_job;
    QComboBox *m_graphCombo;
    QSpinBox *m_intervalSpin;
    QPushButton *m_startButton;
    QCheckBox *m_legendCheck;
    StatePlot *m_plot = nullptr;
    QGroupBox *m_faultBox;
    QPushButton *m_statusButton;
    QString m_statusIconName;
    QGroupBox *m_deviceBox = nullptr;
    StdStateBox *m_stdBox = nullptr;
    Mirel25ParamsBox *m_mirel25Box = nullptr;
    Mirel25ControlBox *m_controlBox = nullptr;
    Mirel120Box *m_mirel120Box = nullptr;
    DriveStateBox *m_driveBox = nullptr;
    PowerBox *m_powerBox = nullptr;
    QList<QLabel *> m_valueLabels;
};

#endif
