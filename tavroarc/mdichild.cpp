/*
 * Shows one archive state log as a chart in an MDI sub-window, and handles its file, device, image
 * and print operations. Loading a file or downloading from a device fills m_log, then
 * showAllCurves picks the channels and refreshPlot rebuilds the StatePlot. During the rebuild
 * m_refreshing is set, so the chart is drawn only once at the end. Every later x range change goes
 * to setLineStyle, which turns the point markers on or off by how dense the points are. Selection,
 * drag and wheel handlers keep each pair of axes acting as one. Closing asks to save a modified
 * log.
 */
#include "tavroarc/mdichild.h"

#include "tavroarc/curvesdlg.h"
#include "tavroarc/devicechooser.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"
#include "guiTools/modalboxes.h"
#include "tavrocommon/chart/stateplot.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/graphtype.h"
#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/device/qdevice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QPrinter>
#include <QScopedValueRollback>

#include <limits>
#include <memory>

namespace arc {

namespace {

// Shows the wait cursor while it lives.
class WaitCursor {
public:
    // Each construction pushes one override cursor and each destruction pops it. Copying is
    // deleted so that every push is popped exactly once.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Tick label formats for a date-time x axis, with the time above the date. mouseWheel uses the
// seconds format when the visible span is under 120 seconds.
const char kDateTimeWithSeconds[] = "h:mm:ss\nd MMM";
const char kDateTimeMinutes[] = "h:mm\nd MMM";

} // namespace

// Shared by all windows and never reset: the first untitled window gets 1 and each createEmpty
// call takes the next number.
int MdiChild::s_untitledCounter = 1;

MdiChild::MdiChild() : QMdiSubWindow(nullptr), m_log(StateLog::Archive)
{
    // The window deletes itself once a close is accepted; closeEvent ignores the close to keep it
    // alive.
    setAttribute(Qt::WA_DeleteOnClose);
    m_isUntitled = true;
    // Must run before the legend call below. createPlot asserts that no plot exists yet, so it
    // runs only once per window.
    createPlot();
    m_plot->legend->setVisible(true);
    setRectSelectionMode();
}

MdiChild::~MdiChild()
{
    debugOut(QStringLiteral("MdiChild::~MdiChild()"));
}

QSize MdiChild::sizeHint() const
{
    return QSize(600, 380);
}

QString MdiChild::fileExtension()
{
    return QStringLiteral("tarc2");
}

QString MdiChild::fileFilter()
{
    return QStringLiteral("%1 (*.%2)").arg(QCoreApplication::applicationName(), fileExtension());
}

const GraphType &MdiChild::graphType() const
{
    return m_plot->graphType;
}

void MdiChild::createPlot()
{
    GEH_ASSERT(!m_plot);
    // A new chart starts with the temperatures graph type.
    m_plot = new StatePlot(this, GraphType::temperatures());
    setWidget(m_plot);
    m_plot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_plot, &QCustomPlot::selectionChangedByUser, this, &MdiChild::selectionChanged);
    connect(m_plot, &QCustomPlot::mousePress, this, &MdiChild::mousePress);
    connect(m_plot, &QCustomPlot::mouseWheel, this, &MdiChild::mouseWheel);
    // The secondary axes copy every range of the primary ones, so zooming and dragging move both
    // pairs.
    connect(m_plot->xAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), m_plot->xAxis2,
            QOverload<const QCPRange &>::of(&QCPAxis::setRange));
    connect(m_plot->yAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), m_plot->yAxis2,
            QOverload<const QCPRange &>::of(&QCPAxis::setRange));
    // Every x range change recomputes the markers; setLineStyle does nothing while refreshPlot is
    // rebuilding.
    connect(m_plot->xAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), this, &MdiChild::setLineStyle);
    // Runs before every redraw, so title elements added after construction are also connected.
    connect(m_plot, &QCustomPlot::beforeReplot, this, &MdiChild::connectTitles);
    connect(m_plot, &QCustomPlot::axisDoubleClick, this,
            [this](QCPAxis *axis, QCPAxis::SelectablePart part, QMouseEvent *) { axisLabelDoubleClick(axis, part); });
    connect(m_plot, &QCustomPlot::legendDoubleClick, this,
            [this](QCPLegend *legend, QCPAbstractLegendItem *item, QMouseEvent *) { legendDoubleClick(legend, item); });
    connect(m_plot, &QCustomPlot::plottableClick, this,
            [this](QCPAbstractPlottable *p, int, QMouseEvent *) { graphClicked(p); });
    // Fires only because the context menu policy was set to custom above.
    connect(m_plot, &QWidget::customContextMenuRequested, this, &MdiChild::contextMenuRequest);
}

