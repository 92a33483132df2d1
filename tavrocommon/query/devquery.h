#ifndef TAVROCOMMON_DEVQUERY_H
#define TAVROCOMMON_DEVQUERY_H

#include "tavrocommon/query/querykind.h"

#include <QString>

class BaseQuery;
class QDevice;
class QXmlStreamWriter;

// The one holder through which every caller exchanges data with a device:
// picks the query class by the device's protocol (or the XML write query
// when a writer is given), owns it, runs it and tells whether it succeeded.
// Made on the caller's stack for one exchange; bind through query().
class DevQuery {
public:
    DevQuery(QDevice *device, QueryKind kind, const QString &title, bool *exchanged = nullptr,
             QXmlStreamWriter *xml = nullptr);
    ~DevQuery();

    BaseQuery *query() const { return m_query; }
    BaseQuery *operator->() const { return m_query; }

    // Runs the query; true exactly when it is done. Without a query (no
    // protocol) nothing runs and the result is false.
    bool exec(bool processEvents = true);

    // The other protocol queries register their makers here when they are
    // linked in, so that this factory does not depend on them.
    typedef BaseQuery *(*Maker)(QDevice *device, QueryKind kind, const QString &title);
    typedef BaseQuery *(*XmlMaker)(QDevice *device, QueryKind kind, QXmlStreamWriter *xml);
    static void setOrvexMaker(Maker m);
    static void setXmlMaker(XmlMaker m);

private:
    Q_DISABLE_COPY(DevQuery)
    BaseQuery *m_query;
};

#endif
