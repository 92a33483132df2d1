/*
 * Edits a loop's temperature chart: a grid of outdoor/target point spin boxes and a live preview
 * plot, plus, for heating loops, a header with the chart type and correction settings and a third
 * point column. loadFrom fills the editors under m_loading, then records in m_read each value that
 * a spin box could not show. track drops that record once the box changes, and applyTo writes
 * through valueOf, so untouched out-of-range values go back as read. enableControls and updatePlot
 * run after every load and on editor signals. The per-point ranges come from minX, maxX, minY and
 * maxY by loop kind and device model, and heating-only widgets stay null for other loops.
 */
#include "tavroplus/pages/tempchartgb.h"

#include "tavrocommon/chart/stateplot.h"
#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/programinfo.h"

#include "guiTools/smallclasses.h"
#include "genTools/errorhandler.h"

#include <QGridLayout>
#include <QLabel>

namespace {

QString degrees()
{
    return QStringLiteral(" %1C").arg(QChar(0x00B0));
}

// Caption for a chart-type code 2 to 5; any other code gives an empty string.
QString typeText(int type)
{
    switch (type) {
    case 2:
        return QStringLiteral("Tс=f(Tн)");
    case 3:
        return QStringLiteral("Tо=f(Tн)");
    case 4:
        return QStringLiteral("Tс=f(Tн,кор.Tо)");
    case 5:
        return QStringLiteral("Tп=Тз");
    default:
        return QString();
    }
}

// Ten sub-divisions between two ticks.
class TenthsTicker : public QCPAxisTicker {
protected:
    // Nine sub-ticks split each major interval into ten.
    int getSubTickCount(double) override { return 9; }
};

} // namespace

