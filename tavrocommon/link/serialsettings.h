#ifndef TAVROCOMMON_SERIALSETTINGS_H
#define TAVROCOMMON_SERIALSETTINGS_H

#include <QMetaType>
#include <QString>

class QDataStream;
class QSettings;

// Framing of a serial line in the codes of the Win32 serial interface, which
// is the form stored in files: parity 0 none, 1 odd, 2 even, 3 mark,
// 4 space; stop bits 0 one, 1 one and a half, 2 two. All four fields -1
// means "not set".
class SerialSettings {
public:
    qint32 rate = -1;
    qint32 dataBits = -1;
    qint32 parity = -1;
    qint32 stopBits = -1;

    SerialSettings() = default;
    SerialSettings(qint32 rate, qint32 dataBits, qint32 parity, qint32 stopBits);

    // 9600 baud, 8 data bits, no parity, one stop bit.
    static SerialSettings defaults();
    // The given speed, 8 data bits, no parity, two stop bits.
    static SerialSettings withRate(qint32 rate);

    bool isValid() const { return !(rate == -1 && dataBits == -1 && parity == -1 && stopBits == -1); }
    // "9600;n;8;1", or "#Invalid Settings#" when not set.
    QString text() const;

    // The keys "Local/Rate", "Local/Databits", "Local/Parity", "Local/StopBits".
    bool load(QSettings &settings);
    bool save(QSettings &settings) const;

    bool operator==(const SerialSettings &o) const
    {
        return rate == o.rate && dataBits == o.dataBits && parity == o.parity && stopBits == o.stopBits;
    }
    bool operator!=(const SerialSettings &o) const { return !(*this == o); }
};

// Four qint32 in the order rate, data bits, parity, stop bits.
QDataStream &operator<<(QDataStream &s, const SerialSettings &v);
QDataStream &operator>>(QDataStream &s, SerialSettings &v);

Q_DECLARE_METATYPE(SerialSettings)

#endif
