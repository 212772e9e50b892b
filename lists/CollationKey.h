#pragma once
// Sort keys in the program's text order (Chinese collation: Han characters by
// pinyin, Latin before Han). Keys compare with plain byte comparison, so a
// sort builds each key once instead of collating on every comparison; texts
// that collate alike keep apart by their bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The keys of one sort, back to back in one buffer.
class CSortKeys {
public:
    void reserve(size_t count);
    // Appends the key of a GBK text.
    void add(std::string_view gbkText);
    // Appends bytes that are their own key (numbers, pictures).
    void addRaw(std::string_view bytes);
    std::string_view operator[](size_t i) const {
        const uint32_t begin = i > 0 ? m_ends[i - 1] : 0;
        return std::string_view(m_bytes).substr(begin, m_ends[i] - begin);
    }
    size_t size() const { return m_ends.size(); }

private:
    std::string m_bytes;
    std::vector<uint32_t> m_ends;
    std::u16string m_wide; // scratch
};

// The key of one text, as CSortKeys::add makes it.
std::string collationKey(std::string_view gbkText);

// Loads the collation data ahead of the first sort.
void loadCollation();
