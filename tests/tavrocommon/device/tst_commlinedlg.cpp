// The remote-line dialog in a temporary connections folder.

#include "tavrocommon/device/commlinedlg.h"

#include "guiTools/smallclasses.h"
#include "guiTools/smartlineedit.h"
#include "guiTools/smarttextedit.h"

#include "fixtures/modalrecorder.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "fixtures/tempsettings.h"

#include <QDir>
#include <QGroupBox>
#include <QSettings>
#include <QtTest>

namespace {

// Builds a CSD line whose serial settings (19200, 7 data bits, parity 2, 2 stop bits) differ from
// a new dialog's defaults. If OK put the dialog's defaults back, editUnchanged would see it.
CommSettings csd(const QString &name, const QString &number)
{
    CommSettings c;
    c.type = CommSettings::Csd;
    c.name = name;
    c.number = number;
    // The init string holds two lines; editUnchanged checks that the init field shows it exactly
    // as stored.
    c.initStr = QStringLiteral("AT&F\nAT+CBST=7,0,1");
    c.serial = SerialSettings(19200, 7, 2, 2);
    return c;
}

// Builds a TCP line. Only type, name, host and port are set; every other field keeps its
// CommSettings default.
CommSettings tcp(const QString &name, const QString &host, quint16 port)
{
    CommSettings c;
    c.type = CommSettings::Tcp;
    c.name = name;
    c.hostAddress = host;
    c.tcpPort = port;
    return c;
}

// The line as the connections folder holds it now.
CommSettings stored(const QString &name)
{
    // Reloads every line from the connections folder on each call, so checks see what reached disk
    // rather than a dialog's copy. The match is the first exact, case-sensitive name.
    for (const CommSettings &c : CommSettings::loadAll())
        if (c.name == name)
            return c;
    // No line of that name gives a default CommSettings, so a later field comparison fails instead
    // of crashing.
    return CommSettings();
}

// Visibility relative to the dialog, so a row counts as shown from its own and its parents' flags
// whether or not the dialog is on screen.
bool shown(QWidget *w, QWidget *dlg)
{
    return w->isVisibleTo(dlg);
}

} // namespace

// Each test runs against a fresh temporary settings folder and a fresh printer recorder, both made
// in init and dropped in cleanup.
class TestCommLineDlg : public QObject {
    Q_OBJECT

    std::unique_ptr<TempSettings> m_settings;
    // Collects printer output such as the save error text checked in failedSaveStaysOpen.
    std::unique_ptr<RecordingPrinter> m_rec;

private slots:
    // Recreated before every test, so no line saved by one test reaches the next. The
    // loadAll().isEmpty() check in validation depends on this.
    void init()
    {
        m_settings.reset(new TempSettings);
        m_rec.reset(new RecordingPrinter);
    }
    // Releases the printer recorder before the settings folder, the reverse of their creation
    // order.
    void cleanup()
    {
        m_rec.reset();
        m_settings.reset();
    }

    // A new line starts as CSD at 9600, 8 bits, no parity, one stop bit; the
    // type switches the rows and keeps what was typed in the hidden ones.
    void newLineAndTypeSwitch()
    {
        // Without a line to edit, the dialog adds a new one; the title and defaults below belong
        // to that mode.
        CommLineDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Добавить удалённое соединение"));
        QCOMPARE(dlg.typeList()->currentText(), QStringLiteral("CSD"));
        QCOMPARE(dlg.rateList()->currentText(), QStringLiteral("9600 бод"));
        QCOMPARE(dlg.dataBitsList()->currentText(), QStringLiteral("8 бит"));
        QCOMPARE(dlg.parityList()->currentText(), QStringLiteral("Нет"));
        QCOMPARE(dlg.stopBitsList()->currentText(), QStringLiteral("1"));
        // The port box holds 1 even while it is hidden for CSD.
        QCOMPARE(dlg.portBox()->value(), 1);
        QVERIFY(saveScreenshot(&dlg, QStringLiteral("commlinedlg_csd")));

        // Row order is phone, init string, local group, address, port; the expected lists below
        // follow it.
        auto rows = [&dlg]() {
            return QList<bool>{shown(dlg.phoneField(), &dlg), shown(dlg.initField(), &dlg),
                               shown(dlg.localGroup(), &dlg), shown(dlg.addressField(), &dlg),
                               shown(dlg.portBox(), &dlg)};
        };
        QCOMPARE(rows(), (QList<bool>{true, true, true, false, false}));

        // The phone is typed before switching away, so the round trip can show that the hidden
        // field kept its text.
        dlg.phoneField()->setValue(QStringLiteral("89161234567"));
        // The type is chosen by item data, not by its visible text.
        dlg.typeList()->setCurrentData(CommSettings::Tcp);
        QCOMPARE(rows(), (QList<bool>{false, false, false, true, true}));
        QVERIFY(saveScreenshot(&dlg, QStringLiteral("commlinedlg_tcp")));
        dlg.typeList()->setCurrentData(CommSettings::Csd);
        QCOMPARE(rows(), (QList<bool>{true, true, true, false, false}));
        QCOMPARE(dlg.phoneField()->value(), QStringLiteral("89161234567"));
    }

