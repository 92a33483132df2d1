#ifndef TAVROCOMMON_XMLWRITEQUERY_H
#define TAVROCOMMON_XMLWRITEQUERY_H

#include "tavrocommon/query/basequery.h"

class AddressEntry;
class AddressKey;
class QXmlStreamWriter;

// The query that writes bound values to a parameter-history file instead of
// exchanging them with the device. Each bind writes one element at once:
//
//   <param id="21" caption="...">150</param>
//
// with the value formatted by the variable's value kind: words and signed
// values as signed decimals, bytes as unsigned decimals, flags as
// "true"/"false", arrays as blank-separated groups of four upper-case hex
// digits. Parameter records open their groups with beginBlock; exec closes
// the last one. No thread is started and the device's port is not touched;
// the document and its outer elements belong to the caller's writer.
class XmlWriteQuery : public BaseQuery {
public:
    XmlWriteQuery(QDevice *device, QueryKind kind, QXmlStreamWriter *writer);

    void exec(bool processEvents) override;
    void bind(int protocol, int paramId, int loop, int model, bool dup, quint16 *word,
              qint16 offset = 0) override;
    void bind(int protocol, int paramId, int loop, int model, bool dup, QVector<quint16> *words,
              int count = -1, qint16 offset = 0) override;
    void beginBlock(const QString &name) override;

    // The registry entry of a bound key, completed with the device's protocol and model.
    const AddressEntry &entryFor(const AddressKey &key) const;
    void writeParam(const AddressKey &key, const QString &text);

    // Value texts by value kind.
    static QString wordText(int dataType, quint16 w);
    static QString vectorText(int dataType, const QVector<quint16> &v);

private:
    void writeElement(int paramId, const QString &caption, const QString &text);

    QXmlStreamWriter *m_writer;
    bool m_isBlockOpened;
};

#endif
