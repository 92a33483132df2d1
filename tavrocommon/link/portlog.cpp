#include "tavrocommon/link/portlog.h"

#include "genTools/errorhandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextCodec>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

PortLog::~PortLog()
{
    closeFile();
}

void PortLog::closeFile()
{
    QMutexLocker lock(&m_fileMutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_openPath.clear();
}

bool PortLog::writeFile(const QByteArray &bytes)
{
    const QByteArray path = QFile::encodeName(filePath());
    QMutexLocker lock(&m_fileMutex);
    struct stat st;
    const bool same = m_fd >= 0 && path == m_openPath && ::stat(path.constData(), &st) == 0
                      && quint64(st.st_dev) == m_fileDev && quint64(st.st_ino) == m_fileIno;
    if (!same) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_openPath.clear();
        QDir().mkpath(QStringLiteral("./logs"));
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return false;
        }
        m_fd = fd;
        m_openPath = path;
        m_fileDev = quint64(st.st_dev);
        m_fileIno = quint64(st.st_ino);
    }
    // One write call per line (appended atomically), repeated only for what
    // a signal or a full pipe left unwritten. A failed write goes unnoticed,
    // like a full disk.
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data += n;
        left -= n;
    }
    return true;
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
    return geh::linePrefix();
}

void PortLog::add(const QString &text)
{
    const QString line = linePrefix() + text + QStringLiteral("\r\n");
    writeConsole(line);
    if (isWriting(this))
        return;

    WritingFrame frame{this, t_writing};
    t_writing = &frame;
    // The report is raised outside the file lock: it may come back here.
    if (!writeFile(toLogEncoding(line)))
        GEH_ASSERT(0);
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
