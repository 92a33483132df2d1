// Benchmark (not a test): how long one read query of one register takes to
// fail against a device that never answers, and against devices that answer
// every request with a reply that can never be the answer (another function
// code from the addressed slave, or a byte count the request did not ask
// for). A reply that cannot become valid must not make the read slower than
// silence does. Prints the time of each and its ratio to the silent one.
//
//   bench_badreply [--reads N]

#include "fixtures/mbsimdevice.h"
#include "fixtures/ptypeer.h"

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/serilo.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devquery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <mutex>

namespace {

// A device on a pty that answers each request (8 bytes) with a fixed reply,
// or not at all when the reply is empty.
class FixedReplyLine {
public:
    explicit FixedReplyLine(const QByteArray &reply) : m_reply(reply)
    {
        m_pty.setHandler([this](const QByteArray &bytes) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_rx += bytes;
            while (m_rx.size() >= 8) {
                m_rx.remove(0, 8);
                if (!m_reply.isEmpty())
                    m_pty.write(m_reply);
            }
        });
        m_pty.start();
    }
    QString path() const { return m_pty.slavePath(); }

private:
    QByteArray m_reply;
    PtyPeer m_pty;
    std::mutex m_mutex;
    QByteArray m_rx;
};

// Milliseconds of one failing read query of one holding register of slave 1.
qint64 readOnce(const QString &path, bool *failed)
{
    Serilo port{ConnectOptions(path)};
    if (!port.open(false)) {
        *failed = false;
        return -1;
    }
    QDevice dev;
    dev.setName(QStringLiteral("bench"));
    dev.setProtocol(dev::Modbus);
    dev.setSerialSettings(SerialSettings::withRate(19200));
    dev.setAddress(DevAddress(true, 1));
    dev.setDetectedInfo(DevInfo(DevInfo::Tavro, 210, 10, 12, false));
    dev.setPort(&port);
    dev.setConnectStatus(QDevice::Connected);
    QElapsedTimer t;
    t.start();
    QVector<quint16> words;
    {
        DevQuery q(&dev, QueryKind::Read, QStringLiteral("чтение"));
        q->bind(0, 157, -1, -1, false, &words, 1, 0);
        *failed = !q.exec(true);
    }
    const qint64 ms = t.elapsed();
    dev.setPort(nullptr);
    port.close();
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int reads = 1;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2)
        if (args[i] == QLatin1String("--reads"))
            reads = qMax(1, args[i + 1].toInt());
    QTemporaryDir dir; // port logs
    QDir::setCurrent(dir.path());

    struct Case {
        const char *name;
        QByteArray reply;
    };
    const QList<Case> cases = {
        {"silent device", QByteArray()},
        {"other function code (0x10)", MbSimDevice::withCrc(QByteArray::fromHex("011000000001"))},
        {"other exception (0x90)", MbSimDevice::withCrc(QByteArray::fromHex("019002"))},
        {"byte count 4, 2 data bytes", MbSimDevice::withCrc(QByteArray::fromHex("010304002A"))},
        {"byte count 4, 4 data bytes", MbSimDevice::withCrc(QByteArray::fromHex("010304002A002B"))},
    };
    qint64 silent = 0;
    std::printf("one failing read of 1 register, mean of %d read(s), 19200 baud over a pty:\n", reads);
    for (const Case &c : cases) {
        FixedReplyLine line(c.reply);
        qint64 total = 0;
        bool allFailed = true;
        for (int i = 0; i < reads; ++i) {
            bool failed = false;
            total += readOnce(line.path(), &failed);
            allFailed = allFailed && failed;
        }
        const qint64 ms = total / reads;
        if (c.reply.isEmpty())
            silent = ms;
        std::printf("  %-30s %7lld ms (%.2f x silent)%s\n", c.name, static_cast<long long>(ms),
                    silent > 0 ? double(ms) / silent : 1.0, allFailed ? "" : "  UNEXPECTEDLY SUCCEEDED");
        std::fflush(stdout);
    }
    return 0;
}
