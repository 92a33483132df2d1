#ifndef TAVROPLUS_SELECTGROUPOPERATIONDLG_H
#define TAVROPLUS_SELECTGROUPOPERATIONDLG_H

#include "tavroplus/groupoperation.h"

#include "guiTools/basedialog.h"

class QSmartListBox;

// "Групповая операция": the choice of the parameter group to write to the
// loops of one kind. A double click acts as OK.
class SelectGroupOperationDlg : public QBaseDialog {
    Q_OBJECT
public:
    explicit SelectGroupOperationDlg(int loopKind, QWidget *parent = nullptr);

    // The chosen operation; empty until the dialog was accepted.
    GroupOperation operation() const { return m_operation; }
    QSmartListBox *listBox() const { return m_list; }

public slots:
    void onOk() override;

private:
    int m_loopKind;
    QSmartListBox *m_list;
    GroupOperation m_operation;
};

#endif
