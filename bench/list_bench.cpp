// The personal list over 100,000 cards: a full refresh and a sort by name,
// against one plain pass over the same fields as the baseline.
#include "CardListView.h"
#include "GbkText.h"
#include "RecordSource.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {
class Cards : public IRecordSource {
public:
    explicit Cards(int n) {
        const char* family[] = {"张", "李", "王", "赵", "陈", "刘", "杨", "黄", "周", "吴"};
        const char* given[] = {"伟", "芳", "娜", "敏", "静", "强", "磊", "军", "洋", "勇"};
        fields_.resize(n, std::vector<std::string>(82));
        for (int i = 0; i < n; ++i) {
            auto& f = fields_[i];
            f[0] = std::string(family[i % 10]) + given[(i / 10) % 10] + given[(i / 100) % 10] +
                   std::to_string(i % 997);
            f[1] = "公司" + std::to_string(i % 5000);
            f[8] = "139" + std::to_string(10000000 + i);
            f[72] = "20110" + std::to_string(1 + i % 9) + "15";
            f[73] = std::string(1, static_cast<char>('A' + i % 26));
        }
    }
    int count() const override { return static_cast<int>(fields_.size()); }
    int numberAt(int i) const override { return i + 1; }
    bool shownAt(int) const override { return true; }
    int indexOfNumber(int number) const override {
        return number >= 1 && number <= count() ? number - 1 : -1;
    }
    std::string_view fieldAt(int i, int f) const override { return fields_[i][f]; }

private:
    std::vector<std::vector<std::string>> fields_;
};

double ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = 100000;
    Cards cards(n);

    auto t0 = std::chrono::steady_clock::now();
    size_t bytes = 0;
    for (int i = 0; i < n; ++i)
        for (int f : {0, 1, 8, 72, 73})
            bytes += cards.fieldAt(i, f).size();
    double baseline = ms(t0);

    CPersListView view;
    view.resize(1200, 800);
    view.setSource(&cards);
    t0 = std::chrono::steady_clock::now();
    view.RefreshList(1);
    double refresh = ms(t0);

    t0 = std::chrono::steady_clock::now();
    view.grid()->sortByColumn(0, Qt::AscendingOrder);
    double sort = ms(t0);

    t0 = std::chrono::steady_clock::now();
    view.RefreshList(0);
    double refreshSorted = ms(t0);

    std::printf("cards: %d (field bytes %zu)\n", view.model()->rowCount(), bytes);
    std::printf("baseline pass over 5 fields: %.1f ms\n", baseline);
    std::printf("RefreshList: %.1f ms\n", refresh);
    std::printf("sort by name: %.1f ms\n", sort);
    std::printf("RefreshList with the sort kept: %.1f ms\n", refreshSorted);
    return 0;
}
