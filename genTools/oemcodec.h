#ifndef GENTOOLS_OEMCODEC_H
#define GENTOOLS_OEMCODEC_H

#include <QByteArray>
#include <QList>
#include <QTextCodec>

// The OEM console code page 866 and its conversion to and from Windows-1251.
// The console of this platform takes UTF-8 (see textencoding.h); these tables
// and the codec serve whatever still needs the OEM form.
namespace oem {

// Windows-1251 byte to code page 866; bytes below 0x80 are unchanged.
uchar w2d(uchar c);
// Code page 866 byte to Windows-1251; bytes below 0x80 are unchanged.
uchar d2w(uchar c);
QByteArray winToOem(QByteArray bytes);
QByteArray oemToWin(QByteArray bytes);

} // namespace oem

// Text codec for code page 866, known to Qt under the alias "OEM".
class COEMCodec : public QTextCodec {
public:
    // The process-wide instance, created (and so registered with Qt) on first use.
    static COEMCodec *instance();

    QByteArray name() const override;
    QList<QByteArray> aliases() const override;
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;

private:
    COEMCodec() = default;
    ~COEMCodec() override = default;
};

#endif
