// The mouse wheel over the editors of the device pages, in the data area: over
// a combo or spin box (date and time editors included) without the keyboard
// focus it scrolls the page and leaves the value alone, also at a second
// notch; an editor the user has clicked into takes it. The wheel reaches the
// pages as a real one does: as the window system's event to the window,
// which hands it to the widget under the pointer.

#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "fixtures/tempsettings.h"
#include "fixtures/wheel.h"

#include "tavroplus/pages/dataarea.h"
#include "tavroplus/pages/paramspage.h"
#include "tavroplus/pages/propertypage.h"

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/device/qdevice.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

#include <memory>

namespace {

// Lower than a laptop's page area, so that most tabs scroll.
const QSize kArea(1366, 420);

bool isEditor(QWidget *w)
{
    return qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w);
}

QString variantName(const DevInfo &i)
{
    return QStringLiteral("%1 fw%2 p%3").arg(i.name(QString())).arg(i.firmware).arg(i.program);
}

} // namespace

class TestPageWheel : public QObject {
    Q_OBJECT

private:
    TempSettings m_settings;
    // The parameters page writes its history files into the working folder.
    QTemporaryDir m_work;
    std::unique_ptr<DataArea> m_area;
    std::unique_ptr<QDevice> m_device;

    // A connected demo device, the one the data area shows from now on.
    QDevice *connectDemo(const DevInfo &info)
    {
        dropDevice();
        m_device.reset(QDevice::createDemoDevice(info));
        m_device->connect(false);
        m_area->setDevice(m_device.get());
        return m_device.get();
    }

    // Disconnects the device as the program does: the data area deletes
    // its pages, then disconnects it.
    void dropDevice()
    {
        if (!m_device)
            return;
        m_device->deactivate();
        const bool gone = QTest::qWaitFor([this] { return m_area->isEmpty(); }, 10000);
        m_area->setDevice(nullptr);
        if (gone) {
            m_device.reset();
        } else {
            qWarning("the pages of the device were not deleted; the device is left alive");
            m_device.release();
        }
    }

    QScrollArea *scroll() const { return m_area->findChild<QScrollArea *>(); }

    // Lets the layout requests run up from the page to the scroll area.
    static void settle()
    {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }

