/*
 * Runs one parameter tab's exchange with the device. The boxes in m_boxes copy values into and out
 * of the record m_params, and exchange() syncs that record with the device while passing
 * m_lastSynced, the values last exchanged. After each successful exchange m_lastSynced is replaced
 * by a fresh clone of the record, so apply() works only once a read has set it. Failures are
 * reported in a warning box that names the tab through caption(). While hidden, the tab reports no
 * size to its layout.
 */
#include "tavroplus/pages/baseparamwidget.h"

#include "tavroplus/pages/basegb.h"

#include "tavrocommon/device/paramsgroup.h"
#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/device/relay10.h"

#include "guiTools/modalboxes.h"
#include "guiTools/smallclasses.h"

BaseParamWidget::BaseParamWidget(QDevice *device, int loopNo, QWidget *parent)
    : QWidget(parent), m_device(device), m_loopNo(loopNo)
{
}

BaseParamWidget::~BaseParamWidget()
{
    // The widget owns both records. Deleting null does nothing, so a tab that was never read is
    // destroyed without trouble.
    delete m_params;
    delete m_lastSynced;
}

void BaseParamWidget::setModified()
{
    emit modified(true);
}

QString BaseParamWidget::caption(bool forMessage) const
{
    // A relay record gets a fixed caption, whatever the loop.
    if (dynamic_cast<relay10::Relay *>(m_params))
        return QStringLiteral("реле");
    const DevInfo info = m_device->info();
    QString pattern;
    // Outside messages the caption is only the circuit name. In messages, a single-circuit Tavro
    // 110 or Mirel also shows the loop number: loop 0 gives "контура 1 (name)".
    if (!forMessage)
        pattern = QStringLiteral("%1");
    else if ((info.isTavro(110) || info.isMirel()) && info.loops().circuitCount() == 1)
        pattern = QStringLiteral("контура %0 (%1)");
    else
        pattern = QStringLiteral("контура \"%1\"");
    // replace() is used rather than arg(), so %0 is filled only where the chosen pattern has it,
    // and the circuit name always goes into %1.
    pattern.replace(QLatin1String("%0"), QString::number(m_loopNo + 1));
    return pattern.replace(QLatin1String("%1"), circuitName(info.loops().circuitType(m_loopNo), false));
}

bool BaseParamWidget::exchange(int write)
{
    WaitCursor wait;
    const bool ok = m_params->sync(m_device, write, m_loopNo, m_lastSynced, nullptr);
    // The busy cursor is released before any warning box can appear.
    wait.release();
    if (ok) {
        // The snapshot is replaced only on success, so after a failed write the next write is
        // still measured against the last confirmed values.
        delete m_lastSynced;
        m_lastSynced = m_params->clone();
        return true;
    }
    QString text = QStringLiteral("Не удалось %1 параметры %2: сбой связи при запросе к устройству \"%3\"")
                       .arg(write ? QStringLiteral("сохранить") : QStringLiteral("прочесть"), caption(true),
                            m_device->name());
    if (write && m_params->m_partlyDone)
        text += QStringLiteral("\r\n\r\nВНИМАНИЕ! Изменения сохранены лишь частично. Для исключения возможности "
                               "некорректной работы устройства (такое маловероятно, но возможно) рекомендуем вам "
                               "попытаться завершить операцию (т.е. повторно нажмите «Применить»).");
    if (m_device->connectStatus() != QDevice::Disconnecting)
        ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"), text);
    return false;
}

bool BaseParamWidget::apply()
{
    if (!m_lastSynced)
        return false;
    for (BaseGB *box : qAsConst(m_boxes)) {
        if (!box->applyTo(m_params))
            return false;
    }
    return exchange(1);
}

bool BaseParamWidget::reload()
{
    if (!exchange(0))
        return false;
    for (BaseGB *box : qAsConst(m_boxes))
        box->loadFrom(m_params);
    return true;
}

bool BaseParamWidget::reset()
{
    m_params->reset(m_device->info().loops().circuitType(m_loopNo));
    for (BaseGB *box : qAsConst(m_boxes))
        box->loadFrom(m_params);
    return true;
}

bool BaseParamWidget::saveToXml(QXmlStreamWriter *xml)
{
    if (m_params->sync(m_device, 1, m_loopNo, nullptr, xml))
        return true;
    ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"),
                        QStringLiteral("Не удалось сохранить в XML-файл параметры %1").arg(caption(true)));
    return false;
}

void BaseParamWidget::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    // A hidden tab would still be asked for its size by the tab stack.
    setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                  shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    updateGeometry();
}

QSize BaseParamWidget::sizeHint() const
{
    return m_shown ? QWidget::sizeHint() : QSize(0, 0);
}

QSize BaseParamWidget::minimumSizeHint() const
{
    return m_shown ? QWidget::minimumSizeHint() : QSize(0, 0);
}

int BaseParamWidget::heightForWidth(int width) const
{
    return m_shown ? QWidget::heightForWidth(width) : 0;
}
