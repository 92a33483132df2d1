// The service settings page: which boxes and editors a device gets, Apply
// off until a read succeeded, only the differing settings sent and in their
// order, the stop at the first failure, the factory values, the clock states
// and texts, and an address change on a real line that the device list keeps.

#include "fixtures/apptestmain.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "fixtures/servicerig.h"
#include "fixtures/simstate.h"

#include "tavroplus/app.h"
#include "tavroplus/mainwindow.h"
#include "tavroplus/pages/servicesettingspage.h"
#include "tavroplus/pages/settingsgb.h"
#include "tavroplus/pages/timergb.h"
#include "tavroplus/qdevicemodel.h"
#include "tavroplus/qdeviceview.h"

#include "tavrocommon/device/devlistprovider.h"

#include "guiTools/smallclasses.h"
#include "guiTools/smartsettings.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const int T = DevInfo::Tavro;
const int M = DevInfo::Mirel;

// The clock registers of a Modbus controller: seconds, minutes, hours, day
// of the week (1 Sunday), day, month, year in the century.
void setClock(MbSimDevice &sim, const QDateTime &t, int weekday)
{
    const quint16 words[7] = {quint16(t.time().second()), quint16(t.time().minute()), quint16(t.time().hour()),
                              quint16(weekday),           quint16(t.date().day()),    quint16(t.date().month()),
                              quint16(t.date().year() % 100)};
    for (int i = 0; i < 7; ++i)
        sim.setHolding(quint16(182 + i), words[i]);
}

int deviceWeekday(const QDate &d)
{
    return d.dayOfWeek() % 7 + 1;
}

// The service registers written, in order.
QList<int> serviceWrites(const MbSimDevice &sim)
{
    QList<int> r;
    for (const MbSimDevice::Write &w : sim.writes())
        if (w.start == 191 || w.start == 190 || w.start == 189 || w.start == 181)
            r << w.start;
    return r;
}

} // namespace

