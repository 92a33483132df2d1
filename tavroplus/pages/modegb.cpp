/*
 * Builds the "Режим" group box of a loop page and moves the mode record and fan-control flags of a
 * ds::PGParams between the device data and its editors. The constructor decides once, from the
 * loop kind and DevInfo, which mode choices and editors exist. Editors it does not create stay
 * null, so loadFrom, applyTo and the connect loops test the same flags or pointers before using
 * them. onChangeCombo runs at the end of construction and on every mode change: it enables the
 * condition editors and swaps the outside-temperature pair for the central pair in mode 4. applyTo
 * starts from the record already held in params, so fields without an editor keep their values.
 */
#include "tavroplus/pages/modegb.h"

#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/programinfo.h"

#include "guiTools/smallclasses.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Suffix " °C" with a leading space; the degree sign is inserted from its code point U+00B0.
QString degrees()
{
    return QStringLiteral(" %1C").arg(QChar(0x00B0));
}

// Spin box limited to [min, max] with the suffix after the number, e.g. spin(this, 1, 99, " час.")
// shows "5 час.".
QSmartSpinBox *spin(QWidget *parent, int min, int max, const QString &suffix)
{
    auto *s = new QSmartSpinBox(parent, min, max);
    s->setSuffix(suffix);
    return s;
}

// Items keep list order, with the int as item data and the string as text, so setCurrentData and
// currentData work with device codes rather than row indexes.
QSmartComboBox *choices(QWidget *parent, const QList<QPair<int, QString>> &items)
{
    auto *c = new QSmartComboBox(parent);
    for (const auto &i : items)
        c->addItem(i.second, i.first);
    return c;
}

} // namespace

