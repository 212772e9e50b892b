#pragma once
// The VMX exchange file: the card store's container holding chosen cards with
// chosen fields under a protection password. These are the file operations
// and the card rules of its export and import; the commands ask the
// questions and show the results.
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "exchange/TextExport.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>

// The default password when the setting is empty.
std::string_view exchangeDefaultPassword(std::string_view setting);

struct ExchangeExportRequest {
    bool ownPers = true;
    bool ownUnit = true;
    ExportTags persTags;
    ExportTags unitTags;
    std::string password;
    // The framework's box for a failed write; none shows nothing.
    IErrorReport* errorReport = nullptr;
};

// Writes the exchange file from the open store's header: its user tag and
// file ID travel, but never the SMS registration. Returns save2File's result.
CardStoreSaveResult writeExchangeFile(const CCardFileHeader& storeHeader, const CPersCardList& pers,
                                      const CUnitCardList& units, const std::filesystem::path& path,
                                      const ExchangeExportRequest& request);

// Puts the session key of password into header (from the password alone for
// a file of major version 1 or less). True when its tag is the file's.
bool unlockExchangeFile(CCardFileHeader& header, std::string_view password);

// "读取文件[%s]错误: ..." for a readFileHeader code.
std::string exchangeHeaderError(HeaderCode code, const CCardFileHeader& header,
                                std::string_view path);

// Whether the file was written by the store that is open (same file ID).
bool isOwnExchangeFile(const CCardFileHeader& file, const CCardFileHeader& store);

// Another owner's relations: every card whose "我的关系" is set gets a full
// relation item in "他的人脉" (the relation, the owner's name, "个人", an
// empty note, the owner's card ID) and an empty "我的关系". Returns the
// number of cards changed.
int convertExchangeRelations(CPersCardList& cards, std::string_view ownerName,
                             std::string_view ownerCardId);

// What an imported card keeps before it joins the live collection: a card
// without a card ID (or with an overlong one), or with one that a live card
// (or an earlier imported one) already has, gets a new one. Its photo and
// attachment entries stay as read: the panes check each name when it is
// opened. usedIds holds the IDs in use and takes the card's.
void prepareImportedCard(CPersCard& card, std::unordered_set<std::string>& usedIds);
void prepareImportedCard(CUnitCard& card, std::unordered_set<std::string>& usedIds);

// The card IDs of a collection, the own card's included.
std::unordered_set<std::string> cardIdsOf(const CPersCardList& cards);
std::unordered_set<std::string> cardIdsOf(const CUnitCardList& cards);
