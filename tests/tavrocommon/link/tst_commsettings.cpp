/*
 * Checks connection settings kept as INI files in Windows-1251 in a connections folder under the
 * SmartSettings base directory. The tests cover serial text, descriptions, numbering of new files,
 * reading back, rejecting bad files, the TCP port range, listing and sorting, renaming the old
 * folder, resolving references read from a QDataStream, and ConnectOptions. init gives every run a
 * new temporary base directory and cleanup deletes it, so no files carry over between tests.
 * shownErrors leaves out assertion reports, so only errors that reach the user are compared.
 */
#include "tavrocommon/link/commsettings.h"
#include "tavrocommon/link/connectoptions.h"

#include "genTools/errorhandler.h"
#include "guiTools/smartsettings.h"

#include "fixtures/recordingprinter.h"

#include <QDataStream>
#include <QDir>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

// Writes a connection file as Windows-1251 bytes.
void writeFile(const QString &path, const QString &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The content is encoded as Windows-1251, so hand-written files match what the program reads;
    // the text must fit that code page.
    f.write(QTextCodec::codecForName("Windows-1251")->fromUnicode(content));
}

CommSettings csd(const QString &name)
{
    CommSettings c;
    c.type = CommSettings::Csd;
    c.name = name;
    c.number = QStringLiteral("+7 (812) 555-01-02");
    c.initStr = QStringLiteral("AT&F E0 V1");
    // The arguments are rate, data bits, parity and stop bits. Parity 2 prints as "even" and stop
    // bits 0 as "1", which gives "19200;even;8;1" in the description test.
    c.serial = SerialSettings(19200, 8, 2, 0);
    return c;
}

CommSettings tcp(const QString &name, const QString &host, quint16 port)
{
    CommSettings c;
    c.type = CommSettings::Tcp;
    c.name = name;
    c.hostAddress = host;
    c.tcpPort = port;
    return c;
}

} // namespace

class TestCommSettings : public QObject {
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    RecordingPrinter m_rec;

    // Text and details of each report other than an assertion.
    QStringList shownErrors() const
    {
        QStringList l;
        for (const RecordingPrinter::Report &r : m_rec.reports()) {
            // Assertion reports are left out, and the details are appended directly to the text,
            // as the expected messages below are built.
            if (r.type != geh::ASSERT)
                l << r.text + r.details;
        }
        return l;
    }