// ---- Chart view ----

void MdiChild::setRectSelectionMode()
{
    if (!GEH_CHECK(m_plot))
        return;
    // Only wheel zoom is left to the library; left-button drags are handled by PlotWidget as a
    // zoom rectangle instead of moving the range.
    m_plot->selectionMode = PlotWidget::ZoomSelection;
    m_plot->setInteractions(QCP::iRangeZoom);
}

void MdiChild::setDragSelectionMode()
{
    if (!GEH_CHECK(m_plot))
        return;
    // Enables range dragging and the selections that selectionChanged and activeOrientations rely
    // on.
    m_plot->selectionMode = PlotWidget::DragSelection;
    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables | QCP::iSelectAxes
                            | QCP::iSelectLegend);
}

bool MdiChild::isRectMode() const
{
    return m_plot && m_plot->selectionMode == PlotWidget::ZoomSelection;
}

void MdiChild::setGraphType(const GraphType &type)
{
    // An unchanged type returns at once, without a rebuild.
    if (type == m_plot->graphType)
        return;
    // The failures view needs an extended archive; otherwise the request is ignored and the type
    // stays as it was.
    if (type.id == GraphType::Failures && !m_log.header().extendedArchive)
        return;
    m_plot->graphType = type;
    // With an empty log the type is only stored, and the next refreshPlot builds with it.
    if (m_log.dataLength() > 0)
        refreshPlot();
}

bool MdiChild::hasGraphType(const GraphType &type) const
{
    const GraphType copy = type;
    return m_log.devInfo().hasGraphType(copy);
}

void MdiChild::editCurves()
{
    // Any type other than temperatures edits the pressure channel set. set refers to the member,
    // so an accepted dialog replaces the member set, and a cancel leaves it unchanged.
    const bool temperatures = m_plot->graphType.id == GraphType::Temperatures;
    QSet<int> &set = temperatures ? m_shownTemperatures : m_shownPressures;
    CurvesDlg dlg(m_log, temperatures, set);
    if (dlg.exec() != QDialog::Accepted)
        return;
    set = dlg.checked();
    refreshPlot();
}

void MdiChild::normalize()
{
    // Sets x to the log's full time span and y to the value bounds of the current graph type. The
    // replot is skipped during refreshPlot, which draws once at its end.
    if (!GEH_CHECK(m_log.dataLength() > 0))
        return;
    m_plot->xAxis->setRange(m_log.startTime_t(), m_log.finishTime_t(0));
    double lo = 0, hi = 0;
    m_log.valueBounds(m_plot->graphType, &lo, &hi);
    m_plot->yAxis->setRange(lo, hi);
    if (!m_refreshing)
        m_plot->replot();
}

