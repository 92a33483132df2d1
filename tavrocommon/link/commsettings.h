#ifndef TAVROCOMMON_COMMSETTINGS_H
#define TAVROCOMMON_COMMSETTINGS_H

#include "tavrocommon/link/serialsettings.h"

#include <QList>
#include <QString>

class QDataStream;

// A remote connection (dial-up modem or TCP), kept in a connection file of
// its own in the folder "connections" beside the executable.
class CommSettings {
public:
    enum Type { None = -1, Csd = 0, Unsupported = 1, Tcp = 2 };

    QString initStr;     // modem init string (CSD)
    QString name;        // display name; a connection needs one
    QString number;      // phone number (CSD)
    QString hostAddress; // host name or address (TCP)
    QString filePath;    // the file the record was read from
    quint16 tcpPort = 0;
    qint32 type = None;
    SerialSettings serial; // framing of the modem's serial line (CSD)
    // A device-list reference that matched no connection file when it was
    // read (the file missing for a while). It is written back unchanged, so
    // that the device finds its line again once the file is back.
    QString unresolved;

    QString description() const;
    // Host, separator and TCP port: "host:502" or "host-502".
    QString portDisplayName(QChar separator) const;
    QString fileName(bool full) const;

    bool loadFromFile(const QString &path);
    // Writes the record to path, or to the first free "connect<N>.mdm" of
    // the connections folder when path is empty. The record's own filePath
    // is left as it is.
    bool save(const QString &path) const;
    bool remove() const;

    // The connections folder, ending with a separator; created when missing,
    // an old "modem_connections" folder is renamed to it.
    static QString connectionsDir();
    // Every valid connection of the folder, sorted by name regardless of case.
    static QList<CommSettings> loadAll();
};

// Reference to a connection inside the device list: the connection file's
// name, the phone number and the serial settings. Reading resolves the
// reference against the connections folder.
QDataStream &operator<<(QDataStream &s, const CommSettings &v);
QDataStream &operator>>(QDataStream &s, CommSettings &v);

#endif
