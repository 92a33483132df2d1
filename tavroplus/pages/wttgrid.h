#ifndef TAVROPLUS_PAGES_WTTGRID_H
#define TAVROPLUS_PAGES_WTTGRID_H

#include <QTableView>

class ComboDelegate;
class TimeEditDelegate;
class WttModel;

// The grid of a weekly schedule: seven days, two switch points a day, with a
// time editor and a value editor. Keeps the size of its contents; every
// change of the schedule (a new record or an edited cell) emits dataChanged().
class WttGrid : public QTableView {
    Q_OBJECT
public:
    WttGrid(int kind, QWidget *parent);
    ~WttGrid() override;

    WttModel *wttModel() const { return m_model; }
    // Row heights, column widths and the size hint after the contents.
    void refreshGeometry();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void dataChanged();

protected:
    using QTableView::dataChanged;
    bool event(QEvent *e) override;

public slots:
    void onDataChanged();

private:
    WttModel *m_model;
    TimeEditDelegate *m_timeDelegate;
    ComboDelegate *m_comboDelegate;
    QSize m_sizeHint;
};

#endif
