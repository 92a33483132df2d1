/*
 * Exercises BaseWidget through a page with two QBaseTableView tables: filter toggling with F7 and
 * a bound action, CSV export of the focused table, the current-id box, and the calls a view makes
 * to its page. initTestCase swaps the save dialog for fakeSaveDialog once. From then on every
 * export appends its caption, folder and filter to g_proposed and receives g_answer as the chosen
 * path. init empties the recorded messages and proposals before each test, but each test sets
 * g_answer itself.
 */
#include "fixtures/tablefixture.h"
#include "genTools/errorhandler.h"
#include "guiTools/basewidget.h"
#include "guiTools/qbasetableview.h"
#include "guiTools/smartsettings.h"

#include "fixtures/recordingprinter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace tablefixture;

namespace {

// The save dialog replaced: records what it proposed, answers the next name.
QStringList g_proposed;
// Path the next dialog call returns; an empty value is how a test makes the dialog look cancelled.
QString g_answer;

// Joins the three arguments with '|' so a whole proposal compares as one string; the dir argument
// is expected to carry the file name too, as in the home folder plus /second.csv.
QString fakeSaveDialog(QWidget *, const QString &caption, const QString &dir, const QString &filter)
{
    g_proposed.append(caption + QLatin1Char('|') + dir + QLatin1Char('|') + filter);
    return g_answer;
}

// first is the main view; refresh and status calls are only counted and recorded, so tests can see
// what the views asked of their page.
class TwoTablePage : public BaseWidget {
public:
    QBaseTableView *first;
    QBaseTableView *second;
    QStringList statuses;
    int refreshes = 0;

    TwoTablePage()
    {
        auto *layout = new QVBoxLayout(this);
        first = new QBaseTableView(new RowModel, QStringLiteral("first"), this);
        second = new QBaseTableView(new RowModel, QStringLiteral("second"), this);
        layout->addWidget(first);
        layout->addWidget(second);
        // Each table holds one distinct row, so the export and the current-id box show which table
        // was used.
        first->setLoader(new RowLoader(loaderState({row(1, "main table", 1)})), true);
        second->setLoader(new RowLoader(loaderState({row(2, "second table", 2)})), true);
    }
    QBaseTableView *mainView() const override { return first; }
    void refresh() override { ++refreshes; }
    void setStatusText(const QString &text) override { statuses.append(text); }

    // Returns the page's actions bound to F7; tests check that filter widgets install exactly one,
    // however often they are added.
    QList<QAction *> f7Actions() const
    {
        QList<QAction *> out;
        for (QAction *a : actions())
            if (a->shortcut() == QKeySequence(Qt::Key_F7))
                out.append(a);
        return out;
    }
};

// A missing or unreadable file gives an empty array, which simply fails the comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestBaseWidget : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;

    TableTestDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.setUp());
        BaseWidget::setSaveFileNameFunc(fakeSaveDialog);
    }
    void init()
    {
        // g_answer is left as the previous test set it.
        m_rec.clear();
        g_proposed.clear();
    }

    void filterPanelToggle()
    {
        TwoTablePage page;
        auto *a = new QLineEdit(&page);
        auto *b = new QLineEdit(&page);
        page.layout()->addWidget(a);
        page.layout()->addWidget(b);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));

        // Without filter widgets there is no F7 and nothing to toggle.
        QVERIFY(page.f7Actions().isEmpty());
        page.toggleFilterShowMode();
        QVERIFY(!page.isFilterShown());
        QVERIFY(a->isVisible());

        page.addFilterWidget(a);
        page.addFilterWidget(b);
        // Adding a again must not add a second F7 action.
        page.addFilterWidget(a);
        QCOMPARE(page.f7Actions().size(), 1);
        QVERIFY(page.isFilterShown());

        QAction filterAction(QStringLiteral("filter"), nullptr);
        // Binding makes the action checkable and checked to match the shown filter.
        page.bindFilterAction(&filterAction);
        QVERIFY(filterAction.isCheckable());
        QVERIFY(filterAction.isChecked());

        // F7 flips both widgets and leaves the action's mark alone.
        QTest::keyClick(&page, Qt::Key_F7);
        QVERIFY(!a->isVisible());
        QVERIFY(!b->isVisible());
        QVERIFY(filterAction.isChecked());
        QTest::keyClick(&page, Qt::Key_F7);
        QVERIFY(a->isVisible() && b->isVisible());

        // Unlike F7, triggering the action both hides the filters and clears its check mark.
        filterAction.trigger();
        QVERIFY(!page.isFilterShown());
        QVERIFY(!filterAction.isChecked());
    }

    // The focused table is exported, not the main one; the folder is
    // remembered; a cancelled dialog changes nothing.
    void exportFocusedTable()
    {
        TwoTablePage page;
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        // currentView follows keyboard focus, so the second table is focused first and the focus
        // change is awaited.
        page.second->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page.second));
        QCOMPARE(page.currentView(), page.second);

        SmartSettings settings(SmartSettings::Global);
        QVERIFY(settings.value(QStringLiteral("Export/Path")).toString().isEmpty());

        const QString folder = m_dir.filePath(QStringLiteral("reports"));
        QVERIFY(QDir().mkpath(folder));
        g_answer = folder + QStringLiteral("/out.csv");
        page.exportToFile();
        // The first proposal starts in the home folder, is named after the focused table, and uses
        // a csv filter.
        QCOMPARE(g_proposed, QStringList{QString::fromUtf8("Сохранить как|") + QDir::homePath()
                                         + QStringLiteral("/second.csv|*.csv")});
        // A fixed header line, then the second table's row, with fields joined by ';' and each
        // line ending in \r\n.
        QCOMPARE(readAll(g_answer), QByteArray("\xC8\xEC\xFF;\xD7\xE8\xF1\xEB\xEE;\xCF\xF0\xE8\xEC\xE5\xF7\xE0\xED\xE8\xE5\r\n"
                                               "second table;2;\r\n"));
        // The stored export path is the chosen file's folder, not the file.
        QCOMPARE(settings.value(QStringLiteral("Export/Path")).toString(), folder);

        // Next time the dialog starts in that folder; cancelling keeps all.
        g_answer.clear();
        page.exportToFile();
        QCOMPARE(g_proposed.last(), QString::fromUtf8("Сохранить как|") + folder + QStringLiteral("/second.csv|*.csv"));
        QCOMPARE(settings.value(QStringLiteral("Export/Path")).toString(), folder);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"out.csv"});

        // Without a focused table the main one is exported.
        page.second->clearFocus();
        // Focusing the page itself leaves no table focused.
        page.setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&page));
        g_answer = folder + QStringLiteral("/main.csv");
        page.exportToFile();
        QVERIFY(readAll(g_answer).contains("main table"));
    }

    // Both tables get a current row, so id 2 in the box shows that Ctrl+Alt+D reads the focused
    // table, not the main one.
    void currentIdOfFocusedTable()
    {
        TwoTablePage page;
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.first->setCurrentIndex(page.first->model()->index(0, 0));
        page.second->setCurrentIndex(page.second->model()->index(0, 0));
        page.second->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page.second));

        // The box is modal: read and close it from inside its own loop.
        QString title;
        QString text;
        // keyClick does not return until the modal box closes, so this 20 ms timer is what records
        // and accepts it; without it the test would hang.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                text = box->text();
                box->accept();
            }
        });
        closer.start(20);
        QTest::keyClick(page.second, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(title, QString::fromUtf8("Для избранных"));
        QCOMPARE(text, QString::fromUtf8("Текущий id = 2\t"));
    }

    void viewTalksToItsPage()
    {
        TwoTablePage page;
        // Drops any status texts from construction, so only the reload's two messages are
        // compared.
        page.statuses.clear();
        page.first->reload();
        QCOMPARE(page.statuses, (QStringList{QString::fromUtf8("Загрузка данных..."), QString::fromUtf8("Готово")}));
        page.first->refreshPage();
        // refreshPage on a view inside a page calls that page's refresh.
        QCOMPARE(page.refreshes, 1);
        QCOMPARE(page.first->findPage(true), &page);

        // A view without a page reloads itself and reports a missing page only when asked.
        QBaseTableView alone(new RowModel, QStringLiteral("alone"));
        auto state = loaderState({row(1, "x", 1)});
        alone.setLoader(new RowLoader(state), false);
        alone.refreshPage();
        QCOMPARE(state->calls, 1);
        QVERIFY(m_rec.texts().isEmpty());
        // findPage(true) on a view with no page writes one message, caught by m_rec, whose last
        // line reads page.
        QVERIFY(!alone.findPage(true));
        QCOMPARE(m_rec.texts().size(), 1);
        QVERIFY(m_rec.texts().first().endsWith(QStringLiteral("\r\npage")));
    }
};

QTEST_MAIN(TestBaseWidget)
#include "tst_basewidget.moc"