    // Shows the page of a kind for the device; null when it does not come.
    PropertyPage *showPage(QDevice *d, int type)
    {
        QTabBar *bar = m_area->tabBar();
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabData(i).toInt() != type)
                continue;
            bar->setCurrentIndex(i);
            PropertyPage *page = nullptr;
            const auto shown = [&] {
                page = qobject_cast<PropertyPage *>(m_area->currentWidget());
                return page && m_area->pages(d).contains(page);
            };
            if (!QTest::qWaitFor(shown, 10000))
                return nullptr;
            settle();
            return page;
        }
        return nullptr;
    }

    // The keyboard focus on a widget that is no editor (the page's tab bar).
    void focusAway() { m_area->tabBar()->setFocus(Qt::OtherFocusReason); }

    // Brings the editor into view; the direction (1 up, -1 down) in which
    // the page can scroll from there, 0 when it cannot scroll.
    int reveal(QWidget *editor)
    {
        scroll()->ensureWidgetVisible(editor);
        const QScrollBar *bar = scroll()->verticalScrollBar();
        if (bar->value() < bar->maximum())
            return -1;
        return bar->value() > bar->minimum() ? 1 : 0;
    }

    struct Sweep {
        QStringList changed, focused, stuck;
        int editors = 0, tabs = 0, scrolling = 0;
    };

    // Every model with every program it runs, at its newest firmware and at
    // firmware 1 (their boxes differ), the Mirel 225 also with a battery.
    static QList<DevInfo> variants()
    {
        QList<DevInfo> result;
        for (const DevInfo &model : DevInfo::supportedModels()) {
            QList<int> firmwares{int(model.firmware)};
            if (model.firmware > 1)
                firmwares << 1;
            for (int firmware : firmwares) {
                for (const ProgramInfo &p : model.supportedPrograms()) {
                    result << DevInfo(model.family, model.model, firmware, p.number, false);
                    if (model.isMirel(225))
                        result << DevInfo(model.family, model.model, firmware, p.number, true);
                }
            }
        }
        return result;
    }

    // One notch down and one up over each shown editor of the tab, none of
    // them with the focus; what went wrong goes to the sweep's lists. False
    // when an editor could not be brought under the pointer.
    bool sweepTab(QWidget *tab, const QString &where, Sweep &sweep)
    {
        QScrollBar *bar = scroll()->verticalScrollBar();
        const bool canScroll = bar->maximum() > 0;
        ++sweep.tabs;
        sweep.scrolling += canScroll;
        for (QWidget *editor : tab->findChildren<QWidget *>()) {
            if (!isEditor(editor) || !editor->isVisible())
                continue;
            ++sweep.editors;
            focusAway();
            const QString what = where + QStringLiteral(": ") + QString::fromLatin1(editor->metaObject()->className());
            bool moved = false;
            for (int notch : {-1, 1}) {
                scroll()->ensureWidgetVisible(editor);
                if (!isUnderPointer(editor)) {
                    qWarning("%s is not under the pointer", qPrintable(what));
                    return false;
                }
                const QString before = editorValue(editor);
                const int at = bar->value();
                turnWheel(editor, notch);
                if (editorValue(editor) != before)
                    sweep.changed << QStringLiteral("%1 went from \"%2\" to \"%3\"").arg(what, before, editorValue(editor));
                moved = moved || bar->value() != at;
            }
            if (editor->hasFocus())
                sweep.focused << what;
            if (canScroll && !moved)
                sweep.stuck << what;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid() && QDir::setCurrent(m_work.path()));
        TempSettings::store(QStringLiteral("Advanced/ShowMemoryPage"), false);
        m_area.reset(new DataArea);
        m_area->resize(kArea);
        m_area->show();
        QApplication::setActiveWindow(m_area.get());
        QVERIFY(QTest::qWaitForWindowActive(m_area.get()));
    }

    void cleanup() { dropDevice(); }

    void cleanupTestCase() { m_area.reset(); }

    void oneEditor_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("height"); // of the data area, low enough to scroll the tab
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("focused");
        const struct {
            const char *name;
            int page;
            int height;
            const char *tab;
            const char *kind;
        } editors[] = {
            {"combo", DataArea::ParamsPage, 420, "Отопление", "QComboBox"},
            {"spin", DataArea::ParamsPage, 420, "Отопление", "QSpinBox"},
            {"double spin", DataArea::ParamsPage, 420, "Отопление", "QDoubleSpinBox"},
            {"time", DataArea::ParamsPage, 420, "Горячее водоснабжение", "QTimeEdit"},
            {"service spin", DataArea::ServiceSettingsPage, 200, "", "QSpinBox"},
            {"date and time", DataArea::ServiceSettingsPage, 200, "", "QDateTimeEdit"},
        };
        for (const auto &e : editors) {
            for (bool focused : {false, true})
                QTest::addRow("%s, %s", e.name, focused ? "focused" : "no focus")
                    << e.page << e.height << QString::fromUtf8(e.tab) << QString::fromLatin1(e.kind) << focused;
        }
    }

    // One editor of each kind on a real tab of a Tavro 210 (heating and hot
    // water): a notch without the focus scrolls the page, a second one too,
    // and the value stays; with the focus a notch changes the value and the
    // page stays.
    void oneEditor()
    {
        QFETCH(int, page);
        QFETCH(int, height);
        QFETCH(QString, tab);
        QFETCH(QString, kind);
        QFETCH(bool, focused);
        RecordingPrinter rec;
        m_area->resize(kArea.width(), height);
        QDevice *d = connectDemo(DevInfo(DevInfo::Tavro, 210, 10, tavro::OtpGvs, false));
        PropertyPage *shown = showPage(d, page);
        QVERIFY(shown);
        if (auto *params = qobject_cast<ParamsPage *>(shown)) {
            QTabWidget *tabs = params->tabs();
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == tab)
                    tabs->setCurrentIndex(i);
            QCOMPARE(tabs->tabText(tabs->currentIndex()), tab);
            settle();
        }
        QScrollBar *bar = scroll()->verticalScrollBar();
        QVERIFY2(bar->maximum() > 0, "the page does not scroll in this window");

        // The first editor of the kind itself (a time editor is a date-time
        // editor too), enabled (some boxes enable theirs by a choice of
        // their own, manual tuning or disinfection on) and set to a value
        // that a step either way changes.
        QWidget *editor = nullptr;
        for (QWidget *w : shown->findChildren<QWidget *>()) {
            const bool dateOrTime = qobject_cast<QTimeEdit *>(w) || qobject_cast<QDateEdit *>(w);
            if (!w->inherits(qPrintable(kind)) || (kind == QLatin1String("QDateTimeEdit") && dateOrTime))
                continue;
            if (isEditor(w) && w->isVisible()) {
                editor = w;
                break;
            }
        }
        QVERIFY2(editor, qPrintable(kind));
        editor->setEnabled(true);
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            QVERIFY(combo->count() >= 3);
            combo->setCurrentIndex(1);
        } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            QVERIFY(spin->maximum() - spin->minimum() >= 2);
            spin->setValue(spin->minimum() + 1);
        } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor)) {
            spin->setValue(spin->minimum() + spin->singleStep());
        } else if (auto *time = qobject_cast<QDateTimeEdit *>(editor)) {
            time->setDateTime(QDateTime(QDate(2024, 6, 15), QTime(12, 30, 30)));
        }

        if (focused)
            editor->setFocus(Qt::MouseFocusReason);
        else
            focusAway();
        QCOMPARE(editor->hasFocus(), focused);

        // Without the focus a second notch too: the first gave no focus.
        for (int notch = 0; notch < (focused ? 1 : 2); ++notch) {
            const int direction = reveal(editor);
            QVERIFY(direction != 0);
            QVERIFY(isUnderPointer(editor));
            const QString before = editorValue(editor);
            const int scrolled = bar->value();
            turnWheel(editor, direction);
            if (focused) {
                QVERIFY(editorValue(editor) != before);
                QCOMPARE(bar->value(), scrolled);
            } else {
                QCOMPARE(editorValue(editor), before);
                QVERIFY2(direction > 0 ? bar->value() < scrolled : bar->value() > scrolled,
                         qPrintable(QStringLiteral("scroll bar at %1 of %2").arg(bar->value()).arg(bar->maximum())));
                QVERIFY(!editor->hasFocus()); // the wheel gives no focus
            }
            if (notch == 0 && QTest::currentDataTag() == QByteArray("combo, no focus"))
                QVERIFY(saveScreenshot(m_area.get(), QStringLiteral("pagewheel-heating-scrolled")));
        }
        QCOMPARE(rec.asserts(), 0);
        m_area->resize(kArea);
    }

    // One notch down and one up over every editor without the focus, on
    // every parameters and service settings tab of every model and program
    // at its oldest and newest firmware: no value changes, no editor takes
    // the focus, and wherever the tab can scroll, the page scrolls under
    // every editor.
    void everyEditorEveryModel()
    {
        RecordingPrinter rec;
        Sweep sweep;
        for (const DevInfo &info : variants()) {
            QDevice *d = connectDemo(info);
            QVERIFY(d->isOK());
            for (int type : {int(DataArea::ParamsPage), int(DataArea::ServiceSettingsPage)}) {
                if (!DataArea::pageTypes(d).contains(type))
                    continue;
                PropertyPage *page = showPage(d, type);
                const QString where = variantName(info) + QLatin1Char(' ') + DataArea::name(type);
                QVERIFY2(page, qPrintable(where));
                auto *params = qobject_cast<ParamsPage *>(page);
                if (!params) {
                    QVERIFY(sweepTab(page, where, sweep));
                    continue;
                }
                for (int t = 0; t < params->tabs()->count(); ++t) {
                    params->tabs()->setCurrentIndex(t);
                    settle();
                    QVERIFY(sweepTab(params->tabs()->widget(t),
                                     where + QStringLiteral(" \"%1\"").arg(params->tabs()->tabText(t)), sweep));
                }
            }
            dropDevice();
            QVERIFY(!m_device);
        }
        qInfo("%d editors on %d tabs, %d of which scroll", sweep.editors, sweep.tabs, sweep.scrolling);
        QVERIFY(sweep.scrolling > 0);
        QVERIFY2(sweep.changed.isEmpty(), qPrintable(sweep.changed.join(QLatin1Char('\n'))));
        QVERIFY2(sweep.focused.isEmpty(), qPrintable(sweep.focused.join(QLatin1Char('\n'))));
        QVERIFY2(sweep.stuck.isEmpty(),
                 qPrintable(QStringLiteral("the page did not scroll:\n") + sweep.stuck.join(QLatin1Char('\n'))));
        QCOMPARE(rec.asserts(), 0);
    }
};

QTEST_MAIN(TestPageWheel)
#include "tst_pagewheel.moc"
