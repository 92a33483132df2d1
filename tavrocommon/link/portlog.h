#ifndef TAVROCOMMON_PORTLOG_H
#define TAVROCOMMON_PORTLOG_H

#include "tavrocommon/link/eventreceivers.h"

#include <QByteArray>
#include <QEvent>
#include <QMutex>
#include <QObject>
#include <QString>

// A new line of a port log, posted to the log's receivers.
class LogEvent : public QEvent {
public:
    static const QEvent::Type EventType = QEvent::Type(QEvent::User + 1001);

    explicit LogEvent(const QString &text) : QEvent(EventType), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Plain-text communication log of one port: every line goes to the console,
// to "./logs/<name>_log.txt" (Windows-1251, appended) and, as a LogEvent, to
// the registered receivers.
//
// The file stays open between lines; each line is one write straight to the
// file (no buffer in the program), so it is in the file when add() returns
// and survives the program dying. Before a line the log checks that its path
// still names the open file, and opens it again (creating "./logs/") when
// the file was removed or renamed or the working folder changed.
class PortLog {
public:
    explicit PortLog(const QString &name);
    ~PortLog();

    void add(const QString &text);
    void addHex(const QString &caption, const QByteArray &bytes);

    QString name() const { return m_name; }
    bool isModem() const { return m_modem; }
    // Set once by the modem port on its dialogue log.
    void setModem(bool modem) { m_modem = modem; }

    void addReceiver(QObject *receiver);
    void removeReceiver(QObject *receiver);

    // Path of the log file, relative to the working directory.
    QString filePath() const;

    // The name reduced to what is safe in a file name: letters, digits, '.',
    // '_' and '-'; every other character becomes '_'.
    static QString safeFileName(const QString &name);
    // Caption and bytes as one log text: upper-case hex pairs separated by
    // blanks, 16 bytes a row, continuation rows aligned under the first byte.
    static QString hexText(const QString &caption, const QByteArray &bytes);
    // The fixed part before the text: date, time, thread and a blank.
    static QString linePrefix();

private:
    Q_DISABLE_COPY(PortLog)

    // Writes the encoded line to the file; false when it cannot be opened.
    bool writeFile(const QByteArray &bytes);
    void closeFile();

    QString m_name;
    bool m_modem = false;
    EventReceivers m_receivers;

    // The open file: descriptor, the path it was opened by, and its identity.
    QMutex m_fileMutex;
    int m_fd = -1;
    QByteArray m_openPath;
    quint64 m_fileDev = 0;
    quint64 m_fileIno = 0;
};

#endif
