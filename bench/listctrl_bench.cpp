// The general list control over 100,000 rows whose texts come from the
// owner's callback: filling, sorting by text, number and currency, and
// copying every row. Prints milliseconds for each.
#include "lists/GfxListCtrl.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen is used only when no platform is already set in the environment, so a run can
    // still choose a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kRows = 100000;
    const char* const surnames[] = {"张", "李", "王", "赵", "Smith", "陈", "刘", "Anna"};
    std::vector<std::string> names, mobiles, amounts;
    for (int i = 0; i < kRows; ++i) {
        // Because 7 and 8 are coprime, (i * 7) % 8 cycles through all eight surnames. For example,
        // i = 1 gives surnames[7] followed by "7919".
        names.push_back(std::string(surnames[(i * 7) % 8]) + std::to_string((i * 7919) % kRows));
        // The LL operands keep i * 104729 from overflowing int, since it reaches about 1.05e10.
        // For example, i = 1 gives 13800104729.
        mobiles.push_back(std::to_string(13800000000LL + (i * 104729LL) % 100000000LL));
        // The fraction is i % 100 without padding, so i = 5 gives "155.5" while i = 50 gives
        // "1550.50".
        amounts.push_back(std::to_string((i * 31) % 10000) + "." + std::to_string(i % 100));
    }

    CGfxListCtrl list;
    CGfxColumnManager& columns = list.CreateColumnManager();
    columns.AddColumn(0, "", std::nullopt, 0, 0, 384);
    columns.AddColumn(1, "姓名", std::nullopt, 0, 80, gfxcol::kSortable);
    columns.AddColumn(2, "移动电话", std::nullopt, 0, 120, gfxcol::kSortable | gfxcol::kNumeric);
    columns.AddColumn(3, "金额", std::nullopt, 1, 80, gfxcol::kSortable | gfxcol::kCurrency);
    const int order[] = {0, 1, 2, 3};
    columns.SetColumnOrder(order);
    list.ApplyColumns();
    // The callback captures the vectors by reference. They are declared before list, so they
    // outlive it. The row's data value is the index into them.
    list.SetItemTextCallback([&](int, int id, int64_t data) -> std::string {
        const auto i = static_cast<size_t>(data);
        switch (id) {
        case 1: return names[i];
        case 2: return mobiles[i];
        case 3: return amounts[i];
        // Any other column shows the row's data value itself.
        default: return std::to_string(data);
        }
    });

    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRows; ++i)
        list.InsertRow(i, i);
    std::printf("fill %d rows: %.1f ms\n", kRows, msSince(start));

    const struct {
        const char* what;
        int column;
    } sorts[] = {{"sort by text", 1}, {"sort by number", 2}, {"sort by currency", 3}};
    for (const auto& sort : sorts) {
        start = std::chrono::steady_clock::now();
        list.SortByColumn(sort.column, true);
        std::printf("%s: %.1f ms\n", sort.what, msSince(start));
    }
    start = std::chrono::steady_clock::now();
    const std::string text = list.RowsText(false);
    std::printf("copy all rows (%zu bytes): %.1f ms\n", text.size(), msSince(start));
    return 0;
}