TempChartGB::TempChartGB(const DevInfo &info, int loopNo, QWidget *parent) : BaseGB(parent), m_info(info)
{
    m_kind = info.loops().circuitType(loopNo);
    const bool heat = heating();
    // Point rows: 3 for ventilation, 2 for model 10, otherwise 8.
    m_rows = m_kind == LoopKind::Ventilation ? 3 : info.model == 10 ? 2 : 8;
    setTitle(QStringLiteral("Температурный график"));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    // The chart's own editors stand in pairs above the point rows, the
    // preview to the right of both: the box stays narrow enough for a
    // laptop screen beside its neighbours.
    m_layout = new QGridLayout;
    // Each label/spin pair takes two grid columns. Columns 2, 5 and 8 are 20-pixel gaps, and the
    // plot sits in column 9.
    const int xLabelColumn = 0;
    const int yLabelColumn = 3;
    const int zLabelColumn = 6;
    const int plotColumn = 9;
    for (int c : {2, 5, 8})
        m_layout->setColumnMinimumWidth(c, 20);

    int top = 0; // the first point row
    if (heat) {
        auto *head = new QGridLayout;
        head->setColumnMinimumWidth(2, 20);
        head->setColumnStretch(5, 1);
        int pairs = 0;
        auto addPair = [&](const QString &caption, QWidget *editor) {
            // Pairs fill the header two per row, for example the third pair (pairs 2) goes to row
            // 1, column 0, and the fourth to row 1, column 3.
            const int row = pairs / 2;
            const int column = (pairs % 2) * 3;
            head->addWidget(new QLabel(caption, this), row, column);
            head->addWidget(editor, row, column + 1);
            ++pairs;
        };
        m_typeCombo = new QSmartComboBox(this);
        m_typeCombo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // Types 2 to 5 are offered, except 4 on model 10 firmware 1 and 5 on devices without
        // hasTemperatureChart.
        for (int type = 2; type <= 5; ++type) {
            if (type == 4 && info.model == 10 && info.firmware == 1)
                continue;
            if (type == 5 && !info.hasTemperatureChart())
                continue;
            m_typeCombo->addItem(typeText(type), type);
        }
        addPair(QStringLiteral("Тип графика:"), m_typeCombo);
        // Model 10 has no points editor; usablePointsCount fixes it at 2.
        if (info.model != 10) {
            m_pointsSpin = new QSmartSpinBox(this, 2, 8);
            addPair(QStringLiteral("Кол-во точек:"), m_pointsSpin);
        }
        if (model10v2()) {
            m_correctionTimeSpin = new QSmartSpinBox(this, 20, 60);
            m_correctionTimeSpin->setSuffix(QStringLiteral(" мин"));
            addPair(QStringLiteral("Время коррекции:"), m_correctionTimeSpin);
        }
        if (info.hasTemperatureChart()) {
            m_supplyTempSpin = new QSmartSpinBox(this, 1, 99);
            m_supplyTempSpin->setSuffix(degrees());
            addPair(QStringLiteral("Тп:"), m_supplyTempSpin);
            m_correctionPeriodSpin = new QSmartSpinBox(this, 5, 180);
            m_correctionPeriodSpin->setSuffix(QStringLiteral(" мин"));
            addPair(QStringLiteral("Период коррекции:"), m_correctionPeriodSpin);
        }
        // On this device the second loop's chart type is shown but cannot be changed here.
        if (info.isTavro(210, 1) && loopNo == 1)
            m_typeCombo->setEnabled(false);
        // Shown while the device holds a chart type that the combo lacks.
        m_unofferedNote = new QLabel(this);
        m_unofferedNote->setWordWrap(true);
        m_unofferedNote->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        m_unofferedNote->hide();
        // The note goes on the row below the last pair: 1 pair gives row 1, and 3 or 4 pairs give
        // row 2.
        head->addWidget(m_unofferedNote, (pairs + 1) / 2, 0, 1, 6, Qt::AlignTop);
        // The header spans every column left of the plot column except the last, above the point
        // rows.
        m_layout->addLayout(head, 0, 0, 1, plotColumn - 1);
        top = 1;
    }

    for (int i = 0; i < m_rows; ++i) {
        const QString n = QString::number(i + 1);
        auto *xl = new QLabel(QStringLiteral("Tн%1:").arg(n), this);
        auto *yl = new QLabel(QStringLiteral("To%1:").arg(n), this);
        // Ranges depend on the point's index, so each row can have different limits.
        QSmartSpinBox *x = pointSpin(minX(i), maxX(i));
        QSmartSpinBox *y = pointSpin(minY(i), maxY(i));
        m_layout->addWidget(xl, top + i, xLabelColumn);
        m_layout->addWidget(x, top + i, xLabelColumn + 1);
        m_layout->addWidget(yl, top + i, yLabelColumn);
        m_layout->addWidget(y, top + i, yLabelColumn + 1);
        m_xLabels << xl;
        m_xSpins << x;
        m_yLabels << yl;
        m_ySpins << y;
        if (heat) {
            auto *zl = new QLabel(QStringLiteral("To%1:").arg(n), this);
            QSmartSpinBox *z = pointSpin(minY(i), maxY(i));
            m_layout->addWidget(zl, top + i, zLabelColumn);
            m_layout->addWidget(z, top + i, zLabelColumn + 1);
            m_zLabels << zl;
            m_zSpins << z;
        }
    }
    // The second chart of model 10 firmware 2 sits below its two point rows, top and top+1, with a
    // caption on top+2 and points on top+3 and top+4.
    if (heat && model10v2()) {
        m_layout->addWidget(new QLabel(QStringLiteral("График То:"), this), top + 2, xLabelColumn, 1, 2);
        for (int i = 0; i < 2; ++i) {
            const QString n = QString::number(i + 1);
            auto *xl = new QLabel(QStringLiteral("Tн%1:").arg(n), this);
            auto *yl = new QLabel(QStringLiteral("To%1:").arg(n), this);
            QSmartSpinBox *x = pointSpin(minX(i), maxX(i));
            QSmartSpinBox *y = pointSpin(minY(i), maxY(i));
            m_layout->addWidget(xl, top + 3 + i, xLabelColumn);
            m_layout->addWidget(x, top + 3 + i, xLabelColumn + 1);
            m_layout->addWidget(yl, top + 3 + i, yLabelColumn);
            m_layout->addWidget(y, top + 3 + i, yLabelColumn + 1);
            m_x2Labels << xl;
            m_x2Spins << x;
            m_y2Labels << yl;
            m_y2Spins << y;
        }
    }
    // The rows keep their height; what is left goes below them.
    const int rows = m_layout->rowCount();
    // The stretch row is the one after the last used row, so the editors stay packed at the top.
    m_layout->setRowStretch(rows, 1);

    // These spin boxes are not created by pointSpin, so they are tracked here.
    for (QSmartSpinBox *s : {m_pointsSpin, m_correctionTimeSpin, m_supplyTempSpin, m_correctionPeriodSpin}) {
        if (s)
            track(s);
    }

    m_plot = new StatePlot(this, GraphType::none());
    m_plot->setMinimumSize(400, 300);
    m_plot->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_plot->selectionMode = PlotWidget::NoSelection;
    // The plot spans every row including the stretch row.
    m_layout->addWidget(m_plot, 0, plotColumn, rows + 1, 1);

    // The first drawing uses the spin boxes' initial values; loadFrom redraws once data is read.
    updatePlot();
    setLayout(m_layout);

    if (heat) {
        for (QSmartSpinBox *s : {m_pointsSpin, m_correctionTimeSpin}) {
            if (!s)
                continue;
            // The points and correction-time boxes also go through onSpinChanged, which marks the
            // group modified and redraws; the points box also updates the X limits there.
            connect(s, SIGNAL(valueChanged(int)), this, SLOT(enableControls()));
            connect(s, SIGNAL(valueChanged(int)), this, SLOT(onSpinChanged()));
        }
        // A type change re-enables editors, redraws and marks the group modified.
        connect(m_typeCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(enableControls()));
        connect(m_typeCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(updatePlot()));
        connect(m_typeCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(setModified()));
        for (QSmartSpinBox *s : {m_supplyTempSpin, m_correctionPeriodSpin}) {
            if (s)
                connect(s, SIGNAL(valueChanged(int)), this, SLOT(setModified()));
        }
    }
}

