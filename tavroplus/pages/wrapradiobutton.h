#ifndef TAVROPLUS_PAGES_WRAPRADIOBUTTON_H
#define TAVROPLUS_PAGES_WRAPRADIOBUTTON_H

#include <QRadioButton>

// A radio button whose text wraps at word boundaries when the button is
// given less than the text's one-line width: its minimum is the indicator
// and the longest word, and its height follows the width it gets. A click
// anywhere on the button selects it.
class WrapRadioButton : public QRadioButton {
    Q_OBJECT
public:
    WrapRadioButton(const QString &text, QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    // The indicator's width and the gap before the text.
    int indicatorExtent() const;
    QSize textSize(int width) const;
};

#endif
