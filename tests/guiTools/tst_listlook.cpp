// A list window and a dialog form as a new user first sees them: a table of
// 50 records beside a filter box of five items, in the programs' font and
// style. Pictures of them go to <build>/screenshots for a person to look at;
// the checks here are about layout, never about pixels.

#include "guiTools/basedialog.h"
#include "guiTools/baserecgui.h"
#include "guiTools/baseapp.h"
#include "guiTools/fidatetimeinterval.h"
#include "guiTools/filteritems.h"
#include "guiTools/flexlayout.h"
#include "guiTools/qbasetableview.h"
#include "guiTools/smallclasses.h"
#include "guiTools/smartlineedit.h"
#include "guiTools/smarttextedit.h"

#include "fixtures/memoryrefprovider.h"
#include "fixtures/tablefixture.h"
#include "fixtures/tempsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QScreen>
#include <QDateTimeEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

using namespace tablefixture;

namespace {

// Reference kind shared by three places: the filter's type combo, the dialog's type combo and the
// provider filled in initTestCase. All three must use the same value for the combos to find the
// three entries registered there.
enum { Units = 10 };

// initApplication is overridden empty, so the only setup is what main calls explicitly: initFont
// and initStyle, which give the screenshots the programs' look.
class LookApp : public BaseApp {
public:
    using BaseApp::BaseApp;
    void initApplication() override {}
};

// A single record name far longer than the others, added as a sixth combo item. The test checks
// two things: it must not widen the window's minimum size, and the combo's popup must still be
// wide enough to show it.
const QString kLongName = QStringLiteral("Котельная квартальная №7 с пристроенным центральным тепловым пунктом, "
                                         "ул. Первомайская, д. 115, корпус 3, секция Б");

// Builds rows 1 to 50 whose number column is 50 - i, so the loader order runs from 49 down to 0.
// For i = 13 the row is on street index 13 % 4 = 1, has number 37, and is 13 days after the start
// date at 09:31:49 (hour 8 + 13 % 12, minutes 91 % 60, seconds 169 % 60).
QList<Row> fiftyRecords()
{
    const QStringList streets = {QStringLiteral("ул. Садовая"), QStringLiteral("пр. Мира"),
                                 QStringLiteral("ул. Первомайская"), QStringLiteral("пер. Школьный")};
    QList<Row> rows;
    for (int i = 1; i <= 50; ++i) {
        const QDateTime t(QDate(2026, 12, 1).addDays(i % 17), QTime(8 + i % 12, (i * 7) % 60, (i * 13) % 60));
        rows << row(i, QStringLiteral("Котельная №%1, %2, %3").arg(i).arg(streets.at(i % 4)).arg(i * 3), 50 - i,
                    t.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    }
    return rows;
}

// The folder sits one level above the test binary's directory. mkpath is called on every request
// and returns quietly when the folder already exists, so the first shot creates it.
QString shotPath(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return QDir(dir).absoluteFilePath(name);
}

// The list page: the table and, to its right, the filter box.
struct ListWindow {
    // The table view and the filter box are created with page as parent, so page's destruction
    // takes them down with it.
    QWidget page;
    QBaseTableView *view;
    QFilterBox *box;
    QFIRefCombo *kind;
    QFIBaseRecCombo *object;
    QFIDateTimeInterval *period;
    QFIIntInterval *number;
    QFICheck *active;
    // Loader behind the object combo; the destructor deletes it, while the table's loader is
    // handed to setLoader separately.
    RowLoader *objects;

    ListWindow()
    {
        page.setWindowTitle(QStringLiteral("Объекты"));
        auto *layout = new QHBoxLayout(&page);
        auto *model = new RowModel;
        model->headers = QStringList{QStringLiteral("Объект"), QStringLiteral("Номер"), QStringLiteral("Последний опрос")};
        view = new QBaseTableView(model, QStringLiteral("looktable"), &page);
        // Stretch 1 gives the table all extra width, so the filter column keeps only its preferred
        // width.
        layout->addWidget(view, 1);

        auto *side = new QVBoxLayout;
        box = new QFilterBox(QStringLiteral("Фильтр"), &page, QStringLiteral("Объекты"));
        kind = new QFIRefCombo(box, QStringLiteral("&Тип:"), Units, true, 0, QStringLiteral("-- ВСЕ --"));
        // The first five generated records plus kLongName under id 99 make six combo entries.
        QList<Row> names = fiftyRecords().mid(0, 5);
        names << row(99, kLongName, 0);
        objects = new RowLoader(loaderState(names));
        object = new QFIBaseRecCombo(box, QStringLiteral("&Объект:"), objects);
        period = new QFIDateTimeInterval(box, QStringLiteral("&Период:"), QStringLiteral("dd.MM.yyyy"), true,
                                         QFIDateTimeInterval::Last7Days);
        number = new QFIIntInterval(box, QStringLiteral("&Номер:"), 0, 1000, 0, 1000);
        active = new QFICheck(box, QStringLiteral("Только &активные"), true);
        box->addButtons();
        side->addWidget(box);
        // The stretch below the box keeps the filter box at the top instead of spreading it over
        // the page height.
        side->addStretch(1);
        layout->addLayout(side);

        // restoreState comes last, after every item and the buttons exist; the test expects Apply
        // to start disabled right after it.
        view->setLoader(new RowLoader(loaderState(fiftyRecords())), true);
        box->restoreState();
    }
    ~ListWindow() { delete objects; }
};

// A dialog form: line edit, reference combo and a comment text edit.
struct FormDialog {
    QBaseDialog dialog;
    QLabel *commentLabel;
    QSmartTextEdit *comment;

    FormDialog()
    {
        dialog.setWindowTitle(QStringLiteral("Объект"));
        auto *layout = new QVBoxLayout(&dialog);
        auto *form = new FlexLayout;
        auto *name = new QSmartLineEdit;
        name->setHint(QStringLiteral("Название объекта"));
        form->addRow(QStringLiteral("&Название:"), name);
        form->addRow(QStringLiteral("&Тип:"), new QRefComboBox(Units, nullptr, true, QStringLiteral("(не задан)")));
        comment = new QSmartTextEdit;
        comment->setHint(QStringLiteral("Комментарий к объекту"));
        commentLabel = new QLabel(QStringLiteral("&Комментарий:"));
        form->addRow(commentLabel, comment);
        layout->addLayout(form);
        layout->addLayout(dialog.addOkCancelButtons());
    }
};

} // namespace

class TestListLook : public QObject {
    Q_OBJECT
    TempSettings m_settings;

private slots:
    // The provider must be installed before reloadCodes so the three entries under Units are what
    // the reference combos later list.
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        auto *p = new MemoryRefProvider;
        p->declared = {Units};
        p->add(Units, 1, QStringLiteral("Котельная"));
        p->add(Units, 2, QStringLiteral("Тепловой пункт"));
        p->add(Units, 3, QStringLiteral("Насосная станция"));
        tRefCode::setProvider(p);
        tRefCode::reloadCodes();
    }

