// Every page of every supported model in the configurator's window on a
// 1366x768 laptop screen, with the device list at its default width: demo
// devices of each model and program the new-device dialog offers, at the
// newest and the oldest firmware, are connected one after another and every
// page they offer is built and shown; the state pages also at 1280 px. No
// page may need a horizontal scroll bar (judged from the pages' minimum size
// hints, the way the page area's scroll area judges it), a page that fits in
// height shows its "Применить" buttons without scrolling, and a service
// settings page shown after the widest page does not scroll either.
// Screenshots of every page of the main models go to the test build's
// "screenshots" folder.

#include "fixtures/apptestmain.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"

#include "tavroplus/app.h"
#include "tavroplus/mainwindow.h"
#include "tavroplus/pages/dataarea.h"
#include "tavroplus/pages/paramspage.h"
#include "tavroplus/pages/propertypage.h"
#include "tavroplus/pages/statemonpage.h"
#include "tavroplus/qdeviceview.h"
#include "tavroplus/warningwidget.h"

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/devlistprovider.h"
#include "tavrocommon/device/failurecode.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/devprotocol.h"

#include "guiTools/smartsettings.h"

#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

const QSize kLaptop(1366, 768);
const int kProjectorWidth = 1280;

// The demo devices the new-device dialog can make: every program of every
// model at its newest firmware and at firmware 1 (the boxes of a page depend
// on both; the newest firmware has the most of them).
QList<DevInfo> variants()
{
    QList<DevInfo> result;
    for (const DevInfo &model : DevInfo::supportedModels()) {
        for (int firmware : {int(model.firmware), 1}) {
            for (const ProgramInfo &p : model.supportedPrograms())
                result << DevInfo(model.family, model.model, firmware, p.number, false);
            if (model.firmware == 1)
                break;
        }
    }
    return result;
}

QString variantName(const DevInfo &i)
{
    return QStringLiteral("%1 fw%2 p%3").arg(i.name(QString())).arg(i.firmware).arg(i.program);
}

// The page area's own minimum: what its scroll area keeps room for.
QSize pageNeed(QScrollArea *scroll)
{
    return scroll->widget()->minimumSizeHint();
}

// The width the page area offers a page of the given minimum height: the
// viewport, less the vertical scroll bar when the page is taller.
int roomFor(QScrollArea *scroll, int height)
{
    const QSize view = scroll->maximumViewportSize();
    const bool tall = height > view.height();
    return view.width() - (tall ? scroll->verticalScrollBar()->sizeHint().width() : 0);
}

int neededHeight(QScrollArea *scroll, int width)
{
    QWidget *w = scroll->widget();
    return qMax(w->minimumSizeHint().height(), w->heightForWidth(width));
}

int minWidth(QWidget *w)
{
    return w->minimumSizeHint().expandedTo(w->minimumSize()).width();
}

// The widest group box of a widget's children, for the failure messages.
QString widestBox(QWidget *w)
{
    QGroupBox *widest = nullptr;
    for (QGroupBox *box : w->findChildren<QGroupBox *>()) {
        if (box->isVisibleTo(w) && (!widest || minWidth(box) > minWidth(widest)))
            widest = box;
    }
    if (!widest)
        return QString();
    return QStringLiteral("\"%1\" (%2, %3 px)")
        .arg(widest->title(), QString::fromLatin1(widest->metaObject()->className()))
        .arg(minWidth(widest));
}

// The page's own group boxes with their minimum widths, for the messages.
QString boxWidths(QWidget *page)
{
    QStringList widths;
    for (QGroupBox *box : page->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (box->isVisibleTo(page))
            widths << QStringLiteral("\"%1\" %2").arg(box->title()).arg(minWidth(box));
    }
    return widths.join(QStringLiteral(", "));
}

} // namespace

