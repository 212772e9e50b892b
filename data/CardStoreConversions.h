#pragma once
// Stores written by versions 1.0 and 2.0, and the older record layout
// (file type 0), keep some fields in places or list forms the current cards
// no longer use. The reader moves them field by field into today's layout
// while it loads each card.
class CPersCard;
class CUnitCard;

namespace cardstore {
void convertPersonal(CPersCard& card, int majorVersion, int fileType);
void convertCompany(CUnitCard& card, int majorVersion);
} // namespace cardstore
