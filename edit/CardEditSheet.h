#pragma once
// The part the personal and company card edit sheets share: pages as tabs, the
// mode, the OK check on the name and the completion of a saved card. The two
// sheets differ only by the data in SheetKind and by their pages.
#include "edit/EditContext.h"

#include <QDialog>
#include <string>
#include <vector>

class CEditPage;
struct CardPickSource;
class QLineEdit;
class QPushButton;
class QTabWidget;

// A card as the sheets see it: its field texts by index.
using CardFields = std::vector<std::string>;

struct SheetKind {
    int cardKind;   // 0 personal, 1 company (collections and card IDs)
    int fieldCount; // fields of the card
    int dialogId;
    int nameControl;
    int lastEditMode; // modes 1 to this one edit; the others view
    int nameField;
    int modifiedDateField;
    int entryDateField;
    int sourceField;
    int cardIdField;
    const char* emptyNameText;
    const char* duplicateNameQuestion; // one "%s" for the name
    std::vector<int> notBatchApplied;  // fields a batch set never copies
};

extern const char kBatchRuleNotice[];
extern const char kBatchRuleQuestion[];

class CCardEditSheet : public QDialog {
public:
    CCardEditSheet(const SheetKind& kind, EditContext context, const std::string& caption,
                   QWidget* parent, int firstPage);

    void SetMode(int mode);
    // The cards the pick buttons choose from; kept by the caller while the
    // sheet runs. Set before DoModal.
    void SetCardPicker(const CardPickSource* picker);
    int GetMode() const { return m_nMode; }
    int DoModal() { return exec(); }

    QTabWidget* tabs() const { return m_tabs; }
    const EditContext& context() const { return m_context; }

protected:
    void addPage(CEditPage* page);
    // Every page, shown or not (mode 5 removes tabs, not pages).
    const std::vector<CEditPage*>& pages() const { return m_pages; }
    CEditPage* namePage() const { return m_pages.front(); }
    virtual void OnModeSet() {}
    // The name as loaded, for the unchanged-name test of mode 2.
    virtual std::string loadedName() const = 0;

    void loadFields(const CardFields& card);
    void storeFields(CardFields& card) const;
    // Dates, card ID and source of a saved card, then every field trimmed.
    void completeCard(CardFields& card, int cardNumber) const;

    void showEvent(QShowEvent* event) override;

private:
    void onOk();
    bool checkName();

    const SheetKind& m_kind;
    EditContext m_context;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_help = nullptr;
    std::vector<CEditPage*> m_pages;
    int m_firstPage = 0;
    bool m_initialised = false;

protected:
    int m_nMode = 0;
};

// Copies every non-empty field of a batch template that the sheet edits into a
// card, then gives it the template's modification date, empty or not (saving
// the sheet into the template dates it today).
void applyBatchFields(const SheetKind& kind, const std::vector<int>& sheetFields,
                      const CardFields& scratch, CardFields& card);
