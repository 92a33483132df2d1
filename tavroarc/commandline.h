#ifndef TAVROARC_COMMANDLINE_H
#define TAVROARC_COMMANDLINE_H

#include <QString>
#include <QStringList>

namespace arc {

// The archive named on the command line "<program> -i <path>": the path with
// one enclosing pair of double quotes removed, or empty when the second
// argument is not exactly "-i" or no path follows. Later arguments are ignored.
QString commandLineArchivePath(const QStringList &arguments);

} // namespace arc

#endif
