#ifndef GUITOOLS_FILTERITEMS_H
#define GUITOOLS_FILTERITEMS_H

#include <QMetaObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

#include "guiTools/filterbox.h"
#include "guiTools/tbaserec.h"

class QBaseRecCombo;
class QCheckBox;
class QRefCheckListBox;
class QRefComboBox;
class QSmartLineEdit;
class QSpinBox;
class QValidator;

// The ready-made item kinds of the filter box. None connects its controls or
// resets them when built: the box's restoreState() or reset() does.

// One code of a reference type.
class QFIRefCombo : public QFilterItem {
public:
    QFIRefCombo(QFilterBox *box, const QString &caption, qint16 refType, bool withEmpty = true,
                qint16 defaultCode = 0, const QString &emptyText = QString());

    void reset() override;
    void connect(bool on) override;
    // The current code, -1 when nothing is current.
    QVariant state() const override;
    // A code that the type no longer has selects the default code.
    void setState(const QVariant &v) override;

    QRefComboBox *combo() const { return m_combo; }

private:
    QRefComboBox *m_combo;
    qint16 m_defaultCode;
};

// A set of codes of a reference type, every code checked at first.
class QFIRefCheckLB : public QFilterItem {
public:
    QFIRefCheckLB(QFilterBox *box, const QString &caption, qint16 refType, int minimumHeight = -1);

    void reset() override;
    void connect(bool on) override;
    // The codes of all checked entries, hidden ones included.
    QVariant state() const override;
    // An empty (or missing) set, or one of which no code exists any more,
    // checks every entry.
    void setState(const QVariant &v) override;

    // The codes of the checked entries that are not hidden.
    QSet<qint16> checkedCodes() const;
    QRefCheckListBox *list() const { return m_list; }

private:
    QRefCheckListBox *m_list;
};

// One record of a record filter, or "-- ВСЕ --".
class QFIBaseRecCombo : public QFilterItem {
public:
    QFIBaseRecCombo(QFilterBox *box, const QString &caption, tBaseRecFilter *filter = nullptr,
                    bool editable = false);

    void reset() override;
    void connect(bool on) override;
    // The current record's id; the invalid variant for "-- ВСЕ --".
    QVariant state() const override;
    void setState(const QVariant &v) override;

    // Refills the combo keeping the current record. When that record is gone
    // the box hears of the change once; a reload that keeps the selection
    // is not announced.
    void load(tBaseRecFilter *filter);
    QVariant currentId() const;
    QBaseRecCombo *combo() const { return m_combo; }

private:
    QBaseRecCombo *m_combo;
    bool m_connected;
};

// A range of whole numbers: "с" from, "по" to.
class QFIIntInterval : public QFilterItem {
public:
    QFIIntInterval(QFilterBox *box, const QString &caption, int fromMinimum, int fromMaximum, int toMinimum,
                   int toMaximum);

    void reset() override;
    void connect(bool on) override;
    // [from, to].
    QVariant state() const override;
    // Anything but a list of two numbers resets; two numbers out of order
    // are put in order.
    void setState(const QVariant &v) override;

    QSpinBox *fromSpin() const { return m_from; }
    QSpinBox *toSpin() const { return m_to; }

private:
    // Keeps from <= to: the other bound follows the one that moved.
    void putInOrder(QSpinBox *moved);
    void onChanged(QSpinBox *moved);

    QSpinBox *m_from;
    QSpinBox *m_to;
    QVector<QMetaObject::Connection> m_connections;
};

// One number; its minimum shows "-- ВСЕ --".
class QFISpin : public QFilterItem {
public:
    QFISpin(QFilterBox *box, const QString &caption, int minimum, int maximum);

    void reset() override;
    void connect(bool on) override;
    QVariant state() const override;
    void setState(const QVariant &v) override;

    QSpinBox *spin() const { return m_spin; }

private:
    QSpinBox *m_spin;
};

// A text; empty shows the hint "-- ВСЕ --".
class QFIEdit : public QFilterItem {
public:
    QFIEdit(QFilterBox *box, const QString &caption);

    void reset() override;
    // Only changes of the value reach the box, not the hint coming and
    // going with the focus.
    void connect(bool on) override;
    QVariant state() const override;
    void setState(const QVariant &v) override;

    QString value() const;
    void setValidator(const QValidator *validator);
    void setToolTip(const QString &text);
    QSmartLineEdit *edit() const { return m_edit; }

private:
    void onTextChanged();

    QSmartLineEdit *m_edit;
    QString m_lastValue;
    QMetaObject::Connection m_connection;
};

// A flag; the check box carries the caption itself.
class QFICheck : public QFilterItem {
public:
    QFICheck(QFilterBox *box, const QString &caption, bool defaultChecked = false);

    void reset() override;
    void connect(bool on) override;
    QVariant state() const override;
    // Checked when v converts to true. (Nothing stored at all gives the
    // default through reset(), see QFilterItem::restoreState.)
    void setState(const QVariant &v) override;

    QCheckBox *checkBox() const { return m_check; }

private:
    QCheckBox *m_check;
    bool m_defaultChecked;
};

#endif
