#include "tavroplus/pages/paramspage.h"

#include "tavroplus/pages/loopparamwidget.h"
#include "tavroplus/pages/relaywidget.h"

#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/device/qdevice.h"

#include "guiTools/smallclasses.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

ParamsPage::ParamsPage(QDevice *d, QWidget *parent) : DefaultHardJobPage(d, parent)
{
    m_tabs = new QTabWidget(this);
    m_programCombo = new QSmartComboBox(this);
    const DevInfo info = d->info();
    if (info.isTavro(210, 1)) {
        m_warning = new QLabel(this);
        m_warning->setPixmap(
            QPixmap(QStringLiteral(":warning.png")).scaled(22, 22, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_warning->setToolTip(QStringLiteral("Данное устройство имеет устаревшую прошивку, в результате чего "
                                             "некоторые параметры (отмеченные красным) недоступны для "
                                             "редактирования"));
    }
    m_applyButton = new QPushButton(QStringLiteral("Применить"), this);
    m_applyButton->setToolTip(QStringLiteral("Записать параметры в прибор"));
    m_reloadButton = new QPushButton(QStringLiteral("Обновить"), this);
    m_reloadButton->setToolTip(QStringLiteral("Перечитать параметры из прибора"));
    m_factoryButton = new QPushButton(QStringLiteral(" К заводским установкам "), this);
    m_factoryButton->setToolTip(
        QStringLiteral("Вывести на экран заводские установки\n(в прибор ничего не записывается)"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Программа:"), this));
    row->addWidget(m_programCombo);
    if (m_warning)
        row->addWidget(m_warning);
    row->addStretch();
    row->addWidget(m_applyButton);
    row->addWidget(m_reloadButton);
    row->addWidget(m_factoryButton);
    layout->addLayout(row);

    fillProgramCombo();
    createTabs();
    updateControls();

    connect(m_applyButton, &QPushButton::clicked, this, &ParamsPage::apply);
    connect(m_factoryButton, &QPushButton::clicked, this, &ParamsPage::reset);
    connect(m_reloadButton, &QPushButton::clicked, this, &ParamsPage::reload);
}

BaseParamWidget *ParamsPage::tab(int i) const
{
    return qobject_cast<BaseParamWidget *>(m_tabs->widget(i));
}

void ParamsPage::fillProgramCombo()
{
    const ProgramInfo program = device()->info().loops();
    m_programCombo->addItem(program.programName(true), program.number);
    m_programCombo->setCurrentData(program.number);
    m_programCombo->setEnabled(false);
}

void ParamsPage::clearTabs()
{
    while (m_tabs->count() > 0) {
        QWidget *w = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete w;
    }
}

void ParamsPage::createTabs()
{
    clearTabs();
    const DevInfo info = device()->info();
    QList<BaseParamWidget *> tabs;
    for (int loop = 0; loop < 2; ++loop) {
        const int kind = info.loops().circuitType(loop);
        if (kind == LoopKind::Undefined)
            continue;
        auto *w = new LoopParamWidget(device(), loop, m_tabs);
        m_tabs->addTab(w, circuitName(kind, false));
        tabs << w;
    }
    if (info.model == 10) {
        auto *w = new RelayWidget(device(), m_tabs);
        m_tabs->addTab(w, QStringLiteral("Реле"));
        tabs << w;
    }
    for (BaseParamWidget *w : qAsConst(tabs))
        connect(w, &BaseParamWidget::modified, this, qOverload<bool>(&ParamsPage::setModified));
}

void ParamsPage::load()
{
    reload();
    setLoaded(true);
}

bool ParamsPage::runOnTabs(bool write)
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        BaseParamWidget *w = tab(i);
        if (!(write ? w->apply() : w->reload()))
            return false;
    }
    return true;
}

void ParamsPage::apply()
{
    if (m_busy)
        return;
    HardJobLocker job(m_job);
    if (!job.isEntered())
        return;
    m_busy = true;
    updateControls();
    const bool ok = runOnTabs(true);
    m_busy = false;
    if (ok)
        m_modified = false;
    updateControls();
}

void ParamsPage::reload()
{
    if (m_busy)
        return;
    HardJobLocker job(m_job);
    if (!job.isEntered())
        return;
    m_busy = true;
    updateControls();
    const bool ok = runOnTabs(false);
    m_busy = false;
    if (ok)
        m_modified = false;
    updateControls();
}

void ParamsPage::reset()
{
    if (m_busy)
        return;
    for (int i = 0; i < m_tabs->count(); ++i)
        tab(i)->reset();
}

void ParamsPage::setModified(bool modified)
{
    m_modified = modified;
    updateControls();
}

void ParamsPage::setModified()
{
    setModified(true);
}

void ParamsPage::updateControls()
{
    const bool program = device()->hasProgram();
    // A tab not read yet has no values to compare with: a write would send
    // every record with whatever the editors happen to show.
    bool allRead = m_tabs->count() > 0;
    for (int i = 0; i < m_tabs->count(); ++i)
        allRead = allRead && tab(i)->wasSynced();
    m_applyButton->setEnabled(!m_busy && program && m_modified && allRead);
    m_reloadButton->setEnabled(!m_busy && program);
    m_factoryButton->setEnabled(!m_busy && program);
}
