#include "exchange/PhoneBookExport.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"

namespace {

constexpr int kDefaultNameLimit = 12;
constexpr size_t kNoteLimit = 64;

// The fields a card kind gives to the two layouts.
struct PhoneFields {
    int name, relation, mobile, homeOrService, phone, fax, email, website, birthday, notes;
};
constexpr PhoneFields kPers{PF_NAME, PF_MY_RELATION, PF_MOBILE,  PF_HOME_PHONE, PF_PHONE,
                            PF_FAX,  PF_EMAIL,       PF_WEBSITE, PF_BIRTHDAY,   PF_NOTES};
constexpr PhoneFields kUnit{UF_NAME,  UF_MY_RELATION, UF_MOBILE, UF_SERVICE_PHONE, UF_PHONE, UF_FAX,
                            UF_EMAIL, UF_WEBSITE,     -1,        UF_NOTES};

// Phones and their managers read both files as CSV: a value holding a comma,
// a quote or a line break is quoted, every other value is written as it is.
constexpr std::string_view kQuoteWhen = ",\"\r\n";

void appendCell(std::string& out, std::string_view text) {
    textexport::appendCsvCell(out, text, kQuoteWhen);
}

// The name cut to the limit; a cut never splits a double-byte character.
std::string_view cutName(std::string_view name, int limit) {
    return gbk::safePrefix(name, static_cast<size_t>(limit > 0 ? limit : kDefaultNameLimit));
}

std::vector<std::string> items(std::string_view text) {
    std::vector<std::string> out;
    if (text.empty())
        return out;
    CValueList list;
    list.Parse(kListBlank, text);
    std::string item;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i, item))
            out.push_back(item);
    return out;
}

// Every phone field is read for its numbers as the lists and the SMS paths
// read it, each number written as a phone dials it; one that dials nothing
// (an extension alone) is no number of the phone book.
std::vector<std::string> numbersOf(const CardFieldStore& card, int field) {
    std::vector<std::string> numbers;
    readPhoneFieldNumbers(card.GetField(field), [&numbers](std::string_view number) {
        if (std::string dialled = dialNumber(number); !dialled.empty())
            numbers.push_back(std::move(dialled));
    });
    return numbers;
}

// The same for the fixed columns of a smartphone line: a number that dials
// nothing ("未知" before a mobile) keeps its place as an empty column, so
// the numbers after it stay in their own columns.
std::vector<std::string> numberPlacesOf(const CardFieldStore& card, int field) {
    std::vector<std::string> places;
    readPhoneFieldNumbers(card.GetField(field), [&places](std::string_view number) {
        places.push_back(dialNumber(number));
    });
    return places;
}

int appendXIM(std::string& out, const CardFieldStore& card, const PhoneFields& f, int firstNumber,
              int nameLimit) {
    const std::string_view name = card.GetField(f.name);
    if (name.empty())
        return 0;
    std::string cut;
    appendCell(cut, cutName(name, nameLimit));
    int lines = 0;
    for (int field : {f.phone, f.mobile, f.homeOrService}) {
        for (const std::string& number : numbersOf(card, field)) {
            if (number.empty())
                continue;
            if (firstNumber >= 0) {
                out += std::to_string(firstNumber + lines);
                out += ',';
            }
            out += cut;
            out += ',';
            // A number with its extension holds the pause ",".
            appendCell(out, number);
            out += "\r\n";
            ++lines;
        }
    }
    return lines;
}

// Every line break of a value (CR LF, a lone CR or a lone LF, also one the
// note cut left half) as the two characters "\n": the card stays on one line.
std::string oneLine(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

int appendXMP(std::string& out, const CardFieldStore& card, const PhoneFields& f, int sequence,
              int nameLimit) {
    const std::string_view name = card.GetField(f.name);
    if (name.empty())
        return 0;
    if (sequence >= 0) {
        out += std::to_string(sequence);
        out += ',';
    }
    auto cell = [&](std::string_view text) { appendCell(out, oneLine(text)); };
    cell(cutName(name, nameLimit));
    out += ',';
    cell(card.GetField(f.relation));
    // Always three columns: one or two values must not shift the rest.
    auto three = [&](const std::vector<std::string>& list) {
        for (size_t i = 0; i < 3; ++i) {
            out += ',';
            if (i < list.size())
                cell(list[i]);
        }
    };
    auto first = [&](const std::vector<std::string>& list) {
        out += ',';
        if (!list.empty())
            cell(list[0]);
    };
    three(numberPlacesOf(card, f.mobile));
    first(numberPlacesOf(card, f.homeOrService));
    first(numberPlacesOf(card, f.phone));
    first(numberPlacesOf(card, f.fax));
    three(items(card.GetField(f.email)));
    first(items(card.GetField(f.website)));
    out += ',';
    if (f.birthday >= 0)
        cell(card.GetField(f.birthday));
    out += ',';
    cell(gbk::safePrefix(card.GetField(f.notes), kNoteLimit));
    out += "\r\n";
    return 1;
}

int writeOut(const std::string& text, std::FILE* file, int result) {
    if (text.empty())
        return result;
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size())
        return static_cast<int>(RecordWriteError::Failed);
    return result;
}

} // namespace

