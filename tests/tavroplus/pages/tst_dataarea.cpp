// The data area: which tabs a device gets, which tab stays selected, when the
// pages are hidden, and the second half of disconnecting: a deactivated
// device keeps a page with a running job until the job ends, then loses the
// page and only then becomes disconnected.

#include "fixtures/recordingprinter.h"
#include "fixtures/tempsettings.h"

#include "tavroplus/pages/dataarea.h"
#include "tavroplus/pages/defaulthardjobpage.h"

#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/devprotocol.h"

#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTabBar>
#include <QtTest>

#include <memory>

namespace {

// A page whose load is a device read that lasts until the test ends it,
// waiting with the event loop running as the real pages do.
class SlowPage : public DefaultHardJobPage {
public:
    SlowPage(QDevice *d, QWidget *parent) : DefaultHardJobPage(d, parent) {}
    void load() override
    {
        HardJobLocker job(m_job);
        if (!job.isEntered())
            return;
        reading = true;
        QElapsedTimer clock; // a failed test must not hang here
        clock.start();
        while (!finish && clock.elapsed() < 10000)
            QTest::qWait(5);
        reading = false;
        setLoaded(true);
    }
    bool reading = false;
    bool finish = false;
};

class SlowArea : public DataArea {
public:
    PropertyPage *createPage(int type, QDevice *d) override
    {
        if (type != ParamsPage || d != slowFor)
            return DataArea::createPage(type, d);
        slow = new SlowPage(d, this);
        return slow;
    }
    QDevice *slowFor = nullptr;
    QPointer<SlowPage> slow;
};

// A loaded page that asks for a given minimum width.
class WidePage : public DefaultHardJobPage {
public:
    WidePage(QDevice *d, QWidget *parent, int width) : DefaultHardJobPage(d, parent) { setMinimumWidth(width); }
    void load() override { setLoaded(true); }
};

// The parameters page of every device is a wide one; the others are real.
class WideArea : public DataArea {
public:
    PropertyPage *createPage(int type, QDevice *d) override
    {
        if (type != ParamsPage)
            return DataArea::createPage(type, d);
        return new WidePage(d, this, 3000);
    }
};

std::unique_ptr<QDevice> connectedDemo(int family, int model, int firmware, int program)
{
    std::unique_ptr<QDevice> d(QDevice::createDemoDevice(DevInfo(family, model, firmware, program, false)));
    d->connect(false);
    return d;
}

QStringList titles(const QList<int> &types)
{
    QStringList result;
    for (int t : types)
        result << DataArea::name(t);
    return result;
}

QStringList tabTitles(QTabBar *bar)
{
    QStringList result;
    for (int i = 0; i < bar->count(); ++i)
        result << bar->tabText(i);
    return result;
}

} // namespace

class TestDataArea : public QObject {
    Q_OBJECT

private:
    TempSettings m_settings;
    // The parameters page writes its history files into the working folder.
    QTemporaryDir m_work;

private slots:
    void initTestCase() { QVERIFY(m_work.isValid() && QDir::setCurrent(m_work.path())); }

