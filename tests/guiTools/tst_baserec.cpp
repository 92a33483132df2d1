/*
 * Covers the record base class tBaseRec and its identifier helpers: null tests, text form,
 * normalisation, hashing and equality of QVariant identifiers, the fabricated-id counter and the
 * sortInfo comparator used with std::sort. NumRec is a minimal subclass with a name, a number and
 * a destruction counter, used to check the sorting rules and that clearRecList deletes every
 * record. A RecordingPrinter member collects reported messages and is cleared before each test, so
 * tests can assert whether an input was reported.
 */
#include "genTools/errorhandler.h"
#include "guiTools/tbaserec.h"

#include "fixtures/recordingprinter.h"

#include <QHash>
#include <QtTest>

#include <algorithm>

namespace {

// A record with a name and a number; its own comparison sorts by the number
// in the asked order, and it counts its destructions.
class NumRec : public tBaseRec {
public:
    static int destroyed;
    NumRec(qlonglong id, const QString &name, int value) : tBaseRec(id), m_name(name), m_value(value) {}
    ~NumRec() override { ++destroyed; }
    QString comboName() const override { return m_name; }
    // Sorts by m_value only, ascending or descending from s.order; the column in s is ignored. The
    // static_cast assumes the other record is also a NumRec.
    bool compare(const tBaseRec *other, const sortInfo &s) const override
    {
        const int a = m_value;
        const int b = static_cast<const NumRec *>(other)->m_value;
        return s.order == Qt::AscendingOrder ? a < b : a > b;
    }
    QString m_name;
    int m_value;
};
int NumRec::destroyed = 0;

QStringList names(const tBaseRecList &list)
{
    QStringList out;
    for (const tBaseRec *r : list)
        out.append(r->comboName());
    return out;
}

} // namespace

