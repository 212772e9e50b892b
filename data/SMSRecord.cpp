#include "data/SMSRecord.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/FileErrorText.h"
#include "data/ValueList.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

const std::array<const char*, g_smsFieldCount> g_smsFieldCaptions = {
    "移动电话", "姓名/名称", "内容", "方向", "通道", "时间", "状态", "来源",
};

namespace {

constexpr std::string_view kLineBreakEscape = "\\0d0a";

bool needsQuotes(std::string_view field) {
    return field.find_first_of(",\r\n \t\"") != std::string_view::npos;
}

// Every line break, CR LF or a lone CR or LF, becomes the escape, so that a
// message always stays on one line of the file.
std::string escapeLineBreaks(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\r' || c == '\n') {
            out += kLineBreakEscape;
            if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Each escape read back as CR LF, found at character starts. The writer puts
// it after any byte, so a lead byte right before it is a byte of its own (a
// stray byte kept before a line break), not one character with its
// backslash; like a typed "\0d0a", a character ending in a backslash before
// "0d0a" is what the line form cannot carry.
// Into out, whose room a record's field reuses from line to line.
void unescapeLineBreaks(std::string_view piece, std::string& out) {
    out.clear();
    // Most pieces hold no escape at all: they are the text as it is.
    if (piece.find(kLineBreakEscape) == std::string_view::npos) {
        out.append(piece);
        return;
    }
    out.reserve(piece.size());
    for (size_t i = 0; i < piece.size();) {
        if (piece.substr(i).starts_with(kLineBreakEscape)) {
            out += "\r\n";
            i += kLineBreakEscape.size();
            continue;
        }
        size_t n = gbk::stepAt(piece, i);
        if (n > 1 && piece.substr(i + 1).starts_with(kLineBreakEscape))
            n = 1;
        out.append(piece.substr(i, n));
        i += n;
    }
}

bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// What failed and why, in Chinese; the folder messages around it name the file.
std::string systemError(std::string_view what, int err) {
    std::string text(what);
    if (const std::string reason = fileErrorText(err); !reason.empty()) {
        text += '(';
        text += reason;
        text += ')';
    }
    return text;
}

// The fields as CSMSList::Add keeps them; most need nothing.
void trimFields(CSMSRecord& record) {
    for (int i = 0; i < g_smsFieldCount; ++i) {
        const std::string& field = record.GetField(i);
        if (gbk::trimmedView(field).size() != field.size())
            record.SetField(i, gbk::trim(field));
    }
}

void setError(std::string* errorText, std::string text) {
    if (errorText) {
        *errorText = std::move(text);
    }
}

// Replaces the file as a whole, so a crash or a full disk never leaves half
// a file behind. The messages are the user's own: a new file is private.
int replaceFileAtomically(const fs::path& path, std::string_view data, std::string* errorText,
                          IErrorReport* report) {
    AtomicFile file(path);
    if (!file.isOpen()) {
        setError(errorText, systemError("无法创建文件", file.error()));
        return CSMSList::kCreateError;
    }
    if (!file.write(data) || !file.commit()) {
        setError(errorText, systemError("写入文件时出错", file.error()));
        if (report)
            report->ReportError(frameworkFileErrorText(FileAction::Write, path, file.error()));
        return CSMSList::kWriteError;
    }
    return 0;
}

// 0 when the file opens for reading and writing, else the system's error.
// Only a regular file is opened: anything else is refused by the read.
int openForReadWrite(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return 0;
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno ? errno : EIO;
    ::close(fd);
    return 0;
}

} // namespace

void CSMSRecord::Clear() {
    for (std::string& field : m_fields) {
        field.clear();
    }
}

int CSMSRecord::FormatLine(std::string& out) const {
    // Whole folders are written line by line: no copy of a field.
    std::string line;
    for (int i = 0; i < g_smsFieldCount; ++i) {
        if (i > 0) {
            line += ',';
        }
        std::string_view field = m_fields[i];
        const size_t first = field.find_first_not_of(" \t\r\n");
        field = first == std::string_view::npos
                    ? std::string_view()
                    : field.substr(first, field.find_last_not_of(" \t\r\n") - first + 1);
        if (!needsQuotes(field)) {
            line += field;
            continue;
        }
        line += '"';
        for (const char c : field) {
            if (c == '"') {
                line += '"';
            }
            line += c;
        }
        line += '"';
    }
    if (line.find_first_of("\r\n") == std::string::npos)
        out = std::move(line);
    else
        out = escapeLineBreaks(line);
    return static_cast<int>(out.size());
}

int CSMSRecord::ParseLine(std::string_view line) {
    if (line.empty()) {
        return 0;
    }
    // A GBK trail byte is never a comma, blank, TAB or quote, so bytes will do.
    int fieldsSet = 0;
    size_t i = 0;
    const size_t n = line.size();
    std::string piece;
    for (;;) {
        while (i < n && isBlankOrTab(line[i])) {
            ++i;
        }
        piece.clear();
        bool quoted = false;
        if (i < n && line[i] == '"') {
            quoted = true;
            for (++i; i < n; ++i) {
                if (line[i] != '"') {
                    piece += line[i];
                } else if (i + 1 < n && line[i + 1] == '"') {
                    piece += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        }
        const size_t comma = std::min(line.find(',', i), n);
        piece.append(line.substr(i, comma - i));
        i = comma;
        if (!quoted) {
            piece.erase(piece.find_last_not_of(" \t\r\n") + 1);
        }
        if (fieldsSet < g_smsFieldCount) {
            unescapeLineBreaks(piece, m_fields[fieldsSet++]);
        }
        if (i >= n) {
            break;
        }
        ++i;
    }
    return fieldsSet + 1;
}

bool CSMSRecord::MatchKeyword(std::string_view keyword, int scope) const {
    const std::string key = gbk::toUpper(gbk::trim(keyword));
    if (key.empty()) {
        return false;
    }
    // Whether the digits of one of the recipients' numbers contain the text.
    auto numbersContain = [this](std::string_view digits) {
        CValueList numbers;
        numbers.Parse(kListCategories, m_fields[Mobiles]);
        std::string item;
        for (int i = 0; i < numbers.GetCount(); ++i) {
            numbers.GetAt(i, item);
            if (filterChars(item, 1).find(digits) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    if (scope == 1) {
        // A keyword without digits names no number: it matches nothing
        // rather than every message.
        const std::string digits = filterChars(key, 1);
        return !digits.empty() && numbersContain(digits);
    }
    // A search asks every message of every folder, so the work is kept
    // small. Folding a field changes only letters that stand as characters
    // of their own, which a key without any letter byte never matches, and
    // the walk over characters stays the same: such a key is looked for in
    // the field as it is. The others are folded in one buffer of the thread's.
    const bool folds = std::any_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    thread_local std::string upper;
    auto fieldContains = [&key, folds](const std::string& field) {
        if (!folds)
            return gbk::contains(field, key);
        upper.assign(field);
        gbk::makeUpper(upper);
        return gbk::contains(upper, key);
    };
    if (scope >= 2 && scope <= g_smsFieldCount) {
        return fieldContains(m_fields[scope - 1]);
    }
    for (const std::string& field : m_fields) {
        if (fieldContains(field)) {
            return true;
        }
    }
    // The numbers' digits hold digits alone: any other byte is never found.
    const bool digitsOnly =
        std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digitsOnly && numbersContain(key);
}

void CSMSList::RemoveAll() {
    m_records.clear();
    m_maxNumber = 0;
}

int CSMSList::Add(const CSMSRecord& record, int number) {
    auto copy = std::make_unique<CSMSRecord>(record);
    for (int i = 0; i < g_smsFieldCount; ++i) {
        copy->SetField(i, gbk::trim(copy->GetField(i)));
    }
    if (number == -1) {
        number = ++m_maxNumber;
    } else if (number > m_maxNumber) {
        m_maxNumber = number;
    }
    copy->SetUID(number);
    m_records.push_back(std::move(copy));
    return m_maxNumber;
}

int CSMSList::RemoveByUID(int number) {
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if ((*it)->GetUID() == number) {
            m_records.erase(it);
            return 1;
        }
    }
    return 0;
}

CSMSRecord* CSMSList::FindByUID(int number) {
    return const_cast<CSMSRecord*>(std::as_const(*this).FindByUID(number));
}

const CSMSRecord* CSMSList::FindByUID(int number) const {
    for (const auto& record : m_records) {
        if (record->GetUID() == number) {
            return record.get();
        }
    }
    return nullptr;
}

std::vector<const CSMSRecord*> CSMSList::FindByUIDs(const std::vector<int>& numbers) const {
    std::unordered_map<int, const CSMSRecord*> wanted;
    wanted.reserve(numbers.size());
    for (int number : numbers)
        wanted.emplace(number, nullptr);
    // The first message of a number, as FindByUID gives it.
    for (const auto& record : m_records)
        if (auto it = wanted.find(record->GetUID()); it != wanted.end() && !it->second)
            it->second = record.get();
    std::vector<const CSMSRecord*> found;
    found.reserve(numbers.size());
    for (int number : numbers)
        found.push_back(wanted[number]);
    return found;
}

int CSMSList::RemoveByUIDs(const std::unordered_set<int>& numbers) {
    if (numbers.empty())
        return 0;
    return static_cast<int>(std::erase_if(
        m_records, [&numbers](const auto& record) { return numbers.count(record->GetUID()) > 0; }));
}

CSMSRecord* CSMSList::GetAt(int position) {
    return const_cast<CSMSRecord*>(std::as_const(*this).GetAt(position));
}

const CSMSRecord* CSMSList::GetAt(int position) const {
    if (position < 0 || position >= GetCount()) {
        return nullptr;
    }
    return m_records[static_cast<size_t>(position)].get();
}

int CSMSList::SaveToFile(const fs::path& path, std::string* errorText, IErrorReport* report) const {
    if (m_records.empty()) {
        return 0;
    }
    std::string data;
    std::string line;
    for (const auto& record : m_records) {
        record->FormatLine(line);
        data += line;
        data += "\r\n";
    }
    if (const int rc = replaceFileAtomically(path, data, errorText, report); rc < 0) {
        return rc;
    }
    return static_cast<int>(data.size());
}

int CSMSList::LoadFromFile(const fs::path& path, std::string* errorText,
                           const SmsReadProgress& progress, const SmsRecordFilter& keep) {
    // A folder's file is the one its messages are written back to: one that
    // does not open for writing is not shown as if it could take them.
    if (const int error = openForReadWrite(path); error != 0) {
        setError(errorText, systemError("无法打开文件", error));
        return kOpenError;
    }
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        setError(errorText, systemError("无法打开文件", EISDIR));
        return kOpenError;
    }
    errno = 0;
    RegularFile file(path);
    if (!file.isOpen()) {
        if (file.status() == RegularFileStatus::CannotOpen)
            setError(errorText, systemError("无法打开文件", file.error() ? file.error() : EIO));
        else if (file.status() == RegularFileStatus::NotRegular)
            // A reason, as the others are: the folder's message names the file.
            setError(errorText, "不是普通文件(可能是设备、管道或文件夹),无法读取");
        else
            setError(errorText, regularFileRefusal(file.status(), gbk::fromUtf8(path.string())));
        return kOpenError;
    }
    // Whatever goes wrong, the list is left as it was.
    const size_t kept = m_records.size();
    const int keptMax = m_maxNumber;
    auto fail = [&](int code, std::string reason) {
        m_records.resize(kept);
        m_maxNumber = keptMax;
        setError(errorText, std::move(reason));
        return code;
    };
    int added = 0;
    CSMSRecord work;
    auto take = [&](std::string_view line) {
        line = gbk::trimmedView(line);
        if (line.empty())
            return;
        work.Clear();
        work.ParseLine(line);
        if (keep) {
            trimFields(work);
            if (!keep(work))
                return;
        }
        Add(work, -1);
        ++added;
    };
    std::vector<char> block(size_t{1} << 20);
    std::string pending; // the start of a line the next block goes on with
    std::uint64_t done = 0;
    for (;;) {
        const ssize_t got = ::read(file.fd(), block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(kOpenError, systemError("读取文件时出错", errno));
        if (got == 0)
            break;
        done += static_cast<std::uint64_t>(got);
        std::string_view bytes(block.data(), static_cast<size_t>(got));
        const auto tooLong = [&] {
            return fail(kOpenError, gbk::format("文件中有一行超过%d KB,不是短信文件,无法读取",
                                                static_cast<int>(kMaxSmsLineBytes >> 10)));
        };
        for (size_t end; (end = bytes.find('\n')) != std::string_view::npos;
             bytes.remove_prefix(end + 1)) {
            if (pending.size() + end > kMaxSmsLineBytes)
                return tooLong();
            if (pending.empty()) {
                take(bytes.substr(0, end));
            } else {
                pending.append(bytes.substr(0, end));
                take(pending);
                pending.clear();
            }
        }
        if (pending.size() + bytes.size() > kMaxSmsLineBytes)
            return tooLong();
        pending.append(bytes);
        if (progress && !progress(done, file.size()))
            return fail(kCancelled, {});
    }
    take(pending);
    return added;
}

void CSMSList::Swap(CSMSList& other) noexcept {
    m_records.swap(other.m_records);
    std::swap(m_maxNumber, other.m_maxNumber);
}
