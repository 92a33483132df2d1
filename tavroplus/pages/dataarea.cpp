/*
 * Keeps the tab bar, the page stack and the per-device page map in step. rebuildTabs() derives the
 * tabs from pageTypes() for the current device. onWidgetChange() shows the page for the selected
 * tab, creating it through addWidget() on first need, and stub pages stand in while a page is
 * loading, retrying or its device is not ready. Each page's loadStateChanged signal re-runs
 * onWidgetChange(), so a stub gives way to the page once it has loaded. The timer calls
 * removePagesOnDisconnect() every 10 ms; it stops, removes and deletes the pages of disconnecting
 * devices and then disconnects those devices.
 */
#include "tavroplus/pages/dataarea.h"

#include "tavroplus/pages/archivepage.h"
#include "tavroplus/pages/invalidstubpage.h"
#include "tavroplus/pages/loadingstubpage.h"
#include "tavroplus/pages/memorypage.h"
#include "tavroplus/pages/pagestack.h"
#include "tavroplus/pages/paramspage.h"
#include "tavroplus/pages/servicesettingspage.h"
#include "tavroplus/pages/propertypage.h"
#include "tavroplus/pages/registerspage.h"
#include "tavroplus/pages/repeatitiveloadingstubpage.h"
#include "tavroplus/pages/statemonpage.h"
#include "tavroplus/warningwidget.h"

#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/devprotocol.h"

#include "guiTools/smartsettings.h"
#include "genTools/errorhandler.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

DataArea::DataArea(QWidget *parent) : QFrame(parent)
{
    m_tabs = new QTabBar(this);
    m_tabs->setExpanding(false);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_stack = new PageStack;
    m_stack->setFrameShape(QFrame::StyledPanel);
    m_scroll->setWidget(m_stack);

    auto *layout = new QVBoxLayout(this);
    int left, top, right, bottom;
    layout->getContentsMargins(&left, &top, &right, &bottom);
    // The bottom margin is dropped so the scroll area reaches the frame's lower edge.
    layout->setContentsMargins(left, top, right, 0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_scroll);

    connect(m_tabs, &QTabBar::currentChanged, this, &DataArea::onWidgetChange);

    m_timer = new QTimer(this);
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &DataArea::removePagesOnDisconnect);
    m_timer->start();

    // Run once here so that, with no device yet, the tab bar and scroll area start hidden.
    onWidgetChange();
}

DataArea::~DataArea()
{
    // Every page must already be gone when the area is destroyed. Only the stubs are taken out of
    // the stack and deleted here.
    GEH_ASSERT(m_map.isEmpty());
    for (QWidget *stub : {m_loadingStub, m_retryingStub, m_invalidStub}) {
        if (stub) {
            m_stack->removeWidget(stub);
            delete stub;
        }
    }
}

QString DataArea::name(int type)
{
    switch (type) {
    case StatePage: return QString::fromUtf8("Состояние");
    case ParamsPage: return QString::fromUtf8("Параметры");
    case ArchivePage: return QString::fromUtf8("Архив");
    case RegistersPage: return QString::fromUtf8("Регистры");
    case ServiceSettingsPage: return QString::fromUtf8("Служебные настройки");
    case MemoryPage: return QString::fromUtf8("Память");
    default: break;
    }
    GEH_ASSERT(0);
    return QString();
}

bool DataArea::showMemoryPage()
{
    return SmartSettings(SmartSettings::Global).value(QStringLiteral("Advanced/ShowMemoryPage"), false).toBool();
}

QList<int> DataArea::pageTypes(QDevice *d)
{
    QList<int> types;
    // A null device, or one not fully connected, offers no tabs, and onWidgetChange then hides the
    // whole area.
    if (!d || d->connectStatus() != QDevice::Connected)
        return types;
    types << StatePage;
    const DevInfo info = d->info();
    // The params, archive and memory pages need at least one circuit; state and service settings
    // are offered regardless.
    if (ProgramInfo(info.model, info.program).circuitCount() > 0) {
        if (!info.isMirel(25))
            types << ParamsPage;
        if (info.hasTemperatureArchive())
            types << ArchivePage;
        if (info.isTavro() && d->protocol() == dev::Orvex && showMemoryPage())
            types << MemoryPage;
    }
    types << ServiceSettingsPage;
    return types;
}

