// The sensitive-keyword list at the largest sizes outside input can bring: a
// downloaded keyword file of 1 MB (one-byte and two-byte words, "V123456=a"
// lines), and a Velmoran.INI holding that list, one that fills the 16 MB the
// settings file is read up to, and one ten times the download (refused by
// that bound). For each list: taking the downloaded file; the check behind
// "【检查敏感关键字】" (the list copied from and back to the settings as the
// button does) on texts from the 200 bytes the compose box takes by typing
// to a 1 MB draft line, and with every word found; the box that shows the
// words found; the settings load at start-up and save. The goal: under
// 200 ms for the window-thread steps, linear growth.
//
// sms_keyword_bench [longest text in bytes, default 1 MB]
#include "bench/BenchProcess.h"
#include "data/SettingsStore.h"
#include "platform/PrivateProfile.h"
#include "platform/qt/MessageBox.h"
#include "sms/core/SMSKeywords.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msSince(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The i-th word of a shape: one byte cycling over letters and digits, or one
// of the 3,760 characters of the first level of double-byte characters.
using WordOf = std::function<std::string(size_t)>;

std::string oneByteWord(size_t i) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    return std::string(1, kChars[i % (sizeof kChars - 1)]);
}

std::string twoByteWord(size_t i) {
    const size_t k = i % (40 * 94);
    return {static_cast<char>(0xB0 + k / 94), static_cast<char>(0xA1 + k % 94)};
}

// A keyword file of at most the download's limit, LF line ends (the most
// words a file of that size holds).
std::string keywordFile(const WordOf& word, size_t& words) {
    const size_t limit = static_cast<size_t>(kMaxSmsKeywordFileBytes) - 64;
    std::string lines;
    words = 0;
    for (;;) {
        std::string l = "V" + std::to_string(words + 1) + "=" + word(words) + "\n";
        if (lines.size() + l.size() > limit)
            break;
        lines += l;
        ++words;
    }
    return "[SMSKeyword]\nVer=20300101\nCount=" + std::to_string(words) + "\n" + lines;
}

// A settings file as the program writes it, [SMSKeyword] holding count words
// or as many as fit in maxBytes; count gets the words written.
std::string settingsFile(const WordOf& word, size_t& count, size_t maxBytes) {
    std::string lines;
    size_t i = 0;
    for (; i < count; ++i) {
        std::string l = "Value" + std::to_string(i + 1) + "=" + word(i) + "\r\n";
        if (lines.size() + l.size() + 120 > maxBytes)
            break;
        lines += l;
    }
    count = i;
    return "[General]\r\nLoginName=user\r\nWindowState=2\r\n"
           "[SMSKeyword]\r\nVer=20300101\r\nUptTime=2026121320\r\nCount=" +
           std::to_string(count) + "\r\n" + lines;
}

// A settings file of an earlier version, whose [SMSKeyword] (the 34 built-in
// words) comes before the sections below it: value lists of 500 entries.
std::string olderSettingsFile() {
    std::string t = "[SMSKeyword]\r\nVer=20091221\r\nUptTime=2026121319\r\nCount=34\r\n";
    const auto& builtin = builtinSensitiveKeywords();
    for (size_t i = 0; i < builtin.size(); ++i)
        t += "Value" + std::to_string(i + 1) + "=" + builtin[i] + "\r\n";
    t += "[General]\r\nLoginName=user\r\nWindowState=2\r\n";
    for (const char* s : {"PersCatalog", "UnitCatalog", "MsgType", "PersInterest"}) {
        t += std::string("[") + s + "]\r\nCount=500\r\n";
        for (int i = 1; i <= 500; ++i)
            t += "Value" + std::to_string(i) + "=分类" + std::to_string(i) + "\r\n";
    }
    return t;
}

// The text of n bytes: a character no list holds, repeated.
std::string cleanText(size_t n) {
    std::string t;
    while (t.size() + 2 <= n)
        t += "\xE0\xA1";
    return t;
}

// A text holding every distinct word of the shape once.
std::string everyWordText(const WordOf& word, size_t distinct) {
    std::string t;
    for (size_t i = 0; i < distinct; ++i)
        t += word(i);
    return t;
}

// The button's window-thread work: the list copied out of the settings, the
// check (no download this hour), the list copied back.
double checkMs(const std::vector<std::string>& settingsList, const std::string& text,
               size_t& found) {
    std::vector<std::string> back;
    const auto t0 = Clock::now();
    SmsKeywordState state{"9999999999", "20300101", settingsList};
    std::string words;
    CheckSensitiveKeyword(text, state, SmsKeywordSource{}, words, {});
    back = state.words;
    const double took = msSince(t0);
    found =
        words.empty() ? 0 : static_cast<size_t>(std::count(words.begin(), words.end(), ',')) + 1;
    return took;
}

