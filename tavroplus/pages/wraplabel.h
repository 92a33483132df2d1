#ifndef TAVROPLUS_PAGES_WRAPLABEL_H
#define TAVROPLUS_PAGES_WRAPLABEL_H

#include <QLabel>

// A caption that stands on one line while there is room and wraps at word
// boundaries when its layout gives it less: it asks for its one-line width,
// and its minimum is its longest word (a plain word-wrapped label would
// also ask for a narrower, wrapped shape when there is room).
class WrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
};

#endif