    // The trailing slash lets file names be appended directly.
    QString dir() const { return m_dir->path() + QStringLiteral("/connections/"); }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // All settings paths, the connections folder included, now resolve inside the temporary
        // directory.
        SmartSettings::setBaseDirForTesting(m_dir->path());
        m_rec.clear();
    }
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    void serialText_data()
    {
        QTest::addColumn<SerialSettings>("s");
        QTest::addColumn<QString>("text");
        QTest::newRow("not set") << SerialSettings() << "#Invalid Settings#";
        QTest::newRow("defaults") << SerialSettings::defaults() << "9600;n;8;1";
        // withRate(19200) gives 2 stop bits, while the defaults give 1.
        QTest::newRow("with rate") << SerialSettings::withRate(19200) << "19200;n;8;2";
        QTest::newRow("even, one and a half") << SerialSettings(4800, 7, 2, 1) << "4800;even;7;1.5";
        QTest::newRow("odd mark space") << SerialSettings(1200, 8, 3, 2) << "1200;mark;8;2";
        QTest::newRow("out of range") << SerialSettings(300, 8, 9, 7) << "300;unknown;8;??";
    }
    void serialText()
    {
        QFETCH(SerialSettings, s);
        QFETCH(QString, text);
        QCOMPARE(s.text(), text);
    }

    void description_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("asserts");
        // Type -1 is a direct line and gives empty text without an assertion; an unknown type also
        // gives empty text but fires one assertion.
        QTest::newRow("direct line") << -1 << "" << 0;
        QTest::newRow("CSD") << 0 << QString::fromUtf8("CSD-соединение: +7 (812) 555-01-02 (19200;even;8;1)") << 0;
        QTest::newRow("unsupported") << 1 << QString::fromUtf8("Неподдерживаемый тип соединения") << 0;
        QTest::newRow("TCP") << 2 << QString::fromUtf8("TCP-соединение: 10.0.0.7:4001") << 0;
        QTest::newRow("unknown type") << 5 << "" << 1;
    }
    void description()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(int, asserts);
        // Both CSD and TCP fields are filled, so each type finds its data and only the type
        // changes between rows.
        CommSettings c = csd(QStringLiteral("x"));
        c.hostAddress = QStringLiteral("10.0.0.7");
        c.tcpPort = 4001;
        c.type = type;
        QCOMPARE(c.description(), text);
        QCOMPARE(m_rec.asserts(), asserts);
    }

    // New files take the first free number; what is saved reads back the same,
    // in Windows-1251, and a TCP file holds only its own keys.
    void saveAndLoadRoundTrip()
    {
        const QString name = QString::fromUtf8("Котельная №3");
        // An empty path makes save choose the first free number, here connect1.mdm.
        QVERIFY(csd(name).save(QString()));
        QVERIFY(QFile::exists(dir() + "connect1.mdm"));
        // Moving the file to number 3 and writing a new number 1 leaves only 2 free, so the next
        // save must fill that gap rather than take 4.
        QVERIFY(QFile::rename(dir() + "connect1.mdm", dir() + "connect3.mdm"));
        writeFile(dir() + "connect1.mdm", "[Main]\r\nName=first\r\n");
        QVERIFY(tcp(QStringLiteral("Сеть"), QStringLiteral("plant.example"), 4001).save(QString()));
        QVERIFY(QFile::exists(dir() + "connect2.mdm"));

        CommSettings a;
        QVERIFY(a.loadFromFile(dir() + "connect3.mdm"));
        const CommSettings e = csd(name);
        QCOMPARE(a.type, e.type);
        QCOMPARE(a.name, name);
        QCOMPARE(a.number, e.number);
        QCOMPARE(a.initStr, e.initStr);
        QCOMPARE(a.serial, e.serial);
        // false gives the bare file name and true the full path.
        QCOMPARE(a.fileName(false), QStringLiteral("connect3.mdm"));
        QCOMPARE(a.fileName(true), dir() + "connect3.mdm");
        QFile raw(dir() + "connect3.mdm");
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.readAll().contains("\xCA\xEE\xF2\xE5\xEB\xFC\xED\xE0\xFF")); // "Котельная" in Windows-1251

        CommSettings t;
        QVERIFY(t.loadFromFile(dir() + "connect2.mdm"));
        QCOMPARE(t.type, int(CommSettings::Tcp));
        QCOMPARE(t.hostAddress, QStringLiteral("plant.example"));
        QCOMPARE(t.tcpPort, quint16(4001));
        // Reading the TCP file as plain INI shows that it holds only the Main group and no CSD key
        // such as Number.
        QSettings ini(dir() + "connect2.mdm", QSettings::IniFormat);
        QCOMPARE(ini.childGroups(), QStringList{QStringLiteral("Main")});
        QVERIFY(!ini.contains(QStringLiteral("Main/Number")));
        QVERIFY(shownErrors().isEmpty());
    }

    void nameOnlyFileIsDefaultCsd()
    {
        CommSettings c;
        // Only the side effect is used here: the folder must exist before writeFile opens a file
        // in it.
        CommSettings::connectionsDir();
        writeFile(dir() + "connect1.mdm", "[Main]\r\nName=only\r\n");
        // A file with only a name loads as CSD with default serial settings and empty texts.
        QVERIFY(c.loadFromFile(dir() + "connect1.mdm"));
        QCOMPARE(c.type, int(CommSettings::Csd));
        QCOMPARE(c.serial, SerialSettings::defaults());
        QVERIFY(c.number.isEmpty());
        QVERIFY(c.initStr.isEmpty());
    }

    // Hand-written values with commas and no quotes are read as the text of
    // their line, not as an empty list.
    void unquotedCommasKeepTheirText()
    {
        CommSettings::connectionsDir();
        writeFile(dir() + "connect1.mdm", QString::fromUtf8("[Main]\r\nType=0\r\nName=Котельная, дом 2\r\n"
                                                            "Number=8,812,555\r\nInitStr=AT+CBST=71,0,1\r\n"));
        writeFile(dir() + "connect2.mdm", "[Main]\r\nType=2\r\nName=Boiler, house 2\r\nHostAddress=10.0.0.5\r\n"
                                          "TcpPort=4001\r\n");
        CommSettings c;
        QVERIFY(c.loadFromFile(dir() + "connect1.mdm"));
        QCOMPARE(c.name, QString::fromUtf8("Котельная, дом 2"));
        QCOMPARE(c.number, QStringLiteral("8,812,555"));
        QCOMPARE(c.initStr, QStringLiteral("AT+CBST=71,0,1"));
        CommSettings t;
        QVERIFY(t.loadFromFile(dir() + "connect2.mdm"));
        QCOMPARE(t.name, QStringLiteral("Boiler, house 2"));
        QVERIFY(shownErrors().isEmpty());

        // Saved again, the values round-trip unchanged.
        QVERIFY(c.save(dir() + "connect3.mdm"));
        CommSettings back;
        QVERIFY(back.loadFromFile(dir() + "connect3.mdm"));
        QCOMPARE(back.name, c.name);
        QCOMPARE(back.initStr, c.initStr);
        QCOMPARE(back.number, c.number);
    }

    // Every bad file is refused with an error naming it, and nothing breaks.
    void badFile_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("details");
        QTest::newRow("no name") << "[Main]\r\nType=0\r\nNumber=123\r\n" << "";
        QTest::newRow("empty file") << "" << "";
        // The length is passed explicitly because the text contains a NUL character.
        QTest::newRow("garbage") << QString::fromLatin1("\x01\xFF[[[=\x00\x7F]\r\n=\r\n", 16) << "";
        QTest::newRow("type not a number") << "[Main]\r\nType=modem\r\nName=n\r\n"
                                           << QString::fromUtf8("Неверный тип соединения");
    }
    void badFile()
    {
        QFETCH(QString, content);
        QFETCH(QString, details);
        CommSettings::connectionsDir();
        const QString path = dir() + "bad.mdm";
        writeFile(path, content);
        CommSettings c;
        QVERIFY(!c.loadFromFile(path));
        QCOMPARE(shownErrors(),
                 QStringList{QString::fromUtf8("Не удалось прочесть параметры соединения из файла %1").arg(path) + details});
        // The error was shown at once, not left pending.
        QVERIFY(!geh::ErrorHandler::instance()->hasLastError());
        // The refused file is also left out of the list.
        QVERIFY(CommSettings::loadAll().isEmpty());
    }

    // A TCP port outside 1..65535 is kept in 16 bits and noted in the
    // application log with the file and the value; the file still gives its
    // connection.
    void tcpPortKeptIn16Bits_data()
    {
        QTest::addColumn<QString>("value"); // null: no TcpPort key
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("warned");
        QTest::newRow("in range") << "4001" << 4001 << false;
        QTest::newRow("highest") << "65535" << 65535 << false;
        // 70000 does not fit in 16 bits: 70000 - 65536 = 4464.
        QTest::newRow("beyond 16 bits") << "70000" << 4464 << true;
        // -1 wraps to 65535. Zero, a missing key and text all load as 0 and are logged, though 0
        // itself fits.
        QTest::newRow("negative") << "-1" << 65535 << true;
        QTest::newRow("zero") << "0" << 0 << true;
        QTest::newRow("missing") << QString() << 0 << true;
        QTest::newRow("not a number") << "http" << 0 << true;
    }
    void tcpPortKeptIn16Bits()
    {
        QFETCH(QString, value);
        QFETCH(int, port);
        QFETCH(bool, warned);
        // The log is sent into the temporary directory so its warnings can be read back. It is
        // restored before the first check, so a failed check does not leave the log pointing at a
        // deleted directory.
        const QString log = m_dir->filePath(QStringLiteral("app.log"));
        const QString oldLog = geh::ErrorHandler::instance()->logFileName();
        geh::ErrorHandler::instance()->setLogFileName(log);
        CommSettings::connectionsDir();
        const QString path = dir() + "net.mdm";
        writeFile(path, "[Main]\r\nType=2\r\nName=n\r\nHostAddress=h\r\n" +
                            (value.isNull() ? QString() : "TcpPort=" + value + "\r\n"));
        CommSettings c;
        const bool ok = c.loadFromFile(path);
        geh::ErrorHandler::instance()->setLogFileName(oldLog);
        QVERIFY(ok);
        QCOMPARE(int(c.tcpPort), port);
        // A bad port does not remove the file from the list.
        QCOMPARE(CommSettings::loadAll().size(), 1);
        QVERIFY(shownErrors().isEmpty());
        QFile f(log);
        // The log is read as Windows-1251; if no log was written the text stays empty, which still
        // satisfies the rows without a warning.
        const QString written = f.open(QIODevice::ReadOnly) ? QTextCodec::codecForName("Windows-1251")->toUnicode(f.readAll())
                                                            : QString();
        QCOMPARE(written.contains(QStringLiteral("WARNING")), warned);
        if (warned) {
            QVERIFY(written.contains(path));
            // The warning quotes the raw value; a missing key is quoted as 0.
            QVERIFY(written.contains(QStringLiteral("TcpPort=%1, ").arg(value.isNull() ? QStringLiteral("0") : value)));
        }
    }

    void unreadablePath()
    {
        const QString path = dir() + "folder.mdm";
        // A folder with a .mdm name cannot be read as a file.
        QVERIFY(QDir().mkpath(path));
        CommSettings c;
        QVERIFY(!c.loadFromFile(path));
        QCOMPARE(shownErrors().size(), 1);
        QVERIFY(CommSettings::loadAll().isEmpty()); // a folder is not listed
        // Listing neither includes the folder nor reports a second error.
        QCOMPARE(shownErrors().size(), 1);
    }

    void loadAllSortsByNameIgnoringCase()
    {
        QVERIFY(csd(QStringLiteral("gamma")).save(QString()));
        QVERIFY(tcp(QStringLiteral("Beta"), QStringLiteral("h"), 1).save(QString()));
        QVERIFY(csd(QStringLiteral("alpha")).save(QString()));
        writeFile(dir() + "other name.mdm", "[Main]\r\nName=Delta\r\n");
        // The nameless file is the source of the one shown error checked below. notes.txt is
        // ignored because only .mdm files are read, while any .mdm name such as "other name.mdm"
        // is read.
        writeFile(dir() + "connect9.mdm", "[Main]\r\nType=0\r\n"); // no name: left out
        writeFile(dir() + "notes.txt", "[Main]\r\nName=zeta\r\n");
        QStringList names;
        for (const CommSettings &c : CommSettings::loadAll())
            names << c.name;
        // Names are sorted ignoring case, so "Beta" comes between "alpha" and "Delta".
        QCOMPARE(names, (QStringList{"alpha", "Beta", "Delta", "gamma"}));
        QCOMPARE(shownErrors().size(), 1);
    }

    void oldFolderIsRenamed()
    {
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("modem_connections")));
        writeFile(m_dir->path() + "/modem_connections/connect1.mdm", "[Main]\r\nName=old\r\n");
        // The old folder is renamed to the new one and its path is returned, so the old file is
        // listed below.
        QCOMPARE(CommSettings::connectionsDir(), dir());
        QVERIFY(!QDir(m_dir->path()).exists(QStringLiteral("modem_connections")));
        const QList<CommSettings> all = CommSettings::loadAll();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().name, QStringLiteral("old"));
    }

    // A device-list reference resolves by file name or by display name, in
    // any letter case; a lost connection leaves a direct line and an error.
    void referenceResolves_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        // "Beta" is saved second, so it lives in connect2.mdm; the upper-case reference still
        // finds it.
        QTest::newRow("file name") << "CONNECT2.MDM" << "Beta" << "";
        QTest::newRow("display name") << "beta" << "Beta" << "";
        QTest::newRow("direct line") << "" << "" << "";
        QTest::newRow("file gone") << "connect7.mdm" << ""
                                   << QString::fromUtf8("Не удалось загрузить соединение из файла \"connect7.mdm\"");
        QTest::newRow("name gone") << "Omega" << ""
                                   << QString::fromUtf8("Не удалось найти удаленное соединение \"Omega\"");
    }
    void referenceResolves()
    {
        QFETCH(QString, ref);
        QFETCH(QString, name);
        QFETCH(QString, error);
        QVERIFY(csd(QStringLiteral("Alpha")).save(QString()));
        QVERIFY(csd(QStringLiteral("Beta")).save(QString()));

        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // A reference is streamed as the file or display name, then the number, then the
            // serial settings.
            out << ref << QStringLiteral("555") << SerialSettings(1200, 7, 1, 2);
        }
        QDataStream in(bytes);
        CommSettings c;
        in >> c;
        // Even a reference that does not resolve leaves the stream in the Ok state.
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(c.name, name);
        // An unresolved or empty reference gives a direct line that keeps the streamed number and
        // serial settings.
        if (name.isEmpty()) {
            QCOMPARE(c.type, int(CommSettings::None));
            QCOMPARE(c.number, QStringLiteral("555"));
            QCOMPARE(c.serial, SerialSettings(1200, 7, 1, 2));
        } else {
            QCOMPARE(c.type, int(CommSettings::Csd));
            QCOMPARE(c.fileName(false), QStringLiteral("connect2.mdm"));
            // A resolved reference takes the number and serial settings from the file, not the
            // streamed "555" and 1200 settings.
            QCOMPARE(c.number, csd(name).number); // the file's values win
            QCOMPARE(c.serial, csd(name).serial);
        }
        QCOMPARE(shownErrors(), error.isEmpty() ? QStringList() : QStringList{error});
    }

    void connectOptions()
    {
        // A port name alone gives a direct line with invalid serial settings.
        ConnectOptions serial(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(serial.portName(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(serial.line.type, int(CommSettings::None));
        QVERIFY(!serial.line.serial.isValid());

        QVERIFY(tcp(QStringLiteral("Net"), QStringLiteral("10.1.1.1"), 502).save(QString()));
        ConnectOptions net(QStringLiteral("COM9"));
        // This is the first save in the fresh directory, so the TCP file is connect1.mdm.
        QVERIFY(net.line.loadFromFile(dir() + "connect1.mdm"));
        // For a TCP line the port name is host:port, not the COM name given.
        QCOMPARE(net.portName(), QStringLiteral("10.1.1.1:502"));
        QVERIFY(!net.sameLine(serial));

        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // Both objects are written into one stream so that each read has to consume exactly
            // its own bytes.
            out << net << serial;
        }
        QDataStream in(bytes);
        ConnectOptions a, b;
        in >> a >> b;
        // No port name is stored for a TCP line, yet portName still gives host:port.
        QVERIFY(a.comPortName.isEmpty()); // a TCP line stores no port name
        QCOMPARE(a.portName(), net.portName());
        QVERIFY(a.sameLine(net));
        QCOMPARE(b.portName(), serial.portName());
        QCOMPARE(b.line.type, int(CommSettings::None));
        QVERIFY(shownErrors().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCommSettings)
#include "tst_commsettings.moc"
