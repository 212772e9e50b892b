#include "exchange/TextExport.h"

#include "Pallix/src/GbkText.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

inline bool isCellSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimCell(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isCellSpace(text[begin]))
        ++begin;
    while (end > begin && isCellSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// A list field's cell: its items as the user reads them, never the codec's
// trailing " ;". A typed phone text (office, fax, home, service...) and the
// mobile list give their numbers as every window shows them, parted by "; ",
// so a blank inside one number stays with it, whatever list code the field
// has. An e-mail or web list joined by blanks is written as stored: its
// items hold no blank, and the import reads each one back.
std::string listCell(std::string_view text, const CardSchema& schema, int field) {
    if (std::ranges::count(schema.numberTextFields, field) > 0 || field == schema.mobileField)
        return shownPhoneText(text);
    if (field == schema.imField)
        return shownAccountsText(text);
    if (text.find(';') != std::string_view::npos)
        return shownListText(text);
    return std::string(text);
}

bool chosen(int tag, const ExportTags& tags) {
    return !tags || std::find(tags->begin(), tags->end(), tag) != tags->end();
}

template <class Cell>
void appendLine(std::string& out, const CardFieldStore& card, const CardSchema& schema,
                int sequence, char separator, const ExportTags& tags, Cell cell) {
    bool first = true;
    if (sequence >= 0) {
        out += std::to_string(sequence);
        first = false;
    }
    // A separator that can be a second byte ("|", letters, the euro byte)
    // would join a lone lead byte that ends the cell before it: that byte is
    // written as "?", as one before an escape is.
    const bool pairs = gbk::isTrailByte(static_cast<unsigned char>(separator));
    size_t cellStart = out.size();
    const int count = std::min(card.FieldCount(), static_cast<int>(schema.fields.size()));
    for (int i = 0; i < count; ++i) {
        if (!chosen(schema.fields[static_cast<size_t>(i)].tag, tags))
            continue;
        if (!first) {
            if (pairs && cellStart < out.size()) {
                size_t last = cellStart;
                for (size_t at = cellStart; at < out.size(); at += gbk::stepAt(out, at))
                    last = at;
                if (gbk::stepAt(out, last) == 1 &&
                    gbk::isLeadByte(static_cast<unsigned char>(out[last])))
                    out[last] = '?';
            }
            out += separator;
        }
        first = false;
        cellStart = out.size();
        const std::string_view text = trimCell(card.GetField(i));
        if (schema.fields[static_cast<size_t>(i)].listCode == kListBlank ||
            std::ranges::count(schema.numberTextFields, i) > 0)
            cell(out, listCell(text, schema, i));
        else
            cell(out, text);
    }
    out += "\r\n";
}

template <class Card>
int writeLine(const Card& card, std::FILE* file, int sequence, char separator, bool txt,
              const ExportTags& tags) {
    std::string line;
    if (txt)
        textexport::appendTXT(line, card, Card::Schema(), sequence, separator, tags);
    else
        textexport::appendCSV(line, card, Card::Schema(), sequence, tags);
    if (!file || std::fwrite(line.data(), 1, line.size(), file) != line.size())
        return static_cast<int>(RecordWriteError::Failed);
    return 1;
}

template <class Card>
TextExportResult exportText(const std::filesystem::path& path, const CCardList<Card>& cards,
                            bool includeOwnCard, const TextExportOptions& options) {
    TextExportResult result;
    ExportFile file(path);
    if (!file.isOpen()) {
        result.code = kTextExportCannotOpen;
        result.errorText = file.errorText();
        result.error = file.error();
        return result;
    }
    const char separator = options.txt ? options.separator : ',';
    int sequence = options.sequenceColumn ? 1 : -1;
    std::string chunk;
    if (options.headerRow)
        chunk =
            textexport::headerLine(Card::Schema(), separator, options.sequenceColumn, options.tags);
    // Lines are gathered into chunks of about a megabyte; a chunk that fails
    // to reach the file counts all its lines as failed.
    int pending = 0;
    auto flush = [&] {
        if (chunk.empty())
            return;
        if (file.write(chunk))
            result.written += pending;
        else
            result.failed += pending;
        chunk.clear();
        pending = 0;
    };
    auto add = [&](const Card& card) {
        if (options.txt)
            textexport::appendTXT(chunk, card, Card::Schema(), sequence, separator, options.tags);
        else
            textexport::appendCSV(chunk, card, Card::Schema(), sequence, options.tags);
        ++pending;
        if (sequence >= 0)
            ++sequence;
        if (chunk.size() > (1u << 20))
            flush();
    };
    const Card* own = cards.GetOwnCard();
    if (includeOwnCard && !own->GetField(0).empty())
        add(*own);
    for (int i = 0; i < cards.GetCount(); ++i)
        add(*cards.GetAt(i));
    flush();
    if (!file.close() || result.failed > 0) {
        result.code = kTextExportWriteFailed;
        result.errorText = file.errorText();
        result.error = file.error();
    }
    return result;
}

} // namespace

