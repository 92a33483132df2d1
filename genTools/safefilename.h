#pragma once

#include <QString>

namespace geh {

// A name typed by the user, made fit to be one file name inside a folder:
// separators, characters no file system takes and control characters become
// '_', leading dots too (they would hide the file or walk up), the ends are
// trimmed and the name is cut at 100 characters. An empty result is `empty`.
QString safeFileName(const QString &name, const QString &empty);

} // namespace geh
