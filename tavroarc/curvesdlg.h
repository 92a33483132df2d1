#ifndef TAVROARC_CURVESDLG_H
#define TAVROARC_CURVESDLG_H

#include "guiTools/basedialog.h"

#include <QSet>

class CheckListBox;
class StateLog;

namespace arc {

// Chooses the curves a document draws: the six temperature channels or the
// two pressure channels of its log, the given ones checked.
class CurvesDlg : public QBaseDialog {
    Q_OBJECT
public:
    CurvesDlg(const StateLog &log, bool temperatures, const QSet<int> &shown);

    // The rows checked when OK was pressed; empty until then.
    const QSet<int> &checked() const { return m_checked; }
    CheckListBox *list() const { return m_list; }

public slots:
    void onOk() override;

private:
    CheckListBox *m_list;
    QSet<int> m_checked;
};

} // namespace arc

#endif
