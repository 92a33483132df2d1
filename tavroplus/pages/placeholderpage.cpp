/*
 * Shows a centred label saying the titled page is not available in this version; load does no
 * device exchange and just marks the page loaded.
 */
#include "tavroplus/pages/placeholderpage.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &title, QDevice *d, QWidget *parent) : DefaultHardJobPage(d, parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *label =
        new QLabel(QString::fromUtf8("Страница «%1» в этой версии программы недоступна").arg(title), this);
    layout->addWidget(label, 0, Qt::AlignCenter);
}

void PlaceholderPage::load()
{
    setLoaded(true);
}
