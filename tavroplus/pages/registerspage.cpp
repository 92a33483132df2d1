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
    setLoaded(true);
}
