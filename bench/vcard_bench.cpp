// vCard import and the file exports on 100,000 cards. The import reads a
// generated UTF-8 vCard 3.0 file of the shape other programs write (Chinese
// names, two phones, e-mail, address, note, birthday, folded lines) into a
// collection of cards; the exports write the same cards as vCard and CSV.
#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "exchange/TextExport.h"
#include "exchange/VCard.h"

#include "bench/BenchSample.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using namespace benchsample;

// One record in GBK; the caller converts the whole file to UTF-8.
std::string makeRecord(std::mt19937& rng, int i) {
    // Each call takes its values from rng in a fixed order, so the same seed gives the same file.
    const std::string surname = pick(rng, kSurnames);
    const std::string given = std::string(pick(rng, kGiven)) + (rng() % 2 ? pick(rng, kGiven) : "");
    const std::string city = pick(rng, kCities);
    std::string r = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    r += "N:" + surname + ";" + given + ";;;\r\n";
    r += "FN:" + surname + given + "\r\n";
    r += "ORG:" + city + "星辰科技有限公司;销售部\r\n";
    r += "TITLE:销售经理\r\n";
    r += "TEL;TYPE=CELL:13" + digits(rng, 9) + "\r\n";
    r += "TEL;TYPE=WORK,VOICE:020-" + digits(rng, 8) + "\r\n";
    r += "EMAIL;TYPE=INTERNET:user" + std::to_string(i) + "@example.cn\r\n";
    r += "ADR;TYPE=WORK:;;" + std::string(pick(rng, kStreets)) + std::to_string(rng() % 900 + 1) +
         "号;" + city + ";;510" + digits(rng, 3) + ";中国\r\n";
    // A long note, folded as writers fold lines of more than 75 bytes.
    std::string note = std::string("NOTE:") + pick(rng, kNotes);
    // The note is cut after its first 60 bytes. The rest goes on a continuation line starting with
    // one space, which a reader joins back to the line before.
    r += note.substr(0, 60) + "\r\n " + note.substr(60) + "\r\n";
    // The birthday months run 01 to 09 and the days 10 to 18, so every date is valid.
    r += "BDAY:" + std::to_string(1950 + rng() % 50) + "-0" + std::to_string(rng() % 9 + 1) + "-1" +
         std::to_string(rng() % 9) + "\r\n";
    r += "END:VCARD\r\n";
    return r;
}

// CPU seconds of the whole process so far (all threads).
double cpuSeconds() {
    // User and system time are summed; the microsecond sum may pass a million, and dividing the
    // whole sum by 1e6 still gives the right total.
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

double loadAverage() {
    double load[1] = {0};
    // -1 when the system gives no load average.
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    // The process id keeps runs that happen at the same time in separate folders.
    const fs::path dir =
        fs::temp_directory_path() / ("vm_vcard_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "cards.vcf";
    {
        std::mt19937 rng(20110325);
        std::string gbkText;
        // The reservation assumes about 320 GBK bytes per record, so the string rarely grows while
        // records are appended.
        gbkText.reserve(static_cast<size_t>(count) * 320);
        for (int i = 0; i < count; ++i)
            gbkText += makeRecord(rng, i);
        // The whole GBK text is converted in one call, then written at once.
        std::ofstream(file, std::ios::binary) << gbk::toUtf8(gbkText);
    }
    const double megabytes = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
    std::printf("vCard file: %d cards, %.1f MB UTF-8, %u cores\n", count, megabytes,
                std::thread::hardware_concurrency());

    auto cards = std::make_unique<CPersCardList>();
    double best = 1e9;
    double bestCpu = 0;
    // The import runs three times on a fresh list each time. Only the fastest wall time counts,
    // with the processor time of that same run, and the last list stays for the exports.
    for (int run = 0; run < 3; ++run) {
        cards = std::make_unique<CPersCardList>();
        VCardReadStats stats;
        const double cpu = cpuSeconds();
        const auto start = Clock::now();
        const int n = readVCardFile(file, *cards, &stats);
        const double s = seconds(start);
        if (s < best) {
            best = s;
            bestCpu = cpuSeconds() - cpu;
        }
        if (n != count) {
            std::printf("import read %d cards, expected %d\n", n, count);
            return 1;
        }
    }
    std::printf("vCard import (read, UTF-8 to GBK, cards built): %.3f s, %.0f cards/s, %.0f MB/s, "
                "%.3f s CPU over all threads (best of 3; goal < 0.7 s; load average %.1f)\n",
                best, count / best, megabytes / best, bestCpu, loadAverage());

    double vcfBest = 1e9, csvBest = 1e9;
    std::vector<int> tags;
    for (const CardFieldInfo& f : CPersCard::Schema().fields)
        if (f.offered)
            tags.push_back(f.tag);
    TextExportOptions options;
    // The span points into tags, so tags must outlive every use of options.
    options.tags = std::span<const int>(tags);
    for (int run = 0; run < 3; ++run) {
        auto start = Clock::now();
        const VCardExportResult v = exportCardsVCF(dir / "out.vcf", *cards, false, false);
        vcfBest = std::min(vcfBest, seconds(start));
        start = Clock::now();
        const TextExportResult c = exportCardsText(dir / "out.csv", *cards, false, options);
        csvBest = std::min(csvBest, seconds(start));
        if (v.written != count || c.written != count) {
            std::printf("export wrote %d / %d cards\n", v.written, c.written);
            return 1;
        }
    }
    std::printf("vCard export: %.3f s (%.1f MB); CSV export (all %zu offered fields): %.3f s "
                "(%.1f MB) (best of 3; goal < 0.5 s each)\n",
                vcfBest, static_cast<double>(fs::file_size(dir / "out.vcf")) / 1048576.0,
                tags.size(), csvBest,
                static_cast<double>(fs::file_size(dir / "out.csv")) / 1048576.0);
    // Setting VCARD_BENCH_KEEP leaves the generated and exported files in place and prints their
    // folder.
    if (!std::getenv("VCARD_BENCH_KEEP"))
        fs::remove_all(dir);
    else
        std::printf("kept %s\n", dir.c_str());
    return 0;
}
