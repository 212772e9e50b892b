#pragma once
// Input files under tests/data, each beside the text it must give
// ("<input>.expected", UTF-8, one field a line): the cases of a folder, and
// the comparison, which shows a line diff on a mismatch and, for a new
// input without its expected file yet, what was read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace expected_files {

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A value on one line: line breaks and backslashes shown escaped.
inline std::string oneLine(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// The names of the input files of a folder (every file but the expected
// ones), sorted.
inline std::vector<std::string> inputs(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() != ".expected")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A test name for an input file ("own_export.vcf" -> "own_export_vcf").
inline std::string testName(std::string name) {
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// The lines of expected and actual that differ, "-" for expected and "+" for
// actual, with a line of context around them (a longest common subsequence
// of lines; the files are small).
inline std::string lineDiff(const std::string& expected, const std::string& actual) {
    const auto split = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };
    const std::vector<std::string> a = split(expected), b = split(actual);
    std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1
                                        : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<std::string> out;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            out.push_back("  " + a[i]);
            ++i, ++j;
        } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
            out.push_back("- " + a[i++]);
        } else {
            out.push_back("+ " + b[j++]);
        }
    }
    std::string text;
    for (size_t k = 0; k < out.size(); ++k) {
        const auto changed = [&](size_t at) { return at < out.size() && out[at][0] != ' '; };
        if (changed(k) || changed(k + 1) || (k > 0 && changed(k - 1)))
            text += out[k] + "\n";
        else if (!text.empty() && text.substr(text.size() - 4) != "...\n")
            text += "...\n";
    }
    return text;
}

inline void expectFile(const std::filesystem::path& expected, const std::string& actual) {
    if (!std::filesystem::exists(expected)) {
        ADD_FAILURE() << "no " << expected << "; what was read:\n" << actual;
        return;
    }
    const std::string want = slurp(expected);
    EXPECT_TRUE(want == actual) << "what was read differs from " << expected
                                << " (- expected, + read):\n"
                                << lineDiff(want, actual);
}

} // namespace expected_files
