#include "mainframe/CardSelection.h"

#include "lists/CardListView.h"

#include <QProgressDialog>

CardSelection CardSelection::of(const CCardListView& view) {
    CardSelection sel;
    sel.rows = view.grid()->SelectedRows();
    sel.numbers.reserve(sel.rows.size());
    for (int row : sel.rows)
        sel.numbers.push_back(view.model()->numberOfRow(row));
    return sel;
}

namespace {
// Below this many cards the work never takes long enough for a bar.
constexpr int kProgressFrom = 2000;
constexpr int kStepEvery = 512;
} // namespace

CardProgress::CardProgress(QWidget* parent, int total) : m_total(total) {
    if (total < kProgressFrom)
        return;
    m_dialog = std::make_unique<QProgressDialog>(parent);
    m_dialog->setObjectName(QStringLiteral("cardProgress"));
    m_dialog->setCancelButton(nullptr);
    m_dialog->setRange(0, total);
    m_dialog->setMinimumDuration(500);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setValue(0);
}

CardProgress::~CardProgress() {
    if (m_dialog)
        m_dialog->setValue(m_total);
}

void CardProgress::step(int done) {
    if (m_dialog && done % kStepEvery == 0)
        m_dialog->setValue(done);
}
