/*
 * Shows a device's live state. The page owns a StateMonitor that polls the device at the interval,
 * in seconds, chosen on the page, and the monitor's readDone and readFailed reports arrive as
 * queued calls of updatePage(). updatePage() copies the monitor's log into m_log and, from its
 * last point, refreshes whichever model boxes the constructor built, the fault icon and the chart.
 * Drive commands, dialogs and start/stop each run inside a HardJobLocker on m_job, which
 * sendStopCommand() and waitForStop() stop together with the monitor. The static start/stop mutex
 * is shared by all such pages and is only ever tried.
 */
#include "tavroplus/pages/statemonpage.h"

#include "tavroplus/pages/drivestatebox.h"
#include "tavroplus/pages/mirel120box.h"
#include "tavroplus/pages/mirel25controlbox.h"
#include "tavroplus/pages/mirel25paramsbox.h"
#include "tavroplus/pages/powerbox.h"
#include "tavroplus/pages/stdstatebox.h"
#include "tavroplus/warningwidget.h"

#include "tavrocommon/chart/stateplot.h"
#include "tavrocommon/device/devfailurestate.h"
#include "tavrocommon/device/failurelists.h"
#include "tavrocommon/device/graphtype.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/statelog/pgstatemirel25.h"
#include "tavrocommon/statelog/statemonitor.h"

#include "guiTools/modalboxes.h"
#include "guiTools/smallclasses.h"
#include "guiTools/smartsettings.h"
#include "genTools/errorhandler.h"
#include "genTools/traces.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The refresh period is stored in milliseconds under this global key, while the spin box shows
// seconds: the default 10000 appears as 10.
const char *const kRefreshKey = "Condition/RefreshPeriod";
const int kDefaultRefreshMs = 10000;
const int kStatusIconSize = 128;

// Room for the box's title: the style draws titles in bold, wider than the
// box's own minimum allows for when its content is narrow (a picture).
void fitTitle(QGroupBox *box)
{
    QFont bold = box->font();
    bold.setBold(true);
    // For example, a bold title with its trailing space measuring 200 pixels asks for 240. That
    // width is used only when it exceeds the box's own hint.
    const int title = QFontMetrics(bold).horizontalAdvance(box->title() + QLatin1Char(' ')) + 40;
    box->setMinimumWidth(qMax(box->minimumSizeHint().width(), title));
}

// The lock held for one try, released at the end of the scope when taken.
class TryLock {
public:
    // tryLock() never blocks. A mutex held elsewhere leaves m_locked false, and the destructor
    // then does nothing.
    explicit TryLock(QMutex *m) : m_mutex(m), m_locked(m->tryLock()) {}
    ~TryLock()
    {
        if (m_locked)
            m_mutex->unlock();
    }
    bool isLocked() const { return m_locked; }

private:
    Q_DISABLE_COPY(TryLock)
    QMutex *m_mutex;
    bool m_locked;
};

} // namespace

QMutex *StateMonPage::startStopLock()
{
    // A function-local static gives one mutex for every page, created on the first call.
    static QMutex lock;
    return &lock;
}

