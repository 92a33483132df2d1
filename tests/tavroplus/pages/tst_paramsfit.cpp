// The parameters page on a 1366x768 laptop screen: in the main window with the
// device list at its default width, no tab of any supported model and
// program needs a horizontal scroll bar, and the tabs that fit in height keep
// the Apply row in view. Judged from the minimum size hints the scroll area
// itself goes by. Screenshots of every loop tab of the usual devices in the
// window at that size.

#include "fixtures/apptestmain.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"

#include "tavroplus/app.h"
#include "tavroplus/mainwindow.h"
#include "tavroplus/newdevicedialog.h"
#include "tavroplus/pages/basegb.h"
#include "tavroplus/pages/dataarea.h"
#include "tavroplus/pages/deltagb.h"
#include "tavroplus/pages/pressuredeltagb.h"
#include "tavroplus/pages/paramspage.h"
#include "tavroplus/pages/tempchartgb.h"
#include "tavroplus/pages/wttgrid.h"
#include "tavroplus/qdeviceview.h"
#include "tavroplus/warningwidget.h"

#include "tavrocommon/chart/stateplot.h"
#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/device/qdevice.h"

#include "guiTools/smartsettings.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(DevInfo)

namespace {

const QSize kScreen(1366, 768);

// What the page needs of the scroll area: its minimum size, the height
// grown to what its wrapped labels need at the given width.
QSize need(QWidget *page, int width)
{
    QSize s = page->minimumSizeHint().expandedTo(page->minimumSize());
    if (page->hasHeightForWidth())
        s.setHeight(qMax(s.height(), page->heightForWidth(qMax(width, s.width()))));
    return s;
}

QString describe(const DevInfo &info)
{
    return QStringLiteral("%1 %2 fw %3 %4%5")
        .arg(info.family == DevInfo::Tavro ? "Tavro" : "Mirel")
        .arg(info.model)
        .arg(info.firmware)
        .arg(ProgramInfo(info.model, info.program).programName(true))
        .arg(info.battery ? " battery" : "");
}

} // namespace

class TestParamsFit : public QObject {
    Q_OBJECT

    std::unique_ptr<PortTestDir> m_dir;
    ModalRecorder m_boxes; // the firmware warnings of old devices
    std::unique_ptr<MainWindow> m_window;
    QList<DevInfo> m_answers; // demo devices the new-device dialog gives
    QSize m_room;             // what a page gets in the data area

