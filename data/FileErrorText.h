#pragma once
// Why a file could not be read or written, in the words of the program's
// messages. The system's own texts are English and have no place inside a
// Chinese message: an error without a text of ours gives none.
#include <string>

// The reason for errno error (GBK), or "" when there is none to give.
std::string fileErrorText(int error);
// "\n原因: <reason>" to end a message with, or "" when there is no reason.
std::string fileErrorLine(int error);
