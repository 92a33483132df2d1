/*
 * Builds the standard button rows of the input dialogs: the buttons are children of the dialog and
 * are wired to onOk and onCancel, and the row is returned for the caller's own layout. onOk does
 * nothing here, so OK leaves the dialog open until a subclass accepts; onCancel rejects.
 */
#include "guiTools/basedialog.h"

#include "guiTools/smartfunctions.h"

#include <QHBoxLayout>
#include <QPushButton>

QBaseDialog::QBaseDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_okButton(nullptr), m_cancelButton(nullptr)
{
}

void QBaseDialog::onOk() {}

void QBaseDialog::onCancel()
{
    reject();
}

QHBoxLayout *QBaseDialog::addOkCancelButtons()
{
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    connect(m_okButton, &QPushButton::clicked, this, &QBaseDialog::onOk);
    connect(m_cancelButton, &QPushButton::clicked, this, &QBaseDialog::onCancel);

    QHBoxLayout *row = new QHBoxLayout;
    // Stretches of 5:1:1:1:5 keep the two equal buttons in the middle with a gap between them.
    row->addStretch(5);
    row->addWidget(m_okButton, 1);
    row->addStretch(1);
    row->addWidget(m_cancelButton, 1);
    row->addStretch(5);
    return row;
}

QHBoxLayout *QBaseDialog::addCloseButton()
{
    m_cancelButton = new QPushButton(QStringLiteral("Закрыть"), this);
    connect(m_cancelButton, &QPushButton::clicked, this, &QBaseDialog::onCancel);

    QHBoxLayout *row = new QHBoxLayout;
    row->addStretch(10);
    row->addWidget(m_cancelButton, 1);
    row->addStretch(10);
    return row;
}

QToolBar *QBaseDialog::createToolBar(const QString &iconFile, const QString &text, const char *slot,
                                     QAction **action, int iconSize)
{
    return ::createToolBar(this, iconFile, text, slot, action, iconSize);
}
