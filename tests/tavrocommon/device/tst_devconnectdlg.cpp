// The device dialog with temporary settings and connections folder.

#include "tavrocommon/device/commlinedlg.h"
#include "tavrocommon/device/devconnectdlg.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/portregistry.h"

#include "guiTools/smallclasses.h"
#include "guiTools/smartlineedit.h"

#include "fixtures/fakemodem.h"
#include "fixtures/mbsimline.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "fixtures/tempsettings.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString kPty = QStringLiteral("/dev/pts/77");

// The dialog with its inputs found by their member names.
struct Dlg {
    // The names pointer and the initial name go straight to the DevConnectDlg constructor. The
    // default null list is what duplicateNames uses to get a dialog with no name row.
    explicit Dlg(const QStringList *names = nullptr, const QString &name = QString())
        : d(new DevConnectDlg(names, name))
    {
    }
    // Finds a child of the dialog by object name and type. W defaults to QWidget, so callers that
    // only need visibility can leave the type out.
    template <typename W = QWidget> W *w(const char *name) const
    {
        W *found = d->findChild<W *>(QLatin1String(name));
        // A missing child ends the whole run through qFatal instead of handing back null. A
        // renamed member then shows up at once, not as a crash further down a test.
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    QSmartComboBox *combo(const char *name) const { return w<QSmartComboBox>(name); }
    QSpinBox *spin(const char *name) const { return w<QSpinBox>(name); }
    QCheckBox *check(const char *name) const { return w<QCheckBox>(name); }
    // findChild searches every QObject child, not only widgets, so the toolbar actions are found
    // the same way as the inputs.
    QAction *action(const char *name) const { return w<QAction>(name); }
    // Uses isHidden rather than isVisible because the dialog is never shown on screen. isVisible
    // would be false for every child, while isHidden reports only rows the dialog itself hid.
    bool shown(const char *name) const { return !w(name)->isHidden(); }
    // The visibility of several rows, in the order given.
    QList<bool> rows(std::initializer_list<const char *> names) const
    {
        QList<bool> l;
        // The result keeps the order of the names given, so a comparison with a QList<bool>
        // literal lines up position by position.
        for (const char *n : names)
            l << shown(n);
        return l;
    }
    void setPath(const QString &path) const
    {
        QSmartLineEdit *e = w<QSmartLineEdit>("m_portPath");
        e->setValue(path);
        // The signal is raised by hand, as finishing typing would raise it, so the dialog reacts
        // to the path as it does after user input. openPortSelectsItsLine depends on this reaction
        // to switch the line.
        emit e->editingFinished();
    }
    // Lets tests call dlg->onOk() and the like directly while the wrapper keeps ownership.
    DevConnectDlg *operator->() const { return d.get(); }

    // Owning the dialog here deletes it when the Dlg goes out of scope, so no dialog outlives its
    // test.
    std::unique_ptr<DevConnectDlg> d;
};

// Builds a remote line. TCP gets a host and port; any other type gets a phone number and default
// serial settings. The name is what the line combo shows and selects by.
CommSettings line(int type, const QString &name)
{
    CommSettings c;
    c.type = type;
    c.name = name;
    if (type == CommSettings::Tcp) {
        c.hostAddress = QStringLiteral("10.1.1.1");
        c.tcpPort = 502;
    } else {
        c.number = QStringLiteral("5551234");
        c.serial = SerialSettings::defaults();
    }
    return c;
}

QVariant stored(const char *key)
{
    // Reads the value back from the temporary settings, so checks see what the dialog actually
    // wrote. A key never written comes back as an invalid QVariant, which the refused-name tests
    // check for.
    return TempSettings::reread(QLatin1String(key));
}

} // namespace

// Each test gets fresh temporary settings and a fresh recorder from init. cleanup fails any test
// that let an assertion reach the recorder, then drops both, so nothing stored carries over to the
// next test.
class TestDevConnectDlg : public QObject {
    Q_OBJECT

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<RecordingPrinter> m_rec;
    PortTestDir m_dir; // the port logs of the open-port case

private slots:
    // A failing QVERIFY in initTestCase stops the whole test case, so no test runs outside the
    // port test folder.
    void initTestCase() { QVERIFY(m_dir.enter()); }
    void init()
    {
        // Settings are replaced before the recorder, and cleanup releases them in the reverse
        // order.
        m_settings.reset(new TempSettings);
        m_rec.reset(new RecordingPrinter);
    }
    void cleanup()
    {
        // Checked before the recorder is dropped, since its count goes with it.
        QCOMPARE(m_rec->asserts(), 0);
        m_rec.reset();
        m_settings.reset();
    }

