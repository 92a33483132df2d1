#include "tavroarc/curvesdlg.h"

#include "guiTools/smallclasses.h"
#include "tavrocommon/statelog/statelog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace arc {

CurvesDlg::CurvesDlg(const StateLog &log, bool temperatures, const QSet<int> &shown)
    : QBaseDialog(nullptr), m_list(new CheckListBox(this))
{
    QFormLayout *form = new QFormLayout;
    form->addRow(temperatures ? tr("&Температуры:") : tr("&Давления"), m_list);
    QVBoxLayout *layout = new QVBoxLayout;
    layout->addLayout(form);
    layout->addLayout(addOkCancelButtons());
    setLayout(layout);
    setWindowTitle(tr("Перечень отображаемых кривых"));
    QStringList names;
    const int count = temperatures ? 6 : 2;
    for (int i = 0; i < count; ++i)
        names.append(temperatures ? log.temperatureName(i, false) : log.pressureName(i, false));
    m_list->addCheckItems(names, shown);
}

void CurvesDlg::onOk()
{
    m_checked = m_list->checkedRows();
    accept();
}

} // namespace arc
