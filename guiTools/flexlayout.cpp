/*
 * Lays out form rows in a QGridLayout: label at column 0, input at 1 and an optional extra widget
 * at 2. It keeps a multi-map from each input to its label and extra widget. setVisibility() and
 * updateLabelState() walk that map, so the companions follow their input's visibility and enabled
 * state. Rows added with addLayoutRow() get no map entry and are not reached by either.
 */
#include "guiTools/flexlayout.h"

#include "genTools/errorhandler.h"

#include <QAbstractScrollArea>
#include <QLabel>

namespace {
QLabel *labelFor(const QString &text)
{
    // An empty text gives no label, so that cell of the row stays empty.
    return text.isEmpty() ? nullptr : new QLabel(text);
}
// A label beside a tall input (a text edit, a list) stands at its top line,
// not in the middle of it.
Qt::Alignment labelAlignment(const QWidget *label, const QWidget *input)
{
    // Example: a label hint 20 px high makes a 50 px input tall and a 35 px one not.
    const bool tall = qobject_cast<const QAbstractScrollArea *>(input) ||
                      input->sizeHint().height() > 2 * label->sizeHint().height();
    return Qt::AlignLeft | (tall ? Qt::AlignTop : Qt::AlignVCenter);
}
} // namespace

FlexLayout::FlexLayout() : QGridLayout() {}

FlexLayout::~FlexLayout() = default;

void FlexLayout::addRow(QWidget *label, QWidget *input, QWidget *extra)
{
    // Adding the same input again replaces its old companions instead of piling them up.
    m_labels.remove(input);
    if (label)
        m_labels.insert(input, label);
    if (extra)
        m_labels.insert(input, extra);

    if (QLabel *l = qobject_cast<QLabel *>(label))
        l->setBuddy(input);

    const int row = rowCount();
    if (label)
        addWidget(label, row, 0, labelAlignment(label, input));
    addWidget(input, row, 1);
    if (extra) {
        addWidget(extra, row, 2);
        // With an extra widget the input may not grow taller than its size hint.
        input->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }
}

void FlexLayout::addRow(const QString &label, QWidget *input, QWidget *extra)
{
    addRow(labelFor(label), input, extra);
}

void FlexLayout::addRow(const QString &label, QWidget *input, const QString &extra)
{
    addRow(labelFor(label), input, labelFor(extra));
}

void FlexLayout::addLayoutRow(QWidget *label, QLayout *layout, QWidget *extra)
{
    const int row = rowCount();
    if (label)
        addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    addLayout(layout, row, 1);
    if (extra)
        addWidget(extra, row, 2);
}

void FlexLayout::addLayoutRow(const QString &label, QLayout *layout, QWidget *extra)
{
    addLayoutRow(labelFor(label), layout, extra);
}

void FlexLayout::updateLabelState()
{
    for (auto it = m_labels.constBegin(); it != m_labels.constEnd(); ++it) {
        QWidget *w = it.value();
        if (!GEH_CHECK(w))
            continue;
        w->setEnabled(it.key()->isEnabled());
    }
}

void FlexLayout::setVisibility(QWidget *input, bool visible)
{
    const QList<QWidget *> companions = m_labels.values(input);
    for (QWidget *w : companions) {
        if (!GEH_CHECK(w))
            continue;
        w->setVisible(visible);
    }
    input->setVisible(visible);
}
