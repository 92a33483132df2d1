/*
 * Tests QFIDateTimeInterval, a QFilterBox item offering a combo of date-range presets and a pair
 * of from/to date edits. Each test pins today with setTodayForTesting, and cleanup resets it to an
 * invalid date so no test's date leaks into the next. Choosing a preset fills and disables the
 * edits and emits changed once, along with the box's filterChanged. The custom entry, or an item
 * built without the combo, leaves the edits editable. The item's state is a list of a code and two
 * dd.MM.yyyy dates, which box.restoreState reads back from the settings kept by TempSettings.
 */
#include "guiTools/fidatetimeinterval.h"
#include "guiTools/filterbox.h"
#include "guiTools/smallclasses.h"

#include "fixtures/tempsettings.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QtTest>

#include <ctime>

namespace {

typedef QFIDateTimeInterval DTI;

QDate d(const char *text)
{
    // Parses dd.MM.yyyy; text that is not a real date gives an invalid QDate.
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}

// Lists every entry's text, blank entries included, so whole combo layouts can be compared.
QStringList entryTexts(const QComboBox *c)
{
    QStringList t;
    for (int i = 0; i < c->count(); ++i)
        t << c->itemText(i);
    return t;
}

// The date edits and their labels as the user would see them with the box.
bool datesShown(const DTI *item)
{
    int shown = 0;
    // Skips the first widget, or the first two when there is a combo, and counts which of the
    // remaining four are visible to the box; only all four count as shown, and a partial count is
    // warned about.
    for (int i = item->withCombo() ? 2 : 1; i < item->widgets().size(); ++i)
        shown += item->widgets().at(i)->isVisibleTo(item->box()) ? 1 : 0;
    if (shown != 0 && shown != 4)
        qWarning("%d of the 4 date widgets shown", shown);
    return shown == 4;
}

} // namespace

class TestDateTimeInterval : public QObject {
    Q_OBJECT
private slots:
    // The settings store must be ready before any item restores its state.
    void initTestCase() { QVERIFY(m_settings.isValid()); }
    void cleanup() { DTI::setTodayForTesting(QDate()); }

    void entriesOnFifteenthOfMarch()
    {
        DTI::setTodayForTesting(d("15.03.2026"));
        QFilterBox box(QStringLiteral("Фильтр"), nullptr, QStringLiteral("Март"));
        DTI *item = new DTI(&box, QStringLiteral("Период"));
        // On 15 March 2026 the list has 26 entries: seven rolling presets, a blank, the current
        // month, the eleven months from February 2026 back to April 2025, a blank, the current and
        // previous year, a blank, then all time and the custom range.
        const QStringList texts = entryTexts(item->combo());
        QCOMPARE(texts.mid(0, 9),
                 QStringList({"За сегодня", "За последние 3 дня", "За последние 7 дней", "За последние 30 дней",
                              "За последние 3 месяца", "За последние 6 месяцев", "За последний год", "",
                              "За текущий месяц"}));
        QCOMPARE(texts.mid(9, 11),
                 QStringList({"За февраль 2026", "За январь 2026", "За декабрь 2025", "За ноябрь 2025",
                              "За октябрь 2025", "За сентябрь 2025", "За август 2025", "За июль 2025",
                              "За июнь 2025", "За май 2025", "За апрель 2025"}));
        QCOMPARE(texts.mid(20),
                 QStringList({"", "За текущий год", "За 2025 год", "", "За всё время", "За указанный период"}));
        // Every entry is visible at once, without scrolling.
        QCOMPARE(item->combo()->maxVisibleItems(), texts.size());
        // A month entry carries its first day as data, here 1 February 2026 for entry 9.
        QCOMPARE(item->combo()->itemData(9), QVariant(d("01.02.2026")));
    }

    // The user picks an entry; the edits follow and are locked.
    void presets_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("entry");
        // code is the first element of the expected state; from and to are the expected dates.
        QTest::addColumn<int>("code");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");

