/*
 * Edits the valve drive settings of a parameters record. The constructor always adds the speed
 * list, adds the stroke range spin boxes only when isMirelAtLeast(225, 6) holds, and adds a
 * disabled signal type list only when isMirel(235) holds. loadFrom and applyTo therefore test the
 * optional pointers before use. loadFrom copies the drive record into the editors, and applyTo
 * checks the speed choice and writes the stroke range and speed back, leaving the signal type
 * untouched.
 */
#include "tavroplus/pages/electricdrivegb.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/smallclasses.h"

#include <QGridLayout>
#include <QLabel>

ElectricDriveGB::ElectricDriveGB(const DevInfo &info, QWidget *parent) : BaseGB(parent)
{
    setTitle(QStringLiteral("Управление ЭИМ"));
    auto *grid = new QGridLayout(this);
    int row = 0;
    // When the stroke rows exist they take grid rows 0 and 1, so the rows below start at 2;
    // otherwise the speed row is row 0.
    if (info.isMirelAtLeast(225, 6)) {
        m_strokeMin = new QSmartSpinBox(this, 0, 20);
        m_strokeMin->setSuffix(QStringLiteral(" %"));
        m_strokeMax = new QSmartSpinBox(this, 50, 100);
        m_strokeMax->setSuffix(QStringLiteral(" %"));
        grid->addWidget(new QLabel(QStringLiteral("Диапазон рабочего хода:"), this), 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("от"), this), 0, 1, Qt::AlignRight);
        grid->addWidget(m_strokeMin, 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("до"), this), 1, 1, Qt::AlignRight);
        grid->addWidget(m_strokeMax, 1, 2);
        row = 2;
    }
    m_speed = new QSmartComboBox(this);
    // Each item's data is the speed number itself, 1 to 4, which is what loadFrom selects by and
    // applyTo stores in m_speed.
    for (int i = 1; i <= 4; ++i)
        m_speed->addItem(QStringLiteral("%1-я скорость").arg(i), i);
    grid->addWidget(new QLabel(QStringLiteral("Скорость изменения положения:"), this), row, 0);
    grid->addWidget(m_speed, row, 1, 1, 2);
    ++row;
    if (info.isMirel(235)) {
        m_signal = new QSmartComboBox(this);
        // The item data 2, 4, 8 and 16 are matched against the stored m_signalType by loadFrom.
        m_signal->addItem(QStringLiteral("4-20мА"), 2);
        m_signal->addItem(QStringLiteral("0-10В"), 4);
        m_signal->addItem(QStringLiteral("2-10В"), 8);
        m_signal->addItem(QStringLiteral("по RS-485"), 16);
        // The list only shows the type: it has no modified connection and applyTo never reads it.
        m_signal->setEnabled(false);
        grid->addWidget(new QLabel(QStringLiteral("Тип сигнала управления:"), this), row, 0);
        grid->addWidget(m_signal, row, 1, 1, 2);
        ++row;
    }
    // A stretch in the row after the last editor keeps the rows packed at the top.
    grid->setRowStretch(row, 1);

    for (QSmartSpinBox *s : {m_strokeMin, m_strokeMax}) {
        // The stroke spin boxes may be null, so only the existing ones mark the box modified.
        if (s)
            connect(s, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
    }
    connect(m_speed, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
}

void ElectricDriveGB::loadFrom(const ParamsGroup *params)
{
    const ds::ElectricDrive &d = static_cast<const ds::PGParams *>(params)->m_drive;
    // m_strokeMax exists exactly when m_strokeMin does, so one test covers both.
    if (m_strokeMin) {
        m_strokeMin->setValue(d.m_strokeMin);
        m_strokeMax->setValue(d.m_strokeMax);
    }
    m_speed->setCurrentData(int(d.m_speed));
    if (m_signal)
        m_signal->setCurrentData(int(d.m_signalType));
}

bool ElectricDriveGB::applyTo(ParamsGroup *params)
{
    // A speed choice that fails checkValue rejects the whole apply before the record is touched.
    if (!m_speed->checkValue())
        return false;
    ds::ElectricDrive &d = static_cast<ds::PGParams *>(params)->m_drive;
    if (m_strokeMin) {
        // The spin box ranges, 0 to 20 and 50 to 100, fit qint16 without loss.
        d.m_strokeMin = qint16(m_strokeMin->value());
        d.m_strokeMax = qint16(m_strokeMax->value());
    }
    d.m_speed = qint16(m_speed->currentData().toInt());
    // The control signal type is set at the drive itself, never from here.
    return true;
}
