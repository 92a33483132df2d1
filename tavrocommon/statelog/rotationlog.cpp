/*
 * Appends a line to a text log controlled by settings. It reads the whole file, drops the oldest
 * lines and rewrites the file in Windows-1251 with CRLF line ends. When the group is disabled,
 * nothing is touched.
 */
#include "tavrocommon/statelog/rotationlog.h"

#include "genTools/errorhandler.h"
#include "guiTools/smartsettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextCodec>

namespace {

// The log files are Windows-1251 text, like every other log of the program.
QTextCodec *logCodec()
{
    // Falls back to the locale codec when Windows-1251 is not available.
    QTextCodec *c = QTextCodec::codecForName("Windows-1251");
    return c ? c : QTextCodec::codecForLocale();
}

} // namespace

bool RotationLog::append(const QString &group, const QString &fileName, const QString &line)
{
    const SmartSettings settings(SmartSettings::Global);
    if (!settings.value(group + QStringLiteral("/enable"), QStringLiteral("false")).toBool())
        return true;

    const QString dir = settings.value(group + QStringLiteral("/dir"), QStringLiteral("./logs/oper")).toString();
    QDir().mkpath(dir);
    const QString path = dir + QDir::separator() + fileName;

    QStringList lines;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            GEH_WARNING(QStringLiteral("Не удалось открыть файл ") + path, file.errorString());
            return false;
        }
        QByteArray bytes = file.readAll();
        file.close();
        // The limit is at least 1; a setting of 0 or below keeps only the new line.
        const int max = qMax(1, settings.value(group + QStringLiteral("/maxLineCount"), 100).toInt());
        // Bytes from the first NUL onward are ignored.
        const int zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        static const QRegularExpression lineEnd(QStringLiteral("(?:\r|\n)"));
        // CR and LF each split the text and empty parts are dropped, so CRLF gives one break and
        // blank lines disappear.
        lines = logCodec()->toUnicode(bytes).split(lineEnd, Qt::SkipEmptyParts);
        // Keeps max - 1 old lines so that the new line makes max: with max 100 and 120 lines, 21
        // are erased, 99 remain, and 100 are written.
        if (lines.count() >= max)
            lines.erase(lines.begin(), lines.begin() + (lines.count() - max + 1));
    }
    lines << line;

    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        GEH_WARNING(QStringLiteral("Не удалось открыть файл ") + path, file.errorString());
        return false;
    }
    // The last line is written without a line end; the next append splits the text the same way
    // either way.
    file.write(logCodec()->fromUnicode(lines.join(QStringLiteral("\r\n"))));
    file.close();
    return true;
}
