#ifndef TAVROPLUS_PAGES_MEMDUMPMODEL_H
#define TAVROPLUS_PAGES_MEMDUMPMODEL_H

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/pgmemdump.h"

#include <QAbstractTableModel>
#include <QList>

class QDevice;

// The memories of an Orvex controller as a hexadecimal table: each area a
// header row with its name, then its bytes 16 to a row. Bytes that changed
// since the previous read are red and bold, with the old value in the tool
// tip; bytes equal to the searched value have a yellow background.
class MemDumpModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum { Columns = 16 };

    explicit MemDumpModel(const DevInfo &info, QObject *parent = nullptr);

    // The memory areas shown, in their order: a model 20 has the SRAM too.
    static QList<int> areasFor(int model);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Reads a new dump; on success the current one becomes the previous one.
    // A failure is reported and changes nothing.
    bool reload(QDevice *d);

    QList<int> headerRows() const { return m_headers; }
    QList<int> areas() const { return m_areas; }
    bool isDataRow(int row) const { return !m_headers.contains(row); }
    // The area of a row: that of the last header row not after it.
    int memType(int row) const;
    // The offset of a data row's first byte within its area.
    int address(int row) const;

    bool isSearchOn() const { return m_searchOn; }
    uchar searchValue() const { return m_searchValue; }

public slots:
    void setSearch(bool on, uchar v);

private:
    bool isChanged(int area, int offset) const;

    QList<int> m_areas;
    QList<int> m_headers;
    PGMemDump m_current;
    PGMemDump m_previous;
    bool m_searchOn = false;
    uchar m_searchValue = 0;
};

#endif
