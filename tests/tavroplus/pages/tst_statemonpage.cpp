// The state page: its boxes and chart kinds per model and firmware, the
// load states the data area shows, the refresh interval setting, the failure
// list with the alarm overlay, the Mirel 25 boxes by mode and its commands
// as they reach the simulated drive, a start while another page holds the
// start/stop lock, and a device deactivated while a command's box is open.

#include "fixtures/modalrecorder.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "fixtures/servicerig.h"
#include "fixtures/tempsettings.h"

#include "tavroplus/pages/dataarea.h"
#include "tavroplus/pages/drivestatebox.h"
#include "tavroplus/pages/mirel25controlbox.h"
#include "tavroplus/pages/mirel25paramsbox.h"
#include "tavroplus/pages/powerbox.h"
#include "tavroplus/pages/statemonpage.h"
#include "tavroplus/pages/stdstatebox.h"
#include "tavroplus/warningwidget.h"

#include "tavrocommon/chart/stateplot.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/statelog/pgstatemirel25.h"
#include "tavrocommon/statelog/statemonitor.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

const int T = DevInfo::Tavro, M = DevInfo::Mirel;

std::unique_ptr<QDevice> connectedDemo(int family, int model, int firmware, int program)
{
    std::unique_ptr<QDevice> d(QDevice::createDemoDevice(DevInfo(family, model, firmware, program, false)));
    d->setName(QStringLiteral("Демо"));
    d->connect(false);
    return d;
}

// A Mirel 25 on the simulated line, in the given mode of its switch, with
// its drive commands recorded.
struct Mirel25Rig : ServiceRig {
    explicit Mirel25Rig(int mode = 8) : ServiceRig(M, 25, 1, 99)
    {
        dev.setName(QStringLiteral("Клапан ТП-3"));
        sim.setHolding(7, quint16(mode));
    }
    // The drive commands that reached the device as one write of registers
    // 0 and 1 (parameters 158 and 159): "command/argument" in hex.
    QStringList commandWrites() const
    {
        QStringList out;
        for (const MbSimDevice::Write &w : sim.writes()) {
            if (w.start == 0 && w.values.size() == 2)
                out << QStringLiteral("%1/%2").arg(w.values.at(1), 0, 16).arg(w.values.at(0));
            else
                out << QStringLiteral("other write at %1").arg(w.start);
        }
        return out;
    }
};

QStringList comboTexts(QComboBox *c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

QString boxTitles(const StateMonPage &page)
{
    QStringList r;
    for (QGroupBox *b : std::initializer_list<QGroupBox *>{page.deviceBox(), page.controlBox(), page.powerBox(),
                                                         page.driveBox()}) {
        if (b)
            r << b->title();
    }
    return r.join(QLatin1Char('|'));
}

// The page shown and loaded with at least one sample drawn.
bool shownAndLoaded(StateMonPage &page)
{
    if (!page.isVisible()) {
        page.resize(1250, 800);
        page.show();
    }
    QElapsedTimer t;
    t.start();
    while (!(page.isLoaded() && page.pageLog().dataLength() > 0) && t.elapsed() < 15000)
        QTest::qWait(10);
    return page.isLoaded() && page.pageLog().dataLength() > 0;
}

// Waits until the page shows a sample that satisfies the condition, asking
// the monitor for a read now and then.
bool waitForSample(StateMonPage &page, const std::function<bool(const StatePoint &)> &cond)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        if (page.pageLog().dataLength() && cond(page.pageLog().lastPoint().point))
            return true;
        page.refresh();
        QTest::qWait(50);
    }
    return false;
}

} // namespace

class TestStateMonPage : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;
    TempSettings m_settings;

