// The rows of the device list as the view paints them from the device
// model: the connection column beside two text lines, the failure icon that
// pushes the name right and stays level with it, and the red warning mark
// that only a row which is not current and whose device is in alarm
// (failure level 2, not 3) gets.

#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"

#include "tavroplus/qdescriptiondelegate.h"
#include "tavroplus/qdevicemodel.h"
#include "tavroplus/qdeviceview.h"

#include "tavrocommon/device/devfailurestate.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/device/qdevice.h"

#include <QImage>
#include <QtTest>

#include <memory>

namespace {

// A connected demo Tavro 210; failure word 0 gives level 1, any other
// level 2, and acknowledged it becomes level 3.
QDevice *device(const QString &name, quint16 failure, bool acknowledged)
{
    QDevice *d = QDevice::createDemoDevice(DevInfo(DevInfo::Tavro, 210, 8, 12, false));
    d->setName(name);
    d->setDetectedInfo(d->configuredInfo());
    d->setConnectStatus(QDevice::Connected);
    LogMetaData h;
    h.devInfo = d->info();
    d->updateFailureState(FailureCode(failure, 0, 0), h);
    if (acknowledged)
        d->setFailureStateReaded(d->failureState());
    return d;
}

} // namespace

class TestDescriptionDelegate : public QObject {
    Q_OBJECT
    std::unique_ptr<PortTestDir> m_dir;
    std::unique_ptr<RecordingPrinter> m_printer;
    std::unique_ptr<QDeviceView> m_view;

    QDescriptionDelegate *delegate() const { return qobject_cast<QDescriptionDelegate *>(m_view->itemDelegate()); }

    QStyleOptionViewItem option(int row) const
    {
        QStyleOptionViewItem o;
        o.initFrom(m_view.get());
        o.font = m_view->font();
        o.rect = m_view->visualRect(m_view->model()->index(row, 0));
        return o;
    }

