#ifndef TAVROPLUS_PAGES_DATAAREA_H
#define TAVROPLUS_PAGES_DATAAREA_H

#include <QFrame>
#include <QList>
#include <QMultiMap>
#include <QPair>

#include <functional>

class PropertyPage;
class QDevice;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QTimer;

// The right-hand side of the main window: one tab per page kind that the
// current device offers and the page of the selected tab. Pages are made on
// first need and kept while their device stays connected; a deactivated
// device's pages are stopped and deleted on the 10 ms timer, and then the
// device is disconnected here. A deactivated device that has no pages at all
// (one a group operation connected, say) is disconnected on the next tick;
// the data area learns of such devices from its device source.
class DataArea : public QFrame {
    Q_OBJECT
public:
    enum PageType {
        Invalid = 0,
        StatePage = 2,
        ParamsPage = 3,
        ArchivePage = 5,
        RegistersPage = 6,
        ServiceSettingsPage = 7,
        MemoryPage = 8
    };

    explicit DataArea(QWidget *parent = nullptr);
    ~DataArea() override;

    // Tab title of a page kind; empty (after an assertion) for any other code.
    static QString name(int type);
    // The kinds offered for a device, in tab order; empty unless connected.
    static QList<int> pageTypes(QDevice *d);
    // The setting Advanced/ShowMemoryPage, read anew on every call.
    static bool showMemoryPage();

    // Room for the pages, also while no device shows any (the window's first
    // layout happens before a device is current).
    QSize sizeHint() const override { return QSize(800, 600); }

    QDevice *device() const { return m_device; }
    void addStatePage(QDevice *d);
    // The devices of the program, besides those that have pages here.
    void setDeviceSource(const std::function<QList<QDevice *>()> &source) { m_deviceSource = source; }

    // For the tests and the main window: the tab bar, the shown widget and
    // the pages held for a device.
    QTabBar *tabBar() const { return m_tabs; }
    QWidget *currentWidget() const;
    QList<PropertyPage *> pages(QDevice *d) const;
    bool isEmpty() const { return m_map.isEmpty(); }

public slots:
    void setDevice(QDevice *d);
    void updateState();
    void onWidgetChange();
    void removePagesOnDisconnect();

protected:
    // Builds the page of a kind; null (after an assertion) for an unknown kind.
    virtual PropertyPage *createPage(int type, QDevice *d);
    // Keep the alarm overlay centred over the pages and within their width.
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void addWidget(int type, QDevice *d, bool show);
    void setCurrentWidget(PropertyPage *page);
    void rebuildTabs();
    QWidget *loadingStub();
    QWidget *retryingStub();
    QWidget *invalidStub();

    QDevice *m_device = nullptr;
    QTabBar *m_tabs;
    QScrollArea *m_scroll;
    QStackedWidget *m_stack;
    QMultiMap<QDevice *, QPair<int, PropertyPage *>> m_map;
    QWidget *m_loadingStub = nullptr;
    QWidget *m_retryingStub = nullptr;
    QWidget *m_invalidStub = nullptr;
    QTimer *m_timer;
    std::function<QList<QDevice *>()> m_deviceSource;
};

#endif
