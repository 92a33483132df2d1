/*
 * Shows a QBaseTableModel that the view deletes along with itself. The constructor connects the
 * model's reset signals to saveSelection and restoreSelection, so the current record, found again
 * by its unique id, survives reloads and sorts. reload() runs the model's timed reload under a
 * wait cursor, with status texts on the enclosing page. On the first load with a loader it fits
 * the columns and then restores the stored widths, and on every load it redraws the sort indicator
 * and the merged cells. The destructor saves the widths again. The header's hidden and fixed flags
 * drive which columns show, and exportToFile writes the same columns as CSV.
 */
#include "guiTools/qbasetableview.h"

#include "genTools/errorhandler.h"
#include "guiTools/basedelegate.h"
#include "guiTools/basewidget.h"
#include "guiTools/smallclasses.h"
#include "guiTools/smartsettings.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTextCodec>

namespace {

// A cell that holds the separator, a quote or a line break is quoted, inner
// quotes doubled, so that it reads back as one cell; other cells stay as
// they are.
QString csvCell(const QString &text)
{
    // For example, a;b becomes "a;b" and say "hi" becomes "say ""hi""".
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QBaseTableView::QBaseTableView(QBaseTableModel *model, const QString &name, QWidget *parent)
    : QTableView(parent), m_name(name)
{
    setModel(model);
    setSortingEnabled(true);
    // A header click calls the model's sort(), which reorders only when sorting is enabled there.
    if (model)
        model->setSortEnabled(true);
    setItemDelegate(new BaseDelegate(this));

    QHeaderView *header = horizontalHeader();
    if (GEH_CHECK(header)) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setSortIndicatorShown(true);
        // The last column takes what the others leave, so no empty band
        // stays beside the table.
        header->setStretchLastSection(true);
        // The rows come in the loader's order until the user picks a column:
        // no column shows an indicator until then.
        showSortIndicator();
    }
    setTabKeyNavigation(false);

    const QFontMetrics fm(verticalHeader()->font());
    // Row height is 1.6 times a text line in the header font, for example 13 pixels giving 20.
    verticalHeader()->setDefaultSectionSize(int(fm.size(Qt::TextSingleLine, QStringLiteral("A0?")).height() * 1.6));
    setAlternatingRowColors(true);

    if (model && header) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal, FixedColumnRole).toBool()) {
                // The header keeps sections at least as wide as its minimum,
                // which some styles and fonts put above the narrow width.
                if (header->minimumSectionSize() > 27)
                    header->setMinimumSectionSize(27);
                // Fixed columns are 27 pixels wide; the minimum is lowered first, because
                // resizeSection cannot go below it.
                header->setSectionResizeMode(c, QHeaderView::Fixed);
                header->resizeSection(c, 27);
            }
        }
    }
    updateColumns();

    if (model) {
        // Before a reset the current record's id is saved; after it the cursor is put back on that
        // record.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &QBaseTableView::saveSelection);
        connect(model, &QAbstractItemModel::modelReset, this, &QBaseTableView::restoreSelection);
    }
}

QBaseTableView::~QBaseTableView()
{
    // Widths are saved only after they were restored once, so a view that never loaded does not
    // overwrite stored widths with its defaults.
    if (m_columnSizesRestored && m_saveColumnSizes && model())
        SmartSettings(SmartSettings::Global).saveOrRestoreColumnSizes(true, this, m_name);
    QAbstractItemModel *m = model();
    // The model is detached before it is deleted, so the view does not hold it while it goes.
    setModel(nullptr);
    delete m;
}

QBaseTableModel *QBaseTableView::baseModel() const
{
    return qobject_cast<QBaseTableModel *>(model());
}

void QBaseTableView::setLoader(tBaseRecFilter *loader, bool doReload)
{
    QBaseTableModel *m = baseModel();
    if (!GEH_CHECK(m)) {
        // The loader's ownership was handed here, so without a model to take it, it is deleted.
        delete loader;
        return;
    }
    m->setLoader(loader);
    if (doReload)
        reload();
    // The new loader may come with other header flags, so the column visibility is worked out
    // again.
    updateColumns();
}

tBaseRecFilter *QBaseTableView::loader() const
{
    QBaseTableModel *m = baseModel();
    return m ? m->loader() : nullptr;
}

void QBaseTableView::reload()
{
    QBaseTableModel *m = baseModel();
    if (!GEH_CHECK(m))
        return;
    WaitCursor wait;
    setStatusText(QString::fromUtf8("Загрузка данных..."));
    m->timedReload();
    // This runs only once, after the first load that had a loader, so later reloads keep the
    // user's widths.
    if (!m_columnSizesRestored && m->loader()) {
        // Columns without a stored width fit their first content.
        fitColumnsToContents();
        // Fitting comes first, so stored widths override it and columns without a stored width
        // keep the fitted one.
        SmartSettings(SmartSettings::Global).saveOrRestoreColumnSizes(false, this, m_name);
        m_columnSizesRestored = true;
    }
    showSortIndicator();
    // Spans are worked out again because the rows changed.
    updateSpans();
    setStatusText(QString::fromUtf8("Готово"));
}

