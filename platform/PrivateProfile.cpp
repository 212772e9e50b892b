#include "platform/PrivateProfile.h"

#include "Pallix/src/GbkText.h"
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace profile {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

enum class Kind { Blank, Comment, Section, Key, Other };

struct ParsedLine {
    Kind kind = Kind::Other;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // key value, trimmed, quotes still on
    size_t valueBegin = 0;  // offset in the line where the value's text starts
};

// The last ']' that is a whole character (a trail byte may be 0x5D).
size_t lastCloseBracket(std::string_view text) {
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ']')
            found = i;
        i += gbk::isLeadByte(c) && i + 1 < text.size() ? 2 : 1;
    }
    return found;
}

std::string_view trimView(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

ParsedLine parseLine(std::string_view text) {
    ParsedLine p;
    size_t b = 0;
    while (b < text.size() && isBlank(text[b]))
        ++b;
    if (b == text.size()) {
        p.kind = Kind::Blank;
        return p;
    }
    if (text[b] == ';') {
        p.kind = Kind::Comment;
        return p;
    }
    if (text[b] == '[') {
        const size_t close = lastCloseBracket(text.substr(b));
        if (close != std::string_view::npos) {
            p.kind = Kind::Section;
            p.name = trimView(text.substr(b + 1, close - 1));
            return p;
        }
    }
    // '=' is below every GBK trail byte, so the first '=' byte is a real one.
    const size_t eq = text.find('=', b);
    if (eq == std::string_view::npos) {
        p.kind = Kind::Other;
        return p;
    }
    p.kind = Kind::Key;
    p.name = trimView(text.substr(b, eq - b));
    size_t v = eq + 1;
    while (v < text.size() && isBlank(text[v]))
        ++v;
    p.valueBegin = v;
    p.value = trimView(text.substr(v));
    return p;
}

std::string unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// A value as every reader gets it: unquoted and ended at a NUL byte, as a
// value read into a character buffer ends. The writer ends a value there
// too, so what is shown is what a save keeps, and an unchanged value keeps
// its line byte for byte.
std::string readValue(std::string_view v) {
    std::string value = unquote(v);
    if (const size_t nul = value.find('\0'); nul != std::string::npos)
        value.resize(nul);
    return value;
}

std::string readableName(std::string_view name) {
    return std::string(trimView(name));
}

bool hasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

} // namespace

// ---------------------------------------------------------------- Document

namespace {

// Appends a line with a CR LF; a last line without a line end gets one.
template <typename LineT>
void appendLine(std::vector<LineT>& lines, std::string text) {
    if (!lines.empty() && lines.back().eol.empty())
        lines.back().eol = "\r\n";
    lines.push_back(LineT{std::move(text), "\r\n"});
}

} // namespace

Document Document::parse(std::string_view bytes) {
    std::vector<Line> lines;
    size_t pos = 0;
    // A line ends in LF, CR LF or a lone CR (as editors of some systems
    // still write); each keeps its own end, so the bytes come back as read.
    while (pos < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", pos);
        Line line;
        if (end == std::string_view::npos) {
            line.text.assign(bytes.substr(pos));
            pos = bytes.size();
        } else {
            const size_t next =
                bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? end + 2
                                                                                       : end + 1;
            line.text.assign(bytes.substr(pos, end - pos));
            line.eol.assign(bytes.substr(end, next - end));
            pos = next;
        }
        lines.push_back(std::move(line));
    }
    Document d;
    d.build(std::move(lines));
    return d;
}

std::string Document::serialize() const {
    size_t total = 0;
    const auto measure = [&total](const std::vector<Line>& lines) {
        for (const Line& l : lines)
            total += l.text.size() + l.eol.size();
    };
    measure(m_head);
    for (const Section& s : m_sections)
        measure(s.lines);
    std::string out;
    out.reserve(total);
    const auto write = [&out](const std::vector<Line>& lines) {
        for (const Line& l : lines) {
            out += l.text;
            out += l.eol;
        }
    };
    write(m_head);
    for (const Section& s : m_sections)
        write(s.lines);
    return out;
}

std::vector<Document::Line> Document::takeLines() {
    std::vector<Line> lines = std::move(m_head);
    for (Section& s : m_sections)
        std::move(s.lines.begin(), s.lines.end(), std::back_inserter(lines));
    m_head.clear();
    m_sections.clear();
    m_sectionIndex.clear();
    return lines;
}

