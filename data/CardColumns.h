#pragma once
// The columns of the card picker lists: for each card kind the id, title,
// width and flags of every column and the field it shows, and the text a cell
// shows for a card. The list windows build their column managers from these
// tables; the data layer only turns a card and a column id into text.
#include "data/PersCard.h"
#include "data/UnitCard.h"

#include <cstdint>
#include <span>
#include <string>

struct CardColumnInfo {
    // How a field becomes the cell's text.
    enum Rule : unsigned char {
        Plain,
        Date,       // YYYYMMDD as YYYY-MM-DD, anything else as stored
        Sex,        // "男" / "女"
        Source,     // the word of the source code
        Importance, // the number of the star image, "0" to "4"
        Birthday,   // shown only when longer than two characters
        List        // a list field (phones, e-mail, web, IM): shownFieldText
    };
    int id;
    const char* title;
    int width;      // pixels
    uint32_t flags; // the list's column flags
    int field;
    Rule rule;
};

// The columns in id order: 51 personal, 33 company.
std::span<const CardColumnInfo> persCardColumns();
std::span<const CardColumnInfo> unitCardColumns();

// The text of one cell; an absent card gives "", a column id without a
// definition "?~???". Line breaks (CR LF) show as one blank.
// beginning: only as much as a cell shows of a long field (shownFieldPart),
// for painting; copies and sorting take the whole text.
std::string getPersCardColumnText(const CPersCard* card, int columnId, bool beginning = false);
std::string getUnitCardColumnText(const CUnitCard* card, int columnId, bool beginning = false);
