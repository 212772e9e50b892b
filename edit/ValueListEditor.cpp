#include "edit/ValueListEditor.h"

#include "Pallix/src/GbkText.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"
#include "edit/EditContext.h"
#include "edit/InputInfoDlg.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>

CValueListEditor::CValueListEditor(QWidget* page, QListWidget* list, QPushButton* add,
                                   QPushButton* remove, QPushButton* modify, QPushButton* down,
                                   const ValueListTexts& texts, const EditContext& context,
                                   const int& mode)
    : QObject(page), m_page(page), m_list(list), m_texts(texts), m_context(context), m_mode(mode) {
    connect(add, &QPushButton::clicked, this, &CValueListEditor::onAdd);
    connect(remove, &QPushButton::clicked, this, &CValueListEditor::onDelete);
    connect(modify, &QPushButton::clicked, this, &CValueListEditor::onModify);
    connect(down, &QPushButton::clicked, this, &CValueListEditor::onMoveDown);
    // A double click anywhere in the list, empty space below the items too,
    // changes the chosen item or adds one when none is chosen.
    list->viewport()->installEventFilter(this);
}

bool CValueListEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_mode >= 1 &&
        m_mode <= 4) {
        if (m_list->currentRow() >= 0 && m_list->currentItem()->isSelected())
            onModify();
        else
            onAdd();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

std::vector<std::string> CValueListEditor::itemsOf(std::string_view field) const {
    switch (m_texts.rows) {
    case ListRows::Numbers: return phoneFieldNumbers(field);
    case ListRows::Accounts: return imFieldAccounts(field);
    case ListRows::Items: break;
    }
    return valueListItems(kListBlank, field);
}

void CValueListEditor::load(const std::string& field) {
    m_list->clear();
    m_loadedField = field;
    m_loadedItems = itemsOf(field);
    for (const std::string& item : m_loadedItems)
        m_list->addItem(toQString(item));
}

std::vector<std::string> CValueListEditor::items() const {
    std::vector<std::string> result;
    for (int i = 0; i < m_list->count(); ++i)
        result.push_back(fromQString(m_list->item(i)->text()));
    return result;
}

std::string CValueListEditor::store() const {
    const std::vector<std::string> rows = items();
    // A list left as it was keeps the stored text, whatever form it has.
    if (rows == m_loadedItems)
        return m_loadedField;
    CValueList values;
    std::vector<std::string> kept;
    for (const std::string& item : rows) {
        std::string trimmed = gbk::trim(item);
        if (trimmed.empty())
            continue;
        values.Add(trimmed);
        kept.push_back(std::move(trimmed));
    }
    if (m_texts.rows == ListRows::Numbers) {
        // One blank between the numbers, however many, when they read back
        // as the same numbers; a number holding a blank would be split when
        // read back, so such a list keeps the codec's " ;" form.
        std::string text;
        for (const std::string& number : kept)
            text += (text.empty() ? "" : " ") + number;
        const bool plain = std::none_of(kept.begin(), kept.end(), [](const std::string& n) {
            return n.find_first_of(" \t;") != std::string::npos;
        });
        if (plain && phoneFieldNumbers(text) == kept)
            return text;
        return joinPhoneNumbers(values);
    }
    std::string field;
    values.Join(kListBlank, field);
    return field;
}

namespace {

// "MSN=a" as the typed dialog gives it is the same account as "MSN =a".
std::string accountKey(const std::string& item) {
    std::string account, kind;
    return splitKeyValue(item, account, kind) == 2 ? kind + "=" + account : account;
}

} // namespace

int CValueListEditor::find(const std::string& text) const {
    const std::string wanted = typed() ? accountKey(text) : text;
    for (int i = 0; i < m_list->count(); ++i) {
        const std::string item = fromQString(m_list->item(i)->text());
        if (gbk::equalsNoCase(typed() ? accountKey(item) : item, wanted))
            return i;
    }
    return -1;
}

bool CValueListEditor::appendIfMissing(const std::string& text) {
    if (find(text) >= 0)
        return false;
    m_list->addItem(toQString(text));
    return true;
}

void splitTypedItem(const std::string& item, std::string& type, std::string& account) {
    // An "=" in first place belongs to the type, never splits.
    const size_t eq = item.find('=', 1);
    if (eq == std::string::npos) {
        type.clear();
        account = item;
        return;
    }
    // "MSN =li@y.com" as stored: the blank before "=" is no part of the type.
    type = gbk::trim(item.substr(0, eq));
    account = gbk::trim(item.substr(eq + 1));
}

// The list's refusals are plain boxes under the application's title.
void CValueListEditor::say(const char* text) {
    showMessageBox(text, m_context.appTitle, msgbox::Icon::None, msgbox::Buttons::Ok, 0, m_page);
}

bool CValueListEditor::askValue(const char* caption, std::string& value) {
    if (typed()) {
        CInputTypedInfoDlg dialog(caption, 0, m_page);
        dialog.m_strTypeLabel = "[类型]";
        dialog.m_strContentLabel = m_texts.label;
        dialog.m_nMode = 2;
        dialog.m_typeChoices = m_context.valueList(VL::PersIM);
        splitTypedItem(value, dialog.m_strType, dialog.m_strContent);
        if (dialog.DoModal() != QDialog::Accepted)
            return false;
        value = dialog.m_strType + "=" + dialog.m_strContent;
        return true;
    }
    CInputInfoDlg dialog(caption, m_page);
    dialog.m_strLabel = m_texts.label;
    dialog.m_nMode = m_texts.inputMode;
    dialog.m_strValue = value;
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    value = dialog.m_strValue;
    return true;
}

void CValueListEditor::addItem(const std::string& text) {
    if (!appendIfMissing(text))
        say(m_texts.duplicateOnAdd);
}

void CValueListEditor::modifyItem(int row, const std::string& text) {
    // The dialog gives "QQ=1" back for a stored "QQ =1": the same account.
    const std::string old = fromQString(m_list->item(row)->text());
    if (text == old || (typed() && accountKey(text) == accountKey(old)))
        return;
    if (find(text) >= 0) {
        say(m_texts.duplicateOnModify);
        return;
    }
    m_list->item(row)->setText(toQString(text));
    m_list->setCurrentRow(row);
}

void CValueListEditor::onAdd() {
    std::string value;
    if (askValue(m_texts.addCaption, value))
        addItem(value);
}

void CValueListEditor::onDelete() {
    const int row = m_list->currentRow();
    if (row < 0 || !m_list->item(row)->isSelected()) {
        say(m_texts.noSelectionDelete);
        return;
    }
    delete m_list->takeItem(row);
    // The list hands the selection on to the next item: none the user chose.
    m_list->clearSelection();
}

void CValueListEditor::onModify() {
    const int row = m_list->currentRow();
    if (row < 0 || !m_list->item(row)->isSelected()) {
        say(m_texts.noSelectionModify);
        return;
    }
    std::string value = fromQString(m_list->item(row)->text());
    if (askValue(m_texts.modifyCaption, value))
        modifyItem(row, value);
}

void CValueListEditor::onMoveDown() {
    const int row = m_list->currentRow();
    if (row < 0 || !m_list->item(row)->isSelected()) {
        say(m_texts.noSelectionDown);
        return;
    }
    if (row + 1 >= m_list->count())
        return;
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(row + 1, item);
    m_list->setCurrentRow(row + 1);
}
