#include "platform/qt/GbkQt.h"

#include "Pallix/src/GbkText.h"

// Both ways under Fallback::KeepBytes: a field shown and given back unchanged
// is the same bytes, whatever they hold (GB18030 four-byte forms, the
// user-defined areas, bytes that are no character).
QString toQString(std::string_view gbkText) {
    const std::u16string wide = gbk::toUtf16(gbkText, gbk::Fallback::KeepBytes).text;
    return QString(reinterpret_cast<const QChar*>(wide.data()),
                   static_cast<qsizetype>(wide.size()));
}

std::string fromQString(const QString& text) {
    return gbk::fromUtf16(
               std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()),
               gbk::Fallback::KeepBytes)
        .text;
}

std::string_view shownCellPart(std::string_view gbkText) {
    std::string_view part = gbk::safePrefix(gbkText, kShownCellBytes);
    if (part.size() < gbkText.size() && part.ends_with('\r') && gbkText[part.size()] == '\n')
        part.remove_suffix(1);
    return part;
}

QString toCellQString(std::string_view gbkText) {
    return toQString(shownCellPart(gbkText));
}
