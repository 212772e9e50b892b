/*
 * Converts the list-coded text of three multi-value card fields (communication records,
 * attachments, relations) to typed item vectors and back. Each parse goes through itemsOf, which
 * splits the text with CValueList, and each join fills a CValueList and renders it through joined.
 * Both directions use the same field order per type, so a parse of a join gives the kept items
 * back.
 */
#include "data/RecordFields.h"

#include "Pallix/src/GbkText.h"
#include "data/ValueList.h"

namespace {

// Empty text yields no items without parsing anything.
std::vector<ValueFields> itemsOf(std::string_view text) {
    std::vector<ValueFields> items;
    if (text.empty())
        return items;
    CValueList list;
    list.Parse(kListRecords, text);
    for (int i = 0; i < list.GetCount(); ++i) {
        ValueFields f{};
        list.GetFields(i, f);
        items.push_back(std::move(f));
    }
    return items;
}

// An empty list gives an empty string without calling Join, which is how a card with no entries
// stores an empty field.
std::string joined(const CValueList& list) {
    std::string out;
    if (list.GetCount() > 0)
        list.Join(kListRecords, out);
    return out;
}

} // namespace

std::vector<CommRecord> parseCommRecords(std::string_view text) {
    std::vector<CommRecord> records;
    for (ValueFields& f : itemsOf(text)) {
        // Only an item whose four fields are all empty is dropped; one with content alone is kept.
        if (f[0].empty() && f[1].empty() && f[2].empty() && f[3].empty())
            continue;
        records.push_back({std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3])});
    }
    return records;
}

std::string joinCommRecords(const std::vector<CommRecord>& records) {
    CValueList list;
    for (const CommRecord& r : records)
        list.AddFields(0, {r.date, r.way, r.subject, r.content});
    return joined(list);
}

std::vector<AttachmentItem> parseAttachments(std::string_view text) {
    std::vector<AttachmentItem> items;
    for (ValueFields& f : itemsOf(text))
        items.push_back({std::move(f[0]), std::move(f[1]), std::move(f[2])});
    return items;
}

std::string joinAttachments(const std::vector<AttachmentItem>& items) {
    CValueList list;
    for (const AttachmentItem& a : items) {
        if (!gbk::trim(a.file).empty())
            list.AddFields(0, {a.file, a.description, a.date});
    }
    return joined(list);
}

std::string attachmentCopyName(std::string_view name, std::string_view timeText,
                               const std::function<bool(const std::string&)>& taken) {
    std::string candidate(name);
    if (!taken(candidate))
        return candidate;
    // rfind takes the last dot, so "a.tar.gz" with time T gives "a.tar_T.gz"; a name without a dot
    // gets no extension, and ".profile" gives "_T.profile".
    const size_t dot = name.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot);
    return std::string(stem) + "_" + std::string(timeText) + std::string(ext);
}

std::vector<RelationItem> parseRelations(std::string_view text) {
    std::vector<RelationItem> items;
    for (ValueFields& f : itemsOf(text)) {
        // Parsing drops only an exactly empty name, while joining drops a name that is blank after
        // trimming.
        if (f[1].empty())
            continue;
        items.push_back(
            {std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]), std::move(f[4])});
    }
    return items;
}

std::string joinRelations(const std::vector<RelationItem>& items) {
    CValueList list;
    for (const RelationItem& r : items) {
        if (!gbk::trim(r.name).empty())
            list.AddFields(0, {r.relation, r.name, r.type, r.note, r.uid});
    }
    return joined(list);
}

std::string relationTypeOfSex(std::string_view sex) {
    // Trimmed first, so " 1 " still counts as "1".
    const std::string s = gbk::trim(sex);
    if (s == "1")
        return kRelationMale;
    if (s == "2")
        return kRelationFemale;
    return kRelationPerson;
}
