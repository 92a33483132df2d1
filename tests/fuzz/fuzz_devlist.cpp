// Fuzz target for the device list reader: the input is the file
// "./state/devlist" that restoreDeviceList reads at start-up. Whatever the
// bytes, the restore must end without a crash or a sanitizer report, and a
// failed restore must leave the devices it read whole.

#include "genTools/errorhandler.h"
#include "guiTools/modalboxes.h"
#include "tavrocommon/device/devlistprovider.h"
#include "tavrocommon/device/qdevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

class SilentPrinter : public geh::QMessagePrinter {
public:
    void print(const QString &, const QString &, const QString &, int) override {}
};

struct Setup {
    Setup()
    {
        static int argc = 1;
        static char name[] = "fuzz_devlist";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        geh::ErrorHandler::instance()->setPrinter(new SilentPrinter, false);
        geh::ErrorHandler::instance()->setLogFileName(
            QDir::temp().filePath(QStringLiteral("tavro-fuzz-no-such-dir-%1/app.log").arg(QCoreApplication::applicationPid())));
        ModalBoxes::setHook([](const ModalBoxes::Request &) { return ModalBoxes::Reply(); });
        // The list is read from ./state/devlist under the working directory,
        // which stays (libFuzzer writes its findings there).
        QDir().mkpath(QStringLiteral("state"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    {
        QFile f(deviceListFileName());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QList<QDevice *> devices;
    restoreDeviceList(devices);
    for (QDevice *d : devices) {
        (void)d->name();
        (void)d->info();
        delete d;
    }
    return 0;
}
