/*
 * Loading stub whose text reports a failed read being retried.
 */
#include "tavroplus/pages/repeatitiveloadingstubpage.h"

RepeatitiveLoadingStubPage::RepeatitiveLoadingStubPage(QWidget *parent)
    : LoadingStubPage(QString::fromUtf8("Сбой при чтении данных. Пробуем ещё раз..."), parent)
{
}