StateMonPage::StateMonPage(QDevice *d, QWidget *parent)
    : PropertyPage(d, parent), m_monitor(new StateMonitor(d)), m_log(StateLog::Monitor)
{
    GEH_ASSERT(d);

    m_graphCombo = new QComboBox(this);
    m_intervalSpin = new QSpinBox(this);
    m_startButton = new QPushButton(this);
    m_legendCheck = new QCheckBox(QStringLiteral("Легенда"), this);

    // The plot is created before the boxes and the layouts that place it.
    createPlot();

    // At most one device box is built, chosen by model. Mirel 235 and 245 fail all three tests and
    // get none.
    if (isStd())
        createStdBox();
    else if (isMirel25())
        createMirel25Box();
    else if (isMirel120())
        createMirel120Box();
    const DevInfo info = d ? d->info() : DevInfo();
    // Every non-Tavro device gets a power box; the drive box depends only on the device info.
    if (d && !info.isTavro())
        createPowerBox();
    if (info.hasDriveState())
        createDriveBox();
    // This must follow all the create calls, because it styles the value labels they collected.
    setValueLabelFonts();

    m_faultBox = new QGroupBox(QStringLiteral("Индикация неисправностей"), this);
    m_statusButton = new QPushButton(m_faultBox);
    m_statusButton->setIconSize(QSize(kStatusIconSize, kStatusIconSize));
    m_statusButton->setFlat(true);
    auto *faultLayout = new QVBoxLayout(m_faultBox);
    faultLayout->addWidget(m_statusButton);
    faultLayout->addStretch(1);
    fitTitle(m_faultBox);
    if (m_powerBox)
        fitTitle(m_powerBox);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("График:"), this));
    top->addWidget(m_graphCombo);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("Интервал обновления данных (сек):"), this));
    top->addWidget(m_intervalSpin);
    top->addStretch(1);
    top->addWidget(m_startButton);
    top->addStretch(20);
    top->addWidget(m_legendCheck);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_faultBox);
    for (QWidget *box : std::initializer_list<QWidget *>{m_powerBox, m_deviceBox, m_controlBox, m_driveBox}) {
        if (box)
            bottom->addWidget(box);
    }
    bottom->addStretch(10);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_plot, 20);
    layout->addLayout(bottom, 2);

    // Queued connections post each report to the page's event loop, so updatePage() runs later in
    // the page's thread. These posted calls are what the destructor removes.
    connect(m_monitor, &StateMonitor::readDone, this, qOverload<>(&StateMonPage::updatePage), Qt::QueuedConnection);
    connect(m_monitor, &StateMonitor::readFailed, this, qOverload<>(&StateMonPage::updatePage),
            Qt::QueuedConnection);
    connect(m_legendCheck, &QCheckBox::toggled, this, &StateMonPage::onLegendVisibilityChanged);
    connect(m_statusButton, &QPushButton::clicked, this, &StateMonPage::showErrors);
    if (m_powerBox)
        connect(m_powerBox->button(), &QPushButton::clicked, this, &StateMonPage::showPowerState);

    // Only graph types the device supports are offered, each carrying its id as item data for
    // drawCurves().
    for (const GraphType &g : GraphType::all()) {
        if (info.hasGraphType(g))
            m_graphCombo->addItem(g.title, int(g.id));
    }
    m_legendCheck->setChecked(true);
    m_intervalSpin->setRange(2, 600);
    // The stored milliseconds are divided by 1000 and clamped to the 2..600 range set just before:
    // 10000 gives 10, and 500 gives 0 and so 2. The value is set before changeInterval() is
    // connected, so loading does not write it back.
    m_intervalSpin->setValue(
        SmartSettings(SmartSettings::Global).value(QString::fromLatin1(kRefreshKey), kDefaultRefreshMs).toInt() /
        1000);
    connect(m_startButton, &QPushButton::clicked, this, &StateMonPage::onStart);
    connect(m_graphCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &StateMonPage::drawCurves);
    connect(m_intervalSpin, qOverload<int>(&QSpinBox::valueChanged), this, &StateMonPage::changeInterval);

    // These stay hidden until updatePage() takes a first log.
    m_faultBox->hide();
    if (m_deviceBox)
        m_deviceBox->hide();
    m_plot->hide();

    // Monitoring starts here whatever another page is doing with its own
    // monitor at this moment: the start/stop lock only keeps a button's
    // second click out of its first.
    if (d && d->hasProgram())
        startMonitor();
    else
        m_startButton->setEnabled(false);
    showMonitorState();
}

StateMonPage::~StateMonPage()
{
    TraceScope trace(__FILE__, __LINE__, "~StateMonPage");
    // No report of the monitor may reach the page while it goes: the monitor
    // waits for its thread with the event loop running.
    m_monitor->disconnect(this);
    // Drops queued updatePage() calls posted before the disconnect, and only then deletes the
    // monitor.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    delete m_monitor;
}

bool StateMonPage::isStd() const
{
    const DevInfo info = device() ? device()->info() : DevInfo();
    return !(info.isMirel(25) || info.isMirel(120) || info.isMirel(235) || info.isMirel(245));
}

bool StateMonPage::isMirel25() const
{
    return device() && device()->info().isMirel(25);
}