void MdiChild::refreshPlot()
{
    // For any other type (failures) channels stays null when it is passed to build.
    const QSet<int> *channels = nullptr;
    if (m_plot->graphType.id == GraphType::Temperatures)
        channels = &m_shownTemperatures;
    else if (m_plot->graphType.id == GraphType::Pressures)
        channels = &m_shownPressures;
    // One drawing for the whole rebuild: every graph added, the ranges set
    // and every range change on the way (which sets the markers) would
    // otherwise each draw all the curves again.
    {
        // The rollback restores the previous value when the block ends. This keeps the flag set
        // through build, normalize and updateLineStyle, and clears it before the single draw.
        QScopedValueRollback<bool> hold(m_refreshing, true);
        m_plot->build(&m_log, channels, 0, false);
        normalize();
        updateLineStyle();
    }
    // A hidden window does not draw now; it draws when it is first shown.
    m_plot->replotWhenSeen();
}

void MdiChild::showAllCurves()
{
    // Adds temperature channels 0 to 5 and pressure channels 0 to 1 to whatever is already shown,
    // and removes none. It does not redraw; callers follow it with refreshPlot.
    for (int i = 0; i < 6; ++i)
        m_shownTemperatures.insert(i);
    for (int i = 0; i < 2; ++i)
        m_shownPressures.insert(i);
}

void MdiChild::setLegendPosition(bool visible, Qt::Alignment alignment)
{
    m_plot->legend->setVisible(visible);
    // The alignment is applied to inset 0 of the axis rect only when the legend is shown.
    if (visible)
        m_plot->axisRect()->insetLayout()->setInsetAlignment(0, alignment);
    m_plot->replot();
}

void MdiChild::setLineStyle()
{
    // refreshPlot calls updateLineStyle itself once the ranges are final, so range changes during
    // a rebuild are skipped.
    if (m_refreshing)
        return;
    updateLineStyle();
    m_plot->replot();
}

void MdiChild::updateLineStyle()
{
    const QCPRange range = m_plot->xAxis->range();
    const double span = range.size();
    // qMax guards against a zero width before the widget is laid out. For example, 3600 seconds
    // shown on 600 pixels gives 6 seconds per pixel.
    const double secondsPerPixel = span / qMax(1, m_plot->width());
    // The smallest step between neighbouring points inside the range. The
    // log is in time order (point 0 the oldest): the first point inside is
    // found by halving, and the walk stops at the first point past the end.
    double smallest = span;
    const int n = m_log.dataLength();
    auto timeOf = [this](int i) { return double(m_log.point(i).time.toTime_t()); };
    // Once the step is below six pixels the curves get no marks, whatever
    // else the range holds.
    const double fewPixels = 6 * secondsPerPixel;
    int first = 0;
    // Lower-bound search for the first point whose time is at least range.lower, or n if there is
    // none. With times 0, 60, 120, 180 and lower 90, it ends at index 2.
    for (int last = n; first < last;) {
        const int mid = first + (last - first) / 2;
        if (timeOf(mid) < range.lower)
            first = mid + 1;
        else
            last = mid;
    }
    if (first < n) {
        double previous = timeOf(first);
        // Stops at the first point after range.upper, or as soon as one step is under the
        // threshold, because the result cannot change after that. This keeps long logs cheap to
        // scan.
        for (int i = first + 1; i < n && previous <= range.upper; ++i) {
            const double t = timeOf(i);
            if (t > range.upper)
                break;
            smallest = qMin(smallest, t - previous);
            previous = t;
            if (fewPixels > smallest)
                break;
        }
    }
    // Failure charts keep the markers they were built with.
    if (m_plot->graphType.id != GraphType::Failures) {
        // When fewer than two points lie inside the range, smallest stays equal to the span, so
        // discs are shown unless the widget is under 6 pixels wide.
        const QCPScatterStyle style = fewPixels > smallest
                                          ? QCPScatterStyle(QCPScatterStyle::ssNone, 6)
                                          : QCPScatterStyle(QCPScatterStyle::ssDisc, 5);
        for (int g = 0; g < m_plot->graphCount(); ++g)
            m_plot->graph(g)->setScatterStyle(style);
    }
}

