// The modem terminal against the fake modem on a pty.

#include "tavrocommon/device/dialdlg.h"

#include "tavrocommon/link/mdmport.h"
#include "tavrocommon/link/serilo.h"

#include "guiTools/smartlineedit.h"
#include "guiTools/smarttextedit.h"

#include "fixtures/fakemodem.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"

#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class TestDialDlg : public QObject {
    Q_OBJECT

    PortTestDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.enter());
        m_dir.holdErrorLog();
    }

    // Typed commands reach the modem and the dialogue shows in the log pane;
    // "done" declares the line connected.
    void terminalSession()
    {
        FakeModem modem;
        QVERIFY(modem.isValid());
        RecordingPrinter rec;
        MdmPort port(modemLine(modem.path(), QStringLiteral("5551234")));
        QVERIFY(port.comPort()->open(true));
        QVERIFY(port.comPort()->setup(SerialSettings::defaults()));

        DialDlg dlg(&port);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Терминал COM-порта"));
        QVERIFY(dlg.sendButton()->isDefault());

        dlg.send(); // nothing typed: nothing sent
        dlg.commandField()->setValue(QStringLiteral("AT&F"));
        QTest::mouseClick(dlg.sendButton(), Qt::LeftButton);
        QVERIFY(dlg.commandField()->value().isEmpty());
        QCOMPARE(modem.commands(), QStringList{QStringLiteral("AT&F")});
        QTRY_VERIFY(dlg.logPane()->toPlainText().contains(QStringLiteral("отправляем: AT&F")));
        QTRY_VERIFY(dlg.logPane()->toPlainText().contains(QStringLiteral("OK")));
        QVERIFY(saveScreenshot(&dlg, QStringLiteral("dialdlg")));

        // The mode switch: no typing while the connection is automatic.
        dlg.findChildren<QRadioButton *>().last()->setChecked(true);
        QVERIFY(!dlg.commandField()->isEnabled() && !dlg.sendButton()->isEnabled());
        QCOMPARE(dlg.connectButton()->text(), QStringLiteral("Подключиться"));
        dlg.manualButton()->setChecked(true);
        QVERIFY(dlg.commandField()->isEnabled() && dlg.sendButton()->isEnabled());
        QCOMPARE(dlg.connectButton()->text(), QStringLiteral("Готово"));

        QTest::mouseClick(dlg.connectButton(), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(port.state(), MdmPort::Connected);
        QVERIFY(port.isOpen());
        QCOMPARE(rec.errors() + rec.asserts(), 0);

        // No call is up on the fake modem: leave without the hang-up dialogue.
        port.setState(MdmPort::Disconnected);
    }
};

QTEST_MAIN(TestDialDlg)
#include "tst_dialdlg.moc"