ModeGB::ModeGB(int loopKind, const DevInfo &info, QWidget *parent) : BaseGB(parent), m_loopKind(loopKind)
{
    // Condition mode (code 2) exists for heating loops except model 10 with firmware 1; the same
    // flag decides whether the six spin boxes below are created at all.
    m_conditionMode = loopKind == LoopKind::Heating && !(info.model == 10 && info.firmware == 1);
    // The summer and central choices (codes 3 and 4) are offered only for heating loops of models
    // 110 and 210.
    m_summerCentral = loopKind == LoopKind::Heating && (info.model == 110 || info.model == 210);
    m_unsupported = info.isTavro(210, 1);

    setTitle(QStringLiteral("Режим"));
    m_mode = new QSmartComboBox(this);
    m_mode->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Item data is the device mode code; "Выключен" (0) is always added last, so row order differs
    // from code order.
    m_mode->addItem(QStringLiteral("Включен"), 1);
    if (m_conditionMode)
        m_mode->addItem(QStringLiteral("Включен по условию"), 2);
    if (m_summerCentral) {
        m_mode->addItem(QStringLiteral("Летний"), 3);
        m_mode->addItem(QStringLiteral("ЦТП"), 4);
    }
    m_mode->addItem(QStringLiteral("Выключен"), 0);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Режим контура:"), this), 0, 0);
    grid->addWidget(m_mode, 0, 1);
    if (m_conditionMode) {
        m_onTemp = spin(this, 1, 99, degrees());
        m_offTemp = spin(this, 1, 99, degrees());
        m_onHours = spin(this, 1, 99, QStringLiteral(" час."));
        m_offHours = spin(this, 1, 99, QStringLiteral(" час."));
        m_centralOnTemp = spin(this, -10, 40, degrees());
        m_centralOffTemp = spin(this, -10, 40, degrees());
        grid->addWidget(new QLabel(QStringLiteral("Tн вкл.:"), this), 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("Tн выкл.:"), this), 2, 0);
        grid->addWidget(new QLabel(QStringLiteral("tинт вкл.:"), this), 3, 0);
        grid->addWidget(new QLabel(QStringLiteral("tинт выкл:"), this), 4, 0);
        grid->addWidget(m_onTemp, 1, 1);
        // The central pair shares the grid cells of the outside-temperature pair; onChangeCombo
        // shows exactly one of each pair, so rows 1 and 2 show one editor each.
        grid->addWidget(m_centralOnTemp, 1, 1);
        grid->addWidget(m_offTemp, 2, 1);
        grid->addWidget(m_centralOffTemp, 2, 1);
        grid->addWidget(m_onHours, 3, 1);
        grid->addWidget(m_offHours, 4, 1);
    }
    if (loopKind == LoopKind::Ventilation) {
        m_start = choices(this, {{0, QStringLiteral("Ручной")}, {1, QStringLiteral("Автоматический")}});
        m_season = choices(this, {{0, QStringLiteral("Зима")}, {1, QStringLiteral("Лето")}});
        // Transition stores 1 for manual and 0 for automatic, the reverse of the other two lists;
        // this matches m_manualSeason in loadFrom and applyTo.
        m_transition = choices(this, {{1, QStringLiteral("Ручной")}, {0, QStringLiteral("Автоматический")}});
        grid->addWidget(new QLabel(QStringLiteral("Пуск:"), this), 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("Сезон:"), this), 2, 0);
        grid->addWidget(new QLabel(QStringLiteral("Переход:"), this), 3, 0);
        grid->addWidget(m_start, 1, 1);
        grid->addWidget(m_season, 2, 1);
        grid->addWidget(m_transition, 3, 1);
        if (m_unsupported) {
            markUnsupported(m_season, true, true);
            markUnsupported(m_transition, true, true);
        }
    }
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addStretch();

    // Qt calls slots in connection order, so onChangeCombo updates the editors before the group
    // reports itself modified.
    connect(m_mode, SIGNAL(currentIndexChanged(int)), this, SLOT(onChangeCombo()));
    connect(m_mode, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    // Only the editors this constructor created are connected; the rest are still null from their
    // initialisers.
    for (QSmartSpinBox *s : {m_onTemp, m_offTemp, m_onHours, m_offHours, m_centralOnTemp, m_centralOffTemp}) {
        if (s)
            connect(s, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
    }
    for (QSmartComboBox *c : {m_start, m_season, m_transition}) {
        if (c)
            connect(c, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    }
    // Sets the initial enabled and visible state for the first item, "Включен", before any load.
    onChangeCombo();
}

void ModeGB::onChangeCombo()
{
    if (!m_conditionMode)
        return;
    // -1 when the combo is empty, so no mode code matches: the four condition editors are disabled
    // and the outside pair stays visible.
    const int m = m_mode->currentIndex() < 0 ? -1 : m_mode->currentData().toInt();
    // Only condition mode (2) enables the switch thresholds and hours, so in mode 4 the hours are
    // shown but disabled.
    for (QWidget *w : {static_cast<QWidget *>(m_onTemp), static_cast<QWidget *>(m_offTemp),
                       static_cast<QWidget *>(m_onHours), static_cast<QWidget *>(m_offHours)})
        w->setEnabled(m == 2);
    m_onTemp->setVisible(m != 4);
    m_offTemp->setVisible(m != 4);
    m_centralOnTemp->setVisible(m == 4);
    m_centralOffTemp->setVisible(m == 4);
    // The central pair is marked unsupported only once mode 4 makes it visible.
    if (m == 4 && m_unsupported) {
        markUnsupported(m_centralOnTemp, false, true);
        markUnsupported(m_centralOffTemp, false, true);
    }
}

void ModeGB::loadFrom(const ParamsGroup *params)
{
    const auto *p = static_cast<const ds::PGParams *>(params);
    m_mode->setCurrentData(p->m_mode.type());
    // Both temperature pairs are loaded, whichever is visible, so switching modes after a load
    // still shows the device's values.
    if (m_conditionMode) {
        m_onTemp->setValue(p->m_mode.m_tnOnByCondition);
        m_offTemp->setValue(p->m_mode.m_tnOffByCondition);
        m_onHours->setValue(p->m_mode.m_hoursOnByCondition);
        m_offHours->setValue(p->m_mode.m_hoursOffByCondition);
        m_centralOnTemp->setValue(p->m_mode.m_tnOnCentral);
        m_centralOffTemp->setValue(p->m_mode.m_tnOffCentral);
    }
    if (m_loopKind == LoopKind::Ventilation) {
        // The device flags count as true for any nonzero value; applyTo writes them back as 255 or
        // 0.
        m_start->setCurrentData(p->m_fanControl.m_autoStart ? 1 : 0);
        m_season->setCurrentData(p->m_fanControl.m_summer ? 1 : 0);
        m_transition->setCurrentData(p->m_fanControl.m_manualSeason ? 1 : 0);
    }
}

bool ModeGB::applyTo(ParamsGroup *params)
{
    auto *p = static_cast<ds::PGParams *>(params);
    // When checkValue fails, the apply stops with false and params is left untouched.
    if (!m_mode->checkValue())
        return false;
    // Fields without an editor here keep the values the device holds.
    ds::Mode mode = p->m_mode;
    const int m = m_mode->currentData().toInt();
    mode.setType(m);
    if (m_conditionMode) {
        mode.m_hoursOnByCondition = qint16(m_onHours->value());
        mode.m_hoursOffByCondition = qint16(m_offHours->value());
        // Only the visible temperature pair is written: the central pair in mode 4, otherwise the
        // outside pair; the hidden pair keeps the value copied from p->m_mode.
        if (m == 4) {
            mode.m_tnOnCentral = qint16(m_centralOnTemp->value());
            mode.m_tnOffCentral = qint16(m_centralOffTemp->value());
        } else {
            mode.m_tnOnByCondition = qint16(m_onTemp->value());
            mode.m_tnOffByCondition = qint16(m_offTemp->value());
        }
    }
    // The record is stored back as a whole, only after every field is set.
    p->m_mode = mode;
    if (m_loopKind == LoopKind::Ventilation) {
        // Any nonzero choice becomes 255 and zero stays 0; for the transition, "Ручной" (data 1)
        // writes 255 to m_manualSeason.
        p->m_fanControl.m_autoStart = m_start->currentData().toInt() ? 255 : 0;
        p->m_fanControl.m_summer = m_season->currentData().toInt() ? 255 : 0;
        p->m_fanControl.m_manualSeason = m_transition->currentData().toInt() ? 255 : 0;
    }
    return true;
}