class TestServiceSettingsPage : public QObject {
    Q_OBJECT
    PortTestDir m_dir;
    RecordingPrinter m_rec;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.enter());
        m_dir.holdSettings();
        m_dir.holdErrorLog();
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), false);
    }
    void init() { m_rec.clear(); }

    // Which boxes and editors a device gets, read from demo devices.
    void layout_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("clock");
        QTest::addColumn<bool>("interval");
        QTest::addColumn<bool>("intervalEnabled");
        QTest::addColumn<bool>("stopBitsEnabled");
        const int mb = dev::Modbus;
        const int ovx = dev::Orvex;
        QTest::newRow("Orvex Tavro 110") << ovx << T << 110 << 5 << true << true << true << false;
        QTest::newRow("Orvex Tavro 10") << ovx << T << 10 << 2 << true << true << false << false;
        QTest::newRow("Tavro 110 v1") << mb << T << 110 << 1 << true << true << true << false;
        QTest::newRow("Tavro 110 v2") << mb << T << 110 << 2 << true << true << true << true;
        QTest::newRow("Tavro 210 v2") << mb << T << 210 << 2 << true << true << true << false;
        QTest::newRow("Tavro 210 v3") << mb << T << 210 << 3 << true << true << true << true;
        QTest::newRow("Mirel 25") << mb << M << 25 << 1 << false << false << false << true;
        QTest::newRow("Mirel 120 v1") << mb << M << 120 << 1 << false << false << false << true;
        QTest::newRow("Mirel 120 v2") << mb << M << 120 << 2 << true << true << true << true;
        QTest::newRow("Mirel 225") << mb << M << 225 << 1 << true << true << true << true;
    }
    void layout()
    {
        QFETCH(int, protocol);
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(bool, clock);
        QFETCH(bool, interval);
        QFETCH(bool, intervalEnabled);
        QFETCH(bool, stopBitsEnabled);
        std::unique_ptr<QDevice> d(QDevice::createDemoDevice(DevInfo(family, model, firmware, 12, false)));
        d->connect(false);
        d->setProtocol(protocol);
        ServiceSettingsPage page(d.get(), nullptr);
        page.load();
        QVERIFY(page.isLoaded());
        QCOMPARE(page.timerBox() != nullptr, clock);
        SettingsGB *box = page.settingsBox();
        const bool mb = protocol == dev::Modbus;
        QCOMPARE(box->mbAddressSpin() != nullptr, mb);
        QCOMPARE(box->idHighSpin() != nullptr, !mb);
        QCOMPARE(box->speedCombo()->isEnabled(), mb);
        QCOMPARE(box->stopBitsSpin()->isEnabled(), stopBitsEnabled);
        QCOMPARE(box->intervalSpin() != nullptr, interval);
        if (interval)
            QCOMPARE(box->intervalSpin()->isEnabled(), intervalEnabled);
        if (model == 10)
            QCOMPARE(box->intervalSpin()->value(), 4);
        QCOMPARE(m_rec.asserts(), 0);
    }

    // An Orvex identifier read from the controller shows as its two bytes.
    void orvexIdentifier()
    {
        OvxRig rig(110, 5, 12, 0x0102);
        SimService service;
        service.attach(rig.sim);
        HardJob job;
        SettingsGB box(&rig.dev, job, nullptr);
        QVERIFY(box.wasRead());
        QCOMPARE(box.idHighSpin()->value(), 1);
        QCOMPARE(box.idLowSpin()->value(), 2);
        QCOMPARE(box.settings().address, DevAddress(false, 0x0102));
        QVERIFY(!box.applyButton()->isEnabled());
    }

    // Before a read succeeded nothing may be sent: the untouched address
    // spin at 1 must not become an address change.
    void applyOffBeforeFirstRead()
    {
        ServiceRig rig(T, 210, 3, 12, 17);
        rig.sim.setSlaveId(99); // the device does not answer
        HardJob job;
        SettingsGB box(&rig.dev, job, nullptr);
        QVERIFY(!box.wasRead());
        QVERIFY(m_rec.has(geh::ERROR, QStringLiteral("Не удалось прочитать настройки: ошибка при запросе к устройству")));
        QVERIFY(!box.applyButton()->isEnabled());
        box.mbAddressSpin()->setValue(5);
        QVERIFY(box.isModified());
        QVERIFY(!box.applyButton()->isEnabled());
        rig.sim.setSlaveId(17);
        rig.sim.clearLog();
        box.apply();
        QVERIFY(rig.sim.writes().isEmpty());

        // Once read, the editors show the device and Apply follows the edits.
        box.reload();
        QVERIFY(box.wasRead());
        QCOMPARE(box.mbAddressSpin()->value(), 17);
        QVERIFY(!box.applyButton()->isEnabled());
        box.mbAddressSpin()->setValue(18);
        QVERIFY(box.applyButton()->isEnabled());
    }

    // Only the settings that differ from the last read ones are sent, in the
    // order address, speed, interval, stop bits.
    void onlyDifferingSteps_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<QList<int>>("writes");
        QTest::newRow("nothing") << 17 << 19200 << 60 << 2 << QList<int>();
        QTest::newRow("stop bits only") << 17 << 19200 << 60 << 1 << QList<int>{181};
        QTest::newRow("address and speed") << 42 << 9600 << 60 << 2 << QList<int>{191, 190};
        QTest::newRow("all four") << 42 << 9600 << 15 << 1 << QList<int>{191, 190, 189, 181};
        QTest::newRow("interval") << 17 << 19200 << 15 << 2 << QList<int>{189};
    }
    void onlyDifferingSteps()
    {
        QFETCH(int, address);
        QFETCH(int, speed);
        QFETCH(int, interval);
        QFETCH(int, stopBits);
        QFETCH(QList<int>, writes);
        ServiceRig rig(T, 210, 3, 12, 17);
        rig.sim.setHolding(189, 60);
        rig.dev.setSerialSettings(SerialSettings::withRate(19200));
        HardJob job;
        SettingsGB box(&rig.dev, job, nullptr);
        QVERIFY(box.wasRead());
        rig.sim.clearLog();
        box.mbAddressSpin()->setValue(address);
        box.speedCombo()->setCurrentData(speed);
        box.intervalSpin()->setValue(interval);
        box.stopBitsSpin()->setValue(stopBits);
        box.apply();
        QCOMPARE(serviceWrites(rig.sim), writes);
        QVERIFY(!box.isModified());
        QVERIFY(!box.applyButton()->isEnabled());
        QCOMPARE(box.lastRead().address, DevAddress(true, quint16(address)));
        QCOMPARE(int(box.lastRead().speed), speed);
        QCOMPARE(int(box.lastRead().interval), interval);
        QCOMPARE(int(box.lastRead().stopBits), stopBits);
        QCOMPARE(rig.dev.address(), DevAddress(true, quint16(address)));
        QCOMPARE(int(rig.dev.serialSettings().rate), speed);
        QCOMPARE(m_rec.asserts(), 0);
        QCOMPARE(m_rec.count(), 0);
    }

    // A stored interval the spin box cannot show (0) goes back unchanged
    // with another change, and is written only once the engineer edits it.
    void intervalOutOfRangeKept()
    {
        ServiceRig rig(T, 210, 3, 12, 17);
        rig.sim.setHolding(189, 0);
        rig.dev.setSerialSettings(SerialSettings::withRate(19200));
        HardJob job;
        SettingsGB box(&rig.dev, job, nullptr);
        QVERIFY(box.wasRead());
        QCOMPARE(box.intervalSpin()->value(), 1);
        rig.sim.clearLog();
        box.stopBitsSpin()->setValue(1);
        box.apply();
        QCOMPARE(serviceWrites(rig.sim), QList<int>{181});
        QCOMPARE(int(rig.sim.holding(189)), 0);
        box.intervalSpin()->setValue(2);
        rig.sim.clearLog();
        box.apply();
        QCOMPARE(serviceWrites(rig.sim), QList<int>{189});
        QCOMPARE(int(rig.sim.holding(189)), 2);
    }

    // A refused speed change ends the sequence: the address written before
    // it stays, the stop bits after it are not sent, Apply stays on.
    void stopsAtFirstFailure()
    {
        ServiceRig rig(T, 210, 3, 12, 17);
        HardJob job;
        SettingsGB box(&rig.dev, job, nullptr);
        rig.sim.setWriteHook([](const MbSimDevice::Write &w, bool *) { return quint8(w.start == 190 ? 4 : 0); });
        rig.sim.clearLog();
        box.intervalSpin()->setValue(20);
        box.speedCombo()->setCurrentData(9600);
        box.stopBitsSpin()->setValue(1);
        box.apply();
        QCOMPARE(serviceWrites(rig.sim), QList<int>{});
        QVERIFY(m_rec.has(geh::ERROR,
                          QStringLiteral("Не удалось обновить скорость соединения: ошибка при запросе к устройству")));
        QVERIFY(box.isModified());
        QVERIFY(box.applyButton()->isEnabled());
        QCOMPARE(int(box.lastRead().speed), 19200);
        QCOMPARE(int(box.lastRead().stopBits), 2);
        QCOMPARE(int(rig.sim.holding(181)), 255);
    }

    // "К заводским уставкам" shows the factory values and turns Apply on
    // only when they differ from what the device holds.
    void factoryValues_data()
    {
        QTest::addColumn<int>("stopWord");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("device at factory values") << 255 << false;
        QTest::newRow("stop bits differ") << 0 << true;
    }
    void factoryValues()
    {
        QFETCH(int, stopWord);
        QFETCH(bool, enabled);
        ServiceRig rig(T, 210, 3, 12, 239);
        rig.sim.setHolding(189, 60);
        rig.sim.setHolding(181, quint16(stopWord));
        HardJob job;
        SettingsGB box(&rig.dev, job, nullptr);
        QVERIFY(box.wasRead());
        box.mbAddressSpin()->setValue(5);
        rig.sim.clearLog();
        box.reset();
        QCOMPARE(box.mbAddressSpin()->value(), 239);
        QCOMPARE(box.speedCombo()->currentData().toInt(), 19200);
        QCOMPARE(box.stopBitsSpin()->value(), 2);
        QCOMPARE(box.intervalSpin()->value(), 60);
        QCOMPARE(box.applyButton()->isEnabled(), enabled);
        QVERIFY(rig.sim.requests().isEmpty());
    }

    void clockStates_data()
    {
        QTest::addColumn<qint64>("difference");
        QTest::addColumn<int>("weekdayOffset");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("state");
        QTest::newRow("59 s") << qint64(59) << 0 << true << 5;
        QTest::newRow("-59 s") << qint64(-59) << 0 << true << 5;
        QTest::newRow("60 s") << qint64(60) << 0 << true << 4;
        QTest::newRow("599 s") << qint64(599) << 0 << true << 4;
        QTest::newRow("600 s") << qint64(600) << 0 << true << 3;
        QTest::newRow("-3725 s") << qint64(-3725) << 0 << true << 3;
        QTest::newRow("weekday") << qint64(0) << -1 << true << 2;
        QTest::newRow("invalid") << qint64(0) << 0 << false << 1;
    }
    void clockStates()
    {
        QFETCH(qint64, difference);
        QFETCH(int, weekdayOffset);
        QFETCH(bool, valid);
        QFETCH(int, state);
        const QDateTime pc(QDate(2026, 3, 2), QTime(12, 0));
        const QDateTime device = valid ? pc.addSecs(difference) : QDateTime(QDate(2026, 2, 30), QTime(12, 0));
        QCOMPARE(TimerGB::stateOf(device, weekdayOffset, pc), state);
    }

    void differenceText_data()
    {
        QTest::addColumn<qint64>("difference");
        QTest::addColumn<QString>("text");
        QTest::newRow("ahead 3725 s") << qint64(3725)
                                      << "Таймер устройства спешит на 1 час(а,ов) 2 минут(у,ы) по отношению к "
                                         "текущему времени";
        QTest::newRow("behind 7200 s") << qint64(-7200)
                                       << "Таймер устройства опаздывает на 2 час(а,ов) по отношению к текущему времени";
        QTest::newRow("behind 61 s") << qint64(-61)
                                     << "Таймер устройства опаздывает на 1 минут(у,ы) по отношению к текущему времени";
    }
    void differenceText()
    {
        QFETCH(qint64, difference);
        QFETCH(QString, text);
        QCOMPARE(TimerGB::differenceText(difference), text);
    }

    // The clock box on a controller: the difference text, a weekday the
    // date does not have, an edit the refresh keeps, and a write after which
    // the editor follows the device clock again.
    void clockBox()
    {
        ServiceRig rig(T, 210, 3, 12, 17);
        const QDateTime ahead = QDateTime::currentDateTime().addSecs(3725);
        setClock(rig.sim, ahead, deviceWeekday(ahead.date()));
        HardJob job;
        TimerGB box(&rig.dev, job, nullptr);
        QCOMPARE(box.state(), int(TimerGB::FarOff));
        QVERIFY(box.statusText()->text().startsWith(QStringLiteral("Таймер устройства спешит на 1 час(а,ов) 2 минут(у,ы)")));
        QVERIFY(box.isRefreshing());
        QCOMPARE(box.deviceWeekday()->text(), TimerGB::weekdayName(ahead.date().dayOfWeek()));

        // A Monday that the device keeps as a Sunday.
        const QDateTime monday(QDate(2026, 12, 14), QTime(10, 0));
        setClock(rig.sim, monday, 1);
        box.reload();
        QCOMPARE(box.state(), int(TimerGB::WrongWeekday));
        QCOMPARE(box.deviceWeekday()->text(), QStringLiteral("Воскресенье"));

        // The user's value stays through the refresh and enables Apply.
        const QDateTime chosen(QDate(2027, 1, 5), QTime(8, 30));
        box.deviceEdit()->setDateTime(chosen);
        QVERIFY(box.isModified());
        QTest::qWait(250);
        QCOMPARE(box.deviceEdit()->dateTime(), chosen);
        QVERIFY(box.applyButton()->isEnabled());

        // Synchronising writes the PC time; then the editor follows the device.
        box.reset();
        QVERIFY(!box.isModified());
        QCOMPARE(box.state(), int(TimerGB::InTime));
        QCOMPARE(box.statusText()->text(),
                 QStringLiteral("Дата и время устройства совпадают с текущими настройками компьютера"));
        QCOMPARE(int(rig.sim.holding(188)), QDate::currentDate().year() % 100);
        QVERIFY(qAbs(box.deviceEdit()->dateTime().secsTo(QDateTime::currentDateTime())) <= 2);
        QVERIFY(!box.applyButton()->isEnabled());
        QCOMPARE(m_rec.count(), 0);
    }

    // A failed first read: state 0, its message, and the PC clock still
    // refreshed every 100 ms.
    void clockReadFails()
    {
        ServiceRig rig(T, 210, 3, 12, 17);
        rig.sim.setSlaveId(99);
        HardJob job;
        TimerGB box(&rig.dev, job, nullptr);
        QCOMPARE(box.state(), int(TimerGB::NotRead));
        QVERIFY(m_rec.has(geh::ERROR, QStringLiteral("Не удалось прочитать текущее время: ошибка при запросе к устройству")));
        QCOMPARE(box.statusText()->text(), QStringLiteral("Ошибка при запросе к устройству. Попробуйте обновить данные"));
        QVERIFY(box.isRefreshing());
        const QDateTime shown = box.pcEdit()->dateTime();
        QTRY_VERIFY_WITH_TIMEOUT(box.pcEdit()->dateTime() > shown, 3000);
    }

    // A command started while another exchange of the page waits (the
    // clock's reload from a timer during the settings' read) does nothing,
    // and both boxes come out usable.
    void commandInsideRunningOne()
    {
        ServiceRig rig(T, 210, 3, 12, 17);
        ServiceSettingsPage page(&rig.dev, nullptr);
        page.load();
        rig.sim.clearLog();
        rig.sim.setDelayRange(300, 300);
        rig.sim.injectNext(MbSimDevice::Delay);
        bool fired = false;
        QTimer::singleShot(100, [&] {
            fired = true;
            page.timerBox()->reload();
            page.settingsBox()->apply();
        });
        page.settingsBox()->reload();
        QVERIFY(fired);
        // The settings' read only: no clock read, no write.
        for (const QByteArray &f : rig.sim.requests()) {
            QCOMPARE(int(quint8(f.at(1))), 3);
            QVERIFY((quint8(f.at(2)) << 8 | quint8(f.at(3))) != 182);
        }
        QVERIFY(rig.sim.writes().isEmpty());
        QVERIFY(page.timerBox()->isRefreshing());
        QVERIFY(page.settingsBox()->wasRead());
        QCOMPARE(m_rec.count(), 0);
    }

    // A page on a Modbus controller, for a person to look at.
    void screenshot()
    {
        ServiceRig rig(T, 210, 3, 12, 17);
        rig.sim.setHolding(189, 30);
        const QDateTime ahead = QDateTime::currentDateTime().addSecs(3725);
        setClock(rig.sim, ahead, deviceWeekday(ahead.date()));
        ServiceSettingsPage page(&rig.dev, nullptr);
        page.load();
        page.resize(900, 320);
        QVERIFY(saveScreenshot(&page, QStringLiteral("servicesettingspage")));
    }

    // An address change on a real line: the device answers at the new
    // address and the device list file holds it for the next start.
    void addressChangeSavedInList()
    {
        SimServiceLine line;
        QVERIFY(line.isValid());
        MbSimDevice sim(17);
        SimService service;
        applyProfile(sim, supportedSimProfiles().at(3), modbusUnlockWord());
        sim.setHolding(189, 60);
        service.attach(sim, false);
        line.add(&sim, &service);
        {
            std::unique_ptr<QDevice> d(
                QDevice::createDevice(ConnectOptions(line.path()), dev::Modbus, DevAddress(true, 17)));
            d->setName(QStringLiteral("линия"));
            d->setSerialSettings(SerialSettings::withRate(19200));
            QVERIFY(saveDeviceList({d.get()}));
        }
        ModalRecorder boxes;
        boxes.no(); // connect all at start
        std::unique_ptr<MainWindow> w(new MainWindow);
        QDevice *d = w->deviceView()->xmodel()->device(0);
        QVERIFY(d->connect(false));
        {
            ServiceSettingsPage page(d, nullptr);
            page.load();
            SettingsGB *box = page.settingsBox();
            QVERIFY(box->wasRead());
            box->mbAddressSpin()->setValue(42);
            box->speedCombo()->setCurrentData(9600);
            box->apply();
            QVERIFY(!box->isModified());
            QCOMPARE(d->address(), DevAddress(true, 42));
            {
                auto l = line.lock();
                QCOMPARE(int(sim.slaveId()), 42);
                QCOMPARE(service.rate.load(), 9600);
            }
            // And the device answers there.
            box->reload();
            QCOMPARE(box->lastRead().address, DevAddress(true, 42));
        }
        QList<QDevice *> saved;
        QVERIFY(restoreDeviceList(saved));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first()->address(), DevAddress(true, 42));
        QCOMPARE(int(saved.first()->serialSettings().rate), 9600);
        qDeleteAll(saved);
        d->deactivate();
        d->disconnect();
        w.reset();
        QCOMPARE(m_rec.asserts(), 0);
    }
};

// The main window of the end-to-end case needs the configurator's application.
int main(int argc, char *argv[])
{
    return execUnderApp<App, TestServiceSettingsPage>(argc, argv);
}
#include "tst_servicesettingspage.moc"
