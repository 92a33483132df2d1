/*
 * Tests the tRefCode registry of reference codes against an in-memory TestProvider. Its table
 * holds five codes of a type listed by name, three of a type listed by order, and two entries with
 * type or code 0. Most slots call installFreshProvider first, which hands the registry a new
 * provider and reloads, so counters and cached lists start clean. The first two slots instead rely
 * on running in declaration order from the initial base provider. RecordingPrinter collects
 * reports, which are cleared before each slot, and StdoutCapture redirects descriptor 1 into a
 * temporary file so trace output can be read back.
 */
#include "genTools/errorhandler.h"
#include "genTools/trefcode.h"

#include "fixtures/recordingprinter.h"

#include <QTemporaryFile>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// Captures what the code under test writes to standard output.
class StdoutCapture {
public:
    // Flushes stdout before redirecting so text buffered earlier still reaches the real output,
    // then saves descriptor 1 with dup and points it at the temporary file; each capture must end
    // with finish(), the only place descriptor 1 is restored.
    StdoutCapture()
    {
        m_file.open();
        std::fflush(stdout);
        m_saved = ::dup(1);
        ::dup2(m_file.handle(), 1);
    }
    QString finish()
    {
        // Flushes again so buffered text lands in the file before descriptor 1 is put back, then
        // rewinds and reads everything as UTF-8.
        std::fflush(stdout);
        ::dup2(m_saved, 1);
        ::close(m_saved);
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

// Type 1 is the one loadTypes declares; type 2 is not declared.
enum { Declared = 1, Ordered = 2 };

// Provider over an in-memory store. Type 1 is declared (lists by name),
// type 2 is not (lists by order).
class TestProvider : public EmptyRefCodeProvider {
public:
    RefCodeTable store;
    // The counters let tests see how often the registry reloads or inserts; insertFails makes
    // insertCode refuse without touching the store.
    int loadCodesCalls = 0;
    int insertCalls = 0;
    bool insertFails = false;

    TestProvider()
    {
        // Type 1 orders are all 0, so only its names can sort it; -1 is stored here to test the
        // flags that include or hide it.
        add(Declared, 5, "banana", 0);
        add(Declared, 3, "Apple", 0);
        add(Declared, 7, "cherry", 0);
        add(Declared, 8, "big red apple", 0);
        add(Declared, -1, "не задано", 0);
        add(Ordered, 1, "Z", 1);
        add(Ordered, 2, "A", 3);
        add(Ordered, 4, "M", 2);
        // Both entries are present in the table, yet validity expects them to be rejected because
        // type or code is 0.
        add(0, 4, "zero type", 0);
        add(3, 0, "zero code", 0);
    }
    void add(qint16 type, qint16 code, const char *name, qint16 order)
    {
        store.insert(RefKey(type, code), RefCodeEntry{QString::fromUtf8(name), order});
    }
    bool loadCodes(RefCodeTable &table) override
    {
        ++loadCodesCalls;
        // Copies the whole store, so entries added by insertCode appear in the registry only after
        // it reloads.
        table = store;
        return true;
    }
    bool loadTypes(RefTypeSet &types) override
    {
        types = RefTypeSet{Declared};
        return true;
    }
    bool insertCode(RefCodeTable &, qint16 type, const QString &name) override
    {
        ++insertCalls;
        if (insertFails)
            return false;
        // The new code is one above the highest code of the type, starting at 1, and it doubles as
        // its order so it sorts last; type 2 holds 1, 2 and 4, so the first insert gets 5.
        qint16 next = 1;
        for (const RefKey &k : store.keys())
            if (k.type == type && k.code >= next)
                next = qint16(k.code + 1);
        store.insert(RefKey(type, next), RefCodeEntry{name, next});
        return true;
    }
};

// Keeps the returned order, so QCOMPARE can check sorted sequences.
QList<int> toInts(const QList<tRefCode> &codes)
{
    QList<int> out;
    for (const tRefCode &c : codes)
        out.append(c.code());
    return out;
}

} // namespace

class TestRefCode : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec;

    TestProvider *m_provider = nullptr;