class TestPagesFit : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PortTestDir> m_dir;
    std::unique_ptr<ModalRecorder> m_rec;
    std::unique_ptr<RecordingPrinter> m_printer;
    std::unique_ptr<MainWindow> m_window;
    QList<DevInfo> m_variants;
    // The widest page met: its device row, tab and minimum width.
    int m_widestRow = -1;
    int m_widestTab = -1;
    int m_widestWidth = 0;

    DataArea *area() const { return m_window->dataArea(); }
    QScrollArea *scroll() const { return area()->findChild<QScrollArea *>(); }
    QDeviceView *view() const { return m_window->deviceView(); }

    void resizeWindow(const QSize &size)
    {
        m_window->resize(size);
        settle();
        QCOMPARE(m_window->size(), size);
    }

    static void hideOverlay()
    {
        if (WarningWidget *w = WarningWidget::existing())
            w->setState(WarningWidget::Hidden);
    }

    // Lets the layout requests run up from the page to the scroll area,
    // which posts them one level at a time.
    static void settle()
    {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }

    // Connects the device of a row through the window, as the user does.
    void connectRow(int row)
    {
        view()->setCurrentRow(row);
        QDevice *d = view()->currentDevice();
        if (d->isOK())
            return;
        // Controllers at their newest firmware on the Orvex protocol, which
        // offers the memory page; the older ones on Modbus (other settings).
        const DevInfo info = d->info();
        bool newest = false;
        for (const DevInfo &model : DevInfo::supportedModels())
            newest = newest || (model.family == info.family && model.model == info.model &&
                                model.firmware == info.firmware);
        if (info.isTavro())
            d->setProtocol(newest ? dev::Orvex : dev::Modbus);
        m_window->onConnect();
        QVERIFY(d->isOK());
        QVERIFY(area()->tabBar()->isVisible());
    }

    // Selects a tab and waits until its page itself is shown with its data;
    // null when it did not come.
    PropertyPage *showTab(int tab)
    {
        area()->tabBar()->setCurrentIndex(tab);
        PropertyPage *page = nullptr;
        const auto shown = [&] {
            page = qobject_cast<PropertyPage *>(area()->currentWidget());
            return page && area()->pages(area()->device()).contains(page); // not a stub page
        };
        if (!QTest::qWaitFor(shown, 10000))
            return nullptr;
        if (auto *state = qobject_cast<StateMonPage *>(page)) {
            // The boxes come with the first sample.
            QGroupBox *fault = nullptr;
            for (QGroupBox *box : state->findChildren<QGroupBox *>())
                if (box->title() == QString::fromUtf8("Индикация неисправностей"))
                    fault = box;
            if (!fault || !QTest::qWaitFor([&] { return fault->isVisibleTo(state); }, 10000))
                return nullptr;
        }
        settle();
        return page;
    }

    // Whether the shown page fits the page area's width; otherwise why not.
    QString widthProblem(PropertyPage *page)
    {
        QScrollArea *s = scroll();
        const QSize need = pageNeed(s);
        const int room = roomFor(s, neededHeight(s, s->maximumViewportSize().width()));
        if (need.width() <= room && s->horizontalScrollBar()->maximum() == 0)
            return QString();
        return QStringLiteral("%1 needs %2 px, the page area offers %3 (scroll bar range %4); widest box %5; "
                              "boxes %6")
            .arg(QString::fromLatin1(page->metaObject()->className()))
            .arg(need.width())
            .arg(room)
            .arg(s->horizontalScrollBar()->maximum())
            .arg(widestBox(page), boxWidths(page));
    }

    // The tabs of a parameters page that would not fit on their own: the
    // page's minimum is that of its widest tab plus the rows around the tabs.
    QStringList tabProblems(ParamsPage *page)
    {
        QStringList problems;
        auto *tabs = page->findChild<QTabWidget *>();
        if (!tabs)
            return problems;
        QScrollArea *s = scroll();
        int widestTab = 0;
        for (int i = 0; i < tabs->count(); ++i)
            widestTab = qMax(widestTab, tabs->widget(i)->minimumSizeHint().width());
        const int around = pageNeed(s).width() - widestTab;
        const int room = roomFor(s, neededHeight(s, s->maximumViewportSize().width()));
        for (int i = 0; i < tabs->count(); ++i) {
            const int need = around + tabs->widget(i)->minimumSizeHint().width();
            if (need > room)
                problems << QStringLiteral("tab \"%1\" needs %2 px of %3; widest box %4")
                                .arg(tabs->tabText(i))
                                .arg(need)
                                .arg(room)
                                .arg(widestBox(tabs->widget(i)));
        }
        return problems;
    }

    // The rows of a parameters page around its tabs (program, "Применить")
    // fit on their own, whatever the tabs need.
    QString rowsProblem(ParamsPage *page)
    {
        QLayout *layout = page->layout();
        QScrollArea *s = scroll();
        const QMargins m = layout->contentsMargins();
        const int room = roomFor(s, neededHeight(s, s->maximumViewportSize().width())) - m.left() - m.right() -
                         (s->widget()->minimumSizeHint().width() - page->minimumSizeHint().width());
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget() && qobject_cast<QTabWidget *>(item->widget()))
                continue;
            if (item->minimumSize().width() > room)
                return QStringLiteral("the row under the tabs needs %1 px of %2")
                    .arg(item->minimumSize().width())
                    .arg(room);
        }
        return QString();
    }

    // Where the page fits in height, its visible "Применить" buttons lie
    // inside the viewport of the page area as it stands, unscrolled.
    QString applyProblem(PropertyPage *page)
    {
        QScrollArea *s = scroll();
        if (neededHeight(s, s->viewport()->width()) > s->maximumViewportSize().height())
            return QString();
        const QRect viewport = s->viewport()->rect();
        for (QPushButton *b : page->findChildren<QPushButton *>()) {
            if (b->text() != QString::fromUtf8("Применить") || !b->isVisibleTo(page))
                continue;
            const QRect at(b->mapTo(s->viewport(), QPoint(0, 0)), b->size());
            if (!viewport.contains(at))
                return QStringLiteral("\"Применить\" at %1,%2 %3x%4 lies outside the viewport %5x%6")
                    .arg(at.x())
                    .arg(at.y())
                    .arg(at.width())
                    .arg(at.height())
                    .arg(viewport.width())
                    .arg(viewport.height());
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        m_dir.reset(new PortTestDir);
        QVERIFY(m_dir->enter());
        m_dir->holdSettings();
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), false);
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Advanced/ShowMemoryPage"), true);
        m_variants = variants();
        QList<QDevice *> devices;
        for (const DevInfo &info : m_variants) {
            QDevice *d = QDevice::createDemoDevice(info);
            d->setName(variantName(info));
            devices << d;
        }
        QVERIFY(saveDeviceList(devices));
        qDeleteAll(devices);

        m_printer.reset(new RecordingPrinter);
        m_rec.reset(new ModalRecorder);
        m_rec->no(); // connect nothing at start
        m_window.reset(new MainWindow);
        QCOMPARE(view()->count(), m_variants.count());
        m_window->showNormal();
        resizeWindow(kLaptop);
    }

    void cleanupTestCase()
    {
        if (m_window) {
            m_window->close();
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 20000);
            m_window.reset();
        }
        m_rec.reset();
        m_printer.reset();
        QDir::setCurrent(QDir::tempPath());
        m_dir.reset();
    }

    void everyPageFits_data()
    {
        QTest::addColumn<int>("row");
        const QList<DevInfo> all = variants();
        for (int i = 0; i < all.count(); ++i)
            QTest::newRow(qPrintable(variantName(all[i]))) << i;
    }

    // Each page of the device, one after another, in the window at 1366x768.
    // The device stays connected, its pages kept, as in the program.
    void everyPageFits()
    {
        QFETCH(int, row);
        connectRow(row);
        QTabBar *tabs = area()->tabBar();
        QStringList problems, paramTabProblems;
        for (int tab = 0; tab < tabs->count(); ++tab) {
            PropertyPage *page = showTab(tab);
            QVERIFY(page);
            const QString where = tabs->tabText(tab) + QStringLiteral(": ");
            if (auto *params = qobject_cast<ParamsPage *>(page)) {
                const QStringList tabbed = tabProblems(params);
                for (const QString &p : tabbed)
                    paramTabProblems << where + p;
                if (tabbed.isEmpty() && !widthProblem(page).isEmpty())
                    problems << where + widthProblem(page);
                const QString rows = rowsProblem(params);
                if (!rows.isEmpty())
                    problems << where + rows;
            } else if (!widthProblem(page).isEmpty()) {
                problems << where + widthProblem(page);
            }
            const QString apply = applyProblem(page);
            if (!apply.isEmpty())
                problems << where + apply;
            const int width = pageNeed(scroll()).width();
            if (width > m_widestWidth) {
                m_widestWidth = width;
                m_widestRow = row;
                m_widestTab = tab;
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
        QVERIFY2(paramTabProblems.isEmpty(), qPrintable(paramTabProblems.join(QStringLiteral("\n"))));
    }

    // The state page of every device on a 1280-px wide screen.
    void statePagesAtProjectorWidth()
    {
        resizeWindow(QSize(kProjectorWidth, 800));
        QStringList problems;
        for (int row = 0; row < m_variants.count(); ++row) {
            connectRow(row);
            PropertyPage *state = showTab(0);
            QVERIFY(state);
            if (!widthProblem(state).isEmpty())
                problems << view()->deviceAt(row)->name() + QStringLiteral(": ") + widthProblem(state);
        }
        resizeWindow(kLaptop);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    }

    // The service settings page of each device, shown right after the
    // widest page met (of another device or its own).
    void serviceSettingsAfterWidest()
    {
        QVERIFY(m_widestRow >= 0);
        QStringList problems;
        for (int row : {m_widestRow, m_widestRow == 0 ? 1 : 0, int(m_variants.count()) - 1}) {
            connectRow(m_widestRow);
            QVERIFY(showTab(m_widestTab));
            connectRow(row);
            QTabBar *tabs = area()->tabBar();
            PropertyPage *page = showTab(tabs->count() - 1);
            QVERIFY(page);
            QCOMPARE(tabs->tabText(tabs->currentIndex()), QString::fromUtf8("Служебные настройки"));
            if (!widthProblem(page).isEmpty())
                problems << view()->deviceAt(row)->name() + QStringLiteral(": ") + widthProblem(page);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    }

    // Every page (and every tab of the parameters page) of the main models
    // at 1366x768, for a person to look at.
    void screenshots_data()
    {
        QTest::addColumn<QString>("device");
        const auto add = [](const char *tag, int family, int model, int firmware, int program) {
            QTest::newRow(tag) << variantName(DevInfo(family, model, firmware, program, false));
        };
        const int T = DevInfo::Tavro, M = DevInfo::Mirel;
        add("tavro210", T, 210, 10, tavro::OtpGvs);
        add("tavro210vent", T, 210, 10, tavro::Vent);
        add("tavro10", T, 10, 2, 12);
        add("tavro110", T, 110, 9, tavro::OtpGvs);
        add("mirel25", M, 25, 1, tavro::DriveProgram);
        add("mirel120", M, 120, 6, tavro::Gvs);
        add("mirel225", M, 225, 6, tavro::Otp);
        add("mirel245", M, 245, 12, tavro::DriveProgram);
    }

    void screenshots()
    {
        QFETCH(QString, device);
        int row = -1;
        for (int i = 0; i < m_variants.count(); ++i)
            if (variantName(m_variants[i]) == device)
                row = i;
        QVERIFY(row >= 0);
        connectRow(row);
        QTabBar *tabs = area()->tabBar();
        const QString prefix = QStringLiteral("pages_%1_").arg(QString::fromLatin1(QTest::currentDataTag()));
        for (int tab = 0; tab < tabs->count(); ++tab) {
            PropertyPage *page = showTab(tab);
            QVERIFY(page);
            auto *inner = qobject_cast<ParamsPage *>(page) ? page->findChild<QTabWidget *>() : nullptr;
            for (int i = 0; i < (inner ? inner->count() : 1); ++i) {
                if (inner)
                    inner->setCurrentIndex(i);
                // The demo devices raise alarms now and then: the overlay
                // would hide the page.
                hideOverlay();
                const QString name = prefix + QString::number(tab) + (inner ? QStringLiteral("_%1").arg(i) : QString());
                QVERIFY(saveScreenshot(m_window.get(), name));
            }
        }
        // The alarm overlay over the state page, for a device with a long
        // name in alarm.
        if (QTest::currentDataTag() == QByteArray("tavro210")) {
            QVERIFY(showTab(0));
            QDevice alarmed;
            alarmed.setName(QString::fromUtf8("Котельная жилого комплекса на улице Садовой, корпус 2, "
                                              "тепловой пункт № 14"));
            alarmed.setDetectedInfo(view()->currentDevice()->info());
            alarmed.setConnectStatus(QDevice::Connected);
            LogMetaData header;
            header.devInfo = alarmed.info();
            alarmed.updateFailureState(FailureCode(0x0003, 0, 0), header);
            WarningWidget *overlay = WarningWidget::existing();
            QDevice *followed = overlay->device();
            overlay->setDevice(nullptr);
            overlay->setDevice(&alarmed);
            QCOMPARE(overlay->state(), int(WarningWidget::Shown));
            QVERIFY(overlay->x() >= 0 && overlay->x() + overlay->width() <= area()->width());
            QVERIFY(saveScreenshot(m_window.get(), prefix + QStringLiteral("alarm")));
            overlay->setDevice(nullptr);
            overlay->setDevice(followed);
            alarmed.setConnectStatus(QDevice::Disconnected);
        }
    }
};

int main(int argc, char *argv[])
{
    return execUnderApp<App, TestPagesFit>(argc, argv);
}

#include "tst_pagesfit.moc"