QSmartSpinBox *TempChartGB::pointSpin(int lo, int hi)
{
    auto *s = new QSmartSpinBox(this, lo, hi);
    s->setSuffix(degrees());
    // A point change redraws, marks the group modified and keeps the points in order.
    connect(s, SIGNAL(valueChanged(int)), this, SLOT(onSpinChanged()));
    track(s);
    return s;
}

void TempChartGB::track(QSmartSpinBox *s)
{
    // Any change, including a setValue during loading, drops the kept raw value. For that reason
    // loadFrom fills m_read only after all its setValue calls.
    connect(s, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, s] { m_read.remove(s); });
}

void TempChartGB::keepRead(QSmartSpinBox *s, int raw)
{
    // A value is kept only when the box shows something else, i.e. it clamped it. For example, 130
    // read into a 1..99 box shows 99 and keeps 130.
    if (s && s->value() != raw)
        m_read.insert(s, raw);
}

qint16 TempChartGB::valueOf(const QSmartSpinBox *s) const
{
    // A kept raw value wins over the shown one; either is truncated to qint16.
    return qint16(m_read.value(s, s->value()));
}

bool TempChartGB::heating() const
{
    return m_kind == LoopKind::Heating;
}

bool TempChartGB::model10v2() const
{
    return m_info.model == 10 && m_info.firmware == 2;
}

int TempChartGB::chartType() const
{
    // Non-heating loops have no combo and report 0.
    if (!m_typeCombo)
        return 0;
    if (m_typeCombo->currentIndex() >= 0)
        return m_typeCombo->currentData().toInt();
    // With no item chosen this is m_deviceType, non-zero only when the device's type is not
    // offered.
    return m_deviceType;
}

bool TempChartGB::isFixedChartType() const
{
    return m_typeCombo && chartType() == 5;
}

bool TempChartGB::isCorrectionChart() const
{
    return heating() && chartType() == 4;
}

int TempChartGB::usablePointsCount() const
{
    if (m_kind == LoopKind::Ventilation)
        return 3;
    if (m_info.model == 10)
        return 2;
    // Only heating loops of other models reach this point, and they have the points box; if it is
    // missing, every row counts.
    if (!GEH_CHECK(m_pointsSpin))
        return m_rows;
    return m_pointsSpin->value();
}

namespace {

bool ventIndex(int i)
{
    // Indexes of 3 and more are reported and give false, so the callers fall back to the range of
    // points 0 and 1.
    return GEH_CHECK(i < 3);
}

bool is110or210(const DevInfo &info)
{
    return info.isTavro() && (info.model == 110 || info.model == 210);
}

} // namespace

int TempChartGB::minX(int i) const
{
    // Ventilation: points 0 and 1 run from -40 to -1, and point 2 from 0 to 40.
    if (m_kind == LoopKind::Ventilation)
        return ventIndex(i) && i == 2 ? 0 : -40;
    if (m_info.model == 10)
        return i == 0 ? -40 : 0;
    // For example, for a heating loop that is neither model 10 nor 110/210: point 0 runs from -50
    // to -10, points 1 to 6 from -50 to 10, and point 7 from 0 to 10.
    return i < 7 ? -50 : 0;
}

