#pragma once
// Menu 128, the tray menu 138 and the toolbars as data: texts and status-bar
// prompts of every command.
#include <span>

struct MenuEntry {
    enum Kind { Item, Separator, Popup, End };
    Kind kind;
    int id;
    const char* text;   // GBK; a TAB separates the key hint
    const char* prompt; // status-bar prompt, may be empty
};

std::span<const MenuEntry> mainMenuEntries();
std::span<const MenuEntry> trayMenuEntries();
std::span<const int> mainToolBarIds();    // 0: separator; ID_SEARCH_BOX: the search box
std::span<const int> commandToolBarIds(); // the hidden second toolbar