void Document::build(std::vector<Line> lines) {
    m_head.clear();
    m_sections.clear();
    // Lines before the first section belong to no section and are never read.
    for (Line& line : lines) {
        const ParsedLine p = parseLine(line.text);
        if (p.kind == Kind::Section) {
            Section s;
            s.name.assign(p.name);
            m_sections.push_back(std::move(s));
        }
        (m_sections.empty() ? m_head : m_sections.back().lines).push_back(std::move(line));
    }
    for (Section& s : m_sections)
        indexKeys(s);
    indexSections();
}

void Document::indexKeys(Section& s) {
    s.lastKey = 0;
    s.keyLines.clear();
    s.keys.clear();
    for (size_t i = 1; i < s.lines.size(); ++i) {
        const ParsedLine p = parseLine(s.lines[i].text);
        if (p.kind == Kind::Key) {
            s.lastKey = i;
            s.keyLines.push_back(i);
            s.keys.try_emplace(gbk::toLower(p.name), i);
        }
    }
}

void Document::indexSections() {
    m_sectionIndex.clear();
    for (size_t i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.try_emplace(gbk::toLower(m_sections[i].name), i);
}

Document::Section* Document::findSection(std::string_view name) {
    const auto it = m_sectionIndex.find(gbk::toLower(trimView(name)));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

const Document::Section* Document::findSection(std::string_view name) const {
    const auto it = m_sectionIndex.find(gbk::toLower(trimView(name)));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

std::optional<size_t> Document::findKeyLine(const Section& s, std::string_view key) const {
    const auto it = s.keys.find(gbk::toLower(trimView(key)));
    if (it == s.keys.end())
        return std::nullopt;
    return it->second;
}

Document::Line* Document::lastLine() {
    for (auto s = m_sections.rbegin(); s != m_sections.rend(); ++s)
        if (!s->lines.empty())
            return &s->lines.back();
    return m_head.empty() ? nullptr : &m_head.back();
}

std::optional<std::string> Document::find(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s)
        return std::nullopt;
    const auto line = findKeyLine(*s, key);
    if (!line)
        return std::nullopt;
    return readValue(parseLine(s->lines[*line].text).value);
}

std::string Document::getString(std::string_view section, std::string_view key,
                                std::string_view def, size_t bufferSize) const {
    if (bufferSize == 0)
        return {};
    const auto value = find(section, key);
    // A default loses its trailing blanks, as the system function strips them.
    std::string text = value ? *value : gbk::trimRight(def);
    text.resize(gbk::safePrefixLength(text, bufferSize - 1));
    return text;
}

int Document::getInt(std::string_view section, std::string_view key, int def) const {
    const auto value = find(section, key);
    return value ? parseInt(*value, def) : def;
}

int parseInt(std::string_view v, int def) {
    if (v.empty())
        return def;
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-'))
        negative = v[i++] == '-';
    // Wraps at 32 bits like the system's conversion; a non-number reads 0.
    std::uint32_t n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        n = n * 10u + static_cast<std::uint32_t>(v[i] - '0');
    if (negative)
        n = 0u - n;
    return static_cast<int>(n);
}

bool Document::setString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string sec = readableName(section);
    const std::string k = readableName(key);
    if (sec.empty() || k.empty() || hasLineBreakOrNul(sec) || hasLineBreakOrNul(k) ||
        k.find('=') != std::string::npos || k.front() == ';' || k.front() == '[')
        return false;
    std::string v(value.substr(0, value.find('\0')));
    for (char& c : v)
        if (c == '\r' || c == '\n')
            c = ' ';
    // A read takes one pair of enclosing quotes off ("VIP" reads VIP): such a
    // value is written inside one more pair, which every reader of the format
    // takes off again, so the value reads back as it was given.
    const std::string_view bare = trimView(v);
    const std::string written = bare.size() >= 2 && (bare.front() == '"' || bare.front() == '\'') &&
                                        bare.back() == bare.front()
                                    ? "\"" + v + "\""
                                    : v;

    Section* s = findSection(sec);
    const std::string header = "[" + sec + "]";
    const ParsedLine headerLine = parseLine(header);
    if (!s && (headerLine.kind != Kind::Section || headerLine.name != sec)) {
        // A name that does not read back as a section header (a lone lead
        // byte before the "]"): the lines go in and the index is rebuilt.
        std::vector<Line> lines = takeLines();
        appendLine(lines, header);
        appendLine(lines, k + "=" + written);
        build(std::move(lines));
    } else if (!s) {
        // A new section goes at the end.
        if (Line* last = lastLine(); last && last->eol.empty())
            last->eol = "\r\n";
        Section added;
        added.name = sec;
        appendLine(added.lines, header);
        appendLine(added.lines, k + "=" + written);
        added.lastKey = 1;
        added.keyLines.push_back(1);
        added.keys.emplace(gbk::toLower(k), 1);
        m_sectionIndex.try_emplace(gbk::toLower(sec), m_sections.size());
        m_sections.push_back(std::move(added));
    } else if (const auto line = findKeyLine(*s, k)) {
        Line& l = s->lines[*line];
        const ParsedLine p = parseLine(l.text);
        // A value that already reads back the same keeps its line as it is.
        if (readValue(p.value) == v)
            return true;
        l.text = l.text.substr(0, p.valueBegin) + written;
    } else {
        // A new key of a known section goes after its last key; only the
        // blank and comment lines after that move.
        const size_t at = s->lastKey + 1;
        if (s->lines[at - 1].eol.empty())
            s->lines[at - 1].eol = "\r\n";
        s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at),
                        Line{k + "=" + written, "\r\n"});
        s->lastKey = at;
        s->keyLines.push_back(at);
        s->keys.try_emplace(gbk::toLower(k), at);
    }
    ++m_revision;
    return true;
}

