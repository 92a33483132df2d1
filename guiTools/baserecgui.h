#ifndef GUITOOLS_BASERECGUI_H
#define GUITOOLS_BASERECGUI_H

#include <QSet>
#include <QString>
#include <QVariant>

#include "guiTools/smallclasses.h"
#include "guiTools/tbaserec.h"

// Combo box over the records of a record filter, shown by combo name and
// sorted by it, with the record id as each entry's value (user role) and an
// optional leading null entry such as "-- ВСЕ --".
class QBaseRecCombo : public QSmartComboBox {
    Q_OBJECT
public:
    explicit QBaseRecCombo(QWidget *parent = nullptr, bool withNullItem = false,
                           const QString &nullText = QString());

    // Refills the combo from the filter; the current record stays current
    // while it is still delivered, else the null entry (or none) is.
    void load(tBaseRecFilter *filter);

    // Selects the entry of the id. When there is none: with a text an entry
    // (text, id) is appended and selected; without one the null entry is
    // selected (none for the invalid id or a combo without null entry).
    void setCurrentId(const QVariant &id, const QString &text);
    // Selects the record, appending it under its combo name when missing.
    void setCurrentId(const tBaseRec *itemToAdd);
    // The current entry's id, normalised; the null id when nothing is current.
    QVariant currentId() const;

    bool isLoaded() const { return m_loaded; }
    bool hasNullItem() const { return m_hasNullItem; }

private:
    bool m_loaded;
    bool m_hasNullItem;
    QString m_nullText;
};

// List of the records of a record filter, optionally with check boxes and in
// the records' colours; each entry keeps the record id under the user role.
class QBaseCheckLB : public QSmartListBox {
    Q_OBJECT
public:
    explicit QBaseCheckLB(QWidget *parent = nullptr, bool colored = false, bool checkable = true);

    void load(tBaseRecFilter *filter);

    // Checks exactly the entries whose ids are in the set. A list without
    // check boxes stays without them.
    void setCheckedIds(const QSet<IdKey> &ids);
    QSet<IdKey> checkedIds() const;
    void checkAll();
    // True when every entry is checked (so for an empty list).
    bool allChecked() const;

    // True when at least one entry is checked; otherwise warns.
    bool checkValue() override;

private:
    bool m_colored;
    bool m_checkable;
};

#endif
