#pragma once
// Private-profile (INI) files with the semantics of the Windows functions, on
// GBK bytes: lines end in CR LF, LF or a lone CR, section and key names match
// ignoring ASCII case, values are trimmed, lose one pair of enclosing quotes
// and end at a NUL byte (read and written), reads are cut to the caller's
// buffer without splitting a double-byte character, writes keep every other
// line and comment, end lines with CR LF and replace the file atomically.
#include "platform/RegularFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace profile {

// The most of one file that is read: far beyond any settings the program
// writes. A larger file, or one that is no regular file (a FIFO, a device),
// is neither read nor ever written: reads give their defaults.
inline constexpr std::uint64_t kMaxFileBytes = 16ull << 20;

// Why reads of file give their defaults although it is there: Ok when it is
// read, or when there is no such file.
RegularFileStatus fileStatus(const std::filesystem::path& file);

// The value of key in section, or def when the key (or file) is missing.
// At most bufferSize - 1 bytes come back, as GetPrivateProfileString gives.
std::string getString(const std::filesystem::path& file, std::string_view section,
                      std::string_view key, std::string_view def, size_t bufferSize = 1024);

// The leading decimal number of the value (sign allowed), or def when missing.
int getInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
           int def);

// Sets key in section, creating file and section on demand. Returns false
// when the file cannot be written.
bool writeString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::string_view value);

// Removes one key, or a whole section with its keys.
bool deleteKey(const std::filesystem::path& file, std::string_view section, std::string_view key);
bool deleteSection(const std::filesystem::path& file, std::string_view section);

// Names in file order, as they are written.
std::vector<std::string> sectionNames(const std::filesystem::path& file);
std::vector<std::string> keyNames(const std::filesystem::path& file, std::string_view section);

// One key line of a section: its trimmed name and its value as a read gives
// it (trimmed, one pair of quotes taken off, not cut to any buffer).
struct Entry {
    std::string key;
    std::string value;
};
// Every key line of the section in file order, repeated names included (a
// read takes the first). Readers of long lists take a section whole with it
// instead of one read per key.
std::vector<Entry> sectionEntries(const std::filesystem::path& file, std::string_view section);

// The number a value reads as: the leading decimal number (sign allowed,
// wrapping at 32 bits), 0 for a non-number, def for an empty value.
int parseInt(std::string_view value, int def);

// Groups the writes to one file: while a Batch lives, writes to that file
// change only the cached copy (reads see them); the file is replaced once,
// when the last Batch on it commits or goes out of scope. Saving hundreds of
// settings then costs one file replacement instead of hundreds.
class Batch {
public:
    explicit Batch(std::filesystem::path file);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Ends the batch early; false when the file could not be written (or
    // read, when the batch began).
    bool commit();
    // The errno of that failure; 0 while none.
    int error() const { return m_error; }

private:
    std::filesystem::path m_file;
    bool m_open = true;
    int m_error = 0;
};

// One INI file's bytes held in memory and edited line by line. The file
// functions above work on it; it also parses any buffer on its own.
class Document {
public:
    static Document parse(std::string_view bytes);
    std::string serialize() const;

    // The trimmed, unquoted value of the first matching key of the first
    // matching section; nothing when the section or key is missing.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    std::string getString(std::string_view section, std::string_view key, std::string_view def,
                          size_t bufferSize = 1024) const;
    int getInt(std::string_view section, std::string_view key, int def) const;

    // False for names that cannot be stored (empty, line breaks, '=' in a key,
    // a key that would read as a comment or section). Line breaks in a value
    // become blanks so a value never adds lines of its own.
    bool setString(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(std::string_view section) const;
    std::vector<Entry> entries(std::string_view section) const;

    // Grows with every change of the bytes; equal before and after an edit
    // means there is nothing to write.
    unsigned long revision() const { return m_revision; }

private:
    struct Line {
        std::string text; // without its line end
        std::string eol;  // "\r\n", "\n" or "" for a last line without one
    };
    // A section owns its lines, so that a key added to one shifts nothing in
    // the others: a save that adds thousands of keys to a section in the
    // middle costs what it adds.
    struct Section {
        std::string name;
        std::vector<Line> lines; // "[name]" and every line up to the next section
        size_t lastKey = 0;      // line after which a new key goes
        std::vector<size_t> keyLines;
        std::unordered_map<std::string, size_t> keys; // lower-case name -> first line
    };

    // Every line in file order, the document left empty; and the document
    // made of such lines.
    std::vector<Line> takeLines();
    void build(std::vector<Line> lines);
    static void indexKeys(Section& s);
    void indexSections();
    Section* findSection(std::string_view name);
    const Section* findSection(std::string_view name) const;
    std::optional<size_t> findKeyLine(const Section& s, std::string_view key) const;
    // The last line of the document, or nothing when it is empty.
    Line* lastLine();

    std::vector<Line> m_head; // lines before the first section: never read
    std::vector<Section> m_sections;
    std::unordered_map<std::string, size_t> m_sectionIndex; // lower-case name -> first section
    unsigned long m_revision = 0;
};

} // namespace profile
