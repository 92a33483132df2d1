#ifndef GUITOOLS_BASEDIALOG_H
#define GUITOOLS_BASEDIALOG_H

#include <QDialog>

class QAction;
class QHBoxLayout;
class QPushButton;
class QToolBar;

// Base of the input dialogs: a concrete dialog adds its inputs and one of the
// standard button rows, and overrides onOk() to check the inputs, staying
// open on the first failure and calling accept() when all pass.
class QBaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit QBaseDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Row with "OK" and "Отмена" in the middle, for the caller to place.
    QHBoxLayout *addOkCancelButtons();
    // Row with "Закрыть" in the middle, for a dialog that only shows.
    QHBoxLayout *addCloseButton();

    QToolBar *createToolBar(const QString &iconFile, const QString &text, const char *slot,
                            QAction **action = nullptr, int iconSize = 16);

    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

public slots:
    virtual void onOk();
    virtual void onCancel();

protected:
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
};

#endif
