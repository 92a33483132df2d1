#ifndef TAVROPLUS_PAGES_PROPERTYPAGE_H
#define TAVROPLUS_PAGES_PROPERTYPAGE_H

#include <QWidget>

class QDevice;

// One page of a device in the data area. The data area watches its load
// state and stops it (sendStopCommand, then isStopped) before deleting it.
class PropertyPage : public QWidget {
    Q_OBJECT
public:
    enum LoadState { Loading = 0, Retrying = 1, Loaded = 2 };

    PropertyPage(QDevice *d, QWidget *parent);

    // Asks the page to stop its background work.
    virtual void sendStopCommand() = 0;
    // Waits until the background work has stopped.
    virtual void waitForStop() = 0;
    // True when the page may be deleted.
    virtual bool isStopped() = 0;
    // Called each time the page itself becomes the visible page.
    virtual void onActivated() {}
    // Called once right after the data area created the page.
    virtual void load() {}

    QDevice *device() const { return m_device; }
    // The device is set and its program has at least one loop.
    bool isDeviceReady() const;

    int loadState() const { return m_loadState; }
    bool isLoaded() const { return m_loadState == Loaded; }
    // The end of a load attempt: 0 or 1 become 2 (ok) or 1 (failed); 2 stays.
    void setLoaded(bool ok);

signals:
    void loadStateChanged();

private:
    QDevice *m_device;
    int m_loadState = Loading;
};

#endif
