/*
 * Builds the pump box of one loop and moves its values between the editors and a ds::Pumps record.
 * The constructor lays out the editors, adds the run-sensor row and its delay only when the device
 * has that sensor, and wires the editors to setEnables and setModified. loadFrom maps the record's
 * flags onto the editors, and applyTo writes them back through setFlag and setDelay so that
 * unchanged fields keep their stored values.
 */
#include "tavroplus/pages/pumpsgb.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/smallclasses.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Two states with data 0 and 1; loadFrom picks 1 for any non-zero stored open flag.
QSmartComboBox *stateCombo(QWidget *parent)
{
    auto *c = new QSmartComboBox(parent);
    c->addItem(QStringLiteral("При аварии - замкнут"), 0);
    c->addItem(QStringLiteral("При аварии - разомкнут"), 1);
    // Both states differ only at their ends: the whole text always shows.
    c->setMinimumWidth(c->QComboBox::sizeHint().width());
    return c;
}

QSmartSpinBox *delaySpin(QWidget *parent)
{
    auto *s = new QSmartSpinBox(parent, 1, 25);
    s->setSuffix(QStringLiteral(" сек"));
    return s;
}

// Lets the long delay captions in column 0 break over lines instead of widening the grid.
QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// A field keeps what the device holds unless its editor now says something
// else: a flag stored as any non-zero value stays as stored while it still
// means "on", and a delay outside the spin box's range stays as read while
// the spin box still shows it clamped.
void setFlag(qint16 &field, bool on)
{
    // Example: a stored 1 with the box still checked stays 1, and a stored 0 with the box checked
    // becomes 255.
    if ((field != 0) != on)
        field = on ? 255 : 0;
}

void setDelay(qint16 &field, const QSmartSpinBox *spin)
{
    // Example: a stored 40 shows as 25; while the spin box still says 25 the field keeps 40, and a
    // change to 20 writes 20.
    if (spin->value() != qBound(spin->minimum(), int(field), spin->maximum()))
        field = qint16(spin->value());
}

} // namespace

