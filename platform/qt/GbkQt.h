#pragma once
// The one crossing between the program's GBK texts and Qt's QString. Every
// text shown by a widget or read back from one passes through these two.
#include <QString>
#include <string>
#include <string_view>

QString toQString(std::string_view gbkText);
std::string fromQString(const QString& text);
