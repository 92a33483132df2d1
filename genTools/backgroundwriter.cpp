#include "genTools/backgroundwriter.h"

#include <QFile>
#include <QRunnable>
#include <QThreadPool>

#include <memory>

namespace {

// One thread: the files are written in the order they were handed over.
// Its destruction at the end of the program waits for what is left.
QThreadPool &writers()
{
    static QThreadPool pool;
    static const bool once = [] {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
        return true;
    }();
    (void)once;
    return pool;
}

} // namespace

void BackgroundWriter::write(QFile *file, std::vector<QByteArray> pieces)
{
    // The file has no thread of its own from here on: the writer uses and
    // deletes it.
    file->moveToThread(nullptr);
    std::shared_ptr<QFile> owned(file);
    auto data = std::make_shared<std::vector<QByteArray>>(std::move(pieces));
    writers().start(QRunnable::create([owned, data] {
        for (const QByteArray &piece : *data) {
            if (owned->write(piece) != piece.size())
                break;
        }
        owned->close();
    }));
}

void BackgroundWriter::waitForAll()
{
    writers().waitForDone();
}
