#pragma once
// Folding duplicate cards into one: the target keeps what it has, takes what
// it lacks, unites the value lists and keeps every conflicting value as a
// labelled line of its notes. Only the target changes.
#include "data/CardList.h"

// The number of source cards (sources with an empty name count but add
// nothing); 0 for an empty collection, which leaves the target untouched.
// Afterwards the target is dated today, has a fresh search key and the state "E".
int mergePersCards(CPersCard& target, const CPersCardList& sources);
// Whether the merge passes a source card over (its name is empty): its data
// goes nowhere, so the caller must keep the card.
bool mergeSkips(const CPersCard& source);
bool mergeSkips(const CUnitCard& source);
int mergeUnitCards(CUnitCard& target, const CUnitCardList& sources);
