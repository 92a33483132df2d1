/*
 * Writes bound parameter values as XML instead of exchanging them with a device. Each bind writes
 * a param element with the parameter id, the entry's description as caption and the value as text,
 * inside the block element that beginBlock opened. A block stays open until the next beginBlock or
 * exec closes it, so binds belong between beginBlock and exec. The factory function is handed to
 * DevQuery when static data are initialised.
 */
#include "tavrocommon/query/xmlwritequery.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"
#include "tavrocommon/query/addressentry.h"
#include "tavrocommon/query/addressmap.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/device/qdevice.h"

#include <QStringList>
#include <QXmlStreamWriter>

namespace {

BaseQuery *makeXmlWriteQuery(QDevice *device, QueryKind kind, QXmlStreamWriter *writer)
{
    return new XmlWriteQuery(device, kind, writer);
}

// The factory learns of this query when the library is loaded.
const bool registered = (DevQuery::setXmlMaker(&makeXmlWriteQuery), true);

} // namespace

XmlWriteQuery::XmlWriteQuery(QDevice *device, QueryKind kind, QXmlStreamWriter *writer)
    : BaseQuery(device, kind, QString())
    , m_writer(writer)
    , m_isBlockOpened(false)
{
    Q_UNUSED(registered);
}

// Closes the open block, if any, and reports Done; nothing is sent to a device.
void XmlWriteQuery::exec(bool)
{
    if (m_isBlockOpened) {
        m_writer->writeEndElement();
        m_isBlockOpened = false;
    }
    m_result = dev::Done;
}

// Only one block is open at a time: opening one closes the previous one.
void XmlWriteQuery::beginBlock(const QString &name)
{
    if (m_isBlockOpened)
        m_writer->writeEndElement();
    m_writer->writeStartElement(name);
    m_isBlockOpened = true;
}

// The key's own protocol and model are replaced with the device's before the lookup.
const AddressEntry &XmlWriteQuery::entryFor(const AddressKey &key) const
{
    AddressKey k = key;
    k.setProtocol(m_device->protocol());
    k.setModel(m_device->info().model);
    return AddressMap::address(k);
}

// A null word is written as the text of 0; offsets other than 0 fail the assertion.
void XmlWriteQuery::bind(int protocol, int paramId, int loop, int model, bool dup, quint16 *word, qint16 offset)
{
    TraceScope trace("tavrocommon/xmlwritequery", __LINE__, "bind");
    GEH_ASSERT(m_isBlockOpened);
    GEH_ASSERT(offset == 0);
    const AddressEntry &e = entryFor(AddressKey(protocol, paramId, loop, model, dup));
    writeElement(paramId, e.description(), wordText(e.dataType(), word ? *word : 0));
}

void XmlWriteQuery::bind(int protocol, int paramId, int loop, int model, bool dup, QVector<quint16> *v, int count,
                         qint16 offset)
{
    TraceScope trace("tavrocommon/xmlwritequery", __LINE__, "bind");
    GEH_ASSERT(m_isBlockOpened);
    GEH_ASSERT(offset == 0);
    // A count of -1 accepts any length; a null vector gives an empty text.
    if (v)
        GEH_ASSERT(count == -1 || count == v->count());
    const AddressEntry &e = entryFor(AddressKey(protocol, paramId, loop, model, dup));
    writeElement(paramId, e.description(), v ? vectorText(e.dataType(), *v) : QString());
}

void XmlWriteQuery::writeParam(const AddressKey &key, const QString &text)
{
    writeElement(key.paramId(), entryFor(key).description(), text);
}

// Each value becomes one param element with id and caption attributes and the text as its content.
void XmlWriteQuery::writeElement(int paramId, const QString &caption, const QString &text)
{
    m_writer->writeStartElement(QStringLiteral("param"));
    m_writer->writeAttribute(QStringLiteral("id"), QString::number(paramId));
    m_writer->writeAttribute(QStringLiteral("caption"), caption);
    m_writer->writeCharacters(text);
    m_writer->writeEndElement();
}

// Words and signed values print as signed 16-bit numbers (0xFFFE gives -2), bytes as unsigned
// numbers (0x00FE gives 254), and flags as true or false.
QString XmlWriteQuery::wordText(int dataType, quint16 w)
{
    switch (dataType) {
    case AddressEntry::dtWord:
    case AddressEntry::dtSigned:
        return QString::number(qint16(w));
    case AddressEntry::dtByte:
        return QString::number(w);
    case AddressEntry::dtFlag:
        return w ? QStringLiteral("true") : QStringLiteral("false");
    default:
        GEH_ASSERT(0);
        return QString();
    }
}

// Only arrays are printed, each word as four upper-case hex digits: 0x1A and 0xBEEF give "001A
// BEEF". Other types give an empty text.
QString XmlWriteQuery::vectorText(int dataType, const QVector<quint16> &v)
{
    if (dataType != AddressEntry::dtArray)
        return QString();
    QStringList parts;
    parts.reserve(v.size());
    for (quint16 w : v)
        parts.append(QStringLiteral("%1").arg(w, 4, 16, QLatin1Char('0')).toUpper());
    return parts.join(QLatin1Char(' '));
}