PumpsGB::PumpsGB(int loopNo, const DevInfo &info, QWidget *parent) : BaseGB(parent)
{
    // Kept for setEnables, which passes it to markUnsupported for the sensor editors.
    m_unsupported = info.isTavro(210, 1) && loopNo == 1;
    setTitle(QStringLiteral("Насосы"));

    // Data 0, 1 and 2 are the control codes read by setEnables, loadFrom and applyTo.
    m_control = new QSmartComboBox(this);
    m_control->addItem(QStringLiteral("Только основным"), 0);
    m_control->addItem(QStringLiteral("Обоими"), 1);
    m_control->addItem(QStringLiteral("Оба выключены"), 2);
    m_modeLabel = new QLabel(QStringLiteral("Режим:"), this);
    m_uniform = new QRadioButton(QStringLiteral("&Равномерный"), this);
    m_emergency = new QRadioButton(QStringLiteral("&Аварийный"), this);
    m_protection = new QCheckBox(QStringLiteral("Есть"), this);
    m_protectionState = stateCombo(this);
    m_protectionDelay = delaySpin(this);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Управление насосами:"), this), 0, 0);
    grid->addWidget(m_control, 0, 1, 1, 2);
    grid->addWidget(m_modeLabel, 1, 0);
    grid->addWidget(m_uniform, 1, 1, 1, 2);
    grid->addWidget(m_emergency, 2, 1, 1, 2);
    auto *protectionLabel = new QLabel(QStringLiteral("Датчик защиты:"), this);
    grid->addWidget(protectionLabel, 3, 0);
    grid->addWidget(m_protection, 3, 1);
    grid->addWidget(m_protectionState, 3, 2);
    m_labels << protectionLabel;
    QLabel *runLabel = nullptr;
    if (info.hasPumpRunSensor(loopNo)) {
        m_run = new QCheckBox(QStringLiteral("Есть"), this);
        m_runState = stateCombo(this);
        m_runDelay = delaySpin(this);
        runLabel = new QLabel(QStringLiteral("Датчик работы:"), this);
        grid->addWidget(runLabel, 4, 0);
        grid->addWidget(m_run, 4, 1);
        grid->addWidget(m_runState, 4, 2);
        m_labels << runLabel;
    }
    auto *protectionDelayLabel =
        wrapped(QStringLiteral("Задержка на анализ защиты от «сухого» включения:"), this);
    grid->addWidget(protectionDelayLabel, 5, 0);
    grid->addWidget(m_protectionDelay, 5, 1, 1, 2);
    m_labels << protectionDelayLabel;
    if (m_runDelay) {
        auto *runDelayLabel = wrapped(QStringLiteral("Задержка на анализ состояния датчика работы:"), this);
        grid->addWidget(runDelayLabel, 6, 0);
        grid->addWidget(m_runDelay, 6, 1, 1, 2);
        m_labels << runDelayLabel;
    }
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addStretch();

    // Qt calls slots in connection order, so each change of control runs setEnables before
    // onControlChanged.
    connect(m_control, SIGNAL(currentIndexChanged(int)), this, SLOT(setEnables()));
    connect(m_protection, SIGNAL(toggled(bool)), this, SLOT(setEnables()));
    if (m_run) {
        connect(m_run, SIGNAL(toggled(bool)), this, SLOT(setEnables()));
        connect(m_control, SIGNAL(currentIndexChanged(int)), this, SLOT(onControlChanged()));
    }
    connect(m_control, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    // Both radio buttons have this box as parent, so they exclude each other and any switch
    // between them toggles the uniform button; one connection is enough.
    connect(m_uniform, SIGNAL(toggled(bool)), this, SLOT(setModified()));
    for (QCheckBox *c : {m_protection, m_run}) {
        if (c)
            connect(c, SIGNAL(toggled(bool)), this, SLOT(setModified()));
    }
    for (QSmartComboBox *c : {m_protectionState, m_runState}) {
        if (c)
            connect(c, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
    }
    for (QSmartSpinBox *s : {m_protectionDelay, m_runDelay}) {
        if (s)
            connect(s, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
    }
    // Sets the enabled states for the initial choice, data 0, before any load.
    setEnables();
}

void PumpsGB::setEnables()
{
    // Control 0 is the main pump only, 1 both pumps, 2 both off.
    const int c = m_control->currentData().toInt();
    const bool both = c == 1;
    m_modeLabel->setEnabled(both);
    m_uniform->setEnabled(both);
    m_emergency->setEnabled(both);
    markUnsupported(m_protection, c != 2, m_unsupported);
    markUnsupported(m_protectionState, c != 2 && m_protection->isChecked(), m_unsupported);
    // With both pumps onControlChanged forces the run checkbox on, so it is editable only for
    // control 0.
    markUnsupported(m_run, c == 0, m_unsupported);
    markUnsupported(m_runState, c != 2 && m_run && m_run->isChecked(), m_unsupported);
    m_protectionDelay->setEnabled(c != 2);
    if (m_runDelay)
        m_runDelay->setEnabled(c != 2);
    setLabelsEnabled(c != 2);
}

void PumpsGB::onControlChanged()
{
    // Checking the box here runs setEnables and setModified again through the box's own
    // connections.
    if (m_run && m_control->currentData().toInt() == 1)
        m_run->setChecked(true);
}

void PumpsGB::loadFrom(const ParamsGroup *params)
{
    const ds::Pumps &p = static_cast<const ds::PGParams *>(params)->m_pumps;
    // A set backup flag wins over the main flag: main 255 with backup 0 gives 0, main 0 with
    // backup 0 gives 2, and any non-zero backup gives 1.
    const int control = p.m_backupPump != 0 ? 1 : (p.m_mainPump == 0 ? 2 : 0);
    m_control->setCurrentData(control);
    // Checking one radio button unchecks the other, so exactly one ends checked.
    if (p.m_equalWear != 0)
        m_uniform->setChecked(true);
    else
        m_emergency->setChecked(true);
    m_protection->setChecked(p.m_protectionSensor != 0);
    m_protectionState->setCurrentData(p.m_protectionSensorOpen != 0 ? 1 : 0);
    // Values outside 1 to 25 show at the nearest end of the range.
    m_protectionDelay->setValue(p.m_t1);
    if (m_run) {
        m_run->setChecked(p.m_runSensor != 0);
        m_runState->setCurrentData(p.m_runSensorOpen != 0 ? 1 : 0);
        m_runDelay->setValue(p.m_t2);
    }
}

bool PumpsGB::applyTo(ParamsGroup *params)
{
    ds::Pumps &p = static_cast<ds::PGParams *>(params)->m_pumps;
    // Control 2 clears the main flag, control 1 sets both flags, and control 0 sets only the main
    // flag.
    const int control = m_control->currentData().toInt();
    setFlag(p.m_mainPump, control != 2);
    setFlag(p.m_backupPump, control == 1);
    setFlag(p.m_equalWear, m_uniform->isChecked());
    setFlag(p.m_protectionSensor, m_protection->isChecked());
    setFlag(p.m_protectionSensorOpen, m_protectionState->currentData().toInt() != 0);
    setDelay(p.m_t1, m_protectionDelay);
    // Without the run-sensor editors the device does not exchange these
    // fields: they keep what the record holds.
    if (m_run) {
        setFlag(p.m_runSensor, m_run->isChecked());
        setFlag(p.m_runSensorOpen, m_runState->currentData().toInt() != 0);
        setDelay(p.m_t2, m_runDelay);
    }
    // Nothing here can fail, so the result is always true.
    return true;
}
