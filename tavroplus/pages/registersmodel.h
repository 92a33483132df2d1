#ifndef TAVROPLUS_PAGES_REGISTERSMODEL_H
#define TAVROPLUS_PAGES_REGISTERSMODEL_H

#include "guiTools/qbasetablemodel.h"

// The table of the registers page: name, loop, field type, length, access,
// address, the value read and the value of the read before.
class RegistersModel : public QBaseTableModel {
    Q_OBJECT
public:
    enum Column { Name, Loop, FieldType, Length, Access, Address, Value, Previous, ColumnCount };

    explicit RegistersModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

#endif