    // Nothing stored: a real device on the direct line (not yet chosen) with
    // the detail rows at Orvex, 9600 fixed, identifier 0:1. Modbus swaps the
    // identifier rows for the address 239 and frees the speed.
    void firstRunAndProtocolSwitch()
    {
        // An empty list still gives the dialog a name row, unlike the null list in duplicateNames.
        const QStringList names;
        Dlg dlg(&names, QStringLiteral("Устройство 1"));
        QCOMPARE(dlg.combo("m_demo")->currentText(), QStringLiteral("Нет"));
        QCOMPARE(dlg.combo("m_line")->currentIndex(), -1);
        QListWidget *ports = dlg.w<QListWidget>("m_ports");
        // The machine may have no ports, so row 0 is expected only when the list has at least one
        // entry.
        QCOMPARE(ports->currentRow(), ports->count() ? 0 : -1);
        QCOMPARE(dlg.combo("m_protocol")->currentText(), QStringLiteral("Orvex (RS-232)"));
        QCOMPARE(dlg.combo("m_rate")->currentData().toInt(), 9600);
        QVERIFY(!dlg.combo("m_rate")->isEnabled());
        QCOMPARE(dlg.spin("m_ip1")->value(), 0);
        QCOMPARE(dlg.spin("m_ip2")->value(), 1);
        // Order matters here. For Orvex the identifier rows m_ip1 and m_ip2 are shown; for Modbus
        // they give way to m_universal and m_mbAddress, and m_warning stays hidden in both.
        const auto detail = {"m_protocol", "m_rate", "m_ip1", "m_ip2", "m_universal", "m_mbAddress", "m_warning"};
        QCOMPARE(dlg.rows(detail), (QList<bool>{true, true, true, true, false, false, false}));
        QCOMPARE(dlg.rows({"m_devType", "m_firmware", "m_program", "m_battery", "m_lineInfo"}),
                 (QList<bool>{false, false, false, false, false}));
        QCOMPARE(dlg.w<QPushButton>("m_detailsButton")->text(), QStringLiteral("Использовать заводские уставки..."));
        QVERIFY(!dlg.w<QPushButton>("m_detailsButton")->autoDefault());
        QVERIFY(saveScreenshot(dlg.d.get(), QStringLiteral("devconnectdlg_orvex")));

        // Data 2 is the protocol that the later tests also store under Connect/Protocol to open on
        // Modbus.
        dlg.combo("m_protocol")->setCurrentData(2);
        QCOMPARE(dlg.rows(detail), (QList<bool>{true, true, false, false, true, true, false}));
        QCOMPARE(dlg.spin("m_mbAddress")->value(), 239);
        QVERIFY(dlg.combo("m_rate")->isEnabled());
        QVERIFY(saveScreenshot(dlg.d.get(), QStringLiteral("devconnectdlg_modbus")));
    }

    // Universal address on and off: 17 -> 253 -> 17; a dialog that starts
    // at 253 falls back to 239.
    void universalAddress()
    {
        // Stored before the Dlg is built, so the dialog opens with the address row already
        // showing.
        TempSettings::store(QStringLiteral("Connect/Protocol"), 2);
        {
            Dlg dlg;
            QSpinBox *address = dlg.spin("m_mbAddress");
            address->setValue(17);
            // Checking universal puts 253 in place of the typed 17 and locks the box. Unchecking
            // restores the 17 the box held.
            dlg.check("m_universal")->setChecked(true);
            QCOMPARE(address->value(), 253);
            QVERIFY(!address->isEnabled());
            QVERIFY(dlg.shown("m_warning"));
            QVERIFY(saveScreenshot(dlg.d.get(), QStringLiteral("devconnectdlg_universal")));
            dlg.check("m_universal")->setChecked(false);
            QCOMPARE(address->value(), 17);
            QVERIFY(address->isEnabled());
            QVERIFY(!dlg.shown("m_warning"));
        }
        // A stored 253 makes the dialog start with universal checked. There is no earlier address
        // to go back to, so unchecking gives 239, the same value firstRunAndProtocolSwitch sees
        // after switching to Modbus.
        TempSettings::store(QStringLiteral("Connect/Address"), 253);
        Dlg dlg;
        QVERIFY(dlg.check("m_universal")->isChecked());
        QCOMPARE(dlg.spin("m_mbAddress")->value(), 253);
        dlg.check("m_universal")->setChecked(false);
        QCOMPARE(dlg.spin("m_mbAddress")->value(), 239);
    }

