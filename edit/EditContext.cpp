/*
 * Answers the EditContext look-ups from the settings store and the two card collections. Each
 * look-up tolerates a missing source: no settings gives an empty list, and no collection gives a
 * count of 0, an empty field or -1. Kind 0 reads the personal collection; any other kind reads the
 * company one.
 */
#include "edit/EditContext.h"

#include "data/CardList.h"
#include "res/ResStrings.h"
#include "res/resource.h"

#include <QDesktopServices>
#include <QUrl>

namespace fs = std::filesystem;

void openWithDesktop(const fs::path& file) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdU16String(file.u16string())));
}

std::string editBoxTitle() {
    return LoadResString(AFX_IDS_APP_TITLE);
}

const std::vector<std::string>& EditContext::valueList(VL list) const {
    // A function-local static, so the reference returned when there are no settings stays valid
    // after the call.
    static const std::vector<std::string> none;
    return settings ? settings->list(list).items : none;
}

int EditContext::cardCount(int cardKind) const {
    if (cardKind == 0)
        return pers ? pers->GetCount() : 0;
    return unit ? unit->GetCount() : 0;
}

// An empty string stands both for a missing collection and for a position with no card.
std::string EditContext::cardField(int cardKind, int position, int field) const {
    if (cardKind == 0) {
        const CPersCard* card = pers ? pers->GetAt(position) : nullptr;
        return card ? std::string(card->GetField(field)) : std::string();
    }
    const CUnitCard* card = unit ? unit->GetAt(position) : nullptr;
    return card ? std::string(card->GetField(field)) : std::string();
}

int EditContext::findCardByName(int cardKind, const std::string& name) const {
    if (cardKind == 0)
        return pers ? pers->FindNextByName(name, 0, 1) : -1;
    return unit ? unit->FindNextByName(name, 0, 1) : -1;
}
