#ifndef TAVROARC_MDICHILD_H
#define TAVROARC_MDICHILD_H

#include "tavrocommon/statelog/statelog.h"

#include <QMdiSubWindow>
#include <QSet>
#include <qcustomplot.h>

class StatePlot;

namespace arc {

// One archive document of the viewer: a state log of the archive kind shown
// as a chart of one kind at a time (temperatures, pressures, failure list),
// with its file, device, export and print operations.
class MdiChild : public QMdiSubWindow {
    Q_OBJECT
public:
    MdiChild();
    ~MdiChild() override;

    QSize sizeHint() const override;

    // The archive file's extension, without the dot.
    static QString fileExtension();
    // "<application name> (*.tarc2)".
    static QString fileFilter();

    const StateLog &log() const { return m_log; }
    StatePlot *plot() const { return m_plot; }
    const GraphType &graphType() const;
    QString currentFile() const { return m_curFile; }
    bool isUntitled() const { return m_isUntitled; }
    QString shownName() const;

    void setRectSelectionMode();
    void setDragSelectionMode();
    bool isRectMode() const;
    void setGraphType(const GraphType &type);
    bool hasGraphType(const GraphType &type) const;
    void editCurves();
    void normalize();
    void setLegendPosition(bool visible, Qt::Alignment alignment);
    void refreshPlot();
    void showAllCurves();
    const QSet<int> &shownTemperatures() const { return m_shownTemperatures; }
    const QSet<int> &shownPressures() const { return m_shownPressures; }

    void createEmpty();
    bool readFile(const QString &path);
    bool writeFile(const QString &path);
    bool save();
    bool saveAs();
    bool askSaveChanges();
    bool downloadFromDevice();
    void showArchiveInfo();
    bool saveAsImage();
    bool printPlot();

public slots:
    void setLineStyle();
    // Renames a title element of the chart (the chart is built without one).
    void titleDoubleClick(QMouseEvent *event, QCPTextElement *title);
    void axisLabelDoubleClick(QCPAxis *axis, QCPAxis::SelectablePart part);
    void legendDoubleClick(QCPLegend *legend, QCPAbstractLegendItem *item);
    void selectionChanged();
    void mousePress();
    void mouseWheel();
    void removeSelectedGraph();
    void removeAllGraphs();
    void contextMenuRequest(QPoint pos);
    void moveLegend();
    void graphClicked(QCPAbstractPlottable *plottable);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    // Every title element the chart holds reports its double clicks here;
    // run before each redraw, so that a title added later is connected too.
    void connectTitles();
    void titleElementDoubleClicked(QMouseEvent *event);

private:
    void createPlot();
    void rememberFile(const QString &path);
    Qt::Orientations activeOrientations() const;
    // The point markers by density, without redrawing.
    void updateLineStyle();

    StatePlot *m_plot = nullptr;
    // Set while refreshPlot rebuilds the chart, which it then draws once.
    bool m_refreshing = false;
    QString m_curFile;
    bool m_isUntitled = true;
    StateLog m_log;
    QSet<int> m_shownTemperatures;
    QSet<int> m_shownPressures;

    static int s_untitledCounter;
};

} // namespace arc

#endif
