#pragma once

#include <QByteArray>

#include <vector>

class QFile;

// Appends pieces of bytes to files on a thread of its own, in the order they
// were handed over, so that the caller does not wait for the disk (a dump of
// a long archive is tens of megabytes). What is handed over is written before
// the program ends.
class BackgroundWriter {
public:
    // Takes an open file and writes the pieces to it; the file is closed
    // and deleted once they are written. Errors while writing are not
    // reported (the files are diagnostic dumps).
    static void write(QFile *file, std::vector<QByteArray> pieces);
    // Returns when everything handed over so far has been written.
    static void waitForAll();
};
