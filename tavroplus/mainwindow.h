#ifndef TAVROPLUS_MAINWINDOW_H
#define TAVROPLUS_MAINWINDOW_H

#include "tavrocommon/link/progresstask.h"

#include <QMainWindow>

class ClusterWidget;
class DataArea;
class QDevice;
class QDeviceView;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;

// The configurator's window: the device list on the left, the data area with
// the current device's pages on the right, the menus and tool bars of the
// action registry. It closes only after every device is disconnected.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window, restores the device list, shows itself maximised
    // and asks whether to connect all devices (an empty list opens the
    // new-device dialog instead).
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The one main window; null (after an assertion) when there is none.
    static MainWindow *instance();

    QDevice *currentDevice() const;
    void setAlert(bool alert);
    bool isAlert() const { return m_alert; }
    bool allDisconnected() const;

    QDeviceView *deviceView() const { return m_view; }
    DataArea *dataArea() const { return m_dataArea; }
    ClusterWidget *clusterWidget() const { return m_cluster; }
    bool isClosing() const { return m_closingTask.isActive(); }

public slots:
    void onDevChanged();
    void onDevContextMenu(const QPoint &pos);
    void onAbout();
    void onAdd();
    void onRemove();
    void onConnect();
    void onDisconnect();
    void edit();
    void term();
    void test();
    void updateActions();
    void up();
    void down();
    void showStandartView();
    void showGroupView();
    void closeHandler();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    void createToolBars();
    QString aboutText() const;

    static MainWindow *m_instance;

    bool m_alert = false;
    QStackedWidget *m_stack;
    QSplitter *m_splitter;
    QDeviceView *m_view;
    DataArea *m_dataArea;
    ClusterWidget *m_cluster;
    QToolBar *m_standardBar = nullptr;
    QToolBar *m_groupBar = nullptr;
    QToolBar *m_commonBar = nullptr;
    QMenu *m_extraMenu = nullptr;
    ProgressTask m_closingTask;
};

#endif