    void listWindowOnFirstShow()
    {
        ListWindow w;
        w.page.resize(1200, 700);
        w.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.page));
        QVERIFY(w.page.grab().save(shotPath(QStringLiteral("list-1200.png"))));

        // The rows are in the loader's order: no column claims a sort.
        QCOMPARE(w.view->horizontalHeader()->sortIndicatorSection(), -1);
        // Columns without a stored width fit what they show.
        for (int c = 0; c < 3; ++c) {
            int widest = 0;
            for (int r = 0; r < w.view->model()->rowCount(); ++r)
                widest = qMax(widest, w.view->fontMetrics().horizontalAdvance(
                                          w.view->model()->index(r, c).data().toString()));
            QVERIFY2(w.view->columnWidth(c) > widest, qPrintable(QString::number(c)));
        }
        // Defaults shown; the restored state is in force, nothing to apply.
        QVERIFY(w.active->checkBox()->isChecked());
        // Last7Days was passed to the period item in the constructor, so that is the entry shown.
        QCOMPARE(w.period->combo()->currentText(), QStringLiteral("За последние 7 дней"));
        QVERIFY(!w.box->applyButton()->isEnabled());
        // 500 differs from the restored number range, which is what enables Apply.
        w.number->toSpin()->setValue(500);
        QVERIFY(w.box->applyButton()->isEnabled());

        // Clicking a header sorts, and the indicator follows.
        QHeaderView *header = w.view->horizontalHeader();
        // The click lands 5 pixels inside section 1 at half the header's height, so it hits the
        // "Number" header and not a section border.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        QCOMPARE(header->sortIndicatorSection(), 1);
        // Ascending by number, the first row is record 50, whose number is 50 - 50 = 0.
        QCOMPARE(w.view->model()->index(0, 1).data().toInt(), 0);

        // One long record name does not hold the window wide.
        QVERIFY2(w.page.minimumSizeHint().width() < 900, qPrintable(QString::number(w.page.minimumSizeHint().width())));
        // Shrink to the minimum width and let the layout settle before grabbing.
        w.page.resize(w.page.minimumSizeHint().width(), 700);
        QTest::qWait(50);
        QVERIFY(w.page.grab().save(shotPath(QStringLiteral("list-minimum.png"))));
        // ...and its popup shows it in full (within the screen).
        QComboBox *objects = w.object->combo();
        objects->showPopup();
        QTest::qWait(50);
        QWidget *popup = objects->view()->window();
        // Required popup width is the long name's text width, capped at the screen's available
        // width minus 40 for very narrow screens.
        const int needed = qMin(objects->view()->fontMetrics().horizontalAdvance(kLongName),
                                objects->screen()->availableGeometry().width() - 40);
        QVERIFY2(objects->view()->viewport()->width() >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(objects->view()->viewport()->width()).arg(needed)));
        QVERIFY(popup->grab().save(shotPath(QStringLiteral("list-popup.png"))));
        objects->hidePopup();

        // "За всё время" hides the dates, and the rows below stay in place.
        const int numberY = w.number->fromSpin()->y();
        // The period entry is looked up by the enum value stored as item data, not by its position
        // in the combo.
        w.period->combo()->setCurrentIndex(w.period->combo()->findData(int(QFIDateTimeInterval::AllTime)));
        QTest::qWait(50);
        QVERIFY(!w.period->fromEdit()->isVisible());
        // Hiding only the date edits must not reflow the rows below, so the number spin keeps its
        // y.
        QCOMPARE(w.number->fromSpin()->y(), numberY);
        QVERIFY(w.page.grab().save(shotPath(QStringLiteral("list-all-time.png"))));
        // Hiding the whole item leaves no gap.
        w.period->setVisible(false);
        QTest::qWait(50);
        // Hiding the whole item must move the following rows up.
        QVERIFY(w.number->fromSpin()->y() < numberY);
        w.period->setVisible(true);
        QTest::qWait(50);
        QCOMPARE(w.number->fromSpin()->y(), numberY);
        // After showing the item again, AllTime is still selected, so the date edits stay hidden.
        QVERIFY(!w.period->fromEdit()->isVisible());
    }

    void dialogForm()
    {
        FormDialog f;
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        QVERIFY(f.dialog.grab().save(shotPath(QStringLiteral("dialog-form.png"))));
        // The label of the tall comment stands at its top line.
        QVERIFY(f.comment->height() > 3 * f.commentLabel->height());
        QVERIFY(qAbs(f.commentLabel->y() - f.comment->y()) <= 6);
    }
};

// A custom main, rather than QTEST_MAIN, lets the BaseApp subclass be the application, with font
// and style set before any test widget exists.
int main(int argc, char **argv)
{
    LookApp app(argc, argv);
    app.initFont();
    app.initStyle();
    TestListLook test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_listlook.moc"