void QBaseTableView::showSortIndicator()
{
    QHeaderView *header = horizontalHeader();
    const QBaseTableModel *m = baseModel();
    if (!header || !m)
        return;
    const sortInfo &sort = m->sortDescription();
    // Only the picture: the rows are in that order already.
    const QSignalBlocker quiet(header);
    header->setSortIndicator(sort.column, sort.order);
    header->viewport()->update();
}

void QBaseTableView::fitColumnsToContents()
{
    QAbstractItemModel *m = model();
    QHeaderView *header = horizontalHeader();
    if (!m || !header)
        return;
    // A long text gets a wide column, not the whole table.
    const int cap = qMax(header->defaultSectionSize(), fontMetrics().averageCharWidth() * 45);
    for (int c = 0; c < m->columnCount(); ++c) {
        if (isColumnHidden(c) || header->sectionResizeMode(c) == QHeaderView::Fixed)
            continue;
        resizeColumnToContents(c);
        if (columnWidth(c) > cap)
            setColumnWidth(c, cap);
    }
}

void QBaseTableView::updateColumns()
{
    QAbstractItemModel *m = model();
    if (!m)
        return;
    for (int c = 0; c < m->columnCount(); ++c) {
        // Extended mode shows every column; otherwise the ones the header flags as hidden are
        // hidden.
        if (!m_extendedMode && m->headerData(c, Qt::Horizontal, HiddenColumnRole).toBool()) {
            hideColumn(c);
        } else {
            showColumn(c);
            // A column that has no width yet is fitted to its content when it is shown.
            if (columnWidth(c) == 0)
                resizeColumnToContents(c);
        }
    }
}

void QBaseTableView::toggleMode()
{
    m_extendedMode = !m_extendedMode;
    updateColumns();
}

void QBaseTableView::refreshPage()
{
    // A table on a page refreshes the whole page; a table outside any page only reloads itself.
    if (BaseWidget *page = findPage(false))
        page->refresh();
    else
        reload();
}

void QBaseTableView::saveSelection()
{
    const tBaseRec *rec = currentRec();
    m_savedId = rec ? rec->uniqueId() : QVariant();
    // The column is kept too, so the cursor comes back in the same column; with no current index
    // it is -1.
    m_savedColumn = currentIndex().column();
}

void QBaseTableView::restoreSelection()
{
    // Nothing is restored when no record was current or its id was null; the view then keeps
    // whatever the reset left.
    if (tBaseRec::isNull(m_savedId))
        return;
    QAbstractItemModel *m = model();
    if (!m)
        return;
    // A saved column of -1 becomes 0.
    const int column = qMax(0, m_savedColumn);
    for (int row = 0; row < m->rowCount(); ++row) {
        const QModelIndex idx = m->index(row, column);
        // This is a linear search by the row's unique id; when no row matches, no current index is
        // set.
        if (idx.data(UniqueIdRole) == m_savedId) {
            setCurrentIndex(idx);
            scrollTo(idx);
            return;
        }
    }
}

void QBaseTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Moving across the columns of one row does not emit the signal.
    if (current.row() != previous.row())
        emit currentRowChanged();
}

void QBaseTableView::updateSpans()
{
    if (m_spanRoles.isEmpty())
        return;
    clearSpans();
    QAbstractItemModel *m = model();
    if (!m)
        return;
    const int rows = m->rowCount();
    // Only the leading columns that have a role are merged.
    const int columns = qMin(m_spanRoles.size(), m->columnCount());

    // Rows where a new group starts; a later column merges only inside the
    // groups of the columns before it.
    QList<int> breaks{0, rows};
    // For example, take column 0 with values A A B B and column 1 with x x x y. Column 0 merges
    // rows 0–1 and 2–3 and adds a break at row 2. Column 1 then merges rows 0–1 only: rows 1 and 2
    // are both x but lie on opposite sides of that break.
    for (int c = 0; c < columns; ++c) {
        const int role = m_spanRoles.at(c);
        // The loop works on a copy of the breaks, so breaks added in this column take effect only
        // for the next column.
        const QList<int> stretches = breaks;
        for (int s = 0; s + 1 < stretches.size(); ++s) {
            const int first = stretches.at(s);
            const int end = stretches.at(s + 1);
            int runStart = first;
            QVariant runValue = m->index(first, c).data(role);
            // The row equal to end closes the last run of the stretch.
            for (int row = first + 1; row <= end; ++row) {
                QVariant value;
                bool same = false;
                if (row < end) {
                    value = m->index(row, c).data(role);
                    // Two null values count as equal.
                    same = value == runValue || (value.isNull() && runValue.isNull());
                }
                if (same)
                    continue;
                // Only runs of two or more rows get a span.
                if (row - runStart > 1)
                    setSpan(runStart, c, row - runStart, 1);
                if (row < end) {
                    // The breaks stay sorted and free of duplicates, so the next column's
                    // stretches stay ordered.
                    const auto pos = std::lower_bound(breaks.begin(), breaks.end(), row);
                    if (pos == breaks.end() || *pos != row)
                        breaks.insert(pos, row);
                    runStart = row;
                    runValue = value;
                }
            }
        }
    }
}

