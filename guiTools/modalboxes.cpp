/*
 * Shows the program's modal message boxes and its file, print and input dialogs, or hands each
 * request to a hook once setHook() has installed one that tests true. Each method builds a Request
 * with its kind, the resolved owner window, the title and the main text, plus the fields its kind
 * needs. It turns the hook's Reply (accepted, item, filter) into the same return value its dialog
 * path gives. Dialogs made here live on the heap under the resolved owner and are watched with
 * QPointer, since closing the owner during exec() destroys them. Chosen or entered values are
 * written only on acceptance.
 */
#include "guiTools/modalboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {
ModalBoxes::Hook &hook()
{
    // A function-local static, made on first use and shared by every method; while it tests false
    // the real dialogs are shown.
    static ModalBoxes::Hook h;
    return h;
}

// What every box tells the hook: its kind, parent, title and main text.
ModalBoxes::Request newRequest(ModalBoxes::Kind kind, QWidget *parent, const QString &title,
                               const QString &text)
{
    ModalBoxes::Request r;
    r.kind = kind;
    // The hook sees the same owner the dialog would get.
    r.parent = ModalBoxes::owner(parent);
    r.title = title;
    r.text = text;
    return r;
}

// Shows a box made on the heap for its owner window and waits until it is
// closed. The box may go away with its owner while it is open; the index of
// the button pressed among buttons, or -1.
int execBox(QMessageBox *box, const QList<QAbstractButton *> &buttons)
{
    QPointer<QMessageBox> guard(box);
    box->exec();
    // If the owner's destruction took the box with it, the guard is null and the box must not be
    // touched or deleted again.
    if (!guard)
        return -1;
    // A clicked button not among buttons gives -1; e.g. with {Ok}, pressing Ok gives 0.
    const int index = buttons.indexOf(box->clickedButton());
    delete box;
    return index;
}
} // namespace

QWidget *ModalBoxes::owner(QWidget *parent)
{
    // A given parent is kept, and when the instance is not a QApplication there are no windows to
    // look for. Otherwise the active modal widget wins over the active window, which may itself be
    // null.
    if (parent || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return parent;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void ModalBoxes::setHook(const Hook &h)
{
    hook() = h;
}

void ModalBoxes::warning(QWidget *parent, const QString &title, const QString &text)
{
    if (hook()) {
        Request r = newRequest(Warning, parent, title, text);
        // The reply is ignored, since a warning returns nothing.
        hook()(r);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::NoButton, owner(parent));
    execBox(box, {box->addButton(QMessageBox::Ok)});
}

namespace {

QMessageBox::ButtonRole qtRole(ModalBoxes::Role role)
{
    switch (role) {
    case ModalBoxes::AcceptRole: return QMessageBox::AcceptRole;
    case ModalBoxes::DestructiveRole: return QMessageBox::DestructiveRole;
    case ModalBoxes::RejectRole: break;
    }
    // Any role outside the switch ends as reject too.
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
        // Without given roles the request keeps its default roles field.
        if (rolesGiven)
            r.roles = roles;
        r.current = defaultButton;
        const ModalBoxes::Reply reply = hook()(r);
        // The reply is matched by button text. Example: buttons Save and Discard with an accepted
        // reply Discard give 1; a text not among them gives -1.
        return reply.accepted ? buttons.indexOf(reply.item) : -1;
    }
    auto *box = new QMessageBox(icon, title, text, QMessageBox::NoButton, ModalBoxes::owner(parent));
    QList<QAbstractButton *> added;
    for (int i = 0; i < buttons.count(); ++i)
        added.append(box->addButton(buttons.at(i), qtRole(i < roles.count() ? roles.at(i) : ModalBoxes::RejectRole)));
    // A default outside 0..count-1 sets none here; buttons added by text are QPushButtons, so the
    // cast finds them.
    if (defaultButton >= 0 && defaultButton < added.count())
        box->setDefaultButton(qobject_cast<QPushButton *>(added.at(defaultButton)));
    return execBox(box, added);
}

} // namespace

int ModalBoxes::question(QWidget *parent, const QString &title, const QString &text,
                         const QStringList &buttons, int defaultButton)
{
    // The first button accepts, the others reject.
    QList<Role> roles;
    for (int i = 0; i < buttons.count(); ++i)
        roles.append(i == 0 ? AcceptRole : RejectRole);
    // Warning icon; the hook gets the buttons and the default but not these roles.
    return askButtons(QMessageBox::Warning, parent, title, text, buttons, roles, defaultButton, false);
}

int ModalBoxes::question(QWidget *parent, const QString &title, const QString &text,
                         const QStringList &buttons, const QList<Role> &roles)
{
    // Question icon and no default button.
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
        // Qt's own chooser falls back to the first entry when the current one
        // is out of range; here nothing is chosen then. The dialog lives on
        // the heap: its owner window may go while it is open.
        QPointer<QInputDialog> dialog = new QInputDialog(owner(parent));
        dialog->setWindowTitle(title);
        dialog->setLabelText(label);
        dialog->setComboBoxItems(items);
        dialog->setComboBoxEditable(false);
        // setTextValue selects the matching entry; otherwise the dialog's inner combo is set to no
        // entry.
        if (current >= 0 && current < items.count())
            dialog->setTextValue(items.at(current));
        else if (QComboBox *combo = dialog->findChild<QComboBox *>())
            combo->setCurrentIndex(-1);
        const bool accepted = dialog->exec() == QDialog::Accepted;
        // A null guard means the owner took the dialog with it, and ok stays false.
        if (dialog) {
            item = dialog->textValue();
            // OK without an entry chosen chooses nothing.
            ok = accepted && items.contains(item);
            delete dialog;
        }
    }
    // The caller's string is left as it was unless something was chosen.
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
    auto *box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::NoButton, owner(parent));
    QAbstractButton *yes = box->addButton(QMessageBox::Yes);
    QAbstractButton *no = box->addButton(QMessageBox::No);
    // Index 0 is Yes; No or any other way of closing gives false.
    return execBox(box, {yes, no}) == 0;
}

