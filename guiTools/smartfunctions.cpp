/*
 * Builds a one-action tool bar and two modal pickers that show a list of names and map the chosen
 * name back to a reference code or a record id. Both pickers pass the names to
 * ModalBoxes::getItem, preselect index 0 only when exactly one name is offered, and return false
 * when the dialog is left without a choice. A chosen name that maps to nothing valid is reported
 * through GEH_CHECK, which also yields the false result.
 */
#include "guiTools/smartfunctions.h"

#include "genTools/errorhandler.h"
#include "guiTools/modalboxes.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>

#include <algorithm>

QToolBar *createToolBar(QWidget *parent, const QString &iconFile, const QString &text, const char *slot,
                        QAction **action, int iconSize)
{
    QToolBar *tb = new QToolBar(parent);
    tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tb->setIconSize(QSize(iconSize, iconSize));
    QAction *a = tb->addAction(QIcon(iconFile), text);
    if (slot)
        QObject::connect(a, SIGNAL(triggered()), parent, slot);
    // widgetForAction may give no widget, and then the enabled state is left as it is.
    if (QWidget *button = tb->widgetForAction(a))
        button->setEnabled(slot != nullptr);
    if (action)
        *action = a;
    return tb;
}

bool getRefValue(const QString &title, const QString &label, qint16 refType, tRefCode current, tRefCode &refCode)
{
    const QList<tRefCode> codes = tRefCode::codes(refType, true, 0);
    QStringList names;
    for (const tRefCode &c : codes) {
        // The current code is left out, so the picker cannot return the value already set.
        if (c != current)
            names.append(c.name(refType, true));
    }
    QString chosen;
    if (!ModalBoxes::getItem(nullptr, title, label, names, names.size() == 1 ? 0 : -1, &chosen))
        return false;
    // The name is looked up again without case, so the code is found from its display name alone.
    refCode = tRefCode::codeByName(refType, chosen, false, Qt::CaseInsensitive);
    return GEH_CHECK(tRefCode::isValidCode(refType, refCode.code()));
}

namespace {
// Deletes the fetched records whichever way the picker leaves.
struct RecListHolder {
    tBaseRecList list;
    ~RecListHolder() { clearRecList(list); }
};
} // namespace

bool getBaseRecValue(const QString &title, const QString &label, tBaseRecFilter &loader, QVariant &id,
                     const QString &emptyText, const QSet<IdKey> &excluded)
{
    // The holder frees the fetched records on every return below, including the early failures.
    RecListHolder fetched;
    if (!loader.getList(fetched.list))
        return false;

    // The records on offer, in loader order.
    QVector<const tBaseRec *> offered;
    QStringList names;
    for (const tBaseRec *rec : qAsConst(fetched.list)) {
        if (excluded.contains(IdKey(rec->id())))
            continue;
        offered.append(rec);
        names.append(rec->comboName());
    }
    if (names.isEmpty()) {
        ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"),
                            emptyText.isEmpty() ? QStringLiteral("Нет элементов для выбора") : emptyText);
        return false;
    }
    // Only the names are sorted; offered keeps loader order, so the chosen record is found by
    // name, not by row index.
    std::sort(names.begin(), names.end());

    QString chosen;
    if (!ModalBoxes::getItem(nullptr, title, label, names, names.size() == 1 ? 0 : -1, &chosen))
        return false;

    // The first record on offer with that name; an excluded record of the
    // same name is never the answer.
    id = QVariant();
    for (const tBaseRec *rec : qAsConst(offered)) {
        if (rec->comboName() == chosen) {
            id = rec->id();
            break;
        }
    }
    // When no offered record matched, id stays invalid and GEH_CHECK reports it and gives false.
    return GEH_CHECK(id.isValid());
}