void MdiChild::connectTitles()
{
    // The recursive element list reaches titles nested in sub-layouts. UniqueConnection stops
    // repeated runs from adding duplicate connections.
    for (QCPLayoutElement *e : m_plot->plotLayout()->elements(true)) {
        if (auto *title = qobject_cast<QCPTextElement *>(e))
            connect(title, &QCPTextElement::doubleClicked, this, &MdiChild::titleElementDoubleClicked,
                    Qt::UniqueConnection);
    }
}

void MdiChild::titleElementDoubleClicked(QMouseEvent *event)
{
    // Only the QCPTextElement that emitted the signal is handled; a direct call, which has no such
    // sender, does nothing.
    if (auto *title = qobject_cast<QCPTextElement *>(sender()))
        titleDoubleClick(event, title);
}

void MdiChild::titleDoubleClick(QMouseEvent *event, QCPTextElement *title)
{
    (void)event;
    if (!title)
        return;
    QString text;
    // A cancelled dialog leaves the title unchanged and causes no redraw.
    if (!ModalBoxes::getText(this, tr("График"), tr("Наименование:"), title->text(), &text))
        return;
    title->setText(text);
    m_plot->replot();
}

void MdiChild::axisLabelDoubleClick(QCPAxis *axis, QCPAxis::SelectablePart part)
{
    // Only a double click on the axis label renames it; clicks on the axis line or tick labels are
    // ignored.
    if (part != QCPAxis::spAxisLabel)
        return;
    QString text;
    if (ModalBoxes::getText(this, tr("График"), tr("Наименование оси:"), axis->label(), &text)) {
        axis->setLabel(text);
        m_plot->replot();
    }
}

void MdiChild::legendDoubleClick(QCPLegend *, QCPAbstractLegendItem *) {}

void MdiChild::selectionChanged()
{
    // Selecting the line or the tick labels of either x axis marks both parts on both x axes, so
    // the two axes behave as one. The y axes are treated the same way.
    const QCPAxis::SelectableParts both = QCPAxis::spAxis | QCPAxis::spTickLabels;
    if (m_plot->xAxis->selectedParts().testFlag(QCPAxis::spAxis)
        || m_plot->xAxis->selectedParts().testFlag(QCPAxis::spTickLabels)
        || m_plot->xAxis2->selectedParts().testFlag(QCPAxis::spAxis)
        || m_plot->xAxis2->selectedParts().testFlag(QCPAxis::spTickLabels)) {
        m_plot->xAxis2->setSelectedParts(both);
        m_plot->xAxis->setSelectedParts(both);
    }
    if (m_plot->yAxis->selectedParts().testFlag(QCPAxis::spAxis)
        || m_plot->yAxis->selectedParts().testFlag(QCPAxis::spTickLabels)
        || m_plot->yAxis2->selectedParts().testFlag(QCPAxis::spAxis)
        || m_plot->yAxis2->selectedParts().testFlag(QCPAxis::spTickLabels)) {
        m_plot->yAxis2->setSelectedParts(both);
        m_plot->yAxis->setSelectedParts(both);
    }
    for (int i = 0; i < m_plot->graphCount(); ++i) {
        QCPGraph *graph = m_plot->graph(i);
        QCPPlottableLegendItem *item = m_plot->legend->itemWithPlottable(graph);
        // A selected legend item and a selected graph select each other. The selection then covers
        // the whole data range, not just the clicked point.
        if ((item && item->selected()) || graph->selected()) {
            if (item)
                item->setSelected(true);
            graph->setSelection(QCPDataSelection(graph->data()->dataRange()));
        }
    }
}

// A selected x axis limits drag and zoom to horizontal, and a selected y axis to vertical; x wins
// when both are selected. Because selectionChanged adds spAxis to any selected tick labels,
// selecting the labels counts too.
Qt::Orientations MdiChild::activeOrientations() const
{
    if (m_plot->xAxis->selectedParts().testFlag(QCPAxis::spAxis))
        return m_plot->xAxis->orientation();
    if (m_plot->yAxis->selectedParts().testFlag(QCPAxis::spAxis))
        return m_plot->yAxis->orientation();
    return Qt::Horizontal | Qt::Vertical;
}