    // Each missing field is refused with its warning, and nothing is written.
    void validation_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phoneOrHost");
        QTest::addColumn<QString>("typedPort"); // keys typed into the cleared port box
        QTest::addColumn<QString>("warning");
        const QString fill = QStringLiteral("Необходимо заполнить поле");
        const QString bad = QStringLiteral("Поле не заполнено, заполнено не до конца или содержит недопустимое значение");
        // Type 0 is CSD and 2 is TCP: the test fills the address field only when type is 2.
        QTest::newRow("no name") << 0 << "" << "123" << "" << fill;
        QTest::newRow("CSD without phone") << 0 << "Котельная" << "" << "" << fill;
        QTest::newRow("TCP without host") << 2 << "Котельная" << "" << "502" << fill;
        // A port of 0 gives the warning about a bad value, not the one about an empty field.
        QTest::newRow("TCP port 0") << 2 << "Котельная" << "10.0.0.1" << "0" << bad;
    }
    void validation()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, phoneOrHost);
        QFETCH(QString, typedPort);
        QFETCH(QString, warning);

        ModalRecorder boxes;
        CommLineDlg dlg;
        dlg.typeList()->setCurrentData(type);
        dlg.nameField()->setValue(name);
        (type == 2 ? dlg.addressField() : dlg.phoneField())->setValue(phoneOrHost);
        // Without typed keys the port box keeps its start value. Otherwise it is cleared first so
        // the keys replace its text rather than add to it.
        if (!typedPort.isEmpty()) {
            dlg.portBox()->clear();
            QTest::keyClicks(dlg.portBox(), typedPort);
        }
        // onOk is called directly, with no exec. A refused OK leaves the result Rejected.
        dlg.onOk();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // Exactly one message box per refusal, recorded instead of shown.
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Валидация"));
        QCOMPARE(boxes.lastText(), warning);
        QVERIFY(CommSettings::loadAll().isEmpty());
    }

    // The port box cannot take a number above 65535: typing 70000 stops at 7000.
    void tcpPortAboveRange()
    {
        CommLineDlg dlg;
        dlg.typeList()->setCurrentData(CommSettings::Tcp);
        // The box is cleared first so the typed digits are its whole text. The fifth key would
        // make 70000, which exceeds 65535 and is refused, so the value stays 7000.
        dlg.portBox()->clear();
        QTest::keyClicks(dlg.portBox(), QStringLiteral("70000"));
        QCOMPARE(dlg.portBox()->value(), 7000);
    }

    // New lines go to connection files and come back as entered: a TCP line
    // without phone and init string, a CSD line without host and port.
    void saveAndReload()
    {
        // One recorder spans both dialogs, so any warning from either one fails the check at the
        // end.
        ModalRecorder boxes;
        {
            // Each dialog sits in its own scope and is destroyed before the files are read back.
            CommLineDlg dlg;
            dlg.nameField()->setValue(QStringLiteral("Котельная №3"));
            dlg.typeList()->setCurrentData(CommSettings::Tcp);
            dlg.addressField()->setValue(QStringLiteral("192.168.1.20"));
            dlg.portBox()->setValue(4001);
            dlg.onOk();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(dlg.settings().name, QStringLiteral("Котельная №3"));
        }
        {
            CommLineDlg dlg;
            dlg.nameField()->setValue(QStringLiteral("ЦТП Лесная"));
            dlg.phoneField()->setValue(QStringLiteral("89161234567"));
            dlg.initField()->setPlainValue(QStringLiteral("AT&F"));
            // Data bits stay at the default 8, which is why the stored serial settings come out as
            // 19200, 8, 2, 2.
            dlg.rateList()->setCurrentData(19200);
            dlg.parityList()->setCurrentData(2);
            dlg.stopBitsList()->setCurrentData(2);
            dlg.onOk();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QVERIFY(boxes.requests.isEmpty());

        const CommSettings t = stored(QStringLiteral("Котельная №3"));
        QCOMPARE(t.type, qint32(CommSettings::Tcp));
        QCOMPARE(t.hostAddress, QStringLiteral("192.168.1.20"));
        QCOMPARE(t.tcpPort, quint16(4001));
        // The file is read directly, to check that the phone key is absent rather than merely
        // empty.
        QSettings tFile(t.filePath, QSettings::IniFormat);
        QVERIFY(!tFile.contains(QStringLiteral("Main/Number")));

        const CommSettings c = stored(QStringLiteral("ЦТП Лесная"));
        QCOMPARE(c.type, qint32(CommSettings::Csd));
        QCOMPARE(c.number, QStringLiteral("89161234567"));
        QCOMPARE(c.initStr, QStringLiteral("AT&F"));
        QCOMPARE(c.serial, SerialSettings(19200, 8, 2, 2));
        QVERIFY(c.hostAddress.isEmpty());
        QSettings cFile(c.filePath, QSettings::IniFormat);
        QVERIFY(!cFile.contains(QStringLiteral("Main/TcpPort")));
        // Each line gets its own connection file.
        QVERIFY(t.filePath != c.filePath);
    }

    // OK on an unchanged line rewrites its file with the same values.
    void editUnchanged()
    {
        // Saved first, so the line read back carries the file path the edit must reuse.
        QVERIFY(csd(QStringLiteral("Узел 1"), QStringLiteral("5550101")).save(QString()));
        const CommSettings before = stored(QStringLiteral("Узел 1"));
        // Passing an existing line opens the dialog in edit mode.
        CommLineDlg dlg(&before);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Изменить удалённое соединение"));
        QCOMPARE(dlg.initField()->value(), before.initStr);
        dlg.onOk();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const CommSettings after = stored(QStringLiteral("Узел 1"));
        QCOMPARE(after.filePath, before.filePath);
        QCOMPARE(after.number, before.number);
        QCOMPARE(after.initStr, before.initStr);
        // The serial settings stay as stored; OK did not replace them with a new dialog's
        // defaults.
        QCOMPARE(after.serial, SerialSettings(19200, 7, 2, 2));
        // The file is rewritten in place; no second file appears.
        QCOMPARE(CommSettings::loadAll().size(), 1);
    }

    // Names are unique regardless of letter case, for new lines and for
    // renames alike; a line may keep its own name in another case.
    void duplicateNames_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // A new line differing only in case from "Котельная" is refused; a rename onto another
        // line's name in any case is refused too.
        QTest::newRow("new, other case") << false << "котельная" << false;
        QTest::newRow("new, free name") << false << "Склад" << true;
        QTest::newRow("rename onto another") << true << "КОТЕЛЬНАЯ" << false;
        QTest::newRow("rename, own name recased") << true << "ЦТП" << true;
    }
    void duplicateNames()
    {
        QFETCH(bool, edit);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        // Two lines exist beforehand: "Котельная" and the lowercase "цтп". The edit cases open the
        // dialog on the latter.
        QVERIFY(tcp(QStringLiteral("Котельная"), QStringLiteral("10.0.0.1"), 502).save(QString()));
        QVERIFY(tcp(QStringLiteral("цтп"), QStringLiteral("10.0.0.2"), 502).save(QString()));
        const CommSettings own = stored(QStringLiteral("цтп"));

        ModalRecorder boxes;
        std::unique_ptr<CommLineDlg> dlg(edit ? new CommLineDlg(&own) : new CommLineDlg);
        dlg->typeList()->setCurrentData(CommSettings::Tcp);
        dlg->nameField()->setValue(name);
        dlg->addressField()->setValue(QStringLiteral("10.0.0.9"));
        dlg->onOk();
        QCOMPARE(dlg->result() == QDialog::Accepted, accepted);
        if (accepted) {
            QVERIFY(boxes.requests.isEmpty());
            // Looked up by the new name exactly as typed, so an accepted rename must have stored
            // that spelling.
            QCOMPARE(stored(name).hostAddress, QStringLiteral("10.0.0.9"));
        } else {
            QCOMPARE(boxes.lastText(), QStringLiteral("Соединение с таким именем уже существует"));
            QCOMPARE(stored(QStringLiteral("Котельная")).hostAddress, QStringLiteral("10.0.0.1"));
            QCOMPARE(stored(QStringLiteral("цтп")).hostAddress, QStringLiteral("10.0.0.2"));
        }
        // A rename keeps the count at two, whether or not it is accepted. Only an accepted new
        // line makes three.
        QCOMPARE(CommSettings::loadAll().size(), edit ? 2 : (accepted ? 3 : 2));
    }

    // A connection file that cannot be written keeps the dialog open with
    // the input, and the error is shown.
    void failedSaveStaysOpen()
    {
        CommSettings line = tcp(QStringLiteral("Узел"), QStringLiteral("10.0.0.1"), 502);
        // A folder where the file should be: the write cannot succeed.
        line.filePath = CommSettings::connectionsDir() + QStringLiteral("blocked.mdm");
        QVERIFY(QDir().mkpath(line.filePath));

        CommLineDlg dlg(&line);
        dlg.addressField()->setValue(QStringLiteral("10.0.0.5"));
        dlg.onOk();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // The printer records exactly one text, the save error.
        QCOMPARE(m_rec->texts(), QStringList{QStringLiteral("Ошибка при сохранении изменений")});
        QCOMPARE(m_rec->asserts(), 0);
        // The dialog's settings still hold the old host while the field keeps the typed one, so
        // the user can retry.
        QCOMPARE(dlg.settings().hostAddress, QStringLiteral("10.0.0.1"));
        QCOMPARE(dlg.addressField()->value(), QStringLiteral("10.0.0.5"));
    }
};

// Runs every private slot, with init before and cleanup after each one.
QTEST_MAIN(TestCommLineDlg)
#include "tst_commlinedlg.moc"
