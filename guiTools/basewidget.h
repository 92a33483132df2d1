#ifndef GUITOOLS_BASEWIDGET_H
#define GUITOOLS_BASEWIDGET_H

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QBaseTableView;
class QKeySequence;

// Adds to the widget an action with the key sequence whose trigger calls the
// widget's slot (given as SLOT(name())).
void addShortcut(const QKeySequence &key, const char *slot, QWidget *widget);

// Base of a list page: one or more tables and, usually, a filter panel. F7
// shows and hides the filter widgets, the export writes the focused table to
// a CSV file chosen in a save dialog that remembers its folder ("Export/Path"),
// Ctrl+Alt+D shows the current record's identifier.
class BaseWidget : public QWidget {
    Q_OBJECT
public:
    explicit BaseWidget(QWidget *parent = nullptr);
    ~BaseWidget() override;

    // The page's main table.
    virtual QBaseTableView *mainView() const = 0;

    void addFilterWidget(QWidget *widget);
    void bindFilterAction(QAction *action);
    bool isFilterShown() const;
    void setFilterShown(bool shown);
    // The focused table if a table has the focus, else the main table.
    QBaseTableView *currentView() const;

    // The save dialog of the export; tests put their own chooser in place.
    typedef QString (*SaveFileNameFunc)(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter);
    static void setSaveFileNameFunc(SaveFileNameFunc func);

public slots:
    virtual void refresh() = 0;
    virtual void setStatusText(const QString &text) = 0;
    virtual void toggleFilterShowMode();
    virtual void exportToFile();
    virtual void showCurrentId();

private:
    QList<QPointer<QWidget>> m_filterWidgets;
};

#endif
