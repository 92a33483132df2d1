/*
 * Checks that BackgroundWriter, handed open files and lists of text pieces, writes every piece to
 * each file whole and in the order handed over, also when one file is opened and handed over
 * twice. handOver builds three files of numbered pieces, and expected rebuilds the same bytes for
 * comparison. One test waits with waitForAll before reading. The other reruns this executable with
 * --hand-over-and-exit, where main hands the files over and returns without waiting, so the files
 * must already be complete when the child process has ended.
 */
#include "genTools/backgroundwriter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The file and running number lead each piece, so a lost, repeated or reordered piece changes the
// bytes; e.g. piece(1, 2500) is "1:2500", 1000 'x' and a newline.
QByteArray piece(int file, int k)
{
    return QByteArray::number(file) + ':' + QByteArray::number(k) + QByteArray(1000, 'x') + '\n';
}

// Append keeps the first round's pieces when f1 is opened the second time. A failed open deletes
// the QFile and yields null; otherwise the pointer is passed on to BackgroundWriter::write and not
// deleted here.
QFile *openForAppend(const QString &path)
{
    auto *file = new QFile(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        delete file;
        return nullptr;
    }
    return file;
}

// Hands three files of many pieces to the writer, one of them twice.
bool handOver(const QString &dir)
{
    for (int f = 0; f < 3; ++f) {
        // f1 gets two rounds, the second numbered 2000 to 3999, which is why expected(1) runs to
        // 4000.
        for (int round = 0; round < (f == 1 ? 2 : 1); ++round) {
            QFile *file = openForAppend(dir + QStringLiteral("/f%1.log").arg(f));
            if (!file)
                return false;
            std::vector<QByteArray> pieces;
            for (int k = 0; k < 2000; ++k)
                pieces.push_back(piece(f, round * 2000 + k));
            BackgroundWriter::write(file, std::move(pieces));
        }
    }
    return true;
}

QByteArray expected(int f)
{
    QByteArray all;
    for (int k = 0; k < (f == 1 ? 4000 : 2000); ++k)
        all += piece(f, k);
    return all;
}

} // namespace

class TestBackgroundWriter : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // The pieces reach each file whole and in the order handed over, also
    // when one file is handed over twice.
    void writesInOrder()
    {
        QVERIFY(handOver(m_dir.path()));
        BackgroundWriter::waitForAll();
        for (int f = 0; f < 3; ++f) {
            QFile file(m_dir.filePath(QStringLiteral("f%1.log").arg(f)));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll() == expected(f));
        }
    }

    // A program that ends right after handing its files over still leaves
    // them complete.
    void programEndWaitsForTheFiles()
    {
        QTemporaryDir dir;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hand-over-and-exit"), dir.path()});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        for (int f = 0; f < 3; ++f) {
            QFile file(dir.filePath(QStringLiteral("f%1.log").arg(f)));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll() == expected(f));
        }
    }
};

int main(int argc, char *argv[])
{
    // Checked before any QCoreApplication is built; the child's exit code is 0 only if every file
    // opened.
    if (argc == 3 && qstrcmp(argv[1], "--hand-over-and-exit") == 0)
        return handOver(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    QCoreApplication app(argc, argv);
    TestBackgroundWriter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backgroundwriter.moc"
