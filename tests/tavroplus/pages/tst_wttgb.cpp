// The weekly schedule box: the day's two switch points kept in order, times
// rounded to the half hour after a warning, texts and ranges per table
// type, no change signal for an equal record, and one Apply on a simulated
// Tavro 210.

#include "fixtures/boxhost.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "fixtures/simloopimage.h"
#include "fixtures/simrig.h"

#include "tavroplus/pages/combodelegate.h"
#include "tavroplus/pages/loopparamwidget.h"
#include "tavroplus/pages/timeeditdelegate.h"
#include "tavroplus/pages/wttgb.h"
#include "tavroplus/pages/wttgrid.h"
#include "tavroplus/pages/wttmodel.h"

#include "tavrocommon/device/pgparams.h"

#include "guiTools/smallclasses.h"

#include <QLabel>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTimeEdit>
#include <QtTest>

#include <memory>

namespace {

// Device family used as the first DevInfo argument throughout this file.
const int T = DevInfo::Tavro;

// Week table in which each of the 7 days has switch point 0 at t0 and point 1 at t1; value codes
// are left as a fresh WeekTimeTable has them.
ds::WeekTimeTable table(QTime t0, QTime t1)
{
    ds::WeekTimeTable w;
    for (int day = 0; day < 7; ++day) {
        w.setTime(day, 0, t0);
        w.setTime(day, 1, t1);
    }
    return w;
}

// Label texts in the order of the list given, so comparisons depend on findChildren order.
QStringList texts(const QList<QLabel *> &labels)
{
    QStringList r;
    for (QLabel *l : labels)
        r << l->text();
    return r;
}

} // namespace

