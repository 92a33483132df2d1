/*
 * Tests DevInfo, the family, model, firmware, program and battery record of a device. It checks
 * the capability predicates per model and firmware, the per-loop predicates, family checks and
 * names. It also covers firmware aliases driven by a global setting, the supported model and
 * program tables, and reading and writing through SmartDataStream, where the file kind and version
 * decide whether the battery field is present. A RecordingPrinter records assertion conditions.
 * cleanup demands none are left, so slots that provoke them compare and then clear them. Settings
 * go to a temporary directory set up in initTestCase.
 */
#include "genTools/errorhandler.h"
#include "guiTools/smartsettings.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/graphtype.h"
#include "tavrocommon/device/smartdatastream.h"

#include "fixtures/recordingprinter.h"

#include <QtTest>

namespace {

// The names of the device-wide predicates that hold.
QStringList truePredicates(const DevInfo &d)
{
    // The order of this list fixes the order of names in the result, so the expected strings in
    // predicateMatrix follow it.
    const QList<QPair<const char *, bool>> all{
        {"chart", d.hasTemperatureChart()},
        {"archive", d.hasTemperatureArchive()},
        {"extArchive", d.hasExtendedArchive()},
        {"notMirel25", d.isNotMirel25()},
        {"driveState", d.hasDriveState()},
        {"driveSettings", d.hasDriveSettings()},
        {"driveControl", d.hasDriveControl()},
        {"pumps", d.hasPumpsGroup()},
        {"battery", d.canHaveBattery()},
        {"std", d.isStd()},
        {"gT", d.hasGraphType(GraphType::temperatures())},
        {"gP", d.hasGraphType(GraphType::pressures())},
        {"gPos", d.hasGraphType(GraphType::mirelPosition())},
        {"gF", d.hasGraphType(GraphType::failures())},
    };
    QStringList names;
    for (const auto &p : all)
        if (p.second)
            names << QString::fromLatin1(p.first);
    return names;
}

} // namespace

