#ifndef TAVROARC_MAINWINDOW_H
#define TAVROARC_MAINWINDOW_H

#include <QHash>
#include <QMainWindow>

class GraphType;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSignalMapper;

namespace arc {

class MdiChild;

// The viewer's window: every archive document is a sub-window of its MDI
// area. Commands are actions built on demand by id (see action()).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum ActionId {
        Download = 0, Open = 1, Save = 2, SaveAs = 3, SaveAsImage = 4, Print = 5, Exit = 6,
        Properties = 8, ViewT = 9, ToolT = 10, ViewP = 11, ToolP = 12, ViewE = 13, ToolE = 14,
        LegendHide = 15, LegendCenter = 16, LegendTopLeft = 17, LegendTopRight = 18,
        LegendBottomLeft = 19, LegendBottomRight = 20, Curves = 21, Normalize = 22,
        ViewRect = 23, ViewDrag = 24, ToolRect = 25, ToolDrag = 26, Close = 27, CloseAll = 28,
        Cascade = 29, Tile = 30, Next = 31, Previous = 32, WindowSeparator = 33, About = 34
    };

    MainWindow();
    ~MainWindow() override;

    QAction *action(int id);
    MdiChild *currentChild() const;
    QMdiArea *mdiArea() const { return m_mdiArea; }
    // Opens the archive at path, or activates the window that shows it
    // already; an empty path does nothing.
    void openFile(const QString &path);
    void setGraphType(const GraphType &type);

public slots:
    MdiChild *create();
    void open();
    void save();
    void saveAs();
    void saveAsImage();
    void print();
    void loadFromDevice();
    void showProperties();
    void setTemperaturesViewMode();
    void setPressuresViewMode();
    void setErrorsViewMode();
    void lineProperties();
    void normalize();
    void setRectMode();
    void setDragMode();
    void legendPosition();
    void about();
    void updateMenus();
    void updateWindowMenu();
    void setActiveSubWindow(QWidget *window);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    MdiChild *newChild();
    QMdiSubWindow *childForFile(const QString &path) const;
    void buildLegendMenu(QMenu *menu);

    QHash<int, QAction *> m_actions;
    QMenu *m_windowMenu;
    QMdiArea *m_mdiArea;
    QSignalMapper *m_windowMapper;
};

} // namespace arc

#endif
