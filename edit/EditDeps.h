#pragma once
// The sheets build once the card records, their collections and the value-list
// codec are in the data layer; until then only the dialogs that need no cards do.
#if __has_include("PersCard.h") && __has_include("UnitCard.h") && __has_include(                   \
                                                                      "ValueList.h") &&            \
                                                                      __has_include("CardList.h")
#define VM_EDIT_WITH_CARDS 1
#else
#define VM_EDIT_WITH_CARDS 0
#endif