bool StateMonPage::isMirel120() const
{
    return device() && device()->info().isMirel(120);
}

void StateMonPage::sendStopCommand()
{
    // Both calls only set flags. waitForStop() does the waiting: first for the monitor, then for
    // the jobs.
    m_job.setStop();
    m_monitor->setStopFlag();
}

void StateMonPage::waitForStop()
{
    m_monitor->waitForStop();
    m_job.waitForJobs();
}

bool StateMonPage::isStopped()
{
    return !m_monitor->isRunning() && m_job.jobsCount() == 0;
}

void StateMonPage::onActivated()
{
    updatePage(true);
}

void StateMonPage::createPlot()
{
    if (m_plot) {
        GEH_ASSERT(!m_plot);
        return;
    }
    // The plot starts with no graph type; drawCurves() sets one from the combo before each build.
    m_plot = new StatePlot(this, GraphType::none());
    m_plot->selectionMode = PlotWidget::NoSelection;
    m_plot->setInteractions(QCP::iSelectPlottables | QCP::iSelectAxes | QCP::iSelectLegend);
}

void StateMonPage::createStdBox()
{
    if (!isStd()) {
        GEH_ASSERT(isStd());
        return;
    }
    // m_deviceBox points at whichever model box exists, so the show, hide and geometry code need
    // not know the model.
    m_stdBox = new StdStateBox(device()->info(), this);
    m_deviceBox = m_stdBox;
    m_valueLabels << m_stdBox->valueLabels();
}

void StateMonPage::createMirel25Box()
{
    if (!isMirel25()) {
        GEH_ASSERT(isMirel25());
        return;
    }
    m_mirel25Box = new Mirel25ParamsBox(this);
    m_deviceBox = m_mirel25Box;
    m_valueLabels << m_mirel25Box->valueLabels();
    connect(m_mirel25Box, &Mirel25ParamsBox::changeTemperature, this, &StateMonPage::changeTemperature);
    connect(m_mirel25Box, &Mirel25ParamsBox::changeControlPeriod, this, &StateMonPage::changeControlPeriod);

    m_controlBox = new Mirel25ControlBox(this);
    // Each of the three radio buttons reports both checking and unchecking to doControl().
    for (QRadioButton *b : {m_controlBox->openButton(), m_controlBox->stopButton(), m_controlBox->closeButton()})
        connect(b, &QRadioButton::toggled, this, &StateMonPage::doControl);
}

void StateMonPage::createMirel120Box()
{
    if (!isMirel120()) {
        GEH_ASSERT(isMirel120());
        return;
    }
    m_mirel120Box = new Mirel120Box(this);
    m_deviceBox = m_mirel120Box;
    m_valueLabels << m_mirel120Box->valueLabels();
}

void StateMonPage::createPowerBox()
{
    m_powerBox = new PowerBox(this);
}

void StateMonPage::createDriveBox()
{
    m_driveBox = new DriveStateBox(this);
    m_valueLabels << m_driveBox->valueLabels();
}

