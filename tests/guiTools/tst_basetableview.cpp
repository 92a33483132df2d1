/*
 * Tests QBaseTableView over the RowModel fixture: keeping the current record through sorts and
 * reloads, hidden and fixed columns with the mode toggle that reveals hidden ones, row spans, CSV
 * export, copying a cell, delegate tool tips and column widths kept in settings. makeView builds a
 * fresh state, model and view, and the view owns the model, which owns the loader, so cleanup
 * deletes only the view. Tests that check widths across views call cleanup themselves to destroy
 * the view and trigger the save. TableTestDir supplies the folder for exported files.
 */
#include "fixtures/tablefixture.h"
#include "genTools/errorhandler.h"
#include "guiTools/basedelegate.h"
#include "guiTools/qbasetableview.h"
#include "guiTools/smartsettings.h"

#include "fixtures/recordingprinter.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QSettings>
#include <QSignalSpy>
#include <QTextCodec>
#include <QtTest>

using namespace tablefixture;

namespace {

// Expected CSV text is encoded with the same Windows-1251 codec, so the comparison is byte for
// byte.
QByteArray cp1251(const QString &text)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields a marker text, so a missing file never matches an
    // expected export.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestBaseTableView : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;

    TableTestDir m_dir;
    QSharedPointer<LoaderState> m_state;
    RowModel *m_model = nullptr;
    QBaseTableView *m_view = nullptr;

    void makeView(const QList<Row> &rows, const QString &name = QStringLiteral("people"))
    {
        // Each call starts a new LoaderState; the loader is handed to the view later through
        // setLoader.
        m_state = loaderState(rows);
        m_model = new RowModel;
        m_view = new QBaseTableView(m_model, name);
        m_view->resize(600, 400);
    }