    // Rows: 0 no failure, 1 in alarm, 2 failures read, 3 in alarm.
    void fill()
    {
        QDeviceModel *m = m_view->xmodel();
        m->addDevice(device(QStringLiteral("Котельная"), 0, false));
        m->addDevice(device(QStringLiteral("Школа"), 1, false));
        m->addDevice(device(QStringLiteral("Больница"), 1, true));
        m->addDevice(device(QStringLiteral("Баня"), 4, false));
        m_view->resize(320, 400);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

private slots:
    void init()
    {
        m_dir.reset(new PortTestDir);
        QVERIFY(m_dir->enter());
        m_dir->holdSettings();
        m_printer.reset(new RecordingPrinter(RecordingPrinter::TempLog));
        m_view.reset(new QDeviceView);
        fill();
    }
    void cleanup()
    {
        m_view.reset();
        QCOMPARE(m_printer->asserts(), 0);
        m_printer.reset();
        QDir::setCurrent(QDir::tempPath());
        m_dir.reset();
    }

    // The connection column spans both lines; the description lies under
    // the name and starts right of that column whether or not a failure
    // icon pushes the name; the failure icon is level with the name; the
    // row holds everything it draws.
    void twoLineRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("failureIcon");
        QTest::newRow("no failure") << 0 << false;
        QTest::newRow("in alarm") << 1 << true;
        QTest::newRow("failures read") << 2 << true;
    }
    void twoLineRow()
    {
        QFETCH(int, row);
        QFETCH(bool, failureIcon);
        QCOMPARE(m_view->xmodel()->devices().at(row)->failureState().level(), row == 0 ? 1 : row == 1 ? 2 : 3);
        const QStyleOptionViewItem o = option(row);
        const QDescriptionDelegate::Rects r = delegate()->layoutRects(o, m_view->model()->index(row, 0));
        const int column = o.rect.left() + 34; // the 32-pixel icon and its margin

        QCOMPARE(r.connect.size(), QSize(32, 32));
        QVERIFY(r.connect.right() < column);
        QCOMPARE(r.failure.isNull(), !failureIcon);
        if (failureIcon) {
            QCOMPARE(r.failure.size(), QSize(24, 24));
            QVERIFY(r.failure.left() >= r.connect.right());
            QVERIFY(r.label.left() > r.failure.right());
            QVERIFY(qAbs(r.failure.center().y() - r.label.center().y()) <= 1);
        } else {
            QCOMPARE(r.label.left(), column + 1);
        }
        QCOMPARE(r.description.left(), column + 1);
        QVERIFY(r.description.top() > r.label.bottom());

        for (const QRect &part : {r.connect, r.failure, r.label, r.description})
            QVERIFY(part.isNull() || (part.top() >= o.rect.top() && part.bottom() <= o.rect.bottom()));
        // The row ends a few pixels under the second line, and is never
        // lower than the icon column.
        QVERIFY(o.rect.height() >= 34 + 4);
        const int below = o.rect.bottom() - r.description.bottom();
        QVERIFY2(below >= 2 && below <= 6, qPrintable(QString::number(below)));

        // Both lines are drawn where the layout puts them.
        const QImage image = m_view->viewport()->grab().toImage();
        auto inked = [&](const QRect &rect) {
            const QRect in = rect.intersected(image.rect());
            for (int y = in.top(); y <= in.bottom(); ++y)
                for (int x = in.left(); x <= in.right(); ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        QVERIFY(inked(r.label));
        QVERIFY(inked(r.description));
    }

    // An empty line keeps the height of a line.
    void emptyTextKeepsItsLine()
    {
        const QFont f = m_view->font();
        QCOMPARE(QDescriptionDelegate::textBox(f, QString(), 0, false).height(),
                 QDescriptionDelegate::textBox(f, QStringLiteral("A"), 0, false).height());
        QVERIFY(QDescriptionDelegate::textBox(f, QString(), 4, true).height() >
                QDescriptionDelegate::textBox(f, QString(), 0, false).height());
    }

    // The mark sits at the right end of a row that is not current and in
    // alarm; the current row and a row whose failures were read have none.
    // The list is narrower than its rows (the splitter moved): the mark
    // stays at the visible end.
    void alarmMark_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<bool>>("marked");
        QTest::newRow("first row current") << 0 << QList<bool>{false, true, false, true};
        QTest::newRow("alarm row current") << 1 << QList<bool>{false, false, false, true};
        QTest::newRow("read row current") << 2 << QList<bool>{false, true, false, true};
        QTest::newRow("last alarm current") << 3 << QList<bool>{false, true, false, false};
    }
    void alarmMark()
    {
        QFETCH(int, current);
        QFETCH(QList<bool>, marked);
        m_view->setCurrentRow(current);
        const QImage shown = m_view->viewport()->grab().toImage();
        if (current == 0)
            QVERIFY(saveScreenshot(m_view.get(), QStringLiteral("devicelist_rows")));
        // The same rows with every failure read: no mark anywhere.
        for (QDevice *d : m_view->xmodel()->devices())
            d->setFailureStateReaded(d->failureState());
        const QImage read = m_view->viewport()->grab().toImage();
        QCOMPARE(read.size(), shown.size());
        auto changed = [&](const QRect &r) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += shown.pixel(x, y) != read.pixel(x, y) ? 1 : 0;
            return n;
        };
        for (int row = 0; row < marked.size(); ++row) {
            const QRect rect = m_view->visualRect(m_view->model()->index(row, 0));
            QVERIFY(rect.right() >= shown.width());
            const int height = rect.bottom() - rect.top() + 1;
            const QRect mark(shown.width() - 1 - height / 2 - 8, (rect.top() + rect.bottom()) / 2 - 8, 16, 16);
            const int inMark = changed(mark);
            QVERIFY2(marked[row] ? inMark > 20 : inMark == 0,
                     qPrintable(QStringLiteral("row %1: %2").arg(row).arg(inMark)));
            // Nothing else changes on the right half of the row.
            QCOMPARE(changed(QRect(shown.width() / 2, rect.top(), shown.width() / 2, rect.height())), inMark);
        }
    }
};

QTEST_MAIN(TestDescriptionDelegate)
#include "tst_descriptiondelegate.moc"