int TempChartGB::maxX(int i) const
{
    if (m_kind == LoopKind::Ventilation)
        return ventIndex(i) && i == 2 ? 40 : -1;
    if (m_info.model == 10)
        return i == 0 ? -10 : 10;
    if (is110or210(m_info))
        return m_info.firmware < 5 ? 10 : 20;
    return i == 0 ? -10 : 10;
}

int TempChartGB::minY(int i) const
{
    if (m_kind == LoopKind::Ventilation)
        return 5;
    if (m_info.model == 10)
        return i == 0 ? 50 : 30;
    if (is110or210(m_info))
        return 30;
    // Model 20 allows targets down to 1; the other models start at 30.
    return m_info.model == 20 ? 1 : 30;
}

int TempChartGB::maxY(int i) const
{
    if (m_kind == LoopKind::Ventilation)
        return 99;
    if (m_info.model == 10)
        return i == 0 ? 120 : 60;
    if (is110or210(m_info))
        return 150;
    return m_info.model == 20 ? 120 : 150;
}

void TempChartGB::updateXLimits()
{
    if (!heating()) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("loop.isHeat()"));
        return;
    }
    // Only the last usable point may reach 0. For example, with 4 points, spin 3 gets minimum 0
    // and spins 0 to 2 get minX.
    const int n = qMin(usablePointsCount(), m_rows);
    for (int i = 0; i < n; ++i)
        m_xSpins[i]->setMinimum(i == n - 1 ? 0 : minX(i));
}

void TempChartGB::updatePointLabels()
{
    // Type 3 labels the targets with "о", every other type with "с", giving for example "Tс1:".
    const QString letter = chartType() == 3 ? QStringLiteral("о") : QStringLiteral("с");
    for (int i = 0; i < m_yLabels.size(); ++i)
        m_yLabels[i]->setText(QStringLiteral("T%1%2:").arg(letter).arg(i + 1));
}

void TempChartGB::enableControls()
{
    const int type = chartType();
    const bool vent = m_kind == LoopKind::Ventilation;
    const int used = usablePointsCount();
    for (int i = 0; i < m_rows; ++i) {
        // Rows past the usable count stay visible but disabled.
        const bool on = i < used;
        m_xSpins[i]->setEnabled(on);
        m_xLabels[i]->setEnabled(on);
        m_ySpins[i]->setEnabled(on);
        m_yLabels[i]->setEnabled(on);
        // A heating chart of type 5 hides the target column; ventilation always shows it.
        const bool yShown = vent || type != 5;
        m_ySpins[i]->setVisible(yShown);
        m_yLabels[i]->setVisible(yShown);
        if (i < m_zSpins.size()) {
            // The third column is shown for type 5, and for type 4 except on model 10, which uses
            // the second chart instead.
            const bool zShown = type == 5 || (type == 4 && m_info.model != 10);
            m_zSpins[i]->setEnabled(on);
            m_zLabels[i]->setEnabled(on);
            m_zSpins[i]->setVisible(zShown);
            m_zLabels[i]->setVisible(zShown);
        }
    }
    // The second chart and the correction time apply only to type 4.
    if (heating() && model10v2()) {
        for (int i = 0; i < m_x2Spins.size(); ++i) {
            for (QWidget *w : {static_cast<QWidget *>(m_x2Spins[i]), static_cast<QWidget *>(m_y2Spins[i]),
                               static_cast<QWidget *>(m_x2Labels[i]), static_cast<QWidget *>(m_y2Labels[i])})
                w->setEnabled(type == 4);
        }
        if (m_correctionTimeSpin)
            m_correctionTimeSpin->setEnabled(type == 4);
    }
    if (m_supplyTempSpin)
        m_supplyTempSpin->setEnabled(type == 5);
    if (m_correctionPeriodSpin)
        m_correctionPeriodSpin->setEnabled(type == 5);
    if (heating()) {
        updatePointLabels();
        // The note shows only while no item is chosen and a device type was recorded as not
        // offered.
        const bool unoffered = m_typeCombo->currentIndex() < 0 && m_deviceType != 0;
        if (unoffered) {
            m_unofferedNote->setText(QStringLiteral("Тип графика в приборе (%1) здесь не предлагается; "
                                                    "он сохранится, пока вы не выберете другой")
                                         .arg(typeText(m_deviceType)));
        }
        m_unofferedNote->setVisible(unoffered);
    }
}

