#ifndef TAVROPLUS_PAGES_TEMPCHARTGB_H
#define TAVROPLUS_PAGES_TEMPCHARTGB_H

#include "tavroplus/pages/basegb.h"

#include "tavrocommon/device/devinfo.h"

#include <QHash>
#include <QList>

class QGridLayout;
class QLabel;
class QSmartComboBox;
class QSmartSpinBox;
class StatePlot;

// "Температурный график": the outdoor-temperature chart of a heating loop
// (its type, points, correction settings) or the three-point chart of a
// ventilation loop, with a preview drawn as the points are edited.
class TempChartGB : public BaseGB {
    Q_OBJECT
public:
    TempChartGB(const DevInfo &info, int loopNo, QWidget *parent);

    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    // The chart type that the editors follow: the chosen item, or, while
    // none is chosen, the type read from the device (2 before any read).
    int chartType() const;
    bool isFixedChartType() const;
    bool isCorrectionChart() const;
    int usablePointsCount() const;
    int rowCount() const { return m_rows; }

    int minX(int i) const;
    int maxX(int i) const;
    int minY(int i) const;
    int maxY(int i) const;
    void updateXLimits();
    void updatePointLabels();

    QSmartComboBox *typeCombo() const { return m_typeCombo; }
    QSmartSpinBox *pointsSpin() const { return m_pointsSpin; }
    QSmartSpinBox *correctionTimeSpin() const { return m_correctionTimeSpin; }
    QSmartSpinBox *correctionPeriodSpin() const { return m_correctionPeriodSpin; }
    QSmartSpinBox *supplyTempSpin() const { return m_supplyTempSpin; }
    QList<QSmartSpinBox *> xSpins() const { return m_xSpins; }
    QList<QSmartSpinBox *> ySpins() const { return m_ySpins; }
    QList<QSmartSpinBox *> zSpins() const { return m_zSpins; }
    QList<QSmartSpinBox *> x2Spins() const { return m_x2Spins; }
    QList<QSmartSpinBox *> y2Spins() const { return m_y2Spins; }
    QList<QLabel *> yLabels() const { return m_yLabels; }
    QLabel *unofferedNote() const { return m_unofferedNote; }
    StatePlot *plot() const { return m_plot; }

public slots:
    void enableControls();
    void onSpinChanged();
    void updatePlot();

private:
    bool heating() const;
    bool model10v2() const;
    QSmartSpinBox *pointSpin(int lo, int hi);
    // A spin box that keeps the value read while it is not edited.
    void track(QSmartSpinBox *s);
    void keepRead(QSmartSpinBox *s, int raw);
    qint16 valueOf(const QSmartSpinBox *s) const;

    int m_kind;
    DevInfo m_info;
    int m_rows;
    // Type read from the device that the combo does not offer; 0 when none.
    int m_deviceType = 0;
    bool m_loading = false;
    // Values read outside a spin box's range, which shows them clamped:
    // written back as read unless the spin box changes.
    QHash<const QSmartSpinBox *, int> m_read;
    QSmartComboBox *m_typeCombo = nullptr;
    QSmartSpinBox *m_pointsSpin = nullptr;
    QSmartSpinBox *m_correctionTimeSpin = nullptr;
    QSmartSpinBox *m_correctionPeriodSpin = nullptr;
    QSmartSpinBox *m_supplyTempSpin = nullptr;
    QLabel *m_unofferedNote = nullptr;
    QList<QSmartSpinBox *> m_xSpins, m_ySpins, m_zSpins, m_x2Spins, m_y2Spins;
    QList<QLabel *> m_xLabels, m_yLabels, m_zLabels, m_x2Labels, m_y2Labels;
    QGridLayout *m_layout;
    StatePlot *m_plot;
};

#endif
