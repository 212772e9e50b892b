#pragma once
// The card field names the sheets use, from the card records.
#include "data/PersCard.h"
#include "data/UnitCard.h"

inline constexpr int PF_FIELD_COUNT = CPersCard::kFieldCount;
inline constexpr int UF_FIELD_COUNT = CUnitCard::kFieldCount;
