// The wheel guard on its own, in a scroll area: over an editor without the
// keyboard focus inside a guarded widget the wheel scrolls and leaves the
// value, also for an editor added after the guard, over the line edit of an
// editable combo and in an inner scroll area that cannot scroll further; an
// editor outside every guarded widget keeps Qt's own behaviour.

#include "guiTools/wheelguard.h"

#include "fixtures/wheel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// A window that scrolls: a tall page holding a guarded box with editors, an
// inner scroll area whose content fits it, and a spin box outside the box.
struct Host {
    std::unique_ptr<QScrollArea> window{new QScrollArea};
    QWidget *page = new QWidget;
    QWidget *box = new QWidget(page);
    QSpinBox *spin = new QSpinBox(box);
    QComboBox *combo = new QComboBox(box);
    QScrollArea *inner = new QScrollArea(box);
    QDateEdit *date = new QDateEdit(QDate(2024, 6, 15));
    QSpinBox *outside = new QSpinBox(page);
    QSpinBox *later = nullptr;

    Host()
    {
        combo->setEditable(true);
        combo->addItems({QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("Гамма")});
        combo->setCurrentIndex(1);
        for (QSpinBox *s : {spin, outside})
            s->setValue(50);
        inner->setWidget(date);
        inner->setWidgetResizable(true);
        inner->setMinimumHeight(80);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(spin);
        boxLayout->addWidget(combo);
        boxLayout->addWidget(inner);
        auto *layout = new QVBoxLayout(page);
        layout->addSpacing(600);
        layout->addWidget(box);
        layout->addWidget(outside);
        layout->addSpacing(600);
        window->setWidget(page);
        window->setWidgetResizable(true);
        window->resize(300, 200);
        WheelGuard::guard(box);
        window->show();
    }

    // A spin box made after the guard and after the window was shown.
    void addLater()
    {
        later = new QSpinBox;
        later->setValue(50);
        box->layout()->addWidget(later);
        later->show();
        window->widget()->layout()->activate();
    }
};

} // namespace

class TestWheelGuard : public QObject {
    Q_OBJECT

private slots:
    void notchOverEditor_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("guarded");
        QTest::newRow("spin box") << "spin" << true;
        QTest::newRow("editable combo, over its line edit") << "combo" << true;
        QTest::newRow("spin box added later") << "later" << true;
        QTest::newRow("date in an inner scroll area") << "date" << true;
        QTest::newRow("spin box outside the guarded box") << "outside" << false;
    }

    // Two notches down without the focus: the page scrolls at each and the
    // value stays; outside the guarded box the spin box takes both.
    void notchOverEditor()
    {
        QFETCH(QString, editor);
        QFETCH(bool, guarded);
        Host host;
        QApplication::setActiveWindow(host.window.get());
        QVERIFY(QTest::qWaitForWindowActive(host.window.get()));
        host.addLater();
        const QMap<QString, QWidget *> editors{{"spin", host.spin},
                                               {"combo", host.combo},
                                               {"later", host.later},
                                               {"date", host.date},
                                               {"outside", host.outside}};
        QWidget *w = editors.value(editor);
        host.window->setFocus(); // the window gave it to the first editor
        QVERIFY(!w->hasFocus());
        QCOMPARE(WheelGuard::isGuarded(w), guarded);
        QCOMPARE(w->focusPolicy(), guarded ? Qt::StrongFocus : Qt::WheelFocus);
        QScrollBar *bar = host.window->verticalScrollBar();
        for (int notch = 0; notch < 2; ++notch) {
            host.window->ensureWidgetVisible(w);
            QVERIFY(bar->value() < bar->maximum());
            QVERIFY(isUnderPointer(editor == "combo" ? static_cast<QWidget *>(host.combo->lineEdit()) : w));
            const QString before = editorValue(w);
            const int at = bar->value();
            turnWheel(w, -1);
            QCOMPARE(editorValue(w) == before, guarded);
            QCOMPARE(bar->value() > at, guarded);
        }
        QCOMPARE(w->hasFocus(), !guarded); // Qt's own wheel focus outside
    }

    // The editor the user has clicked into takes the wheel and the page
    // stays; before the click, the focus the window gave it by itself as it
    // opened does not count.
    void focusedEditorTakesTheWheel()
    {
        Host host;
        QApplication::setActiveWindow(host.window.get());
        QVERIFY(QTest::qWaitForWindowActive(host.window.get()));
        QVERIFY(host.spin->hasFocus()); // the window's first editor
        host.window->ensureWidgetVisible(host.spin);
        QScrollBar *bar = host.window->verticalScrollBar();
        int at = bar->value();
        turnWheel(host.spin, -1);
        QCOMPARE(host.spin->value(), 50);
        QVERIFY(bar->value() > at);
        host.window->ensureWidgetVisible(host.spin);
        QTest::mouseClick(host.spin, Qt::LeftButton);
        at = bar->value();
        turnWheel(host.spin, -1);
        QCOMPARE(host.spin->value(), 49);
        QCOMPARE(bar->value(), at);
    }
};

QTEST_MAIN(TestWheelGuard)
#include "tst_wheelguard.moc"
