#ifndef TAVROPLUS_PAGES_MIREL25CONTROLBOX_H
#define TAVROPLUS_PAGES_MIREL25CONTROLBOX_H

#include <QGroupBox>

class QLabel;
class QRadioButton;
class StateSnapshot;

// "Управление" of a Mirel 25 drive: open, stop and close buttons, usable
// only while the drive's switch is in mode 8.
class Mirel25ControlBox : public QGroupBox {
    Q_OBJECT
public:
    // The mode in which the drive takes commands over the line.
    static const int ControlMode = 8;

    explicit Mirel25ControlBox(QWidget *parent);

    void update(const StateSnapshot &s);

    // Command of the selected button (first of open, stop, close), 0 when
    // none is selected.
    quint16 selectedCommand() const;

    QRadioButton *openButton() const { return m_open; }
    QRadioButton *stopButton() const { return m_stop; }
    QRadioButton *closeButton() const { return m_close; }
    QLabel *modeHint() const { return m_hint; }
    QLabel *note() const { return m_note; }

private:
    QRadioButton *m_open;
    QRadioButton *m_stop;
    QRadioButton *m_close;
    QLabel *m_hint;
    QLabel *m_note;
};

#endif
