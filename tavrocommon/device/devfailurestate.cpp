/*
 * Keeps a device's current failure code and the one the user last saw, and sums them up as a level
 * that icon() shows. setCurrent takes a new code with its log header, setReaded takes another
 * state's current code as the seen one, and both recompute the level: NoFailure without errors,
 * Acknowledged when nothing is unread against the seen code, Unacknowledged otherwise,
 * Undetermined before any code arrives.
 */
#include "tavrocommon/device/devfailurestate.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/device/failurelists.h"

DevFailureState::DevFailureState()
    : m_level(Undetermined)
{
}

void DevFailureState::setCurrent(const FailureCode &code, const LogMetaData &header)
{
    // A repeat of the same code changes nothing, not even the stored header.
    if (m_current.isInitialized() && m_current->sameFailureCode(code))
        return;
    m_header = header;
    m_current = code;
    updateLevel();
}

void DevFailureState::setReaded(const DevFailureState &shown)
{
    if (shown.m_current.isInitialized()) {
        m_shown = *shown.m_current;
        if (m_current.isInitialized())
            updateLevel();
        else
            m_level = Undetermined;
    } else if (m_shown.isInitialized()) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("!m_shown"));
    }
}

void DevFailureState::updateLevel()
{
    const FailureCode &current = *m_current;
    if (!current.hasAnyError()) {
        m_level = NoFailure;
        return;
    }
    if (m_shown.isInitialized() && !current.hasUnreadError(*m_shown))
        m_level = Acknowledged;
    else
        m_level = Unacknowledged;
}

QString DevFailureState::errors() const
{
    if (!m_current.isInitialized()) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("m_current"));
        return QString();
    }
    return errorsText(*m_current, m_header, false);
}

QIcon DevFailureState::icon() const
{
    switch (m_level) {
    case Undetermined:
    case NoFailure:
        return QIcon();
    case Unacknowledged:
    case Acknowledged:
        return QIcon(QStringLiteral(":/alert.png"));
    default:
        GEH_ASSERT(0);
        return QIcon();
    }
}
