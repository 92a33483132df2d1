/*
 * Shows the drive readings of a state snapshot. The constructor builds three caption and value
 * rows in a wrapping form, and update fills the value labels from the snapshot's point, so update
 * must not run before construction has stored the labels.
 */
#include "tavroplus/pages/drivestatebox.h"

#include "tavroplus/pages/wraplabel.h"

#include "tavrocommon/statelog/statesnapshot.h"

#include <QFormLayout>
#include <QLabel>

DriveStateBox::DriveStateBox(QWidget *parent) : QGroupBox(QStringLiteral("ЭИМ"), parent)
{
    // Caption and value side by side; where the row is too short for both,
    // the value goes under its caption.
    auto *form = new QFormLayout(this);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    const char *const captions[3] = {
        "Текущее положение:",
        "В состоянии «ВКЛЮЧЁН»:",
        "В состоянии «В ДВИЖЕНИИ»:",
    };
    // Addresses of the member pointers, so one loop both creates each value label and stores it in
    // its field, in the same order as the captions.
    QLabel **values[3] = {&m_position, &m_onTime, &m_movingTime};
    for (int i = 0; i < 3; ++i) {
        *values[i] = new QLabel(this);
        form->addRow(new WrapLabel(QString::fromUtf8(captions[i]), this), *values[i]);
    }
}

void DriveStateBox::update(const StateSnapshot &s)
{
    const StatePoint &p = s.point;
    m_position->setText(QStringLiteral("%1 %").arg(p.actuatorPosition));
    m_onTime->setText(QStringLiteral("%1 час(а,ов)").arg(p.actuatorOnTime));
    m_movingTime->setText(QStringLiteral("%1 час(а,ов)").arg(p.actuatorMovingTime));
}
