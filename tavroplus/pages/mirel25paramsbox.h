#ifndef TAVROPLUS_PAGES_MIREL25PARAMSBOX_H
#define TAVROPLUS_PAGES_MIREL25PARAMSBOX_H

#include <QGroupBox>
#include <QList>

class QAction;
class QLabel;
class StateSnapshot;

// "Параметры" of a Mirel 25 drive: its operating mode, set temperature,
// control period and valve state, with edit actions for the two settings
// that the drive takes over the line in mode 9.
class Mirel25ParamsBox : public QGroupBox {
    Q_OBJECT
public:
    // The mode in which the set temperature and period may be changed.
    static const int EditMode = 9;

    explicit Mirel25ParamsBox(QWidget *parent);

    void update(const StateSnapshot &s);

    QAction *temperatureAction() const { return m_temperatureAction; }
    QAction *periodAction() const { return m_periodAction; }
    QList<QLabel *> valueLabels() const { return {m_mode, m_temperature, m_period, m_state}; }
    QLabel *modeLabel() const { return m_mode; }
    QLabel *temperatureLabel() const { return m_temperature; }
    QLabel *periodLabel() const { return m_period; }
    QLabel *stateLabel() const { return m_state; }

signals:
    void changeTemperature();
    void changeControlPeriod();

private slots:
    void onTemperature() { emit changeTemperature(); }
    void onPeriod() { emit changeControlPeriod(); }

private:
    QLabel *m_mode;
    QLabel *m_temperature;
    QLabel *m_period;
    QLabel *m_state;
    QAction *m_temperatureAction = nullptr;
    QAction *m_periodAction = nullptr;
};

#endif
