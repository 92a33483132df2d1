#include "tavroplus/pages/drivestatebox.h"

#include "tavrocommon/statelog/statesnapshot.h"

#include <QGridLayout>
#include <QLabel>

DriveStateBox::DriveStateBox(QWidget *parent) : QGroupBox(QStringLiteral("ЭИМ"), parent)
{
    auto *grid = new QGridLayout(this);
    const char *const captions[3] = {
        "Текущее положение:",
        "В состоянии «ВКЛЮЧЁН»:",
        "В состоянии «В ДВИЖЕНИИ»:",
    };
    QLabel **values[3] = {&m_position, &m_onTime, &m_movingTime};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), i, 0);
        *values[i] = new QLabel(this);
        grid->addWidget(*values[i], i, 1);
    }
    grid->setRowStretch(99, 99);
}

void DriveStateBox::update(const StateSnapshot &s)
{
    const StatePoint &p = s.point;
    m_position->setText(QStringLiteral("%1 %").arg(p.actuatorPosition));
    m_onTime->setText(QStringLiteral("%1 час(а,ов)").arg(p.actuatorOnTime));
    m_movingTime->setText(QStringLiteral("%1 час(а,ов)").arg(p.actuatorMovingTime));
}
