/*
 * Shows two loops side by side in a grid, with one caption column and one value column per loop,
 * and fills the value labels from a state snapshot. The constructor decides once, from the device
 * info, whether the two pump-hour rows exist. Rows that are not created stay null in m_values, and
 * valueLabels and update rely on that. update takes loop kinds from the snapshot's own device
 * info, so names, temperature rows and the mode row follow the snapshot, not the info given at
 * construction.
 */
#include "tavroplus/pages/stdstatebox.h"

#include "tavroplus/pages/wraplabel.h"

#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/statelog/statesnapshot.h"

#include "genTools/errorhandler.h"

#include <QGridLayout>
#include <QLabel>

StdStateBox::StdStateBox(const DevInfo &info, QWidget *parent)
    : QGroupBox(QStringLiteral("Контуры"), parent), m_pumpRows(info.isStd())
{
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(25);
    const char *const captions[RowCount] = {
        "Наименование:",
        "Состояние:",
        "Регулируемая температура (заданное знач.):",
        "Регулируемая температура (текущее знач./отклонение):",
        "Режим работы:",
        "Выработанный ресурс основного насоса (часы):",
        "Выработанный ресурс резервного насоса (часы):",
    };
    // The pump rows are the last two in Row, so stopping at MainPumpRow drops just those. Without
    // them rows is 5, NameRow through ModeRow.
    const int rows = m_pumpRows ? RowCount : MainPumpRow;
    for (int row = 0; row < rows; ++row) {
        auto *caption = new WrapLabel(QString::fromUtf8(captions[row]), this);
        grid->addWidget(caption, row, 0);
        if (row == ModeRow)
            m_modeCaption = caption;
    }
    const ProgramInfo pi = info.loops();
    for (int column = 0; column < 2; ++column) {
        // A column whose loop kind is Undefined still gets its labels, only hidden, so every
        // created row of both columns is non-null and update can set texts without checks.
        const bool used = pi.circuitType(column) != LoopKind::Undefined;
        for (int row = 0; row < rows; ++row) {
            auto *l = new QLabel(this);
            grid->addWidget(l, row, column + 1);
            l->setVisible(used);
            m_values[column][row] = l;
        }
    }
    // A stretch on a row far past the last one takes the spare height, keeping the real rows at
    // their natural size at the top.
    grid->setRowStretch(99, 99);
}

QList<QLabel *> StdStateBox::valueLabels() const
{
    QList<QLabel *> result;
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < RowCount; ++row) {
            // Pump-row entries are null when the box has no pump rows and are skipped.
            if (m_values[column][row])
                result << m_values[column][row];
        }
    }
    return result;
}

QString StdStateBox::temperatureText(double value, int decimals)
{
    // An exact comparison: only -80.0 itself gives the dash.
    if (value == -80.0)
        return QStringLiteral("-");
    // For example 21.456 with 2 decimals gives "21.46°".
    return QString::number(value, 'f', decimals) + QChar(0x00B0);
}

void StdStateBox::setPumpLabel(QLabel *l, qint32 hours)
{
    if (!l) {
        // A null label is reported through the error handler and nothing is set.
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("l"));
        return;
    }
    l->setText(hours == -1 ? QStringLiteral("не задано") : QString::number(hours));
}

void StdStateBox::update(const StateSnapshot &s)
{
    const StatePoint &p = s.point;
    // Loop kinds come from the snapshot's header, not from the info passed to the constructor.
    const ProgramInfo pi = s.header.devInfo.loops();
    for (int column = 0; column < 2; ++column) {
        QLabel *const *v = m_values[column];
        const int k = pi.circuitType(column);
        const bool on = p.loopOn[column] != 0;
        v[NameRow]->setText(circuitName(k, true));
        v[StateRow]->setText(on ? QStringLiteral("Вкл") : QStringLiteral("Выкл"));
        // Temperatures are shown only for a loop that is on and of one of these three kinds; any
        // other case shows dashes in both rows.
        if (on && (k == LoopKind::HotWater || k == LoopKind::Heating || k == LoopKind::Ventilation)) {
            v[SetRow]->setText(temperatureText(p.setTemperature[column], 0));
            // Gives, for example, "21.50°/-0.50°"; either half can be "-" on its own when its
            // value is -80.0.
            v[CurrentRow]->setText(temperatureText(s.controlledTemperatureValue(column), 2) + QStringLiteral("/") +
                                   temperatureText(s.temperatureDeviation(column), 2));
        } else {
            v[SetRow]->setText(QStringLiteral("-"));
            v[CurrentRow]->setText(QStringLiteral("-"));
        }
        // Without pump rows these entries are null, so they are left alone.
        if (m_pumpRows) {
            setPumpLabel(v[MainPumpRow], p.mainPumpHours[column]);
            setPumpLabel(v[ReservePumpRow], p.backupPumpHours[column]);
        }
        const bool vent = k == LoopKind::Ventilation;
        v[ModeRow]->setVisible(vent);
        // The text is still set for a hidden label so that it never keeps an old ventilation mode.
        v[ModeRow]->setText(vent ? fanModeStr(p, column) : QStringLiteral("-"));
        // Labels of a loop that is off are disabled, which greys the whole column, its name
        // included.
        for (QLabel *l : m_values[column]) {
            if (l)
                l->setEnabled(on);
        }
    }
    // The caption follows only the second loop's kind.
    m_modeCaption->setVisible(pi.circuitType(1) == LoopKind::Ventilation);
}
