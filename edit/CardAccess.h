#pragma once
// The edit sheets see a card as its field texts by index; these turn the
// records into that view and back.
#include "edit/CardEditSheet.h"

#include <string>
#include <string_view>

class CPersCard;
class CUnitCard;

CardFields fieldsOf(const CPersCard& card);
CardFields fieldsOf(const CUnitCard& card);
void assignFields(CPersCard& card, const CardFields& fields);
void assignFields(CUnitCard& card, const CardFields& fields);
