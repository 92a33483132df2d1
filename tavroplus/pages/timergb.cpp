/*
 * Shows the device clock beside the PC clock, with a status line and buttons that write a chosen
 * time, reread the clock or write the PC's time. reload and write are the only exchanges with the
 * device. Each one stops the 100 ms refresh timer, runs under a HardJobLocker on the shared
 * HardJob, updates m_clock and m_state, and restarts the timer. Between exchanges the timer calls
 * updateControls, which extrapolates the device time from the last read without asking the device.
 * Editing the device field sets m_modified, which stops the field from following the clock and
 * enables Apply.
 */
#include "tavroplus/pages/timergb.h"

#include "tavroplus/pages/hardjob.h"

#include "tavrocommon/device/qdevice.h"

#include "genTools/errorhandler.h"
#include "guiTools/smallclasses.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

const int RefreshMs = 100;
const char *const DisplayFormat = "dd.MM.yyyy hh:mm:ss";

} // namespace

TimerGB::TimerGB(QDevice *d, HardJob &job, QWidget *parent)
    : QGroupBox(QStringLiteral("Таймер"), parent), m_device(d), m_job(job)
{
    m_deviceEdit = new QDateTimeEdit(this);
    m_deviceEdit->setDisplayFormat(QLatin1String(DisplayFormat));
    m_pcEdit = new QDateTimeEdit(this);
    m_pcEdit->setDisplayFormat(QLatin1String(DisplayFormat));
    // The PC time is only displayed; updateControls rewrites it on each tick.
    m_pcEdit->setEnabled(false);

    QFont bold = font();
    bold.setWeight(QFont::Bold);
    m_statusText = new QLabel(this);
    m_statusText->setFont(bold);
    m_statusText->setWordWrap(true);
    m_deviceWeekday = new QLabel(this);
    m_deviceWeekday->setFont(bold);
    m_pcWeekday = new QLabel(this);
    m_pcWeekday->setFont(bold);
    m_statusIcon = new QLabel(this);
    m_statusIcon->setAlignment(Qt::AlignCenter);

    m_applyButton = new QPushButton(QStringLiteral("Применить"), this);
    m_applyButton->setToolTip(QStringLiteral("Записать установленные дату и время в память устройства"));
    m_reloadButton = new QPushButton(QStringLiteral("Обновить"), this);
    m_reloadButton->setToolTip(QStringLiteral("Перечитать дату и время из устройства"));
    m_syncButton = new QPushButton(QStringLiteral(" Синхронизировать с компьютером "), this);
    m_syncButton->setToolTip(
        QStringLiteral("Записать в память устройства дату и время такие же, как на данном компьютере"));

    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Дата и время устройства:"), this), 0, 0);
    grid->addWidget(m_deviceEdit, 0, 1);
    grid->addWidget(m_deviceWeekday, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Текущие дата и время:"), this), 1, 0);
    grid->addWidget(m_pcEdit, 1, 1);
    grid->addWidget(m_pcWeekday, 1, 2);
    grid->setRowMinimumHeight(2, 12);
    auto *status = new QHBoxLayout;
    status->addWidget(m_statusIcon);
    status->addWidget(m_statusText, 1);
    grid->addLayout(status, 3, 0, 1, 3);
    grid->setRowMinimumHeight(4, 12);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_applyButton);
    buttons->addWidget(m_reloadButton);
    buttons->addWidget(m_syncButton);
    grid->addLayout(buttons, 5, 0, 1, 3);
    grid->setColumnStretch(3, 5);
    outer->addLayout(grid);
    outer->addStretch(10);

    // The first device read runs during construction and starts the refresh timer; the buttons are
    // connected only afterwards.
    reload();

    connect(m_applyButton, &QPushButton::clicked, this, &TimerGB::apply);
    connect(m_syncButton, &QPushButton::clicked, this, &TimerGB::reset);
    connect(m_reloadButton, &QPushButton::clicked, this, &TimerGB::reload);
    // The overload without arguments is used because dateTimeChanged carries a QDateTime, not a
    // bool.
    connect(m_deviceEdit, &QDateTimeEdit::dateTimeChanged, this, qOverload<>(&TimerGB::setModified));
}

QString TimerGB::weekdayName(int dayOfWeek)
{
    static const char *const names[] = {"Понедельник", "Вторник", "Среда",      "Четверг",
                                        "Пятница",     "Суббота", "Воскресенье"};
    // Qt numbers the days from 1 for Monday to 7 for Sunday; any other value, such as the 0 that
    // an invalid date gives, returns an empty name.
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return QString();
    return QString::fromUtf8(names[dayOfWeek - 1]);
}

int TimerGB::stateOf(const QDateTime &deviceNow, int weekdayOffset, const QDateTime &pcNow)
{
    if (!deviceNow.isValid())
        return InvalidTime;
    // The weekday check comes before the time difference, so a clock with a wrong day of the week
    // reports WrongWeekday however close its time is.
    if (weekdayOffset != 0)
        return WrongWeekday;
    const qint64 diff = qAbs(pcNow.secsTo(deviceNow));
    // For example, PC 12:00:00 and device 12:01:30 are 90 s apart and give Off; 59 s gives InTime
    // and 600 s gives FarOff. The sign is dropped, so ahead and behind are treated alike.
    if (diff >= 600)
        return FarOff;
    if (diff <= 59)
        return InTime;
    return Off;
}

