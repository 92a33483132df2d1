#ifndef TAVROCOMMON_DEVCONNECTDLG_H
#define TAVROCOMMON_DEVCONNECTDLG_H

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/link/commsettings.h"

#include "guiTools/basedialog.h"

#include <QList>
#include <QStringList>

class FlexLayout;
class QAction;
class QCheckBox;
class QDevice;
class QLabel;
class QPushButton;
class QSmartComboBox;
class QSmartLineEdit;
class QSmartListBox;
class QSmartSpinBox;
class QSpinBox;
class QToolButton;

// Describes a new device: a demo device of a chosen model, or a real one on
// the direct serial line or a remote line, with protocol, speed and address
// (or factory settings, which leave them for the device to detect). OK
// builds the device and remembers the choices under "Connect/" for the next
// run; the caller takes the device with device() and owns it. The remote
// lines are added, edited and deleted here as well.
//
// Widgets carry their member names as object names ("m_protocol", ...).
class DevConnectDlg : public QBaseDialog {
    Q_OBJECT
public:
    // names: the devices already in the list (null: no name row and no name
    // check); name: the proposed name of the new device.
    DevConnectDlg(const QStringList *names, const QString &name);
    ~DevConnectDlg() override;

    // The devices of the program, so that a remote line they still use is
    // not deleted. Not owned; must outlive the dialog.
    void setDevices(const QList<QDevice *> &devices) { m_devices = devices; }

    QDevice *device() const;

public slots:
    void onOk() override;
    void setVisibility();
    void toggleDetailsState();
    void addLine();
    void editLine();
    void delLine();
    void onPortChanged();
    void updateFirmwareVersion();
    void fillProgramCombo(int currentValue);
    void fillProgramCombo() { fillProgramCombo(tavro::ProgramUnknown); }

private:
    void createLineButton();
    void loadSettings();
    void fillLineCombo();
    CommSettings currentLine() const;
    DevInfo currentModel() const;
    bool isRemoteLine() const;
    void hideDetailRows();
    bool checkDirectLine();
    // The port typed by hand, else the one chosen in the list.
    QString chosenPort() const;
    QStringList lineUsers(const CommSettings &line) const;

    const QStringList *m_names;
    bool m_initializing;
    int m_savedAddress;
    QDevice *m_dev;
    bool m_showDetails;
    FlexLayout *m_layout;
    QList<CommSettings> m_lines;
    QList<QDevice *> m_devices;

    QSmartLineEdit *m_name;
    QSmartComboBox *m_protocol;
    QSmartComboBox *m_demo;
    QSmartListBox *m_ports;
    QSmartLineEdit *m_portPath;
    QWidget *m_portBox;
    QSmartComboBox *m_rate;
    QCheckBox *m_universal;
    QSpinBox *m_ip1;
    QSpinBox *m_ip2;
    QSpinBox *m_mbAddress;
    QSmartComboBox *m_line;
    QToolButton *m_lineButton;
    QLabel *m_lineInfo;
    QLabel *m_warning;
    QAction *m_addAction;
    QAction *m_editAction;
    QAction *m_delAction;
    QPushButton *m_detailsButton;
    QSmartComboBox *m_devType;
    QSmartSpinBox *m_firmware;
    QSmartComboBox *m_program;
    QCheckBox *m_battery;
};

#endif