void TempChartGB::onSpinChanged()
{
    emit modified();
    updatePlot();
    QObject *s = sender();
    if (!s)
        return;
    // The points box changes no neighbours; it only moves the X limits.
    if (s == m_pointsSpin) {
        if (heating())
            updateXLimits();
        return;
    }
    // While loading, points are set one by one, and ordering them then would alter values just
    // read.
    if (m_loading)
        return;
    // Outdoor temperatures never fall from one point to the next: a point
    // moved past its neighbour takes the neighbour along.
    for (const QList<QSmartSpinBox *> *spins : {&m_xSpins, &m_x2Spins}) {
        // Finds which list the sender belongs to. For example, if point 2 is set to 5 while point
        // 1 holds 8, point 1 becomes 5; that setValue re-enters here and carries the change
        // further down.
        const int i = spins->indexOf(static_cast<QSmartSpinBox *>(s));
        if (i < 0)
            continue;
        const int v = spins->at(i)->value();
        if (i > 0 && spins->at(i - 1)->value() > v)
            spins->at(i - 1)->setValue(v);
        if (i < spins->size() - 1 && spins->at(i + 1)->value() < v)
            spins->at(i + 1)->setValue(v);
    }
}

void TempChartGB::updatePlot()
{
    const int type = chartType();
    const bool vent = m_kind == LoopKind::Ventilation;
    // Only usable points are drawn.
    const int n = qMin(usablePointsCount(), m_rows);
    QVector<double> x, y, z, x2, y2;
    for (int i = 0; i < n; ++i) {
        x << m_xSpins[i]->value();
        y << m_ySpins[i]->value();
        if (i < m_zSpins.size())
            z << m_zSpins[i]->value();
    }
    for (int i = 0; i < m_x2Spins.size(); ++i) {
        x2 << m_x2Spins[i]->value();
        y2 << m_y2Spins[i]->value();
    }
    m_plot->clearGraphs();
    auto addGraph = [this](const QVector<double> &keys, const QVector<double> &values, const QColor &color) {
        QCPGraph *g = m_plot->addGraph();
        g->setPen(QPen(color));
        g->setLineStyle(QCPGraph::lsLine);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, color, color, 5));
        g->setData(keys, values, true);
    };
    // Type 5 has no main curve.
    if (type != 5)
        addGraph(x, y, vent ? Qt::blue : Qt::red);
    // The second curve comes from the model 10 firmware 2 return chart, or otherwise from the
    // third column.
    if ((heating() && type == 4) || type == 5) {
        if (heating() && model10v2())
            addGraph(x2, y2, Qt::blue);
        else
            addGraph(x, z, Qt::blue);
    }
    // The X axis runs from the first point's minimum to the last row's maximum, or point 2's for
    // ventilation.
    m_plot->xAxis->setRange(minX(0), maxX(vent ? 2 : m_rows - 1));
    m_plot->yAxis->setRange(0, maxY(0));
    for (QCPAxis *a : {m_plot->xAxis, m_plot->yAxis}) {
        // A fresh ticker is set on every redraw, so both axes always use ten sub-divisions.
        a->setTicker(QSharedPointer<QCPAxisTicker>(new TenthsTicker));
        a->grid()->setSubGridVisible(true);
    }
    m_plot->axisRect()->setupFullAxesBox(true);
    // A queued replot merges the many calls made while several spin boxes change.
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void TempChartGB::loadFrom(const ParamsGroup *params)
{
    // The group is assumed to be a PGParams.
    const auto *p = static_cast<const ds::PGParams *>(params);
    const ds::TemperatureChart &c = p->m_chart;
    m_loading = true;
    if (heating()) {
        const int type = c.mode();
        // The read type is recorded only when the combo lacks it. chartType falls back to it only
        // while the combo has no item chosen.
        m_deviceType = m_typeCombo->findData(type) < 0 ? type : 0;
        m_typeCombo->setCurrentData(type);
        if (m_pointsSpin) {
            // The count is set first so that updateXLimits gives the x spins their final minimums
            // before their values arrive.
            m_pointsSpin->setValue(c.m_pointCount);
            updateXLimits();
        }
        if (m_correctionTimeSpin)
            m_correctionTimeSpin->setValue(c.m_correctionPeriod);
        if (m_correctionPeriodSpin)
            m_correctionPeriodSpin->setValue(c.m_tpTzPeriod);
        if (m_supplyTempSpin)
            m_supplyTempSpin->setValue(c.m_tz);
    }
    // Every row is loaded, including those past the point count.
    for (int i = 0; i < m_rows; ++i) {
        m_xSpins[i]->setValue(c.x(i));
        m_ySpins[i]->setValue(c.y(i));
        if (i < m_zSpins.size())
            m_zSpins[i]->setValue(c.z(i));
    }
    if (heating() && model10v2()) {
        m_x2Spins[0]->setValue(c.m_returnTn1);
        m_x2Spins[1]->setValue(c.m_returnTn2);
        m_y2Spins[0]->setValue(c.m_returnTo1);
        m_y2Spins[1]->setValue(c.m_returnTo2);
    }
    m_loading = false;
    // Clearing after all setValue calls drops raw values from an earlier load; the keepRead calls
    // below then record fresh ones.
    m_read.clear();
    if (heating()) {
        keepRead(m_pointsSpin, c.m_pointCount);
        keepRead(m_correctionTimeSpin, c.m_correctionPeriod);
        keepRead(m_correctionPeriodSpin, c.m_tpTzPeriod);
        keepRead(m_supplyTempSpin, c.m_tz);
    }
    for (int i = 0; i < m_rows; ++i) {
        keepRead(m_xSpins[i], c.x(i));
        keepRead(m_ySpins[i], c.y(i));
        if (i < m_zSpins.size())
            keepRead(m_zSpins[i], c.z(i));
    }
    if (heating() && model10v2()) {
        keepRead(m_x2Spins[0], c.m_returnTn1);
        keepRead(m_x2Spins[1], c.m_returnTn2);
        keepRead(m_y2Spins[0], c.m_returnTo1);
        keepRead(m_y2Spins[1], c.m_returnTo2);
    }
    // Editors and plot are refreshed once here, since the ordering and redraw steps were skipped
    // or partial during loading.
    enableControls();
    updatePlot();
}

