/*
 * Tests that failure-flag words turn into the right failure texts for each device family, model,
 * firmware, program and battery option, in current and archive form. Failure codes are built by
 * setting bit n in word n / 16, and headers carry only a DevInfo. The lists slot checks
 * errorList's texts in order, checks that errorsText equals bulletList of the same list, and
 * checks that an empty code gives nothing. Other slots cover the bullet form, unknown devices,
 * valve state texts, single-flag tests and the state chart's row layout. RecordingPrinter collects
 * assertion conditions and is cleared in init, so each slot asserts exactly which conditions its
 * calls raise.
 */
#include "tavrocommon/device/failurelists.h"
#include "tavrocommon/device/logmetadata.h"
#include "tavrocommon/chart/stateplotchartseries.h"
#include "tavrocommon/device/statepoint.h"

#include "fixtures/recordingprinter.h"

#include <QtTest>

namespace {

LogMetaData header(int family, int model, int firmware, int program, bool battery = false)
{
    // Only devInfo is filled; the other header fields keep their defaults.
    LogMetaData h;
    h.devInfo = DevInfo(family, model, firmware, program, battery);
    return h;
}

FailureCode flags(std::initializer_list<int> bits)
{
    // Bit n goes to words[n / 16], bit n % 16; for example, 34 sets bit 2 of word 2.
    FailureCode c;
    for (int n : bits)
        c.words[n / 16] |= quint16(1u << (n % 16));
    return c;
}

} // namespace

