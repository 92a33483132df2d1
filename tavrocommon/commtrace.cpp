/*
 * Formats a trace line with the time to the millisecond, the thread text and the message. It then
 * writes the line to standard output as UTF-8 bytes in one fwrite.
 */
#include "tavrocommon/commtrace.h"

#include "genTools/errorhandler.h"

#include <QDateTime>

#include <cstdio>

void commTrace(const QString &text)
{
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM hh:mm:ss:zzz "))
                         + geh::threadText() + QLatin1Char(' ') + text + QLatin1Char('\n');
    // The console here takes UTF-8.
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}