QWidget *DataArea::currentWidget() const
{
    return m_stack->currentWidget();
}

QList<PropertyPage *> DataArea::pages(QDevice *d) const
{
    QList<PropertyPage *> result;
    // QMultiMap keeps equal keys together, so walking from constFind until the key changes visits
    // every page of the device.
    for (auto it = m_map.constFind(d); it != m_map.constEnd() && it.key() == d; ++it)
        result << it.value().second;
    return result;
}

void DataArea::setDevice(QDevice *d)
{
    m_device = d;
    rebuildTabs();
    onWidgetChange();
}

void DataArea::updateState()
{
    rebuildTabs();
    onWidgetChange();
}

void DataArea::rebuildTabs()
{
    const QList<int> types = pageTypes(m_device);
    QList<int> shown;
    for (int i = 0; i < m_tabs->count(); ++i)
        shown << m_tabs->tabData(i).toInt();
    // An unchanged list leaves the bar untouched, so the selection survives.
    if (types == shown)
        return;

    // The signal is disconnected during the rebuild so that removing and adding tabs creates no
    // pages for passing selections. Every caller runs onWidgetChange afterwards.
    disconnect(m_tabs, &QTabBar::currentChanged, this, &DataArea::onWidgetChange);
    const int current = m_tabs->currentIndex() >= 0 ? m_tabs->tabData(m_tabs->currentIndex()).toInt() : 0;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (int type : types) {
        const int i = m_tabs->addTab(name(type));
        m_tabs->setTabData(i, type);
        // The first tab is selected, then replaced by the tab of the previously selected kind if
        // that kind is still offered. With Params selected and types State, Params, Settings, the
        // selection ends on Params.
        if (i == 0 || type == current)
            m_tabs->setCurrentIndex(i);
    }
    connect(m_tabs, &QTabBar::currentChanged, this, &DataArea::onWidgetChange);
}

void DataArea::onWidgetChange()
{
    if (!m_device || m_device->connectStatus() == QDevice::Disconnected ||
        m_device->connectStatus() == QDevice::Disconnecting || m_tabs->count() == 0) {
        m_tabs->hide();
        m_scroll->hide();
        return;
    }
    m_tabs->show();
    m_scroll->show();
    int t = m_tabs->currentIndex() >= 0 ? m_tabs->tabData(m_tabs->currentIndex()).toInt() : 0;
    if (t == Invalid) {
        GEH_ASSERT(t != Invalid);
        t = Invalid;
    }
    // The page already built for this device and kind is reused; otherwise a new one is built and
    // shown.
    for (auto it = m_map.constFind(m_device); it != m_map.constEnd() && it.key() == m_device; ++it) {
        if (it.value().first == t) {
            setCurrentWidget(it.value().second);
            return;
        }
    }
    addWidget(t, m_device, true);
}

void DataArea::setCurrentWidget(PropertyPage *v)
{
    // A stub is shown until the page is ready and loaded. onActivated runs only when the page
    // itself becomes current.
    if (!v->isDeviceReady()) {
        m_stack->setCurrentWidget(invalidStub());
        return;
    }
    switch (v->loadState()) {
    case PropertyPage::Loading: m_stack->setCurrentWidget(loadingStub()); return;
    case PropertyPage::Retrying: m_stack->setCurrentWidget(retryingStub()); return;
    case PropertyPage::Loaded: break;
    default: GEH_ASSERT(v->isLoaded()); break;
    }
    m_stack->setCurrentWidget(v);
    v->onActivated();
}

