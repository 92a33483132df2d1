/*
 * Builds one reference choice box per device attribute type, each preset to the row's present
 * code. On OK it collects the chosen codes and saves them for the row.
 */
#include "tavrogroup/attributesdlg.h"

#include "tavrogroup/tdevice.h"

#include "guiTools/modalboxes.h"
#include "guiTools/smallclasses.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

AttributesDlg::AttributesDlg(const tDevice *row) : QBaseDialog(nullptr), m_row(row)
{
    auto *group = new QGroupBox(QStringLiteral("Атрибуты"), this);
    auto *form = new QFormLayout(group);
    for (int i = 0; i < tDevice::attributesCount(); ++i) {
        const AttributeType t = tDevice::attribute(i);
        auto *combo = new QRefComboBox(t.code, group, true, QStringLiteral("-- НЕТ --"));
        combo->removeCompleter();
        // Without a row, every box starts at code 0.
        combo->setCurrentCode(row ? row->attributeCode(t) : tRefCode(0));
        // A code the box does not list leaves it with no current item, so the first entry is
        // chosen instead.
        if (combo->currentIndex() < 0)
            combo->setCurrentIndex(0);
        m_combos << combo;
        form->addRow(t.name + QLatin1Char(':'), combo);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(addOkCancelButtons());
    setWindowTitle(QStringLiteral("Изменить"));
}

void AttributesDlg::onOk()
{
    AttributeValues values;
    for (QRefComboBox *combo : qAsConst(m_combos)) {
        const tRefCode code = combo->currentCode();
        // Only positive codes are stored, keyed by the box's reference type, so a box left on a
        // non-positive code drops that attribute from the saved set.
        if (code.toInt() > 0)
            values.insert(qint16(combo->refType()), code);
    }
    // Without a row nothing is saved, and the warning is shown just as for a failed save.
    if (m_row && tDevice::saveAttributes(m_row->id(), values)) {
        accept();
        return;
    }
    ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"), QStringLiteral("Не удалось сохранить изменения"));
}
