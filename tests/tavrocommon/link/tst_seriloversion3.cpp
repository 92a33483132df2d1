// A Serilo port on a version-3 serial-port library, which cannot wait on the
// line: it still opens, and waits by looking at the line every millisecond.
// This program runs from a folder that holds such a build of the library.

#include "fixtures/portsetup.h"
#include "fixtures/ptypeer.h"

#include "tavrocommon/link/serilo.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <chrono>
#include <thread>

class TestSeriloVersion3 : public QObject {
    Q_OBJECT
    PortTestDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.enter()); }

    void opensAndWaitsWithoutTheLibraryWait()
    {
        PtyPeer line;
        line.start();
        Serilo port{ConnectOptions(line.slavePath())};
        QVERIFY(port.open(false));
        QVERIFY(port.attach(QThread::currentThread(), SerialSettings::withRate(115200)));

        QElapsedTimer t;
        t.start();
        QVERIFY(!port.waitForReadyRead(30));
        QVERIFY(t.elapsed() >= 30);

        std::thread writer([&line] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            line.write(QByteArray("\x11\x22\x33", 3));
        });
        bool ready = false;
        for (int i = 0; i < 500 && !ready; ++i)
            ready = port.waitForReadyRead(10);
        writer.join();
        QVERIFY(ready);
        QByteArray got = port.readAll();
        for (int i = 0; i < 100 && got.size() < 3; ++i) {
            port.waitForReadyRead(10);
            got += port.readAll();
        }
        QCOMPARE(got, QByteArray("\x11\x22\x33", 3));
        port.free();
        port.close();
    }
};

QTEST_GUILESS_MAIN(TestSeriloVersion3)
#include "tst_seriloversion3.moc"