    // Adds a demo device through the add command, makes it current and shows
    // its parameters page; null when the device offers none.
    ParamsPage *showParams(const DevInfo &info)
    {
        m_answers << info;
        m_window->onAdd();
        QDeviceView *view = m_window->deviceView();
        view->setCurrentRow(view->count() - 1);
        QTabBar *bar = m_window->dataArea()->tabBar();
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabData(i).toInt() == DataArea::ParamsPage) {
                bar->setCurrentIndex(i);
                // The page shows once it has read the device.
                QDeadlineTimer deadline(10000);
                while (!qobject_cast<ParamsPage *>(m_window->dataArea()->currentWidget()) && !deadline.hasExpired())
                    QTest::qWait(10);
                return qobject_cast<ParamsPage *>(m_window->dataArea()->currentWidget());
            }
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        m_dir.reset(new PortTestDir);
        QVERIFY(m_dir->enter());
        m_dir->holdSettings();
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), false);
        setNewDeviceDialogHook([this](const QStringList &, const QString &) -> QDevice * {
            return m_answers.isEmpty() ? nullptr : QDevice::createDemoDevice(m_answers.takeFirst());
        });
        // A first start with an empty list opens the add dialog, which the
        // hook refuses.
        m_window.reset(new MainWindow);
        m_window->showNormal();
        m_window->resize(kScreen);
        ParamsPage *page = showParams(DevInfo(DevInfo::Tavro, 210, 10, 12, false));
        QVERIFY(page);
        QCOMPARE(m_window->size(), kScreen);
        // The scroll area's viewport without scroll bars, less the frame of the
        // page stack it holds.
        auto *scroll = m_window->dataArea()->findChild<QScrollArea *>();
        QVERIFY(scroll && scroll->widget());
        const QWidget *stack = scroll->widget();
        const QSize frame = stack->size() - stack->contentsRect().size();
        m_room = scroll->maximumViewportSize() - frame;
        qInfo("The data area offers a page %dx%d (device list %d px wide)", m_room.width(), m_room.height(),
              m_window->deviceView()->width());
        QVERIFY(m_room.width() > 900 && m_room.height() > 400);
    }

    void cleanupTestCase()
    {
        if (m_window) {
            m_window->close();
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 20000);
            m_window.reset();
        }
        setNewDeviceDialogHook(NewDeviceDialogHook());
    }

    // Every supported model with every program it runs, at the oldest and the
    // newest firmware (their boxes differ), the Mirel 225 also with a battery.
    void fitsLaptop_data()
    {
        QTest::addColumn<DevInfo>("info");
        for (const DevInfo &model : DevInfo::supportedModels()) {
            if (model.isMirel(25))
                continue; // has no parameters page
            for (const ProgramInfo &program : model.supportedPrograms()) {
                QList<int> firmwares{1};
                if (model.firmware > 1)
                    firmwares << model.firmware;
                for (int fw : firmwares) {
                    for (bool battery : {false, true}) {
                        if (battery && !model.isMirel(225))
                            continue;
                        const DevInfo info(model.family, model.model, fw, program.number, battery);
                        QTest::newRow(qPrintable(describe(info))) << info;
                    }
                }
            }
        }
    }
    void fitsLaptop()
    {
        QFETCH(DevInfo, info);
        std::unique_ptr<QDevice> d(QDevice::createDemoDevice(info));
        QVERIFY(d->connect(false));
        RecordingPrinter rec;
        ParamsPage page(d.get(), nullptr);
        page.load();
        QVERIFY(page.tabs()->count() > 0);
        const int bar = page.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (int i = 0; i < page.tabs()->count(); ++i) {
            page.tabs()->setCurrentIndex(i);
            QWidget *tab = page.tabs()->widget(i);
            // A chart, its schedule and the boxes above them are more than a
            // laptop screen is high: that tab scrolls down to its buttons.
            const bool tallAllowed = tab->findChild<TempChartGB *>() != nullptr;
            QSize n = need(&page, m_room.width());
            const bool tall = n.height() > m_room.height();
            const int width = m_room.width() - (tall ? bar : 0);
            n = need(&page, width);
            const QString what = QStringLiteral("tab \"%1\": needs %2x%3, room %4x%5")
                                     .arg(page.tabs()->tabText(i))
                                     .arg(n.width())
                                     .arg(n.height())
                                     .arg(width)
                                     .arg(m_room.height());
            if (n.width() > width || (tall && !tallAllowed)) {
                // Which boxes make the tab too large.
                for (BaseGB *b : tab->findChildren<BaseGB *>())
                    qInfo("  %s needs %dx%d", b->metaObject()->className(), b->minimumSizeHint().width(),
                          b->minimumSizeHint().height());
            }
            QVERIFY2(n.width() <= width, qPrintable(what));
            if (!tallAllowed)
                QVERIFY2(!tall, qPrintable(what));
        }
        QCOMPARE(rec.asserts(), 0);
    }

    // The deviation boxes squeezed to their minimum size: each wrapped text
    // keeps every line (it was cut after "(относит.") and does not fold
    // into one word a line.
    void deviationTextsWhole()
    {
        QWidget host;
        host.setMinimumSize(1, 1);
        auto *delta = new DeltaGB(&host);
        auto *pressure = new PressureDeltaGB(&host);
        host.show();
        for (BaseGB *box : {static_cast<BaseGB *>(delta), static_cast<BaseGB *>(pressure)}) {
            box->resize(box->minimumSizeHint());
            box->layout()->activate();
            for (QLabel *l : box->findChildren<QLabel *>()) {
                const QString what = QStringLiteral("%1: %2").arg(box->metaObject()->className(), l->text());
                QVERIFY2(l->height() >= l->heightForWidth(l->width()), qPrintable(what));
                QVERIFY2(l->height() <= 4 * l->fontMetrics().lineSpacing() + 2, qPrintable(what));
            }
        }
    }

    // Every loop tab of the usual devices as the user sees it in the window:
    // nothing cut (each box at least its minimum size, wrapped texts whole,
    // the weekly schedule without scroll bars, the chart preview at its
    // minimum size), and a screenshot for a person to look at.
    void screenshots_data()
    {
        QTest::addColumn<DevInfo>("info");
        QTest::addColumn<QString>("name");
        const int T = DevInfo::Tavro;
        const int M = DevInfo::Mirel;
        QTest::newRow("210 heat+hot water") << DevInfo(T, 210, 10, 12, false) << "tavro210-otp-gvs";
        QTest::newRow("210 heat+make-up") << DevInfo(T, 210, 10, 14, false) << "tavro210-otp-pdp";
        QTest::newRow("210 hot water+pumps") << DevInfo(T, 210, 10, 25, false) << "tavro210-gvs-avr";
        QTest::newRow("210 ventilation") << DevInfo(T, 210, 10, 33, false) << "tavro210-vent";
        QTest::newRow("210 fw 1") << DevInfo(T, 210, 1, 12, false) << "tavro210fw1-otp-gvs";
        QTest::newRow("10 heat+hot water") << DevInfo(T, 10, 2, 12, false) << "tavro10-otp-gvs";
        QTest::newRow("10 heat+heat") << DevInfo(T, 10, 2, 11, false) << "tavro10-otp-otp";
        QTest::newRow("110 hot water") << DevInfo(T, 110, 9, 20, false) << "tavro110-gvs";
        QTest::newRow("110 heat+hot water") << DevInfo(T, 110, 9, 12, false) << "tavro110-otp-gvs";
        QTest::newRow("110 make-up") << DevInfo(T, 110, 9, 40, false) << "tavro110-pdp";
        QTest::newRow("Mirel 120") << DevInfo(M, 120, 6, 20, false) << "mirel120";
        QTest::newRow("Mirel 225 heat") << DevInfo(M, 225, 6, 10, true) << "mirel225-otp";
        QTest::newRow("Mirel 225 hot water") << DevInfo(M, 225, 6, 20, false) << "mirel225-gvs";
        QTest::newRow("Mirel 245") << DevInfo(M, 245, 12, 99, false) << "mirel245";
    }
    void screenshots()
    {
        QFETCH(DevInfo, info);
        QFETCH(QString, name);
        // Only this device's pages in the data area.
        QDeviceView *view = m_window->deviceView();
        view->disconnectAll();
        for (int i = 0; i < view->count(); ++i)
            QTRY_COMPARE_WITH_TIMEOUT(int(view->deviceAt(i)->connectStatus()), int(QDevice::Disconnected), 10000);
        ParamsPage *page = showParams(info);
        QVERIFY(page);
        // The alarm overlay of the demo device would hide the page.
        WarningWidget::get()->setDevice(nullptr);
        for (int i = 0; i < page->tabs()->count(); ++i) {
            page->tabs()->setCurrentIndex(i);
            QTest::qWait(30);
            const QString tab = page->tabs()->tabText(i);
            for (BaseGB *b : page->tabs()->widget(i)->findChildren<BaseGB *>()) {
                if (!b->isVisible())
                    continue;
                const QString what = QStringLiteral("%1 on \"%2\": %3x%4")
                                         .arg(b->metaObject()->className(), tab)
                                         .arg(b->width())
                                         .arg(b->height());
                QVERIFY2(b->width() >= b->minimumSizeHint().width() && b->height() >= b->minimumSizeHint().height(),
                         qPrintable(what));
                for (QLabel *l : b->findChildren<QLabel *>()) {
                    if (l->isVisible() && l->wordWrap())
                        QVERIFY2(l->height() >= l->heightForWidth(l->width()), qPrintable(what + " " + l->text()));
                }
            }
            for (WttGrid *g : page->tabs()->widget(i)->findChildren<WttGrid *>()) {
                QCOMPARE(g->verticalScrollBar()->maximum(), 0);
                QCOMPARE(g->horizontalScrollBar()->maximum(), 0);
            }
            for (TempChartGB *c : page->tabs()->widget(i)->findChildren<TempChartGB *>()) {
                QVERIFY(c->plot()->width() >= c->plot()->minimumWidth());
                QVERIFY(c->plot()->height() >= c->plot()->minimumHeight());
            }
            QVERIFY(saveScreenshot(m_window.get(), QStringLiteral("paramsfit-%1-tab%2").arg(name).arg(i + 1)));
        }
    }
};

int main(int argc, char *argv[])
{
    return execUnderApp<App, TestParamsFit>(argc, argv);
}

#include "tst_paramsfit.moc"
