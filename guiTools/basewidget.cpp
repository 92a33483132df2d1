/*
 * Supplies the shared behaviour of list pages: key shortcuts, showing and hiding the filter
 * widgets, CSV export and showing a record's identifier. currentView picks the table to act on,
 * preferring a focused table over the main one. Filter widgets are held as guarded pointers, so
 * destroyed ones are skipped. The export asks for a file name through a chooser shared by all
 * pages and remembers the chosen folder in the global settings.
 */
#include "guiTools/basewidget.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"
#include "guiTools/qbasetableview.h"
#include "guiTools/smartsettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>


namespace {

QString askSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr, QFileDialog::DontUseNativeDialog);
}

// Shared by every page; passing null to setSaveFileNameFunc brings back the dialog.
BaseWidget::SaveFileNameFunc g_saveFileName = askSaveFileName;

const char kExportPathKey[] = "Export/Path";

} // namespace

void addShortcut(const QKeySequence &key, const char *slot, QWidget *widget)
{
    if (!GEH_CHECK(widget))
        return;
    QAction *action = new QAction(widget);
    action->setShortcut(key);
    // The slot is named as a string and looked up at run time, so a misspelled slot gives no
    // connection rather than a build error.
    QObject::connect(action, SIGNAL(triggered()), widget, slot);
    widget->addAction(action);
}

BaseWidget::BaseWidget(QWidget *parent) : QWidget(parent)
{
    QAction *idAction = new QAction(this);
    idAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+D")));
    connect(idAction, &QAction::triggered, this, &BaseWidget::showCurrentId);
    addAction(idAction);
}

BaseWidget::~BaseWidget()
{
    debugOut(QStringLiteral("BaseWidget::~BaseWidget() has been called()"));
}

void BaseWidget::setSaveFileNameFunc(SaveFileNameFunc func)
{
    g_saveFileName = func ? func : askSaveFileName;
}

void BaseWidget::addFilterWidget(QWidget *widget)
{
    if (!GEH_CHECK(widget))
        return;
    // F7 is bound once, when the first filter widget arrives; a page without filter widgets has no
    // F7.
    if (m_filterWidgets.isEmpty())
        addShortcut(QKeySequence(Qt::Key_F7), SLOT(toggleFilterShowMode()), this);
    if (!m_filterWidgets.contains(widget))
        m_filterWidgets.append(widget);
}

void BaseWidget::bindFilterAction(QAction *action)
{
    if (!GEH_CHECK(action))
        return;
    connect(action, &QAction::triggered, this, &BaseWidget::toggleFilterShowMode);
    action->setCheckable(true);
    action->setChecked(isFilterShown());
}

bool BaseWidget::isFilterShown() const
{
    // Only the first live widget decides; with none left the filter counts as hidden.
    for (const QPointer<QWidget> &w : m_filterWidgets) {
        // Visible as part of the page, also while the page itself is not shown.
        if (w)
            return w->isVisibleTo(this);
    }
    return false;
}

void BaseWidget::setFilterShown(bool shown)
{
    for (const QPointer<QWidget> &w : m_filterWidgets) {
        if (w)
            w->setVisible(shown);
    }
}

void BaseWidget::toggleFilterShowMode()
{
    if (m_filterWidgets.isEmpty())
        return;
    // Every widget takes the opposite of the first one's state, so mixed states become uniform.
    setFilterShown(!isFilterShown());
}

QBaseTableView *BaseWidget::currentView() const
{
    // Focus counts only when it is on a table itself; focus in a filter control or elsewhere gives
    // the main table.
    if (QBaseTableView *focused = qobject_cast<QBaseTableView *>(QApplication::focusWidget()))
        return focused;
    return mainView();
}

void BaseWidget::exportToFile()
{
    QBaseTableView *view = currentView();
    if (!view)
        return;
    SmartSettings settings(SmartSettings::Global);
    QString folder = settings.value(QLatin1String(kExportPathKey)).toString();
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString suggested = folder + QLatin1Char('/') + view->name() + QStringLiteral(".csv");
    const QString fileName = g_saveFileName(this, QString::fromUtf8("Сохранить как"), suggested, QStringLiteral("*.csv"));
    // A cancelled dialog gives an empty name, and then neither the settings nor any file change.
    if (fileName.isEmpty())
        return;
    // The folder is what precedes the last slash or backslash; a bare name stores an empty folder,
    // so the next export starts from the home folder again.
    const int cut = fileName.lastIndexOf(QRegularExpression(QStringLiteral("(\\\\|/)")));
    settings.setValue(QLatin1String(kExportPathKey), cut >= 0 ? fileName.left(cut) : QString());
    view->exportToFile(fileName);
}

void BaseWidget::showCurrentId()
{
    if (QBaseTableView *view = currentView())
        view->showCurrentId();
}
