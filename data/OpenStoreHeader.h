#pragma once
// The header record of the open card store: filled when the store is read or
// set up, it carries the logged-in user's tags and session key until exit.
#include "data/CardFileHeader.h"

CCardFileHeader& theCardFileHeader();
