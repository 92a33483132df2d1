#ifndef GUITOOLS_QBASETABLEVIEW_H
#define GUITOOLS_QBASETABLEVIEW_H

#include "guiTools/qbasetablemodel.h"

#include <QTableView>

class BaseWidget;

// Table of a list page. Owns its model; keeps the current record across
// reloads and sorts, restores and saves column widths under its name ("ColumnSizes/"),
// hides and fixes columns as the model's header asks, merges equal cells,
// copies a cell and writes the table to a CSV file.
class QBaseTableView : public QTableView {
    Q_OBJECT
public:
    QBaseTableView(QBaseTableModel *model, const QString &name, QWidget *parent = nullptr);
    ~QBaseTableView() override;

    virtual void setLoader(tBaseRecFilter *loader, bool reload);
    void reload();
    // Writes the table as CSV (";" separated, Windows-1251, "\r\n" lines).
    bool exportToFile(const QString &fileName);

    tBaseRec *currentRec() const;
    tBaseRec *recByRow(int row) const;
    tBaseRec *recByIndex(const QModelIndex &index) const;
    tBaseRecFilter *loader() const;
    QBaseTableModel *baseModel() const;

    BaseWidget *findPage(bool assert) const;
    void setStatusText(const QString &text);
    void updateColumns();
    void updateSpans();
    // The header's sort indicator on the column the rows are sorted by;
    // none while they are in the loader's order.
    void showSortIndicator();
    // Every shown column that is not fixed fits its content, capped.
    void fitColumnsToContents();

    QString name() const { return m_name; }
    bool isExtendedMode() const { return m_extendedMode; }
    // Entry c is the item role whose equal values merge the cells of column c.
    void setSpanRoles(const QList<int> &roles) { m_spanRoles = roles; }
    void setSaveColumnSizes(bool on) { m_saveColumnSizes = on; }

signals:
    void currentRowChanged();

public slots:
    void toggleMode();
    void showCurrentId();
    void refreshPage();
    void saveSelection();
    void restoreSelection();

protected slots:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

    QString m_name;
    bool m_columnSizesRestored = false;
    QVariant m_savedId;
    int m_savedColumn = 0;
    bool m_extendedMode = false;
    QList<int> m_spanRoles;
    bool m_saveColumnSizes = true;
};

#endif
