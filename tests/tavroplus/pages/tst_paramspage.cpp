// The parameters page: tabs per program, the buttons' enabling (Apply off
// until every tab was read, off while a command runs), a write that sends
// only the changed records, the stop at the first failing tab, the
// partial-save paragraph, and a command started inside a running one.

#include "fixtures/modalrecorder.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/recordingquery.h"
#include "fixtures/screenshot.h"

#include "tavroplus/pages/adjustmentgb.h"
#include "tavroplus/pages/baseparamwidget.h"
#include "tavroplus/pages/modegb.h"
#include "tavroplus/pages/paramspage.h"

#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/devprotocol.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const int T = DevInfo::Tavro;

std::unique_ptr<QDevice> connectedDemo(int model, int firmware, int program)
{
    std::unique_ptr<QDevice> d(QDevice::createDemoDevice(DevInfo(T, model, firmware, program, false)));
    d->connect(false);
    return d;
}

QStringList tabTitles(const ParamsPage &page)
{
    QStringList r;
    for (int i = 0; i < page.tabs()->count(); ++i)
        r << page.tabs()->tabText(i);
    return r;
}

// A parameter group that talks to nothing: counts its exchanges, fails the
// ones it is told to, and runs a hook while "waiting" for the device.
class FakeGroup : public ParamsGroup {
public:
    ParamsGroup *clone() const override { return new FakeGroup(*this); }
    void reset(int) override {}
    bool sync(QDevice *, int write, int, const ParamsGroup *, QXmlStreamWriter *xml) override
    {
        if (xml)
            return true;   // a history document
        ++(write ? *writes : *reads);
        m_partlyDone = false;
        if (during)
            during();
        if (write && failWrite) {
            m_partlyDone = answeredBeforeFailure;
            return false;
        }
        return !(!write && failRead);
    }
    std::shared_ptr<int> reads = std::make_shared<int>(0);
    std::shared_ptr<int> writes = std::make_shared<int>(0);
    bool failWrite = false;
    bool failRead = false;
    bool answeredBeforeFailure = false;
    std::function<void()> during;
};

class FakeTab : public BaseParamWidget {
public:
    FakeTab(QDevice *d, int loop, QWidget *parent) : BaseParamWidget(d, loop, parent) { m_params = group = new FakeGroup; }
    FakeGroup *group;
};

// The page of the device with its loop tabs replaced by n fake tabs.
QList<FakeTab *> fakeTabs(ParamsPage &page, QDevice *d, int n)
{
    while (page.tabs()->count())
        delete page.tabs()->widget(0);
    QList<FakeTab *> result;
    for (int i = 0; i < n; ++i) {
        auto *t = new FakeTab(d, i, page.tabs());
        page.tabs()->addTab(t, QString::number(i));
        QObject::connect(t, &BaseParamWidget::modified, &page, qOverload<bool>(&ParamsPage::setModified));
        result << t;
    }
    return result;
}

} // namespace

class TestParamsPage : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

    QTemporaryDir m_dir;

    QStringList historyFiles() const
    {
        return QDir(m_dir.filePath("paramshistory")).entryList(QDir::Files, QDir::Name);
    }
    void clearHistory() { QDir(m_dir.filePath("paramshistory")).removeRecursively(); }

