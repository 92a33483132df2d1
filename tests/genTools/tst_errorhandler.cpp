#include "genTools/errorhandler.h"

#include <QtTest>

class TestErrorHandler : public QObject {
    Q_OBJECT
private slots:
    void lastErrorRoundTrip()
    {
        geh::ErrorHandler *h = geh::ErrorHandler::instance();
        QVERIFY(!h->hasLastError());
        GEH_SET_LAST_ERROR(QStringLiteral("text"), QStringLiteral("details"));
        QVERIFY(h->hasLastError());
        GEH_SHOW_LAST_ERROR();
        QVERIFY(!h->hasLastError());
    }
};

QTEST_GUILESS_MAIN(TestErrorHandler)
#include "tst_errorhandler.moc"
