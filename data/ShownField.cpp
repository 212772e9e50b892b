#include "data/ShownField.h"

#include "Pallix/src/GbkText.h"

#include "data/ValueList.h"

namespace {

// The guard the list join puts before a first item that begins like one of
// its marks; the plain join writes it too.
bool takesFirstItemGuard(std::string_view item) {
    return item.starts_with("^") || item.starts_with("%|") || item.starts_with("~$}");
}

// Whether text (trimmed, holding a ";") is what the list join writes for
// items kept whole by its " ;": the items (trimmed, none empty) with " ;"
// between them, a lone one holding a blank or a line break with a trailing
// " ;", behind the first-item guard. Then shown gets the items parted by one
// blank, behind the same guard. One pass and no copy of each item: a field
// of a million numbers is read at once.
bool semicolonForm(std::string_view text, std::string& shown) {
    size_t start = 0;
    if (text.starts_with("^^") || text.starts_with("^%|") || text.starts_with("^~$}")) {
        shown += '^';
        start = 1;
    } else if (takesFirstItemGuard(text)) {
        return false; // a first item the join would have guarded, or another form
    }
    size_t items = 0;
    bool loneBreaks = false;
    for (;;) {
        const size_t semicolon = text.find(';', start);
        if (semicolon == std::string_view::npos) {
            const std::string_view last = text.substr(start);
            if (last.empty())
                return items == 1 && loneBreaks;
            if (items == 0 || gbk::isTrimmedBlank(last.front()))
                return false;
            shown += ' ';
            shown += last;
            return true;
        }
        // An item and the blank of the " ;" after it.
        const std::string_view piece = text.substr(start, semicolon - start);
        if (piece.size() < 2 || piece.back() != ' ')
            return false;
        const std::string_view item = piece.substr(0, piece.size() - 1);
        if (gbk::isTrimmedBlank(item.front()) || gbk::isTrimmedBlank(item.back()))
            return false;
        if (items > 0)
            shown += ' ';
        shown += item;
        loneBreaks = items == 0 && (item.find_first_of(" \t") != std::string_view::npos ||
                                    item.find("\r\n") != std::string_view::npos);
        ++items;
        start = semicolon + 1;
    }
}

// The same of the "%|" form, written for items holding a ";" (rare: an IM
// account or an address): read and joined again by the codec itself.
bool pipeForm(std::string_view text, std::string& shown) {
    CValueList items;
    items.Parse(kListBlank, text);
    std::string own;
    if (items.Join(kListBlank, own) == 0 || own != text)
        return false;
    std::string item;
    for (int i = 0; i < items.GetCount(); ++i) {
        items.GetAt(i, item);
        if (i == 0 && takesFirstItemGuard(item))
            shown += '^';
        else if (i > 0)
            shown += ' ';
        shown += item;
    }
    return true;
}

} // namespace

std::string shownFieldText(std::string_view field) {
    // The beginning of a long field that a cell paints ends where an item
    // ends, perhaps before a blank.
    const std::string_view text = gbk::trimmedView(field);
    const bool pipe = text.starts_with("%|");
    // Both forms hold a ";" or begin with "%|"; most fields hold neither.
    if (!pipe && text.find(';') == std::string_view::npos)
        return std::string(field);
    std::string shown;
    shown.reserve(text.size());
    if (pipe ? pipeForm(text, shown) : semicolonForm(text, shown))
        return shown;
    return std::string(field);
}

std::string oneLineText(std::string text) {
    // One pass: a text of many lines stays linear.
    size_t out = 0;
    for (size_t in = 0; in < text.size(); ++in) {
        if (text[in] == '\r' && in + 1 < text.size() && text[in + 1] == '\n') {
            text[out++] = ' ';
            ++in;
        } else {
            text[out++] = text[in];
        }
    }
    text.resize(out);
    return text;
}