// As in the chart test, any failed condition left in m_rec fails cleanup.
class TestWttGB : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    void init() { m_rec.clear(); }
    void cleanup() { QCOMPARE(m_rec.takeConditions(), QStringList()); }

    // A point moved past the other one takes the other along.
    void ordering()
    {
        // Rows are days; columns 1 and 3 hold the two switch times, and 2 and 4 hold their values.
        // Setting day 1 point 0 to 18:00, past point 1 at 8:00, moves point 1 along and raises two
        // dataChanged signals.
        WttModel m(LoopKind::Heating);
        m.setWtt(table(QTime(8, 0), QTime(8, 0)));
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        m.setTime(m.index(1, 1), QTime(18, 0));
        QCOMPARE(m.data(m.index(1, 1)).toString(), QStringLiteral("18:00"));
        QCOMPARE(m.data(m.index(1, 3)).toString(), QStringLiteral("18:00"));
        QCOMPARE(changed.count(), 2);
        // 6:00 at day 2 point 1, before point 0 at 8:00, pulls point 0 back to 6:00.
        m.setTime(m.index(2, 3), QTime(6, 0));
        QCOMPARE(m.data(m.index(2, 1)).toString(), QStringLiteral("6:00"));
        QCOMPARE(m.data(m.index(2, 3)).toString(), QStringLiteral("6:00"));
        // Within order: only the cell changes; the same time changes nothing.
        m.setTime(m.index(3, 3), QTime(21, 30));
        QCOMPARE(m.data(m.index(3, 1)).toString(), QStringLiteral("8:00"));
        QCOMPARE(m.wtt().time(3, 1), QTime(21, 30));
        changed.clear();
        // Setting the same time again and writing the stored value of point 0 back through column
        // 2 raises no dataChanged.
        m.setTime(m.index(3, 3), QTime(21, 30));
        m.setValue(m.index(3, 2), m.wtt().value(3, 0));
        QCOMPARE(changed.count(), 0);
        // Code 2 in column 4 shows as "Tсн2" in a heating table, and point 1's time stays 21:30.
        m.setValue(m.index(3, 4), 2);
        QCOMPARE(m.data(m.index(3, 4)).toString(), QStringLiteral("Tсн2"));
        QCOMPARE(m.wtt().value(3, 1), 2);
        QCOMPARE(m.wtt().time(3, 1), QTime(21, 30));
    }

    // Typing 7:15: a warning, and the cell shows 7:00. A whole half hour
    // goes through without one; the value editor stores the chosen code.
    void delegates()
    {
        // Hot-water grid; ModalRecorder captures message box requests with their title and text.
        // Columns 1 and 3 share one TimeEditDelegate.
        WttGrid grid(LoopKind::HotWater, nullptr);
        WttModel *m = grid.wttModel();
        ModalRecorder boxes;
        TimeEditDelegate *times = qobject_cast<TimeEditDelegate *>(grid.itemDelegateForColumn(1));
        QVERIFY(times && grid.itemDelegateForColumn(3) == times);
        std::unique_ptr<QWidget> e(times->createEditor(&grid, QStyleOptionViewItem(), m->index(0, 1)));
        auto *edit = qobject_cast<QTimeEdit *>(e.get());
        QVERIFY(edit);
        QCOMPARE(edit->displayFormat(), QStringLiteral("h:mm"));
        // 7:15 is not a multiple of 30 minutes: one warning appears and 7:00 is stored, and the
        // editor then reloads 7:00.
        edit->setTime(QTime(7, 15));
        times->setModelData(edit, m, m->index(0, 1));
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.lastTitle(), QStringLiteral("Предупреждение"));
        QCOMPARE(boxes.lastText(), QStringLiteral("Количество минут в недельном графике должно быть кратно 30. "
                                                   "Введенное вами значение будет округлено"));
        QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("7:00"));
        times->setEditorData(edit, m->index(0, 1));
        QCOMPARE(edit->time(), QTime(7, 0));
        // 7:30 is stored with no new warning, so the request count stays at 1.
        edit->setTime(QTime(7, 30));
        times->setModelData(edit, m, m->index(0, 1));
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("7:30"));

        // Columns 2 and 4 share one ComboDelegate; combo index 2 stores code 2, shown as "Tг2" in
        // this hot-water table.
        auto *values = qobject_cast<ComboDelegate *>(grid.itemDelegateForColumn(2));
        QVERIFY(values && grid.itemDelegateForColumn(4) == values);
        std::unique_ptr<QWidget> c(values->createEditor(&grid, QStyleOptionViewItem(), m->index(0, 2)));
        auto *combo = qobject_cast<QSmartComboBox *>(c.get());
        values->setEditorData(combo, m->index(0, 2));
        QCOMPARE(combo->currentText(), QStringLiteral("Откл."));
        combo->setCurrentIndex(2);
        values->setModelData(combo, m, m->index(0, 2));
        QCOMPARE(m->wtt().value(0, 0), 2);
        QCOMPARE(m->data(m->index(0, 2)).toString(), QStringLiteral("Tг2"));
    }

    // Texts, headers, value codes and temperature ranges per table type.
    void kinds_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("loop");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("labels");   // empty: no spin boxes
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        // The degree sign, from code point U+00B0, used in the heating code text and in the spin
        // box suffix.
        const QString deg = QString(QChar(0x00B0));
        QTest::newRow("heating") << 210 << 8 << 10 << 0 << "Снижение"
            << QStringList({"0" + deg + "С", "Tсн1", "Tсн2"}) << QStringList({"Tсн1:", "Tсн2:"}) << 0 << 10;
        QTest::newRow("hot water") << 210 << 8 << 20 << 0 << "Задание"
            << QStringList({"Откл.", "Tг1", "Tг2"}) << QStringList({"Tг1:", "Tг2:"}) << 1 << 99;
        QTest::newRow("hot water, model 10 fw 1") << 10 << 1 << 12 << 1 << "Задание"
            << QStringList({"Откл.", "Tг1", "Tг2"}) << QStringList({"Tг1:", "Tг2:"}) << 30 << 70;
        QTest::newRow("ventilation") << 210 << 8 << 33 << 1 << "Состояние"
            << QStringList({"Стоп", "Пуск"}) << QStringList() << 0 << 0;
        QTest::newRow("pump changeover") << 210 << 8 << 15 << 1 << "Состояние"
            << QStringList({"Выкл.", "Вкл."}) << QStringList({"Тн вкл.:", "Тн выкл.:"}) << -10 << 40;
        // The program 10 relay table has an empty value header and an empty text for code 0.
        QTest::newRow("relays of program 10") << 10 << 2 << 14 << 4 << ""
            << QStringList({"", "Tсн1", "Tсн2"}) << QStringList({"Tсн1:", "Tсн2:"}) << 0 << 10;
    }
    void kinds()
    {
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(int, program);
        QFETCH(int, loop);
        QFETCH(QString, header);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, labels);
        QFETCH(int, min);
        QFETCH(int, max);
        BoxHost host;
        // The loop column is WttGB's first argument. Every kind has the same title, the same
        // header over both value columns, a 1-based vertical header (row 6 shows 7) and Sunday in
        // row 0.
        WttGB box(loop, DevInfo(T, model, firmware, program, false), &host);
        QCOMPARE(box.title(), QStringLiteral("Недельный график"));
        QAbstractItemModel *m = box.grid()->model();
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), header);
        QCOMPARE(m->headerData(4, Qt::Horizontal).toString(), header);
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Время 1"));
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("День недели"));
        QCOMPARE(m->headerData(6, Qt::Vertical).toInt(), 7);
        QCOMPARE(m->data(m->index(0, 0)).toString(), QStringLiteral("Воскресенье"));
        std::unique_ptr<QWidget> e(box.grid()->itemDelegateForColumn(2)->createEditor(
            box.grid(), QStyleOptionViewItem(), m->index(0, 2)));
        auto *combo = qobject_cast<QSmartComboBox *>(e.get());
        QStringList items;
        // Each combo item's data equals its index, so the codes run 0 to n-1 in the order of the
        // expected texts.
        for (int i = 0; i < combo->count(); ++i) {
            QCOMPARE(combo->itemData(i).toInt(), i);
            items << combo->itemText(i);
        }
        QCOMPARE(items, codes);
        // The two temperature spin boxes exist only when the row lists labels; each takes the
        // row's range and a " °C" suffix.
        QCOMPARE(box.temp1() != nullptr, !labels.isEmpty());
        QCOMPARE(texts(box.findChildren<QLabel *>()), labels);
        if (box.temp1()) {
            for (QSmartSpinBox *s : {box.temp1(), box.temp2()}) {
                QCOMPARE(s->minimum(), min);
                QCOMPARE(s->maximum(), max);
                QCOMPARE(s->suffix(), QStringLiteral(" %1C").arg(QChar(0x00B0)));
                QVERIFY(s->isEnabled());
            }
        }
    }

    // The second loop of a Tavro 210 with firmware 1: a hot-water schedule
    // without its temperatures; the relay schedule takes its title.
    void firmware1AndTitle()
    {
        BoxHost host;
        // Same device, model 210 firmware 1 program 22: loop 1 keeps its temperature spins but
        // disables them, while loop 0 leaves them enabled.
        WttGB second(1, DevInfo(T, 210, 1, 22, false), &host);
        WttGB first(0, DevInfo(T, 210, 1, 22, false), &host);
        QVERIFY(!second.temp1()->isEnabled() && !second.temp2()->isEnabled());
        QVERIFY(first.temp1()->isEnabled());
        // The optional last argument replaces the title; relay loop 4 on model 10 firmware 2
        // reports the HotWater kind.
        WttGB relay(4, DevInfo(T, 10, 2, 12, false), &host, QStringLiteral("Недельный график реле 1"));
        QCOMPARE(relay.title(), QStringLiteral("Недельный график реле 1"));
        QCOMPARE(relay.kind(), int(LoopKind::HotWater));
    }

    // A read that changes the schedule marks the tab modified; the same
    // record again raises nothing. Apply gives back the shown record.
    void loadApply()
    {
        BoxHost host;
        // The first read changes the shown schedule from the empty one, so the host sees a change.
        WttGB box(0, DevInfo(T, 210, 8, 20, false), &host);
        ds::PGParams p;
        p.m_wtt = table(QTime(6, 30), QTime(22, 0));
        p.m_wtt.setValue(5, 1, 2);
        p.m_wtt.m_value1 = 55;
        p.m_wtt.m_value2 = 0;   // below the range: shown as 1, kept unless edited
        box.loadFrom(&p);
        QVERIFY(host.changes > 0);
        host.changes = 0;
        QSignalSpy reset(box.grid()->model(), &QAbstractItemModel::modelReset);
        // An equal record read again raises no change and no modelReset.
        const ds::PGParams same = p;
        box.loadFrom(&same);
        QCOMPARE(host.changes, 0);
        QCOMPARE(reset.count(), 0);

        QCOMPARE(box.temp2()->value(), 1);
        ds::PGParams out;
        // Apply into a default record gives a table equal to p's, including m_value2 0 that showed
        // as 1.
        QVERIFY(box.applyTo(&out));
        QVERIFY(out.m_wtt == p.m_wtt);
        // One edit counts as exactly one change; the new m_value2 45 is written, and the day data
        // stays as read.
        box.temp2()->setValue(45);
        QCOMPARE(host.changes, 1);
        QVERIFY(box.applyTo(&out));
        QCOMPARE(int(out.m_wtt.m_value2), 45);
        QCOMPARE(out.m_wtt.m_data, p.m_wtt.m_data);

        // On its own the grid gets its whole size: no scroll bars.
        WttGB shown(0, DevInfo(T, 210, 8, 20, false), nullptr);
        shown.loadFrom(&p);
        QVERIFY(saveScreenshot(&shown, QStringLiteral("wttgb_hotwater")));
        // The grid ends up exactly at its sizeHint, which leaves no scroll bars.
        QCOMPARE(shown.grid()->size(), shown.grid()->sizeHint());
        QVERIFY(!shown.grid()->verticalScrollBar()->isVisible());
        QVERIFY(!shown.grid()->horizontalScrollBar()->isVisible());
    }

    // The box on the heating tab of a simulated Tavro 210: read, one cell
    // and one temperature edited, Apply: the device holds the new schedule.
    void applyOnDevice()
    {
        // Program 12 rig; the test's checks read the table's m_data at address 25 and the two
        // temperatures at 26 and 27 (temp2 shows the 5 seeded at 27).
        SimRig rig(T, 210, 8, 12);
        ds::WeekTimeTable w = table(QTime(7, 0), QTime(23, 0));
        SimLoopImage::setMb(rig.sim, 210, 25, 0, w.m_data);
        SimLoopImage::setMb(rig.sim, 210, 26, 0, {3});
        SimLoopImage::setMb(rig.sim, 210, 27, 0, {5});
        LoopParamWidget tab(&rig.dev, 0, nullptr);
        QVERIFY(tab.reload());
        WttGB *box = tab.findChild<WttGB *>();
        QVERIFY(box);
        QCOMPARE(box->temp2()->value(), 5);
        WttModel *m = box->grid()->wttModel();
        // Day 6 point 1 is set to 12:30 with code 1; the same edits on w give the table expected
        // on the device.
        m->setTime(m->index(6, 3), QTime(12, 30));
        m->setValue(m->index(6, 4), 1);
        box->temp1()->setValue(4);
        QVERIFY(tab.apply());
        w.setTime(6, 1, QTime(12, 30));
        w.setValue(6, 1, 1);
        // Fourteen words are read back from address 25 and compared with w's m_data; address 27
        // keeps the unedited 5.
        QCOMPARE(SimLoopImage::mb(rig.sim, 210, 25, 0, 14), w.m_data);
        QCOMPARE(SimLoopImage::mb(rig.sim, 210, 26, 0, 1), QVector<quint16>{4});
        QCOMPARE(SimLoopImage::mb(rig.sim, 210, 27, 0, 1), QVector<quint16>{5});
    }
};

QTEST_MAIN(TestWttGB)
#include "tst_wttgb.moc"
