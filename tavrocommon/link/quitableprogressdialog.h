/*
 * Adds a quitable flag to the Qt progress dialog. The flag is on by default, and it decides
 * whether keys and close requests reach the dialog.
 */
#ifndef TAVROCOMMON_QUITABLEPROGRESSDIALOG_H
#define TAVROCOMMON_QUITABLEPROGRESSDIALOG_H

#include <QProgressDialog>

// A progress dialog that the user may close or cancel only when quitable.
class QuitableProgressDialog : public QProgressDialog {
    Q_OBJECT
public:
    QuitableProgressDialog(const QString &labelText, const QString &cancelButtonText, int minimum, int maximum,
                           QWidget *parent = nullptr);
    ~QuitableProgressDialog() override;

    bool isQuitable() const { return m_quitable; }
    void setQuitable(bool quitable) { m_quitable = quitable; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // Read on every key press and close request, so changing it takes effect at once.
    bool m_quitable = true;
};

#endif