class TestDevInfo : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};
    // Holds the settings file for this run; it is removed with the test object.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Pointing settings at conf.ini in the temporary directory keeps versionAliases from
        // writing the real global settings.
        SmartSettings::setFileName(QStringLiteral("conf.ini"));
        SmartSettings::setBaseDirForTesting(m_dir.path());
    }
    void init() { m_rec.clear(); }
    // Every slot must end with no recorded conditions; slots that expect some clear them after
    // checking.
    void cleanup() { QCOMPARE(m_rec.conditions(), QStringList()); }

    // The nine supported models at the firmware versions where their
    // capabilities change.
    void predicateMatrix_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("expected");
        // Short names for the family values used in the rows below.
        const int T = DevInfo::Tavro, M = DevInfo::Mirel;
        // Program decides the loop count: Tavro 10 at v1 with program 12 lacks "std", at v2 with
        // program 14 it has it.
        QTest::newRow("Tavro 10 v1, two loops") << T << 10 << 1 << 12 << "archive notMirel25 gT gF";
        QTest::newRow("Tavro 10 v2, one loop") << T << 10 << 2 << 14 << "archive notMirel25 std gT gF";
        QTest::newRow("Tavro 20 v1") << T << 20 << 1 << 12 << "archive notMirel25 pumps std gT gF";
        QTest::newRow("Tavro 110 v5, two loops") << T << 110 << 5 << 12 << "archive notMirel25 gT gF";
        // Tavro 110 gains "chart" and "pumps" at v6 with the one-loop program 20; at v5 with
        // program 12 it has neither.
        QTest::newRow("Tavro 110 v6, one loop") << T << 110 << 6 << 20 << "chart archive notMirel25 pumps std gT gF";
        QTest::newRow("Tavro 210 v5") << T << 210 << 5 << 12 << "archive notMirel25 pumps std gT gP gF";
        QTest::newRow("Tavro 210 v6") << T << 210 << 6 << 12 << "chart archive notMirel25 pumps std gT gP gF";
        // Mirel 25 is the only row without "notMirel25" and has none of the archive or drive
        // predicates.
        QTest::newRow("Mirel 25 v1") << M << 25 << 1 << 99 << "gT gF";
        QTest::newRow("Mirel 120 v1") << M << 120 << 1 << 20 << "notMirel25 battery gT gF";
        QTest::newRow("Mirel 120 v2") << M << 120 << 2 << 20 << "archive extArchive notMirel25 battery gT gF";
        QTest::newRow("Mirel 225 v5") << M << 225 << 5 << 20 << "archive extArchive notMirel25 gT gF";
        // Mirel 225 gains chart, the drive predicates, battery and the position graph at firmware
        // 6 compared with v5.
        QTest::newRow("Mirel 225 v6") << M << 225 << 6 << 20
                                      << "chart archive extArchive notMirel25 driveState driveSettings driveControl "
                                         "battery gT gPos gF";
        // Mirel 235 and 245 with program 99 have no temperature graph or archive; 245 adds the
        // pressure graph.
        QTest::newRow("Mirel 235 v10") << M << 235 << 10 << 99
                                       << "notMirel25 driveState driveSettings battery gPos gF";
        QTest::newRow("Mirel 245 v12") << M << 245 << 12 << 99
                                       << "notMirel25 driveState driveSettings battery gP gPos gF";
    }
    void predicateMatrix()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(int, program);
        QFETCH(QString, expected);
        const DevInfo d(family, model, firmware, program, false);
        // Joining with single blanks matches the expected strings exactly, so an extra or missing
        // predicate fails the row.
        QCOMPARE(truePredicates(d).join(' '), expected);
    }

    // Predicates of one loop, by the kind the program puts there.
    void loopPredicates_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("loop");
        QTest::addColumn<bool>("runSensor");
        QTest::addColumn<bool>("returnLimit");
        QTest::addColumn<bool>("tgMin");
        const int T = DevInfo::Tavro, M = DevInfo::Mirel;
        // Loop 1 of Tavro 20 (hot water) has all three predicates; loop 0 (heating) only the run
        // sensor.
        QTest::newRow("Tavro 20 hot water") << T << 20 << 1 << 12 << 1 << true << true << true;
        QTest::newRow("Tavro 20 heating") << T << 20 << 1 << 12 << 0 << true << false << false;
        // The make-up loop gains a run sensor at Tavro 210 v8 and Tavro 110 v7; the hot-water
        // "tgMin" limit is gone from Tavro 210 v7 and Tavro 110 v6 on.
        QTest::newRow("Tavro 210 v7 make-up") << T << 210 << 7 << 14 << 1 << false << false << false;
        QTest::newRow("Tavro 210 v8 make-up") << T << 210 << 8 << 14 << 1 << true << false << false;
        QTest::newRow("Tavro 210 v6 hot water") << T << 210 << 6 << 12 << 1 << true << true << true;
        QTest::newRow("Tavro 210 v7 hot water") << T << 210 << 7 << 12 << 1 << true << true << false;
        QTest::newRow("Tavro 110 v6 make-up") << T << 110 << 6 << 40 << 1 << false << false << false;
        QTest::newRow("Tavro 110 v7 make-up") << T << 110 << 7 << 40 << 1 << true << false << false;
        QTest::newRow("Tavro 110 v5 hot water") << T << 110 << 5 << 20 << 1 << true << true << true;
        QTest::newRow("Tavro 110 v6 hot water") << T << 110 << 6 << 20 << 1 << true << true << false;
        // With the two-loop program 12, loop 1 of Tavro 110 has a return limit but no run sensor.
        QTest::newRow("Tavro 110 two loops") << T << 110 << 9 << 12 << 1 << false << true << false;
        QTest::newRow("Tavro 10 hot water") << T << 10 << 2 << 24 << 0 << false << false << false;
        QTest::newRow("Mirel 120 hot water") << M << 120 << 6 << 20 << 1 << false << false << false;
        QTest::newRow("Mirel 225 hot water") << M << 225 << 6 << 20 << 1 << false << true << false;
    }
    void loopPredicates()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(int, program);
        QFETCH(int, loop);
        const DevInfo d(family, model, firmware, program, false);
        // QTEST compares against the named column, so runSensor, returnLimit and tgMin need no
        // QFETCH.
        QTEST(d.hasPumpRunSensor(loop), "runSensor");
        QTEST(d.hasReturnLimit(loop), "returnLimit");
        QTEST(d.hasReturnLimitTgMin(loop), "tgMin");
    }

    void familyTests()
    {
        const DevInfo t210(DevInfo::Tavro, 210, 6, 12, false);
        QVERIFY(t210.isTavro(210));
        QVERIFY(t210.isTavro());
        QVERIFY(t210.isTavro(210, 6));
        QVERIFY(!t210.isTavro(210, 5)); // an exact firmware, not a minimum
        QVERIFY(!t210.isTavro(20));
        // isTavroBelow is strict: firmware 6 is below 7 but not below 6.
        QVERIFY(t210.isTavroBelow(210, 7));
        QVERIFY(!t210.isTavroBelow(210, 6));
        QVERIFY(!t210.isMirel());

        const DevInfo m125(DevInfo::Mirel, 125, 3, 20, true);
        // A Mirel 125 is stored as model 120, yet isMirel answers for both numbers;
        // isMirelAtLeast(120, 4) fails because firmware 3 is below 4.
        QCOMPARE(int(m125.model), 120);
        QVERIFY(m125.isMirel(125));
        QVERIFY(m125.isMirel(120));
        QVERIFY(m125.isMirelAtLeast(125, 3));
        QVERIFY(!m125.isMirelAtLeast(120, 4));
        QVERIFY(!m125.isTavro());

        // The static form takes raw values: Mirel 225 can have a battery from firmware 6, Mirel
        // 125 already at v1, a Tavro model 120 not at all.
        QVERIFY(!DevInfo::canHaveBattery(DevInfo::Mirel, 225, 5));
        QVERIFY(DevInfo::canHaveBattery(DevInfo::Mirel, 225, 6));
        QVERIFY(DevInfo::canHaveBattery(DevInfo::Mirel, 125, 1));
        QVERIFY(!DevInfo::canHaveBattery(DevInfo::Tavro, 120, 1));

        // clear returns the record to the default value, which isNull reports.
        DevInfo cleared = t210;
        cleared.clear();
        QVERIFY(cleared.isNull());
        QCOMPARE(cleared, DevInfo());
    }

    void misuseIsReported()
    {
        const DevInfo t(DevInfo::Tavro, 20, 1, 12, false);
        QVERIFY(!t.isTavro(25));
        QVERIFY(!t.hasGraphType(GraphType(5, QString(), QString(), 0, QString())));
        QVERIFY(!DevInfo(DevInfo::Tavro, 30, 1, 0, false).isSupportedVersion());
        QVERIFY(DevInfo(DevInfo::Mirel, 30, 1, 0, false).supportedPrograms().isEmpty());
        // Each misuse records one condition in call order: isTavro(25) records its model check
        // with the value 25, the other three record "0".
        QCOMPARE(m_rec.conditions(), (QStringList{"model == 0 || model == 10 || model == 20 || model == 110 || model == 210\n25",
                                         "0", "0", "0"}));
        // Cleared so cleanup sees no conditions.
        m_rec.clear();
    }

    void names_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        const int T = DevInfo::Tavro, M = DevInfo::Mirel;
        // Only "V" adds the version; "v" and an empty format give the bare name, and Mirel 25
        // never shows it. A zero family, model or firmware gives the unknown-device name.
        QTest::newRow("with version") << T << 210 << 5 << "V" << "Tavro-210 вер.5";
        QTest::newRow("without version") << T << 210 << 5 << "" << "Tavro-210";
        QTest::newRow("lower-case v") << T << 110 << 9 << "v" << "Tavro-110";
        QTest::newRow("120 shown as 125") << M << 120 << 3 << "V" << "Mirel-125 вер.3";
        QTest::newRow("Mirel 25 with V") << M << 25 << 1 << "V" << "Mirel-25";
        QTest::newRow("Mirel 25 plain") << M << 25 << 1 << "" << "Mirel-25";
        QTest::newRow("Mirel 245") << M << 245 << 12 << "V" << "Mirel-245 вер.12";
        QTest::newRow("no firmware") << T << 210 << 0 << "V" << "Неизвестное устройство";
        QTest::newRow("no model") << M << 0 << 3 << "" << "Неизвестное устройство";
        QTest::newRow("no family") << 0 << 210 << 3 << "" << "Неизвестное устройство";
    }
    void names()
    {
        QFETCH(int, family);
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(QString, format);
        // Program 0 is passed throughout; the name does not use it.
        QTEST(DevInfo(family, model, firmware, 0, false).name(format), "name");
    }

    void unknownFamilyNamedAsMirel()
    {
        // Family 3 is named as a Mirel and records the family condition.
        QCOMPARE(DevInfo(3, 225, 2, 0, false).name(QStringLiteral("V")), QStringLiteral("Mirel-225 вер.2"));
        QCOMPARE(m_rec.conditions(), QStringList{"isMirel() || isTavro()"});
        m_rec.clear();
    }

    void versionAliases_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("v4AsV5");
        QTest::addColumn<int>("result");
        // For Tavro 210, firmware 232 becomes 5 regardless of the setting, 4 becomes 5 only with
        // it; other firmware and models are left alone.
        QTest::newRow("232 always 5") << 210 << 232 << false << 5;
        QTest::newRow("4 stays without the setting") << 210 << 4 << false << 4;
        QTest::newRow("4 as 5 with the setting") << 210 << 4 << true << 5;
        QTest::newRow("other firmware untouched") << 210 << 6 << true << 6;
        QTest::newRow("other model untouched") << 110 << 4 << true << 4;
    }
    void versionAliases()
    {
        QFETCH(int, model);
        QFETCH(int, firmware);
        QFETCH(bool, v4AsV5);
        // Written to the global settings in the temporary file; each row overwrites the previous
        // value.
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Advanced/Tavro210v4_as_v5"), v4AsV5);
        DevInfo d(DevInfo::Tavro, model, firmware, 12, false);
        d.applyVersionAliases();
        QTEST(int(d.firmware), "result");
        DevInfo mirel(DevInfo::Mirel, 120, 232, 20, false);
        mirel.applyVersionAliases();
        // Aliases apply to Tavro only: a Mirel 120 at 232 keeps it.
        QCOMPARE(int(mirel.firmware), 232);
    }

    // Row order is part of the contract: the device dialog stores row numbers.
    void supportedTables()
    {
        const QList<DevInfo> rows = DevInfo::supportedModels();
        QList<int> models;
        for (const DevInfo &r : rows) {
            models << r.model;
            // Tavro rows are exactly models 10, 20, 110 and 210; all others are Mirel.
            QCOMPARE(r.family, r.model == 10 || r.model == 20 || r.model == 110 || r.model == 210 ? int(DevInfo::Tavro)
                                                                                                 : int(DevInfo::Mirel));
            // Supported up to the row's firmware, not beyond.
            QVERIFY(r.isSupportedModel());
            QVERIFY(r.isSupportedVersion());
            DevInfo newer = r;
            // One above the row's firmware is unsupported, so each row carries the highest
            // supported firmware.
            ++newer.firmware;
            QVERIFY2(!newer.isSupportedVersion(), qPrintable(newer.name("V")));
        }
        QCOMPARE(models, (QList<int>{10, 20, 110, 210, 25, 120, 225, 235, 245}));
        // 25 is not a Tavro model, while 125 is accepted as a Mirel because it maps to 120.
        QVERIFY(!DevInfo(DevInfo::Tavro, 25, 1, 0, false).isSupportedModel());
        QVERIFY(DevInfo(DevInfo::Mirel, 125, 1, 0, false).isSupportedModel());

        QList<int> numbers;
        // Number and type are flattened in pairs: Tavro 10 v2 has five programs, program 14 being
        // of type 10 and 24 of type 20.
        for (const ProgramInfo &p : DevInfo(DevInfo::Tavro, 10, 2, 0, false).supportedPrograms())
            numbers << p.number << p.type;
        QCOMPARE(numbers, (QList<int>{11, 11, 12, 12, 14, 10, 22, 22, 24, 20}));
        QCOMPARE(DevInfo(DevInfo::Tavro, 210, 5, 0, false).supportedPrograms().count(), 10);
        // Counts differ by model: ten programs for Tavro 210, two for Mirel 225, and Mirel 245
        // lists 99 first.
        QCOMPARE(DevInfo(DevInfo::Mirel, 225, 5, 0, false).supportedPrograms().count(), 2);
        QCOMPARE(DevInfo(DevInfo::Mirel, 245, 5, 0, false).supportedPrograms().first().number, 99);
    }

    // The battery field is read only from files whose version carries it.
    void streamRoundTrip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("fileVersion");
        QTest::addColumn<bool>("carriesBattery");
        QTest::newRow("device list v0") << int(SmartDataStream::DeviceListFile) << 0 << false;
        QTest::newRow("device list v1") << int(SmartDataStream::DeviceListFile) << 1 << false;
        QTest::newRow("device list v2") << int(SmartDataStream::DeviceListFile) << 2 << true;
        QTest::newRow("archive v3") << int(SmartDataStream::ArchiveFile) << 3 << false;
        QTest::newRow("archive v4") << int(SmartDataStream::ArchiveFile) << 4 << true;
        QTest::newRow("archive v5") << int(SmartDataStream::ArchiveFile) << 5 << true;
        QTest::newRow("no kind") << int(SmartDataStream::NoKind) << 5 << false;
    }
    void streamRoundTrip()
    {
        QFETCH(int, kind);
        QFETCH(int, fileVersion);
        QFETCH(bool, carriesBattery);
        const DevInfo info(DevInfo::Mirel, 245, 12, 99, true);
        // The record is followed by this value; reading it back proves the reader consumed exactly
        // the record and no more.
        const qint32 marker = 0x12345678;

        // What an older file holds: the record with or without the battery
        // field, then the next record of the file.
        QByteArray bytes;
        {
            QDataStream w(&bytes, QIODevice::WriteOnly);
            w << info;
            // The battery field is the last four bytes of a written record, so chopping them gives
            // the older layout.
            if (!carriesBattery)
                bytes.chop(4);
        }
        // The hex bytes are the marker in the stream's big-endian order.
        bytes += QByteArray::fromHex("12345678");
        SmartDataStream r(bytes, kind);
        // The file version decides whether the battery is read: device lists from version 2,
        // archives from 4, never without a kind.
        r.setFileVersion(fileVersion);
        DevInfo back;
        qint32 next = 0;
        r >> back >> next;
        QCOMPARE(r.status(), QDataStream::Ok);
        QCOMPARE(next, marker);
        QCOMPARE(int(back.model), 245);
        QCOMPARE(int(back.firmware), 12);
        QCOMPARE(back.program, 99);
        QCOMPARE(back.battery, carriesBattery);
    }

    void streamByteForm()
    {
        QByteArray bytes;
        {
            SmartDataStream w(&bytes, QIODevice::WriteOnly, SmartDataStream::DeviceListFile);
            w << DevInfo(DevInfo::Tavro, 210, 232, -2, false);
        }
        // Written as family 1, model 0xd2 = 210, firmware 0xe8 = 232 and program 0xfffffffe = -2,
        // with a four-byte battery of 0; writing does not apply the 232-to-5 alias.
        QCOMPARE(bytes.toHex(), QByteArray("00000001" "d2" "e8" "fffffffe" "00000000"));

        // A device that reported 125 is read back as the model 120.
        SmartDataStream r(QByteArray::fromHex("00000002" "7d" "03" "00000014" "00000005"),
                          SmartDataStream::DeviceListFile);
        r.setFileVersion(2);
        DevInfo back;
        r >> back;
        // The bytes give family 2, model 0x7d = 125, firmware 3, program 0x14 = 20 and a nonzero
        // battery field 5, which reads as true with the model stored as 120.
        QCOMPARE(back, DevInfo(DevInfo::Mirel, 120, 3, 20, true));
    }
};

// No GUI is needed here, so a core application suffices.
QTEST_GUILESS_MAIN(TestDevInfo)
#include "tst_devinfo.moc"
