#include "lists/AutoCompleteCombo.h"

#include "platform/qt/GbkQt.h"

#include <QCompleter>
#include <QLineEdit>

CAutoCompleteCombo::CAutoCompleteCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(NoInsert);
    // Inline completion in the items' own order; Qt's line edit leaves
    // Backspace and Delete uncompleted.
    completer()->setCompletionMode(QCompleter::InlineCompletion);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setModelSorting(QCompleter::UnsortedModel);
}

void CAutoCompleteCombo::SetItems(const std::vector<std::string>& gbkItems) {
    const QString text = currentText();
    clear();
    for (const std::string& item : gbkItems)
        addItem(toQString(item));
    setEditText(text);
}

std::string CAutoCompleteCombo::Text() const {
    return fromQString(currentText());
}

void CAutoCompleteCombo::SetText(std::string_view gbkText) {
    setEditText(toQString(gbkText));
}