    // A Modbus device on a typed serial path: the device and the stored choices.
    void realDeviceOnTypedPort()
    {
        // The recorded box requests must stay empty, so OK goes through with no message at all.
        ModalRecorder boxes;
        const QStringList names{QStringLiteral("Котельная")};
        Dlg dlg(&names, QStringLiteral("ЦТП-2"));
        dlg.combo("m_protocol")->setCurrentData(2);
        dlg.spin("m_mbAddress")->setValue(17);
        dlg.combo("m_rate")->setCurrentData(19200);
        dlg.setPath(kPty);
        // onOk is called directly instead of through exec, so result() is read without a running
        // modal loop.
        dlg->onOk();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QVERIFY(boxes.requests.isEmpty());
        // The test deletes the device it gets from device().
        std::unique_ptr<QDevice> dev(dlg->device());
        QVERIFY(!dev->isDemo());
        QCOMPARE(dev->name(), QStringLiteral("ЦТП-2"));
        QCOMPARE(dev->protocol(), 2);
        QCOMPARE(dev->address(), DevAddress(true, 17));
        QCOMPARE(dev->connectOptions().comPortName, kPty);
        // A path typed on the direct line leaves the line type at None.
        QCOMPARE(dev->connectOptions().line.type, qint32(CommSettings::None));
        QCOMPARE(dev->serialSettings(), SerialSettings::withRate(19200));
        QCOMPARE(stored("Connect/Port").toString(), kPty);
        QCOMPARE(stored("Connect/Address").toInt(), 17);
        QCOMPARE(stored("Connect/Protocol").toInt(), 2);
        QCOMPARE(stored("Connect/Rate").toInt(), 19200);
        QCOMPARE(stored("Connect/UseDefaultSettings").toBool(), false);

        // The typed path comes back with the next dialog.
        Dlg again;
        // A new dialog on the same settings reads the stored port back into the path field.
        QCOMPARE(again.w<QSmartLineEdit>("m_portPath")->value(), kPty);
    }

    // Factory settings: protocol and address left to detection; the stored
    // protocol, speed and address stay as they were.
    void factorySettingsKeepStoredChoices()
    {
        TempSettings::store(QStringLiteral("Connect/Protocol"), 2);
        TempSettings::store(QStringLiteral("Connect/Rate"), 9600);
        TempSettings::store(QStringLiteral("Connect/Address"), 17);
        Dlg dlg;
        // Clicking the details button switches to factory settings. The rows it hides are the ones
        // that would override detection, and its caption then offers the extra parameters back.
        QTest::mouseClick(dlg.w<QPushButton>("m_detailsButton"), Qt::LeftButton);
        QCOMPARE(dlg.rows({"m_protocol", "m_rate", "m_mbAddress", "m_universal"}),
                 (QList<bool>{false, false, false, false}));
        QCOMPARE(dlg.w<QPushButton>("m_detailsButton")->text(), QStringLiteral("Дополнительные параметры..."));
        QVERIFY(saveScreenshot(dlg.d.get(), QStringLiteral("devconnectdlg_factory")));
        // The hidden protocol combo is ignored: the device still gets protocol 0 and address 255,
        // and the stored protocol stays 2.
        dlg.combo("m_protocol")->setCurrentData(1); // not offered, not stored
        dlg.setPath(kPty);
        dlg->onOk();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        std::unique_ptr<QDevice> dev(dlg->device());
        QCOMPARE(dev->protocol(), 0);
        QCOMPARE(dev->address(), DevAddress(true, 255));
        QCOMPARE(stored("Connect/Protocol").toInt(), 2);
        QCOMPARE(stored("Connect/Rate").toInt(), 9600);
        QCOMPARE(stored("Connect/Address").toInt(), 17);
        // The factory choice itself is stored, which is why the next dialog opens with the
        // protocol row hidden.
        QCOMPARE(stored("Connect/UseDefaultSettings").toBool(), true);

        Dlg again;
        QVERIFY(!again.shown("m_protocol"));
    }

