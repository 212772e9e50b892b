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

CardProgress::CardProgress(QWidget* parent, int total) : total_(total) {
    if (total < kProgressFrom)
        return;
    dialog_ = std::make_unique<QProgressDialog>(parent);
    dialog_->setObjectName(QStringLiteral("cardProgress"));
    dialog_->setCancelButton(nullptr);
    dialog_->setRange(0, total);
    dialog_->setMinimumDuration(500);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setValue(0);
}

CardProgress::~CardProgress() {
    if (dialog_)
        dialog_->setValue(total_);
}

void CardProgress::step(int done) {
    if (dialog_ && done % kStepEvery == 0)
        dialog_->setValue(done);
}