private slots:
    void init() { m_rec.clear(); }
    void cleanup() { QCOMPARE(m_rec.conditions(), QStringList()); }

    // Which chart kinds and boxes a model gets; the drive box comes with a
    // Mirel 225 only from firmware 6; pump rows only on standard controllers.
    void boxesAndGraphs_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("graphs");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<bool>("pumpRows");
        QTest::newRow("Tavro 110, one loop") << T << 110 << 9 << 10 << "Температуры|Неисправности"
                                             << "Контуры" << true;
        QTest::newRow("Tavro 110, two loops") << T << 110 << 9 << 12 << "Температуры|Неисправности"
                                              << "Контуры" << false;
        QTest::newRow("Tavro 210") << T << 210 << 10 << 12 << "Температуры|Давления|Неисправности"
                                   << "Контуры" << true;
        QTest::newRow("Mirel 245") << M << 245 << 12 << 99 << "Давления|Положение ЭИМ|Неисправности"
                                   << "Питание|ЭИМ" << false;
        QTest::newRow("Mirel 235") << M << 235 << 10 << 99 << "Положение ЭИМ|Неисправности" << "Питание|ЭИМ"
                                   << false;
        QTest::newRow("Mirel 225 firmware 5") << M << 225 << 5 << 99 << "Температуры|Неисправности"
                                              << "Контуры|Питание" << false;
        QTest::newRow("Mirel 225 firmware 6") << M << 225 << 6 << 99
                                              << "Температуры|Положение ЭИМ|Неисправности"
                                              << "Контуры|Питание|ЭИМ" << false;
        QTest::newRow("Mirel 120") << M << 120 << 6 << 99 << "Температуры|Неисправности"
                                   << "Текущие значения|Питание" << false;
        QTest::newRow("Mirel 25") << M << 25 << 1 << 99 << "Температуры|Неисправности"
                                  << "Параметры|Управление|Питание" << false;
    }
    void boxesAndGraphs()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(int, program);
        QFETCH(QString, graphs);
        QFETCH(QString, boxes);
        QFETCH(bool, pumpRows);
        auto d = connectedDemo(family, model, firmware, program);
        StateMonPage page(d.get(), nullptr);
        QCOMPARE(comboTexts(page.graphCombo()).join(QLatin1Char('|')), graphs);
        QCOMPARE(boxTitles(page), boxes);
        if (page.stdBox())
            QCOMPARE(page.stdBox()->hasPumpRows(), pumpRows);
        // Every value label in the enlarged bold font, right-aligned.
        QVERIFY(!page.valueLabels().isEmpty() || !page.deviceBox());
        for (QLabel *l : page.valueLabels()) {
            QCOMPARE(l->font().weight(), 75);
            QCOMPARE(l->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        }
        QVERIFY(page.monitor()->isRunning());
        QCOMPARE(page.startButton()->text(), QStringLiteral("Стоп"));
        QVERIFY(shownAndLoaded(page));
        QVERIFY(page.faultBox()->isVisible());
        QVERIFY(page.plot()->isVisible());
        if (page.powerBox())
            QVERIFY(page.powerBox()->iconName().startsWith(QStringLiteral(":power_")));
    }

    // The loop table from a made-up sample: a ventilation program has its
    // loop in the second column with the caption "Режим работы:"; a loop
    // that is off shows "Выкл", dashes and greys out; pump hours of -1 show
    // "не задано".
    void loopTable()
    {
        QCOMPARE(StdStateBox::temperatureText(21.5, 2), QStringLiteral("21.50°"));
        QCOMPARE(StdStateBox::temperatureText(-80.0, 2), QStringLiteral("-"));

        const DevInfo vent(T, 110, 9, 33, false);
        StdStateBox box(vent, nullptr);
        box.show();
        StatePoint p;
        p.loopOn[1] = 255;
        p.setTemperature[1] = 18;
        p.fanMode[1] = 2;
        p.mainPumpHours[1] = -1;
        p.backupPumpHours[1] = 120;
        LogMetaData h;
        h.devInfo = vent;
        box.update(StateSnapshot(p, h));
        QVERIFY(!box.value(0, StdStateBox::NameRow)->isVisible());
        QCOMPARE(box.value(1, StdStateBox::NameRow)->text(), QStringLiteral("ВЕНТ"));
        QCOMPARE(box.value(1, StdStateBox::StateRow)->text(), QStringLiteral("Вкл"));
        QCOMPARE(box.value(1, StdStateBox::SetRow)->text(), QStringLiteral("18°"));
        QVERIFY(box.modeCaption()->isVisible());
        QVERIFY(box.value(1, StdStateBox::ModeRow)->isVisible());
        QCOMPARE(box.value(1, StdStateBox::ModeRow)->text(), fanModeStr(p, 1));
        QCOMPARE(box.value(1, StdStateBox::MainPumpRow)->text(), QStringLiteral("не задано"));
        QCOMPARE(box.value(1, StdStateBox::ReservePumpRow)->text(), QStringLiteral("120"));
        QVERIFY(box.value(1, StdStateBox::StateRow)->isEnabled());

        p.loopOn[1] = 0;
        box.update(StateSnapshot(p, h));
        QCOMPARE(box.value(1, StdStateBox::StateRow)->text(), QStringLiteral("Выкл"));
        QCOMPARE(box.value(1, StdStateBox::SetRow)->text(), QStringLiteral("-"));
        QCOMPARE(box.value(1, StdStateBox::CurrentRow)->text(), QStringLiteral("-"));
        QVERIFY(!box.value(1, StdStateBox::StateRow)->isEnabled());

        const DevInfo heating(T, 210, 10, 10, false); // one heating loop, in column 0
        StdStateBox one(heating, nullptr);
        one.show();
        h.devInfo = heating;
        p.loopOn[0] = 255;
        one.update(StateSnapshot(p, h));
        QVERIFY(one.value(0, StdStateBox::NameRow)->isVisible());
        QVERIFY(!one.value(1, StdStateBox::NameRow)->isVisible());
        QVERIFY(!one.modeCaption()->isVisible());
    }

    // A demo Tavro 210 as the engineer sees it, in the data area.
    void demoTavro210()
    {
        auto d = connectedDemo(T, 210, 10, 12);
        DataArea area;
        area.resize(1600, 900);
        area.show();
        area.setDevice(d.get());
        auto *page = qobject_cast<StateMonPage *>(area.pages(d.get()).first());
        QTRY_COMPARE_WITH_TIMEOUT(page->loadState(), int(PropertyPage::Loaded), 15000);
        QTRY_VERIFY(page->pageLog().dataLength() > 0);
        QCOMPARE(area.currentWidget(), page);
        QCOMPARE(page->stdBox()->value(0, StdStateBox::NameRow)->text(), QStringLiteral("ОТП"));
        QCOMPARE(page->stdBox()->value(1, StdStateBox::NameRow)->text(), QStringLiteral("ГВС"));
        QCOMPARE(page->stdBox()->value(1, StdStateBox::SetRow)->text(), QStringLiteral("51°"));
        QVERIFY(page->plot()->graphCount() > 0);
        QVERIFY(saveScreenshot(&area, QStringLiteral("statemonpage-tavro210")));
        d->deactivate();
        QTRY_VERIFY_WITH_TIMEOUT(area.isEmpty(), 10000);
    }

    // The first failed read puts the data area's retry stub in the page's
    // place; the first good one shows the page.
    void loadStatesInTheDataArea()
    {
        Mirel25Rig rig;
        rig.sim.removeHolding(14); // the state block cannot be read
        DataArea area;
        area.resize(1250, 800);
        area.show();
        area.setDevice(&rig.dev);
        QCOMPARE(area.pages(&rig.dev).size(), 1);
        auto *page = qobject_cast<StateMonPage *>(area.pages(&rig.dev).first());
        QVERIFY(page);
        QCOMPARE(QString(area.currentWidget()->metaObject()->className()), QStringLiteral("LoadingStubPage"));
        QTRY_COMPARE_WITH_TIMEOUT(page->loadState(), int(PropertyPage::Retrying), 15000);
        QCOMPARE(QString(area.currentWidget()->metaObject()->className()),
                 QStringLiteral("RepeatitiveLoadingStubPage"));

        rig.sim.setHolding(14, 2); // between two reads: the monitor waits its interval
        page->refresh();
        QTRY_COMPARE_WITH_TIMEOUT(page->loadState(), int(PropertyPage::Loaded), 15000);
        QCOMPARE(area.currentWidget(), page);
        QTRY_VERIFY(page->pageLog().dataLength() > 0);
        QVERIFY(page->deviceBox()->isVisible());

        rig.dev.deactivate();
        QTRY_VERIFY_WITH_TIMEOUT(area.isEmpty(), 10000);
        QVERIFY(rig.dev.isDisconnected());
    }

    // The spin box starts at the stored period in whole seconds; a change is
    // stored in milliseconds and becomes the monitor's period.
    void refreshInterval()
    {
        TempSettings::store(QStringLiteral("Condition/RefreshPeriod"), 10500);
        auto d = connectedDemo(T, 210, 10, 12);
        StateMonPage page(d.get(), nullptr);
        QCOMPARE(page.intervalSpin()->value(), 10);
        QCOMPARE(page.intervalSpin()->minimum(), 2);
        QCOMPARE(page.intervalSpin()->maximum(), 600);
        QCOMPARE(page.monitor()->interval(), 10000);
        page.intervalSpin()->setValue(5);
        QCOMPARE(TempSettings::reread(QStringLiteral("Condition/RefreshPeriod")).toInt(), 5000);
        QCOMPARE(page.monitor()->interval(), 5000);
    }

    // A Mirel 25 in alarm with the overlay over its page; a click on the
    // failure indicator acknowledges (level 2 -> 3), fades the overlay out
    // and lists the failures in a warning box; without failures the box is
    // an information box.
    void failureListAndOverlay()
    {
        Mirel25Rig rig;
        rig.sim.setHolding(16, 0x0005);
        DataArea area;
        area.resize(1600, 900);
        area.show();
        WarningWidget *overlay = WarningWidget::init(&area);
        area.setDevice(&rig.dev);
        auto *page = qobject_cast<StateMonPage *>(area.pages(&rig.dev).first());
        QTRY_COMPARE_WITH_TIMEOUT(page->loadState(), int(PropertyPage::Loaded), 15000);
        QTRY_VERIFY(page->pageLog().dataLength() > 0);
        QCOMPARE(rig.dev.failureState().level(), int(DevFailureState::Unacknowledged));
        overlay->setDevice(&rig.dev);
        QCOMPARE(overlay->state(), int(WarningWidget::Shown));
        QCOMPARE(page->statusIconName(), QStringLiteral(":alert.png"));
        const QString failures = QStringLiteral("• Неисправен датчик температуры\n• Заклинивание");
        QCOMPARE(page->statusButton()->toolTip(), failures);
        QVERIFY(saveScreenshot(&area, QStringLiteral("statemonpage-mirel25-alarm")));

        {
            ModalRecorder boxes;
            page->statusButton()->click();
            QCOMPARE(boxes.requests.size(), 1);
            QCOMPARE(boxes.requests.first().kind, ModalBoxes::Warning);
            QCOMPARE(boxes.lastTitle(), QStringLiteral("Информация о неисправностях"));
            QCOMPARE(boxes.lastText(), failures);
        }
        QCOMPARE(rig.dev.failureState().level(), int(DevFailureState::Acknowledged));
        QCOMPARE(overlay->state(), int(WarningWidget::FadingOut));

        rig.sim.setHolding(16, 0);
        QVERIFY(waitForSample(*page, [](const StatePoint &p) { return !p.failure.hasAnyError(); }));
        QCOMPARE(page->statusIconName(), QStringLiteral(":ok.png"));
        {
            ModalRecorder boxes;
            page->statusButton()->click();
            QCOMPARE(boxes.requests.size(), 1);
            QCOMPARE(boxes.requests.first().kind, ModalBoxes::Information);
            QCOMPARE(boxes.lastText(), QStringLiteral("Неисправностей и аварийных ситуаций не обнаружено"));
        }

        rig.dev.deactivate();
        QTRY_VERIFY_WITH_TIMEOUT(area.isEmpty(), 10000);
        overlay->setDevice(nullptr);
    }

    // The command buttons only in mode 8, the edit actions only in mode 9.
    void mirel25Modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 8") << 8;
        QTest::newRow("mode 9") << 9;
        QTest::newRow("mode 3") << 3;
    }
    void mirel25Modes()
    {
        QFETCH(int, mode);
        Mirel25Rig rig(mode);
        StateMonPage page(&rig.dev, nullptr);
        QVERIFY(shownAndLoaded(page));
        Mirel25ParamsBox *params = page.mirel25Box();
        Mirel25ControlBox *control = page.controlBox();
        QCOMPARE(params->modeLabel()->text(), QString::number(mode));
        QCOMPARE(params->temperatureLabel()->text(), QStringLiteral("45°"));
        QCOMPARE(params->periodLabel()->text(), QStringLiteral("32 с"));
        QCOMPARE(control->openButton()->isVisible(), mode == 8);
        QCOMPARE(control->note()->isVisible(), mode == 8);
        QCOMPARE(control->modeHint()->isVisible(), mode != 8);
        QVERIFY(control->isEnabled()); // monitoring runs
        QCOMPARE(params->temperatureAction()->isEnabled(), mode == 9);
        QCOMPARE(params->periodAction()->isEnabled(), mode == 9);
        QCOMPARE(params->temperatureAction()->text(),
                 mode == 9 ? QStringLiteral("Изменить заданную температуру")
                           : QStringLiteral("В данном режиме изменение заданной температуры недоступно"));
        QCOMPARE(params->periodAction()->text(),
                 mode == 9 ? QStringLiteral("Изменить период регулирования")
                           : QStringLiteral("В данном режиме изменение периода регулирования недоступно"));

        // No backup supply: the mains picture and a two-line tool tip.
        QCOMPARE(page.powerBox()->iconName(), QStringLiteral(":power_1.png"));
        QCOMPARE(page.powerBox()->button()->toolTip(),
                 QStringLiteral("Питание только от сети\nMirel-25 не комплектуется резервным источником питания"));

        page.onStart(); // "Стоп": the control box goes grey
        QCOMPARE(page.startButton()->text(), QStringLiteral("Старт"));
        QVERIFY(!control->isEnabled());
    }

    // Each command reaches the drive once, as one write of parameters 159
    // (command) and 158 (argument), also when the selection moves from one
    // button to another; a refused command is reported.
    void mirel25Commands()
    {
        Mirel25Rig rig(9);
        StateMonPage page(&rig.dev, nullptr);
        QVERIFY(shownAndLoaded(page));
        {
            ModalRecorder boxes;
            boxes.choose(QStringLiteral("25"));
            boxes.choose(QStringLiteral("64"));
            page.mirel25Box()->temperatureAction()->trigger();
            page.mirel25Box()->periodAction()->trigger();
            QCOMPARE(boxes.requests.size(), 2);
            const ModalBoxes::Request &t = boxes.requests.at(0);
            QCOMPARE(t.kind, ModalBoxes::IntInput);
            QCOMPARE(t.title, QStringLiteral("Изменить"));
            QCOMPARE(t.text, QStringLiteral("Заданная температура, °C:"));
            QCOMPARE(t.current, 45);
            QCOMPARE(t.items, (QStringList{"1", "99", "1"}));
            const ModalBoxes::Request &p = boxes.requests.at(1);
            QCOMPARE(p.kind, ModalBoxes::ItemChoice);
            QCOMPARE(p.text, QStringLiteral("Период регулирования, сек:"));
            QCOMPARE(p.items, (QStringList{"16", "32", "64", "96", "128", "256", "512"}));
            QCOMPARE(p.current, 1); // the drive's 32 s
        }
        QCOMPARE(rig.commandWrites(), (QStringList{"1a00/25", "2a00/64"}));

        rig.sim.setHolding(7, 8);
        QVERIFY(waitForSample(page, [](const StatePoint &p) { return p.modeSwitch == 8; }));
        page.controlBox()->openButton()->click();
        page.controlBox()->stopButton()->click();
        page.controlBox()->closeButton()->click();
        page.controlBox()->closeButton()->click(); // already selected: nothing new
        QCOMPARE(rig.commandWrites(), (QStringList{"1a00/25", "2a00/64", "100/0", "200/0", "300/0"}));
        QCOMPARE(rig.service.commands(), (QList<quint16>{0x1A00, 0x2A00, 0x100, 0x200, 0x300}));

        rig.sim.setWriteHook([](const MbSimDevice::Write &, bool *) { return quint8(4); });
        QVERIFY(!page.execMirelCmd(drivecmd::Stop, 0));
        QCOMPARE(m_rec.errors(), 1);
        QCOMPARE(m_rec.last().text, QStringLiteral("Не удалось выполнить команду"));
        m_rec.clear();
    }

    // A drive period that no entry matches preselects nothing, and OK without
    // a choice sends nothing; a drive without a set temperature shows
    // "не задано".
    void mirel25PeriodWithoutMatch()
    {
        Mirel25Rig rig(9);
        rig.sim.setHolding(11, 100);
        rig.sim.setHolding(8, 0);
        StateMonPage page(&rig.dev, nullptr);
        QVERIFY(shownAndLoaded(page));
        QVERIFY(waitForSample(page, [](const StatePoint &p) { return p.regulationPeriod == 100; }));
        QCOMPARE(page.mirel25Box()->temperatureLabel()->text(), QStringLiteral("не задано"));
        {
            ModalRecorder boxes;
            boxes.choose(QString()); // OK with nothing chosen
            page.mirel25Box()->periodAction()->trigger();
            QCOMPARE(boxes.requests.size(), 1);
            QCOMPARE(boxes.requests.first().current, -1);
        }
        QCOMPARE(rig.commandWrites(), QStringList());
    }

    // Without a program there is nothing to monitor.
    void noProgram()
    {
        auto d = connectedDemo(T, 210, 10, 0);
        StateMonPage page(d.get(), nullptr);
        QVERIFY(!page.monitor()->isRunning());
        QVERIFY(!page.startButton()->isEnabled());
        QCOMPARE(page.startButton()->text(), QStringLiteral("Старт"));
    }

    // Another page holds the start/stop lock (it is stopping its monitor):
    // a page built now still monitors and says so; its own button waits.
    void startsWhileAnotherPageStops()
    {
        auto d = connectedDemo(T, 210, 10, 12);
        QMutex *lock = StateMonPage::startStopLock();
        QVERIFY(lock->tryLock());
        StateMonPage page(d.get(), nullptr);
        QVERIFY(page.monitor()->isRunning());
        QCOMPARE(page.startButton()->text(), QStringLiteral("Стоп"));
        page.onStart(); // the lock is taken: ignored
        QVERIFY(page.monitor()->isRunning());
        QCOMPARE(page.startButton()->text(), QStringLiteral("Стоп"));
        lock->unlock();

        page.onStart();
        QVERIFY(!page.monitor()->isRunning());
        QCOMPARE(page.startButton()->text(), QStringLiteral("Старт"));
        page.onStart();
        QVERIFY(page.monitor()->isRunning());
        QCOMPARE(page.startButton()->text(), QStringLiteral("Стоп"));
    }

    // The device is deactivated while the set-temperature box is open: the
    // page stays until the box has closed and its handler returned, sends
    // nothing more, and goes on a later tick of the data area.
    void deactivatedWhileABoxIsOpen()
    {
        Mirel25Rig rig(9);
        DataArea area;
        area.resize(1250, 800);
        area.show();
        area.setDevice(&rig.dev);
        QPointer<StateMonPage> page = qobject_cast<StateMonPage *>(area.pages(&rig.dev).first());
        QTRY_COMPARE_WITH_TIMEOUT(page->loadState(), int(PropertyPage::Loaded), 15000);
        QTRY_VERIFY(page->pageLog().dataLength() > 0);

        bool stopSeen = false;
        bool keptDuringTheBox = false;
        ModalBoxes::setHook([&](const ModalBoxes::Request &) {
            rig.dev.deactivate();
            QElapsedTimer t;
            t.start();
            while (!(stopSeen = page && page->hardJob().shouldStop()) && t.elapsed() < 10000)
                QTest::qWait(10);
            QTest::qWait(100); // ten more ticks of the data area
            keptDuringTheBox = !page.isNull() && !rig.dev.isDisconnected();
            ModalBoxes::Reply r;
            r.accepted = true;
            r.item = QStringLiteral("30");
            return r;
        });
        page->mirel25Box()->temperatureAction()->trigger();
        ModalBoxes::setHook(ModalBoxes::Hook());
        QVERIFY(stopSeen);
        QVERIFY(keptDuringTheBox);
        QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), 10000);
        QTRY_VERIFY(rig.dev.isDisconnected());
        QCOMPARE(rig.commandWrites(), QStringList());
    }
};

QTEST_MAIN(TestStateMonPage)
#include "tst_statemonpage.moc"
