/*
 * Writes and opens card exchange files and prepares the cards they bring in. Writing goes through
 * save2File with a header cleaned of this installation's own data, plus the request's field tags,
 * own-card flags and password. Opening checks a password against the header's tag and turns header
 * codes into messages. Imported cards get new IDs when theirs are unusable or already taken,
 * checked against a set built with cardIdsOf from the current lists; relations marked toward the
 * file's owner become records in the card's relation list.
 */
#include "exchange/ExchangeFile.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/StoreKeys.h"
#include "data/ValueList.h"
#include "platform/FileNames.h"

namespace {

// A card without a usable ID gets one now, as the store read would give it,
// so that a relation made before the next start can refer to it.
template <class Card>
void renewCollidingId(Card& card, int idField, int kind, std::unordered_set<std::string>& used) {
    // A new ID is built from field 0 with a counter of used.size() + 1. After 100 taken tries, the
    // last ID is kept and inserted anyway.
    std::string id(card.GetField(idField));
    if (needsNewCardID(id))
        id = makeCardID(card.GetField(0), static_cast<int>(used.size()) + 1, kind);
    int tries = 0;
    while (used.count(id) && tries++ < 100)
        id = makeCardID(card.GetField(0), static_cast<int>(used.size()) + 1, kind);
    card.SetField(idField, id);
    // The ID joins the set so that later cards in the same import collide with it too.
    used.insert(id);
}

template <class Card>
std::unordered_set<std::string> idsOf(const CCardList<Card>& cards, int idField) {
    std::unordered_set<std::string> ids;
    ids.reserve(static_cast<size_t>(cards.GetCount()) + 1);
    // The own card's ID counts as taken, so no imported card can reuse it.
    if (!cards.GetOwnCard()->GetField(idField).empty())
        ids.emplace(cards.GetOwnCard()->GetField(idField));
    for (int i = 0; i < cards.GetCount(); ++i) {
        const std::string_view id = cards.GetAt(i)->GetField(idField);
        if (!id.empty())
            ids.emplace(id);
    }
    return ids;
}

} // namespace

std::string_view exchangeDefaultPassword(std::string_view setting) {
    // An empty setting means the store's default password.
    return setting.empty() ? std::string_view(storekeys::kDefaultPassword) : setting;
}

CardStoreSaveResult writeExchangeFile(const CCardFileHeader& storeHeader, const CPersCardList& pers,
                                      const CUnitCardList& units, const std::filesystem::path& path,
                                      const ExchangeExportRequest& request) {
    // The SMS account belongs to this installation, not to the cards handed on.
    const CCardFileHeader header = exchangeFileHeader(storeHeader);
    CardStoreSaveOptions options;
    options.ownPers = request.ownPers;
    options.ownUnit = request.ownUnit;
    options.persFields = request.persTags;
    options.unitFields = request.unitTags;
    options.password = request.password;
    options.errorReport = request.errorReport;
    options.inPlaceWhenNoTemporary = true;
    return save2File(header, pers, units, path, options);
}

// Writes the session key into the header whether or not the password matches. Headers of major
// version 1 or lower use no user tag; later ones use the 4-byte userTag. The result says whether
// the 4-byte password tag matches.
bool unlockExchangeFile(CCardFileHeader& header, std::string_view password) {
    char tag[4];
    makePasswordTag(tag, password.data(), static_cast<int>(password.size()));
    if (header.majorVersion <= 1)
        makeSessionKey(header.sessionKey.data(), password.data(), static_cast<int>(password.size()),
                       nullptr, 0);
    else
        makeSessionKey(header.sessionKey.data(), password.data(), static_cast<int>(password.size()),
                       header.userTag.data(), 4);
    return std::equal(std::begin(tag), std::end(tag), header.passwordTag.begin());
}

std::string exchangeHeaderError(HeaderCode code, const CCardFileHeader& header,
                                std::string_view path) {
    std::string what;
    switch (code) {
    case HeaderCode::CannotOpen: what = "打开文件失败."; break;
    case HeaderCode::FileTooShort: what = "文件长度太短."; break;
    case HeaderCode::ShortRead48: what = "读取文件头失败(1.0文件格式)."; break;
    case HeaderCode::ShortRead128: what = "读取文件头失败(2.0文件格式)."; break;
    case HeaderCode::ShortRead1024: what = "读取文件头失败(3.0文件格式)."; break;
    case HeaderCode::CannotReadFirstByte: what = "读取文件首字节失败."; break;
    case HeaderCode::BadVersion:
        what = gbk::format("格式版本(v%d.%d)不支持.", header.majorVersion, header.minorVersion);
        break;
    case HeaderCode::BadDataType: what = gbk::format("数据类型(%d)不支持.", header.dataType); break;
    case HeaderCode::BadEncryptType:
        what = gbk::format("加密类型(%d)不支持.", header.encryptType);
        break;
    case HeaderCode::BadFileLength: what = "长度错误."; break;
    case HeaderCode::BadCheckByte: what = "文件头完整性错误."; break;
    default: what = gbk::format("头部出错(未知错误%d).", static_cast<int>(code)); break;
    }
    // The path goes in with "%.*s" and its length, because a string_view need not end in a null
    // character.
    return gbk::format("读取文件[%.*s]错误: ", static_cast<int>(path.size()), path.data()) + what;
}

bool isOwnExchangeFile(const CCardFileHeader& file, const CCardFileHeader& store) {
    // Only the file IDs are compared; a file this store wrote has the store's fileID.
    return file.fileID == store.fileID;
}

// Only cards with a non-blank relation change. Each gets a record of the relation, the owner's
// name, the personal-card label, an empty item and the owner's card ID, and its relation field is
// emptied, so a second run changes nothing. Returns the number of cards changed.
int convertExchangeRelations(CPersCardList& cards, std::string_view ownerName,
                             std::string_view ownerCardId) {
    int changed = 0;
    for (int i = 0; i < cards.GetCount(); ++i) {
        CPersCard& card = *cards.GetAt(i);
        const std::string relation = gbk::trim(card.GetField(PF_MY_RELATION));
        if (relation.empty())
            continue;
        CValueList items;
        items.Parse(kListRecords, card.GetField(PF_HIS_RELATIONS));
        items.AddFields(0, {relation, ownerName, "个人", "", ownerCardId});
        std::string joined;
        items.Join(kListRecords, joined);
        card.SetField(PF_HIS_RELATIONS, joined);
        card.SetField(PF_MY_RELATION, "");
        ++changed;
    }
    return changed;
}

// Kind 0 marks a personal card ID and kind 1 a company card ID when makeCardID builds a new one.
void prepareImportedCard(CPersCard& card, std::unordered_set<std::string>& usedIds) {
    renewCollidingId(card, PF_CARD_ID, 0, usedIds);
}

void prepareImportedCard(CUnitCard& card, std::unordered_set<std::string>& usedIds) {
    renewCollidingId(card, UF_CARD_ID, 1, usedIds);
}

std::unordered_set<std::string> cardIdsOf(const CPersCardList& cards) {
    return idsOf(cards, PF_CARD_ID);
}
std::unordered_set<std::string> cardIdsOf(const CUnitCardList& cards) {
    return idsOf(cards, UF_CARD_ID);
}
