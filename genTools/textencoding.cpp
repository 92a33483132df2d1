/*
 * Converts between QString and the Windows-1251 bytes of the programs' files through one codec
 * found on first use, with Latin-1 as the fallback when it is missing, and writes UTF-8 console
 * text to standard output.
 */
#include "genTools/textencoding.h"

#include <QTextCodec>

#include <cstdio>

namespace geh {

QTextCodec *ansiCodec()
{
    static QTextCodec *const codec = QTextCodec::codecForName("Windows-1251");
    return codec;
}

QByteArray toAnsi(const QString &text)
{
    QTextCodec *c = ansiCodec();
    return c ? c->fromUnicode(text) : text.toLatin1();
}

QString fromAnsi(const QByteArray &bytes)
{
    QTextCodec *c = ansiCodec();
    return c ? c->toUnicode(bytes) : QString::fromLatin1(bytes);
}

QByteArray toConsole(const QString &text)
{
    return text.toUtf8();
}

void writeConsole(const QByteArray &bytes, bool flush)
{
    if (!bytes.isEmpty())
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    if (flush)
        std::fflush(stdout);
}

} // namespace geh