void ModalBoxes::information(QWidget *parent, const QString &title, const QString &text, const QString &iconPath)
{
    if (hook()) {
        Request r = newRequest(Information, parent, title, text);
        r.iconPath = iconPath;
        hook()(r);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::NoButton, owner(parent));
    // A text button with the accept role; a given icon path replaces the standard icon.
    QAbstractButton *ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    if (!iconPath.isEmpty())
        box->setIconPixmap(QPixmap(iconPath));
    execBox(box, {ok});
}

bool ModalBoxes::getText(QWidget *parent, const QString &title, const QString &label, const QString &text,
                         QString *entered)
{
    bool ok = false;
    QString value;
    if (hook()) {
        Request r = newRequest(TextInput, parent, title, label);
        // The initial text reaches the hook as the single entry of items.
        r.items = QStringList(text);
        const Reply reply = hook()(r);
        ok = reply.accepted;
        value = reply.item;
    } else {
        value = QInputDialog::getText(owner(parent), title, label, QLineEdit::Normal, text, &ok);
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
        // The hook gets the bounds and the step as text in items and the start value in current.
        // Its reply must parse as a number within [minimum, maximum]; e.g. with range 1..10, a
        // reply of 12 or of abc gives false.
        r.items = QStringList{QString::number(minimum), QString::number(maximum), QString::number(step)};
        r.current = value;
        const Reply reply = hook()(r);
        number = reply.item.toInt(&ok);
        ok = ok && reply.accepted && number >= minimum && number <= maximum;
    } else {
        number = QInputDialog::getInt(owner(parent), title, label, value, minimum, maximum, step, &ok);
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
    // Qt's own dialog rather than the native one; an empty string when cancelled.
    return QFileDialog::getOpenFileName(owner(parent), title, dir, filter, nullptr, QFileDialog::DontUseNativeDialog);
}

namespace {

// A file name typed without a suffix gets the default one.
QString withDefaultSuffix(const QString &path, const QString &suffix)
{
    // Only the file-name part is checked for a dot. Example: report with suffix csv gives
    // report.csv, report.txt stays as it is, and a.b/report still gets .csv.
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
            // The hook gets the filter entries split on ;; and the position of the selected one,
            // -1 when it is not among them.
            r.items = filter.split(QStringLiteral(";;"));
            r.current = r.items.indexOf(*selectedFilter);
        }
        const Reply reply = hook()(r);
        // The caller's filter changes only on an accepted reply that names one.
        if (selectedFilter && reply.accepted && !reply.filter.isEmpty())
            *selectedFilter = reply.filter;
        // The default suffix is added to the hook's answer as well.
        return reply.accepted ? withDefaultSuffix(reply.item, defaultSuffix) : QString();
    }
    // Without a default suffix the static dialog is enough.
    if (defaultSuffix.isEmpty())
        return QFileDialog::getSaveFileName(owner(parent), title, dir, filter, selectedFilter,
                                            QFileDialog::DontUseNativeDialog);
    // The dialog adds the suffix before it asks whether to replace a file.
    // It lives on the heap: its owner window may go while it is open.
    QPointer<QFileDialog> dlg = new QFileDialog(owner(parent), title, dir, filter);
    dlg->setOption(QFileDialog::DontUseNativeDialog);
    dlg->setAcceptMode(QFileDialog::AcceptSave);
    dlg->setFileMode(QFileDialog::AnyFile);
    dlg->setDefaultSuffix(defaultSuffix);
    if (selectedFilter && !selectedFilter->isEmpty())
        dlg->selectNameFilter(*selectedFilter);
    const bool accepted = dlg->exec() == QDialog::Accepted;
    // The owner took the dialog with it: nothing is chosen and the filter is left untouched.
    if (!dlg)
        return QString();
    QString chosen;
    // An accepted dialog with no file selected still gives an empty string.
    if (accepted && !dlg->selectedFiles().isEmpty()) {
        if (selectedFilter)
            *selectedFilter = dlg->selectedNameFilter();
        chosen = withDefaultSuffix(dlg->selectedFiles().first(), defaultSuffix);
    }
    delete dlg;
    return chosen;
}

bool ModalBoxes::printDialog(QWidget *parent, QPrinter *printer)
{
    if (hook()) {
        // Built directly, because a print request has no title or text, only the owner and the
        // printer the hook may set up.
        Request r;
        r.kind = Print;
        r.parent = owner(parent);
        r.printer = printer;
        return hook()(r).accepted;
    }
    QPointer<QPrintDialog> dlg = new QPrintDialog(printer, owner(parent));
    const bool accepted = dlg->exec() == QDialog::Accepted;
    // If the dialog went with its owner, the guard is null and deleting it does nothing.
    delete dlg;
    return accepted;
}

QString ModalBoxes::directoryName(QWidget *parent, const QString &title, const QString &dir)
{
    if (hook()) {
        Request r = newRequest(Directory, parent, title, dir);
        const Reply reply = hook()(r);
        return reply.accepted ? reply.item : QString();
    }
    // Directories only, symbolic links left unresolved, in Qt's own dialog rather than the native
    // one.
    return QFileDialog::getExistingDirectory(owner(parent), title, dir,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks
                                                 | QFileDialog::DontUseNativeDialog);
}
