#include "guiTools/modalboxes.h"

#include "fixtures/screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QTimer>
#include <QtTest>

#include <functional>

// The real item chooser (no hook installed), driven as a user would: the
// dialog is found once it is shown, an entry is picked or not, OK pressed.
class TestItemChooser : public QObject {
    Q_OBJECT

    // Runs `act` on the chooser as soon as it is open; records the index the
    // chooser showed when it opened.
    void whenOpen(const std::function<void(QInputDialog *, QComboBox *)> &act, int *shown)
    {
        auto *timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [timer, act, shown] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            QComboBox *combo = dialog->findChild<QComboBox *>();
            *shown = combo ? combo->currentIndex() : -2;
            act(dialog, combo);
        });
        timer->start();
    }

private slots:
    void choose_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("pick"); // -1: the engineer picks nothing
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("no match, OK without a choice") << -1 << -1 << false << "unchanged";
        QTest::newRow("out of range, OK without a choice") << 7 << -1 << false << "unchanged";
        QTest::newRow("no match, an entry picked") << -1 << 2 << true << "64";
        QTest::newRow("preselected entry kept") << 1 << -1 << true << "32";
    }
    void choose()
    {
        QFETCH(int, current);
        QFETCH(int, pick);
        QFETCH(bool, accepted);
        QFETCH(QString, chosen);
        int shown = -3;
        whenOpen(
            [pick, current](QInputDialog *dialog, QComboBox *combo) {
                if (current < 0 && pick < 0)
                    saveScreenshot(dialog, QStringLiteral("item_chooser_nothing_preselected"));
                if (pick >= 0 && combo)
                    combo->setCurrentIndex(pick);
                dialog->accept();
            },
            &shown);
        QString result = QStringLiteral("unchanged");
        const bool ok = ModalBoxes::getItem(nullptr, QStringLiteral("Изменить"), QStringLiteral("Период регулирования, сек:"),
                                            {QStringLiteral("16"), QStringLiteral("32"), QStringLiteral("64")}, current,
                                            &result);
        QCOMPARE(shown, current >= 0 && current < 3 ? current : -1);
        QCOMPARE(ok, accepted);
        QCOMPARE(result, chosen);
    }
};

QTEST_MAIN(TestItemChooser)
#include "tst_itemchooser.moc"
