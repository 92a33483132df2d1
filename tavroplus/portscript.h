#ifndef TAVROPLUS_PORTSCRIPT_H
#define TAVROPLUS_PORTSCRIPT_H

#include <QString>
#include <QStringList>

// Service mode without a window: plays a text file of hexadecimal frames on
// one serial port (line 1 names the port; 19200 baud, 8N2) and records each
// reply's outcome ("--- OK ---" or "--- timeout ---") in the port's log.
// Builds its own core application object. 0 when the file was played to its
// end, -1 when the file or the port could not be opened or set up.
// Only one plain argument naming an existing file starts the script; any
// other command line prints the usage line and gives -1, so that a Qt option
// or a stray word never writes frames to a port.
int runPortScript(int argc, char *argv[]);

// The script named by a command line (program name first), or an empty text
// when the command line does not start a script.
QString portScriptFile(const QStringList &arguments);
QString portScriptUsage();

// The same, in a running application: plays the file, then pauses pauseMs
// before handing the port back.
int playPortScript(const QString &fileName, int pauseMs = 10000);

#endif
