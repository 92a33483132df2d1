#include "guiTools/modalboxes.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {
ModalBoxes::Hook &hook()
{
    static ModalBoxes::Hook h;
    return h;
}

// What every box tells the hook: its kind, parent, title and main text.
ModalBoxes::Request newRequest(ModalBoxes::Kind kind, QWidget *parent, const QString &title,
                               const QString &text)
{
    ModalBoxes::Request r;
    r.kind = kind;
    r.parent = parent;
    r.title = title;
    r.text = text;
    return r;
}
} // namespace

void ModalBoxes::setHook(const Hook &h)
{
    hook() = h;
}

void ModalBoxes::warning(QWidget *parent, const QString &title, const QString &text)
{
    if (hook()) {
        Request r = newRequest(Warning, parent, title, text);
        hook()(r);
        return;
    }
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

namespace {

QMessageBox::ButtonRole qtRole(ModalBoxes::Role role)
{
    switch (role) {
    case ModalBoxes::AcceptRole: return QMessageBox::AcceptRole;
    case ModalBoxes::DestructiveRole: return QMessageBox::DestructiveRole;
    case ModalBoxes::RejectRole: break;
    }
    return QMessageBox::RejectRole;
}

// A box with the given buttons in their roles (a button without a role
// rejects); the index of the button pressed, or -1 when the box was closed
// otherwise. The hook sees the buttons, their roles and the default button.
int askButtons(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
               const QStringList &buttons, const QList<ModalBoxes::Role> &roles, int defaultButton,
               bool rolesGiven)
{
    if (hook()) {
        ModalBoxes::Request r = newRequest(ModalBoxes::Question, parent, title, text);
        r.items = buttons;
        if (rolesGiven)
            r.roles = roles;
        r.current = defaultButton;
        const ModalBoxes::Reply reply = hook()(r);
        return reply.accepted ? buttons.indexOf(reply.item) : -1;
    }
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton *> added;
    for (int i = 0; i < buttons.count(); ++i)
        added.append(box.addButton(buttons.at(i), qtRole(i < roles.count() ? roles.at(i) : ModalBoxes::RejectRole)));
    if (defaultButton >= 0 && defaultButton < added.count())
        box.setDefaultButton(qobject_cast<QPushButton *>(added.at(defaultButton)));
    box.exec();
    return added.indexOf(box.clickedButton());
}

} // namespace

int ModalBoxes::question(QWidget *parent, const QString &title, const QString &text,
                         const QStringList &buttons, int defaultButton)
{
    // The first button accepts, the others reject.
    QList<Role> roles;
    for (int i = 0; i < buttons.count(); ++i)
        roles.append(i == 0 ? AcceptRole : RejectRole);
    return askButtons(QMessageBox::Warning, parent, title, text, buttons, roles, defaultButton, false);
}

int ModalBoxes::question(QWidget *parent, const QString &title, const QString &text,
                         const QStringList &buttons, const QList<Role> &roles)
{
    return askButtons(QMessageBox::Question, parent, title, text, buttons, roles, -1, true);
}

bool ModalBoxes::getItem(QWidget *parent, const QString &title, const QString &label,
                         const QStringList &items, int current, QString *chosen)
{
    bool ok = false;
    QString item;
    if (hook()) {
        Request r = newRequest(ItemChoice, parent, title, label);
        r.items = items;
        r.current = current;
        const Reply reply = hook()(r);
        ok = reply.accepted;
        item = reply.item;
    } else {
        item = QInputDialog::getItem(parent, title, label, items, current, false, &ok);
    }
    if (ok && chosen)
        *chosen = item;
    return ok;
}

bool ModalBoxes::yesNo(QWidget *parent, const QString &title, const QString &text)
{
    if (hook()) {
        Request r = newRequest(YesNo, parent, title, text);
        return hook()(r).accepted;
    }
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void ModalBoxes::information(QWidget *parent, const QString &title, const QString &text, const QString &iconPath)
{
    if (hook()) {
        Request r = newRequest(Information, parent, title, text);
        r.iconPath = iconPath;
        hook()(r);
        return;
    }
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    if (!iconPath.isEmpty())
        box.setIconPixmap(QPixmap(iconPath));
    box.exec();
}

bool ModalBoxes::getText(QWidget *parent, const QString &title, const QString &label, const QString &text,
                         QString *entered)
{
    bool ok = false;
    QString value;
    if (hook()) {
        Request r = newRequest(TextInput, parent, title, label);
        r.items = QStringList(text);
        const Reply reply = hook()(r);
        ok = reply.accepted;
        value = reply.item;
    } else {
        value = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    }
    if (ok && entered)
        *entered = value;
    return ok;
}

bool ModalBoxes::getInt(QWidget *parent, const QString &title, const QString &label, int value, int minimum,
                        int maximum, int step, int *entered)
{
    bool ok = false;
    int number = value;
    if (hook()) {
        Request r = newRequest(IntInput, parent, title, label);
        r.items = QStringList{QString::number(minimum), QString::number(maximum), QString::number(step)};
        r.current = value;
        const Reply reply = hook()(r);
        number = reply.item.toInt(&ok);
        ok = ok && reply.accepted && number >= minimum && number <= maximum;
    } else {
        number = QInputDialog::getInt(parent, title, label, value, minimum, maximum, step, &ok);
    }
    if (ok && entered)
        *entered = number;
    return ok;
}

QString ModalBoxes::openFileName(QWidget *parent, const QString &title, const QString &dir,
                                 const QString &filter)
{
    if (hook()) {
        Request r = newRequest(OpenFile, parent, title, dir);
        r.filter = filter;
        const Reply reply = hook()(r);
        return reply.accepted ? reply.item : QString();
    }
    return QFileDialog::getOpenFileName(parent, title, dir, filter, nullptr, QFileDialog::DontUseNativeDialog);
}

namespace {

// A file name typed without a suffix gets the default one.
QString withDefaultSuffix(const QString &path, const QString &suffix)
{
    if (path.isEmpty() || suffix.isEmpty() || QFileInfo(path).fileName().contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + suffix;
}

} // namespace

QString ModalBoxes::saveFileName(QWidget *parent, const QString &title, const QString &dir,
                                 const QString &filter, QString *selectedFilter, const QString &defaultSuffix)
{
    if (hook()) {
        Request r = newRequest(SaveFile, parent, title, dir);
        r.filter = filter;
        r.defaultSuffix = defaultSuffix;
        if (selectedFilter) {
            r.items = filter.split(QStringLiteral(";;"));
            r.current = r.items.indexOf(*selectedFilter);
        }
        const Reply reply = hook()(r);
        if (selectedFilter && reply.accepted && !reply.filter.isEmpty())
            *selectedFilter = reply.filter;
        return reply.accepted ? withDefaultSuffix(reply.item, defaultSuffix) : QString();
    }
    if (defaultSuffix.isEmpty())
        return QFileDialog::getSaveFileName(parent, title, dir, filter, selectedFilter,
                                            QFileDialog::DontUseNativeDialog);
    // The dialog adds the suffix before it asks whether to replace a file.
    QFileDialog dlg(parent, title, dir, filter);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(defaultSuffix);
    if (selectedFilter && !selectedFilter->isEmpty())
        dlg.selectNameFilter(*selectedFilter);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    if (selectedFilter)
        *selectedFilter = dlg.selectedNameFilter();
    return withDefaultSuffix(dlg.selectedFiles().first(), defaultSuffix);
}

bool ModalBoxes::printDialog(QWidget *parent, QPrinter *printer)
{
    if (hook()) {
        Request r;
        r.kind = Print;
        r.parent = parent;
        r.printer = printer;
        return hook()(r).accepted;
    }
    QPrintDialog dlg(printer, parent);
    return dlg.exec() == QDialog::Accepted;
}

QString ModalBoxes::directoryName(QWidget *parent, const QString &title, const QString &dir)
{
    if (hook()) {
        Request r = newRequest(Directory, parent, title, dir);
        const Reply reply = hook()(r);
        return reply.accepted ? reply.item : QString();
    }
    return QFileDialog::getExistingDirectory(parent, title, dir,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks
                                                 | QFileDialog::DontUseNativeDialog);
}
