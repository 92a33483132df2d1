#ifndef TAVROPLUS_PAGES_PAGESTACK_H
#define TAVROPLUS_PAGES_PAGESTACK_H

#include <QStackedWidget>

// The stacked widget of the data area. A plain stacked widget asks for the
// room of its largest page, so inside a scroll area a narrow page would
// scroll after a wide one was ever built; this one asks for the room of the
// page it shows, and tells the scroll area again whenever that page changes.
class PageStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    QSize frameExtent() const;
};

#endif
