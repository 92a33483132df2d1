/*
 * Checks how SmartDataStream reads and checks a leading version against a limit, compares a file
 * kind and version, writes values in a fixed byte form, and is found again behind a plain
 * QDataStream reference. A rejected version is reported through the error handler, and the
 * RecordingPrinter member records that report. init empties the recorder before each run, so the
 * counts checked in a test come only from that test. initTestCase sets the application name that
 * the default rejection message quotes.
 */
#include "genTools/errorhandler.h"
#include "tavrocommon/device/smartdatastream.h"

#include "fixtures/recordingprinter.h"

#include <QtTest>

class TestSmartDataStream : public QObject {
    Q_OBJECT
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    void initTestCase()
    {
        // The default message for a newer file quotes this exact name, so the expected text in
        // readVersion_data must repeat it character for character.
        QCoreApplication::setApplicationName(QStringLiteral("Конфигуратор, версия 7.02"));
    }
    void init() { m_rec.clear(); }

    void readVersion_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<uint>("maxVersion");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");
        const QString newer = QStringLiteral("Данный файл, скорее всего, сохранен программой более поздней версии. "
                                             "Для его открытия вам необходимо установить более свежую версию "
                                             "\"Конфигуратор, версия 7.02\"");
        // uint(-1) is the largest uint; the rows that use it check what happens when there is no
        // upper limit at all.
        const uint any = uint(-1);
        QTest::newRow("newer, default text") << 6 << 5u << QString() << false << newer;
        QTest::newRow("newer, caller's text") << 3 << 2u << QStringLiteral("Не удалось") << false << "Не удалось";
        QTest::newRow("at the maximum") << 5 << 5u << QString() << true << QString();
        QTest::newRow("older") << 0 << 5u << QString() << true << QString();
        QTest::newRow("no limit") << 6 << any << QString() << true << QString();
        // A stored -1 is refused against a limit of 5, so a negative version counts as newer than
        // any limit. The next row shows that the same -1 is still accepted when there is no limit.
        QTest::newRow("negative is newest") << -1 << 5u << QString() << false << newer;
        QTest::newRow("negative, no limit") << -1 << any << QString() << true << QString();
    }
    void readVersion()
    {
        QFETCH(int, stored);
        QFETCH(uint, maxVersion);
        QFETCH(QString, message);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);

        QByteArray bytes;
        {
            QDataStream w(&bytes, QIODevice::WriteOnly);
            // The 42 written after the version lets the accepted rows check that readVersion_int32
            // consumed exactly one qint32 and left the stream at the next value.
            w << qint32(stored) << qint32(42);
        }
        SmartDataStream s(bytes, SmartDataStream::ArchiveFile);
        QCOMPARE(s.readVersion_int32(maxVersion, message), accepted);
        // The stored version is kept even when the read is refused.
        QCOMPARE(s.fileVersion(), stored);
        // An empty expected text means the version is accepted and nothing is reported.
        if (shown.isEmpty()) {
            QCOMPARE(m_rec.count(), 0);
            qint32 next = 0;
            s >> next;
            QCOMPARE(next, 42);
        } else {
            QCOMPARE(m_rec.count(), 1);
            QCOMPARE(m_rec.reports()[0].type, int(geh::ERROR));
            QCOMPARE(m_rec.reports()[0].text, shown);
            // The error must have been shown at once, not left pending for a later caller to pick
            // up.
            QVERIFY(!geh::ErrorHandler::instance()->hasLastError()); // shown, not left pending
        }
    }

    void isKindNewerThan_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("newer");
        QTest::newRow("device list 2") << int(SmartDataStream::DeviceListFile) << 2 << true;
        QTest::newRow("device list 1") << int(SmartDataStream::DeviceListFile) << 1 << false;
        // Consistent with readVersion, -1 counts as newer than version 1.
        QTest::newRow("device list -1") << int(SmartDataStream::DeviceListFile) << -1 << true;
        // An archive stream at version 5 is not newer than device list version 1, because the
        // kinds differ.
        QTest::newRow("archive 5") << int(SmartDataStream::ArchiveFile) << 5 << false;
    }
    void isKindNewerThan()
    {
        QFETCH(int, kind);
        QFETCH(int, version);
        // The stream has no bytes because only the kind and the version set on the next line
        // matter here.
        SmartDataStream s(QByteArray(), kind);
        s.setFileVersion(version);
        QTEST(s.isKindNewerThan(SmartDataStream::DeviceListFile, 1), "newer");
    }

    // The files keep the Qt 5.5 stream format: big-endian, 64-bit doubles and
    // the date-time as Julian day, milliseconds and the Qt::TimeSpec kind.
    void byteFormIsPinned()
    {
        QByteArray bytes;
        {
            SmartDataStream w(&bytes, QIODevice::WriteOnly, SmartDataStream::DeviceListFile);
            // The writer reports stream version 16 without being asked; the pinned bytes below
            // depend on it.
            QCOMPARE(w.version(), 16);
            w << qint32(2) << 1.5 << QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 6), Qt::LocalTime)
              << QStringLiteral("Ab") << QString() << true;
        }
        // There is one hex group per written value, in order: the int, the double, three groups
        // for the date-time, the two strings and the bool. The null QString is written as a length
        // marker with no characters.
        const QByteArray expected = QByteArray::fromHex("00000002"
                                                        "3ff8000000000000"
                                                        "00000000002584e3" "00a8888e" "00"
                                                        "00000004" "00410062"
                                                        "ffffffff"
                                                        "01");
        // Comparing hex text gives a readable difference when a byte changes.
        QCOMPARE(bytes.toHex(), expected.toHex());

        SmartDataStream r(bytes, SmartDataStream::DeviceListFile);
        // The leading qint32 2 is read back as the file version; a limit of 2 accepts it.
        QVERIFY(r.readVersion_int32(2, QString()));
        double d = 0;
        QDateTime t;
        r >> d >> t;
        QCOMPARE(d, 1.5);
        QCOMPARE(t, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 6), Qt::LocalTime));
    }

    void recognisedBehindPlainReference()
    {
        SmartDataStream s(QByteArray(), SmartDataStream::ArchiveFile);
        // from() must recover the SmartDataStream when it is reached only through a QDataStream
        // reference, as stream operators see it. A plain QDataStream gives nullptr.
        const QDataStream &plain = s;
        QCOMPARE(SmartDataStream::from(plain), &s);
        QDataStream other(QByteArray{});
        QCOMPARE(SmartDataStream::from(other), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestSmartDataStream)
#include "tst_smartdatastream.moc"
