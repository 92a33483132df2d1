// Serial-port library on POSIX termios. One object drives one serial device
// (any tty path: /dev/ttyS0, /dev/ttyUSB0, a pty). The descriptor is
// non-blocking; reads go through a small buffer so that the byte-wise read
// of the contract costs no system call per byte; writes are bounded in time
// so that a stuck line fails the write instead of hanging the caller.

#include "seriloport.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#define SERILO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool speedCode(int rate, speed_t *code)
{
    static const struct { int rate; speed_t code; } table[] = {
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200},
        {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400},
        {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
        {500000, B500000}, {576000, B576000}, {921600, B921600}, {1000000, B1000000},
    };
    for (const auto &e : table) {
        if (e.rate == rate) {
            *code = e.code;
            return true;
        }
    }
    return false;
}

class TermiosPort final : public SeriloPort {
public:
    explicit TermiosPort(const char *logPath) : m_logPath(logPath ? logPath : "") {}

    bool open() override
    {
        if (m_fd >= 0)
            return true;
        if (m_name.empty()) {
            m_error = "no port name";
            return false;
        }
        const int fd = ::open(m_name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            m_error = std::string("cannot open ") + m_name + ": " + std::strerror(errno);
            return false;
        }
        termios t;
        if (!isatty(fd) || tcgetattr(fd, &t) != 0) {
            m_error = m_name + " is not a serial device";
            ::close(fd);
            return false;
        }
        // Raw line, receiver on, modem control lines ignored; the framing
        // stays as it was until setup().
        cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= ~CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (tcsetattr(fd, TCSANOW, &t) != 0) {
            m_error = std::string("cannot configure ") + m_name + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        // A fresh start: nothing left over, and output running even when a
        // stray XOFF stopped it before.
        tcflush(fd, TCIOFLUSH);
        tcflow(fd, TCOON);
        m_fd = fd;
        m_rate = 9600;
        m_head = m_tail = 0;
        m_error.clear();
        return true;
    }

    void setPortName(const char *name) override { m_name = name ? name : ""; }
    const char *portName() const override { return m_name.c_str(); }

    bool setup(int rate, int dataBits, int stopBits, int parity) override
    {
        if (m_fd < 0) {
            m_error = "port is not open";
            return false;
        }
        speed_t speed;
        if (!speedCode(rate, &speed)) {
            m_error = "unsupported speed";
            return false;
        }
        tcflag_t size;
        switch (dataBits) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: m_error = "unsupported data bits"; return false;
        }
        if (stopBits != 0 && stopBits != 2) {
            // One and a half stop bits has no termios equivalent.
            m_error = "unsupported stop bits";
            return false;
        }
        tcflag_t par;
        switch (parity) {
        case 0: par = 0; break;
        case 1: par = PARENB | PARODD; break;
        case 2: par = PARENB; break;
        case 3: par = PARENB | PARODD | CMSPAR; break;
        case 4: par = PARENB | CMSPAR; break;
        default: m_error = "unsupported parity"; return false;
        }
        termios t;
        if (tcgetattr(m_fd, &t) != 0) {
            m_error = std::strerror(errno);
            return false;
        }
        t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
        t.c_cflag |= size | par | (stopBits == 2 ? CSTOPB : 0);
        t.c_iflag &= ~(INPCK | ISTRIP);
        if (par)
            t.c_iflag |= INPCK;
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        if (tcsetattr(m_fd, TCSANOW, &t) != 0) {
            m_error = std::strerror(errno);
            return false;
        }
        m_rate = rate;
        return true;
    }

    const char *lastError() const override { return m_error.c_str(); }
    bool isOpen() const override { return m_fd >= 0; }

    void close() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_head = m_tail = 0;
    }

    int bytesWaiting() override
    {
        fill();
        return int(m_tail - m_head);
    }

    int write(const char *bytes, int count) override
    {
        if (m_fd < 0 || !bytes || count <= 0)
            return 0;
        // Allow the wire time of the frame at the current speed (11 bits a
        // character) plus one second for the driver and the line.
        const auto limit = std::chrono::steady_clock::now()
            + std::chrono::milliseconds(1000 + 11000LL * count / (m_rate > 0 ? m_rate : 9600));
        int sent = 0;
        while (sent < count) {
            const ssize_t n = ::write(m_fd, bytes + sent, size_t(count - sent));
            if (n > 0) {
                sent += int(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                m_error = std::strerror(errno);
                break;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                limit - std::chrono::steady_clock::now()).count();
            if (left <= 0) {
                m_error = "write timed out";
                break;
            }
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, int(left));
        }
        return sent;
    }

    void purge() override
    {
        if (m_fd >= 0)
            tcflush(m_fd, TCIOFLUSH);
        m_head = m_tail = 0;
    }

    bool read(char *byte) override
    {
        if (m_head == m_tail)
            fill();
        if (m_head == m_tail || !byte)
            return false;
        *byte = m_buf[m_head++];
        return true;
    }

    void release() override
    {
        close();
        delete this;
    }

    int waitReadable(int ms) override
    {
        if (m_fd < 0)
            return -1;
        if (m_head != m_tail)
            return 1;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
        for (;;) {
            // Whole milliseconds, rounded up: a wait never ends early and
            // then spins through the last fraction of a millisecond.
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                limit - std::chrono::steady_clock::now()).count();
            const long long left = ns > 0 ? (ns + 999999) / 1000000 : 0;
            pollfd p{m_fd, POLLIN, 0};
            const int r = ::poll(&p, 1, int(left));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0) {
                m_error = std::strerror(errno);
                return -1;
            }
            if (r == 0)
                return 0;
            if (p.revents & POLLIN) {
                fill();
                if (m_head != m_tail)
                    return 1;
            }
            if ((p.revents & POLLIN) && !(p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
                // Readable but nothing came (a race with another reader):
                // wait out the rest.
                if (left <= 0)
                    return 0;
                continue;
            }
            // Hung up or failed without data: waiting again would return at
            // once and spin.
            m_error = (p.revents & POLLHUP) ? "line hung up" : "line error";
            return -1;
        }
    }

private:
    void fill()
    {
        if (m_fd < 0 || m_head != m_tail)
            return;
        m_head = m_tail = 0;
        for (;;) {
            const ssize_t n = ::read(m_fd, m_buf, sizeof m_buf);
            if (n > 0)
                m_tail = size_t(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                m_error = std::strerror(errno);
            return;
        }
    }

    std::string m_logPath;
    std::string m_name;
    std::string m_error;
    int m_fd = -1;
    int m_rate = 9600;
    char m_buf[4096];
    size_t m_head = 0;
    size_t m_tail = 0;
};

} // namespace

SERILO_EXPORT int version()
{
#ifdef SERILO_TEST_VERSION
    // A build for the tests that reports an older contract.
    return SERILO_TEST_VERSION;
#else
    return SERILO_VERSION;
#endif
}

SERILO_EXPORT int createPort(const char *logPath, int flags, SeriloPort **port)
{
    (void)flags;
    if (!port)
        return 0;
    *port = new (std::nothrow) TermiosPort(logPath);
    return *port ? 1 : 0;
}
