/*
 * Builds a waiting page: a message and a busy progress bar centred between two large stretches.
 * The public constructor supplies the standard loading text, and subclasses pass their own through
 * the protected one.
 */
#include "tavroplus/pages/loadingstubpage.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

LoadingStubPage::LoadingStubPage(QWidget *parent)
    : LoadingStubPage(QString::fromUtf8("Подождите, пожалуйста - идёт загрузка данных"), parent)
{
}

LoadingStubPage::LoadingStubPage(const QString &text, QWidget *parent) : DefaultHardJobPage(nullptr, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(10);
    auto *label = new QLabel(text, this);
    layout->addWidget(label, 1, Qt::AlignCenter);
    auto *bar = new QProgressBar(this);
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setMinimumWidth(800);
    layout->addWidget(bar, 1, Qt::AlignCenter);
    layout->addStretch(10);
    // The wide bar must not widen every page of the stack around it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}
