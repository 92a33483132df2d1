/*
 * Replaces the unsafe characters of the trimmed name in one pass, then its leading dots, then cuts
 * it at 100 characters: " ..a/b " becomes "__a_b", and an all-blank name returns `empty`.
 */
#include "genTools/safefilename.h"

namespace geh {

QString safeFileName(const QString &name, const QString &empty)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString safe;
    for (const QChar c : name.trimmed())
        safe += (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c)) ? QLatin1Char('_') : c;
    for (int i = 0; i < safe.size() && safe.at(i) == QLatin1Char('.'); ++i)
        safe[i] = QLatin1Char('_');
    if (safe.size() > 100)
        safe.truncate(100);
    return safe.isEmpty() ? empty : safe;
}

} // namespace geh
