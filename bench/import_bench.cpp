// Import of ~100 MB files as phones and spreadsheets write them, through the
// same steps the import wizard takes: a UTF-8 vCard 3.0 file with lines folded
// every 75 octets (inside characters too), a UTF-8 CSV with a byte order mark
// and quoted cells holding commas, quotes and line breaks, and a UTF-8
// TAB-separated TXT file with empty fields. Beside them, files of nothing but
// separators as a broken export leaves them: commas on one line (0.3 and 3
// times the size), and empty lines (3 times), as CSV and as TXT. Each import
// runs in a forked child, so its peak memory is measured from a fresh start
// and nothing one import leaves behind counts against the next.
//
//   import_bench [megabytes per file, default 100]
#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "exchange/ImportMapping.h"
#include "exchange/TextImport.h"
#include "exchange/VCard.h"

#include "bench/BenchSample.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using namespace benchsample;

// A mobile number written with blanks, as phones and spreadsheets show it.
std::string mobile(std::mt19937& rng) {
    return "13" + digits(rng, 1) + " " + digits(rng, 4) + " " + digits(rng, 4);
}

struct Person {
    std::string surname, given, city, street, note; // GBK
};

Person makePerson(std::mt19937& rng) {
    Person p;
    p.surname = pick(rng, kSurnames);
    p.given = std::string(pick(rng, kGiven)) + (rng() % 2 ? pick(rng, kGiven) : "");
    p.city = pick(rng, kCities);
    p.street = std::string(pick(rng, kStreets)) + std::to_string(rng() % 900 + 1) + "号";
    p.note = pick(rng, kNotes);
    return p;
}

// Folds a UTF-8 content line every 75 octets, wherever that falls: writers
// that count octets split multi-byte characters.
void appendFolded(std::string& out, std::string_view line) {
    size_t limit = 75;
    while (line.size() > limit) {
        out.append(line.substr(0, limit));
        out += "\r\n ";
        line.remove_prefix(limit);
        limit = 74;
    }
    out.append(line);
    out += "\r\n";
}

std::string vcardRecord(std::mt19937& rng, int i) {
    const Person p = makePerson(rng);
    std::string r = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    const auto line = [&](const std::string& gbkLine) { appendFolded(r, gbk::toUtf8(gbkLine)); };
    line("N:" + p.surname + ";" + p.given + ";;;");
    line("FN:" + p.surname + p.given);
    line("ORG:" + p.city + "星辰科技有限公司;销售部");
    line("TITLE:销售经理");
    line("TEL;TYPE=CELL:+86 " + mobile(rng));
    line("TEL;TYPE=WORK,VOICE:020-" + digits(rng, 8));
    line("EMAIL;TYPE=INTERNET:user" + std::to_string(i) + "@example.cn");
    line("ADR;TYPE=WORK:;;" + p.street + ";" + p.city + ";;510" + digits(rng, 3) + ";中国");
    line("NOTE:" + p.note + "\\n" + p.note);
    line("BDAY:" + std::to_string(1950 + rng() % 50) + "-0" + std::to_string(rng() % 9 + 1) + "-1" +
         std::to_string(rng() % 9));
    r += "END:VCARD\r\n";
    return r;
}

// A CSV row as a spreadsheet saves it: a cell is quoted only when it holds a
// comma, a quote or a line break, and quotes inside are doubled.
std::string csvRecord(std::mt19937& rng, int i) {
    const Person p = makePerson(rng);
    std::string r = p.surname + p.given + "," + mobile(rng) + ",user" + std::to_string(i) +
                    "@example.cn," + p.city + "星辰科技有限公司,销售经理,";
    r += "\"" + p.city + p.street + ", 三楼\"," + "510" + digits(rng, 3) + ",";
    r += "\"" + p.note + "\r\n下次带\"\"样品\"\"\"\r\n";
    return gbk::toUtf8(r);
}

