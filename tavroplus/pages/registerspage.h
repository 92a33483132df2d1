#ifndef TAVROPLUS_PAGES_REGISTERSPAGE_H
#define TAVROPLUS_PAGES_REGISTERSPAGE_H

#include "tavroplus/pages/defaulthardjobpage.h"

class QBaseTableView;
class RegistersModel;

// Every word register of a Modbus device with its value, read once when the
// page loads; a later reload of the table shows the values of the read
// before as previous values.
class RegistersPage : public DefaultHardJobPage {
    Q_OBJECT
public:
    RegistersPage(QDevice *d, QWidget *parent);

    void load() override;

    QBaseTableView *view() const { return m_view; }
    RegistersModel *model() const { return m_model; }

private:
    RegistersModel *m_model;
    QBaseTableView *m_view;
};

#endif
