/*
 * Edits the disinfection part of a PG parameter set: on/off, start and end times, and temperature.
 * A stored start or end time that QTime rejects is not shown; it is flagged in m_keepStart or
 * m_keepEnd instead. applyTo overwrites such a time only after the engineer edits it, because the
 * edit clears the flag.
 */
#include "tavroplus/pages/disinfectiongb.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/smallclasses.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QTimeEdit>

DisinfectionGB::DisinfectionGB(int loopNo, const DevInfo &info, QWidget *parent) : BaseGB(parent)
{
    setTitle(QStringLiteral("Дезинфекция"));
    m_on = new QCheckBox(QStringLiteral("Включена"), this);
    m_start = new QTimeEdit(this);
    m_end = new QTimeEdit(this);
    m_start->setDisplayFormat(QStringLiteral("hh:mm"));
    m_end->setDisplayFormat(QStringLiteral("hh:mm"));
    m_temperature = new QSmartSpinBox(this, 1, 99);
    m_temperature->setSuffix(QStringLiteral(" %1C").arg(QChar(0x00B0)));
    auto *startLabel = new QLabel(QStringLiteral("Начало:"), this);
    auto *endLabel = new QLabel(QStringLiteral("Конец:"), this);
    auto *tempLabel = new QLabel(QStringLiteral("Температура:"), this);
    // Start and end share a row: the box stays as low as its neighbours.
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_on, 0, 0, 1, 4);
    grid->addWidget(startLabel, 1, 0);
    grid->addWidget(m_start, 1, 1);
    grid->addWidget(endLabel, 1, 2);
    grid->addWidget(m_end, 1, 3);
    grid->addWidget(tempLabel, 2, 0);
    grid->addWidget(m_temperature, 2, 1);
    // Column 4 takes the spare width, so the editors keep their natural size at the left.
    grid->setColumnStretch(4, 1);
    m_labels << startLabel << endLabel << tempLabel;
    // On isTavro(210, 1) devices, the check box of the loop with index 1 is marked unsupported.
    if (info.isTavro(210, 1) && loopNo == 1)
        markUnsupported(m_on, false, true);
    connect(m_on, SIGNAL(toggled(bool)), this, SLOT(setEnables()));
    setEnables();
    connect(m_on, SIGNAL(stateChanged(int)), this, SLOT(setModified()));
    connect(m_start, SIGNAL(timeChanged(QTime)), this, SLOT(setModified()));
    connect(m_end, SIGNAL(timeChanged(QTime)), this, SLOT(setModified()));
    connect(m_temperature, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
    // Any change of a time means the editor's value is to be written.
    connect(m_start, &QTimeEdit::timeChanged, this, [this] { m_keepStart = false; });
    connect(m_end, &QTimeEdit::timeChanged, this, [this] { m_keepEnd = false; });
}

void DisinfectionGB::setEnables()
{
    const bool on = m_on->isChecked();
    m_start->setEnabled(on);
    m_end->setEnabled(on);
    m_temperature->setEnabled(on);
    setLabelsEnabled(on);
}

void DisinfectionGB::loadFrom(const ParamsGroup *params)
{
    const ds::Disinfection &d = static_cast<const ds::PGParams *>(params)->m_disinfection;
    m_on->setChecked(d.m_on != 0);
    const QTime start(d.m_startHour, d.m_startMinute);
    const QTime end(d.m_endHour, d.m_endMinute);
    // An invalid time, such as hour 25, leaves the editor at its previous time.
    if (start.isValid())
        m_start->setTime(start);
    if (end.isValid())
        m_end->setTime(end);
    // Set after the setTime calls, whose timeChanged signals would otherwise clear these flags.
    m_keepStart = !start.isValid();
    m_keepEnd = !end.isValid();
    m_temperature->setValue(d.m_temperature);
}

bool DisinfectionGB::applyTo(ParamsGroup *params)
{
    ds::Disinfection &d = static_cast<ds::PGParams *>(params)->m_disinfection;
    // On is stored as 255 and off as 0; loadFrom treats any non-zero value as on.
    d.m_on = m_on->isChecked() ? 255 : 0;
    if (!m_keepStart) {
        d.m_startHour = qint16(m_start->time().hour());
        d.m_startMinute = qint16(m_start->time().minute());
    }
    if (!m_keepEnd) {
        d.m_endHour = qint16(m_end->time().hour());
        d.m_endMinute = qint16(m_end->time().minute());
    }
    d.m_temperature = qint16(m_temperature->value());
    return true;
}