bool TempChartGB::applyTo(ParamsGroup *params)
{
    auto *p = static_cast<ds::PGParams *>(params);
    // A copy of the stored chart, so fields not edited here keep their read values when it is
    // written back.
    ds::TemperatureChart c = p->m_chart;
    if (heating()) {
        // No item chosen: the device's own type, which the combo does not
        // offer, stays as read.
        if (m_typeCombo->currentIndex() >= 0) {
            const int type = m_typeCombo->currentData().toInt();
            // Type 4 sets m_returnCorrection and m_limitTo to 255 and clears both mode fields.
            // Other types clear those two and set one mode field, for example type 3 writes 0, 0,
            // 255 and 0.
            if (type == 4) {
                p->m_returnCorrection = 255;
                c.m_limitTo = 255;
                c.m_chartType = 0;
                c.m_tpTzMode = 0;
            } else {
                p->m_returnCorrection = 0;
                c.m_limitTo = 0;
                c.m_chartType = type == 3 ? 255 : 0;
                c.m_tpTzMode = type == 5 ? 255 : 0;
            }
        }
        if (m_pointsSpin)
            c.m_pointCount = valueOf(m_pointsSpin);
        if (m_correctionTimeSpin)
            c.m_correctionPeriod = valueOf(m_correctionTimeSpin);
        if (m_correctionPeriodSpin)
            c.m_tpTzPeriod = valueOf(m_correctionPeriodSpin);
        if (m_supplyTempSpin)
            c.m_tz = valueOf(m_supplyTempSpin);
    }
    // Every row is written, including those past the point count.
    for (int i = 0; i < m_rows; ++i) {
        c.setX(i, valueOf(m_xSpins[i]));
        c.setY(i, valueOf(m_ySpins[i]));
        if (i < m_zSpins.size())
            c.setZ(i, valueOf(m_zSpins[i]));
    }
    if (heating() && model10v2()) {
        c.m_returnTn1 = valueOf(m_x2Spins[0]);
        c.m_returnTn2 = valueOf(m_x2Spins[1]);
        c.m_returnTo1 = valueOf(m_y2Spins[0]);
        c.m_returnTo2 = valueOf(m_y2Spins[1]);
    }
    p->m_chart = c;
    // Always reports success.
    return true;
}