    // Looks rows up by UniqueIdRole, since the view may sort records away from their load order;
    // -1 when the id is absent.
    int rowOfId(qlonglong id) const
    {
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (m_model->index(r, 0).data(UniqueIdRole) == QVariant(id))
                return r;
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.setUp());
    }
    void init() { m_rec.clear(); }
    void cleanup()
    {
        delete m_view; // deletes the model and its loader
        m_view = nullptr;
        // The model pointer is cleared too, because deleting the view deleted it.
        m_model = nullptr;
    }

    void currentRecordFollowsSortAndReload()
    {
        makeView({row(1, "b", 20), row(2, "c", 10), row(3, "a", 30)});
        // The tests rely on the rows being loaded once setLoader returns with true.
        m_view->setLoader(new RowLoader(m_state), true);
        QSignalSpy rowChanged(m_view, &QBaseTableView::currentRowChanged);

        m_view->setCurrentIndex(m_model->index(rowOfId(2), 1));
        QCOMPARE(m_view->currentRec()->comboName(), QStringLiteral("c"));

        // Sorting moves the current record to another row, and the selected column 1 is kept.
        m_view->sortByColumn(0, Qt::DescendingOrder); // c b a
        QCOMPARE(m_view->currentIndex().row(), 0);
        m_view->sortByColumn(0, Qt::AscendingOrder); // a b c
        QCOMPARE(m_view->currentIndex().row(), 2);
        QCOMPARE(m_view->currentIndex().column(), 1);

        // The record moves to another row after a reload: it stays current.
        m_state->rows.prepend(row(4, "0", 5));
        m_view->reload();
        QCOMPARE(m_view->currentRec()->comboName(), QStringLiteral("c"));
        QCOMPARE(m_view->currentIndex().row(), 3);

        // A change of column alone is no change of row.
        const int before = rowChanged.count();
        // Row 3 is already current and only the column changes, so currentRowChanged is not
        // emitted.
        m_view->setCurrentIndex(m_model->index(3, 0));
        QCOMPARE(rowChanged.count(), before);
        m_view->setCurrentIndex(m_model->index(1, 0));
        QCOMPARE(rowChanged.count(), before + 1);

        // Reloading without the current record leaves no row current.
        m_state->rows.removeAt(1); // id 1, "b"
        // The model still shows b until the reload, so it can be made current right before its
        // record disappears.
        m_view->setCurrentIndex(m_model->index(rowOfId(1), 0));
        m_view->reload();
        QVERIFY(!m_view->currentIndex().isValid());
        QVERIFY(!m_view->currentRec());
    }

    void nullIdIsNotReselected()
    {
        makeView({row(0, "null", 1), row(5, "five", 2)});
        m_view->setLoader(new RowLoader(m_state), true);
        // The row of the null record is looked up because the view may sort the two rows.
        const int nullRow = m_model->index(0, 0).data() == QStringLiteral("null") ? 0 : 1;
        m_view->setCurrentIndex(m_model->index(nullRow, 0));
        // Id 0 is a valid QVariant but a null id, so after the reload it is not matched and
        // nothing is selected.
        QVERIFY(m_view->currentRec()->id().isValid());
        m_view->reload();
        QVERIFY(!m_view->currentIndex().isValid());
    }

    void hiddenAndFixedColumns()
    {
        m_state = loaderState({row(1, "a", 1)});
        m_model = new RowModel;
        m_model->hiddenColumns = {0};
        m_model->fixedColumns = {1};
        m_view = new QBaseTableView(m_model, QStringLiteral("cols"));
        m_view->setLoader(new RowLoader(m_state), true);

        QVERIFY(m_view->isColumnHidden(0));
        // Columns listed in fixedColumns get a fixed resize mode and a set width.
        QCOMPARE(m_view->horizontalHeader()->sectionResizeMode(1), QHeaderView::Fixed);
        QCOMPARE(m_view->columnWidth(1), 27);
        // toggleMode shows hidden columns with a real width, and toggling again hides them.
        m_view->toggleMode();
        QVERIFY(!m_view->isColumnHidden(0));
        QVERIFY(m_view->columnWidth(0) > 0);
        m_view->toggleMode();
        QVERIFY(m_view->isColumnHidden(0));
    }

    // Rows (a, 7), (a, 7), (a, 8), (b, 8): column 0 merges the three a's;
    // column 1 merges the two 7's and does not cross the a/b break with 8.
    void mergedCells()
    {
        makeView({row(1, "a", 7), row(2, "a", 7), row(3, "a", 8), row(4, "b", 8)});
        // One span role per column; both columns merge equal display values.
        m_view->setSpanRoles({Qt::DisplayRole, Qt::DisplayRole});
        m_view->setLoader(new RowLoader(m_state), true);
        QCOMPARE(m_view->rowSpan(0, 0), 3);
        QCOMPARE(m_view->rowSpan(3, 0), 1);
        QCOMPARE(m_view->rowSpan(0, 1), 2);
        // Row 2 of column 1 holds 8 like row 3, but the column 0 break between a and b stops that
        // merge, and row 2 does not join the 7's.
        QCOMPARE(m_view->rowSpan(2, 1), 1);
        QCOMPARE(m_view->rowSpan(3, 1), 1);
        // Spans only join rows, never columns.
        QCOMPARE(m_view->columnSpan(0, 0), 1);

        // Spans follow the data on the next reload.
        m_state->rows = {row(1, "a", 7), row(4, "b", 8)};
        m_view->reload();
        // A reload recomputes spans, so spans over rows that are gone are cleared.
        QCOMPARE(m_view->rowSpan(0, 0), 1);
        QCOMPARE(m_view->rowSpan(0, 1), 1);
    }

    void csvExport_data()
    {
        QTest::addColumn<bool>("firstHidden");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("expected");
        // Rows come sorted by name: "plain" before the Cyrillic name.
        const QString all = QString::fromUtf8("Имя;Число;\"При;мечание\"\r\n"
                                              "plain;22;\"две\r\nстроки\"\r\n"
                                              "Иванов;1;\"Котёл \"\"Север\"\"; 2 шт.\"\r\n");
        QTest::newRow("all columns") << false << false << all;
        QTest::newRow("first hidden") << true << false
                                      << QString::fromUtf8("Число;\"При;мечание\"\r\n"
                                                           "22;\"две\r\nстроки\"\r\n"
                                                           "1;\"Котёл \"\"Север\"\"; 2 шт.\"\r\n");
        // Extended mode shows the hidden column, so the export includes it again.
        QTest::newRow("first hidden, extended mode") << true << true << all;
    }
    void csvExport()
    {
        QFETCH(bool, firstHidden);
        QFETCH(bool, extended);
        QFETCH(QString, expected);
        makeView({row(1, QString::fromUtf8("Иванов"), 1, QString::fromUtf8("Котёл \"Север\"; 2 шт.")),
                  row(2, QStringLiteral("plain"), 22, QString::fromUtf8("две\r\nстроки"))});
        m_model->headers[2] = QString::fromUtf8("При;мечание");
        if (firstHidden)
            m_model->hiddenColumns = {0};
        m_view->setLoader(new RowLoader(m_state), true);
        if (extended)
            m_view->toggleMode();
        const QString path = m_dir.filePath(QStringLiteral("out.csv"));
        QVERIFY(m_view->exportToFile(path));
        // The export writes only the visible columns, encoded as Windows-1251.
        QCOMPARE(readAll(path), cp1251(expected));
    }

    // Two columns, a line break in the second header, two rows: three lines.
    void csvExportPlainBytes()
    {
        makeView({row(1, QStringLiteral("Ab"), 5), row(2, QString::fromUtf8("Юг"), 6)});
        m_model->headers = QStringList{QString::fromUtf8("Имя"), QString::fromUtf8("Чис\r\nло")};
        m_view->setLoader(new RowLoader(m_state), true);
        const QString path = m_dir.filePath(QStringLiteral("two.csv"));
        QFile::remove(path);
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(500, 'x')); // longer content must be replaced, not overwritten in part
        stale.close();
        QVERIFY(m_view->exportToFile(path));
        // The file is compared raw, so the encoding, the separators and the CR LF line ends are
        // all checked; the header's line break is written without quotes.
        QCOMPARE(readAll(path), QByteArray("\xC8\xEC\xFF;\xD7\xE8\xF1  \xEB\xEE\r\n"
                                           "Ab;5\r\n"
                                           "\xDE\xE3;6\r\n"));
    }

    void csvExportOpenFailure()
    {
        makeView({row(1, "a", 1)});
        m_view->setLoader(new RowLoader(m_state), true);
        // The folder does not exist, so opening the file fails.
        const QString path = m_dir.filePath(QStringLiteral("no/such/folder/x.csv"));
        QVERIFY(!m_view->exportToFile(path));
        QCOMPARE(m_rec.texts().size(), 1);
        // The failure is printed once, with the path in quotes.
        QCOMPARE(m_rec.texts().first(), QString::fromUtf8("Не удалось открыть файл \"%1\"").arg(path));
        // The error is printed, not left stored in the error handler.
        QVERIFY(!geh::ErrorHandler::instance()->hasLastError());
    }

    void copyTakesToolTipOfEmptyCell()
    {
        makeView({row(1, "a", 1), row(2, "b", 2)});
        m_state->rows[0].tip = QStringLiteral("tip of empty");
        m_state->rows[1].tip = QStringLiteral("tip of text");
        m_state->rows[1].note = QStringLiteral("shown text");
        m_view->setLoader(new RowLoader(m_state), true);

        m_view->setCurrentIndex(m_model->index(0, 2)); // empty note
        // Copy puts the cell's shown text on the clipboard, or its tool tip when the cell is
        // empty.
        QTest::keySequence(m_view, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("tip of empty"));
        m_view->setCurrentIndex(m_model->index(1, 2));
        QTest::keySequence(m_view, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("shown text"));
    }

    void delegateShowsToolTip()
    {
        makeView({row(1, "a", 1), row(2, "b", 2)});
        m_state->rows[0].tip = QStringLiteral("long explanation");
        m_view->setLoader(new RowLoader(m_state), true);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        auto *delegate = qobject_cast<BaseDelegate *>(m_view->itemDelegate());
        QVERIFY(delegate);

        const QModelIndex withTip = m_model->index(0, 0);
        QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), m_view->viewport()->mapToGlobal(QPoint(5, 5)));
        // helpEvent shows the record's tool tip and reports the event handled; the text is polled
        // since the tool tip may appear later.
        QVERIFY(delegate->helpEvent(&event, m_view, QStyleOptionViewItem(), withTip));
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("long explanation"));
        QToolTip::hideText();
        // A null event or a null view is refused with false.
        QVERIFY(!delegate->helpEvent(nullptr, m_view, QStyleOptionViewItem(), withTip));
        QVERIFY(!delegate->helpEvent(&event, nullptr, QStyleOptionViewItem(), withTip));
    }

    void columnWidthsSavedAndRestored()
    {
        // Widths are stored globally under ColumnSizes, then the view name, then the column header
        // text.
        const QString key = QStringLiteral("ColumnSizes/widths/") + QString::fromUtf8("Число");
        makeView({row(1, "a", 1)}, QStringLiteral("widths"));
        m_view->setLoader(new RowLoader(m_state), true);
        m_view->setColumnWidth(1, 143);
        // Deleting a view that has loaded saves its column widths.
        cleanup();
        QCOMPARE(SmartSettings(SmartSettings::Global).value(key).toInt(), 143);

        makeView({row(1, "a", 1)}, QStringLiteral("widths"));
        // A new view does not apply the saved width until its loader is set.
        QVERIFY(m_view->columnWidth(1) != 143);
        m_view->setLoader(new RowLoader(m_state), true);
        QCOMPARE(m_view->columnWidth(1), 143);

        // Later reloads keep what the user set.
        m_view->setColumnWidth(1, 77);
        m_view->reload();
        // Later reloads keep the user's width of 77 instead of restoring 143.
        QCOMPARE(m_view->columnWidth(1), 77);

        // A view that never loaded saves nothing.
        cleanup();
        // Seeds 5 so the test can see whether a view that never loaded overwrites it.
        SmartSettings(SmartSettings::Global).setValue(key, 5);
        makeView({}, QStringLiteral("widths"));
        m_view->setColumnWidth(1, 99);
        cleanup();
        // The view had no loader, so the seeded 5 stays.
        QCOMPARE(SmartSettings(SmartSettings::Global).value(key).toInt(), 5);
    }
};

QTEST_MAIN(TestBaseTableView)
#include "tst_basetableview.moc"
