#pragma once
// The record-confirmation and card selection sheet: the one modal sheet in
// which the user confirms the cards of an import, an export or a merge, picks
// cards, or only looks at a set of cards. It never adds cards anywhere; it
// lets the user delete cards from the collections it was handed (where the
// mode allows), choose a folder and, in the pick modes, returns the numbers of
// the selected cards.
//
//   CCardImportSheet sheet("请选择:单位名片", parent, 0, sources);
//   sheet.SetUnitCardList(&cards);
//   sheet.SetMode(22);
//   if (sheet.DoModal() == QDialog::Accepted) ... sheet.m_arrUnitUID ...
#include "edit/CardImportPage.h"

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QTabWidget;

class CCardImportSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 40053;

    explicit CCardImportSheet(const std::string& caption, QWidget* parent = nullptr,
                              int firstPage = 0, CardImportSources sources = {});
    // The caption as a string resource number.
    explicit CCardImportSheet(int captionId, QWidget* parent = nullptr, int firstPage = 0,
                              CardImportSources sources = {});

    void SetPersCardList(CPersCardList* list);
    void SetUnitCardList(CUnitCardList* list);
    // The tens digit chooses the pages (0 both, 1 personal, 2 company), the
    // units digit is the pages' mode (0 browse, 1 import, 2 select, 3 export,
    // 4 merge); any other number browses both.
    void SetMode(int mode);
    int GetMode() const { return m_nMode; }
    int DoModal() { return exec(); }

    CPersImportPage& persPage() { return *m_pagePers; }
    CUnitImportPage& unitPage() { return *m_pageUnit; }
    QPushButton* okButton() const { return m_ok; }
    QTabWidget* tabs() const { return m_tabs; }

    CPersCardList* m_pPersCardList = nullptr;
    CUnitCardList* m_pUnitCardList = nullptr;
    int m_nMode = 0;
    std::string m_strUnitFolder;
    std::string m_strPersFolder;
    std::vector<int> m_arrPersUID;
    std::vector<int> m_arrUnitUID;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onOk();

    QTabWidget* m_tabs = nullptr;
    CPersImportPage* m_pagePers = nullptr;
    CUnitImportPage* m_pageUnit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_help = nullptr;
    int m_firstPage = 0;
    bool m_initialised = false;
};

// Picks cards of one kind in a sheet of its own: mode 12 (personal) or 22
// (company) over the given collection. The numbers of the chosen cards, top
// first; none after Cancel.
std::optional<std::vector<int>> pickPersCards(const std::string& caption, CPersCardList& cards,
                                              const CardImportSources& sources, QWidget* parent);
std::optional<std::vector<int>> pickUnitCards(const std::string& caption, CUnitCardList& cards,
                                              const CardImportSources& sources, QWidget* parent);