// A TAB row with empty fields where a card has nothing.
std::string txtRecord(std::mt19937& rng, int i) {
    const Person p = makePerson(rng);
    std::string r = p.surname + p.given + "\t" + mobile(rng) + "\t";
    r += (rng() % 3 ? "020-" + digits(rng, 8) : std::string()) + "\t";
    r += "user" + std::to_string(i) + "@example.cn\t" + p.city + "星辰科技有限公司\t";
    r += (rng() % 2 ? std::string("销售经理") : std::string()) + "\t";
    r += p.city + p.street + "\t510" + digits(rng, 3) + "\t" + p.note + "\r\n";
    return gbk::toUtf8(r);
}

// Writes records until the file reaches target bytes; returns their number.
int writeFile(const fs::path& path, std::string header, size_t target,
              const std::function<std::string(std::mt19937&, int)>& record) {
    std::ofstream out(path, std::ios::binary);
    std::mt19937 rng(20110325);
    std::string chunk = std::move(header);
    size_t written = 0;
    int count = 0;
    while (written + chunk.size() < target) {
        chunk += record(rng, count++);
        if (chunk.size() >= (1u << 20)) {
            out << chunk;
            written += chunk.size();
            chunk.clear();
        }
    }
    out << chunk;
    return count;
}

// A file of unit over and over, target bytes long.
void writeRepeated(const fs::path& path, std::string_view unit, size_t target) {
    std::ofstream out(path, std::ios::binary);
    std::string chunk;
    while (chunk.size() < (1u << 20))
        chunk += unit;
    for (size_t written = 0; written < target; written += chunk.size())
        out.write(chunk.data(),
                  static_cast<std::streamsize>(std::min(chunk.size(), target - written)));
}

long statusKilobytes(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atol(line.c_str() + prefix.size());
    return -1;
}

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Outcome {
    int cards = 0;
    std::string steps; // the time of each step, for finding the slow one
};

Outcome importVCard(const fs::path& path) {
    CPersCardList cards;
    VCardReadStats stats;
    Outcome o;
    o.cards = readVCardFile(path, cards, &stats);
    return o;
}

// The wizard's path: load and decode, the file page's preview, the file
// loaded again at Next while the preview keeps the first text, the field
// page's table, the proposed columns, and the cards.
Outcome importText(const fs::path& path, int formatCode) {
    Outcome o;
    char step[96];
    auto t = Clock::now();
    const long baseKb = statusKilobytes("VmRSS");
    // Each step's time, and the peak growth reached by its end.
    const auto lap = [&](const char* name) {
        std::snprintf(step, sizeof step, "%s %.2f s peak +%ld MB, ", name, seconds(t),
                      (statusKilobytes("VmHWM") - baseKb) / 1024);
        o.steps += step;
        t = Clock::now();
    };
    const ImportText text = loadImportFile(path);
    if (!text.ok())
        return o;
    lap("load");
    const ImportTable preview = importPreviewLines(text.text);
    lap("preview");
    ImportText atNext = loadImportFile(path);
    if (!atNext.ok())
        return o;
    shareUnchangedText(atNext, text.text);
    lap("load at Next");
    ImportReadOptions options;
    options.formatCode = formatCode;
    options.firstRowIsHeader = true;
    const ImportTable table = parseImportText(atNext.text, options);
    lap("parse");
    const std::vector<std::string> values = proposeImportColumns(0, table.titles);
    if (!checkImportMapping(0, values).empty()) {
        o.steps.resize(o.steps.size() - 2);
        return o;
    }
    const std::vector<int> columns = resolveImportColumns(values, table.titles);
    CPersCardList cards;
    o.cards = buildImportedCards(table, columns, cards);
    lap("cards");
    o.steps.resize(o.steps.size() - 2);
    return o;
}

