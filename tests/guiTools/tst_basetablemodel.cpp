/*
 * Tests QBaseTableModel through the RowModel and RowLoader fixtures: a loader fetches rows from a
 * shared LoaderState, and timedReload replaces the data inside a single model reset. init builds a
 * fresh state of three rows and a fresh model, and counts modelAboutToBeReset and modelReset so
 * each test can check that a reload or sort is exactly one reset pair; cleanup deletes the model.
 * Other tests cover a sort kept across reloads, data roles, record lookups with their error
 * reports, and ownership of the loader.
 */
#include "fixtures/tablefixture.h"
#include "genTools/errorhandler.h"

#include "fixtures/recordingprinter.h"

#include <QFont>
#include <QtTest>

using namespace tablefixture;

namespace {

QStringList names(const QBaseTableModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out.append(m.index(r, 0).data().toString());
    return out;
}

} // namespace

class TestBaseTableModel : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;

    // Shared with each loader created in a test, so rows can be changed between reloads and the
    // loader's call count and destruction read afterwards.
    QSharedPointer<LoaderState> m_state;
    RowModel *m_model = nullptr;
    int m_begins = 0;
    int m_ends = 0;

private slots:
    void init()
    {
        m_rec.clear();
        m_state.reset(new LoaderState);
        m_state->rows = {row(1, "b", 20), row(2, "c", 10), row(3, "a", 30)};
        m_model = new RowModel;
        // Counters start at zero for each test, so each test measures only its own resets.
        m_begins = m_ends = 0;
        connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { ++m_begins; });
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] { ++m_ends; });
    }
    void cleanup()
    {
        delete m_model;
        m_model = nullptr;
    }

    void reloadIsOneReset_data()
    {
        QTest::addColumn<bool>("withLoader");
        QTest::addColumn<bool>("sortEnabled");
        QTest::addColumn<int>("rows");
        // Without a loader the reload still emits one reset pair and leaves no rows.
        QTest::newRow("no loader") << false << true << 0;
        QTest::newRow("loader, sorting on") << true << true << 3;
        QTest::newRow("loader, sorting off") << true << false << 3;
    }
    void reloadIsOneReset()
    {
        QFETCH(bool, withLoader);
        QFETCH(bool, sortEnabled);
        QFETCH(int, rows);
        if (withLoader)
            m_model->setLoader(new RowLoader(m_state));
        m_model->setSortEnabled(sortEnabled);
        m_model->timedReload();
        QCOMPARE(m_model->rowCount(), rows);
        QCOMPARE(m_begins, 1);
        QCOMPARE(m_ends, 1);
    }

    void nestedReloadIsIgnored()
    {
        m_model->setLoader(new RowLoader(m_state));
        // Reload is connected to both reset signals, so each reload starts another from inside
        // itself; the model ignores these nested calls, leaving one reset pair and a single loader
        // call.
        connect(m_model, &QAbstractItemModel::modelAboutToBeReset, m_model, &QBaseTableModel::timedReload);
        connect(m_model, &QAbstractItemModel::modelReset, m_model, &QBaseTableModel::timedReload);
        m_model->timedReload();
        QCOMPARE(m_begins, 1);
        QCOMPARE(m_ends, 1);
        QCOMPARE(m_state->calls, 1);
    }

    void sortIsKeptForNextReload()
    {
        m_model->setLoader(new RowLoader(m_state));
        m_model->setSortEnabled(true);
        m_model->timedReload();
        m_begins = m_ends = 0;

        // Column 1 holds the numbers b=20, c=10, a=30, so descending gives a, b, c.
        m_model->sort(1, Qt::DescendingOrder);
        QCOMPARE(m_begins, 1);
        QCOMPARE(m_ends, 1);
        QCOMPARE(m_model->sortDescription().column, 1);
        QCOMPARE(m_model->sortDescription().order, Qt::DescendingOrder);
        QCOMPARE(names(*m_model), (QStringList{"a", "b", "c"}));

        m_state->rows.append(row(4, "d", 25));
        m_model->timedReload();
        // The added d with 25 lands between a (30) and b (20), showing that timedReload reapplies
        // the stored sort.
        QCOMPARE(names(*m_model), (QStringList{"a", "d", "b", "c"}));
    }

    void disabledSortChangesNothing()
    {
        m_model->setLoader(new RowLoader(m_state));
        m_model->timedReload();
        m_begins = m_ends = 0;
        m_model->sort(1, Qt::DescendingOrder);
        // With sorting disabled the order stays as loaded, b, c, a, and the stored column remains
        // -1.
        QCOMPARE(names(*m_model), (QStringList{"b", "c", "a"}));
        QCOMPARE(m_model->sortDescription().column, -1);
        QCOMPARE(m_begins, 1); // still a reset when not part of a reload
        QCOMPARE(m_ends, 1);
    }

    void roles()
    {
        // Id 0 is a null id.
        m_state->rows = {row(1, "plain", 1), row(0, "null id", 2)};
        m_state->rows[1].back = QColor(Qt::red);
        m_model->setLoader(new RowLoader(m_state));
        m_model->timedReload();
        const QModelIndex plain = m_model->index(0, 0);
        const QModelIndex nullId = m_model->index(1, 2);

        QCOMPARE(plain.data(Qt::FontRole).value<QFont>().family(), QStringLiteral("MS Shell Dlg 2"));
        // Every cell reports the same default font family at 8 points.
        QCOMPARE(plain.data(Qt::FontRole).value<QFont>().pointSize(), 8);
        // Foreground: the invalid colour itself; background: nothing unless valid.
        QCOMPARE(plain.data(Qt::ForegroundRole).userType(), int(QMetaType::QColor));
        QVERIFY(!plain.data(Qt::ForegroundRole).value<QColor>().isValid());
        QVERIFY(!plain.data(Qt::BackgroundRole).isValid());
        QCOMPARE(nullId.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        // UniqueIdRole returns the record's id, or an invalid QVariant for a null id.
        QCOMPARE(plain.data(UniqueIdRole), QVariant(1LL));
        QVERIFY(!nullId.data(UniqueIdRole).isValid());
        // 33 is Qt::ItemIsSelectable (1) plus Qt::ItemIsEnabled (32), so cells are not editable.
        QCOMPARE(int(m_model->flags(plain)), 33);
        // Row 5 does not exist, so sibling gives an invalid index; its data is invalid and nothing
        // is reported.
        QVERIFY(!m_model->index(0, 0).sibling(5, 0).data(UniqueIdRole).isValid());
        QVERIFY(m_rec.texts().isEmpty());
    }

    void lookups()
    {
        m_state->rows = {row(1, "one", 1), row(0, "first null", 2), row(3, "three", 3)};
        // Both row 1 (id 0) and row 2 (empty text id) now have null ids.
        m_state->rows[2].id = QString();
        m_model->setLoader(new RowLoader(m_state));
        m_model->timedReload();

        QCOMPARE(m_model->recByRow(0)->comboName(), QStringLiteral("one"));
        QCOMPARE(m_model->recByUniqueId(QVariant(1LL))->comboName(), QStringLiteral("one"));
        // All null identifiers are equal: the first record with one is found.
        QCOMPARE(m_model->recByUniqueId(QVariant())->comboName(), QStringLiteral("first null"));
        QVERIFY(m_rec.texts().isEmpty());

        // Rows 3 and -1 lie outside 0..2; each of them and the missing id 99 print one report,
        // three in all, the first quoting the failed bounds check.
        QVERIFY(!m_model->recByRow(3));
        QVERIFY(!m_model->recByRow(-1));
        QVERIFY(!m_model->recByUniqueId(QVariant(99LL)));
        QCOMPARE(m_rec.texts().size(), 3);
        QVERIFY(m_rec.texts().first().contains(QStringLiteral("row < m_data.count() && row >= 0")));
    }

    void loaderOwnership()
    {
        RowLoader *loader = new RowLoader(m_state);
        m_model->setLoader(loader);
        // Setting the loader the model already holds does not delete it; the reload below still
        // uses it once.
        m_model->setLoader(loader);
        QVERIFY(!m_state->destroyed);
        m_model->timedReload();
        QCOMPARE(m_state->calls, 1);

        auto other = QSharedPointer<LoaderState>::create();
        m_model->setLoader(new RowLoader(other));
        // Replacing the loader deletes the old one, and deleting the model deletes the current
        // one.
        QVERIFY(m_state->destroyed);
        delete m_model;
        m_model = nullptr;
        QVERIFY(other->destroyed);
    }
};

QTEST_MAIN(TestBaseTableModel)
#include "tst_basetablemodel.moc"
