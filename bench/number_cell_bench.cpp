// One cell of numbers of about 13 MB, as a spreadsheet or a phone may hand
// over: read once by the number reader (readPhoneFieldNumbers), and each
// number then dialled and taken as an SMS recipient, as the exports and the
// SMS window do. Prints the time of each pass per shape of cell; a pass must
// stay linear in the cell. Each time is the fastest of five passes. A number argument sets the
// cell's size in MB.
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

// The fastest of five runs, in seconds: the machine's other work only
// ever adds to a run.
template <typename Work>
double fastestOf5(Work&& work) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// The cell: the numbers in turn, parted by between, up to size bytes.
std::string cellOf(std::initializer_list<const char*> numbers, const char* between, size_t size) {
    std::string cell;
    cell.reserve(size + 64);
    while (cell.size() < size)
        for (const char* number : numbers) {
            if (!cell.empty())
                cell += between;
            cell += number;
        }
    return cell;
}

} // namespace

int main(int argc, char** argv) {
    const double mb = argc > 1 ? std::atof(argv[1]) : 13;
    const auto size = static_cast<size_t>(mb * 1e6);
    const struct {
        const char* what;
        std::string cell;
    } shapes[] = {
        {"mobiles parted by blanks", cellOf({"13800138000"}, " ", size)},
        {"mobiles parted by commas", cellOf({"13800138000"}, ",", size)},
        {"numbers with blanks, \" ;\"", cellOf({"010 6123 4567", "+86 138 0013 8000"}, " ;", size)},
        {"as people write them", cellOf({"010-12345678 转 8001", "13800000000 (手机)",
                                         "+86 (0)10 1234 5678", "021-6123 4567/8"},
                                        "\r\n", size)},
    };
    double worst = 0;
    for (const auto& shape : shapes) {
        size_t numbers = 0;
        const double read = fastestOf5([&] {
            numbers = 0;
            readPhoneFieldNumbers(shape.cell, [&](std::string_view) { ++numbers; });
        });
        size_t dialled = 0, mobiles = 0;
        const double all = fastestOf5([&] {
            dialled = mobiles = 0;
            readPhoneFieldNumbers(shape.cell, [&](std::string_view number) {
                dialled += !dialNumber(number).empty();
                mobiles += !smsMobileNumber(number).empty();
            });
        });
        worst = std::max(worst, all);
        std::printf("%-28s %5.1f MB, %8zu numbers (%zu dialled, %zu mobiles): read %.2f s, "
                    "read, dial and SMS %.2f s\n",
                    shape.what, static_cast<double>(shape.cell.size()) / 1e6, numbers, dialled,
                    mobiles, read, all);
    }
    std::printf("slowest pass: %.2f s\n", worst);
    return 0;
}
