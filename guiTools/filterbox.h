#ifndef GUITOOLS_FILTERBOX_H
#define GUITOOLS_FILTERBOX_H

#include <QFrame>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

#include "genTools/errorhandler.h"

class QGridLayout;
class QPushButton;
class QFilterItem;

// Checked cast of the filter items: a null pointer fails the assertion "p", a
// pointer to an object of another kind fails "rightKind"; both give null.
template <class T, class S>
T *CAST(S *p)
{
    if (!GEH_CHECK(p))
        return nullptr;
    T *t = dynamic_cast<T *>(p);
    const bool rightKind = t != nullptr;
    GEH_ASSERT(rightKind);
    return t;
}

// Framed panel of labelled filter controls beside a list. The items add
// themselves in creation order, one grid row each; the box announces a
// changed filter through filterChanged and keeps the items' states in the
// settings under "FilterState/<object name of the box>/<item name>".
//
// Grid columns shared by all items and buttons: 0 caption, 1 label "с",
// 2 the single control (spanning 2 to 4) or the from control, 3 label "по",
// 4 the to control.
class QFilterBox : public QFrame {
    Q_OBJECT
public:
    // The object name, and so the settings group, is title + " " + name; an
    // empty name takes the class name of the parent.
    explicit QFilterBox(const QString &title, QWidget *parent = nullptr, const QString &name = QString());
    ~QFilterBox() override;

    // "Сбросить" alone: every change is announced at once.
    void addResetButton();
    // "Применить" and "Сбросить": changes wait for "Применить".
    void addButtons();

    void connectItems(bool on);
    // Brings back the stored states and announces them at once (with an
    // apply button too, which stays disabled until the next change).
    void restoreState();

    const QVector<QFilterItem *> &items() const { return m_items; }
    QPushButton *resetButton() const { return m_stdResetBtn; }
    QPushButton *applyButton() const { return m_stdApplyBtn; }

    // The grid the items place their widgets in.
    QGridLayout *grid() const;

signals:
    void filterChanged();

public slots:
    void reset();
    void apply();
    void onFilterChanged();

private:
    friend class QFilterItem;

    QVector<QFilterItem *> m_items;
    QPushButton *m_stdResetBtn;
    QPushButton *m_stdApplyBtn;
};

// One labelled control (or pair of controls) of a filter box. A kind passes
// the box and the caption to this constructor first, places its widgets in a
// new grid row of the box (caption label first, all of them children of the
// box) and lists them in m_widgets; it never emits filterChanged itself but
// reaches the box's onFilterChanged through connect(true).
class QFilterItem : public QObject {
    Q_OBJECT
public:
    // The object name is the caption without "&" and ":".
    QFilterItem(QFilterBox *box, const QString &caption);
    ~QFilterItem() override;

    // Puts the controls to the item's reset value.
    virtual void reset() = 0;
    // On: the controls' change signals reach the box; off removes exactly
    // those connections.
    virtual void connect(bool on) = 0;
    virtual void setEnabled(bool on);
    virtual void setVisible(bool on);
    // True when more of the widgets are shown than hidden.
    virtual bool isVisible() const;
    virtual void saveState();
    // The stored state through setState(); with none stored, reset().
    virtual void restoreState();
    virtual QVariant state() const;
    virtual void setState(const QVariant &v);

    QFilterBox *box() const { return m_box; }
    const QVector<QWidget *> &widgets() const { return m_widgets; }
    QString settingsKey() const;

protected:
    // Row for a new line of controls: the grid's current row count.
    int newRow() const;

    QFilterBox *m_box;
    QVector<QWidget *> m_widgets;
};

#endif
