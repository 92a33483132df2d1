#ifndef TAVROCOMMON_DIALDLG_H
#define TAVROCOMMON_DIALDLG_H

#include "guiTools/basedialog.h"

class MdmPort;
class QLabel;
class QPushButton;
class QRadioButton;
class QSmartLineEdit;
class QSmartTextEdit;

// Terminal of a modem line's serial port: the user types AT commands and
// watches the modem dialogue, then declares the line connected. The dialog
// shows the lines of the port's modem log while it lives.
class DialDlg : public QBaseDialog {
    Q_OBJECT
public:
    // The port is not owned and must outlive the dialog.
    explicit DialDlg(MdmPort *port, QWidget *parent = nullptr);
    ~DialDlg() override;

    QSmartLineEdit *commandField() const { return m_command; }
    QSmartTextEdit *logPane() const { return m_log; }
    QRadioButton *manualButton() const { return m_manual; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *connectButton() const { return m_connect; }

    // QDialog::done(int) stays reachable beside the slot below.
    using QBaseDialog::done;

public slots:
    void send();
    // Declares the line connected and closes the dialog as accepted.
    void done();
    void updateControls();

protected:
    bool event(QEvent *e) override;

private:
    MdmPort *m_port;
    QRadioButton *m_manual;
    QSmartLineEdit *m_command;
    QLabel *m_commandLabel;
    QSmartTextEdit *m_log;
    QPushButton *m_send;
    QPushButton *m_connect;
    QPushButton *m_cancel;
};

#endif
