#ifndef TAVROGROUP_ATTRIBUTESDLG_H
#define TAVROGROUP_ATTRIBUTESDLG_H

#include "guiTools/basedialog.h"

#include <QList>

class QRefComboBox;
class tDevice;

// The attribute values of one device, one choice box per attribute type
// ("-- НЕТ --": no value). OK stores them at once.
class AttributesDlg : public QBaseDialog {
    Q_OBJECT
public:
    explicit AttributesDlg(const tDevice *row);

    const QList<QRefComboBox *> &combos() const { return m_combos; }

    // Saves and closes; a failed save is reported and the dialog stays.
    void onOk() override;

private:
    const tDevice *m_row;
    QList<QRefComboBox *> m_combos;
};

#endif