    // A fresh provider resets the counters, and reloading right after setProvider makes the
    // registry's table match the store before the test queries it.
    void installFreshProvider()
    {
        m_provider = new TestProvider;
        tRefCode::setProvider(m_provider);
        tRefCode::reloadCodes();
    }

private slots:
    // Clears recorded reports so each slot's report counts start at zero.
    void init() { m_rec.clear(); }

    // Must run first: the registry starts with the provider that knows nothing.
    void baseProviderReportsOnceAndStaysEmpty()
    {
        QCOMPARE(tRefCode(5).name(Declared), QString());
        QCOMPARE(m_rec.texts().size(), 1);
        QVERIFY(m_rec.texts().first().endsWith(QStringLiteral("\r\n0")));
        // The second lookup and the list and type queries must not load or report again, so the
        // count stays at one.
        QCOMPARE(tRefCode(5).name(Declared), QString());
        QVERIFY(tRefCode::codes(Declared).isEmpty());
        QVERIFY(!tRefCode::typeExists(Declared));
        QCOMPARE(m_rec.texts().size(), 1);
    }

    // Runs right after the registry was loaded from the base provider: the
    // new provider's declared types must count, not the old (empty) ones.
    void newProviderBringsItsTypes()
    {
        installFreshProvider();
        QVERIFY(tRefCode::typeExists(Declared));
        QVERIFY(!tRefCode::typeExists(Ordered));
        // Passing null is expected to leave exactly one report in total, while the codes loaded
        // earlier keep answering lookups.
        tRefCode::setProvider(nullptr);
        QCOMPARE(m_rec.texts().size(), 1);
        QCOMPARE(tRefCode(3).name(Declared), QStringLiteral("Apple"));
    }