class TestBaseRec : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;
private slots:
    void init() { m_rec.clear(); }

    // Must run before anything else makes an identifier.
    void fabricatedIds()
    {
        const QVariant first = fabricatedId();
        const QVariant second = fabricatedId();
        // The ids are numbered from 1 by a process-wide counter, which is why this test has to run
        // before any other id is made.
        QCOMPARE(first, QVariant(QStringLiteral("#FABRICATED_ID#1")));
        QCOMPARE(second, QVariant(QStringLiteral("#FABRICATED_ID#2")));
        QVERIFY(tBaseRec(first).isFabricated());
        // The marker check is case-sensitive: the lower-case form is not fabricated.
        QVERIFY(!tBaseRec(QStringLiteral("#fabricated_id#3")).isFabricated());
        QVERIFY(!tBaseRec(QVariant(7LL)).isFabricated());
        // A default-constructed record has an invalid id and is not fabricated either.
        QVERIFY(!tBaseRec().isFabricated());
    }

    // Null test, text form and normalisation of identifiers, one row each.
    void identifiers_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("normalized");
        // Zero, empty text and an invalid QVariant all count as null and print as "null" whatever
        // the width; -1 and a single blank are real ids.
        QTest::newRow("0") << QVariant(0LL) << true << 5 << "null" << QVariant(0LL);
        QTest::newRow("empty text") << QVariant(QString("")) << true << 3 << "null" << QVariant(QString(""));
        QTest::newRow("invalid") << QVariant() << true << 0 << "null" << QVariant();
        QTest::newRow("-1") << QVariant(-1LL) << false << 0 << "-1" << QVariant(-1LL);
        QTest::newRow("one blank") << QVariant(QString(" ")) << false << 0 << " " << QVariant(QString(" "));
        // Numeric ids are left-padded with zeros to the width, so 42 at width 5 gives "00042";
        // text longer than the width is not cut, and a width of 0 adds nothing.
        QTest::newRow("42, width 5") << QVariant(42LL) << false << 5 << "00042" << QVariant(42LL);
        QTest::newRow("longer than width") << QVariant(QString("abcdef")) << false << 3 << "abcdef"
                                           << QVariant(QString("abcdef"));
        // normalizeId turns all-digit text into a qlonglong, so "123" becomes 123LL, while text
        // with letters stays a string; the type is compared as well as the value.
        QTest::newRow("digits text") << QVariant(QString("123")) << false << 0 << "123" << QVariant(123LL);
        QTest::newRow("letters text") << QVariant(QString("ab")) << false << 4 << "00ab" << QVariant(QString("ab"));
    }
    void identifiers()
    {
        QFETCH(QVariant, id);
        QFETCH(bool, isNull);
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(QVariant, normalized);
        QCOMPARE(tBaseRec::isNull(id), isNull);
        QCOMPARE(tBaseRec(id).isValid(), !isNull);
        QCOMPARE(idToString(id, width), text);
        const QVariant n = normalizeId(id);
        QCOMPARE(n.type(), normalized.type());
        QCOMPARE(n, normalized);
        // None of these id kinds is reported.
        QVERIFY(m_rec.texts().isEmpty());
    }

    void otherIdKindIsReportedAndNull()
    {
        // An int QVariant, unlike qlonglong, is not a supported id kind: isNull reports it once
        // and treats it as null.
        QVERIFY(tBaseRec::isNull(QVariant(5)));
        QCOMPARE(m_rec.texts().size(), 1);
        QVERIFY(m_rec.texts().first().endsWith(QStringLiteral("\r\n0")));
        // A double hashes to the seed alone, 9 here, the same as a null id.
        QCOMPARE(qHash(QVariant(5.5), 9u), 9u);
        // Both sides count as null, so they compare equal.
        QVERIFY(idEquals(QVariant(5), QVariant()));
    }

    void hashAndEquality()
    {
        const qint64 k = Q_INT64_C(0x123456789A);
        // The long hash folds the high bits into the low 32 and xors the seed: for 0x123456789A, k
        // >> 31 is 0x24, the low word becomes 0x3456789A ^ 0x24 = 0x345678BE, and with seed 7 the
        // result is 0x345678B9.
        QCOMPARE(qHash(QVariant(qlonglong(k)), 7u), uint(quint64((k >> 31) ^ k) & 0xFFFFFFFFu) ^ 7u);
        QCOMPARE(qHash(QVariant(QStringLiteral("ab")), 7u), qHash(QStringLiteral("ab"), 7u));
        // A null id hashes to the seed alone.
        QCOMPARE(qHash(QVariant(0LL), 7u), 7u);

        QHash<IdKey, int> table;
        table.insert(IdKey(QVariant(0LL)), 1);
        table.insert(IdKey(QVariant(QString())), 2);
        table.insert(IdKey(QVariant()), 3);
        table.insert(IdKey(QVariant(5LL)), 4);
        table.insert(IdKey(QVariant(QStringLiteral("x"))), 5);
        // 0, null text and invalid are one key, so each insert replaces the previous value and the
        // key ends with 3; with 5 and "x" that makes three entries.
        QCOMPARE(table.size(), 3);
        QCOMPARE(table.value(IdKey(QVariant(0LL))), 3);
        QVERIFY(!idEquals(QVariant(0LL), QVariant(1LL)));
        QVERIFY(idEquals(QVariant(5LL), QVariant(5LL)));
    }

    void sorting()
    {
        tBaseRecList list{new NumRec(1, QStringLiteral("b"), 10), new NumRec(2, QStringLiteral("C"), 30),
                          new NumRec(3, QStringLiteral("a"), 20)};

        // The base rule sorts by combo name, ascending whatever the order says.
        std::sort(list.begin(), list.end(), sortInfo(0, Qt::DescendingOrder, sortInfo::Base));
        // Names compare by code point and case-sensitively, so upper-case "C" comes before "a" and
        // "b".
        QCOMPARE(names(list), (QStringList{"C", "a", "b"}));

        // Default leaves column and order to the record.
        std::sort(list.begin(), list.end(), sortInfo(1, Qt::DescendingOrder, sortInfo::Default));
        // The values are C=30, a=20, b=10, so descending gives C, a, b and ascending reverses it.
        QCOMPARE(names(list), (QStringList{"C", "a", "b"}));
        std::sort(list.begin(), list.end(), sortInfo(1, Qt::AscendingOrder, sortInfo::Default));
        QCOMPARE(names(list), (QStringList{"b", "a", "C"}));

        // The base comparison of a plain record goes by id.
        tBaseRec ten(QVariant(10LL)), nine(QVariant(9LL));
        QVERIFY(nine.compare(&ten, sortInfo()));
        QVERIFY(!ten.compare(&nine, sortInfo()));
        QVERIFY(m_rec.texts().isEmpty());

        // An unknown type is reported and sorts by name.
        QVERIFY(list[1]->tBaseRec::compare(list[0], sortInfo(0, Qt::AscendingOrder, 7))); // "a" < "b"
        QCOMPARE(m_rec.texts().size(), 1);

        NumRec::destroyed = 0;
        // clearRecList deletes each record and empties the list; the counter is zeroed first so
        // only these deletions count.
        clearRecList(list);
        QVERIFY(list.isEmpty());
        QCOMPARE(NumRec::destroyed, 3);
    }

    void baseDefaults()
    {
        const tBaseRec r(QVariant(3LL));
        // The base comboName returns a fixed placeholder text.
        QCOMPARE(r.comboName(), QStringLiteral("comboName() is need to be reimplemented in derived class"));
        QVERIFY(!r.foreColor(0).isValid());
        QVERIFY(!r.backColor(-1).isValid());
        // The uniqueId of a plain record is its id.
        QCOMPARE(r.uniqueId(), QVariant(3LL));
        QCOMPARE(sortInfo().column, -1);
        QCOMPARE(sortInfo().order, Qt::AscendingOrder);
        QCOMPARE(sortInfo().type, int(sortInfo::Default));
    }
};

QTEST_GUILESS_MAIN(TestBaseRec)
#include "tst_baserec.moc"