    // Demo mode shows the model rows only; OK needs a program, then builds
    // a demo device and stores an empty port.
    void demoDevice()
    {
        ModalRecorder boxes;
        Dlg dlg;
        // Data 1 on the demo combo turns demo mode on and swaps the line and port rows for the
        // model rows.
        dlg.combo("m_demo")->setCurrentData(1);
        QCOMPARE(dlg.rows({"m_devType", "m_firmware", "m_program", "m_battery"}), (QList<bool>{true, true, true, true}));
        QCOMPARE(dlg.rows({"m_line", "m_portBox", "m_detailsButton", "m_protocol", "m_rate", "m_ip1", "m_lineInfo"}),
                 (QList<bool>{false, false, false, false, false, false, false}));
        QCOMPARE(dlg.combo("m_program")->currentIndex(), -1);
        // With no program chosen, OK is refused with the select-a-value message and the result
        // stays Rejected.
        dlg->onOk();
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        QCOMPARE(boxes.lastText(), QStringLiteral("Необходимо выбрать значение"));

        // Tavro 210 offers program 12; so does Tavro 20, not Mirel-25.
        QSmartComboBox *type = dlg.combo("m_devType");
        // Switching type keeps program 12 where the new entry offers it (index 1) and clears the
        // choice where it does not (index 4). Index 3 is the entry that ends up as model 210.
        type->setCurrentIndex(3);
        QCOMPARE(dlg.spin("m_firmware")->value(), 10);
        dlg.combo("m_program")->setCurrentData(12);
        type->setCurrentIndex(1);
        QCOMPARE(dlg.combo("m_program")->currentData().toInt(), 12);
        type->setCurrentIndex(4);
        QCOMPARE(dlg.combo("m_program")->currentIndex(), -1);
        type->setCurrentIndex(3);
        dlg.combo("m_program")->setCurrentData(12);
        QVERIFY(saveScreenshot(dlg.d.get(), QStringLiteral("devconnectdlg_demo")));

        dlg->onOk();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        std::unique_ptr<QDevice> dev(dlg->device());
        QVERIFY(dev->isDemo());
        // The device is model 210 from combo index 3, while Connect/DevType is stored as 1, so the
        // stored value is not the combo index.
        QCOMPARE(dev->info().model, quint8(210));
        QCOMPARE(dev->info().program, 12);
        QCOMPARE(stored("Connect/Port").toString(), QString());
        QCOMPARE(stored("Connect/Demo").toBool(), true);
        QCOMPARE(stored("Connect/DevType").toInt(), 1);
    }

    // A model without backup power input gets no battery.
    void batteryFollowsModel()
    {
        Dlg dlg;
        dlg.combo("m_demo")->setCurrentData(1);
        // The loop relies on the devType items following supportedModels index for index.
        const QList<DevInfo> models = DevInfo::supportedModels();
        for (int i = 0; i < models.size(); ++i) {
            dlg.combo("m_devType")->setCurrentIndex(i);
            const bool can = DevInfo::canHaveBattery(models[i].family, models[i].model, models[i].firmware);
            QCOMPARE(dlg.check("m_battery")->isEnabled(), can);
            // Checking the box on a capable model tests that the next model without battery input
            // clears the check, not merely disables it.
            if (can)
                dlg.check("m_battery")->setChecked(true);
            else
                QVERIFY(!dlg.check("m_battery")->isChecked());
        }
    }

    // Device names are unique regardless of letter case; without a name
    // list there is no name row.
    void duplicateNames()
    {
        ModalRecorder boxes;
        const QStringList names{QStringLiteral("Котельная")};
        // An upper-case copy of the listed name is refused, so the comparison ignores letter case.
        Dlg dlg(&names, QStringLiteral("КОТЕЛЬНАЯ"));
        dlg.setPath(kPty);
        dlg->onOk();
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Валидация"));
        QCOMPARE(boxes.lastText(), QStringLiteral("Устройство с таким наименованием уже есть в списке"));
        // A refused OK writes no port setting.
        QVERIFY(!stored("Connect/Port").isValid());

        Dlg unnamed;
        // findChild is called directly here, since the w helper would abort on the missing row.
        QVERIFY(!unnamed->findChild<QSmartLineEdit *>(QStringLiteral("m_name")));
    }

