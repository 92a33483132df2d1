#ifndef TAVROPLUS_PAGES_MEMDUMPGRID_H
#define TAVROPLUS_PAGES_MEMDUMPGRID_H

#include <QTableView>

class DevInfo;
class MemDumpModel;

// The table of a memory dump: header rows across all 16 columns, cells just
// wide enough for two hexadecimal digits.
class MemDumpGrid : public QTableView {
    Q_OBJECT
public:
    MemDumpGrid(const DevInfo &info, QWidget *parent);

    MemDumpModel *dumpModel() const { return m_model; }
    void setupSpans();

public slots:
    void setSearch(bool on, uchar v);

private:
    MemDumpModel *m_model;
};

#endif
