/*
 * Builds a page with one centred message, five points larger and at weight 75, which is Qt's bold,
 * saying the device has no program number.
 */
#include "tavroplus/pages/invalidstubpage.h"

#include <QLabel>
#include <QVBoxLayout>

InvalidStubPage::InvalidStubPage(QWidget *parent) : DefaultHardJobPage(nullptr, parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QString::fromUtf8("В устройстве не задан номер программы, данные недоступны"), this);
    QFont f = label->font();
    f.setPointSize(f.pointSize() + 5);
    f.setWeight(75);
    label->setFont(f);
    layout->addWidget(label, 0, Qt::AlignCenter);
}
