/*
 * Reads and writes connection records as Windows-1251 INI files in the connections folder, and
 * resolves the references to them that the device list stores. loadFromFile fills a record from
 * the [Main] section; where QSettings split a value at its commas, the text is taken back by
 * scanning the file line by line. save writes the same keys back, and loadAll reads every *.mdm
 * file and sorts the records by name. The stream operators write a file name (or a reference kept
 * in unresolved), the number and the serial settings. Reading looks the reference up through
 * loadAll, by file name or display name regardless of case, and keeps it in unresolved when
 * nothing matches.
 */
#include "tavrocommon/link/commsettings.h"

#include "genTools/errorhandler.h"
#include "guiTools/smartsettings.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QTextCodec>

#include <algorithm>

namespace {

const char *const kConnections = "connections";
// connectionsDir renames a folder of this name to kConnections when only the old one exists.
const char *const kOldConnections = "modem_connections";

// Records the error with the handler and shows it at once; details may be empty.
void showError(const QString &text, const QString &details = QString())
{
    GEH_SET_LAST_ERROR(text, details);
    GEH_SHOW_LAST_ERROR();
}

QString readError(const QString &path)
{
    return QString::fromUtf8("Не удалось прочесть параметры соединения из файла %1").arg(path);
}

// The value of key in section [group] of the INI file at path exactly as
// written on its line (Windows-1251); null when there is no such line.
QString rawIniValue(const QString &path, const QString &group, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // Same codec that loadFromFile and save set on QSettings, so the text read here matches
    // theirs.
    QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = codec->toUnicode(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A section header switches inGroup: [Main] turns it on and any other header turns it
            // off, so a key of the same name in a later section is not taken.
            inGroup = line.mid(1, line.size() - 2).trimmed() == group;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips lines with no key before '='. Only the first '=' splits, so
        // "InitStr=AT+CBST=71,0,1" gives key "InitStr" and value "AT+CBST=71,0,1". The first
        // matching line wins.
        if (inGroup && eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

// A text setting of a connection file. An unquoted value with commas, as a
// hand-edited file has it ("AT+CBST=71,0,1", "Boiler, house 2"), is read by
// QSettings as a list: it is taken back as the text of its line.
QString textValue(const QSettings &ini, const QString &key)
{
    const QVariant v = ini.value(QStringLiteral("Main/") + key);
    // A value that QSettings did not split is returned as its string.
    if (v.type() != QVariant::StringList)
        return v.toString();
    const QString raw = rawIniValue(ini.fileName(), QStringLiteral("Main"), key);
    // When the file can't be read again, the parts are joined with ", ", which may differ from the
    // spacing that was written.
    return raw.isNull() ? v.toStringList().join(QStringLiteral(", ")) : raw;
}

} // namespace

QString CommSettings::description() const
{
    switch (type) {
    case Csd:
        // With two arguments, arg fills the lowest markers in order, so %1 takes the number and %3
        // the serial text.
        return QString::fromUtf8("CSD-соединение: %1 (%3)").arg(number, serial.text());
    case Unsupported:
        return QString::fromUtf8("Неподдерживаемый тип соединения");
    case Tcp:
        return QString::fromUtf8("TCP-соединение: %1:%2").arg(hostAddress).arg(tcpPort);
    case None:
        return QString();
    default:
        // A type number outside the enum, such as 5 read from a file, trips the assert and gives
        // empty text.
        GEH_ASSERT(0);
        return QString();
    }
}

QString CommSettings::portDisplayName(QChar separator) const
{
    return QStringLiteral("%1%2%3").arg(hostAddress).arg(separator).arg(tcpPort);
}

QString CommSettings::fileName(bool full) const
{
    // The short form, such as "connect3.mdm", is what operator<< stores as the reference.
    return full ? filePath : QFileInfo(filePath).fileName();
}

QString CommSettings::connectionsDir()
{
    QDir base(SmartSettings::baseDir());
    QString folder = QLatin1String(kConnections);
    // Renames only when the old folder exists and the new one does not. If the rename fails, the
    // old folder stays in use under its old name.
    if (base.exists(QLatin1String(kOldConnections)) && !base.exists(folder)) {
        if (!base.rename(QLatin1String(kOldConnections), folder))
            folder = QLatin1String(kOldConnections);
    }
    if (!base.exists(folder))
        base.mkpath(folder);
    // The trailing '/' lets callers append a file name directly, as save does.
    return base.absoluteFilePath(folder) + QLatin1Char('/');
}

bool CommSettings::loadFromFile(const QString &path)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("Windows-1251");
    // filePath is set even when loading fails below.
    filePath = path;

    bool ok = true;
    // A missing Type reads as 0, that is Csd. A value that is not a number fails toInt and marks
    // the record None.
    type = ini.value(QStringLiteral("Main/Type"), 0).toInt(&ok);
    if (!ok) {
        type = None;
        showError(readError(path), QString::fromUtf8("Неверный тип соединения"));
        return false;
    }
    name = textValue(ini, QStringLiteral("Name"));
    // Only the keys of the record's own type are read; the fields of the other type keep whatever
    // they held before.
    if (type == Tcp) {
        hostAddress = textValue(ini, QStringLiteral("HostAddress"));
        // The port is kept in 16 bits. A value outside 1..65535 written by
        // hand does not cost the devices their line: it is used as read and
        // noted in the application log.
        const QString portText = ini.value(QStringLiteral("Main/TcpPort"), 0).toString();
        const qlonglong port = portText.trimmed().toLongLong(&ok);
        // Example: "70000" parses, is stored as 70000 mod 65536 = 4464, and is logged. "abc" fails
        // to parse and gives port 0.
        tcpPort = quint16(ok ? port : 0);
        if (!ok || port < 1 || port > 65535)
            GEH_WARNING(QString::fromUtf8("Неверный номер TCP-порта в файле соединения %1").arg(path),
                        QString::fromUtf8("Main/TcpPort=%1, используется порт %2").arg(portText).arg(tcpPort));
    } else {
        number = textValue(ini, QStringLiteral("Number"));
        initStr = textValue(ini, QStringLiteral("InitStr"));
        serial.load(ini);
    }
    // The type has already been set even when the file is rejected here for an empty name or a
    // QSettings error.
    if (name.isEmpty() || ini.status() != QSettings::NoError) {
        showError(readError(path));
        return false;
    }
    return true;
}

bool CommSettings::save(const QString &path) const
{
    QString target = path;
    if (target.isEmpty()) {
        const QString dir = connectionsDir();
        // Takes the lowest free number: with only connect2.mdm present, connect1.mdm is chosen;
        // with 1 and 2 present, connect3.mdm.
        for (int n = 1;; ++n) {
            target = QStringLiteral("%1connect%2.mdm").arg(dir).arg(n);
            if (!QFileInfo::exists(target))
                break;
        }
    }
    QSettings ini(target, QSettings::IniFormat);
    ini.setIniCodec("Windows-1251");
    ini.setValue(QStringLiteral("Main/Type"), type);
    ini.setValue(QStringLiteral("Main/Name"), name);
    if (type == Tcp) {
        ini.setValue(QStringLiteral("Main/HostAddress"), hostAddress);
        ini.setValue(QStringLiteral("Main/TcpPort"), tcpPort);
    } else {
        ini.setValue(QStringLiteral("Main/Number"), number);
        ini.setValue(QStringLiteral("Main/InitStr"), initStr);
        serial.save(ini);
    }
    // sync writes at once, so status() reports errors from this write.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

bool CommSettings::remove() const
{
    // Deletes the file the record was loaded from; false when it is already gone or filePath is
    // empty.
    return QFile::remove(filePath);
}

QList<CommSettings> CommSettings::loadAll()
{
    QList<CommSettings> list;
    // Files come in name order, and the stable sort below keeps that order among records whose
    // display names are equal regardless of case.
    const QFileInfoList files = QDir(connectionsDir()).entryInfoList({QStringLiteral("*.mdm")}, QDir::Files, QDir::Name);
    for (const QFileInfo &fi : files) {
        CommSettings c;
        // Invalid files are left out, but loadFromFile shows an error for each of them.
        if (c.loadFromFile(fi.absoluteFilePath()))
            list << c;
    }
    std::stable_sort(list.begin(), list.end(), [](const CommSettings &a, const CommSettings &b) {
        return a.name.toUpper() < b.name.toUpper();
    });
    return list;
}

QDataStream &operator<<(QDataStream &s, const CommSettings &v)
{
    // A kept unresolved reference is written in place of the file name, so the device keeps its
    // reference through a save.
    return s << (v.unresolved.isEmpty() ? v.fileName(false) : v.unresolved) << v.number << v.serial;
}

QDataStream &operator>>(QDataStream &s, CommSettings &v)
{
    QString ref;
    // The number and serial settings are read into v first. A connection found below replaces them
    // with the values from its file.
    s >> ref >> v.number >> v.serial;
    // An empty reference (a direct serial line) or a stream error leaves v with just the fields
    // read above.
    if (ref.isEmpty() || s.status() != QDataStream::Ok)
        return s;
    const QString key = ref.toUpper();
    // Each lookup reloads the whole folder; the first record in name order whose file name or
    // display name matches is taken.
    for (const CommSettings &c : CommSettings::loadAll()) {
        if (c.fileName(false).toUpper() == key || c.name.toUpper() == key) {
            v = c;
            return s;
        }
    }
    v.type = CommSettings::None;
    v.unresolved = ref;
    // Only the message depends on whether the reference looks like a file name.
    if (ref.contains(QStringLiteral(".mdm")))
        showError(QString::fromUtf8("Не удалось загрузить соединение из файла \"%1\"").arg(ref));
    else
        showError(QString::fromUtf8("Не удалось найти удаленное соединение \"%1\"").arg(ref));
    return s;
}
