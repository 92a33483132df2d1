#ifndef GUITOOLS_FLEXLAYOUT_H
#define GUITOOLS_FLEXLAYOUT_H

#include <QGridLayout>
#include <QMultiHash>

// Form grid of rows "label | input | extra" that remembers the companions
// (label and extra widget) of each input, so that they can be shown, hidden,
// enabled and disabled together with it.
class FlexLayout : public QGridLayout {
    Q_OBJECT
public:
    FlexLayout();
    ~FlexLayout() override;

    void addRow(QWidget *label, QWidget *input, QWidget *extra = nullptr);
    void addRow(const QString &label, QWidget *input, QWidget *extra = nullptr);
    void addRow(const QString &label, QWidget *input, const QString &extra);
    void addLayoutRow(QWidget *label, QLayout *layout, QWidget *extra = nullptr);
    void addLayoutRow(const QString &label, QLayout *layout, QWidget *extra = nullptr);

    void setVisibility(QWidget *w, bool visible);

public slots:
    // Each companion gets the enabled state of its input.
    void updateLabelState();

private:
    QMultiHash<QWidget *, QWidget *> m_labels;
};

#endif
