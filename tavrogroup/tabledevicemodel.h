#ifndef TAVROGROUP_TABLEDEVICEMODEL_H
#define TAVROGROUP_TABLEDEVICEMODEL_H

#include "guiTools/qbasetablemodel.h"

class tDevice;

// The attribute table: the icon of the connection state, name, loops,
// model, line, address, then one column per attribute type.
class TableDeviceModel : public QBaseTableModel {
    Q_OBJECT
public:
    enum { FixedColumns = 6 };

    explicit TableDeviceModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row's record (null outside the rows).
    const tDevice *deviceRec(int row) const;
    // Empties the table at once, before the devices behind the rows may go.
    void dropRows();
};

#endif
