#ifndef TAVROPLUS_PAGES_BASEGB_H
#define TAVROPLUS_PAGES_BASEGB_H

#include <QGroupBox>
#include <QList>

class ParamsGroup;
class QLabel;

// A group box of a parameters tab: copies some fields of the tab's record
// into its editors (loadFrom) and back (applyTo). Every editor change
// reaches the parent's setModified() slot through modified().
class BaseGB : public QGroupBox {
    Q_OBJECT
public:
    explicit BaseGB(QWidget *parent);

    void setLabelsEnabled(bool enabled);

    virtual void loadFrom(const ParamsGroup *params) = 0;
    // False when an editor holds a value that cannot be stored; the record
    // is then left as it was.
    virtual bool applyTo(ParamsGroup *params) = 0;

signals:
    void modified();

public slots:
    void setModified();

protected:
    // Wraps a long label no narrower than the line given and keeps room for
    // its whole text at that width, also in a layout that asks only for
    // minimum sizes: it neither folds into one word a line nor loses a line.
    static void wrapLabel(QLabel *label, const QString &widestLine);

    QList<QWidget *> m_labels;
};

// Enables the widget exactly when enabled and not unsupported; the disabled
// text of an editor the firmware cannot accept shows red. Null: nothing.
void markUnsupported(QWidget *w, bool enabled, bool unsupported);

#endif
