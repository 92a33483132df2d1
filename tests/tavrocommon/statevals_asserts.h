#ifndef TESTS_STATEVALS_ASSERTS_H
#define TESTS_STATEVALS_ASSERTS_H

#include "genTools/errorhandler.h"

#include <QDir>
#include <QStringList>

// Records the assertion reports of the code under test (their condition text)
// instead of showing them.
class AssertRecorder {
public:
    static QStringList &reports()
    {
        static QStringList list;
        return list;
    }
    static void install()
    {
        // The reports also go to the application log; keep it out of the way.
        geh::ErrorHandler::instance()->setLogFileName(QDir::temp().filePath(QStringLiteral("tavro_tests_app.log")));
        geh::ErrorHandler::instance()->setPrinter(new geh::QCustomMessagePrinter(&print, nullptr), false);
    }
    // The condition texts reported since the last call.
    static QStringList take()
    {
        QStringList l = reports();
        reports().clear();
        return l;
    }

private:
    static void print(void *, const QString &, const QString &text, const QString &, int type)
    {
        if (type == geh::ASSERT)
            reports().append(text.section(QStringLiteral("\r\n"), 1));
    }
};

#endif