void MdiChild::mousePress()
{
    // Recomputed on every press, so a selection change applies to the next drag.
    m_plot->axisRect()->setRangeDrag(activeOrientations());
}

void MdiChild::mouseWheel()
{
    m_plot->axisRect()->setRangeZoom(activeOrientations());
    const double span = m_plot->xAxis->range().size();
    // The x axis holds seconds, so a span under 120 means less than two minutes are visible. The
    // format changes only when the axis uses a date-time ticker.
    QSharedPointer<QCPAxisTickerDateTime> ticker = m_plot->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
    if (ticker)
        ticker->setDateTimeFormat(QString::fromLatin1(span < 120 ? kDateTimeWithSeconds : kDateTimeMinutes));
}

void MdiChild::removeSelectedGraph()
{
    if (!m_plot->selectedGraphs().isEmpty()) {
        // Only the first selected graph is removed, even if several are selected.
        m_plot->removeGraph(m_plot->selectedGraphs().first());
        m_plot->replot();
    }
}

void MdiChild::removeAllGraphs()
{
    m_plot->clearGraphs();
    m_plot->replot();
}

void MdiChild::contextMenuRequest(QPoint) {}

void MdiChild::moveLegend()
{
    // The sender must be a QAction whose data holds an integer Qt::Alignment; any other data
    // changes nothing.
    QAction *a = qobject_cast<QAction *>(sender());
    if (!a)
        return;
    bool ok = false;
    const int alignment = a->data().toInt(&ok);
    if (ok) {
        m_plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::Alignment(alignment));
        m_plot->replot();
    }
}

void MdiChild::graphClicked(QCPAbstractPlottable *) {}

// ---- Files ----

void MdiChild::createEmpty()
{
    m_isUntitled = true;
    // The "[*]" placeholder is where Qt shows the modified mark in the title.
    m_curFile = tr("архив%1").arg(s_untitledCounter++);
    setWindowTitle(m_curFile + QStringLiteral("[*]"));
    debugOut(QStringLiteral("createEmpty(): fileName = ") + m_curFile);
}

void MdiChild::rememberFile(const QString &path)
{
    // Called only after a successful load or save, so the file exists and the path resolves to its
    // canonical form.
    m_curFile = QFileInfo(path).canonicalFilePath();
    m_isUntitled = false;
    setWindowModified(false);
    setWindowTitle(shownName() + QStringLiteral("[*]"));
}

QString MdiChild::shownName() const
{
    return QFileInfo(m_curFile).fileName();
}

bool MdiChild::readFile(const QString &path)
{
    // On a failed load the window's name and chart stay as they were. The wait cursor covers only
    // the chart rebuild.
    if (!m_log.loadFromFile(path))
        return false;
    WaitCursor wait;
    rememberFile(path);
    showAllCurves();
    refreshPlot();
    return true;
}

bool MdiChild::writeFile(const QString &path)
{
    WaitCursor wait;
    // On failure the name and the modified mark stay as they were; on success rememberFile clears
    // the mark.
    const bool ok = m_log.saveToFile(path);
    if (ok)
        rememberFile(path);
    return ok;
}

namespace {

// A name that the program changed after the dialog (a suffix added or
// replaced) may hit a file the dialog did not ask about: asked here.
bool mayWrite(QWidget *parent, const QString &chosen, const QString &path)
{
    // A path the dialog returned unchanged was already confirmed there, and a missing file needs
    // no question. Otherwise only the first button (yes) allows the write.
    if (path == chosen || !QFileInfo::exists(path))
        return true;
    return ModalBoxes::question(parent, MdiChild::tr("Сохранить как"),
                                MdiChild::tr("Файл \"%1\" уже существует. Заменить его?").arg(path),
                                {MdiChild::tr("Да"), MdiChild::tr("Нет")}, 1) == 0;
}

// Suffixes of image formats: a name carrying one of them gets the suffix of
// the format written instead.
bool isImageSuffix(const QString &suffix)
{
    static const QStringList known{"bmp", "png", "jpg", "jpeg", "gif", "tif", "tiff", "ico",
                                   "ppm", "pgm", "pbm", "xbm", "xpm", "webp", "svg"};
    return known.contains(suffix.toLower());
}

} // namespace

