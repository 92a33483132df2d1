// The attribute tree of the filter box and the attributes dialog: tri-state
// clicks on the check boxes, the saved state and its restoring, and the
// dialog's choices reaching the values file ("-- НЕТ --" removes a key; a
// failed save keeps the dialog open).

#include "fixtures/attributefiles.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"

#include "tavrogroup/attributesdlg.h"
#include "tavrogroup/attributetreewidget.h"
#include "tavrogroup/tdevice.h"

#include "tavrocommon/device/qdevice.h"

#include "guiTools/smallclasses.h"
#include "guiTools/smartsettings.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Clicks the item's check box the way the user does.
void clickCheck(QTreeWidget *tree, QTreeWidgetItem *item)
{
    // Scrolling first keeps visualItemRect meaningful: for an item outside the viewport it would
    // give a rectangle off the visible area and the click would miss.
    tree->scrollToItem(item);
    // The option is filled the way the view paints the item, with a check indicator and display
    // text, so the style lays the check box out exactly as on screen and its rectangle is where a
    // user would click.
    QStyleOptionViewItem opt;
    opt.initFrom(tree->viewport());
    opt.rect = tree->visualItemRect(item);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    opt.font = item->font(0);
    opt.text = item->text(0);
    opt.features |= QStyleOptionViewItem::HasDisplay;
    // subElementRect returns the indicator rectangle inside opt.rect, in viewport coordinates,
    // which is what a mouse click sent to the viewport expects.
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, tree);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

// The states of the items in tree order, as "text=state".
QStringList states(QTreeWidget *tree)
{
    // QTreeWidgetItemIterator walks depth first, a parent before its children, so the list reads
    // "Все", then each type branch followed by its values; the number is the Qt::CheckState value:
    // 0 unchecked, 1 partly checked, 2 checked.
    QStringList list;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        list << QStringLiteral("%1=%2").arg((*it)->text(0)).arg(int((*it)->checkState(0)));
    return list;
}

// The path is split on '/' with empty parts dropped, so "" returns the top item "Все" itself and
// "Районы/Южный" steps down from it by exact text. A part with no matching child sets x to null,
// every later step keeps it null, and the caller gets nullptr; among children with equal text the
// last one is taken.
QTreeWidgetItem *item(QTreeWidget *tree, const QString &path)
{
    QTreeWidgetItem *x = tree->topLevelItem(0);
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; x && i < x->childCount(); ++i)
            if (x->child(i)->text(0) == part)
                next = x->child(i);
        x = next;
    }
    return x;
}

// The text of the leaf that stands for "no value of this type"; every type branch in the expected
// lists ends with it.
const QString kNone = QStringLiteral("-- Нет значения --");

} // namespace

class TestAttributeTree : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PortTestDir> m_dir;
    std::unique_ptr<RecordingPrinter> m_printer;
    std::unique_ptr<QWidget> m_host;
    // Both are set by makeTree and never deleted here; they are replaced only after m_host has
    // been reset, so they must not be used between a reset and the next makeTree.
    QFilterBox *m_box = nullptr;
    AttributeTreeWidget *m_tree = nullptr;

    // A filter box holding only the tree, restored from the settings.
    void makeTree()
    {
        // restoreState runs after the tree is built so the saved ticks find their items; the host
        // is shown and exposed so that visualItemRect and the simulated clicks work on real
        // geometry.
        m_host.reset(new QWidget);
        m_box = new QFilterBox(QStringLiteral("Фильтр"), m_host.get(), QStringLiteral("Test"));
        m_tree = new AttributeTreeWidget(m_box, QStringLiteral("&Атрибуты:"), 1.5, 2, Qt::Checked);
        m_box->restoreState();
        m_host->resize(400, 500);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }

private slots:
    void init()
    {
        // Each test gets a fresh PortTestDir, with the settings held inside it, so no ticks saved
        // by one test reach the next.
        m_dir.reset(new PortTestDir);
        QVERIFY(m_dir->enter());
        m_dir->holdSettings();
        m_printer.reset(new RecordingPrinter);
    }
    void cleanup()
    {
        // The host goes first, while the settings are still held, because the filter box saves its
        // state when it is destroyed; only then are the settings reset.
        m_host.reset();
        SmartSettings::resetForTesting();
        m_printer.reset();
        m_dir.reset();
    }

    void triStateClicks_data()
    {
        QTest::addColumn<QStringList>("clicks"); // item paths below "Все" ("" is "Все")
        QTest::addColumn<QStringList>("expected");
        // writeStandard gives two types, "Районы" with Северный and Южный and "Владельцы" with
        // Город and Частный, each branch closed by the no-value leaf: nine items in all.
        const QStringList allOn{"Все=2", "Районы=2", "Северный=2", "Южный=2", kNone + "=2",
                                "Владельцы=2", "Город=2", "Частный=2", kNone + "=2"};
        QTest::newRow("nothing clicked: all ticked") << QStringList{} << allOn;
        QTest::newRow("Все off")
            << QStringList{""}
            << QStringList{"Все=0", "Районы=0", "Северный=0", "Южный=0", kNone + "=0",
                           "Владельцы=0", "Город=0", "Частный=0", kNone + "=0"};
        QTest::newRow("Все off and on") << QStringList{"", ""} << allOn;
        QTest::newRow("one value off")
            << QStringList{"Районы/Южный"}
            << QStringList{"Все=1", "Районы=1", "Северный=2", "Южный=0", kNone + "=2",
                           "Владельцы=2", "Город=2", "Частный=2", kNone + "=2"};
        // Once every leaf under "Районы" is off, the branch turns off too, while "Все" stays
        // partly checked because the other branch is still on.
        QTest::newRow("every leaf of a branch off")
            << QStringList{"Районы/Южный", "Районы/Северный", "Районы/" + kNone}
            << QStringList{"Все=1", "Районы=0", "Северный=0", "Южный=0", kNone + "=0",
                           "Владельцы=2", "Город=2", "Частный=2", kNone + "=2"};
        // Clicking a partly checked item ticks it and everything below it, rather than clearing
        // it.
        QTest::newRow("partly ticked branch clicked")
            << QStringList{"Районы/Южный", "Районы"} << allOn;
        QTest::newRow("Все partly ticked clicked")
            << QStringList{"Владельцы", ""} << allOn;
    }
    // The files are written and loaded before makeTree, so the tree is built from them; each click
    // must raise exactly one filterChanged.
    void triStateClicks()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, expected);
        QVERIFY(attrfiles::writeStandard());
        attrfiles::load();
        makeTree();
        QSignalSpy changes(m_box, &QFilterBox::filterChanged);
        for (const QString &path : clicks) {
            QTreeWidgetItem *x = item(m_tree->tree(), path);
            QVERIFY2(x, qPrintable(path));
            clickCheck(m_tree->tree(), x);
        }
        QCOMPARE(states(m_tree->tree()), expected);
        QCOMPARE(changes.count(), clicks.count());
    }

    void savedStateRoundTrip()
    {
        QVERIFY(attrfiles::write(QStringLiteral("types.ini"),
                                 QStringLiteral("[t]\r\ncode=3\r\nname=Тип\r\nnamePlural=Типы\r\n")));
        QVERIFY(attrfiles::write(QStringLiteral("codes.ini"), QStringLiteral("[t]\r\n1=Альфа\r\n2=Бета\r\n")));
        attrfiles::load();
        makeTree();
        clickCheck(m_tree->tree(), item(m_tree->tree(), QStringLiteral("Типы/Бета")));
        // One entry per leaf of the branch, in order: a ticked value is type*65536+code (Альфа:
        // 3*65536+1 = 196609), an unticked one its negative (Бета: -196610), and the no-value leaf
        // type*65536 = 196608; condition keeps the ticked ones, with the no-value leaf as code 0.
        const QVariantList expected{3 * 65536 + 1, -(3 * 65536 + 2), 3 * 65536};
        QCOMPARE(m_tree->state().toList(), expected);
        QCOMPARE(m_tree->condition(), (QSet<RefKey>{RefKey(3, 1), RefKey(3, 0)}));

        // The box saves when it goes; the next start brings the same ticks.
        const QStringList before = states(m_tree->tree());
        m_host.reset();
        SmartSettings::resetForTesting();
        makeTree();
        QCOMPARE(states(m_tree->tree()), before);
        // Expansion of the branch is restored along with the ticks.
        QVERIFY(m_tree->tree()->topLevelItem(0)->child(0)->isExpanded());

        // A value added to the codes file since: unticked like its saved
        // unticked sibling.
        m_host.reset();
        // The settings are reset and the codes file rewritten before the next tree, so it meets a
        // value (code 4) that the saved state does not know.
        SmartSettings::resetForTesting();
        QVERIFY(attrfiles::write(QStringLiteral("codes.ini"),
                                 QStringLiteral("[t]\r\n1=Альфа\r\n2=Бета\r\n4=Гамма\r\n")));
        attrfiles::load();
        makeTree();
        QCOMPARE(states(m_tree->tree()),
                 (QStringList{"Все=1", "Типы=1", "Альфа=2", "Бета=0", "Гамма=0", kNone + "=2"}));
    }

    void noTypesOnlyAll()
    {
        attrfiles::load(); // no files at all
        makeTree();
        QCOMPARE(states(m_tree->tree()), QStringList{"Все=2"});
        // With no types, the whole state is a single 0 entry.
        QCOMPARE(m_tree->state().toList(), QVariantList{0});
        // Unticked, it is saved as 0 all the same; types added to the files
        // afterwards come back ticked, so the table still shows every device.
        clickCheck(m_tree->tree(), m_tree->tree()->topLevelItem(0));
        QCOMPARE(states(m_tree->tree()), QStringList{"Все=0"});
        QCOMPARE(m_tree->state().toList(), QVariantList{0});
        m_host.reset();
        SmartSettings::resetForTesting();
        QVERIFY(attrfiles::writeStandard());
        attrfiles::load();
        makeTree();
        QCOMPARE(states(m_tree->tree()).first(), QStringLiteral("Все=2"));
        // Six keys: the two standard types each give two values plus their no-value leaf, all
        // ticked.
        QCOMPARE(m_tree->condition().count(), 6);
    }

    void dialogChoicesReachTheFile()
    {
        QVERIFY(attrfiles::writeStandard());
        attrfiles::load();
        std::unique_ptr<QDevice> d(QDevice::createDemoDevice(DevInfo(DevInfo::Tavro, 210, 10, 22, false)));
        // QUuid::toString puts the uuid in braces; mid(1, 36) strips them and %7B/%7D put them
        // back percent-encoded, as the keys appear in the values file.
        const QString key = QStringLiteral("%7B") + d->uuid().toString().mid(1, 36) + QStringLiteral("%7D");
        QVERIFY(DeviceAttributesProvider::instance()->setAttributes(d->uuid(), {{3, tRefCode(1)}, {5, tRefCode(7)}}));
        AttributeValues values;
        DeviceAttributesProvider::instance()->attributes(d->uuid(), values);
        // The row is built from the values read back from the store, so the dialog opens on what
        // the file holds.
        const tDevice row(d.get(), 0, values);

        {
            AttributesDlg dlg(&row);
            QCOMPARE(dlg.combos().count(), 2);
            QCOMPARE(dlg.combos().at(0)->currentText(), QStringLiteral("Северный"));
            QCOMPARE(dlg.combos().at(1)->currentText(), QStringLiteral("Город"));
            QVERIFY(!dlg.combos().at(0)->isEditable());
            dlg.combos().at(0)->setCurrentIndex(0); // "-- НЕТ --"
            QCOMPARE(dlg.combos().at(0)->currentText(), QStringLiteral("-- НЕТ --"));
            dlg.okButton()->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QString text = attrfiles::read(QStringLiteral("devattributes.ini"));
        // The part before "[owner]" is the district section, which must no longer hold the device;
        // its owner value 7 has to stay.
        QVERIFY2(!text.section(QStringLiteral("[owner]"), 0, 0).contains(key), qPrintable(text));
        QVERIFY2(text.contains(key + QStringLiteral("=7")), qPrintable(text));

        // Nothing chosen at all: the device leaves the file.
        const tDevice bare(d.get(), 0, AttributeValues{{5, tRefCode(7)}});
        {
            AttributesDlg dlg(&bare);
            dlg.combos().at(1)->setCurrentIndex(0);
            dlg.okButton()->click();
        }
        QVERIFY(!attrfiles::read(QStringLiteral("devattributes.ini")).contains(key));

        // The file cannot be written: the warning, and the dialog stays.
        QVERIFY(QDir(QStringLiteral("attributes")).removeRecursively());
        // With a plain file named "attributes" where the folder was, the folder cannot be made
        // again and every save fails.
        QFile blocker(QStringLiteral("attributes"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ModalRecorder rec;
        AttributesDlg dlg(&bare);
        dlg.show();
        // A real change is needed, or there would be nothing to save and no failure to report.
        dlg.combos().at(1)->setCurrentCode(tRefCode(8));
        dlg.okButton()->click();
        QCOMPARE(rec.lastTitle(), QStringLiteral("Предупреждение"));
        QCOMPARE(rec.lastText(), QStringLiteral("Не удалось сохранить изменения"));
        QVERIFY(dlg.isVisible());
    }
};

QTEST_MAIN(TestAttributeTree)
#include "tst_attributetree.moc"
