#pragma once
// Locale-aware order of GBK texts for sorting lists: Chinese collation
// (pinyin order of Han characters) with Latin letters before Han.
#include <memory>
#include <string_view>

class CTextCollator {
public:
    CTextCollator();
    ~CTextCollator();
    CTextCollator(const CTextCollator&) = delete;
    CTextCollator& operator=(const CTextCollator&) = delete;

    // -1, 0 or 1. Texts that collate alike but differ in their bytes are
    // ordered by their bytes, so only equal texts give 0.
    int compare(std::string_view a, std::string_view b) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