// Runs one import in a child and prints its line; false when it failed.
bool measure(const char* name, const fs::path& path, int expected,
             const std::function<Outcome(const fs::path&)>& run) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // The child starts with the parent's pages; reset the peak to them.
        if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        const long baseKb = statusKilobytes("VmRSS");
        const auto start = Clock::now();
        const Outcome o = run(path);
        const double s = seconds(start);
        const long peakKb = statusKilobytes("VmHWM");
        // The work on every thread, a steadier figure than the wall time on
        // a busy machine.
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const double cpu =
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        const double mb = static_cast<double>(fs::file_size(path)) / 1048576.0;
        const double growth = static_cast<double>(peakKb - baseKb) / 1024.0;
        std::printf("%-5s %.1f MB: %.2f s (goal < 5 s, cpu %.2f s), peak +%.0f MB = %.1fx file "
                    "(goal < 4x): %s, %s; %d cards%s%s%s\n",
                    name, mb, s, cpu, growth, growth / mb, s < 5 ? "met" : "MISSED",
                    growth < 4 * mb ? "met" : "MISSED", o.cards, o.steps.empty() ? "" : " (",
                    o.steps.c_str(), o.steps.empty() ? "" : ")");
        if (o.cards != expected)
            std::printf("      read %d cards, expected %d\n", o.cards, expected);
        std::fflush(stdout);
        ::_exit(o.cards == expected ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 100.0;
    const size_t target = static_cast<size_t>(megabytes * 1048576.0);
    const fs::path dir =
        fs::temp_directory_path() / ("vm_import_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);

    const std::string csvTitles = gbk::toUtf8("姓名,手机,电子邮件,单位,职务,地址,邮编,备注\r\n");
    const std::string txtTitles =
        gbk::toUtf8("姓名\t手机\t固定电话\t电子邮件\t单位\t职务\t地址\t邮编\t备注\r\n");
    const int vcards = writeFile(dir / "cards.vcf", "", target, vcardRecord);
    const int csvRows = writeFile(dir / "cards.csv", "\xEF\xBB\xBF" + csvTitles, target, csvRecord);
    const int txtRows = writeFile(dir / "cards.txt", txtTitles, target, txtRecord);

    double load[1] = {-1};
    getloadavg(load, 1);
    std::printf("import of generated files (vCard %d cards, CSV %d rows, TXT %d rows), "
                "%u cores, load average %.1f\n",
                vcards, csvRows, txtRows, std::thread::hardware_concurrency(), load[0]);
    bool ok = measure("vcard", dir / "cards.vcf", vcards, importVCard);
    ok &= measure("csv", dir / "cards.csv", csvRows,
                  [](const fs::path& p) { return importText(p, kImportCsv); });
    ok &= measure("txt", dir / "cards.txt", txtRows,
                  [](const fs::path& p) { return importText(p, kImportTxtTab); });
    fs::remove(dir / "cards.vcf");

    // Separators alone: no name column, so no cards; the file page's lines
    // and the field page's table are what is measured.
    struct Shape {
        const char* name;
        const char* unit;
        double times;
        int formatCode;
    };
    const Shape shapes[] = {
        {"csv ,", ",", 0.3, kImportCsv},         {"csv ,", ",", 3, kImportCsv},
        {"txt ,", ",", 3, kImportTxtComma},      {"csv \\n", "\r\n", 3, kImportCsv},
        {"txt \\n", "\r\n", 3, kImportTxtComma},
    };
    for (const Shape& shape : shapes) {
        const fs::path path = dir / "separators.txt";
        writeRepeated(path, shape.unit,
                      static_cast<size_t>(static_cast<double>(target) * shape.times));
        const int code = shape.formatCode;
        ok &=
            measure(shape.name, path, 0, [code](const fs::path& p) { return importText(p, code); });
        fs::remove(path);
    }

    if (!std::getenv("IMPORT_BENCH_KEEP"))
        fs::remove_all(dir);
    else
        std::printf("kept %s\n", dir.c_str());
    return ok ? 0 : 1;
}
