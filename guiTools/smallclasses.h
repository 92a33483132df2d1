#ifndef GUITOOLS_SMALLCLASSES_H
#define GUITOOLS_SMALLCLASSES_H

#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QVariant>

#include "genTools/trefcode.h"

class QIcon;

// Combo box with type-ahead completion, validation and optional entry of new
// values typed by the user.
class QSmartComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit QSmartComboBox(QWidget *parent = nullptr, bool withCompleter = false);

    void addCompleter();
    void removeCompleter();

    virtual void showWarning(const QString &text);
    // True when the content is acceptable; otherwise warns, takes the focus
    // and returns false.
    virtual bool checkValue();
    virtual bool insertValue(const QString &text);
    virtual bool isValidNewValue(const QString &text) const;
    virtual bool canInsert() const;
    virtual void setCanInsert(bool on);

    void setCurrentData(const QVariant &value, int role = Qt::UserRole);
    // Keeps only the items whose data under the role is in the list; the full
    // item set is taken at the first call and later calls filter from it.
    void setAllowedValues(const QList<QVariant> &values, int role = Qt::UserRole);

    void saveCurrentData(const QString &key);
    void restoreCurrentData(const QString &key, const QVariant &defaultValue);

    // One long entry must not fix the width of the combo (and of the window
    // around it): the combo may shrink to about kMinimumChars characters and
    // asks for at most kPreferredChars; the popup shows the entries in full.
    enum { kMinimumChars = 16, kPreferredChars = 40 };
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    void showPopup() override;

    // Row whose text equals the typed text, compared without case and with
    // runs of blanks taken as one; -1 when none (or the text is blank).
    int findTypedText(const QString &text) const;

protected:
    // Width of the combo for a text of n average characters.
    int widthForChars(int n) const;

    bool m_canInsert;
    QList<QPair<QVariant, QString>> m_allItems;
};

// Combo box over the codes of one reference type. Each item holds the code
// under the user role; the optional empty item holds code 0, and code -1
// stands for no current item.
class QRefComboBox : public QSmartComboBox {
    Q_OBJECT
public:
    explicit QRefComboBox(int refType, QWidget *parent = nullptr, bool withEmpty = false,
                          const QString &emptyText = QString());

    void fillCodes();
    using QSmartComboBox::addItem;
    void addItem(tRefCode code);
    tRefCode currentCode() const;
    void setCurrentCode(tRefCode code);
    // Stores the typed name (blanks simplified) as a new code of the type
    // and selects it; a name the type already has selects that code.
    bool insertValue(const QString &text) override;
    // Keeps the insert policy NoInsert: Enter must not add an item without code.
    void setCanInsert(bool on) override;
    void setRefType(int type, bool keepCurrent);
    // Leaves only the type's codes that are in the set, without the empty item.
    void restrictCodes(const QSet<qint16> &codes);

    int refType() const { return m_refType; }

protected:
    int m_refType;
    int m_withEmpty;
    QString m_emptyText;
};

// List box that keeps a data value per row and is exactly as tall as its
// visible rows (after setBestHeight).
class QSmartListBox : public QListWidget {
    Q_OBJECT
public:
    explicit QSmartListBox(QWidget *parent = nullptr);

    using QListWidget::addItem;
    void addItem(const QString &text, const QVariant &data);
    QVariant currentData() const;

    virtual void showWarning(const QString &text);
    virtual bool checkValue();

    QSize sizeHint() const override;

public slots:
    void setBestHeight();

protected:
    QMap<int, QVariant> m_data;
};

// List of check boxes addressed by row number.
class CheckListBox : public QSmartListBox {
    Q_OBJECT
public:
    explicit CheckListBox(QWidget *parent = nullptr);

    // Appends the texts, then sets the check state of the rows counted from
    // the top of the list: checked for the rows in the set.
    void addCheckItems(const QStringList &texts, const QSet<int> &checkedRows);
    QSet<int> checkedRows() const;
};

// Check list over the codes of one reference type (code -1 included), with
// the colours and icons of the style registry.
class QRefCheckListBox : public QSmartListBox {
    Q_OBJECT
public:
    explicit QRefCheckListBox(qint16 refType, QWidget *parent = nullptr, int checkState = Qt::Unchecked);

    QSet<qint16> checkedCodes(bool visibleOnly = false) const;
    void setCheckedCodes(const QSet<qint16> &codes);
    // Hides the items whose code is not in the set.
    void setVisibleCodes(const QSet<qint16> &codes);
    // True when at least one visible item is checked.
    bool checkValue() override;

public slots:
    void checkAll();
};

// Tab widget whose tabs can be hidden and shown again with their titles.
class SmartTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit SmartTabWidget(QWidget *parent = nullptr);

    void setTabVisibility(QWidget *w, bool visible);

private:
    QHash<QWidget *, QString> m_tabTitles;
};

class SmartLabel : public QLabel {
    Q_OBJECT
public:
    explicit SmartLabel(QWidget *parent = nullptr) : QLabel(parent) {}
    explicit SmartLabel(const QString &text, QWidget *parent = nullptr) : QLabel(text, parent) {}
};

class QSmartSpinBox : public QSpinBox {
    Q_OBJECT
public:
    QSmartSpinBox(QWidget *parent, int minimum, int maximum);
};

// Holds the application's wait cursor until release() or the end of scope.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    void release();

    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    int m_released;
};

// Process-wide colours and icons of reference codes, shown by the reference
// widgets. Empty until the setters fill it; GUI thread only.
enum RefColorKind { Fore = 1, Back = 2 };

QMap<RefKey, QColor> &rightMap(int v);
QColor refCodeColor(qint16 type, qint16 code, int v);
QIcon refCodeIcon(qint16 type, qint16 code);
void setRefCodeColor(qint16 type, qint16 code, const QColor &color, int v);
// Sets each of the two colours only when it is valid.
void setRefCodeColors(qint16 type, qint16 code, const QColor &fore, const QColor &back);
void setRefCodeIcon(qint16 type, qint16 code, const QIcon &icon);

#endif
