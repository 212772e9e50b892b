#pragma once
// The list fields of the name-card pages (mobile numbers, e-mail addresses,
// IM accounts): a list box with "+", "-", "改" and "下" buttons, stored as a
// blank-separated value list.
#include <QObject>
#include <string>
#include <string_view>
#include <vector>

struct EditContext;
class QListWidget;
class QPushButton;
class QWidget;

// How a field's text gives the list's rows, as every other window reads it.
enum class ListRows {
    Items,    // blank-joined items (e-mail)
    Numbers,  // phone numbers (phoneFieldNumbers): "139 1111 2222" is one
    Accounts, // IM accounts (imFieldAccounts), typed "type=account"
};

struct ValueListTexts {
    const char* addCaption;
    const char* modifyCaption;
    const char* label;
    int inputMode; // character rule of the one-line dialog
    ListRows rows; // Accounts go through the typed dialog
    const char* duplicateOnAdd;
    const char* duplicateOnModify;
    const char* noSelectionDelete;
    const char* noSelectionModify;
    const char* noSelectionDown;
};

// An instant-messaging item "type=account", split at its first "=" that is
// not in first place; without one the whole item is the account.
void splitTypedItem(const std::string& item, std::string& type, std::string& account);

class CValueListEditor : public QObject {
public:
    CValueListEditor(QWidget* page, QListWidget* list, QPushButton* add, QPushButton* remove,
                     QPushButton* modify, QPushButton* down, const ValueListTexts& texts,
                     const EditContext& context, const int& mode);

    void load(const std::string& field);
    // The rows' text; the text loaded when the rows are as loaded.
    std::string store() const;
    std::vector<std::string> items() const;
    // The rows a field text gives, by the texts' ListRows.
    std::vector<std::string> itemsOf(std::string_view field) const;

    // Appends text when no item equals it ignoring case; false when present.
    bool appendIfMissing(const std::string& text);
    // The dialog's answer when the user added or modified an item.
    void addItem(const std::string& text);
    void modifyItem(int row, const std::string& text);

    void onAdd();
    void onDelete();
    void onModify();
    void onMoveDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the input dialog; false on Cancel.
    bool askValue(const char* caption, std::string& value);
    void say(const char* text);
    bool typed() const { return m_texts.rows == ListRows::Accounts; }
    int find(const std::string& text) const;

    QWidget* m_page;
    QListWidget* m_list;
    const ValueListTexts& m_texts;
    const EditContext& m_context;
    const int& m_mode;
    std::string m_loadedField;
    std::vector<std::string> m_loadedItems;
};
