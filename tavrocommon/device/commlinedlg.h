#ifndef TAVROCOMMON_COMMLINEDLG_H
#define TAVROCOMMON_COMMLINEDLG_H

#include "tavrocommon/link/commsettings.h"

#include "guiTools/basedialog.h"

class QGroupBox;
class QLabel;
class QSmartComboBox;
class QSmartLineEdit;
class QSmartSpinBox;
class QSmartTextEdit;

// Adds a remote line (a dial-up modem line or a TCP line) or edits one. OK
// checks the fields, refuses a name that another line already has (letter
// case ignored), writes the line's connection file and closes as accepted;
// settings() then holds the record that was saved. When the file cannot be
// written the error is shown and the dialog stays open with its input.
class CommLineDlg : public QBaseDialog {
    Q_OBJECT
public:
    // Without a record: a new line, saved to the first free connection file.
    explicit CommLineDlg(const CommSettings *record = nullptr);

    CommSettings settings() const { return m_record; }

    // The inputs, for the owner's tests.
    QSmartLineEdit *nameField() const { return m_name; }
    QSmartComboBox *typeList() const { return m_type; }
    QSmartTextEdit *initField() const { return m_initStr; }
    QSmartLineEdit *phoneField() const { return m_phone; }
    QSmartLineEdit *addressField() const { return m_address; }
    QSmartSpinBox *portBox() const { return m_port; }
    QSmartComboBox *rateList() const { return m_rate; }
    QSmartComboBox *dataBitsList() const { return m_dataBits; }
    QSmartComboBox *parityList() const { return m_parity; }
    QSmartComboBox *stopBitsList() const { return m_stopBits; }
    QGroupBox *localGroup() const { return m_localGroup; }

public slots:
    void onOk() override;
    void updateControls();

private:
    int currentType() const;
    bool nameTaken(const QString &name) const;

    bool m_isNew;
    CommSettings m_record;
    QSmartLineEdit *m_name;
    QSmartComboBox *m_type;
    QSmartTextEdit *m_initStr;
    QSmartLineEdit *m_phone;
    QSmartLineEdit *m_address;
    QSmartSpinBox *m_port;
    QSmartComboBox *m_rate;
    QSmartComboBox *m_dataBits;
    QSmartComboBox *m_parity;
    QSmartComboBox *m_stopBits;
    QLabel *m_initLabel;
    QLabel *m_phoneLabel;
    QLabel *m_addressLabel;
    QLabel *m_portLabel;
    QGroupBox *m_localGroup;
};

#endif