namespace textexport {

void appendCSV(std::string& out, const CardFieldStore& card, const CardSchema& schema, int sequence,
               ExportTags tags) {
    appendLine(out, card, schema, sequence, ',', tags,
               [](std::string& line, std::string_view text) { appendCsvCell(line, text); });
}

void appendCsvCell(std::string& out, std::string_view text, std::string_view quoteWhen) {
    // Trail bytes of GBK characters are 0x40 and above, so the ASCII
    // characters that call for quotes are never part of a double-byte one.
    if (text.find_first_of(quoteWhen) == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void appendTXT(std::string& out, const CardFieldStore& card, const CardSchema& schema, int sequence,
               char separator, ExportTags tags) {
    appendLine(out, card, schema, sequence, separator, tags,
               [separator](std::string& line, std::string_view text) {
                   line += escapeTXT(text, separator);
               });
}

std::string escapeTXT(std::string_view value, char separator) {
    const std::string_view text = trimCell(value);
    std::string out;
    out.reserve(text.size() + 8);
    // A lead byte standing alone before an escape would join the escape's
    // backslash into a character (81 5C) and hide the escape from the
    // reader: it is written as "?", as a kept byte that would join the bytes
    // after it into another reading is (escaped itself when "?" separates).
    bool strayLeadLast = false;
    auto escape = [&](const std::string& form) {
        if (strayLeadLast) {
            out.pop_back();
            out += separator == '?' ? separatorEscape('?') : "?";
        }
        out += form;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const size_t step = gbk::stepAt(text, i);
        const bool strayLead = step == 1 && gbk::isLeadByte(static_cast<unsigned char>(c));
        if (step > 1) {
            // A character's later bytes are never taken for the separator; a
            // lead byte before a byte that is no second byte stands alone.
            out += text.substr(i, step);
            i += step - 1;
        } else if (c == separator || c == '\\') {
            // The user's own backslash is escaped as the separator is, so
            // that every backslash of the file starts an escape.
            escape(separatorEscape(c));
        } else if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            escape("\\n");
        } else if (c == '\n') {
            escape("\\n");
        } else {
            out += c;
        }
        strayLeadLast = strayLead;
    }
    return out;
}

std::string separatorEscape(char separator) {
    return gbk::format(
        "\\%X", static_cast<unsigned>(static_cast<int>(static_cast<signed char>(separator))));
}

bool separatorClashesWithEscapes(char separator) {
    // The escapes are "\n", "\5C" and the separator's own; cut at a
    // separator that is one of their characters, they fall apart.
    const std::string escapes = "\\n" + separatorEscape('\\') + separatorEscape(separator);
    return escapes.find(separator) != std::string::npos;
}

std::string headerLine(const CardSchema& schema, char separator, bool sequenceColumn,
                       ExportTags tags) {
    std::string out = sequenceColumn ? "序号" : "";
    for (const CardFieldInfo& field : schema.fields) {
        if (!chosen(field.tag, tags))
            continue;
        if (!out.empty())
            out += separator;
        out += field.caption;
    }
    out += "\r\n";
    return out;
}

} // namespace textexport

int writePersCardCSV(const CPersCard& card, std::FILE* file, int sequence, ExportTags tags) {
    return writeLine(card, file, sequence, ',', false, tags);
}
int writeUnitCardCSV(const CUnitCard& card, std::FILE* file, int sequence, ExportTags tags) {
    return writeLine(card, file, sequence, ',', false, tags);
}
int writePersCardTXT(const CPersCard& card, std::FILE* file, int sequence, char separator,
                     ExportTags tags) {
    return writeLine(card, file, sequence, separator, true, tags);
}
int writeUnitCardTXT(const CUnitCard& card, std::FILE* file, int sequence, char separator,
                     ExportTags tags) {
    return writeLine(card, file, sequence, separator, true, tags);
}

TextExportResult exportCardsText(const std::filesystem::path& path, const CPersCardList& cards,
                                 bool includeOwnCard, const TextExportOptions& options) {
    return exportText(path, cards, includeOwnCard, options);
}
TextExportResult exportCardsText(const std::filesystem::path& path, const CUnitCardList& cards,
                                 bool includeOwnCard, const TextExportOptions& options) {
    return exportText(path, cards, includeOwnCard, options);
}

ExportFile::ExportFile(const std::filesystem::path& path, Options options)
    : m_sync(options.syncToDisk) {
    m_file.emplace(path, AtomicFile::Options{.syncToDisk = options.syncToDisk});
    if (m_file->isOpen())
        return;
    m_error = m_file->errorText();
    m_errno = m_file->error();
    // No file can be made beside the target: an existing one the user may
    // write is rewritten in place. Any other failure (a new file, a full
    // disk) stays the failure it was.
    if (!needsInPlaceWrite(*m_file, path))
        return;
    m_inPlace.emplace(path);
    if (m_inPlace->isOpen()) {
        m_file.reset();
        m_error.clear();
        m_errno = 0;
    } else {
        m_inPlace.reset();
    }
}

ExportFile::~ExportFile() = default;

bool ExportFile::write(std::string_view bytes) {
    if (m_inPlace && !m_failed) {
        m_content.append(bytes);
        return true;
    }
    if (m_failed || !m_file->write(bytes)) {
        if (!m_failed) {
            m_error = m_file->errorText();
            m_errno = m_file->error();
        }
        m_failed = true;
        return false;
    }
    return true;
}

bool ExportFile::close() {
    if (m_inPlace) {
        if (m_inPlace->replace(m_content, m_sync))
            return true;
        m_error = m_inPlace->errorText();
        m_errno = m_inPlace->error();
        return false;
    }
    if (m_failed || !m_file->isOpen()) {
        m_file->discard();
        return false;
    }
    if (!m_file->commit()) {
        m_error = m_file->errorText();
        m_errno = m_file->error();
        return false;
    }
    return true;
}
