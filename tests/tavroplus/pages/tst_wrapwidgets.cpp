// The wrapping caption and radio button of the state page boxes: one line
// while there is room, word-wrapped (taller) in less, down to the longest
// word; a click on a wrapped line still selects the radio button.

#include "tavroplus/pages/wraplabel.h"
#include "tavroplus/pages/wrapradiobutton.h"

#include <QVBoxLayout>
#include <QtTest>

class TestWrapWidgets : public QObject {
    Q_OBJECT

private slots:
    void labelAndButton_data()
    {
        QTest::addColumn<bool>("radio");
        QTest::newRow("label") << false;
        QTest::newRow("radio button") << true;
    }

    void labelAndButton()
    {
        QFETCH(bool, radio);
        const QString text = QString::fromUtf8("ОТКРЫТЬ (открыть и удерживать клапан в открытом состоянии)");
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        QWidget *w = radio ? static_cast<QWidget *>(new WrapRadioButton(text, &host)) : new WrapLabel(text, &host);
        layout->addWidget(w);
        const int oneLine = w->fontMetrics().horizontalAdvance(text);
        QVERIFY(w->sizeHint().width() >= oneLine);
        QVERIFY(w->minimumSizeHint().width() < oneLine / 3);
        QVERIFY(w->minimumSizeHint().width() >= w->fontMetrics().horizontalAdvance(QString::fromUtf8("(открыть")));
        QVERIFY(w->hasHeightForWidth());
        QVERIFY(w->heightForWidth(oneLine / 3) >= 3 * w->fontMetrics().height());

        host.resize(oneLine / 3, w->heightForWidth(oneLine / 3) + 40);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        if (auto *button = qobject_cast<WrapRadioButton *>(w)) {
            QCOMPARE(button->text(), text);
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() / 2, button->height() - 3));
            QVERIFY(button->isChecked());
        }
    }
};

QTEST_MAIN(TestWrapWidgets)
#include "tst_wrapwidgets.moc"