private slots:
    // The history files go into the working directory.
    void initTestCase() { QVERIFY(QDir::setCurrent(m_dir.path())); }
    void cleanup()
    {
        RecordingQuery::uninstall();
        clearHistory();
    }

    // The whole document of a heating tab of a configured device, the
    // values from the address registry's texts.
    void historyDocument()
    {
        QDevice dev;
        dev.setName(QStringLiteral("Котельная 1"));
        dev.setProtocol(dev::Orvex);
        dev.setDetectedInfo(DevInfo(T, 210, 8, 10, false));
        RecordingQuery::install(0);
        ParamsPage page(&dev, nullptr);
        page.load();
        const QStringList files = historyFiles();
        QCOMPARE(files.size(), 1);
        QVERIFY(QRegularExpression("^Котельная 1_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_read\\.xml$")
                    .match(files[0]).hasMatch());
        QFile f(m_dir.filePath("paramshistory/" + files[0]));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(f.readAll());
        const QString head = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n    <version>0.1</version>\n    <device>\n"
            "        <type>Tavro</type>\n        <modelNo>210</modelNo>\n        <firmwareVersion>8</firmwareVersion>\n"
            "        <program name=\"%1\">10</program>\n        <caption>Котельная 1</caption>\n    </device>\n"
            "    <parameters>\n        <loops>\n            <loop name=\"Отопление\">\n")
            .arg(dev.info().loops().programName(true));
        QVERIFY2(xml.startsWith(head), qPrintable(xml.left(600)));
        QVERIFY(xml.endsWith("            </loop>\n        </loops>\n    </parameters>\n</config>\n"));
        QStringList blocks;
        QRegularExpressionMatchIterator it = QRegularExpression("\n                <(\\w+)>").globalMatch(xml);
        while (it.hasNext())
            blocks << it.next().captured(1);
        QCOMPARE(blocks, QStringList({"mode", "adjustment", "temperatureChart", "weekTimeTable",
                                      "acceptableDeviations", "pumps"}));
        QVERIFY(xml.contains(QRegularExpression("<param id=\"3\" caption=\"[^\"]+\">true</param>")));
    }

    // The relay tab of a model 10: its loop element is "реле" and holds the
    // two simple relays and the relay schedule, after the two loop tabs.
    void historyRelayTab()
    {
        QDevice dev;
        dev.setName(QStringLiteral("ЦТП"));
        dev.setProtocol(dev::Orvex);
        dev.setDetectedInfo(DevInfo(T, 10, 2, 12, false));
        RecordingQuery::install(0);
        ParamsPage page(&dev, nullptr);
        ModalRecorder boxes;
        page.load();
        // The recording query reads zeros: give the heating chart two points
        // apart, or a model 10 cannot express it.
        auto *heating = static_cast<ds::PGParams *>(page.tab(0)->params());
        heating->m_chart.m_tn[0] = -20;
        heating->m_chart.m_tn[1] = 10;
        heating->m_chart.m_returnTn1 = -20;
        heating->m_chart.m_returnTn2 = 10;
        clearHistory();
        boxes.requests.clear();
        QVERIFY(page.saveHistory(page.historyFileName(0)));
        QVERIFY2(boxes.requests.isEmpty(), qPrintable(boxes.lastText()));
        const QStringList files = historyFiles();
        QCOMPARE(files.size(), 1);
        QFile f(m_dir.filePath("paramshistory/" + files[0]));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(f.readAll());
        QStringList loops;
        QRegularExpressionMatchIterator it = QRegularExpression("<loop name=\"([^\"]+)\">").globalMatch(xml);
        while (it.hasNext())
            loops << it.next().captured(1);
        QCOMPARE(loops, QStringList({"Отопление", "Горячее водоснабжение", "реле"}));
        const QString relay = xml.mid(xml.indexOf("<loop name=\"реле\">"));
        const QString t1 = QStringLiteral("Управление резервным насосом включено");
        const QString t2 = QStringLiteral("Наличие датчика защиты насосов");
        const QString t3 = QStringLiteral("Датчик защиты насосов при аварии - разомкнут");
        const QString t4 = QStringLiteral(
            "Задержка при включении насоса для анализа состояния датчика защиты от «сухого хода» (t1), с");
        const QString p = QStringLiteral("                    <param id=\"%1\" caption=\"%2\">%3</param>\n");
        const QString golden =
            QStringLiteral("<loop name=\"реле\">\n                <simpleRelay>\n")
            + p.arg(12).arg(t1, "false") + p.arg(129).arg(QStringLiteral("Управление насосом по условию"), "false")
            + p.arg(16).arg(t2, "false") + p.arg(17).arg(t3, "false") + p.arg(18).arg(t4, "0")
            + QStringLiteral("                </simpleRelay>\n                <simpleRelay>\n")
            + p.arg(12).arg(t1, "false") + p.arg(16).arg(t2, "false") + p.arg(17).arg(t3, "false")
            + p.arg(18).arg(t4, "0")
            + QStringLiteral("                </simpleRelay>\n                <weekTimeTable>\n")
            + p.arg(132).arg(QStringLiteral("Тн вкл. в недельном графике реле"), "0")
            + p.arg(133).arg(QStringLiteral("Тн выкл. в недельном графике реле"), "0")
            + p.arg(131).arg(QStringLiteral("Недельный график"),
                             QString(QStringLiteral("0000 ")).repeated(14).trimmed())
            + QStringLiteral("                </weekTimeTable>\n            </loop>\n        </loops>\n"
                             "    </parameters>\n</config>\n");
        QCOMPARE(relay, golden);
    }

    // A device name that would leave the folder, and two commands in one
    // second: both files stay inside the folder, side by side.
    void historyNames()
    {
        auto d = connectedDemo(210, 8, 10);
        d->setName(QStringLiteral("../a/b\\c:d"));
        ParamsPage page(d.get(), nullptr);
        const QString first = page.historyFileName(1);
        QVERIFY(first.startsWith(QStringLiteral("./paramshistory/___a_b_c_d_")));
        QVERIFY(first.endsWith(QStringLiteral("_write.xml")));
        QVERIFY(page.saveHistory(first));
        const QString second = page.historyFileName(1);
        QVERIFY(second != first);
        QVERIFY(second.startsWith(first.chopped(4)));
        QVERIFY(page.saveHistory(second));
        QCOMPARE(historyFiles().size(), 2);
        QCOMPARE(ParamsPage::safeFileName(QStringLiteral("..")), QStringLiteral("__"));
        QCOMPARE(ParamsPage::safeFileName(QStringLiteral("ЦТП №3 (резерв)")), QStringLiteral("ЦТП №3 (резерв)"));
    }

    // A file that cannot be written is reported, and nothing is left.
    void historyUnwritable()
    {
        auto d = connectedDemo(210, 8, 10);
        ParamsPage page(d.get(), nullptr);
        ModalRecorder boxes;
        QVERIFY(!page.saveHistory(m_dir.filePath("missing/folder/x.xml")));
        QCOMPARE(boxes.requests.size(), 1);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("Не удалось сохранить в XML-файл параметры")));
    }

    void tabsAndButtons_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("program");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<bool>("warning");
        QTest::newRow("210 heating + hot water") << 210 << 8 << 12
            << QStringList({"Отопление", "Горячее водоснабжение"}) << false;
        QTest::newRow("210 firmware 1") << 210 << 1 << 10 << QStringList({"Отопление"}) << true;
        QTest::newRow("no program") << 210 << 8 << 0 << QStringList() << false;
    }
    void tabsAndButtons()
    {
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(int, program);
        QFETCH(QStringList, tabs);
        QFETCH(bool, warning);
        auto d = connectedDemo(model, firmware, program);
        ParamsPage page(d.get(), nullptr);
        QCOMPARE(tabTitles(page), tabs);
        QCOMPARE(page.warningLabel() != nullptr, warning);
        QVERIFY(!page.applyButton()->isEnabled());
        QCOMPARE(page.reloadButton()->isEnabled(), program != 0);
        QCOMPARE(page.factoryButton()->isEnabled(), program != 0);
    }

    // Before the first read Apply stays off whatever the user edits; after
    // it an edit enables Apply, and factory values equal to those shown
    // leave it off.
    void applyOffUntilRead()
    {
        auto d = connectedDemo(210, 8, 12);
        ParamsPage page(d.get(), nullptr);
        QDoubleSpinBox *kd = page.tab(0)->findChildren<QDoubleSpinBox *>().value(1);
        QVERIFY(kd);
        kd->setValue(kd->value() + 1.0);
        QVERIFY(page.isModified());
        QVERIFY(!page.applyButton()->isEnabled());

        page.load();
        QCOMPARE(page.loadState(), 2);
        QVERIFY(!page.isModified());
        QVERIFY(!page.applyButton()->isEnabled());
        page.reset();   // the demo store holds factory values
        QVERIFY(!page.applyButton()->isEnabled());

        kd->setValue(kd->value() + 1.0);
        QVERIFY(page.applyButton()->isEnabled());
        page.apply();
        QVERIFY(!page.applyButton()->isEnabled());
        QVERIFY(!page.isModified());
        QCOMPARE(historyFiles().filter("_write.xml").size(), 1);
        QCOMPARE(historyFiles().filter("_read.xml").size(), 1);
        QVERIFY(saveScreenshot(&page, QStringLiteral("paramspage-tavro210")));
    }

    // A write after a read sends only what the user changed.
    void writesOnlyChangedRecords()
    {
        QDevice dev;
        dev.setName(QStringLiteral("dev"));
        dev.setProtocol(dev::Orvex);
        dev.setDetectedInfo(DevInfo(T, 210, 8, 10, false));
        RecordingQuery::install(0);
        ParamsPage page(&dev, nullptr);
        ModalRecorder boxes;
        page.load();
        QCOMPARE(RecordingQuery::runs(), 1);
        QVERIFY(RecordingQuery::lastBlocks().contains("mode"));
        const QList<QDoubleSpinBox *> spins = page.tab(0)->findChildren<QDoubleSpinBox *>();
        spins.last()->setValue(1.3);   // Kd
        QVERIFY(page.applyButton()->isEnabled());
        page.applyButton()->click();
        QCOMPARE(RecordingQuery::runs(), 2);
        QCOMPARE(RecordingQuery::lastBlocks(), QStringList({"adjustment"}));
        auto *p = static_cast<ds::PGParams *>(page.tab(0)->params());
        QCOMPARE(int(p->m_adjustment.m_kd), 13);
        QVERIFY(boxes.requests.isEmpty());
    }

    // Apply stops at the first tab that fails; the later tabs are not written
    // and the page stays modified. The failure of a write whose first request
    // got through ends with the partial-save paragraph.
    void applyStopsAtFirstFailure_data()
    {
        QTest::addColumn<bool>("partly");
        QTest::newRow("nothing written") << false;
        QTest::newRow("failed at the second request") << true;
    }
    void applyStopsAtFirstFailure()
    {
        QFETCH(bool, partly);
        auto d = connectedDemo(210, 8, 12);
        d->setName(QStringLiteral("Котельная"));
        ParamsPage page(d.get(), nullptr);
        const QList<FakeTab *> tabs = fakeTabs(page, d.get(), 2);
        page.reload();
        tabs[0]->group->failWrite = true;
        tabs[0]->group->answeredBeforeFailure = partly;
        page.setModified(true);
        ModalRecorder boxes;
        page.apply();
        QCOMPARE(*tabs[0]->group->writes, 1);
        QCOMPARE(*tabs[1]->group->writes, 0);
        QVERIFY(page.isModified());
        QVERIFY(!historyFiles().join(' ').contains("write"));
        QVERIFY(page.applyButton()->isEnabled());
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Предупреждение"));
        const QString head = QStringLiteral(
            "Не удалось сохранить параметры контура \"Отопление\": сбой связи при запросе к устройству \"Котельная\"");
        const QString tail = QStringLiteral(
            "\r\n\r\nВНИМАНИЕ! Изменения сохранены лишь частично. Для исключения возможности некорректной работы "
            "устройства (такое маловероятно, но возможно) рекомендуем вам попытаться завершить операцию (т.е. "
            "повторно нажмите «Применить»).");
        QCOMPARE(boxes.lastText(), partly ? head + tail : head);
    }

    // A read that fails on the first tab leaves the second unread and Apply off.
    void reloadStopsAtFirstFailure()
    {
        auto d = connectedDemo(210, 8, 12);
        ParamsPage page(d.get(), nullptr);
        const QList<FakeTab *> tabs = fakeTabs(page, d.get(), 2);
        tabs[0]->group->failRead = true;
        ModalRecorder boxes;
        page.load();
        QCOMPARE(page.loadState(), 2);
        QCOMPARE(*tabs[1]->group->reads, 0);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("Не удалось прочесть параметры")));
        page.setModified(true);
        QVERIFY(!page.applyButton()->isEnabled());
    }

    // While a command waits for the device the buttons are off and a second
    // command (a click that the event loop delivers) is refused.
    void noCommandInsideACommand()
    {
        auto d = connectedDemo(210, 8, 10);
        ParamsPage page(d.get(), nullptr);
        const QList<FakeTab *> tabs = fakeTabs(page, d.get(), 1);
        page.reload();
        page.setModified(true);
        bool checked = false;
        tabs[0]->group->during = [&] {
            checked = true;
            QVERIFY(page.isBusy());
            QVERIFY(!page.applyButton()->isEnabled());
            QVERIFY(!page.reloadButton()->isEnabled());
            QVERIFY(!page.factoryButton()->isEnabled());
            page.apply();
            page.reload();
        };
        page.apply();
        QVERIFY(checked);
        QCOMPARE(*tabs[0]->group->writes, 1);
        QCOMPARE(*tabs[0]->group->reads, 1);
        QVERIFY(!page.isBusy());
        QVERIFY(page.reloadButton()->isEnabled());
    }

    // The device deactivated while Apply waits: the page is not stopped
    // before Apply returns, and the failure shows no box.
    void deactivationDuringApply()
    {
        auto d = connectedDemo(210, 8, 10);
        ParamsPage page(d.get(), nullptr);
        const QList<FakeTab *> tabs = fakeTabs(page, d.get(), 1);
        page.reload();
        page.setModified(true);
        tabs[0]->group->failWrite = true;
        bool stoppedInside = true;
        tabs[0]->group->during = [&] {
            d->deactivate();
            page.sendStopCommand();
            stoppedInside = page.isStopped();
        };
        ModalRecorder boxes;
        page.apply();
        QVERIFY(!stoppedInside);
        QVERIFY(page.isStopped());
        QVERIFY(boxes.requests.isEmpty());
        d->disconnect();
    }
};

QTEST_MAIN(TestParamsPage)
#include "tst_paramspage.moc"
