/*
 * Edits the time cells of a weekly schedule with a frameless QTimeEdit in the format h:mm, laid
 * over the cell's rectangle. The editor is filled by parsing the cell's display text. On commit
 * the time goes to the model only through WttModel::setTime, after a warning when its minutes are
 * not a multiple of 30.
 */
#include "tavroplus/pages/timeeditdelegate.h"

#include "tavroplus/pages/wttmodel.h"

#include "guiTools/modalboxes.h"

#include <QTimeEdit>

TimeEditDelegate::TimeEditDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *TimeEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &) const
{
    auto *e = new QTimeEdit(parent);
    e->setFrame(false);
    e->setDisplayFormat(QStringLiteral("h:mm"));
    return e;
}

void TimeEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *e = static_cast<QTimeEdit *>(editor);
    e->setTime(QTime::fromString(index.data(Qt::DisplayRole).toString(), QStringLiteral("h:mm")));
}

void TimeEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *e = static_cast<QTimeEdit *>(editor);
    // Parses text that was typed but not yet accepted, so a time entered without leaving the field
    // is the one passed on.
    e->interpretText();
    const QTime t = e->time();
    // For example, 7:45 gives 45 % 30 = 15 and warns, while 7:00 and 7:30 pass silently; the time
    // is passed to the model in both cases.
    if (t.minute() % 30 != 0) {
        ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"),
                            QStringLiteral("Количество минут в недельном графике должно быть кратно 30. "
                                           "Введенное вами значение будет округлено"));
    }
    // A model of any other type receives nothing.
    if (auto *m = qobject_cast<WttModel *>(model))
        m->setTime(index, t);
}

void TimeEditDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