bool Document::removeKey(std::string_view section, std::string_view key) {
    Section* s = findSection(section);
    if (!s)
        return true;
    const auto line = findKeyLine(*s, key);
    if (!line)
        return true;
    s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(*line));
    indexKeys(*s);
    ++m_revision;
    return true;
}

bool Document::removeSection(std::string_view section) {
    const Section* s = findSection(section);
    if (!s)
        return true;
    m_sections.erase(m_sections.begin() + (s - m_sections.data()));
    indexSections();
    ++m_revision;
    return true;
}

std::vector<std::string> Document::sectionNames() const {
    std::vector<std::string> names;
    names.reserve(m_sections.size());
    for (const Section& s : m_sections)
        names.push_back(s.name);
    return names;
}

std::vector<std::string> Document::keyNames(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* s = findSection(section))
        for (size_t line : s->keyLines)
            names.emplace_back(parseLine(s->lines[line].text).name);
    return names;
}

std::vector<Entry> Document::entries(std::string_view section) const {
    std::vector<Entry> out;
    if (const Section* s = findSection(section)) {
        out.reserve(s->keyLines.size());
        for (size_t line : s->keyLines) {
            const ParsedLine p = parseLine(s->lines[line].text);
            out.push_back({std::string(p.name), readValue(p.value)});
        }
    }
    return out;
}

// ---------------------------------------------------------------- files

namespace {

struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};

    bool operator==(const FileStamp& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// Returns false when the path exists but cannot be examined.
bool stampOf(const std::string& path, FileStamp& stamp) {
    struct stat st {};
    stamp = FileStamp{};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    stamp.exists = true;
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtime = st.st_mtim;
    return true;
}

struct CacheEntry {
    Document doc;
    FileStamp stamp;
    int batchDepth = 0;
    unsigned long savedRevision = 0;
};

constexpr size_t kMaxCachedFiles = 32;

std::mutex cacheMutex;
std::map<std::string, CacheEntry> cache;

std::string cacheKey(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(file, ec);
    return (ec ? file : abs).lexically_normal().string();
}

void trimCache() {
    if (cache.size() <= kMaxCachedFiles)
        return;
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second.batchDepth == 0 ? cache.erase(it) : std::next(it);
}

// The cached document of path, re-read when the file changed on disk. A file
// that cannot be read gives an empty document that is not kept, and status
// gets why.
CacheEntry& entryFor(const std::string& path, CacheEntry& scratch,
                     RegularFileStatus* status = nullptr) {
    auto it = cache.find(path);
    if (it != cache.end() && it->second.batchDepth > 0)
        return it->second;
    FileStamp stamp;
    if (!stampOf(path, stamp)) {
        if (status)
            *status = RegularFileStatus::CannotOpen;
        scratch = CacheEntry{};
        return scratch;
    }
    if (it != cache.end() && it->second.stamp == stamp)
        return it->second;
    CacheEntry fresh;
    fresh.stamp = stamp;
    if (stamp.exists) {
        // A FIFO or a device in the file's place would block the read for
        // good or never end it.
        const RegularFileRead read = readRegularFile(path, kMaxFileBytes);
        if (!read.ok()) {
            if (status)
                *status = read.status;
            scratch = CacheEntry{};
            return scratch;
        }
        fresh.doc = Document::parse(read.bytes);
    }
    fresh.savedRevision = fresh.doc.revision();
    trimCache();
    CacheEntry& e = cache[path];
    e.doc = std::move(fresh.doc);
    e.stamp = fresh.stamp;
    e.savedRevision = fresh.savedRevision;
    return e;
}

// Replaces the file as a whole, so a crash leaves either the old file or the
// new one, never a torn one. Settings hold the user's folders and searches:
// a new file is private.
// 0, or the errno of the step that failed.
int replaceFile(const std::string& path, const std::string& bytes) {
    AtomicFile file(path);
    if (file.isOpen() && file.write(bytes) && file.commit())
        return 0;
    return file.error() ? file.error() : EIO;
}

// Puts the entry's document on disk when it has unsaved changes; error gets
// the errno of a failure.
bool flush(const std::string& path, CacheEntry& e, int* error = nullptr) {
    if (e.doc.revision() == e.savedRevision)
        return true;
    if (const int failed = replaceFile(path, e.doc.serialize())) {
        if (error)
            *error = failed;
        // Forget the edits: the next read sees the file as it still is.
        cache.erase(path);
        return false;
    }
    e.savedRevision = e.doc.revision();
    stampOf(path, e.stamp);
    return true;
}

template <typename Edit>
bool editFile(const std::filesystem::path& file, Edit edit) {
    const std::lock_guard lock(cacheMutex);
    const std::string path = cacheKey(file);
    CacheEntry scratch;
    CacheEntry* e = &entryFor(path, scratch);
    if (e == &scratch) {
        // An unreadable file is never overwritten from an empty copy.
        FileStamp stamp;
        if (!stampOf(path, stamp) || stamp.exists)
            return false;
        e = &cache[path];
    }
    const unsigned long before = e->doc.revision();
    if (!edit(e->doc))
        return false;
    if (e->doc.revision() == before || e->batchDepth > 0)
        return true;
    return flush(path, *e);
}

template <typename Read>
auto readFile(const std::filesystem::path& file, Read read) {
    const std::lock_guard lock(cacheMutex);
    CacheEntry scratch;
    return read(entryFor(cacheKey(file), scratch).doc);
}

} // namespace

