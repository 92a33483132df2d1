/*
 * Pulls the archive path out of a "<program> -i <path>" argument list.
 */
#include "tavroarc/commandline.h"

namespace arc {

QString commandLineArchivePath(const QStringList &arguments)
{
    if (arguments.count() < 3 || arguments.at(1) != QLatin1String("-i"))
        return QString();
    QString path = arguments.at(2);
    // A lone quote character both starts and ends the string, so it yields an empty path.
    if (path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"'))) {
        path.chop(1);
        path.remove(0, 1);
    }
    return path;
}

} // namespace arc
