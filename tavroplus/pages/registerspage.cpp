#include "tavroplus/pages/registerspage.h"

#include "tavroplus/pages/registersmodel.h"
#include "tavroplus/pages/tregisterfilter.h"

#include "guiTools/qbasetableview.h"

#include <QVBoxLayout>

RegistersPage::RegistersPage(QDevice *d, QWidget *parent) : DefaultHardJobPage(d, parent)
{
    m_model = new RegistersModel;   // the view owns it
    m_view = new QBaseTableView(m_model, QStringLiteral("Регистры"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
}

void RegistersPage::load()
{
    HardJobLocker job(m_job);
    if (!job.isEntered())
        return;
    m_view->setLoader(new tRegisterFilter(device()), true);
    // The words of a long register run together into one long number, and
    // the longest names wrap: such cells are cut or wrapped rather than the
    // table widened past the window.
    const int ch = m_view->fontMetrics().averageCharWidth();
    const QList<QPair<int, int>> caps = {{RegistersModel::Name, 40 * ch}, {RegistersModel::Value, 16 * ch},
                                         {RegistersModel::Previous, 16 * ch}};
    for (const auto &c : caps) {
        if (m_view->columnWidth(c.first) > c.second)
            m_view->setColumnWidth(c.first, c.second);
    }
    setLoaded(true);
}