    // Blanks around a typed name are dropped before it is checked: blanks
    // alone are an empty name, and a padded copy of a listed name is that name.
    void nameIsTrimmed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        // Spaces and a tab only, which trim down to nothing.
        QTest::newRow("blanks only") << "   \t " << QStringLiteral("Необходимо заполнить поле");
        QTest::newRow("padded listed name")
            << "  котельная " << QStringLiteral("Устройство с таким наименованием уже есть в списке");
        QTest::newRow("padded new name") << "  Насосная 2 " << QString();
    }
    void nameIsTrimmed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        ModalRecorder boxes;
        const QStringList names{QStringLiteral("Котельная")};
        // The typed text is the dialog's initial name, so the trimming under test happens when OK
        // validates it.
        Dlg dlg(&names, typed);
        dlg.setPath(kPty);
        dlg->onOk();
        // Refused rows end here, after checking that no port was stored.
        if (!refusal.isEmpty()) {
            QCOMPARE(dlg->result(), int(QDialog::Rejected));
            QCOMPARE(boxes.lastText(), refusal);
            QVERIFY(!stored("Connect/Port").isValid());
            return;
        }
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        std::unique_ptr<QDevice> dev(dlg->device());
        QCOMPARE(dev->name(), QStringLiteral("Насосная 2"));
    }

    // Remote lines: newest-loaded first below the direct line; a TCP line
    // hides port and speed, a CSD line keeps the port (the modem's).
    void remoteLines()
    {
        // Saved in the order А, Б, В. The combo lists them reversed, after the direct-line item.
        QVERIFY(line(CommSettings::Csd, QStringLiteral("А-модем")).save(QString()));
        QVERIFY(line(CommSettings::Tcp, QStringLiteral("Б-шлюз")).save(QString()));
        QVERIFY(line(CommSettings::Csd, QStringLiteral("В-модем")).save(QString()));
        Dlg dlg;
        QSmartComboBox *lines = dlg.combo("m_line");
        QStringList texts;
        for (int i = 0; i < lines->count(); ++i)
            texts << lines->itemText(i);
        QCOMPARE(texts, (QStringList{QStringLiteral("-- Прямое соединение (RS-232 или RS-485) --"),
                                     QStringLiteral("В-модем"), QStringLiteral("Б-шлюз"), QStringLiteral("А-модем")}));
        // After the reversal item 2 is Б-шлюз, whose tooltip gives the TCP host and port.
        QCOMPARE(lines->itemData(2, Qt::ToolTipRole).toString(), QStringLiteral("TCP-соединение: 10.1.1.1:502"));
        // With the direct line current there is nothing to edit or delete.
        QVERIFY(!dlg.action("m_editAction")->isEnabled() && !dlg.action("m_delAction")->isEnabled());

        lines->setCurrentData(QStringLiteral("Б-шлюз"));
        QCOMPARE(dlg.rows({"m_portBox", "m_rate", "m_lineInfo"}), (QList<bool>{false, false, true}));
        QCOMPARE(dlg.w<QLabel>("m_lineInfo")->text(), QStringLiteral("TCP-соединение: 10.1.1.1:502"));
        QVERIFY(dlg.action("m_editAction")->isEnabled() && dlg.action("m_delAction")->isEnabled());
        QVERIFY(saveScreenshot(dlg.d.get(), QStringLiteral("devconnectdlg_tcp")));
        lines->setCurrentData(QStringLiteral("А-модем"));
        // A CSD line keeps the port box for the modem's port but still hides the speed.
        QCOMPARE(dlg.rows({"m_portBox", "m_rate", "m_lineInfo"}), (QList<bool>{true, false, true}));
        lines->setCurrentIndex(0);
        // Index 0, the direct line, brings back both port and speed and hides the line info.
        QCOMPARE(dlg.rows({"m_portBox", "m_rate", "m_lineInfo"}), (QList<bool>{true, true, false}));

        // A device on the TCP line: its options carry the line, no port.
        lines->setCurrentData(QStringLiteral("Б-шлюз"));
        dlg->onOk();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        std::unique_ptr<QDevice> dev(dlg->device());
        QCOMPARE(dev->connectOptions().line.name, QStringLiteral("Б-шлюз"));
        // A TCP device carries no port name, and an empty port is stored alongside the line name.
        QCOMPARE(dev->connectOptions().comPortName, QString());
        QCOMPARE(stored("Connect/CommLine").toString(), QStringLiteral("Б-шлюз"));
        QCOMPARE(stored("Connect/Port").toString(), QString());
    }

    // A port that is already open brings its line along: a modem line
    // selects that line, a direct line the direct-line item.
    void openPortSelectsItsLine()
    {
        // FakeModem and MbSimLine give two paths that PortRef can open, one as a modem line and
        // one as a direct line.
        FakeModem modem;
        MbSimLine direct;
        QVERIFY(modem.isValid());
        const ConnectOptions csd = modemLine(modem.path(), QStringLiteral("5551234"), QString(), QStringLiteral("Модем"));
        QVERIFY(csd.line.save(QString()));
        QVERIFY(line(CommSettings::Tcp, QStringLiteral("Шлюз")).save(QString()));
        PortRef modemPort, directPort;
        // Both ports stay open while the dialog looks the typed paths up.
        QVERIFY(modemPort.connect(csd));
        QVERIFY(directPort.connect(ConnectOptions(direct.path())));

        Dlg dlg;
        dlg.combo("m_line")->setCurrentData(QStringLiteral("Шлюз"));
        // A path that no open port uses leaves the chosen line as it was.
        dlg.setPath(QStringLiteral("/dev/not-open"));
        QCOMPARE(dlg.combo("m_line")->currentText(), QStringLiteral("Шлюз"));
        dlg.setPath(modem.path());
        QCOMPARE(dlg.combo("m_line")->currentText(), QStringLiteral("Модем"));
        QVERIFY(dlg.shown("m_lineInfo"));
        dlg.setPath(direct.path());
        // An open direct port selects item 0, the direct line.
        QCOMPARE(dlg.combo("m_line")->currentIndex(), 0);

        // Released in the reverse order of connecting.
        directPort.release();
        modemPort.release();
    }

    // Adding a line through its dialog selects it.
    void addLineSelectsIt()
    {
        Dlg dlg;
        // The single shot fires once the add action's modal CommLineDlg runs its event loop. It
        // fills in a TCP line and accepts it, so trigger() returns.
        QTimer::singleShot(0, [] {
            CommLineDlg *c = qobject_cast<CommLineDlg *>(QApplication::activeModalWidget());
            QVERIFY(c);
            c->typeList()->setCurrentData(CommSettings::Tcp);
            c->nameField()->setValue(QStringLiteral("Новая"));
            c->addressField()->setValue(QStringLiteral("10.2.2.2"));
            c->onOk();
        });
        dlg.action("m_addAction")->trigger();
        QCOMPARE(dlg.combo("m_line")->currentText(), QStringLiteral("Новая"));
        // Exactly one line is saved, the one added through the dialog.
        QCOMPARE(CommSettings::loadAll().size(), 1);
    }

    // Deleting asks first; No keeps the line. A line that a device still
    // uses is not deleted, and the warning names the device.
    void deleteLine()
    {
        QVERIFY(line(CommSettings::Tcp, QStringLiteral("Шлюз")).save(QString()));
        ModalRecorder boxes;
        Dlg dlg;
        dlg.combo("m_line")->setCurrentData(QStringLiteral("Шлюз"));

        // A device whose connect options name the line. Given to the dialog through setDevices, it
        // makes delete warn with its name and keep the line.
        std::unique_ptr<QDevice> user(QDevice::createDevice(ConnectOptions(), 2, DevAddress(true, 5)));
        ConnectOptions o;
        o.line = CommSettings::loadAll().first();
        user->setConnectOptions(o);
        user->setName(QStringLiteral("Котельная"));
        dlg->setDevices({user.get()});
        dlg.action("m_delAction")->trigger();
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests.last().kind, ModalBoxes::Warning);
        QVERIFY(boxes.lastText().contains(QStringLiteral("Котельная")));
        QCOMPARE(CommSettings::loadAll().size(), 1);

        // With no devices using the line, delete goes on to ask for confirmation.
        dlg->setDevices({});
        // choose sets the answer for the next question box; No must keep both the saved line and
        // the selection.
        boxes.choose(QStringLiteral("Нет"));
        dlg.action("m_delAction")->trigger();
        QCOMPARE(boxes.requests.last().kind, ModalBoxes::Question);
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Подтверждение"));
        QCOMPARE(boxes.requests.last().current, 1); // No is the default
        QCOMPARE(boxes.lastText(), QStringLiteral("Вы действительно хотите удалить удаленное соединение \"Шлюз\"?"));
        QCOMPARE(CommSettings::loadAll().size(), 1);
        QCOMPARE(dlg.combo("m_line")->currentText(), QStringLiteral("Шлюз"));

        boxes.choose(QStringLiteral("Да"));
        dlg.action("m_delAction")->trigger();
        QVERIFY(CommSettings::loadAll().isEmpty());
        // Once the only remote line is deleted, the combo falls back to the direct line as its
        // single item.
        QCOMPARE(dlg.combo("m_line")->currentIndex(), 0);
        QCOMPARE(dlg.combo("m_line")->count(), 1);
    }
};

// QTEST_MAIN creates the application object and runs every private slot of the test class.
QTEST_MAIN(TestDevConnectDlg)
#include "tst_devconnectdlg.moc"