        const QDate may31 = d("31.05.2026");
        QTest::newRow("today") << may31 << "За сегодня" << 10 << may31 << may31;
        // Rolling ranges count today in: 3 days back from 31 May is 29 May, 7 days is 25 May, and
        // 30 days from 10 March 2026 is 9 February.
        QTest::newRow("3 days") << may31 << "За последние 3 дня" << 13 << d("29.05.2026") << may31;
        QTest::newRow("7 days") << may31 << "За последние 7 дней" << 17 << d("25.05.2026") << may31;
        QTest::newRow("30 days, across a month") << d("10.03.2026") << "За последние 30 дней" << 30
                                                 << d("09.02.2026") << d("10.03.2026");
        // Month steps clamp to the month's end: three months before 31 May lands on 28 February
        // 2026 but on 29 February in 2024, and a year before 29 February 2024 is 28 February 2023.
        QTest::newRow("3 months from 31 May") << may31 << "За последние 3 месяца" << 90 << d("28.02.2026") << may31;
        QTest::newRow("3 months, leap year") << d("31.05.2024") << "За последние 3 месяца" << 90 << d("29.02.2024")
                                             << d("31.05.2024");
        QTest::newRow("6 months") << d("31.08.2026") << "За последние 6 месяцев" << 180 << d("28.02.2026")
                                  << d("31.08.2026");
        QTest::newRow("year from 29 February") << d("29.02.2024") << "За последний год" << 365 << d("28.02.2023")
                                               << d("29.02.2024");
        QTest::newRow("current month") << may31 << "За текущий месяц" << 100 << d("01.05.2026") << may31;
        // A month entry spans the whole month, 1 to 28 February, and month entries store code
        // 1000.
        QTest::newRow("month entry") << d("15.03.2026") << "За февраль 2026" << 1000 << d("01.02.2026")
                                     << d("28.02.2026");
        QTest::newRow("month entry, previous year") << d("15.03.2026") << "За апрель 2025" << 1000
                                                    << d("01.04.2025") << d("30.04.2025");
        QTest::newRow("current year") << may31 << "За текущий год" << 200 << d("01.01.2026") << may31;
        QTest::newRow("previous year") << may31 << "За 2025 год" << 201 << d("01.01.2025") << d("31.12.2025");
    }

    void presets()
    {
        QFETCH(QDate, today);
        QFETCH(QString, entry);
        QFETCH(int, code);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        DTI::setTodayForTesting(today);
        // Naming the box after the data tag gives each row a separate settings key.
        QFilterBox box(QStringLiteral("Фильтр"), nullptr, QString::fromUtf8(QTest::currentDataTag()));
        // A display format with time: the stored dates keep their own form.
        DTI *item = new DTI(&box, QStringLiteral("Период"), QStringLiteral("yyyy-MM-dd HH:mm"));
        // restoreState runs before the spies are made, so whatever it emits is not counted.
        box.restoreState();
        QSignalSpy changed(item, &DTI::changed);
        QSignalSpy spy(&box, &QFilterBox::filterChanged);

        const int index = item->combo()->findText(entry);
        QVERIFY(index >= 0);
        // One user choice must give exactly one changed and one filterChanged.
        item->combo()->setCurrentIndex(index);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(item->from().date(), from);
        QCOMPARE(item->to().date(), to);
        QCOMPARE(item->interval().first.date(), from);
        QVERIFY(!item->fromEdit()->isEnabled() && !item->toEdit()->isEnabled());
        QVERIFY(datesShown(item));
        const QString format = QStringLiteral("dd.MM.yyyy");
        QCOMPARE(item->state(), QVariant(QVariantList{code, from.toString(format), to.toString(format)}));
    }

    // The range includes the whole "по" day in any time zone: "За сегодня"
    // holds today's noon and the last second of today, not tomorrow.
    void todayHoldsTheWholeDay_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("format");
        QTest::newRow("UTC") << QByteArray("UTC") << QStringLiteral("dd.MM.yyyy");
        QTest::newRow("Moscow") << QByteArray("Europe/Moscow") << QStringLiteral("dd.MM.yyyy");
        QTest::newRow("Berlin, clocks go forward") << QByteArray("Europe/Berlin") << QStringLiteral("dd.MM.yyyy");
        QTest::newRow("Moscow, minutes shown") << QByteArray("Europe/Moscow") << QStringLiteral("dd.MM.yyyy hh:mm");
    }
    void todayHoldsTheWholeDay()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, format);
        // TZ is changed for the process and, after the inner block, put back or unset if it was
        // absent; tzset makes the C library reread it.
        const QByteArray oldZone = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        const QDate today = d("29.03.2026"); // the clocks move forward in Berlin
        DTI::setTodayForTesting(today);
        {
            // The box and item live in this block and are destroyed before the zone is restored.
            QFilterBox box(QStringLiteral("Фильтр"), nullptr, QStringLiteral("Сегодня"));
            DTI *item = new DTI(&box, QStringLiteral("Период"), format, true, DTI::Today);
            box.restoreState();
            QCOMPARE(item->combo()->currentText(), QStringLiteral("За сегодня"));
            // The interval is half-open, from the start of today up to but excluding the start of
            // tomorrow, so 23:59:59 is in and the next midnight is out.
            const QPair<QDateTime, QDateTime> range = item->interval();
            auto inside = [&range](const QDateTime &t) { return range.first <= t && t < range.second; };
            QVERIFY(inside(QDateTime(today, QTime(12, 0))));
            QVERIFY(inside(QDateTime(today, QTime(0, 0))));
            QVERIFY(inside(QDateTime(today, QTime(23, 59, 59))));
            QVERIFY(!inside(QDateTime(today.addDays(1), QTime(0, 0))));
            QVERIFY(!inside(QDateTime(today.addDays(-1), QTime(23, 59, 59))));
            // A record time kept in UTC is compared as the same moment.
            QVERIFY(inside(QDateTime(today, QTime(12, 0)).toUTC()));
        }
        if (oldZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldZone);
        tzset();
    }

    void allTimeThenHandEntered()
    {
        DTI::setTodayForTesting(d("31.05.2026"));
        QFilterBox box(QStringLiteral("Фильтр"), nullptr, QStringLiteral("Всё время"));
        DTI *item = new DTI(&box, QStringLiteral("Период"), QStringLiteral("dd.MM.yyyy"), true, DTI::Last7Days);
        box.restoreState();
        // Entries are found by their data, the preset code, rather than by position.
        item->combo()->setCurrentIndex(item->combo()->findData(int(DTI::AllTime)));
        QVERIFY(!datesShown(item));
        // All time gives a pair of null date-times and hides the edits, while the edits keep the
        // last 7 days' dates for a later custom range.
        QCOMPARE(item->interval(), qMakePair(QDateTime(), QDateTime()));
        QCOMPARE(item->from().date(), d("25.05.2026")); // kept from before
        QCOMPARE(item->to().date(), d("31.05.2026"));

        item->combo()->setCurrentIndex(item->combo()->findData(int(DTI::Custom)));
        QVERIFY(datesShown(item));
        QVERIFY(item->fromEdit()->isEnabled() && item->toEdit()->isEnabled());
        QCOMPARE(item->interval().first.date(), d("25.05.2026"));
        QCOMPARE(item->interval().second, d("01.06.2026").startOfDay()); // the whole 31st, end exclusive
    }

    // Editing keeps from <= to, with one change per user action.
    void datesKeptInOrder()
    {
        DTI::setTodayForTesting(d("31.05.2026"));
        QFilterBox box(QStringLiteral("Фильтр"), nullptr, QStringLiteral("Порядок"));
        DTI *item = new DTI(&box, QStringLiteral("Период"));
        box.restoreState();
        // Sets a custom range directly; the spies start after it, so only the edits below are
        // counted.
        item->setPeriod(DTI::Custom, d("01.05.2026"), d("10.05.2026"));
        QSignalSpy changed(item, &DTI::changed);
        QSignalSpy spy(&box, &QFilterBox::filterChanged);

        // Moving from past to drags to along (20 May), and moving to before from drags from back
        // (3 May); each such edit still emits only one changed.
        item->fromEdit()->setDate(d("20.05.2026"));
        QCOMPARE(item->to().date(), d("20.05.2026"));
        QCOMPARE(changed.count(), 1);
        item->toEdit()->setDate(d("03.05.2026"));
        QCOMPARE(item->from().date(), d("03.05.2026"));
        QCOMPARE(changed.count(), 2);
        // A to date after from leaves from alone.
        item->toEdit()->setDate(d("09.05.2026"));
        QCOMPARE(item->from().date(), d("03.05.2026"));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(spy.count(), 3);
    }

    // A restart: the stored state goes through the settings file.
    void restoreState_data()
    {
        QTest::addColumn<bool>("withCombo");
        QTest::addColumn<QList<int>>("excluded");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("code");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");

        // Today is 31 May 2026; the default preset is the last 7 days.
        const QDate f7 = d("25.05.2026");
        const QDate t7 = d("31.05.2026");
        const QList<int> none;
        // Builds a stored value as an earlier run would have written it: code, from text, to text.
        auto state = [](int code, const char *from, const char *to) {
            return QVariant(QVariantList{code, QString::fromLatin1(from), QString::fromLatin1(to)});
        };
        // A stored preset is recomputed from today, so dates saved a week ago are ignored.
        QTest::newRow("7 days saved a week ago") << true << none << state(17, "18.05.2026", "24.05.2026") << 17
                                                 << f7 << t7;
        QTest::newRow("hand-entered range") << true << none << state(301, "01.02.2026", "10.02.2026") << 301
                                            << d("01.02.2026") << d("10.02.2026");
        QTest::newRow("month still listed") << true << none << state(1000, "01.01.2026", "31.01.2026") << 1000
                                            << d("01.01.2026") << d("31.01.2026");
        // A month no longer in the list falls back to the default preset, 17. So do a short list,
        // nothing stored, or an excluded code.
        QTest::newRow("month dropped out") << true << none << state(1000, "01.05.2025", "31.05.2025") << 17 << f7
                                           << t7;
        QTest::newRow("wrong length") << true << none << QVariant(QVariantList{301, "01.02.2026"}) << 17 << f7 << t7;
        QTest::newRow("nothing stored") << true << none << QVariant() << 17 << f7 << t7;
        QTest::newRow("hand range excluded") << true << QList<int>{301} << state(301, "01.02.2026", "10.02.2026")
                                             << 17 << f7 << t7;
        // Code 0 with a combo is read as a custom range, 301.
        QTest::newRow("code 0 with a combo") << true << none << state(0, "01.02.2026", "10.02.2026") << 301
                                             << d("01.02.2026") << d("10.02.2026");
        // A from after to is repaired by moving to up to from, and an unreadable to date becomes
        // today.
        QTest::newRow("range out of order") << true << none << state(301, "10.02.2026", "01.02.2026") << 301
                                            << d("10.02.2026") << d("10.02.2026");
        QTest::newRow("end unreadable") << true << none << state(301, "01.02.2026", "31.02.2026") << 301
                                        << d("01.02.2026") << t7;
        // Without a combo the code is 0 and the stored dates are used, even when a preset code was
        // stored.
        QTest::newRow("without combo") << false << none << state(0, "01.02.2026", "10.02.2026") << 0
                                       << d("01.02.2026") << d("10.02.2026");
        QTest::newRow("without combo, preset stored") << false << none << state(17, "01.02.2026", "10.02.2026")
                                                      << 0 << d("01.02.2026") << d("10.02.2026");
    }

    void restoreState()
    {
        QFETCH(bool, withCombo);
        QFETCH(QList<int>, excluded);
        QFETCH(QVariant, stored);
        QFETCH(int, code);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        DTI::setTodayForTesting(d("31.05.2026"));
        // The test expects the key FilterState/, then the box's first argument and name, then the
        // label with & and : dropped.
        TempSettings::store(QStringLiteral("FilterState/Фильтр Даты/Период"), stored);

        QSet<qint16> ex;
        for (int c : excluded)
            ex.insert(qint16(c));
        QFilterBox box(QStringLiteral("Фильтр"), nullptr, QStringLiteral("Даты"));
        DTI *item = new DTI(&box, QStringLiteral("&Период:"), QStringLiteral("dd.MM.yyyy"), withCombo, DTI::Last7Days, ex);
        box.restoreState();
        QCOMPARE(item->state().toList().value(0).toInt(), code);
        QCOMPARE(item->from().date(), from);
        QCOMPARE(item->to().date(), to);
        // Only code 0 and the custom code 301 leave the edits enabled.
        const bool editable = code == 0 || code == 301;
        QCOMPARE(item->fromEdit()->isEnabled(), editable);
        QCOMPARE(item->toEdit()->isEnabled(), editable);
        QVERIFY(datesShown(item));
    }

    void exclusions()
    {
        DTI::setTodayForTesting(d("15.03.2026"));
        QFilterBox box(QStringLiteral("Фильтр"), nullptr, QStringLiteral("Исключения"));
        // Excluding 0 drops the eleven month entries and the blank entries, leaving twelve.
        DTI *noMonths = new DTI(&box, QStringLiteral("Период"), QStringLiteral("dd.MM.yyyy"), true, DTI::Today, {0});
        QCOMPARE(entryTexts(noMonths->combo()),
                 QStringList({"За сегодня", "За последние 3 дня", "За последние 7 дней", "За последние 30 дней",
                              "За последние 3 месяца", "За последние 6 месяцев", "За последний год",
                              "За текущий месяц", "За текущий год", "За 2025 год", "За всё время",
                              "За указанный период"}));
        DTI *some = new DTI(&box, QStringLiteral("Другой"), QStringLiteral("dd.MM.yyyy"), true, DTI::Today,
                            {DTI::AllTime, DTI::Custom, DTI::Today});
        // Excluding AllTime, Custom and Today removes exactly those three of the 26 entries; since
        // Today was also the default, nothing ends up selected.
        QCOMPARE(some->combo()->count(), 26 - 3);
        QCOMPARE(some->combo()->findData(int(DTI::Custom)), -1);
        QCOMPARE(some->combo()->currentIndex(), -1); // the default entry is gone too

        DTI *plain = new DTI(&box, QStringLiteral("Без списка"), QStringLiteral("dd.MM.yyyy"), false);
        // Without a combo the edits are enabled, the first widget is a label whose buddy is the
        // from edit, and the range ends on today.
        QVERIFY(!plain->withCombo());
        QVERIFY(plain->fromEdit()->isEnabled());
        QCOMPARE(static_cast<QLabel *>(plain->widgets().first())->buddy(), plain->fromEdit());
        QCOMPARE(plain->to().date(), d("15.03.2026"));
    }

private:
    TempSettings m_settings;
};

QTEST_MAIN(TestDateTimeInterval)
#include "tst_datetimeinterval.moc"
