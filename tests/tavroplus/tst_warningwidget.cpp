// The alarm overlay: whom it follows and what it acknowledges, its states
// and their transitions (table), the fade of about 40 ticks that stops at
// opacity 0.8, the hit test of its frame, and centring over its parent.

#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"

#include "tavroplus/pages/dataarea.h"
#include "tavroplus/warningwidget.h"

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/qdevice.h"

#include <QSplitter>
#include <QtTest>

#include <memory>

namespace {

const int Hidden = WarningWidget::Hidden, FadingIn = WarningWidget::FadingIn, FadingOut = WarningWidget::FadingOut,
          Shown = WarningWidget::Shown;

// A connected Tavro 210 with the given failure words as its current code.
std::unique_ptr<QDevice> failingDevice(const QString &name, quint16 w0)
{
    std::unique_ptr<QDevice> d(new QDevice);
    d->setName(name);
    d->setDetectedInfo(DevInfo(DevInfo::Tavro, 210, 8, 12, false));
    d->setConnectStatus(QDevice::Connected);
    LogMetaData h;
    h.devInfo = d->info();
    d->updateFailureState(FailureCode(w0, 0, 0), h);
    return d;
}

void setCode(QDevice *d, quint16 w0)
{
    LogMetaData h;
    h.devInfo = d->info();
    d->updateFailureState(FailureCode(w0, 0, 0), h);
}

void tick(WarningWidget &w)
{
    QTimerEvent e(w.timerId());
    QCoreApplication::sendEvent(&w, &e);
}

void press(WarningWidget &w, const QPoint &at)
{
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

class TestWarningWidget : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;

    std::unique_ptr<QWidget> m_parent;
    WarningWidget *m_w = nullptr;

private slots:
    void init()
    {
        m_rec.clear();
        m_parent.reset(new QWidget);
        m_parent->resize(900, 700);
        m_parent->show();
        m_w = WarningWidget::init(m_parent.get());
    }
    void cleanup()
    {
        m_parent.reset();
        QVERIFY(!WarningWidget::existing()); // the overlay went with its parent
        QCOMPARE(m_rec.conditions(), QStringList());
    }

    // Following a device: shown at once when it is in alarm; moving to
    // another device acknowledges the previous one as last seen, whether the
    // overlay showed or not; following none acknowledges nothing.
    void followingDevices()
    {
        auto a = failingDevice(QStringLiteral("Котельная"), 0x0001);
        auto b = failingDevice(QStringLiteral("ИТП"), 0x0002);
        auto quiet = failingDevice(QStringLiteral("Тихий"), 0);
        QCOMPARE(a->failureState().level(), int(DevFailureState::Unacknowledged));

        m_w->setDevice(a.get());
        QCOMPARE(m_w->state(), Shown);
        QCOMPARE(m_w->opacity(), 0.8);
        QVERIFY(m_w->isVisible());
        QCOMPARE(m_w->title(), QStringLiteral("\"Котельная\" находится в аварийном состоянии\n"));

        m_w->setDevice(b.get());
        QCOMPARE(a->failureState().level(), int(DevFailureState::Acknowledged));
        QCOMPARE(m_w->state(), Shown);
        QCOMPARE(m_w->device(), b.get());

        m_w->setDevice(quiet.get()); // hides at once, no fade
        QCOMPARE(b->failureState().level(), int(DevFailureState::Acknowledged));
        QCOMPARE(m_w->state(), Hidden);
        QVERIFY(!m_w->isVisible());

        // A new failure of a device the overlay saw while hidden.
        setCode(a.get(), 0x0003);
        m_w->setDevice(a.get());
        QCOMPARE(m_w->state(), Shown);
        QVERIFY(m_w->title().endsWith(QStringLiteral("\n(обнаружены новые неисправности)\n")));
        m_w->setDevice(nullptr);
        QCOMPARE(m_w->state(), Hidden);
        QCOMPARE(a->failureState().level(), int(DevFailureState::Unacknowledged)); // nothing acknowledged
    }

    // Change notifications of the followed device.
    void changeNotifications()
    {
        auto a = failingDevice(QStringLiteral("Котельная"), 0x0001);
        auto other = failingDevice(QStringLiteral("ИТП"), 0x0001);
        m_w->setDevice(a.get());
        a->setFailureStateReaded(a->failureState());

        // Same code (acknowledged from the state page meanwhile): untouched.
        m_w->onDeviceDataChanged(a.get());
        QCOMPARE(m_w->state(), Shown);

        // Another device's change: untouched.
        setCode(other.get(), 0x0004);
        m_w->onDeviceDataChanged(other.get());
        QCOMPARE(m_w->state(), Shown);

        // A new flag: fades in again from transparent, with the line about
        // new failures under the heading.
        setCode(a.get(), 0x0009);
        m_w->onDeviceDataChanged(a.get());
        QCOMPARE(m_w->state(), FadingIn);
        QCOMPARE(m_w->opacity(), 0.0);
        QVERIFY(m_w->title().contains(QStringLiteral("(обнаружены новые неисправности)")));
        tick(*m_w);
        m_w->onDeviceDataChanged(a.get()); // same code: the fade goes on
        QCOMPARE(m_w->state(), FadingIn);
        QCOMPARE(m_w->opacity(), 0.02);

        // The failures are gone: hidden at once.
        setCode(a.get(), 0);
        m_w->onDeviceDataChanged(a.get());
        QCOMPARE(m_w->state(), Hidden);

        m_w->onDeviceDataChanged(nullptr);
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("d")});
    }

    // From each state, what hideAnimated, a press in the frame and a press
    // in the margin between frame and edge do, and whether the press
    // acknowledged the device.
    void transitions_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("acknowledged");
        QTest::newRow("shown, hide") << Shown << "hide" << FadingOut << false;
        QTest::newRow("fading in, hide") << FadingIn << "hide" << FadingOut << false;
        QTest::newRow("fading out, hide") << FadingOut << "hide" << FadingOut << false;
        QTest::newRow("hidden, hide") << Hidden << "hide" << Hidden << false;
        QTest::newRow("shown, frame") << Shown << "frame" << FadingOut << true;
        QTest::newRow("fading out, frame") << FadingOut << "frame" << FadingOut << true;
        QTest::newRow("fading in, frame") << FadingIn << "frame" << FadingIn << false;
        QTest::newRow("shown, margin") << Shown << "margin" << Shown << false;
    }
    void transitions()
    {
        QFETCH(int, from);
        QFETCH(QString, action);
        QFETCH(int, to);
        QFETCH(bool, acknowledged);
        auto a = failingDevice(QStringLiteral("Котельная"), 0x0001);
        m_w->setDevice(a.get());
        m_w->setState(from);
        if (from == FadingOut)
            tick(*m_w); // part of the way out: a press restarts from 0.8
        const WarningWidget::Layout l = m_w->calcLayout();
        QVERIFY(l.frame.left() > 0 && l.frame.top() > 0);
        if (action == QLatin1String("hide"))
            m_w->hideAnimated();
        else if (action == QLatin1String("frame"))
            press(*m_w, l.frame.topLeft()); // the edge counts, not only the close mark
        else
            press(*m_w, l.frame.topLeft() - QPoint(1, 1));
        QCOMPARE(m_w->state(), to);
        if (to == FadingOut && action != QLatin1String("hide") )
            QCOMPARE(m_w->opacity(), 0.8);
        QCOMPARE(a->failureState().level(),
                 int(acknowledged ? DevFailureState::Acknowledged : DevFailureState::Unacknowledged));
        QCOMPARE(m_w->isVisible(), to != Hidden);
    }

    // A fade in lasts about 40 ticks of 25 ms and stops at 0.8; a fade out
    // as long, ending hidden.
    void fades()
    {
        auto a = failingDevice(QStringLiteral("Котельная"), 0x0001);
        m_w->setDevice(a.get());
        m_w->setState(FadingIn);
        QVERIFY(m_w->timerId() != 0);
        int ticks = 0;
        while (m_w->state() == FadingIn && ticks < 100) {
            QVERIFY(m_w->opacity() <= 0.8);
            tick(*m_w);
            ++ticks;
        }
        qInfo("fade in: %d ticks", ticks);
        QVERIFY(ticks >= 40 && ticks <= 41);
        QCOMPARE(m_w->state(), Shown);
        QCOMPARE(m_w->opacity(), 0.8);
        QCOMPARE(m_w->timerId(), 0);

        m_w->hideAnimated();
        ticks = 0;
        while (m_w->state() == FadingOut && ticks < 100) {
            tick(*m_w);
            ++ticks;
        }
        QVERIFY(ticks >= 40 && ticks <= 41);
        QCOMPARE(m_w->state(), Hidden);

        // The real timer does the same in about a second.
        m_w->setState(FadingIn);
        QTRY_COMPARE_WITH_TIMEOUT(m_w->state(), Shown, 5000);
    }

    // Layout: heading above body inside the frame, frame inside the widget
    // with a margin; the widget centred in its parent, again after the
    // parent changed and updatePosition ran.
    void layoutAndPlacement()
    {
        auto a = failingDevice(QStringLiteral("Котельная"), 0x0007);
        m_w->setDevice(a.get());
        const WarningWidget::Layout l = m_w->calcLayout();
        QCOMPARE(m_w->size(), l.size);
        QCOMPARE(m_w->sizeHint(), l.size);
        QVERIFY(QRect(QPoint(0, 0), l.size).contains(l.frame));
        QVERIFY(l.frame.contains(l.heading.united(l.body)));
        QCOMPARE(l.body.top(), l.heading.bottom());
        QCOMPARE(l.body.left(), l.heading.left());
        const QSize block = l.heading.united(l.body).size();
        QCOMPARE(l.frame.width(), qRound(block.width() * 1.1));
        QCOMPARE(l.size.height(), qRound(l.frame.height() * 1.05));

        auto centred = [&] {
            return m_w->pos() == QPoint((m_parent->width() - 1) / 2 - (l.size.width() - 1) / 2,
                                        (m_parent->height() - 1) / 2 - (l.size.height() - 1) / 2);
        };
        QVERIFY(centred());
        m_parent->resize(1200, 800);
        QVERIFY(!centred());
        m_w->updatePosition();
        QVERIFY(centred());
    }

    // In the program the overlay's parent is the data area; moving the data
    // area (the splitter) re-centres it.
    void followsTheDataArea()
    {
        m_parent.reset();
        QSplitter splitter;
        auto *left = new QWidget;
        splitter.addWidget(left);
        auto *area = new DataArea;
        splitter.addWidget(area);
        splitter.resize(1200, 800);
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter));
        WarningWidget *w = WarningWidget::init(area);
        auto a = failingDevice(QStringLiteral("Котельная"), 0x0001);
        w->setDevice(a.get());
        const QPoint before = w->pos();
        splitter.setSizes({500, 700});
        QCoreApplication::processEvents();
        QVERIFY(w->pos() != before);
        QCOMPARE(w->pos().x(), (area->width() - 1) / 2 - (w->width() - 1) / 2);
        w->setDevice(nullptr);
    }

    // A long device name, or failure lines wider than the data area, keep
    // the overlay inside the data area on both sides: the name is elided in
    // the middle and the lines wrap; the words of the heading stay whole.
    // Narrowing the data area (a smaller window) places it anew.
    void staysInsideTheDataArea_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        const QString longName = QString::fromUtf8("Котельная жилого комплекса на улице Садовой, корпус 2, "
                                                   "тепловой пункт № 14, контур отопления и горячей воды");
        QTest::newRow("long name, laptop") << longName << 1100;
        QTest::newRow("long name, narrow") << longName << 700;
        QTest::newRow("short name") << QString::fromUtf8("ИТП") << 1100;
    }

    void staysInsideTheDataArea()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        m_parent.reset();
        QSplitter splitter;
        splitter.addWidget(new QWidget);
        auto *area = new DataArea;
        splitter.addWidget(area);
        splitter.resize(width + 200, 700);
        splitter.setSizes({200, width});
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter));
        WarningWidget *w = WarningWidget::init(area);
        auto a = failingDevice(name, 0x00FF);
        w->setDevice(a.get());
        const auto inside = [&] {
            return w->x() >= 0 && w->x() + w->width() <= area->width();
        };
        QVERIFY2(inside(), qPrintable(QStringLiteral("%1+%2 in %3").arg(w->x()).arg(w->width()).arg(area->width())));
        const WarningWidget::Layout l = w->calcLayout();
        QVERIFY(l.headingText.contains(QString::fromUtf8("\" находится в аварийном состоянии")));
        QCOMPARE(l.headingText.contains(QChar(0x2026)), name.size() > 3);
        QVERIFY(l.frame.contains(l.heading.united(l.body)));
        // The painted texts fit their boxes.
        const QFontMetrics body(WarningWidget::makeFont(false), w);
        const QString errors = w->failureState().errors();
        QVERIFY(body.boundingRect(l.body.adjusted(1, 1, -1, -1), Qt::TextWordWrap, errors).width() <= l.body.width());
        QString shot = QString::fromLatin1(QTest::currentDataTag());
        shot.replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(','));
        QVERIFY(saveScreenshot(&splitter, QStringLiteral("warningwidget_") + shot));

        splitter.resize(width / 2 + 200, 700);
        splitter.setSizes({200, width / 2});
        QCoreApplication::processEvents();
        QVERIFY2(inside(), qPrintable(QStringLiteral("%1+%2 in %3").arg(w->x()).arg(w->width()).arg(area->width())));
        w->setDevice(nullptr);
    }

    void oneInstance()
    {
        WarningWidget *first = m_w;
        QCOMPARE(WarningWidget::get(), first);
        WarningWidget *second = WarningWidget::init(m_parent.get());
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("!m_instance")});
        QCOMPARE(WarningWidget::get(), second);
        delete second;
        QVERIFY(!WarningWidget::get());
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("m_instance")});
        delete first;
        m_w = nullptr;
    }
};

QTEST_MAIN(TestWarningWidget)
#include "tst_warningwidget.moc"