QString TimerGB::differenceText(qint64 diffSeconds)
{
    // Seconds below a full minute are dropped: 3725 s gives 1 hour and 2 minutes. A positive value
    // reads as ahead, a zero or negative one as behind.
    const qint64 abs = qAbs(diffSeconds);
    const qint64 hours = abs / 3600;
    const qint64 minutes = (abs % 3600) / 60;
    return QStringLiteral("Таймер устройства %1 на %2%3по отношению к текущему времени")
        .arg(diffSeconds > 0 ? QStringLiteral("спешит") : QStringLiteral("опаздывает"),
             hours ? QStringLiteral("%1 час(а,ов) ").arg(hours) : QString(),
             minutes ? QStringLiteral("%1 минут(у,ы) ").arg(minutes) : QString());
}

QDateTime TimerGB::deviceNow() const
{
    if (!m_clock.deviceTime.isValid())
        return m_clock.deviceTime;
    // For example, a read of 10:00:00 followed 2500 ms later by this call gives 10:00:02.5.
    // Without a valid elapsed timer the time read is returned unchanged.
    return m_clock.deviceTime.addMSecs(m_clock.elapsed.isValid() ? m_clock.elapsed.elapsed() : 0);
}

void TimerGB::clockState()
{
    m_state = stateOf(deviceNow(), m_clock.weekdayDeviation, QDateTime::currentDateTime());
}

void TimerGB::setModified(bool on)
{
    m_modified = on;
}

void TimerGB::setModified()
{
    setModified(true);
}

void TimerGB::stopRefresh()
{
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void TimerGB::startRefresh()
{
    if (!m_timerId)
        m_timerId = startTimer(RefreshMs);
}

void TimerGB::timerEvent(QTimerEvent *e)
{
    // Only the refresh timer is handled here; any other timer of the group box goes to the base
    // class.
    if (e->timerId() == m_timerId)
        updateControls();
    else
        QGroupBox::timerEvent(e);
}

void TimerGB::report(const QString &text)
{
    // No error is shown while the device is disconnecting.
    if (m_device->connectStatus() == QDevice::Disconnecting)
        return;
    GEH_SET_LAST_ERROR(text, QString());
    GEH_SHOW_LAST_ERROR();
}

void TimerGB::reload()
{
    // A running exchange of the page already holds the job, so the read is skipped rather than
    // nested.
    if (m_job.jobsCount() > 0)
        return;
    stopRefresh();
    WaitCursor wait;
    HardJobLocker locker(m_job);
    if (!locker.isEntered())
        return;
    // On failure m_state keeps its earlier value, and the controls are refreshed from the previous
    // read.
    const bool ok = m_clock.sync(m_device, PGTime::Read);
    if (ok) {
        clockState();
        setModified(false);
        updateControls();
    } else {
        report(QStringLiteral("Не удалось прочитать текущее время: ошибка при запросе к устройству"));
        updateControls();
    }
    startRefresh();
}

void TimerGB::write(const QDateTime &time)
{
    if (m_job.jobsCount() > 0)
        return;
    stopRefresh();
    WaitCursor wait;
    HardJobLocker locker(m_job);
    if (!locker.isEntered())
        return;
    if (m_clock.setDeviceTime(m_device, time)) {
        // After a successful write the clock is reread, so deviceNow starts from the device's own
        // value. A failed reread is reported, but the state is still recomputed and the field is
        // no longer marked modified.
        if (!m_clock.sync(m_device, PGTime::Read))
            report(QStringLiteral("Не удалось обновить текущее время после записи: ошибка при запросе к устройству"));
        clockState();
        setModified(false);
    } else {
        report(QStringLiteral("Не удалось записать текущее время: ошибка при запросе к устройству"));
    }
    updateControls();
    startRefresh();
}

void TimerGB::apply()
{
    write(m_deviceEdit->dateTime());
}

void TimerGB::reset()
{
    write(QDateTime::currentDateTime());
}

void TimerGB::updateControls()
{
    const QDateTime now = deviceNow();
    if (!m_modified && now.isValid()) {
        // Blocking signals keeps this update from firing dateTimeChanged. That signal would set
        // m_modified and freeze the field after the first tick.
        const QSignalBlocker block(m_deviceEdit);
        m_deviceEdit->setDateTime(now);
    }
    m_applyButton->setEnabled(m_modified);
    const QDateTime pc = QDateTime::currentDateTime();
    m_pcEdit->setDateTime(pc);

    QString icon = QStringLiteral(":warning.png");
    QString text;
    switch (m_state) {
    case NotRead:
        icon = QStringLiteral(":fail.png");
        text = QStringLiteral("Ошибка при запросе к устройству. Попробуйте обновить данные");
        break;
    case InvalidTime:
        text = QStringLiteral("Данные памяти таймера некорректны. Для исправления рекомендуем переустановить "
                              "время устройства");
        break;
    case WrongWeekday:
        text = QStringLiteral("День недели не соответствует установленной дате. Для исправления рекомендуем "
                              "переустановить время устройства");
        break;
    case FarOff:
    // pc.secsTo(now) is positive when the device is ahead of the PC.
    case Off: text = differenceText(pc.secsTo(now)); break;
    case InTime:
        icon = QStringLiteral(":ok.png");
        text = QStringLiteral("Дата и время устройства совпадают с текущими настройками компьютера");
        break;
    default: GEH_ASSERT(0); break;
    }
    // The pixmap is reloaded only when the icon name changes, not on every 100 ms tick.
    if (m_statusIcon->property("iconName").toString() != icon) {
        m_statusIcon->setPixmap(QPixmap(icon));
        m_statusIcon->setProperty("iconName", icon);
    }
    m_statusText->setText(text);

    // The device's weekday is its date shifted by m_clock.weekdayDeviation days, so the name shown
    // can differ from the weekday of the displayed date.
    m_deviceWeekday->setText(now.isValid() ? weekdayName(now.date().addDays(m_clock.weekdayDeviation).dayOfWeek())
                                           : QString());
    m_pcWeekday->setText(weekdayName(m_pcEdit->date().dayOfWeek()));
}
