#pragma once
// The selection of a card list as the commands read it: the selected rows in
// ascending order and the card number of each, collected once. Commands work
// on these numbers, never by re-reading the grid while they change it.
#include <memory>
#include <vector>

class CCardListView;
class QProgressDialog;
class QWidget;

struct CardSelection {
    std::vector<int> rows;
    std::vector<int> numbers; // the card number of each row

    static CardSelection of(const CCardListView& view);
    bool empty() const { return rows.empty(); }
    size_t size() const { return rows.size(); }
};

// A progress bar for long work over many cards; it shows only when the work
// runs longer than half a second.
class CardProgress {
public:
    CardProgress(QWidget* parent, int total);
    ~CardProgress();
    void step(int done);

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    int m_total;
};
