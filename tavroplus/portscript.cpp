/*
 * Plays a text script on one serial port without a window. The first line names the port, which is
 * connected and attached at 19200 baud. The following lines are gathered into frames: a blank line
 * or the end of the file closes each one, and lines starting with '#' or ';' are skipped. Each
 * frame is decoded from hex, given a CRC when it lacks a valid one, written, and its reply is
 * awaited for up to kReplyWindowMs.
 */
#include "tavroplus/portscript.h"

#include "tavrocommon/commonapp.h"
#include "tavrocommon/query/crc.h"
#include "tavrocommon/link/port.h"
#include "tavrocommon/link/portregistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

const int kReplyWindowMs = 1000;

// Every non-hex character is ignored, so spaces and separators may stand between bytes: "01 03 0"
// keeps "01030", is cut to "0103" and gives the two bytes 0x01 and 0x03.
QByteArray decodeHex(const QByteArray &text)
{
    QByteArray digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
            digits.append(c);
    // A lone last digit has no pair and is dropped.
    digits.truncate(digits.size() & ~1);
    return QByteArray::fromHex(digits);
}

void playFrame(Port *port, const QByteArray &frameText)
{
    QByteArray frame = decodeHex(frameText);
    // A frame whose text already ends in a valid CRC is sent unchanged.
    if (!crc16Check(frame))
        crc16Append(frame);
    port->write(frame);
    QElapsedTimer clock;
    clock.start();
    QByteArray reply;
    bool ok = false;
    for (;;) {
        // The time still left is worked out anew on each pass, so a reply that arrives in several
        // pieces is waited for within one shared window.
        const int left = int(kReplyWindowMs - clock.elapsed());
        if (!port->waitForReadyRead(qMax(left, 0)))
            break;
        reply += port->readAll();
        // The reply counts as received only once all the bytes gathered so far pass the CRC check;
        // a partial reply keeps the loop waiting.
        if (crc16Check(reply)) {
            port->log()->add(QStringLiteral("--- OK ---"));
            ok = true;
            break;
        }
        if (clock.elapsed() > kReplyWindowMs)
            break;
    }
    if (!ok)
        port->log()->add(QStringLiteral("--- timeout ---"));
}

} // namespace

int playPortScript(const QString &fileName, int pauseMs)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;

    PortRef ref;
    bool attached = false;
    if (!file.atEnd()) {
        QByteArray first = file.readLine().simplified();
        // Anything from a zero byte on is dropped from the port name.
        const int zero = first.indexOf('\0');
        if (zero >= 0)
            first.truncate(zero);
        const QString portName = QString::fromLatin1(first);
        if (!ref.connect(ConnectOptions(portName)))
            return -1;
        if (!ref->attach(QThread::currentThread(), SerialSettings::withRate(19200))) {
            ref.release();
            return -1;
        }
        attached = true;

        QByteArray frameText;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().simplified();
            if (line.startsWith('#') || line.startsWith(';'))
                continue;
            frameText += line;
            // A line that is not empty continues the frame, so one frame may span several lines;
            // the file's last line closes the frame even without a blank line.
            const bool complete = line.isEmpty() || file.atEnd();
            if (!complete)
                continue;
            if (!frameText.isEmpty())
                playFrame(ref.get(), frameText);
            frameText.clear();
        }
    }

    // An empty file attaches no port, yet still pauses and returns 0.
    QThread::msleep(ulong(qMax(pauseMs, 0)));
    if (attached) {
        ref->free();
        ref.release();
    }
    return 0;
}

int runPortScript(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The program's own settings (the line kind) and application log, as in
    // window mode; nothing of the window start-up runs.
    CommonApp::initServices();
    if (argc < 2)
        return -1;
    return playPortScript(QString::fromLatin1(argv[1]));
}