bool MdiChild::saveAs()
{
    const QString chosen = ModalBoxes::saveFileName(this, tr("Сохранить как"), m_curFile, fileFilter(), nullptr,
                                                    fileExtension());
    if (chosen.isEmpty())
        return false;
    // The open dialog lists archives by their suffix: a name that ends
    // otherwise ("Котельная_2024.03") gets it too.
    QString path = chosen;
    // The compare ignores case, so "a.TARC2" is kept as it is, while "plant.dat" becomes
    // "plant.dat.tarc2".
    if (QFileInfo(path).suffix().compare(fileExtension(), Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + fileExtension();
    if (!mayWrite(this, chosen, path))
        return false;
    return writeFile(path);
}

bool MdiChild::save()
{
    // An untitled log has no path yet and always goes through the dialog.
    return m_isUntitled ? saveAs() : writeFile(m_curFile);
}

bool MdiChild::askSaveChanges()
{
    // A true result means the window may close.
    if (!isWindowModified()) {
        debugOut(QStringLiteral("processed ok!"));
        return true;
    }
    const int answer = ModalBoxes::question(
        this, tr("Закрытие документа"), tr("Сохранить изменения в '%1'?").arg(shownName()),
        {tr("Да"), tr("Нет"), tr("Отмена")},
        {ModalBoxes::AcceptRole, ModalBoxes::DestructiveRole, ModalBoxes::RejectRole});
    // Yes closes only if the save succeeds, so a cancelled or failed save keeps the window open.
    // No (answer 1) closes without saving; cancel or any other answer keeps the window open.
    if (answer == 0) {
        debugOut(QStringLiteral("processed - saved!"));
        return save();
    }
    debugOut(QStringLiteral("processed ret=%1").arg(answer == 1 ? 1 : 0));
    return answer == 1;
}

void MdiChild::closeEvent(QCloseEvent *event)
{
    // Passing the event to the base class accepts the close, which lets WA_DeleteOnClose delete
    // the window.
    if (askSaveChanges())
        QMdiSubWindow::closeEvent(event);
    else
        event->ignore();
}

// ---- Device ----

bool MdiChild::downloadFromDevice()
{
    // The unique_ptr owns the chosen device; a null result means the choice was cancelled.
    std::unique_ptr<QDevice> device(chooseArchiveDevice());
    if (!device)
        return false;
    bool ok = false;
    // If the device does not connect, ok stays false and the function returns before the chart or
    // title changes.
    if (device->connect(true))
        ok = m_log.read(device.get(), true);
    // The device is destroyed before the chart is rebuilt.
    device.reset();
    if (!ok)
        return false;
    showAllCurves();
    refreshPlot();
    // Downloaded data exists only in memory, so the window is marked modified until it is saved.
    setWindowModified(true);
    return true;
}

void MdiChild::showArchiveInfo()
{
    const LogMetaData &h = m_log.header();
    QString failures;
    // Three cases: the archive holds failure data; the device supports it but the archive was
    // saved without it; or the device does not support it.
    if (h.extendedArchive)
        failures = tr("есть");
    else if (h.devInfo.hasExtendedArchive())
        failures = tr("нет (архив сохранён программой старой версии)");
    else
        failures = tr("не поддерживается данным устройством");
    const QString text =
        tr("Устройство: <b>%1</b><br>Программа: <b>%2</b><br>Данные считаны: <b>%3</b><br>"
           "Длина вектора состояний: <b>%4 элем.</b><br>Наличие в архиве информации о неисправностях: <b>%5</b>")
            .arg(h.devInfo.name(QStringLiteral("V")),
                 ProgramInfo(h.devInfo.model, h.devInfo.program).programName(),
                 QLocale().toString(h.startTime, QStringLiteral("dd MMM yyyy г. hh:mm")),
                 QString::number(m_log.dataLength()), failures);
    ModalBoxes::information(this, tr("Об архиве"), text);
}

// ---- Export ----

bool MdiChild::saveAsImage()
{
    if (!GEH_CHECK(m_log.dataLength() > 0))
        return false;
    QString proposed = m_curFile;
    const QString ending = QStringLiteral(".") + fileExtension();
    // Only an exact-case ".tarc2" ending is removed, so "/d/plant.tarc2" is offered as "/d/plant".
    if (proposed.endsWith(ending))
        proposed.chop(ending.size());
    const QString pngFilter = tr("Изображение в формате PNG (*.png)");
    const QString bmpFilter = tr("Изображение в формате BMP (*.bmp)");
    QString chosenFilter = pngFilter;
    QString path = ModalBoxes::saveFileName(this, tr("Сохранить как изображение"), proposed,
                                            pngFilter + QStringLiteral(";;") + bmpFilter, &chosenFilter);
    if (path.isEmpty())
        return false;
    // The type follows the chosen filter, and the name follows the type: a
    // name without a suffix gets the filter's one, another image format's
    // suffix is replaced by it.
    const bool png = chosenFilter != bmpFilter;
    const QString wanted = png ? QStringLiteral("png") : QStringLiteral("bmp");
    const QString chosen = path;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(wanted, Qt::CaseInsensitive) != 0) {
        if (isImageSuffix(suffix))
            path.chop(suffix.size() + 1);
        path += QLatin1Char('.') + wanted;
    }
    if (!mayWrite(this, chosen, path))
        return false;
    // The image is always 1024 by 768 at scale 1, whatever the window size.
    const bool ok = png ? m_plot->savePng(path, 1024, 768, 1.0) : m_plot->saveBmp(path, 1024, 768, 1.0);
    if (!ok)
        ModalBoxes::warning(this, tr("Сохранить как изображение"),
                            tr("Не удалось записать изображение в файл '%1'.").arg(path));
    return ok;
}

bool MdiChild::printPlot()
{
    // The printer's width and height are read after the orientation is forced, so they describe
    // the landscape page.
    QPrinter printer(QPrinter::ScreenResolution);
    if (!ModalBoxes::printDialog(this, &printer))
        return false;
    // The chart is wide: the page is turned whatever was chosen.
    printer.setPageOrientation(QPageLayout::Landscape);
    const QString title = tr("Печать");
    const int width = printer.width();
    const int height = printer.height();
    if (width <= 0 || height <= 0) {
        ModalBoxes::warning(this, title, tr("Принтер не сообщил размеры страницы."));
        return false;
    }
    // The chart is painted on the printer itself, scaled to the printable
    // area, so the page holds vector lines and text.
    QCPPainter painter;
    if (!painter.begin(&printer)) {
        ModalBoxes::warning(this, title, tr("Не удалось начать печать на принтере '%1'.")
                                             .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                                                     : printer.outputFileName()));
        return false;
    }
    // In vectorized mode StateGraph::draw skips its prepared raster images and paints the lines
    // themselves.
    painter.setMode(QCPPainter::pmVectorized);
    m_plot->toPainter(&painter, width, height);
    const bool ended = painter.end();
    // A failed end, or a printer left in an error or aborted state, counts as a failed print.
    if (!ended || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
        ModalBoxes::warning(this, title, tr("Сбой при печати: страница не передана на принтер."));
        return false;
    }
    return true;
}

} // namespace arc
