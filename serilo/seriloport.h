#ifndef SERILO_SERILOPORT_H
#define SERILO_SERILOPORT_H

// Calling contract of the run-time loaded serial-port library.
//
// The library exports two plain functions:
//   int version();                     // 4 for this contract
//   int createPort(const char *logPath, int flags, SeriloPort **port);
// createPort() makes a closed port object and stores it in *port (null when
// it cannot). The program uses the object only through its table of virtual
// operations, by position, so the order below is part of the contract and
// must never change: no virtual destructor (release() destroys the object),
// no operation inserted before another.
//
// Version 3 ended the table with release(); version 4 added waitReadable()
// after it. A program that finds a version-3 library does without it.
//
// Codes of setup(): parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits
// 0 one, 1 one and a half, 2 two.
class SeriloPort {
public:
    virtual bool open() = 0;                                    // 0
    virtual void setPortName(const char *name) = 0;             // 1
    virtual const char *portName() const = 0;                   // 2
    virtual bool setup(int rate, int dataBits, int stopBits, int parity) = 0; // 3
    virtual const char *lastError() const = 0;                  // 4
    virtual bool isOpen() const = 0;                            // 5
    virtual void close() = 0;                                   // 6
    virtual int bytesWaiting() = 0;                             // 7
    virtual int write(const char *bytes, int count) = 0;        // 8
    virtual void purge() = 0;                                   // 9
    virtual bool read(char *byte) = 0;                          // 10
    virtual void release() = 0;                                 // 11
    // Blocks up to ms milliseconds until read() has a byte: 1 when it has,
    // 0 when the time ran out, -1 when the line cannot be waited on (not
    // open, hung up, failed); the caller then must not wait on it again
    // at once.
    virtual int waitReadable(int ms) = 0;                       // 12, version 4

protected:
    ~SeriloPort() = default;
};

extern "C" {
typedef int (*SeriloVersionFn)();
typedef int (*SeriloCreatePortFn)(const char *logPath, int flags, SeriloPort **port);
}

#define SERILO_VERSION 4
// The oldest library version the program still loads.
#define SERILO_VERSION_MIN 3
// The first version with waitReadable().
#define SERILO_VERSION_WAIT 4

#endif