void StateMonPage::setValueLabelFonts()
{
    if (m_valueLabels.isEmpty())
        return;
    // For example, labels at 9 pt become 12 pt. All get the same font and are right-aligned so the
    // numbers line up.
    QFont f = m_valueLabels.first()->font();
    f.setPointSize(f.pointSize() + 3);
    f.setWeight(75);
    for (QLabel *l : m_valueLabels) {
        l->setFont(f);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void StateMonPage::startMonitor()
{
    // Seconds become milliseconds: 10 in the spin box gives 10000.
    m_monitor->go(m_intervalSpin->value() * 1000);
}

void StateMonPage::showMonitorState()
{
    const bool running = m_monitor->isRunning();
    m_startButton->setIcon(QIcon(running ? QStringLiteral(":pause.png") : QStringLiteral(":play.png")));
    m_startButton->setText(running ? QStringLiteral("Стоп") : QStringLiteral("Старт"));
    if (m_controlBox)
        m_controlBox->setEnabled(running);
}

void StateMonPage::onStart()
{
    GEH_TRACE_SCOPE();
    WaitCursor wait;
    HardJobLocker job(m_job);
    if (!job.isEntered())
        return;
    // The lock is taken after the hard job and only tried. A page that finds it held ignores the
    // click.
    TryLock lock(startStopLock());
    if (!lock.isLocked())
        return; // another page is starting or stopping its monitor right now
    // A running monitor is stopped and waited for, so the button state shown next reflects a
    // monitor that has ended.
    if (m_monitor->isRunning()) {
        m_monitor->setStopFlag();
        m_monitor->waitForStop();
    } else {
        startMonitor();
    }
    showMonitorState();
}

void StateMonPage::changeInterval()
{
    const int ms = m_intervalSpin->value() * 1000;
    // The setting is global, so the next page built starts at this period too.
    SmartSettings(SmartSettings::Global).setValue(QString::fromLatin1(kRefreshKey), ms);
    m_monitor->setInterval(ms);
}

void StateMonPage::updatePage()
{
    updatePage(false);
}

void StateMonPage::updatePage(bool force)
{
    if (force && !isLoaded())
        GEH_ASSERT(isLoaded());
    // The load state follows the monitor even for a hidden page. Only a forced update, as from
    // onActivated(), draws while the page is hidden.
    setLoaded(m_monitor->hasData());
    if (!force && !isVisible())
        return;
    // When takeLog() fails, the boxes, icon and chart keep their last state.
    if (!m_monitor->takeLog(&m_log))
        return;

    m_faultBox->show();
    if (m_deviceBox)
        m_deviceBox->show();
    m_plot->show();

    // Mirel 25 and 120 are tested before isStd(), which excludes both anyway.
    if (isMirel25())
        updateMirel25Box();
    else if (isMirel120())
        updateMirel120Box();
    else if (isStd())
        updateStdBox();
    if (m_driveBox)
        updateDriveBox();
    if (m_powerBox)
        updatePowerSupplyBox();
    // The new values may need more room than the last ones.
    for (QWidget *box : std::initializer_list<QWidget *>{m_deviceBox, m_controlBox, m_driveBox, m_powerBox}) {
        if (box)
            box->updateGeometry();
    }

    // Both the status and the chart are drawn from the log just taken, and each returns at once on
    // an empty log.
    drawStatus();
    drawCurves();
}

void StateMonPage::updateStdBox()
{
    if (!isStd() || !m_stdBox) {
        GEH_ASSERT(isStd());
        return;
    }
    m_stdBox->update(m_log.lastPoint());
}

void StateMonPage::updateMirel25Box()
{
    if (!isMirel25() || !m_mirel25Box) {
        GEH_ASSERT(isMirel25());
        return;
    }
    const StateSnapshot s = m_log.lastPoint();
    m_mirel25Box->update(s);
    m_controlBox->update(s);
}

void StateMonPage::updateMirel120Box()
{
    if (!isMirel120() || !m_mirel120Box) {
        GEH_ASSERT(isMirel120());
        return;
    }
    m_mirel120Box->update(m_log.lastPoint());
}

void StateMonPage::updateDriveBox()
{
    m_driveBox->update(m_log.lastPoint());
}

void StateMonPage::updatePowerSupplyBox()
{
    m_powerBox->update(m_log.lastPoint());
}

void StateMonPage::drawStatus()
{
    if (!m_log.dataLength())
        return;
    const StateSnapshot s = m_log.lastPoint();
    QString tip;
    // The same text becomes the tooltip, and showErrors() later shows it in the message box.
    if (s.point.failure.hasAnyError()) {
        m_statusIconName = QStringLiteral(":alert.png");
        tip = errorsText(s.point.failure, s.header, false);
    } else {
        m_statusIconName = QStringLiteral(":ok.png");
        tip = QStringLiteral("Неисправностей и аварийных ситуаций не обнаружено");
    }
    const QPixmap p(m_statusIconName);
    GEH_ASSERT(!p.isNull());
    m_statusButton->setIcon(QIcon(p));
    m_statusButton->setToolTip(tip);
}

void StateMonPage::drawCurves()
{
    if (!m_log.dataLength())
        return;
    // The combo's item data is the graph id set in the constructor. The spin box's seconds are
    // passed to build() as well.
    m_plot->graphType = GraphType::byId(qint16(m_graphCombo->currentData().toInt()));
    m_plot->build(&m_log, nullptr, m_intervalSpin->value());
}

void StateMonPage::onLegendVisibilityChanged()
{
    m_plot->legend->setVisible(m_legendCheck->isChecked());
    m_plot->replot();
}

void StateMonPage::showErrors()
{
    HardJobLocker job(m_job);
    if (!job.isEntered() || !m_log.dataLength())
        return;
    const QString text = m_statusButton->toolTip();
    const DevFailureState fs = device()->failureState();
    if (fs.hasFail() && text != fs.errors())
        GEH_ASSERT(text == fs.errors());
    // Opening the list marks the device's failure state as read and hides the warning widget.
    device()->setFailureStateReaded(fs);
    if (WarningWidget *w = WarningWidget::get())
        w->hideAnimated();
    const QString title = QStringLiteral("Информация о неисправностях");
    if (m_log.lastPoint().point.failure.hasAnyError())
        ModalBoxes::warning(this, title, text);
    else
        ModalBoxes::information(this, title, text);
}

void StateMonPage::showPowerState()
{
    HardJobLocker job(m_job);
    if (!job.isEntered() || !m_powerBox)
        return;
    ModalBoxes::information(this, QStringLiteral("Питание"), m_powerBox->button()->toolTip());
}

void StateMonPage::changeTemperature()
{
    HardJobLocker job(m_job);
    if (!job.isEntered() || !m_log.dataLength())
        return;
    int value = 0;
    // The dialog starts at the first set temperature of the last sample and allows 1..99 in steps
    // of 1. Cancelling sends nothing.
    if (!ModalBoxes::getInt(this, QStringLiteral("Изменить"),
                            QStringLiteral("Заданная температура, %1C:").arg(QChar(0x00B0)),
                            m_log.lastPoint().point.setTemperature[0], 1, 99, 1, &value))
        return;
    execMirelCmd(drivecmd::SetTemperature, quint16(value));
}

void StateMonPage::changeControlPeriod()
{
    HardJobLocker job(m_job);
    if (!job.isEntered() || !m_log.dataLength())
        return;
    const QStringList periods = {QStringLiteral("16"),  QStringLiteral("32"),  QStringLiteral("64"),
                                 QStringLiteral("96"),  QStringLiteral("128"), QStringLiteral("256"),
                                 QStringLiteral("512")};
    // No entry is preselected when none matches the drive's period; then
    // only an entry the engineer picks is sent.
    const int current = periods.indexOf(QString::number(m_log.lastPoint().point.regulationPeriod));
    QString chosen;
    if (!ModalBoxes::getItem(this, QStringLiteral("Изменить"), QStringLiteral("Период регулирования, сек:"), periods,
                             current, &chosen)
        || !periods.contains(chosen))
        return;
    // Picking "128" sends 128 as the argument.
    execMirelCmd(drivecmd::ControlPeriod, quint16(chosen.toInt()));
}

void StateMonPage::onMode() {}

void StateMonPage::refresh()
{
    WaitCursor wait;
    // Asks the monitor for an immediate read instead of waiting out the interval.
    m_monitor->makeSingleShot();
}

void StateMonPage::doControl(bool checked)
{
    // Switching buttons toggles two of them: only the one that became
    // selected sends its command.
    if (!checked || !m_controlBox)
        return;
    execMirelCmd(m_controlBox->selectedCommand(), 0);
}

bool StateMonPage::execMirelCmd(quint16 code, quint16 argument)
{
    HardJobLocker job(m_job);
    if (!job.isEntered())
        return false; // the device is being disconnected
    // On failure, the error is shown only if the device is not disconnecting, and false is
    // returned either way.
    if (!sendControlCommand(device(), code, argument)) {
        if (device()->connectStatus() != QDevice::Disconnecting) {
            GEH_SET_LAST_ERROR(QStringLiteral("Не удалось выполнить команду"), QString());
            GEH_SHOW_LAST_ERROR();
        }
        return false;
    }
    // The new state at once; a stopped monitor has nothing to hurry.
    WaitCursor wait;
    if (m_monitor->isRunning())
        m_monitor->makeSingleShot();
    return true;
}