    void validity_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("valid");
        QTest::newRow("declared code") << 1 << 3 << true;
        QTest::newRow("ordered code") << 2 << 4 << true;
        // Code -1 is valid for type 1 only because the table holds it; code 4 exists under types 0
        // and 2 but not under type 1, hence the last row.
        QTest::newRow("minus one in table") << 1 << -1 << true;
        QTest::newRow("type 0 in table") << 0 << 4 << false;
        QTest::newRow("code 0 in table") << 3 << 0 << false;
        QTest::newRow("unknown type") << 9 << 1 << false;
        QTest::newRow("unknown code") << 1 << 4 << false;
    }
    void validity()
    {
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(bool, valid);
        installFreshProvider();
        QCOMPARE(tRefCode::isValidCode(qint16(type), qint16(code)), valid);
    }

    void minusOneName()
    {
        installFreshProvider();
        // With the second argument true the name of -1 is hidden; with false the stored name is
        // returned, and a code missing from the table yields an empty string.
        QCOMPARE(tRefCode(-1).name(Declared, true), QString());
        QCOMPARE(tRefCode(-1).name(Declared, false), QString::fromUtf8("не задано"));
        QCOMPARE(tRefCode(42).name(Declared, false), QString());
    }

    // The cache must never hand a set built for one flag to a caller that
    // asked with the other, whichever comes first after a reload.
    void minusOneInLists_data()
    {
        QTest::addColumn<bool>("withFirst");
        QTest::newRow("with -1 first") << true;
        QTest::newRow("without -1 first") << false;
    }
    void minusOneInLists()
    {
        QFETCH(bool, withFirst);
        installFreshProvider();
        const QList<int> with = toInts(tRefCode::codes(Declared, true));
        const QList<int> without = toInts(tRefCode::codes(Declared, false));
        for (int round = 0; round < 2; ++round) {
            // withFirst decides which flag the loop asks first: true gives true then false, and
            // false gives false then true.
            const bool flag = (round == 0) == withFirst;
            const QList<int> got = toInts(tRefCode::codes(Declared, flag));
            QCOMPARE(got.contains(-1), flag);
            // Type 1 has four positive codes, 3, 5, 7 and 8, plus -1 when the flag asks for it.
            QCOMPARE(got.size(), 4 + (flag ? 1 : 0));
        }
        QVERIFY(with.contains(-1));
        QVERIFY(!without.contains(-1));
        QCOMPARE(tRefCode::codeSet(Declared, true).size(), 5);
        QCOMPARE(tRefCode::codeSet(Declared, false).size(), 4);
    }

    void sortModes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("sortMode");
        QTest::addColumn<QList<int>>("expected");
        // Names compare upper-cased: "banana" and "big red apple" come after "Apple".
        QTest::newRow("declared, mode 0: by name") << 1 << 0 << QList<int>{3, 5, 8, 7};
        QTest::newRow("declared, mode 2: by order")
            << 1 << 2 << QList<int>(); // all orders equal: checked as a set below
        // Mode 0 follows the type; orders 1, 3, 2 of codes 1, 2, 4 give 1, 4, 2, and names Z, A, M
        // give 2, 4, 1.
        QTest::newRow("ordered, mode 0: by order") << 2 << 0 << QList<int>{1, 4, 2};
        QTest::newRow("ordered, mode 1: by name") << 2 << 1 << QList<int>{2, 4, 1};
        QTest::newRow("ordered, mode 2: by order") << 2 << 2 << QList<int>{1, 4, 2};
    }
    void sortModes()
    {
        QFETCH(int, type);
        QFETCH(int, sortMode);
        QFETCH(QList<int>, expected);
        installFreshProvider();
        const QList<int> got = toInts(tRefCode::codes(qint16(type), false, sortMode));
        // An empty expectation marks the row whose equal orders leave the sequence unspecified; -1
        // is absent because the second argument is false.
        if (expected.isEmpty())
            QCOMPARE(QSet<int>(got.begin(), got.end()), (QSet<int>{3, 5, 7, 8}));
        else
            QCOMPARE(got, expected);
    }

    void codeByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("code");
        QTest::newRow("exact") << "banana" << true << 5;
        // Leading, trailing and repeated blanks are collapsed before comparing, so this matches
        // the name stored for code 8.
        QTest::newRow("extra blanks") << "  big   red apple " << true << 8;
        QTest::newRow("other case, insensitive") << "APPLE" << false << 3;
        // 0 means no match; an empty or blank name returns -1 directly, and the name stored for -1
        // is never compared.
        QTest::newRow("other case, sensitive") << "APPLE" << true << 0;
        QTest::newRow("empty finds -1") << "" << true << -1;
        QTest::newRow("blank finds -1") << "   " << true << -1;
        QTest::newRow("name of -1 is not searched") << QString::fromUtf8("не задано") << true << 0;
    }
    void codeByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, caseSensitive);
        QFETCH(int, code);
        installFreshProvider();
        // The third argument false forbids inserting a missing name, so the provider is never
        // asked.
        const tRefCode got = tRefCode::codeByName(Declared, name, false,
                                                  caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        QCOMPARE(got.code(), code);
    }

    void missingNameIsTracedAsPassed()
    {
        installFreshProvider();
        StdoutCapture capture;
        const tRefCode got = tRefCode::codeByName(Ordered, QStringLiteral("  no  such "));
        const QString out = capture.finish();
        QCOMPARE(got.code(), 0);
        // The trace quotes the name exactly as passed, blanks kept, together with the type number,
        // and ends the line with a newline.
        QVERIFY2(out.contains(QString::fromUtf8("Не удаётся найти \"  no  such \" наименование в refCodes (type=2)")),
                 qPrintable(out));
        QVERIFY(out.endsWith(QLatin1Char('\n')));
    }

    void insertIfMissing()
    {
        installFreshProvider();
        // A blank name never reaches the provider (type 2 has no code -1).
        QCOMPARE(tRefCode::codeByName(Ordered, QStringLiteral("   "), true).code(), 0);
        QCOMPARE(m_provider->insertCalls, 0);

        const int loadsBefore = m_provider->loadCodesCalls;
        // With insertion allowed, the name is normalized to "new one" and the provider assigns 5,
        // one above 4; the registry then reloads once so the new code is visible.
        const tRefCode added = tRefCode::codeByName(Ordered, QStringLiteral(" new   one "), true);
        QCOMPARE(m_provider->insertCalls, 1);
        QCOMPARE(added.code(), 5);
        QCOMPARE(added.name(Ordered), QStringLiteral("new one"));
        QCOMPARE(m_provider->loadCodesCalls, loadsBefore + 1);
        QVERIFY(tRefCode::codeSet(Ordered).contains(5)); // cache emptied by the reload

        m_provider->insertFails = true;
        // A refused insert returns false and skips the reload, and codeByName then returns 0
        // without adding a code.
        QVERIFY(!tRefCode::insertCode(Ordered, QStringLiteral("refused")));
        QCOMPARE(m_provider->loadCodesCalls, loadsBefore + 1);
        QCOMPARE(tRefCode::codeByName(Ordered, QStringLiteral("refused"), true).code(), 0);
    }

    void unsupportedEditsOfBaseProvider()
    {
        // The base provider refuses both edits, and each refusal adds one report.
        tRefCode::setProvider(new EmptyRefCodeProvider);
        QVERIFY(!tRefCode::insertCode(Declared, QStringLiteral("x")));
        QVERIFY(!tRefCode::modifyCode(Declared, 3, QStringLiteral("x"), false));
        QCOMPARE(m_rec.texts().size(), 2);
    }

    void packedKeys_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("packed");
        // Packing puts the type in the upper 16 bits and adds the signed code. For 3 and -1 this
        // gives 196607, whose upper half reads 2, so unpacking must undo the borrow to get type 3
        // back.
        QTest::newRow("3, -1") << 3 << -1 << 3 * 65536 - 1;
        QTest::newRow("0, -1") << 0 << -1 << -1;
        QTest::newRow("3, 5") << 3 << 5 << 3 * 65536 + 5;
        QTest::newRow("-2, -32768") << -2 << -32768 << -2 * 65536 - 32768;
        QTest::newRow("32767, 32767") << 32767 << 32767 << 32767 * 65536 + 32767;
    }
    void packedKeys()
    {
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(int, packed);
        const RefKey key{qint16(type), qint16(code)};
        QCOMPARE(key.toInt(), packed);
        const RefKey back(key.toVariant());
        QCOMPARE(int(back.type), type);
        QCOMPARE(int(back.code), code);
        // Integer variants convert without any report.
        QVERIFY(m_rec.texts().isEmpty());
    }

    void keyFromNonIntegerVariant()
    {
        // 65541 is 1*65536+5; a string variant is still converted to key (1,5), but only after a
        // report naming the failed type check.
        const RefKey key(QVariant(QStringLiteral("65541")));
        QCOMPARE(m_rec.texts().size(), 1);
        QVERIFY(m_rec.texts().first().contains(QStringLiteral("v.type() == QVariant::Int")));
        QCOMPARE(key, RefKey(1, 5));
    }

    void keyHashAndOrder()
    {
        // The hash is the packed value XOR the seed; keys order by type first, then by signed
        // code.
        QCOMPARE(qHash(RefKey(3, -1), 0), uint(3 * 65536 - 1));
        QCOMPARE(qHash(RefKey(3, -1), 7u), uint(3 * 65536 - 1) ^ 7u);
        QVERIFY(RefKey(1, 9) < RefKey(2, -5));
        QVERIFY(RefKey(2, -5) < RefKey(2, 0));
    }

    void selections()
    {
        installFreshProvider();
        // A default selection is inactive and stands for every code, so it contains any code and
        // counts as all codes of a type.
        tRefCodeSet all;
        QVERIFY(all.contains(99));
        QVERIFY(all.isAll(Declared));

        tRefCodeSet some(QSet<qint16>{3, 5});
        QVERIFY(some.isActive());
        QVERIFY(some.contains(3));
        QVERIFY(!some.contains(7));
        QVERIFY(!some.isAll(Declared));
        QVERIFY(some != all);
        // Equality compares contents, not insertion order.
        QVERIFY(some == tRefCodeSet(QSet<qint16>{5, 3}));

        tRefCodeSet every;
        every = QSet<qint16>{3, 5, 7, 8, -1};
        // isAll needs every code of the type including -1, and type 1 has five.
        QVERIFY(every.isAll(Declared));
        every = QSet<qint16>{3, 5, 7, 8};
        QVERIFY(!every.isAll(Declared)); // -1 is part of "all"
    }

    void sqlCondition_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("accepted");
        // An inactive selection adds no condition, while an active empty one adds a clause that is
        // always false.
        QTest::newRow("inactive") << false << QList<int>() << 1 << QStringList{QString()};
        QTest::newRow("active, empty")
            << true << QList<int>() << 1 << QStringList{QStringLiteral(" F=-100 /* false statement */ and ")};
        // QSet iteration order is unspecified, so either order of the list is accepted.
        QTest::newRow("3 and 5") << true << QList<int>{3, 5} << 0
                                 << QStringList{QStringLiteral(" F in (3,5) and "), QStringLiteral(" F in (5,3) and ")};
        // Selecting every code of the type adds nothing, but type 0 disables that check, so the
        // codes are always listed.
        QTest::newRow("all codes of the type") << true << QList<int>{3, 5, 7, 8, -1} << 1 << QStringList{QString()};
        QTest::newRow("all codes, type 0 filters")
            << true << QList<int>{-1} << 0 << QStringList{QStringLiteral(" F in (-1) and ")};
    }
    void sqlCondition()
    {
        QFETCH(bool, active);
        QFETCH(QList<int>, codes);
        QFETCH(int, type);
        QFETCH(QStringList, accepted);
        installFreshProvider();
        tRefCodeSet sel;
        if (active) {
            QSet<qint16> s;
            for (int c : codes)
                s.insert(qint16(c));
            sel = s;
        }
        const QString got = tRefCode::sqlCondition(sel, "F", qint16(type));
        QVERIFY2(accepted.contains(got), qPrintable(got));
    }

    void sqlConditionRefusesFieldText()
    {
        // A field text that is not a plain or dotted name is replaced by an always-false clause
        // and reported once; d.kind passes.
        const QString got = tRefCode::sqlCondition(tRefCodeSet(QSet<qint16>{3}), "x) or (1=1", 0);
        QCOMPARE(got, QStringLiteral(" 1=0 /* false statement */ and "));
        QCOMPARE(m_rec.texts().size(), 1);
        QCOMPARE(tRefCode::sqlCondition(tRefCodeSet(QSet<qint16>{3}), "d.kind", 0), QStringLiteral(" d.kind in (3) and "));
    }

    void valueOperations()
    {
        tRefCode c(qint16(-3));
        QCOMPARE(c.code(), -3);
        QCOMPARE(c.toInt(), -3);
        c = qint16(7);
        // isOneOf takes one to four candidates and matches if any of them equals the code.
        QVERIFY(c.isOneOf(7));
        QVERIFY(c.isOneOf(1, 7));
        QVERIFY(c.isOneOf(1, 2, 7));
        QVERIFY(!c.isOneOf(1, 2, 3, 4));
    }

    // Lookups in several threads while the codes are reloaded and extended:
    // no deadlock, and every answer is one that some state of the table had.
    void concurrentLookupsAndReloads()
    {
        installFreshProvider();
        std::atomic<bool> stop{false};
        std::atomic<int> bad{0};
        QList<QThread *> readers;
        for (int i = 0; i < 4; ++i) {
            // Readers touch only type 1, which the main thread never changes, so Apple must stay
            // both the name of 3 and the first code by name; stop and bad are captured by
            // reference and outlive the threads because each thread is waited for below.
            readers.append(QThread::create([&] {
                while (!stop.load()) {
                    if (tRefCode(3).name(Declared) != QStringLiteral("Apple"))
                        ++bad;
                    if (tRefCode::codes(Declared).value(0).code() != 3)
                        ++bad;
                    tRefCode::codeByName(Declared, QStringLiteral("cherry"));
                }
            }));
            readers.last()->start();
        }
        // Each round reloads, then inserts one type 2 code, which reloads again, so the readers
        // meet many reloads.
        for (int i = 0; i < 200; ++i) {
            tRefCode::reloadCodes();
            QVERIFY(tRefCode::insertCode(Ordered, QStringLiteral("n%1").arg(i)));
        }
        stop = true;
        for (QThread *t : readers) {
            // The bounded wait turns a deadlock into a failure instead of a hang.
            QVERIFY(t->wait(60000));
            delete t;
        }
        QCOMPARE(bad.load(), 0);
        // Type 2 started with three codes and gained one per round.
        QCOMPARE(tRefCode::codeSet(Ordered).size(), 3 + 200);
    }
};

QTEST_GUILESS_MAIN(TestRefCode)
#include "tst_refcode.moc"
