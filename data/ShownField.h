#pragma once
// What a window shows of a card field where it shows the field as stored:
// the card lists, the picker lists, the details panes, the mail signature and
// the boxes of the edit sheets. Only what is shown changes: the stored text
// keeps its form, and every reading of the field (search, SMS, exports,
// merge) goes on reading the stored text.
#include <string>
#include <string_view>

// The shown text of a list field (phones, mobiles, e-mail, web, IM). To keep
// an item holding a blank or ";" whole at every save, the list join stores
// such items in its own " ;" or "%|" form ("0086 138 0013 8002 ;",
// "010 6123 4567 ;021-87654321", "%|MSN =a;b"), which nobody typed: a field
// in one of these forms shows its items joined by one blank, as the plain
// join writes them. Any other text, a ";" the user typed included, shows as
// stored.
std::string shownFieldText(std::string_view field);

// A text on one line, as a list's cell shows it: each CR LF is one blank.
std::string oneLineText(std::string text);
