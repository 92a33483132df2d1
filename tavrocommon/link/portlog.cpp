#include "tavrocommon/link/portlog.h"

#include "genTools/errorhandler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextCodec>

#include <cstdio>

namespace {

// Logs that the calling thread is writing right now. A report raised while a
// log writes its line (its file cannot be opened) may come back to the same
// log through the thread's message printer; such a nested line goes to the
// console only.
struct WritingFrame {
    const PortLog *log;
    WritingFrame *outer;
};
thread_local WritingFrame *t_writing = nullptr;

bool isWriting(const PortLog *log)
{
    for (WritingFrame *f = t_writing; f; f = f->outer)
        if (f->log == log)
            return true;
    return false;
}

QByteArray toLogEncoding(const QString &text)
{
    static QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    return codec ? codec->fromUnicode(text) : text.toLocal8Bit();
}

void writeConsole(const QString &line)
{
    // The console here takes UTF-8.
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace

PortLog::PortLog(const QString &name) : m_name(name)
{
    const QString appName = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    add(QStringLiteral("=== %0 ===").replace(QStringLiteral("%0"), appName));
}

QString PortLog::safeFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const bool ok = c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_')
                        || c == QLatin1Char('-');
        out.append(ok ? c : QLatin1Char('_'));
    }
    return out;
}

QString PortLog::filePath() const
{
    if (m_name.isEmpty())
        return QStringLiteral("./logs/communication_log.txt");
    return QStringLiteral("./logs/") + safeFileName(m_name).toLower()
           + (m_modem ? QStringLiteral("_mdm") : QStringLiteral("_log")) + QStringLiteral(".txt");
}

QString PortLog::linePrefix()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM hh:mm:ss:zzz ")) + geh::threadText()
           + QLatin1Char(' ');
}

void PortLog::add(const QString &text)
{
    const QString line = linePrefix() + text + QStringLiteral("\r\n");
    writeConsole(line);
    if (isWriting(this))
        return;

    WritingFrame frame{this, t_writing};
    t_writing = &frame;
    QDir().mkpath(QStringLiteral("./logs"));
    QFile file(filePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(toLogEncoding(line));
        file.close();
    } else {
        GEH_ASSERT(0);
    }
    t_writing = frame.outer;

    m_receivers.post([&text] { return new LogEvent(text); });
}

QString PortLog::hexText(const QString &caption, const QByteArray &bytes)
{
    QString hex = QString::fromLatin1(bytes.toHex().toUpper());
    if (hex.size() >= 3)
        for (int pos = 2; pos < hex.size(); pos += 3)
            hex.insert(pos, QLatin1Char(' '));
    if (hex.size() > 48) {
        const QString wrap = QStringLiteral("\r\n") + QString(caption.size() + 30, QLatin1Char(' '));
        for (int pos = 48; pos < hex.size(); pos += caption.size() + 80)
            hex.insert(pos, wrap);
    }
    return caption + hex;
}

void PortLog::addHex(const QString &caption, const QByteArray &bytes)
{
    add(hexText(caption, bytes));
}

void PortLog::addReceiver(QObject *receiver)
{
    m_receivers.add(receiver);
}

void PortLog::removeReceiver(QObject *receiver)
{
    m_receivers.remove(receiver);
}
