/*
 * Shows four values from a state snapshot, each on a grid row with its own tool bar; two of the
 * tool bars carry edit actions. Those actions trigger private slots that re-emit changeTemperature
 * and changeControlPeriod, so the editing itself is left to whatever is connected to them. update
 * refills the labels and enables both actions only when the mode switch equals EditMode. Otherwise
 * it changes their text to say that editing is not available in that mode.
 */
#include "tavroplus/pages/mirel25paramsbox.h"

#include "tavroplus/pages/createactiontoolbar.h"
#include "tavroplus/pages/wraplabel.h"

#include "tavrocommon/device/failurelists.h"
#include "tavrocommon/statelog/statesnapshot.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QToolBar>

Mirel25ParamsBox::Mirel25ParamsBox(QWidget *parent) : QGroupBox(QStringLiteral("Параметры"), parent)
{
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    // Column 1 is an empty gap of at least 20 pixels between the captions and the values.
    grid->setColumnMinimumWidth(1, 20);
    struct Row {
        const char *caption;
        const char *icon;
        const char *slot;
        QAction **action;
    };
    // Rows without a slot still get a tool bar with the empty icon, which keeps the columns
    // aligned. The two editable rows pass the addresses of m_temperatureAction and m_periodAction,
    // which update uses later.
    const Row rows[4] = {
        {"Режим:", ":empty", nullptr, nullptr},
        {"Заданная температура:", ":edit", SLOT(onTemperature()), &m_temperatureAction},
        {"Заданный период управления:", ":edit", SLOT(onPeriod()), &m_periodAction},
        {"Состояние ЭИМ:", ":empty", nullptr, nullptr},
    };
    QLabel **values[4] = {&m_mode, &m_temperature, &m_period, &m_state};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new WrapLabel(QString::fromUtf8(rows[i].caption), this), i, 0);
        *values[i] = new QLabel(this);
        grid->addWidget(*values[i], i, 2);
        grid->addWidget(createActionToolBar(this, QString::fromLatin1(rows[i].icon), QString(), rows[i].slot,
                                            rows[i].action, Qt::ToolButtonIconOnly),
                        i, 3);
    }
    m_state->setWordWrap(true);
    grid->setRowStretch(99, 99);
}

void Mirel25ParamsBox::update(const StateSnapshot &s)
{
    const StatePoint &p = s.point;
    m_mode->setText(QString::number(p.modeSwitch));
    // The state read keeps a drive's 0 ("none set") as no value.
    const qint16 t = p.setTemperature[0];
    // Both 0 and StatePoint::NoValue show as "не задано"; any other value shows with a degree
    // sign, for example 22°.
    const bool noValue = t == 0 || t == qint16(StatePoint::NoValue);
    m_temperature->setText(noValue ? QStringLiteral("не задано") : QStringLiteral("%1%2").arg(t).arg(QChar(0x00B0)));
    // A period of 0 shows as "не задано"; any other value shows in seconds, for example "30 с".
    m_period->setText(p.regulationPeriod == 0 ? QStringLiteral("не задано")
                                              : QStringLiteral("%1 с").arg(p.regulationPeriod));
    // Edits need mode 9, while the commands in Mirel25ControlBox need mode 8, so no single mode
    // allows both.
    const bool editable = p.modeSwitch == EditMode;
    m_temperatureAction->setEnabled(editable);
    m_periodAction->setEnabled(editable);
    m_temperatureAction->setText(editable ? QStringLiteral("Изменить заданную температуру")
                                          : QStringLiteral("В данном режиме изменение заданной температуры недоступно"));
    m_periodAction->setText(editable ? QStringLiteral("Изменить период регулирования")
                                     : QStringLiteral("В данном режиме изменение периода регулирования недоступно"));
    m_state->setText(mirelStateText(p, s.header.devInfo));
}
