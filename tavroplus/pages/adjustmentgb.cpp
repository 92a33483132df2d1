/*
 * Builds the tuning group box, whose editors depend on the device model and firmware, and moves
 * the adjustment record between those editors and the parameters group. The constructor picks the
 * editors once; loadFrom fills them from the record, applyTo writes them into a copy that then
 * replaces the record, and setEnables greys the factors unless manual tuning is chosen. Editor
 * changes reach the parent through the base class's modified().
 */
#include "tavroplus/pages/adjustmentgb.h"

#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/programinfo.h"

#include "genTools/traces.h"
#include "guiTools/smallclasses.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include <cmath>

AdjustmentGB::AdjustmentGB(int loopKind, const DevInfo &info, QWidget *parent) : BaseGB(parent)
{
    // Mirel 120 devices get no tuning choice and no period editor; m_auto, m_manual and both
    // period editors then stay null, which the later null checks rely on.
    const bool tuning = !info.isMirel(120);
    // Model 10 picks from a fixed list of periods instead of a free spin box.
    m_periodIsSpin = tuning && info.model != 10;
    // Fine devices allow a lower Kp limit (0.05 instead of 0.2) and, for hot water, a shorter
    // minimum period (8 instead of 16 seconds).
    const bool fine = info.isTavro(210) || (info.isTavro(110) && info.firmware >= 5)
                      || (info.isMirel(225) && info.firmware >= 4);
    const bool hotWater = loopKind == LoopKind::HotWater;

    setTitle(QStringLiteral("Настройка"));
    if (tuning) {
        m_auto = new QRadioButton(QStringLiteral("Автоматическая"), this);
        m_manual = new QRadioButton(QStringLiteral("Ручная"), this);
        m_manual->setChecked(true);
        if (m_periodIsSpin) {
            // Hot water takes 8 or 16 up to 128 seconds, other loops 32 up to 255.
            m_periodSpin = hotWater ? new QSmartSpinBox(this, fine ? 8 : 16, 128) : new QSmartSpinBox(this, 32, 255);
            m_periodSpin->setSuffix(QStringLiteral(" сек"));
        } else {
            m_periodCombo = new QSmartComboBox(this);
            // Hot water lists 32, 64, 96 and 128 seconds; other loops list 32, 64, 128 and 254.
            QList<int> periods{32, 64};
            if (hotWater)
                periods << 96;
            periods << 128;
            if (!hotWater)
                periods << 254;
            for (int p : periods)
                m_periodCombo->addItem(QStringLiteral("%1 сек").arg(p), p);
        }
    }
    m_kp = new QDoubleSpinBox(this);
    m_kp->setRange(fine ? 0.05 : 0.2, 2.0);
    m_kp->setSingleStep(0.01);
    m_kp->setDecimals(2);
    m_kd = new QDoubleSpinBox(this);
    m_kd->setDecimals(1);
    m_kd->setRange(0.0, 16.0);
    m_kd->setSingleStep(0.1);
    auto *kpLabel = new QLabel(QStringLiteral("Коэфф. пропорциональности (Кп):"), this);
    auto *kdLabel = new QLabel(QStringLiteral("Постоянная дифференцирования (Kд):"), this);
    m_labels << kpLabel << kdLabel;

    auto *form = new QFormLayout(this);
    if (tuning) {
        // Both choices on one row keep the box as low as its neighbours.
        auto *choice = new QHBoxLayout;
        choice->addWidget(new QLabel(QStringLiteral("Тип настройки:"), this));
        choice->addWidget(m_auto);
        choice->addWidget(m_manual);
        choice->addStretch();
        form->addRow(choice);
        if (m_periodSpin)
            form->addRow(QStringLiteral("Период регулирования:"), m_periodSpin);
        else
            form->addRow(QStringLiteral("Период регулирования:"), m_periodCombo);
        connect(m_manual, SIGNAL(toggled(bool)), this, SLOT(setEnables()));
        connect(m_auto, SIGNAL(toggled(bool)), this, SLOT(setModified()));
        if (m_periodSpin)
            connect(m_periodSpin, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
        else
            connect(m_periodCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    }
    form->addRow(kpLabel, m_kp);
    form->addRow(kdLabel, m_kd);
    connect(m_kp, SIGNAL(valueChanged(double)), this, SLOT(setModified()));
    connect(m_kd, SIGNAL(valueChanged(double)), this, SLOT(setModified()));
    // Run once so the factors start in the matching state; with no tuning choice m_manual is null,
    // so Kp and Kd stay disabled.
    setEnables();
}

void AdjustmentGB::setEnables()
{
    const bool on = m_manual && m_manual->isChecked();
    m_kp->setEnabled(on);
    m_kd->setEnabled(on);
    setLabelsEnabled(on);
}

void AdjustmentGB::loadFrom(const ParamsGroup *params)
{
    const auto *p = static_cast<const ds::PGParams *>(params);
    const ds::Adjustment &a = p->m_adjustment;
    if (m_manual) {
        if (a.m_manual)
            m_manual->setChecked(true);
        else
            m_auto->setChecked(true);
        if (m_periodSpin) {
            m_periodSpin->setValue(a.m_period);
        } else {
            // A period the list lacks is shown as it is, so that it is
            // written back unchanged rather than replaced by no item.
            if (m_periodCombo->findData(int(a.m_period)) < 0)
                m_periodCombo->addItem(QStringLiteral("%1 сек").arg(a.m_period), int(a.m_period));
            m_periodCombo->setCurrentData(int(a.m_period));
        }
    }
    // Kd is stored in tenths: a stored 25 shows as 2.5.
    m_kp->setValue(a.value());
    m_kd->setValue(a.m_kd / 10.0);
}

bool AdjustmentGB::applyTo(ParamsGroup *params)
{
    auto *p = static_cast<ds::PGParams *>(params);
    ds::Adjustment a = p->m_adjustment;
    // Manual is stored as 255, automatic as 0; a device with no tuning choice always writes 0.
    a.m_manual = m_manual && m_manual->isChecked() ? 255 : 0;
    if (m_periodSpin)
        a.m_period = qint16(m_periodSpin->value());
    else if (m_periodCombo)
        a.m_period = qint16(m_periodCombo->currentData().toInt());
    a.setValue(m_kp->value());
    // Back to tenths, rounded to the nearest whole so that a product just under a whole number is
    // not cut down by one.
    a.m_kd = qint16(std::lround(m_kd->value() * 10.0));
    // The old record is dumped before it is replaced, and the new fields are logged in hex beside
    // it.
    p->m_adjustment.dump();
    debugOut(QStringLiteral("new adjustment: manual=%1 period=%2 kp=%3 kd=%4")
                 .arg(quint16(a.m_manual), 0, 16)
                 .arg(quint16(a.m_period), 0, 16)
                 .arg(quint16(a.m_kp), 0, 16)
                 .arg(quint16(a.m_kd), 0, 16));
    // The record changes only here; nothing in applyTo can fail, so it returns true.
    p->m_adjustment = a;
    return true;
}
