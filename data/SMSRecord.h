#pragma once
// One SMS message and a list of them, as kept in the SMS folder files: one
// message per line, eight comma-separated fields, GBK text, CR LF line ends.
#include "platform/ErrorReport.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

inline constexpr int g_smsFieldCount = 8;
extern const std::array<const char*, g_smsFieldCount> g_smsFieldCaptions;

class CSMSRecord {
public:
    // Field indexes; state comes before source, as in the files.
    enum Field {
        Mobiles = 0, // numbers joined by ";"
        Names = 1,
        Content = 2,
        Direction = 3, // "发送" or "草稿"
        Channel = 4,
        Time = 5, // "%Y%m%d%H%M%S"
        State = 6,
        Source = 7, // "手工" when typed by hand
    };

    CSMSRecord() = default;
    // A copy carries the texts only; its number is given again by a list.
    CSMSRecord(const CSMSRecord& other) : m_fields(other.m_fields) {}
    CSMSRecord& operator=(const CSMSRecord& other) {
        m_fields = other.m_fields;
        return *this;
    }
    virtual ~CSMSRecord() = default;

    const std::string& GetField(int index) const { return m_fields.at(index); }
    void SetField(int index, std::string text) { m_fields.at(index) = std::move(text); }
    int GetUID() const { return m_number; }
    void SetUID(int number) { m_number = number; }

    void Clear();

    // Sets out to the message's line (without line end); returns its length in bytes.
    int FormatLine(std::string& out) const;
    // Sets fields 0, 1, ... from one line; fields beyond the line's pieces keep
    // their text. 0 for an empty line, else the number of fields set plus one.
    int ParseLine(std::string_view line);
    // Whether the message matches the keyword in the scope: 1 numbers, 2 to 8
    // field scope-1, anything else every field.
    bool MatchKeyword(std::string_view keyword, int scope) const;

private:
    std::array<std::string, g_smsFieldCount> m_fields;
    int m_number = 0;
};

// An SMS folder file is read line by line, so memory holds the messages read
// and one line, whatever the file's size: every file the program grows by
// its appends opens with every message. A line the program writes is one
// message of at most 200 characters to at most 200 numbers with their
// names, a few kilobytes; a line longer than this is no message, and a file
// that holds one is refused as it stands.
inline constexpr std::size_t kMaxSmsLineBytes = std::size_t{1} << 20;

// Told while a folder file is read: bytes read so far and the file's size
// when it was opened. False stops the read.
using SmsReadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;
// Which messages of a file a read keeps; each is shown as the list would
// hold it (its fields trimmed).
using SmsRecordFilter = std::function<bool(const CSMSRecord&)>;

class CSMSList {
public:
    // Return codes of the file operations.
    static constexpr int kOpenError = -100;
    static constexpr int kCreateError = -200;
    static constexpr int kWriteError = -209;
    static constexpr int kCancelled = -300;

    CSMSList() = default;
    CSMSList(const CSMSList&) = delete;
    CSMSList& operator=(const CSMSList&) = delete;
    virtual ~CSMSList() = default;

    // Empties the list; numbering starts again at 1.
    void RemoveAll();
    // Appends a trimmed copy; number -1 gives the next number. Returns the largest number.
    int Add(const CSMSRecord& record, int number = -1);
    int RemoveByUID(int number);
    CSMSRecord* FindByUID(int number);
    const CSMSRecord* FindByUID(int number) const;
    // The messages of many numbers in one pass: for each number in its
    // order, its message or nullptr.
    std::vector<const CSMSRecord*> FindByUIDs(const std::vector<int>& numbers) const;
    // Removes the messages of all these numbers in one pass; the others keep
    // their order. Returns how many went.
    int RemoveByUIDs(const std::unordered_set<int>& numbers);
    int GetCount() const { return static_cast<int>(m_records.size()); }
    CSMSRecord* GetAt(int position);
    const CSMSRecord* GetAt(int position) const;
    int GetMaxNumber() const { return m_maxNumber; }

    // Replaces the file with the list's lines. Bytes written; 0 for an empty
    // list (the file is left alone); kCreateError, or kWriteError after the
    // framework's box for the file error (report, none for no box); the
    // reason in errorText.
    int SaveToFile(const std::filesystem::path& path, std::string* errorText = nullptr,
                   IErrorReport* report = nullptr) const;
    // Appends the file's messages. Only a regular file is read, and it must
    // open for writing too. The number added, kOpenError with the reason in
    // errorText, or kCancelled when progress stopped the read; after either
    // the list is as it was. With keep, only the messages it takes are added:
    // a search holds its matches alone, whatever the file's size.
    int LoadFromFile(const std::filesystem::path& path, std::string* errorText = nullptr,
                     const SmsReadProgress& progress = {}, const SmsRecordFilter& keep = {});
    // Exchanges the messages and the numbering of two lists.
    void Swap(CSMSList& other) noexcept;

private:
    std::vector<std::unique_ptr<CSMSRecord>> m_records;
    int m_maxNumber = 0;
};
