// The attribute view over a device list of demo devices: the filter table
// (loop kind, model, attribute tree), the sort order of the rows, an
// unchanged filter keeping the table while F5 reloads it, a removed device
// leaving the table at once, the checks before a group operation, the
// attributes dialog reached from the table, and a screenshot.

#include "fixtures/attributefiles.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"

#include "tavroplus/qdevicemodel.h"

#include "tavrogroup/attributesdlg.h"
#include "tavrogroup/attributetreewidget.h"
#include "tavrogroup/clusterwidget.h"
#include "tavrogroup/tabledevicemodel.h"

#include "tavrocommon/device/qdevice.h"

#include "guiTools/filteritems.h"
#include "guiTools/qbasetableview.h"
#include "guiTools/smallclasses.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// One device for build: the address goes into a DevAddress with true as its first argument, and
// the values are saved to the provider under that device's uuid.
struct DeviceRow {
    QString name;
    DevInfo info;
    int address;
    AttributeValues values;
};

// A: two hot-water loops, B: two heating loops, C: heating + hot water,
// D: a valve drive without loops.
QList<DeviceRow> standardRows()
{
    // District codes 1 and 2 are Северный and Южный, owner codes 7 and 8 are Город and Частный; A
    // and C share address 9, which the sort tests rely on.
    return {
        {"A", DevInfo(DevInfo::Tavro, 210, 10, 22, false), 9, {{3, tRefCode(1)}}},
        {"B", DevInfo(DevInfo::Tavro, 110, 9, 11, false), 10, {{3, tRefCode(2)}, {5, tRefCode(7)}}},
        {"C", DevInfo(DevInfo::Tavro, 210, 10, 12, false), 9, {}},
        {"D", DevInfo(DevInfo::Mirel, 225, 6, 99, false), 11, {{5, tRefCode(8)}}},
    };
}

// Names in the order shownDevices returns them, the order the group operation receives.
QStringList shownNames(const ClusterWidget &w)
{
    QStringList list;
    for (const tDevice &d : w.shownDevices())
        list << d.device()->name();
    return list;
}

// Searches the whole tree and takes the first exact match; nullptr when there is none.
QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class TestClusterWidget : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PortTestDir> m_dir;
    std::unique_ptr<RecordingPrinter> m_printer;
    std::unique_ptr<QDeviceModel> m_model;
    std::unique_ptr<ClusterWidget> m_view;

    // nullptr when no device carries the name.
    QDevice *device(const QString &name) const
    {
        for (QDevice *d : m_model->devices())
            if (d->name() == name)
                return d;
        return nullptr;
    }

    // The device list and its attribute values, then the view over them.
    void build(const QList<DeviceRow> &rows)
    {
        // The attribute files are written and loaded before the devices are added, and each
        // device's values are then saved under its uuid.
        QVERIFY(attrfiles::writeStandard());
        attrfiles::load();
        m_model.reset(new QDeviceModel);
        for (const DeviceRow &r : rows) {
            QDevice *d = QDevice::createDemoDevice(r.info);
            d->setName(r.name);
            d->setAddress(DevAddress(true, quint16(r.address)));
            m_model->addDevice(d);
            QVERIFY(DeviceAttributesProvider::instance()->setAttributes(d->uuid(), r.values));
        }
        QDeviceModel *model = m_model.get();
        // The lambda returns the model's device list at each call rather than a copy made now, so
        // later additions and removals reach the view.
        m_view.reset(new ClusterWidget(model, [model] { return model->devices(); }));
        // Shown and active, so that its keys (Return, F5) reach it.
        m_view->show();
        QApplication::setActiveWindow(m_view.get());
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }

private slots:
    void init()
    {
        m_dir.reset(new PortTestDir);
        QVERIFY(m_dir->enter());
        m_dir->holdSettings();
        m_printer.reset(new RecordingPrinter);
    }
    void cleanup()
    {
        // The view goes before the model it was given, and both before the settings are reset and
        // the folder is left.
        m_view.reset();
        m_model.reset();
        SmartSettings::resetForTesting();
        m_printer.reset();
        m_dir.reset();
    }

    void columns()
    {
        build(standardRows());
        TableDeviceModel *m = m_view->tableModel();
        // Eight columns: the fixed, untitled column 0 (27 pixels wide) and seven titled ones, the
        // last two being the attribute types.
        QCOMPARE(m->columnCount(), 8);
        QStringList headers;
        for (int c = 0; c < m->columnCount(); ++c)
            headers << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(headers, (QStringList{"", "Наименование", "Контуры", "Модель", "Соединение", "Сетевой ид-р\n(адрес)",
                                       "Район", "Владелец"}));
        QCOMPARE(m->headerData(0, Qt::Horizontal, FixedColumnRole).toBool(), true);
        QCOMPARE(m_view->mainView()->columnWidth(0), 27);
        // Row B: heating twice, its model, demo line, address, both values.
        QStringList cells;
        // Starting at column 1, cells.at(i) holds column i+1: at(1) is the loops, at(4) the
        // address, mid(5) columns 6 and 7.
        for (int c = 1; c < m->columnCount(); ++c)
            cells << m->index(1, c).data().toString();
        QCOMPARE(cells.at(0), QStringLiteral("B"));
        QCOMPARE(cells.at(1), QStringLiteral("ОТП + ОТП"));
        QCOMPARE(cells.at(4), QStringLiteral("10"));
        QCOMPARE(cells.mid(5), (QStringList{"Южный", "Город"}));
        QCOMPARE(m->index(1, 6).data(Qt::ToolTipRole).toString(), QStringLiteral("Южный"));
        // 129 is Qt::AlignLeft (1) | Qt::AlignVCenter (128); 132 below is Qt::AlignHCenter (4) |
        // Qt::AlignVCenter (128).
        QCOMPARE(m->index(1, 1).data(Qt::TextAlignmentRole).toInt(), 129);
        QCOMPARE(m->index(1, 2).data(Qt::TextAlignmentRole).toInt(), 132);
        QVERIFY(!m->index(1, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
        // The vertical header numbers rows from 1, so row index 1 shows 2.
        QCOMPARE(m->headerData(1, Qt::Vertical, Qt::DisplayRole).toInt(), 2);
    }

    void filterTable_data()
    {
        // Code 0 for the loop kind or the model means no limit. An untick entry "type:value" picks
        // a child of the "Районы" (district) or "Владельцы" (owner) branch; a bare text is
        // searched anywhere in the tree.
        QTest::addColumn<int>("loopKind");
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("untick"); // tree items clicked off
        QTest::addColumn<QStringList>("shown");
        const QStringList none;
        QTest::newRow("everything") << 0 << 0 << none << QStringList{"A", "B", "C", "D"};
        QTest::newRow("heating in either loop") << 2 << 0 << none << QStringList{"B", "C"};
        QTest::newRow("hot water") << 1 << 0 << none << QStringList{"A", "C"};
        QTest::newRow("model 110") << 0 << 110 << none << QStringList{"B"};
        QTest::newRow("model 210, heating") << 2 << 210 << none << QStringList{"C"};
        QTest::newRow("district must be set") << 0 << 0 << QStringList{"district:-- Нет значения --"}
                                              << QStringList{"A", "B"};
        QTest::newRow("not Северный") << 0 << 0 << QStringList{"district:Северный"} << QStringList{"B", "C", "D"};
        QTest::newRow("every district value off") << 0 << 0 << QStringList{"Районы"} << QStringList{};
        // Unticking Южный drops B; unticking owner's no-value leaf drops A and C, which have no
        // owner; only D (no district, owner Частный) is left.
        QTest::newRow("two types") << 0 << 0 << QStringList{"district:Южный", "owner:-- Нет значения --"}
                                   << QStringList{"D"};
    }
    void filterTable()
    {
        QFETCH(int, loopKind);
        QFETCH(int, model);
        QFETCH(QStringList, untick);
        QFETCH(QStringList, shown);
        build(standardRows());
        m_view->loopKindItem()->combo()->setCurrentCode(tRefCode(qint16(loopKind)));
        m_view->modelItem()->combo()->setCurrentCode(tRefCode(qint16(model)));
        QTreeWidget *tree = m_view->treeItem()->tree();
        for (const QString &path : untick) {
            QTreeWidgetItem *item = nullptr;
            if (path.contains(QLatin1Char(':'))) {
                QTreeWidgetItem *branch = findItem(tree, path.section(':', 0, 0) == "district" ? "Районы" : "Владельцы");
                QVERIFY(branch);
                for (int i = 0; i < branch->childCount(); ++i)
                    if (branch->child(i)->text(0) == path.section(':', 1))
                        item = branch->child(i);
            } else {
                item = findItem(tree, path);
            }
            QVERIFY2(item, qPrintable(path));
            // The state is set directly instead of clicked, and the rows are compared right after,
            // so the filter has to follow the tree change at once.
            item->setCheckState(0, Qt::Unchecked);
        }
        QCOMPARE(shownNames(*m_view), shown);
        QCOMPARE(m_view->currentLoopKind(), loopKind);
    }

    void sortOrder_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("shown");
        // Addresses as text: "10" < "11" < "9"; A and C share 9 and keep
        // their list order, reversed when descending.
        QTest::newRow("address ascending") << 5 << int(Qt::AscendingOrder) << QStringList{"B", "D", "A", "C"};
        QTest::newRow("address descending") << 5 << int(Qt::DescendingOrder) << QStringList{"C", "A", "D", "B"};
        QTest::newRow("model ascending") << 3 << int(Qt::AscendingOrder) << QStringList{"D", "B", "A", "C"};
        // C and D have no district and come first, in list order; then A (Северный) and B (Южный).
        QTest::newRow("district, empty first") << 6 << int(Qt::AscendingOrder) << QStringList{"C", "D", "A", "B"};
        QTest::newRow("name descending") << 1 << int(Qt::DescendingOrder) << QStringList{"D", "C", "B", "A"};
    }
    void sortOrder()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QStringList, shown);
        build(standardRows());
        m_view->mainView()->sortByColumn(column, Qt::SortOrder(order));
        QCOMPARE(shownNames(*m_view), shown);
        // A reload keeps the order.
        m_view->refresh();
        QCOMPARE(shownNames(*m_view), shown);
    }

    void equalFilterKeepsTableF5Reloads()
    {
        build(standardRows());
        // The loader's address tells whether the table was rebuilt: the same pointer after a
        // filter change means the rows were kept, a different one after F5 means they were
        // reloaded.
        const tBaseRecFilter *loader = m_view->mainView()->loader();
        QVERIFY(loader);
        m_view->onFilterChanged();
        QCOMPARE(m_view->mainView()->loader(), loader);
        // "Сбросить" on a filter that is reset already changes nothing either.
        m_view->filterBox()->resetButton()->click();
        QCOMPARE(m_view->mainView()->loader(), loader);

        QTest::keyClick(m_view.get(), Qt::Key_F5);
        QVERIFY(m_view->mainView()->loader() != loader);
    }

    void listChangesReachTheTableAtOnce()
    {
        build(standardRows());
        m_view->loopKindItem()->combo()->setCurrentCode(tRefCode(2));
        QCOMPARE(shownNames(*m_view), (QStringList{"B", "C"}));
        m_view->mainView()->selectRow(0);

        m_model->removeDevice(device(QStringLiteral("B")));
        QCOMPARE(shownNames(*m_view), (QStringList{"C"}));
        m_model->move(false, 2); // D above C
        // D has no loops and stays hidden, so the count of two means the added device also passes
        // the heating filter.
        m_model->addDevice(QDevice::createDemoDevice(DevInfo(DevInfo::Tavro, 110, 9, 10, false)));
        QCOMPARE(shownNames(*m_view).count(), 2);
        // What the group operation gets is never a removed device.
        m_model->removeDevice(device(QStringLiteral("C")));
        const QList<tDevice> rows = m_view->shownDevices();
        QCOMPARE(rows.count(), 1);
        // The list was A, B, C, D; without B it is A, C, D, the move gives A, D, C, the addition
        // appends the new device, and without C it is A, D, new, so the remaining row is 2.
        QCOMPARE(m_model->rowOf(rows.first().device()), 2);
    }

    void groupOperationChecks()
    {
        build(standardRows());
        m_view->mainView()->sortByColumn(1, Qt::DescendingOrder);
        QList<QPair<int, QStringList>> requests;
        connect(m_view.get(), &ClusterWidget::groupOperationRequested, this,
                [&requests](int kind, const QList<tDevice> &devices) {
                    QStringList names;
                    for (const tDevice &d : devices)
                        names << d.device()->name();
                    requests.append(qMakePair(kind, names));
                });
        ModalRecorder rec;
        // "-- ВСЕ --": the loop-kind warning although rows are shown.
        m_view->onGroupOperation();
        QCOMPARE(rec.lastTitle(), QStringLiteral("Предупреждение"));
        QCOMPARE(rec.lastText(),
                 QStringLiteral("Для совершения групповой операции необходимо выбрать тип контура (ГВС, ОТП и т.д.)"));
        // Ventilation: nobody has it.
        m_view->loopKindItem()->combo()->setCurrentCode(tRefCode(5));
        m_view->onGroupOperation();
        QCOMPARE(rec.lastText(), QStringLiteral("Список устройств пуст. Попробуйте изменить параметры фильтра"));
        // Two warnings, one per failed attempt, and no groupOperationRequested at all.
        QCOMPARE(rec.requests.count(), 2);
        QVERIFY(requests.isEmpty());

        m_view->loopKindItem()->combo()->setCurrentCode(tRefCode(2));
        m_view->onGroupOperation();
        QCOMPARE(rec.requests.count(), 2);
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first().first, 2);
        // Names come in the descending sort set above, not in list order.
        QCOMPARE(requests.first().second, (QStringList{"C", "B"})); // table order
    }

    void editAttributesFromTheTable()
    {
        build(standardRows());
        QBaseTableView *table = m_view->mainView();
        table->setCurrentIndex(table->model()->index(2, 1)); // C, no values
        QStringList shownInDialog;
        // Return opens the dialog modally and blocks in its event loop; a zero timer posted
        // beforehand runs inside that loop, finds the dialog as the active modal widget, reads it
        // and accepts it.
        QTimer::singleShot(0, this, [&shownInDialog] {
            auto *dlg = qobject_cast<AttributesDlg *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Изменить"));
            for (QRefComboBox *c : dlg->combos())
                shownInDialog << c->currentText();
            dlg->combos().at(1)->setCurrentCode(tRefCode(8));
            dlg->okButton()->click();
        });
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(shownInDialog, (QStringList{"-- НЕТ --", "-- НЕТ --"}));
        // Accepted: the table shows the new value at once.
        QCOMPARE(m_view->tableModel()->index(2, 7).data().toString(), QStringLiteral("Частный"));
        AttributeValues v;
        DeviceAttributesProvider::instance()->attributes(device(QStringLiteral("C"))->uuid(), v);
        QCOMPARE(v, (AttributeValues{{5, tRefCode(8)}}));
    }

    void screenshot()
    {
        build(standardRows());
        // Unticks the first value of the first type branch before the picture is taken.
        m_view->treeItem()->tree()->topLevelItem(0)->child(0)->child(0)->setCheckState(0, Qt::Unchecked);
        m_view->resize(1400, 420);
        m_view->mainView()->selectRow(0);
        QVERIFY(saveScreenshot(m_view.get(), QStringLiteral("attribute_view")));
    }
};

QTEST_MAIN(TestClusterWidget)
#include "tst_clusterwidget.moc"
