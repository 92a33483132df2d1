#ifndef TAVROCOMMON_SMARTDATASTREAM_H
#define TAVROCOMMON_SMARTDATASTREAM_H

#include <QDataStream>
#include <QString>

// Data stream of the program's data files. It knows which file it carries
// (its kind) and, once read, the file's version, so that records shared by
// several files can tell which of their fields are present.
//
// The stream version is pinned to Qt 5.5 (big-endian, 64-bit doubles, the
// date-time form of that version): files stay byte-compatible with those
// that earlier builds wrote, whatever Qt this one is built against.
class SmartDataStream : public QDataStream {
public:
    enum Kind { NoKind = 0, ArchiveFile = 1, DeviceListFile = 2 };

    explicit SmartDataStream(QIODevice *device, int kind = NoKind);
    SmartDataStream(QByteArray *bytes, QIODevice::OpenMode mode, int kind = NoKind);
    SmartDataStream(const QByteArray &bytes, int kind = NoKind);
    ~SmartDataStream();
    SmartDataStream(const SmartDataStream &) = delete;
    SmartDataStream &operator=(const SmartDataStream &) = delete;

    // The SmartDataStream behind a plain data stream reference, or null.
    // QDataStream has no virtual functions, so stream operators that take a
    // QDataStream& find out through this whether they read a versioned file.
    static const SmartDataStream *from(const QDataStream &s);

    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    // The file version read by readVersion_int32 (named apart from
    // QDataStream::version, which is the stream format version).
    int fileVersion() const { return m_version; }
    void setFileVersion(int version) { m_version = version; }

    // Reads the qint32 file version. A version above maxVersion (compared as
    // unsigned; maxVersion 0xFFFFFFFF means no limit) sets and shows the last
    // error with the message, or with the newer-program text when the message
    // is empty, and gives false.
    bool readVersion_int32(unsigned maxVersion, QString message = QString());
    // This stream is of that kind and its file version is newer than version.
    bool isKindNewerThan(int kind, unsigned version) const;

    static const int StreamVersion = QDataStream::Qt_5_5;

private:
    void registerStream();

    int m_kind = NoKind;
    int m_version = 0;
};

#endif