RegularFileStatus fileStatus(const std::filesystem::path& file) {
    const std::lock_guard lock(cacheMutex);
    CacheEntry scratch;
    RegularFileStatus status = RegularFileStatus::Ok;
    entryFor(cacheKey(file), scratch, &status);
    return status;
}

std::string getString(const std::filesystem::path& file, std::string_view section,
                      std::string_view key, std::string_view def, size_t bufferSize) {
    return readFile(file,
                    [&](const Document& d) { return d.getString(section, key, def, bufferSize); });
}

int getInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
           int def) {
    return readFile(file, [&](const Document& d) { return d.getInt(section, key, def); });
}

bool writeString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::string_view value) {
    return editFile(file, [&](Document& d) { return d.setString(section, key, value); });
}

bool deleteKey(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    return editFile(file, [&](Document& d) { return d.removeKey(section, key); });
}

bool deleteSection(const std::filesystem::path& file, std::string_view section) {
    return editFile(file, [&](Document& d) { return d.removeSection(section); });
}

std::vector<std::string> sectionNames(const std::filesystem::path& file) {
    return readFile(file, [](const Document& d) { return d.sectionNames(); });
}

std::vector<std::string> keyNames(const std::filesystem::path& file, std::string_view section) {
    return readFile(file, [&](const Document& d) { return d.keyNames(section); });
}

std::vector<Entry> sectionEntries(const std::filesystem::path& file, std::string_view section) {
    return readFile(file, [&](const Document& d) { return d.entries(section); });
}

Batch::Batch(std::filesystem::path file) : m_file(std::move(file)) {
    const std::lock_guard lock(cacheMutex);
    const std::string path = cacheKey(m_file);
    CacheEntry scratch;
    errno = 0;
    CacheEntry* e = &entryFor(path, scratch);
    if (e == &scratch) {
        // Unreadable: writes go straight to (and fail on) the file, and the
        // batch as a whole fails.
        m_error = errno ? errno : EIO;
        m_open = false;
        return;
    }
    ++e->batchDepth;
}

Batch::~Batch() {
    commit();
}

bool Batch::commit() {
    if (!m_open)
        return m_error == 0;
    m_open = false;
    const std::lock_guard lock(cacheMutex);
    const std::string path = cacheKey(m_file);
    const auto it = cache.find(path);
    if (it == cache.end()) {
        m_error = EIO;
        return false;
    }
    if (--it->second.batchDepth > 0)
        return true;
    int error = 0;
    if (!flush(path, it->second, &error)) {
        m_error = error ? error : EIO;
        return false;
    }
    return true;
}

} // namespace profile
