/*
 * Tests NQueue, a queue with a fixed capacity that drops its oldest element when a new one arrives
 * while it is full. A table of scripts drives most of the cases, and each row's result is checked
 * for contents, capacity and null state. Broken preconditions do not abort: RecordingPrinter
 * collects the condition text of each one, and every test compares that list with what it expects.
 * Shared-pointer use counts show when an element is released, and separate tests cover storage
 * adopted from a reader and the built-in self test.
 */
#include "genTools/errorhandler.h"
#include "tavrocommon/statelog/nqueue.h"

#include "fixtures/recordingprinter.h"

#include <QtTest>

#include <memory>

class TestNQueue : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    // Qt calls init before every test function and before every data row, so each row sees only
    // its own reported conditions.
    void init() { m_rec.clear(); }

    // Each row runs a script of operations on a queue of texts:
    //   cap N      setCapacity(N, "fill")     app X   append(X)
    //   take       takeFirst() -> out         at I    at(I) -> out
    //   set I X    at(I) = X                  rm I    removeAt(I)
    //   clear      clear()                    list .. setFromList(items)
    //   trunc N    truncate(N)
    //   copy       replace the queue by a copy of itself
    void operations_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("contents");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QStringList>("out");
        QTest::addColumn<QStringList>("asserts");
        const QStringList none;
        // A range failure is reported as the condition, a newline, then the index and the size,
        // for example "i=2, size=2".
        const QString range = QStringLiteral("i >= 0 && i < size\ni=%1, size=%2");

        // Capacity 1 holds one element: appending b replaces a, then c replaces b.
        QTest::newRow("capacity 1 keeps the last") << "cap 1; app a; app b; app c" << QStringList{"c"} << 1 << none << none;
        QTest::newRow("one over capacity drops the oldest")
            << "cap 3; app 1; app 2; app 3; app 4" << QStringList{"2", "3", "4"} << 3 << none << none;
        // The fill value passed to setCapacity is not counted as an element, so at 0 on an empty
        // queue reports a range failure and returns an empty string.
        QTest::newRow("fill value is no element") << "cap 3; at 0" << none << 3 << QStringList{""}
                                                  << QStringList{range.arg(0).arg(0)};
        QTest::newRow("same capacity again keeps all")
            << "cap 3; app a; app b; cap 3" << QStringList{"a", "b"} << 3 << none << none;
        // After five appends the queue holds 3,4,5 and has wrapped; growing to 5 keeps that order,
        // so 6 and 7 follow 5.
        QTest::newRow("growing a wrapped queue keeps order")
            << "cap 3; app 1; app 2; app 3; app 4; app 5; cap 5; app 6; app 7"
            << QStringList{"3", "4", "5", "6", "7"} << 5 << none << none;
        // Shrinking a full queue of 4 to 2 keeps 3 and 4 and reports "size <= n"; appending 5 then
        // drops 3.
        QTest::newRow("shrinking below count keeps the newest")
            << "cap 4; app 1; app 2; app 3; app 4; cap 2; app 5" << QStringList{"4", "5"} << 2 << none
            << QStringList{"size <= n"};
        QTest::newRow("remove first") << "cap 3; app a; app b; app c; rm 0; app d"
                                      << QStringList{"b", "c", "d"} << 3 << none << none;
        QTest::newRow("remove newest") << "cap 3; app a; app b; app c; rm 2" << QStringList{"a", "b"} << 3 << none << none;
        QTest::newRow("remove inside a wrapped queue")
            << "cap 3; app 1; app 2; app 3; app 4; app 5; rm 1; app 6" << QStringList{"3", "5", "6"} << 3 << none
            << none;
        QTest::newRow("drained queue filled from a list")
            << "cap 3; app a; app b; app c; app d; take; take; take; list x y" << QStringList{"x", "y"} << 3
            << QStringList{"b", "c", "d"} << none;
        // A list longer than the capacity raises the capacity to its length, here 3.
        QTest::newRow("list larger than capacity")
            << "cap 2; app a; list x y z" << QStringList{"x", "y", "z"} << 3 << none << none;
        // A null queue given one item gets capacity 1.
        QTest::newRow("list into a null queue") << "list x" << QStringList{"x"} << 1 << none << none;
        QTest::newRow("clear keeps capacity") << "cap 3; app a; app b; clear; app c" << QStringList{"c"} << 3 << none
                                              << none;
        QTest::newRow("truncate keeps the oldest")
            << "cap 4; app a; app b; app c; trunc 1; app d" << QStringList{"a", "d"} << 4 << none << none;
        QTest::newRow("truncate a wrapped queue")
            << "cap 3; app 1; app 2; app 3; app 4; app 5; trunc 2; app 6; app 7"
            << QStringList{"4", "6", "7"} << 3 << none << none;
        QTest::newRow("truncate to nothing") << "cap 2; app a; app b; trunc 0; app c" << QStringList{"c"} << 2
                                             << none << none;
        QTest::newRow("truncate at or beyond the count")
            << "cap 3; app a; app b; trunc 2; trunc 3; trunc 9" << QStringList{"a", "b"} << 3 << none << none;
        QTest::newRow("copy of a wrapped queue")
            << "cap 3; app 1; app 2; app 3; app 4; copy; app 5" << QStringList{"3", "4", "5"} << 3 << none << none;
        // Capacity 0 leaves a null queue, and a copy of it is null as well.
        QTest::newRow("capacity 0 makes it null") << "cap 2; app a; cap 0; copy" << none << 0 << none << none;

        QTest::newRow("take from empty") << "cap 2; take" << none << 2 << QStringList{""} << QStringList{"size"};
        // Appending to a null queue reports "isValid()" and stores nothing.
        QTest::newRow("append without storage") << "app a; cap 0" << none << 0 << none << QStringList{"isValid()"};
        // A negative capacity is reported and leaves the queue and its capacity as they were.
        QTest::newRow("negative capacity") << "cap 2; app a; cap -1" << QStringList{"a"} << 2 << none
                                           << QStringList{"n >= 0"};
        QTest::newRow("at out of range")
            << "cap 4; app a; app b; at 2; at -1" << QStringList{"a", "b"} << 4 << QStringList{"", ""}
            << QStringList{range.arg(2).arg(2), range.arg(-1).arg(2)};
        // A write through an out-of-range at does not reach the queue: a later at 5 still returns
        // an empty string, and the contents stay {a}.
        QTest::newRow("write through an out-of-range at")
            << "cap 2; app a; set 5 x; at 5" << QStringList{"a"} << 2 << QStringList{""}
            << QStringList{range.arg(5).arg(1), range.arg(5).arg(1)};
        // removeAt reports its condition without the index and size line.
        QTest::newRow("remove out of range") << "cap 2; app a; rm 1; rm -1" << QStringList{"a"} << 2 << none
                                             << QStringList{"i >= 0 && i < size", "i >= 0 && i < size"};
        QTest::newRow("truncate to a negative count")
            << "cap 2; app a; trunc -1" << QStringList{"a"} << 2 << none << QStringList{"n >= 0"};
        // On a null queue take, at and rm each report, while clear and trunc 0 report nothing.
        QTest::newRow("null queue") << "take; at 0; rm 0; clear; trunc 0" << none << 0 << QStringList{"", ""}
                                    << QStringList{"size", range.arg(0).arg(0), "i >= 0 && i < size"};
    }

    void operations()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, contents);
        QFETCH(int, capacity);
        QFETCH(QStringList, out);
        QFETCH(QStringList, asserts);

        // A default-constructed queue is null, with capacity 0.
        NQueue<QString> q;
        QStringList got;
        // Steps must be separated by exactly a semicolon and a space.
        for (const QString &op : script.split(QStringLiteral("; "))) {
            const QStringList a = op.split(QLatin1Char(' '));
            const QString &cmd = a[0];
            if (cmd == "cap")
                q.setCapacity(a[1].toInt(), QStringLiteral("fill"));
            else if (cmd == "app")
                q.append(a[1]);
            else if (cmd == "take")
                got << q.takeFirst();
            else if (cmd == "at")
                got << q.at(a[1].toInt());
            else if (cmd == "set")
                q.at(a[1].toInt()) = a[2];
            else if (cmd == "rm")
                q.removeAt(a[1].toInt());
            else if (cmd == "clear")
                q.clear();
            else if (cmd == "trunc")
                q.truncate(a[1].toInt());
            else if (cmd == "list")
                q.setFromList(a.mid(1));
            else if (cmd == "copy")
                q = NQueue<QString>(static_cast<const NQueue<QString> &>(q));
            else
                QFAIL(qPrintable("unknown step " + op));
        }
        // Conditions are compared before the contents are read, so any report here comes from the
        // script alone.
        QCOMPARE(m_rec.conditions(), asserts);
        QCOMPARE(got, out);
        QCOMPARE(q.capacity(), capacity);
        QCOMPARE(q.isNull(), capacity == 0);
        QCOMPARE(q.isValid(), capacity != 0);
        QStringList items;
        for (int i = 0; i < q.count(); ++i)
            items << q[i];
        QCOMPARE(items, contents);
        // Reading every in-range index with operator[] must add no report.
        QCOMPARE(m_rec.conditions(), asserts); // reading the contents reported nothing
    }

    // An element that leaves the queue is released at once, not kept in its
    // old slot until that slot is overwritten.
    void releasedElementsKeepNothing()
    {
        const auto p = std::make_shared<int>(1);
        NQueue<std::shared_ptr<int>> q;
        q.setCapacity(3);
        q.append(p);
        q.takeFirst();
        // takeFirst must drop the queue's reference, so only p is left.
        QCOMPARE(p.use_count(), 1L);
        q.append(p);
        q.append(p);
        q.removeAt(1);
        q.removeAt(0);
        QCOMPARE(p.use_count(), 1L);
        q.append(p);
        q.append(p);
        // With two elements, shrinking to 1 drops the older one and reports "size <= n", the only
        // condition this test expects.
        q.setCapacity(1); // the older one is dropped
        QCOMPARE(p.use_count(), 2L);
        q.clear();
        QCOMPARE(p.use_count(), 1L);
        q.setCapacity(3);
        q.append(p);
        q.append(p);
        q.truncate(1);
        QCOMPARE(p.use_count(), 2L);
        q.truncate(0);
        QCOMPARE(p.use_count(), 1L);
        // Replacing the contents by an empty list releases both copies held from the previous
        // list.
        q.setFromList({p, p});
        q.setFromList({});
        QCOMPARE(p.use_count(), 1L);
        QCOMPARE(m_rec.conditions(), QStringList{"size <= n"});
    }

    // Storage made in place by a reader, with room to spare, becomes a full
    // queue of what was made; its elements are released with the queue and
    // the spare room is given back (the sanitizer build checks the memory).
    void adoptedStorage()
    {
        const auto p = std::make_shared<int>(1);
        {
            using Slots = NQueueSlots<std::shared_ptr<int>>;
            // Five slots are allocated but only the first three are constructed.
            std::shared_ptr<int> *items = Slots::allocate(5);
            for (int k = 0; k < 3; ++k)
                new (items + k) std::shared_ptr<int>(p);
            NQueue<std::shared_ptr<int>> q;
            // adopt takes three made elements in five slots; the queue's capacity becomes 3, not
            // 5.
            q.setFrom(Slots::adopt(items, 3, 5));
            QCOMPARE(q.count(), 3);
            QCOMPARE(q.capacity(), 3);
            QCOMPARE(p.use_count(), 4L);
            q.append(p); // full: the oldest goes
            QCOMPARE(q.count(), 3);
            NQueue<std::shared_ptr<int>> copy(q);
            // Three in p's own queue, three in the copy, plus p itself make 7.
            QCOMPARE(p.use_count(), 7L);
        }
        // Leaving the scope destroys both queues and releases every element.
        QCOMPARE(p.use_count(), 1L);
        QCOMPARE(m_rec.conditions(), QStringList());
    }

    void selfTestPasses()
    {
        // testAll runs the queue's own checks, which must report no condition.
        NQueue<QString>::testAll();
        QCOMPARE(m_rec.conditions(), QStringList());
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestNQueue)
#include "tst_nqueue.moc"