// The box the button shows with the words found, until it is on screen.
double boxMs(const std::string& found) {
    double shown = 0;
    const auto t0 = Clock::now();
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box)
            box->repaint();
        shown = msSince(t0);
        if (box)
            box->close();
    });
    showMessageBox("短信内容中发现以下敏感关键字,可能被移动运营商拦截并正常计费,为保护您的利益,"
                   "建议修改或取消!\n[" +
                       found + "]",
                   "提示", msgbox::Icon::Warning);
    return shown;
}

struct Shape {
    const char* name;
    WordOf word;
    size_t distinct;
};

} // namespace

int main(int argc, char** argv) {
    benchprocess::startWindowBench();
    QApplication app(argc, argv);
    const size_t longest = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : size_t{1} << 20;
    const fs::path dir = benchprocess::makeFolder("sms_keyword");

    const Shape shapes[] = {{"one-byte words", oneByteWord, 62},
                            {"two-byte words", twoByteWord, 40 * 94}};
    for (const Shape& shape : shapes) {
        std::printf("== %s ==\n", shape.name);

        // (a) The download's file taken as the list.
        size_t inFile = 0;
        const std::string file = keywordFile(shape.word, inFile);
        SmsKeywordSource source;
        source.host = "unused";
        source.localFile = dir / "velmoran.sms";
        writeFile(source.localFile, file);
        SmsKeywordState state{"", "20091221", {}};
        auto t0 = Clock::now();
        RefreshSensitiveKeywords(state, source, {}, "2026121320", [](const SmsKeywordSource&) {
            return SmsKeywordFetch{true, {}};
        });
        std::printf("download: file %zu bytes, %zu words; taken %zu words in %.1f ms\n",
                    file.size(), inFile, state.words.size(), msSince(t0));
        const std::vector<std::string> list = state.words;

        // (b) The check and the box, with the list as the download left it.
        struct Text {
            std::string name;
            std::string text;
        };
        std::vector<Text> texts;
        for (size_t n : {size_t{200}, size_t{8} << 10, size_t{64} << 10, size_t{1} << 20})
            if (n <= longest)
                texts.push_back({std::to_string(n) + " bytes, no word", cleanText(n)});
        texts.push_back({"every word", everyWordText(shape.word, shape.distinct)});
        for (const Text& t : texts) {
            size_t found = 0;
            const double took = checkMs(list, t.text, found);
            std::printf("check %-22s (%7zu bytes): %9.1f ms, %zu words found\n", t.name.c_str(),
                        t.text.size(), took, found);
        }
        {
            SmsKeywordState s{"9999999999", "20300101", list};
            std::string found;
            CheckSensitiveKeyword(texts.back().text, s, SmsKeywordSource{}, found, {});
            std::printf("box with every word found (%zu bytes of words): %.1f ms\n", found.size(),
                        boxMs(found));
        }

        // (c), (d) The settings at start-up and at a save, with as many words
        // as the download brought, as many as the settings file's read limit
        // lets in, and ten times the download.
        const size_t unbounded = ~size_t{0};
        const std::pair<size_t, size_t> sizes[] = {
            {inFile, unbounded}, {unbounded, profile::kMaxFileBytes}, {inFile * 10, unbounded}};
        for (auto [count, maxBytes] : sizes) {
            const fs::path ini = dir / "Velmoran.INI";
            const fs::path sys = dir / "Velmoran.SYS";
            const std::string text = settingsFile(shape.word, count, maxBytes);
            writeFile(ini, text);
            CSettingsStore store;
            t0 = Clock::now();
            LoadSettingsFiles(store, ini, sys);
            const double load = msSince(t0);
            const size_t loaded = store.list(VL::SMSKeyword).items.size();
            t0 = Clock::now();
            const bool saved = SaveSettingsFile(store, ini).ok();
            const double save = msSince(t0);
            std::printf("settings of %zu words (%zu bytes): start-up load %.1f ms (%zu words), "
                        "save %.1f ms (%s, %ju bytes)\n",
                        count, text.size(), load, loaded, save, saved ? "ok" : "FAILED",
                        static_cast<std::uintmax_t>(fs::file_size(ini)));
        }

        // The first save after the download grew the list, in a file whose
        // [SMSKeyword] has sections after it.
        const fs::path ini = dir / "Velmoran.INI";
        writeFile(ini, olderSettingsFile());
        CSettingsStore older;
        LoadSettingsFiles(older, ini, dir / "Velmoran.SYS");
        older.list(VL::SMSKeyword).items = list;
        t0 = Clock::now();
        const bool grew = SaveSettingsFile(older, ini).ok();
        std::printf(
            "save of the list grown from 34 to %zu words, sections after it: %.1f ms (%s)\n",
            list.size(), msSince(t0), grew ? "ok" : "FAILED");
    }
    fs::remove_all(dir);
    return 0;
}
