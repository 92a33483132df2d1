// Fuzz target for the archive file reader: the input is the whole file that
// StateLog::loadFromFile opens. Whatever the bytes, the load must end without
// a crash, a sanitizer report or an allocation sized by a stored count, and a
// successful load must hold only points with a valid time in rising order.

#include "genTools/backgroundwriter.h"
#include "genTools/errorhandler.h"
#include "guiTools/modalboxes.h"
#include "tavrocommon/statelog/statelog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

class SilentPrinter : public geh::QMessagePrinter {
public:
    void print(const QString &, const QString &, const QString &, int) override {}
};

struct Setup {
    QTemporaryDir dir;
    QString file;
    Setup()
    {
        static int argc = 1;
        static char name[] = "fuzz_archivefile";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        geh::ErrorHandler::instance()->setPrinter(new SilentPrinter, false);
        geh::ErrorHandler::instance()->setLogFileName(
            QDir::temp().filePath(QStringLiteral("tavro-fuzz-no-such-dir-%1/app.log").arg(QCoreApplication::applicationPid())));
        // Every box is answered at once (the first button of a question).
        ModalBoxes::setHook([](const ModalBoxes::Request &r) {
            ModalBoxes::Reply reply;
            reply.accepted = !r.items.isEmpty();
            if (reply.accepted)
                reply.item = r.items.first();
            return reply;
        });
        // The working directory stays (libFuzzer writes its findings there);
        // the dumps of loaded archives under ./logs are removed after each run.
        file = dir.filePath(QStringLiteral("input.tarc2"));
    }
};

void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant violated: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    {
        QFile f(setup.file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    StateLog log(StateLog::Archive);
    if (log.loadFromFile(setup.file)) {
        require(log.dataLength() > 0, "a successful load has points");
        for (int k = 0; k < log.dataLength(); ++k) {
            require(log.point(k).time.isValid(), "every point has a valid time");
            if (k > 0)
                require(log.point(k - 1).time < log.point(k).time, "points rise in time");
        }
        BackgroundWriter::waitForAll();
        QDir logs(QStringLiteral("logs"));
        for (const QString &name : logs.entryList({QStringLiteral("archive_*.log")}, QDir::Files))
            logs.remove(name);
    }
    return 0;
}