class TestFailureLists : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    void init() { m_rec.clear(); }

    // Per model: a few flags and the texts they give, in list order.
    void lists_data()
    {
        // Each row gives the device identity, the archive flag, the bits to set and the expected
        // texts joined by '|'; an empty string means no text at all.
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("program");
        QTest::addColumn<bool>("battery");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QList<int>>("set");
        QTest::addColumn<QString>("texts");

        // Model 10: the raw program number decides.
        QTest::newRow("10/11")
            << 1 << 10 << 2 << 11 << false << false << QList<int>{0, 1, 2, 4, 6, 7, 32, 34, 36}
            << "Отказ датчика температуры обратной воды|Отказ датчика температуры наружного воздуха|"
               "Отказ датчика температуры смеси контура 1|Отказ системы отопления контура 1|"
               "Отказ питания термодатчиков|Отказ таймера|Отказ датчика температуры обратной воды контура 2|"
               "Отказ датчика температуры смеси контура 2|Отказ системы отопления контура 2";
        // Five bits give two texts here, so for program 22 bits 0, 1 and 32 produce nothing.
        QTest::newRow("10/22: no return, outdoor or loop-2 return sensor")
            << 1 << 10 << 2 << 22 << false << false << QList<int>{0, 1, 2, 32, 34}
            << "Отказ датчика температуры горячей воды контура 1|Отказ датчика температуры горячей воды контура 2";
        QTest::newRow("10/14: pumps")
            << 1 << 10 << 2 << 14 << false << false << QList<int>{32, 33, 34}
            << "Отказ резервного насоса|Отказ основного насоса";

        // Model 20: loop texts (loop 1 in word 2), then the common ones.
        QTest::newRow("20/12, loop order and suffixes")
            << 1 << 20 << 1 << 12 << false << false << QList<int>{0, 3, 16, 19, 35, 36}
            << "Отказ основного насоса контура 1|Отказ датчика температуры обратной воды контура 1|"
               "Отказ основного насоса контура 2|Отказ датчика температуры наружного воздуха|Отказ таймера";
        QTest::newRow("20/10, one loop: no suffix")
            << 1 << 20 << 1 << 10 << false << false << QList<int>{3, 4, 35}
            << "Отказ основного насоса|Отказ системы отопления";
        // Only one of four bits yields text: bits 37 and 16 and one of the pump bits have no entry
        // for this program.
        QTest::newRow("20/24, make-up loop has no temperatures")
            << 1 << 20 << 1 << 24 << false << false << QList<int>{32, 34, 37, 16}
            << "Отказ резервного насоса контура 2";
        QTest::newRow("20/33, ventilation")
            << 1 << 20 << 1 << 33 << false << false << QList<int>{38, 16, 17, 20, 21, 22, 23}
            << "Недопустимое превышение регулируемой температуры|Отказ датчика температуры наружного воздуха|"
               "Защита от замораживания при Тп<Тп авар|Защита от замораживания при То<То мин|"
               "Защита от замораживания при Тк<Тк мин|Сработал датчик пожара|Засорение фильтра";

        // Bits 1 and 15 have no text for model 25; the other three give one text each.
        QTest::newRow("25") << 2 << 25 << 1 << 99 << false << false << QList<int>{0, 1, 2, 5, 15}
                            << "Неисправен датчик температуры|Заклинивание|Отказ двигателя";

        // Model 120: archive records number the flags apart.
        QTest::newRow("120 archive") << 2 << 120 << 6 << 20 << true << true << QList<int>{1, 2, 5, 6, 7, 8}
                                     << "Отказ датчика температуры T1|Недопустимое превышение регулируемой температуры|"
                                        "Недопустимое снижение регулируемой температуры|"
                                        "Отказ аккумулятора (обрыв цепи аккумулятора)";
        QTest::newRow("120 current") << 2 << 120 << 6 << 20 << true << false
                                     << QList<int>{0, 1, 2, 8, 10, 11, 15}
                                     << "Отказ таймера|Отказ датчика температуры|Разряд аккумулятора|"
                                        "Недопустимое превышение регулируемой температуры|"
                                        "Недопустимое снижение регулируемой температуры|"
                                        "Отказ аккумулятора (обрыв цепи аккумулятора)";
        // Without the battery option, the battery-related bits give no text, so the expected
        // string is empty.
        QTest::newRow("120 without battery") << 2 << 120 << 6 << 20 << false << false << QList<int>{7, 8, 15} << "";
        QTest::newRow("120 archive without battery") << 2 << 120 << 6 << 20 << false << true << QList<int>{7} << "";

        // Model 225: the archive timer flag counts only alone.
        QTest::newRow("225 archive, timer alone") << 2 << 225 << 6 << 10 << false << true << QList<int>{0}
                                                  << "Отказ таймера";
        // With bit 1 also set, the archive timer text disappears and only the sensor text remains.
        QTest::newRow("225 archive, timer and sensor")
            << 2 << 225 << 6 << 10 << false << true << QList<int>{0, 1} << "Отказ датчика температуры Т1";
        QTest::newRow("225 archive, rest") << 2 << 225 << 6 << 10 << true << true << QList<int>{2, 3, 4, 5, 6, 7}
                                           << "Отказ датчика температуры Т2|Отказ датчика температуры Т3|"
                                              "Отказ отопления|Недопустимое превышение регулируемой температуры|"
                                              "Недопустимое снижение регулируемой температуры|"
                                              "Отказ аккумулятора (обрыв цепи аккумулятора)";
        // In the current form, the timer text is listed next to the other flags.
        QTest::newRow("225 current") << 2 << 225 << 6 << 10 << true << false
                                     << QList<int>{0, 1, 2, 3, 4, 8, 9, 10, 11, 15}
                                     << "Отказ таймера|Отказ датчика температуры Т1|Отказ датчика температуры Т2|"
                                        "Отказ датчика температуры Т3|Разряд аккумулятора|Отказ отопления|"
                                        "Недопустимое превышение регулируемой температуры|"
                                        "Недопустимое снижение регулируемой температуры|"
                                        "Отказ аккумулятора (обрыв цепи аккумулятора)";
        QTest::newRow("225 without battery") << 2 << 225 << 6 << 10 << false << false << QList<int>{8, 15} << "";

        QTest::newRow("235") << 2 << 235 << 10 << 99 << true << false << QList<int>{0, 1, 2, 8, 15}
                             << "Отказ управления|Заклинивание|Разряд аккумулятора|"
                                "Отказ аккумулятора (обрыв цепи аккумулятора)";
        QTest::newRow("235 without battery") << 2 << 235 << 10 << 99 << false << false << QList<int>{8, 15} << "";
        QTest::newRow("245") << 2 << 245 << 12 << 99 << true << true << QList<int>{2, 3, 6, 8, 10, 11, 15}
                             << "Неисправен датчик давления (перепада давления) P1|Неисправен датчик давления P2|"
                                "Заклинивание|Разряд аккумулятора|"
                                "Недопустимое превышение регулируемого давления (перепада давления)|"
                                "Недопустимое снижение регулируемого давления (перепада давления)|"
                                "Отказ аккумулятора (обрыв цепи аккумулятора)";
        QTest::newRow("245 without battery") << 2 << 245 << 12 << 99 << false << false << QList<int>{8, 15} << "";

        // Controllers 110 and 210: sensor texts first, then the loops (loop 1
        // in word 1).
        QTest::newRow("210/12") << 1 << 210 << 6 << 12 << false << false << QList<int>{0, 4, 6, 9, 22, 25, 26}
                                << "Неисправен датчик температуры T1 (Тс1)|Неисправен датчик температуры T5 (Тн)|"
                                   "Отказ основного насоса контура 1|Отказ отопления контура 1|"
                                   "Отказ основного насоса контура 2|Недопустимое превышение регулируемой температуры контура 2";
        QTest::newRow("210/33: ventilation sensors")
            << 1 << 210 << 6 << 33 << false << false << QList<int>{18, 19, 28, 29, 30}
            << "Неисправен датчик температуры T4 (Тк)|Сработал датчик пожара|Засорение фильтра|Отказ вентилятора";
        QTest::newRow("210/14: make-up excludes sensors 3 and 4")
            << 1 << 210 << 6 << 14 << false << false << QList<int>{0, 18, 19, 22, 26}
            << "Неисправен датчик температуры T1 (Тс1)|Отказ основного насоса контура 2";
        QTest::newRow("210/20: one hot-water loop, no sensor 5")
            << 1 << 210 << 6 << 20 << false << false << QList<int>{0, 1, 4} << "Неисправен датчик температуры T1 (Тг)|"
                                                                               "Неисправен датчик температуры T2 (То)";
        QTest::newRow("110/11: no pump texts with two loops")
            << 1 << 110 << 9 << 11 << false << false << QList<int>{5, 6, 7, 9, 21, 22, 23, 25, 20}
            << "Неисправен датчик температуры T5 (То2)|Отказ отопления контура 1|Отказ отопления контура 2";
        QTest::newRow("110/20: one loop in word 1")
            << 1 << 110 << 9 << 20 << false << false << QList<int>{0, 18, 19, 20, 22}
            << "Неисправен датчик температуры T1 (Тг)|Неисправен датчик температуры T2 (То)|"
               "Отказ основного насоса";
        QTest::newRow("110/22: sensor 3 excluded") << 1 << 110 << 9 << 22 << false << false << QList<int>{18}
                                                   << "";
    }
    void lists()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(int, program);
        QFETCH(bool, battery);
        QFETCH(bool, archive);
        QFETCH(QList<int>, set);
        QFETCH(QString, texts);
        // Code and header are built the same way as the helpers do.
        const LogMetaData h = header(family, model, firmware, program, battery);
        FailureCode code;
        for (int n : set)
            code.words[n / 16] |= quint16(1u << (n % 16));

        // Texts come in list order, not bit order: for 20/12, loop 1 (word 2) is listed before
        // loop 2.
        const QStringList list = errorList(code, h, archive);
        QCOMPARE(list.join(QLatin1Char('|')), texts);
        // errorsText must equal bulletList applied to the same list.
        QCOMPARE(errorsText(code, h, archive), bulletList(list));
        // An empty code yields an empty list and an empty text for every header.
        QVERIFY(errorList(FailureCode(), h, archive).isEmpty());
        QVERIFY(errorsText(FailureCode(), h, archive).isEmpty());
        // No row may raise a condition.
        QCOMPARE(m_rec.takeConditions(), QStringList());
    }

    void errorsTextForm()
    {
        const QString text = errorsText(flags({2, 5}), header(2, 25, 1, 99), false);
        // Each text is prefixed by U+2022 and a space; lines are joined by newlines with none
        // after the last.
        QCOMPARE(text, QStringLiteral("\u2022 Заклинивание\n\u2022 Отказ двигателя"));
    }

    void unknownDevice()
    {
        // A default header has no known device: both calls return empty, and each records the
        // unconditional condition "0".
        const LogMetaData none;
        QVERIFY(errorList(flags({0}), none, false).isEmpty());
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("0")});
        QVERIFY(errorsText(flags({0}), none, false).isEmpty());
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("0")});
        // A loop without a kind is never listed.
        QVERIFY(errorsListMB_loops(flags({9}), header(1, 210, 6, 33), 0).isEmpty());
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("!info.loops()[loop].isUndefined()")});
    }

    void mirelState_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        // Each model 25 state bit maps to one word, and the words are joined by "+\n"; 0x463 sets
        // bits 0, 1, 5, 6 and 10, giving all five.
        QTest::newRow("25 closed and closing") << 25 << ((1 << 1) | (1 << 6)) << "закрыт+\nзакрывается";
        QTest::newRow("25 all") << 25 << 0x463 << "открыт+\nзакрыт+\nоткрывается+\nзакрывается+\nнеисправен";
        // Zero gives "-", while a code with only an unlisted bit gives an empty string.
        QTest::newRow("25 zero") << 25 << 0 << "-";
        QTest::newRow("25 other bit only") << 25 << (1 << 3) << "";
        QTest::newRow("25 faulty") << 25 << (1 << 10) << "неисправен";
        // Model 120 matches the whole code: 1 and 2 have texts, and anything else falls to the
        // placeholder.
        QTest::newRow("120 open") << 120 << 1 << "Открыт";
        QTest::newRow("120 closed") << 120 << 2 << "Закрыт";
        QTest::newRow("120 other") << 120 << 3 << "<Неопределено>";
        // Model 235 gets "<?}" and records one condition.
        QTest::newRow("235 has no state text") << 235 << 1 << "<?}";
    }
    void mirelState()
    {
        QFETCH(int, model);
        QFETCH(int, state);
        QFETCH(QString, text);
        StatePoint p;
        p.stateCode = qint16(state);
        QCOMPARE(mirelStateText(p, DevInfo(2, model, 1, 99, false)), text);
        // Exactly one condition is expected for 235 and none for the other models.
        QCOMPARE(m_rec.takeConditions().size(), model == 235 ? 1 : 0);
    }

    void flagTest()
    {
        const LogMetaData m225 = header(2, 225, 6, 10);
        // The archive timer flag next to another flag does not count.
        const FailureCode both = flags({0, 1});
        // In archive form with bit 1 also set, bit 0 is reported as unset; the current form still
        // reports it.
        QVERIFY(!both.isSetBitNo(0, m225, true));
        QVERIFY(both.isSetBitNo(1, m225, true));
        QVERIFY(both.isSetBitNo(0, m225, false));
        QVERIFY(!both.isSetBitNo(2, m225, true));
        QVERIFY(flags({0}).isSetBitNo(0, m225, true));
        QVERIFY(m_rec.takeConditions().isEmpty());

        // Index 48 is rejected: the call returns false and records the condition with the index
        // appended.
        QVERIFY(!both.isSetBitNo(48, m225, true));
        QCOMPARE(m_rec.takeConditions(), QStringList{QStringLiteral("i < MAX_FLAG_COUNT\ni=48")});
    }

    void chartRows_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("battery");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QList<int>>("rows");
        // rows lists the flag bits that have a chart row, highest bit first.
        QTest::newRow("25") << 25 << 1 << false << false << QList<int>{5, 2, 0};
        QTest::newRow("235 with battery") << 235 << 10 << true << false << QList<int>{15, 8, 2, 1};
        QTest::newRow("225 archive") << 225 << 6 << false << true << QList<int>{6, 5, 4, 3, 2, 1, 0};
        // The same model lays out different rows in current and archive form.
        QTest::newRow("225 current") << 225 << 6 << false << false << QList<int>{11, 10, 9, 4, 3, 2, 0};
    }
    void chartRows()
    {
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(bool, battery);
        QFETCH(bool, archive);
        QFETCH(QList<int>, rows);
        StatePlotChartSeries series;
        series.init(header(2, model, firmware, 99, battery), archive);
        QList<int> got;
        for (int r : series.rows)
            got << r;
        QCOMPARE(got, rows);
        // totalFlagCount is the number of rows.
        QCOMPARE(series.totalFlagCount(), rows.size());
        QCOMPARE(series.archive, archive);
    }

    void chartRowAccess()
    {
        StatePlotChartSeries series;
        series.init(header(2, 25, 1, 99), false);
        // Row i maps to bit rows[i]: for model 25 rows are {5, 2, 0}, so row 0 is bit 5 and row 2
        // is bit 0.
        QCOMPARE(series.flagName(0), QStringLiteral("Отказ двигателя"));
        QCOMPARE(series.flagName(2), QStringLiteral("Неисправен датчик температуры"));
        const FailureCode code = flags({2, 3});
        // With bits 2 and 3 set, row 0 (bit 5) is clear and row 1 (bit 2) is set; bit 3 has no
        // row.
        QVERIFY(!series.isFlagSet(0, code));
        QVERIFY(series.isFlagSet(1, code));
        QVERIFY(m_rec.takeConditions().isEmpty());

        // Row 3 is past the end: the call returns false and records the index and the count, while
        // flagName(-1) returns an empty string and records the bare condition.
        QVERIFY(!series.isFlagSet(3, code));
        QCOMPARE(series.flagName(-1), QString());
        QCOMPARE(m_rec.takeConditions(), (QStringList{QStringLiteral("i < totalFlagCount()\ni=3, totalFlagCount=3"),
                                                      QStringLiteral("i < totalFlagCount()")}));
    }
};

QTEST_GUILESS_MAIN(TestFailureLists)
#include "tst_failurelists.moc"
