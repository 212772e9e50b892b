#pragma once
// The one crossing between the program's GBK texts and Qt's QString. Every
// text shown by a widget or read back from one passes through these two, and
// they are exact both ways: a character GBK lacks is written in GB18030's
// form, and a byte that is no character shows as a lone surrogate (U+DC00 +
// byte, drawn as a replacement mark) that is written back as the byte.
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

QString toQString(std::string_view gbkText);
std::string fromQString(const QString& text);

// What a list cell, grid cell or cell tip is handed of a text: its first
// kShownCellBytes bytes, cut between characters (and never between the CR
// and LF of a line break), which is wider than any screen. A field of
// megabytes (an import's million numbers) is never laid out whole; copies,
// sorting and editing keep taking the whole text.
inline constexpr std::size_t kShownCellBytes = 512;
std::string_view shownCellPart(std::string_view gbkText);
QString toCellQString(std::string_view gbkText);