    void pageTypes_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("memorySetting");
        QTest::addColumn<QString>("tabs");
        const int T = DevInfo::Tavro, M = DevInfo::Mirel;
        QTest::newRow("Tavro 210, two loops") << T << 210 << 12 << 2 << false
                                              << "Состояние|Параметры|Архив|Служебные настройки";
        QTest::newRow("no program") << T << 210 << 0 << 2 << true << "Состояние|Служебные настройки";
        QTest::newRow("Mirel 25 without loops") << M << 25 << 0 << 2 << false << "Состояние|Служебные настройки";
        QTest::newRow("Mirel 25 with a loop") << M << 25 << 99 << 2 << false << "Состояние|Служебные настройки";
        QTest::newRow("Mirel 225 drive") << M << 225 << 99 << 2 << false
                                         << "Состояние|Параметры|Архив|Служебные настройки";
        QTest::newRow("Mirel 120 no archive") << M << 120 << 99 << 2 << false
                                              << "Состояние|Параметры|Служебные настройки";
        QTest::newRow("Tavro Orvex, memory on") << T << 20 << 20 << 1 << true
                                                << "Состояние|Параметры|Архив|Память|Служебные настройки";
        QTest::newRow("Tavro Orvex, memory off") << T << 20 << 20 << 1 << false
                                                 << "Состояние|Параметры|Архив|Служебные настройки";
        QTest::newRow("Tavro Modbus, memory on") << T << 110 << 20 << 2 << true
                                                 << "Состояние|Параметры|Архив|Служебные настройки";
    }

    void pageTypes()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, program);
        QFETCH(int, protocol);
        QFETCH(bool, memorySetting);
        QFETCH(QString, tabs);
        TempSettings::store(QStringLiteral("Advanced/ShowMemoryPage"), memorySetting);
        auto d = connectedDemo(family, model, 1, program);
        d->setProtocol(protocol);
        QCOMPARE(titles(DataArea::pageTypes(d.get())).join(QLatin1Char('|')), tabs);
        d->deactivate();
        QVERIFY(DataArea::pageTypes(d.get()).isEmpty()); // only connected devices have pages
        QVERIFY(DataArea::pageTypes(nullptr).isEmpty());
        d->disconnect();
    }

    void namesOfKinds()
    {
        QCOMPARE(DataArea::name(6), QString::fromUtf8("Регистры"));
        RecordingPrinter rec;
        QCOMPARE(DataArea::name(4), QString());
        QCOMPARE(rec.conditions(), QStringList{QStringLiteral("0")});
    }

    // The selected kind stays selected when the next device offers it; the
    // first tab otherwise. A device that is not connected hides everything.
    void tabsFollowTheDevice()
    {
        TempSettings::store(QStringLiteral("Advanced/ShowMemoryPage"), false);
        auto tavro = connectedDemo(DevInfo::Tavro, 210, 5, 12);
        auto other = connectedDemo(DevInfo::Tavro, 110, 5, 20);
        auto mirel = connectedDemo(DevInfo::Mirel, 25, 1, 0);
        std::unique_ptr<QDevice> idle(QDevice::createDemoDevice(DevInfo(DevInfo::Tavro, 20, 1, 20, false)));
        {
            DataArea area;
            area.resize(800, 600);
            area.show();
            area.setDevice(tavro.get());
            QCOMPARE(tabTitles(area.tabBar()).join(QLatin1Char('|')),
                     QString::fromUtf8("Состояние|Параметры|Архив|Служебные настройки"));
            area.tabBar()->setCurrentIndex(2);
            area.setDevice(other.get());
            QCOMPARE(area.tabBar()->tabText(area.tabBar()->currentIndex()), QString::fromUtf8("Архив"));
            area.setDevice(mirel.get());
            QCOMPARE(area.tabBar()->currentIndex(), 0);
            QVERIFY(area.tabBar()->isVisible());

            area.setDevice(idle.get());
            QVERIFY(!area.tabBar()->isVisible());
            QVERIFY(!area.findChild<QScrollArea *>()->isVisible());

            // Pages of every device were kept; deactivating them removes them.
            QCOMPARE(area.pages(tavro.get()).count(), 2);
            for (QDevice *d : {tavro.get(), other.get(), mirel.get()})
                d->deactivate();
            QTRY_VERIFY(area.isEmpty());
            QVERIFY(tavro->isDisconnected() && other->isDisconnected() && mirel->isDisconnected());
        }
    }

    // The page area asks for the room of the page it shows: a page shown
    // after a far wider one (of the same device or another) needs no
    // horizontal scroll bar, and the wide one still scrolls when shown again.
    void sizedToThePageShown()
    {
        TempSettings::store(QStringLiteral("Advanced/ShowMemoryPage"), false);
        auto a = connectedDemo(DevInfo::Tavro, 210, 5, 12);
        auto b = connectedDemo(DevInfo::Tavro, 110, 5, 20);
        WideArea area;
        area.resize(1400, 700);
        area.show();
        auto *scroll = area.findChild<QScrollArea *>();
        QScrollBar *bar = scroll->horizontalScrollBar();
        const auto show = [&](QDevice *d, int tab) {
            area.setDevice(d);
            area.tabBar()->setCurrentIndex(tab);
            QTRY_VERIFY(area.pages(d).contains(qobject_cast<PropertyPage *>(area.currentWidget())));
        };
        // The layout requests climb from the page to the scroll area one
        // posted event at a time: the checks wait for them.
        show(a.get(), 1);
        QTRY_VERIFY(bar->maximum() > 1000);
        show(a.get(), 3); // "Служебные настройки"
        QTRY_COMPARE(bar->maximum(), 0);
        QVERIFY(scroll->widget()->minimumSizeHint().width() <= scroll->viewport()->width());
        show(b.get(), 0); // "Состояние" of another device
        QTRY_COMPARE(bar->maximum(), 0);
        show(b.get(), 1);
        QTRY_VERIFY(bar->maximum() > 1000);
        for (QDevice *d : {a.get(), b.get()})
            d->deactivate();
        QTRY_VERIFY(area.isEmpty());
    }

    // A device without a program: its pages stand behind the invalid stub.
    void deviceWithoutProgram()
    {
        auto d = connectedDemo(DevInfo::Tavro, 210, 5, 0);
        DataArea area;
        area.setDevice(d.get());
        QCOMPARE(area.tabBar()->count(), 2);
        QVERIFY(area.currentWidget()->metaObject()->className() == QByteArray("InvalidStubPage"));
        d->deactivate();
        QTRY_VERIFY(area.isEmpty());
    }

    void deactivatedDuringJob_data()
    {
        QTest::addColumn<bool>("current");
        QTest::newRow("current device") << true;
        QTest::newRow("another device shown") << false;
    }

    void deactivatedDuringJob()
    {
        QFETCH(bool, current);
        auto d = connectedDemo(DevInfo::Tavro, 210, 5, 12);
        auto shown = connectedDemo(DevInfo::Tavro, 110, 5, 20);
        SlowArea area;
        area.slowFor = d.get();
        area.show();
        area.setDevice(d.get());
        // The read runs in a nested loop; the steps below run from a timer
        // inside it, as a user's disconnect would.
        bool checked = false;
        QTimer::singleShot(20, [&] {
            QVERIFY(area.slow && area.slow->reading);
            QCOMPARE(area.currentWidget()->metaObject()->className(), "LoadingStubPage");
            if (!current)
                area.setDevice(shown.get());
            d->deactivate();
            QTest::qWait(60); // several timer ticks: the page stays, the device waits
            QVERIFY(area.slow);
            QCOMPARE(d->connectStatus(), int(QDevice::Disconnecting));
            area.slow->finish = true;
            checked = true;
        });
        area.tabBar()->setCurrentIndex(1); // "Параметры": the read starts
        QTRY_VERIFY(checked);
        QTRY_VERIFY(!area.slow);
        QCOMPARE(d->connectStatus(), int(QDevice::Disconnected));
        QVERIFY(area.pages(d.get()).isEmpty());
        shown->deactivate();
        QTRY_VERIFY(area.isEmpty());
    }
};

QTEST_MAIN(TestDataArea)
#include "tst_dataarea.moc"