PropertyPage *DataArea::createPage(int type, QDevice *d)
{
    switch (type) {
    case ParamsPage: return new ::ParamsPage(d, this);
    case StatePage: return new StateMonPage(d, this);
    case ArchivePage: return new ::ArchivePage(d, this);
    case RegistersPage: return new ::RegistersPage(d, this);
    case ServiceSettingsPage: return new ::ServiceSettingsPage(d, this);
    case MemoryPage: return new ::MemoryPage(d, this);
    default: break;
    }
    GEH_ASSERT(0);
    return nullptr;
}

void DataArea::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    if (WarningWidget *w = WarningWidget::existing())
        w->updatePosition();
}

void DataArea::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    WarningWidget *w = WarningWidget::existing();
    if (w && w->parentWidget() == this)
        w->updatePosition();
}

void DataArea::addWidget(int type, QDevice *d, bool show)
{
    // Pages are expected only for a connected device. Any other state is reported, but the page is
    // still built.
    if (d->connectStatus() != QDevice::Connected) {
        GEH_SET_LAST_ERROR(QStringLiteral("d->connectStatus()=%1").arg(d->connectStatus()), QString());
        GEH_SHOW_LAST_ERROR();
        GEH_ASSERT(d->isOK());
    }
    if (show)
        m_stack->setCurrentWidget(loadingStub());
    PropertyPage *page = createPage(type, d);
    if (!page)
        return;
    // The page is registered and its signal connected before load(), so a state change during
    // loading already reaches onWidgetChange.
    m_map.insert(d, qMakePair(type, page));
    m_stack->addWidget(page);
    connect(page, &PropertyPage::loadStateChanged, this, &DataArea::onWidgetChange);
    if (show)
        setCurrentWidget(page);
    page->load();
}

void DataArea::addStatePage(QDevice *d)
{
    addWidget(StatePage, d, false);
}

void DataArea::removePagesOnDisconnect()
{
    // Covers the devices with pages here, plus those the source reports as disconnecting without
    // pages. met records whether any of them was disconnecting.
    bool met = false;
    QList<QDevice *> devices = m_map.uniqueKeys();
    // A device deactivated before any page of it was made has nothing to
    // stop: it would stay disconnecting for good if only devices with pages
    // were looked at. Only those are taken: a disconnected device may be
    // removed from the list, and deleted, while a page below stops.
    if (m_deviceSource) {
        for (QDevice *d : m_deviceSource()) {
            if (!m_map.contains(d) && d->connectStatus() == QDevice::Disconnecting)
                devices << d;
        }
    }
    for (QDevice *d : devices) {
        // Stop is requested on every tick. A page that has not yet stopped stays until a later
        // tick.
        if (d->connectStatus() != QDevice::Disconnecting)
            continue;
        met = true;
        for (PropertyPage *page : pages(d))
            page->sendStopCommand();
        // erase returns the next entry, so after a removal the loop goes on through the same
        // device's entries.
        for (auto it = m_map.find(d); it != m_map.end() && it.key() == d;) {
            PropertyPage *page = it.value().second;
            if (page->isStopped()) {
                it = m_map.erase(it);
                m_stack->removeWidget(page);
                delete page;
            } else {
                ++it;
            }
        }
        // The device is disconnected only once its last page is gone.
        if (!m_map.contains(d))
            d->disconnect();
    }
    // Tabs are refreshed only when some device was disconnecting.
    if (met) {
        rebuildTabs();
        onWidgetChange();
    }
}

QWidget *DataArea::loadingStub()
{
    // Each stub is made once, on first need, and stays in the stack until the area is destroyed.
    if (!m_loadingStub) {
        m_loadingStub = new LoadingStubPage(this);
        m_stack->addWidget(m_loadingStub);
    }
    return m_loadingStub;
}

QWidget *DataArea::retryingStub()
{
    if (!m_retryingStub) {
        m_retryingStub = new RepeatitiveLoadingStubPage(this);
        m_stack->addWidget(m_retryingStub);
    }
    return m_retryingStub;
}

QWidget *DataArea::invalidStub()
{
    if (!m_invalidStub) {
        m_invalidStub = new InvalidStubPage(this);
        m_stack->addWidget(m_invalidStub);
    }
    return m_invalidStub;
}
