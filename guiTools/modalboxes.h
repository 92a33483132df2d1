#ifndef GUITOOLS_MODALBOXES_H
#define GUITOOLS_MODALBOXES_H

#include <QString>
#include <QList>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

// Every modal message box and chooser of the widget library goes through
// here. A program always gets the real boxes; a test installs a hook that
// records each request and answers it, so that nothing waits on a modal loop.
class ModalBoxes {
public:
    enum Kind { Warning, ItemChoice, Question, YesNo, Information, TextInput, OpenFile, SaveFile, IntInput, Print, Directory };
    // Roles of the buttons of a question box with a question icon.
    enum Role { AcceptRole, DestructiveRole, RejectRole };

    struct Request {
        Kind kind = Warning;
        QWidget *parent = nullptr;
        QString title;
        QString text;      // message of a box, label of a chooser
        QStringList items; // choices of a chooser, buttons of a question; text input: the prefilled text
        QList<Role> roles; // roles of the buttons of a question asked with roles
        int current = -1;  // preselected choice, -1 none
                           // integer input: the start value, items minimum, maximum and step
        QString iconPath;  // information box: its picture, empty for the standard one
        QString filter;    // file dialog: the name filters ";;"-separated; text: the start path
        QPrinter *printer = nullptr; // print dialog: the printer it sets up
        QString defaultSuffix;       // save dialog: added to a name typed without a suffix
    };

    struct Reply {
        bool accepted = false; // chooser and text input: OK pressed; yes/no question: Yes; print dialog: Print
        QString item;          // chooser: the chosen text; question: the button pressed; text input: the text; file dialog: the path
        QString filter;        // save dialog: the chosen filter, empty for the preselected one
    };

    typedef std::function<Reply(const Request &)> Hook;

    // Installs the hook; an empty hook brings the real boxes back.
    static void setHook(const Hook &hook);

    // The window a box belongs to and stays above: parent when one is given,
    // else the open modal window, else the active window (null when the
    // program has none). Boxes of every kind, the hook's requests and the
    // report boxes of the error handler take their parent from here, so that
    // a click on the main window cannot raise it over an open box.
    static QWidget *owner(QWidget *parent);

    // Warning box with one OK button.
    static void warning(QWidget *parent, const QString &title, const QString &text);
    // Warning box with the given buttons, the first in the accept role, the
    // others in the reject role, and the button of index defaultButton as
    // the default; the index of the button pressed, or -1 when the box was
    // closed otherwise.
    static int question(QWidget *parent, const QString &title, const QString &text,
                        const QStringList &buttons, int defaultButton = 0);
    // Question box (question icon) with the buttons in the given roles; the
    // index of the button pressed, or -1 when the box was closed otherwise.
    static int question(QWidget *parent, const QString &title, const QString &text,
                        const QStringList &buttons, const QList<Role> &roles);
    // Non-editable item chooser with the entry of index current preselected
    // (none when out of range); true with *chosen set when OK was pressed
    // with an entry chosen.
    static bool getItem(QWidget *parent, const QString &title, const QString &label,
                        const QStringList &items, int current, QString *chosen);
    // Question with the buttons Yes and No; true for Yes.
    static bool yesNo(QWidget *parent, const QString &title, const QString &text);
    // Information box with one OK button; the text may be rich text. With an
    // icon path the box shows that picture instead of the standard one.
    static void information(QWidget *parent, const QString &title, const QString &text,
                            const QString &iconPath = QString());
    // One-line text input prefilled with text; true with *entered set when OK
    // was pressed.
    static bool getText(QWidget *parent, const QString &title, const QString &label,
                        const QString &text, QString *entered);
    // Integer input (spin box) from minimum to maximum in steps of step,
    // starting at value; true with *entered set when OK was pressed. The
    // hook answers with the number as the item's text.
    static bool getInt(QWidget *parent, const QString &title, const QString &label, int value, int minimum,
                       int maximum, int step, int *entered);
    // File dialogs; the chosen path, empty when cancelled. *selectedFilter,
    // when given, holds the preselected filter and receives the chosen one.
    // A default suffix (without the dot) is added to a file name typed
    // without any, as the dialog does; a hook's answer gets it the same way.
    static QString openFileName(QWidget *parent, const QString &title, const QString &dir,
                                const QString &filter);
    static QString saveFileName(QWidget *parent, const QString &title, const QString &dir,
                                const QString &filter, QString *selectedFilter = nullptr,
                                const QString &defaultSuffix = QString());
    // Directory dialog (directories only, symbolic links not resolved); the
    // chosen directory, empty when cancelled.
    static QString directoryName(QWidget *parent, const QString &title, const QString &dir);
    // Print dialog that sets up the printer; true when the user chose to print.
    static bool printDialog(QWidget *parent, QPrinter *printer);
};

#endif