void QBaseTableView::keyPressEvent(QKeyEvent *event)
{
    // Copy on a cell with empty display text puts its tooltip on the clipboard instead, but only
    // when the tooltip is a string; every other case goes to the table's own handling.
    if (event == QKeySequence::Copy) {
        const QModelIndex idx = currentIndex();
        if (idx.data(Qt::DisplayRole).toString().isEmpty()) {
            const QVariant tip = idx.data(Qt::ToolTipRole);
            if (tip.type() == QVariant::String) {
                QApplication::clipboard()->setText(tip.toString());
                event->accept();
                return;
            }
        }
    }
    QTableView::keyPressEvent(event);
}

void QBaseTableView::showCurrentId()
{
    const tBaseRec *rec = currentRec();
    if (!rec)
        return;
    // The information box shows nothing when there is no current record.
    QMessageBox::information(this, QString::fromUtf8("Для избранных"),
                             QString::fromUtf8("Текущий id = %1\t").arg(idToString(rec->id(), 0)), QMessageBox::Ok);
}

bool QBaseTableView::exportToFile(const QString &fileName)
{
    QAbstractItemModel *m = model();
    if (!GEH_CHECK(m))
        return false;

    QList<int> columns;
    for (int c = 0; c < m->columnCount(); ++c) {
        // These are the same columns updateColumns shows.
        if (m_extendedMode || !m->headerData(c, Qt::Horizontal, HiddenColumnRole).toBool())
            columns.append(c);
    }

    const QString lineEnd = QStringLiteral("\r\n");
    const QChar separator = QLatin1Char(';');
    QString text;
    for (int i = 0; i < columns.size(); ++i) {
        if (i)
            text += separator;
        QString header = m->headerData(columns.at(i), Qt::Horizontal, Qt::DisplayRole).toString();
        // Line breaks in a header become blanks, so the header stays one line; line breaks in
        // cells are quoted instead.
        header.replace(QLatin1Char('\n'), QLatin1Char(' '));
        header.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text += csvCell(header);
    }
    text += lineEnd;
    for (int row = 0; row < m->rowCount(); ++row) {
        for (int i = 0; i < columns.size(); ++i) {
            if (i)
                text += separator;
            text += csvCell(m->index(row, columns.at(i)).data(Qt::DisplayRole).toString());
        }
        text += lineEnd;
    }

    QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    // When the Windows-1251 codec is not available, the text is written in the local 8-bit
    // encoding.
    const QByteArray bytes = codec ? codec->fromUnicode(text) : text.toLocal8Bit();

    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        GEH_SET_LAST_ERROR(QString::fromUtf8("Не удалось открыть файл \"%1\"").arg(fileName), QString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    // A short write or a failed flush counts as a failure, and the file's error string goes with
    // the report.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written) {
        GEH_SET_LAST_ERROR(QString::fromUtf8("Не удалось записать файл \"%1\"").arg(fileName), file.errorString());
        GEH_SHOW_LAST_ERROR();
        return false;
    }
    return true;
}

BaseWidget *QBaseTableView::findPage(bool assert) const
{
    // This finds the nearest BaseWidget among the ancestors.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (BaseWidget *page = qobject_cast<BaseWidget *>(w))
            return page;
    }
    if (assert) {
        const BaseWidget *page = nullptr;
        GEH_ASSERT(page);
    }
    return nullptr;
}

void QBaseTableView::setStatusText(const QString &text)
{
    if (BaseWidget *page = findPage(false))
        page->setStatusText(text);
}

tBaseRec *QBaseTableView::recByIndex(const QModelIndex &index) const
{
    QBaseTableModel *m = baseModel();
    // An invalid index has row -1 and gives null without a report; recByRow reports other rows
    // that are out of range.
    if (!m || index.row() < 0 || index.column() < 0)
        return nullptr;
    return m->recByRow(index.row());
}

tBaseRec *QBaseTableView::currentRec() const
{
    return recByIndex(currentIndex());
}

tBaseRec *QBaseTableView::recByRow(int row) const
{
    QAbstractItemModel *m = model();
    if (!m)
        return nullptr;
    // For a row out of range the model returns an invalid index, so the result is null without a
    // report.
    return recByIndex(m->index(row, 0));
}
