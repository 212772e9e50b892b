#pragma once
// The stored forms of three multi-value card fields that the edit pages keep
// as lists: communication records (date, way, subject, content), attachments
// (file, description, date) and the relation circle (relation, name, type,
// note, card ID). Each is a list of field groups joined with list code 333;
// a card without entries stores an empty field.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CommRecord {
    std::string date; // "YYYYMMDD" as stored
    std::string way, subject, content;
    friend bool operator==(const CommRecord&, const CommRecord&) = default;
};
// Every item that holds any text; an item with no date, way or subject is
// still a record the user wrote and is kept.
std::vector<CommRecord> parseCommRecords(std::string_view text);
std::string joinCommRecords(const std::vector<CommRecord>& records);

struct AttachmentItem {
    std::string file; // a bare name in the attachment folder, or a full path
    std::string description, date;
    friend bool operator==(const AttachmentItem&, const AttachmentItem&) = default;
};
inline constexpr int kMaxAttachments = 50;
// Items in stored order, the fields as stored (an empty file included).
std::vector<AttachmentItem> parseAttachments(std::string_view text);
// Items with an empty file are left out.
std::string joinAttachments(const std::vector<AttachmentItem>& items);

// The name an attached file is copied into the attachment folder under: its
// own name when free; else name, "_", the time text and the extension
// ("report_2612132045.doc", "notes_2612132045"), taken or not: a copy within
// the same minute then fails rather than write over the first one.
std::string attachmentCopyName(std::string_view name, std::string_view timeText,
                               const std::function<bool(const std::string&)>& taken);

struct RelationItem {
    std::string relation, name, type, note, uid;
    friend bool operator==(const RelationItem&, const RelationItem&) = default;
};
inline constexpr char kRelationCompany[] = "单位";
inline constexpr char kRelationPerson[] = "个人";
inline constexpr char kRelationMale[] = "男";
inline constexpr char kRelationFemale[] = "女";
// Items without a name are left out, both ways.
std::vector<RelationItem> parseRelations(std::string_view text);
std::string joinRelations(const std::vector<RelationItem>& items);
// "男" for sex "1", "女" for "2", else "个人".
std::string relationTypeOfSex(std::string_view sex);
