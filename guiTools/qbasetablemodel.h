#ifndef GUITOOLS_QBASETABLEMODEL_H
#define GUITOOLS_QBASETABLEMODEL_H

#include "guiTools/tbaserec.h"

#include <QAbstractTableModel>

// Item roles shared by the list models and views.
enum BaseItemRole {
    UniqueIdRole = 957,     // the row record's unique identifier
    FixedColumnRole = 959,  // header: a narrow column of fixed width
    HiddenColumnRole = 960  // header: hidden unless the view is in extended mode
};

// Table model over an owned list of records made by an owned loader. A reload
// is one model reset; sorting goes through the records' own comparison.
// Subclasses provide the columns, display texts and header texts.
class QBaseTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QBaseTableModel(QObject *parent = nullptr);
    ~QBaseTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override = 0;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Takes ownership of the loader, deleting the previous one; no reload.
    virtual void setLoader(tBaseRecFilter *loader);
    // The record of the row, or null (reported) outside the rows.
    virtual tBaseRec *recByRow(int row) const;
    // Deletes all records; sends no model signals itself.
    virtual void clear();
    // Asks the loader for new records and sorts them as before.
    virtual void reload();

    // Reload inside one model reset, traced on the console; a call made while
    // a reload runs is ignored.
    void timedReload();
    tBaseRec *recByUniqueId(const QVariant &id) const;
    tBaseRecFilter *loader() const { return m_loader; }
    void setSortEnabled(bool on) { m_sortEnabled = on; }
    bool isSortEnabled() const { return m_sortEnabled; }
    const sortInfo &sortDescription() const { return m_sort; }
    const tBaseRecList &records() const { return m_data; }

protected:
    tBaseRecFilter *m_loader = nullptr;
    tBaseRecList m_data;
    sortInfo m_sort;
    bool m_sortEnabled = false;
    bool m_inReload = false;
};

#endif