std::string ximHeaderLine(bool sequenceColumn) {
    return std::string(sequenceColumn ? "序号," : "") + "姓名/名称,电话号码\r\n";
}

std::string xmpHeaderLine(bool sequenceColumn) {
    return std::string(sequenceColumn ? "序号," : "") +
           "姓名/名称,关系/类型,移动电话1,移动电话2,移动电话3,家庭/客服电话,固定电话,传真,"
           "电子邮件1,电子邮件2,电子邮件3,网址,生日,备注\r\n";
}

int appendPersCardXIM(std::string& out, const CPersCard& card, int firstNumber, int nameLimit) {
    return appendXIM(out, card, kPers, firstNumber, nameLimit);
}
int appendUnitCardXIM(std::string& out, const CUnitCard& card, int firstNumber, int nameLimit) {
    return appendXIM(out, card, kUnit, firstNumber, nameLimit);
}
int appendPersCardXMP(std::string& out, const CPersCard& card, int sequence, int nameLimit) {
    return appendXMP(out, card, kPers, sequence, nameLimit);
}
int appendUnitCardXMP(std::string& out, const CUnitCard& card, int sequence, int nameLimit) {
    return appendXMP(out, card, kUnit, sequence, nameLimit);
}

int writePersCardXIM(const CPersCard& card, std::FILE* file, int firstNumber, int nameLimit) {
    std::string text;
    const int lines = appendPersCardXIM(text, card, firstNumber, nameLimit);
    return writeOut(text, file, lines);
}
int writeUnitCardXIM(const CUnitCard& card, std::FILE* file, int firstNumber, int nameLimit) {
    std::string text;
    const int lines = appendUnitCardXIM(text, card, firstNumber, nameLimit);
    return writeOut(text, file, lines);
}
int writePersCardXMP(const CPersCard& card, std::FILE* file, int sequence, int nameLimit) {
    std::string text;
    return writeOut(text, file, appendPersCardXMP(text, card, sequence, nameLimit));
}
int writeUnitCardXMP(const CUnitCard& card, std::FILE* file, int sequence, int nameLimit) {
    std::string text;
    return writeOut(text, file, appendUnitCardXMP(text, card, sequence, nameLimit));
}

TextExportResult exportPhoneBook(const std::filesystem::path& path, const CPersCardList& pers,
                                 const CUnitCardList& units, const PhoneBookOptions& options) {
    TextExportResult result;
    ExportFile file(path);
    if (!file.isOpen()) {
        result.code = kTextExportCannotOpen;
        result.errorText = file.errorText();
        result.error = file.error();
        return result;
    }
    std::string text;
    if (options.headerRow)
        text = options.smartphone ? xmpHeaderLine(options.sequenceColumn)
                                  : ximHeaderLine(options.sequenceColumn);
    int sequence = options.sequenceColumn ? 1 : -1;
    int lines = 0;
    auto step = [&](int r) {
        if (r > 0) {
            lines += r;
            if (sequence >= 0)
                sequence += r;
        }
    };
    auto pers1 = [&](const CPersCard& card) {
        step(options.smartphone ? appendPersCardXMP(text, card, sequence, kDefaultNameLimit)
                                : appendPersCardXIM(text, card, sequence, kDefaultNameLimit));
    };
    auto unit1 = [&](const CUnitCard& card) {
        step(options.smartphone ? appendUnitCardXMP(text, card, sequence, kDefaultNameLimit)
                                : appendUnitCardXIM(text, card, sequence, kDefaultNameLimit));
    };
    if (options.ownPers)
        pers1(*pers.GetOwnCard());
    for (int i = 0; i < pers.GetCount(); ++i)
        pers1(*pers.GetAt(i));
    if (options.ownUnit)
        unit1(*units.GetOwnCard());
    for (int i = 0; i < units.GetCount(); ++i)
        unit1(*units.GetAt(i));
    if (file.write(text))
        result.written = lines;
    else
        result.failed = lines;
    if (!file.close() || result.failed > 0) {
        result.code = kTextExportWriteFailed;
        result.errorText = file.errorText();
        result.error = file.error();
    }
    return result;
}
