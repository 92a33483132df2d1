/*
 * Offers three exclusive commands for the drive and reports which one is chosen. update shows the
 * command buttons and the note only when the snapshot's mode switch equals ControlMode. In any
 * other mode it shows only the hint that control needs that mode. selectedCommand turns the
 * checked button into a drivecmd code for the caller to use.
 */
#include "tavroplus/pages/mirel25controlbox.h"

#include "tavroplus/pages/wrapradiobutton.h"

#include "tavrocommon/statelog/pgstatemirel25.h"
#include "tavrocommon/statelog/statesnapshot.h"

#include <QLabel>
#include <QVBoxLayout>

Mirel25ControlBox::Mirel25ControlBox(QWidget *parent) : QGroupBox(QStringLiteral("Управление"), parent)
{
    auto *layout = new QVBoxLayout(this);
    // The three buttons share this parent, so Qt keeps at most one of them checked.
    m_open = new WrapRadioButton(QStringLiteral("ОТКРЫТЬ (открыть и удерживать клапан в открытом состоянии)"), this);
    m_stop = new WrapRadioButton(QStringLiteral("ОСТАНОВИТЬ (остановить ЭИМ)"), this);
    m_close = new WrapRadioButton(QStringLiteral("ЗАКРЫТЬ (закрыть и удерживать клапан в закрытом состоянии)"), this);
    m_hint = new QLabel(QStringLiteral("Управление доступно только в режиме №8"), this);
    m_note = new QLabel(QStringLiteral("* Для клапанов, закрытие которых происходит при выдвинутом положении штока, "
                                       "команда «Открыть» закрывает клапан, а команда «Закрыть» его открывает. Это же "
                                       "относится и к состоянию ЭИМ (открыт, закрыт, открывается, закрывается)"),
                        this);
    // The box shares its row with the other boxes of the page: its texts
    // wrap rather than widen the page.
    m_hint->setWordWrap(true);
    m_note->setWordWrap(true);
    layout->addWidget(m_open);
    layout->addWidget(m_stop);
    layout->addWidget(m_close);
    layout->addWidget(m_hint);
    layout->addWidget(m_note);
}

void Mirel25ControlBox::update(const StateSnapshot &s)
{
    // In any other mode the commands are hidden, but a button that was checked before stays
    // checked.
    const bool control = s.point.modeSwitch == ControlMode;
    m_open->setVisible(control);
    m_stop->setVisible(control);
    m_close->setVisible(control);
    m_note->setVisible(control);
    m_hint->setVisible(!control);
}

quint16 Mirel25ControlBox::selectedCommand() const
{
    // The checks run in the order open, stop, close. None is returned when no button is checked,
    // which is also the state right after construction.
    if (m_open->isChecked())
        return drivecmd::Open;
    if (m_stop->isChecked())
        return drivecmd::Stop;
    if (m_close->isChecked())
        return drivecmd::Close;
    return drivecmd::None;
}
