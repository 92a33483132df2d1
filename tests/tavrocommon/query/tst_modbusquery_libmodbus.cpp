/*
 * Places the simulated Modbus slave behind a pseudo-terminal and drives it with libmodbus as an
 * RTU master, so that frames, CRC, coils and exception replies are checked by a separate
 * implementation. PtySlave owns a thread that reads request bytes from the pty master, passes them
 * to the simulator and writes back each reply chunk after its delay. The slots share one simulator
 * and one connection, and Qt Test runs them in declaration order, so exceptions relies on register
 * 41 holding the 0x0203 left by registers.
 */
#include "fixtures/mbsimdevice.h"

#include <modbus.h>

#include <QAtomicInt>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Puts the simulated slave on the master side of a pty pair.
class PtySlave : public QThread {
public:
    // Neither the simulator nor the descriptor is owned, and cleanupTestCase closes the descriptor
    // only after this thread has ended.
    PtySlave(MbSimDevice *sim, int fd) : m_sim(sim), m_fd(fd) {}
    QAtomicInt stop;

protected:
    void run() override
    {
        while (!stop.loadAcquire()) {
            pollfd p{m_fd, POLLIN, 0};
            // The 20 ms poll timeout makes the loop check the stop flag at least that often while
            // no bytes arrive.
            if (poll(&p, 1, 20) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                continue;
            // One request can yield several chunks, for example a reply split in parts, and each
            // chunk is written after its own delay.
            for (const MbSimDevice::Chunk &c : m_sim->receive(QByteArray(buf, int(n)))) {
                QThread::msleep(c.delayMs);
                // A failed write ends the thread.
                if (::write(m_fd, c.bytes.constData(), size_t(c.bytes.size())) < 0)
                    return;
            }
        }
    }

private:
    MbSimDevice *m_sim;
    int m_fd;
};

} // namespace

// The simulated slave against an independent Modbus master (libmodbus) over
// a pty: its frames, CRC, exceptions and the unlock rule as a real master
// sees them.
class TestModbusQueryLibmodbus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void registers();
    void coils();
    void exceptions();

private:
    // Uses the same number as the slave id given to modbus_set_slave.
    MbSimDevice m_sim{5};
    int m_master = -1;
    PtySlave *m_slave = nullptr;
    modbus_t *m_ctx = nullptr;
};

void TestModbusQueryLibmodbus::initTestCase()
{
    // The last value is the word that registers and coils write to register 0 before each write.
    m_sim.setProfile(210, 10, 12, 0x1234);
    m_sim.setHoldingRange(40, {1040, 1041, 1042});
    m_sim.setCoil(9, true);
    m_sim.setCoil(10, false);
    m_sim.setCoil(11, true);
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(m_master >= 0);
    QVERIFY(grantpt(m_master) == 0 && unlockpt(m_master) == 0);
    // libmodbus opens the slave side by this name, while PtySlave serves the master side.
    const QByteArray slaveName = ptsname(m_master);
    m_slave = new PtySlave(&m_sim, m_master);
    m_slave->start();
    m_ctx = modbus_new_rtu(slaveName.constData(), 19200, 'N', 8, 1);
    QVERIFY(m_ctx);
    QCOMPARE(modbus_set_slave(m_ctx, 5), 0);
    QCOMPARE(modbus_connect(m_ctx), 0);
    // Sets a two-second timeout for each reply.
    modbus_set_response_timeout(m_ctx, 2, 0);
}

void TestModbusQueryLibmodbus::cleanupTestCase()
{
    if (m_ctx) {
        modbus_close(m_ctx);
        modbus_free(m_ctx);
    }
    if (m_slave) {
        // The context is closed first, then the thread is stopped and joined before the descriptor
        // it polls is closed.
        m_slave->stop.storeRelease(1);
        m_slave->wait();
        delete m_slave;
    }
    if (m_master >= 0)
        ::close(m_master);
}

void TestModbusQueryLibmodbus::registers()
{
    uint16_t r[3] = {};
    QCOMPARE(modbus_read_registers(m_ctx, 40, 3, r), 3);
    QCOMPARE(r[0], uint16_t(1040));
    QCOMPARE(r[2], uint16_t(1042));
    // Each write needs the unlock word first.
    QCOMPARE(modbus_write_register(m_ctx, 0, 0x1234), 1);
    QCOMPARE(modbus_write_register(m_ctx, 41, 7), 1);
    QCOMPARE(m_sim.holding(41), quint16(7));
    // The nonzero high bytes check that both bytes of each word survive the round trip.
    const uint16_t two[2] = {0xFF01, 0x0203};
    QCOMPARE(modbus_write_register(m_ctx, 0, 0x1234), 1);
    QCOMPARE(modbus_write_registers(m_ctx, 40, 2, two), 2);
    QCOMPARE(m_sim.holding(40), quint16(0xFF01));
    QCOMPARE(m_sim.holding(41), quint16(0x0203));
}

void TestModbusQueryLibmodbus::coils()
{
    uint8_t bits[3] = {};
    QCOMPARE(modbus_read_bits(m_ctx, 9, 3, bits), 3);
    QCOMPARE(int(bits[0]), 1);
    QCOMPARE(int(bits[1]), 0);
    QCOMPARE(int(bits[2]), 1);
    QCOMPARE(modbus_write_register(m_ctx, 0, 0x1234), 1);
    QCOMPARE(modbus_write_bit(m_ctx, 10, 1), 1);
    QVERIFY(m_sim.coil(10));
}

void TestModbusQueryLibmodbus::exceptions()
{
    uint16_t r = 0;
    // No unlock: the write is refused with the device-failure exception.
    QCOMPARE(modbus_write_register(m_ctx, 41, 9), -1);
    // libmodbus reports the slave-device-failure exception as EMBXSFAIL, and the register keeps
    // the value from registers.
    QCOMPARE(errno, int(EMBXSFAIL));
    QCOMPARE(m_sim.holding(41), quint16(0x0203));
    // A register outside the image.
    QCOMPARE(modbus_read_registers(m_ctx, 5000, 1, &r), -1);
    // The illegal-data-address exception comes back as EMBXILADD.
    QCOMPARE(errno, int(EMBXILADD));
}

QTEST_GUILESS_MAIN(TestModbusQueryLibmodbus)
#include "tst_modbusquery_libmodbus.moc"
