#ifndef GUITOOLS_FIDATETIMEINTERVAL_H
#define GUITOOLS_FIDATETIMEINTERVAL_H

#include <QDate>
#include <QDateTime>
#include <QPair>
#include <QSet>
#include <QString>

#include "guiTools/filterbox.h"

class QDateTimeEdit;
class QLabel;
class QSmartComboBox;

// Filter item for a date range: "с" and "по" date edits, optionally below a
// combo of period presets. A preset fills and locks the edits; only
// "За указанный период" lets the user type them, and "За всё время" hides
// them. The stored state keeps the preset, so that a span ending today is
// computed anew after a restart.
class QFIDateTimeInterval : public QFilterItem {
    Q_OBJECT
public:
    // Preset codes carried by the combo entries. Month entries carry the
    // first day of their month instead; MonthEntry stands for them in the
    // stored state and NoCombo for an item without combo.
    enum Code : qint16 {
        NoCombo = 0,
        Today = 10,
        Last3Days = 13,
        Last7Days = 17,
        Last30Days = 30,
        Last3Months = 90,
        Last6Months = 180,
        LastYear = 365,
        CurrentMonth = 100,
        CurrentYear = 200,
        PreviousYear = 201,
        AllTime = 300,
        Custom = 301,
        MonthEntry = 1000
    };

    QFIDateTimeInterval(QFilterBox *box, const QString &caption,
                        const QString &displayFormat = QStringLiteral("dd.MM.yyyy"), bool withCombo = true,
                        qint16 defaultCode = Custom, const QSet<qint16> &excluded = QSet<qint16>());

    bool withCombo() const { return m_combo != nullptr; }
    // Appends the presets, then drops the entries whose code is in the set
    // (0 drops the month entries and the separators).
    void fillCombo(const QSet<qint16> &excluded);

    void reset() override;
    void connect(bool on) override;
    void setVisible(bool on) override;
    // [code, from "dd.MM.yyyy", to "dd.MM.yyyy"].
    QVariant state() const override;
    void setState(const QVariant &v) override;

    // Selects the preset (a month entry by its first day given as from) and
    // computes its dates; a hand-entered range takes from and to.
    void setPeriod(qint16 code, const QDate &from, const QDate &to);
    void updateDates();

    // The range the filters use, [first, second): the end is exclusive and
    // lies after the whole "по" day (when only dates are shown, the next
    // midnight). Two null date-times for "За всё время".
    QPair<QDateTime, QDateTime> interval() const;
    QDateTime from() const;
    QDateTime to() const;

    QSmartComboBox *combo() const { return m_combo; }
    QDateTimeEdit *fromEdit() const { return m_from; }
    QDateTimeEdit *toEdit() const { return m_to; }

    // The date the presets count from: the local date unless a test fixed
    // one (a null date returns to the local date).
    static QDate today();
    static void setTodayForTesting(const QDate &date);

signals:
    void changed();

public slots:
    void onChanged();

private:
    int currentCode() const;
    void showDateRow(bool shown);

    QSmartComboBox *m_combo;
    QDateTimeEdit *m_from;
    QDateTimeEdit *m_to;
    QLabel *m_fromLabel;
    QLabel *m_toLabel;
    qint16 m_defaultCode;
    bool m_rowKept = true;
};

#endif
