#ifndef GENTOOLS_TEXTENCODING_H
#define GENTOOLS_TEXTENCODING_H

#include <QByteArray>
#include <QString>

class QTextCodec;

// Text encodings of the programs.
//
// The files the programs write (application log, port logs, INI and CSV files)
// are Windows-1251 text: use ansiCodec()/toAnsi()/fromAnsi() for them, never
// QString::toLocal8Bit(). Qt's locale codec stays the system's one here,
// because on this platform it also encodes file names and decodes the command
// line. The console gets text in its own encoding (UTF-8).
namespace geh {

// The Windows-1251 codec (looked up once); null only when Qt lacks it.
QTextCodec *ansiCodec();
QByteArray toAnsi(const QString &text);
QString fromAnsi(const QByteArray &bytes);

// Text in the console's encoding.
QByteArray toConsole(const QString &text);
// Writes the bytes to standard output in one call; flushes when asked.
void writeConsole(const QByteArray &bytes, bool flush = false);

} // namespace geh

#endif
