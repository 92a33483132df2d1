#include "tavroarc/curvesdlg.h"

#include "guiTools/smallclasses.h"
#include "tavrocommon/statelog/statelog.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace arc {

namespace {

// The width a window needs for its whole title in the title bar: the text in
// a caption font (bold, a point larger than the window's) and room for the
// window icon and three title bar buttons.
int titleBarWidth(const QWidget *w)
{
    QFont caption = w->font();
    caption.setBold(true);
    if (caption.pointSizeF() > 0)
        caption.setPointSizeF(caption.pointSizeF() + 1);
    const int button = qMax(w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w), 24);
    return QFontMetrics(caption).horizontalAdvance(w->windowTitle()) + 4 * button + 16;
}

} // namespace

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
    setMinimumWidth(qMax(minimumSizeHint().width(), titleBarWidth(this)));
    QStringList names;
    const int count = temperatures ? 6 : 2;
    for (int i = 0; i < count; ++i) {
        if (!temperatures)
            names.append(log.pressureName(i, false));
        else if (log.header().isTemperatureEnabled(i))
            names.append(log.temperatureName(i, false));
        else // a sensor the device does not have: its number will do
            names.append(QStringLiteral("T%1").arg(i + 1));
    }
    m_list->addCheckItems(names, shown);
}

void CurvesDlg::onOk()
{
    m_checked = m_list->checkedRows();
    accept();
}

} // namespace arc
