#pragma once
// The 附件备注 pages of both card edit sheets: up to fifty attached files with
// a description and the day they were attached, and the free note. A file
// chosen from elsewhere is copied into the attachment folder when the sheet
// is confirmed. Both pages are one implementation; the differences are the
// data of OtherPageKind.
#include "edit/EditContext.h"
#include "edit/EditPage.h"
#include "platform/PrivateFiles.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CReportListCtrl;
class QFileDialog;
class QPlainTextEdit;
class QPushButton;

struct OtherPageKind {
    int dialogId;
    int attachmentsField, notesField;
    int listId, notesId;
    std::array<int, 4> buttonIds; // "+", "-", "改", ">"
    int descriptionWidth;
    bool filler;               // a last empty column
    bool emptyDescriptionFile; // an empty description shows the file text
    const char* attachmentGroup;
};

class CEditOtherPage : public CEditPage {
    Q_OBJECT
public:
    enum Column { kColHidden, kColDescription, kColFile, kColDate, kColFiller };

    CEditOtherPage(const OtherPageKind& kind, const EditContext& context, QWidget* parent);
    void StoreControls() override;
    void OnModeSet() override;

    void OnAddAttachment();
    void OnDeleteAttachment();
    void OnModifyAttachment();
    void OnOpenAttachment();
    void OnDblClkFileList();
    // The second half of "+": the description is asked for, then the row
    // added. False when refused or cancelled.
    bool addAttachmentFile(const std::filesystem::path& file);
    // The open-file dialog of "+", set up and not yet shown.
    static std::unique_ptr<QFileDialog> attachmentFileDialog(QWidget* parent);

    CReportListCtrl* list() const { return m_listFiles; }
    // Told as a chosen file is copied into the attachment folder on OK;
    // tests change the file here.
    privatefiles::CopyProgress copyProgressSeen;

protected:
    void OnInitPage() override;

private:
    // A stored file text, by the folder rule.
    void appendRow(const std::string& description, const std::string& file,
                   const std::string& date);
    void insertRow(const std::string& description, const std::string& shown,
                   const std::string& date, int64_t itemData);
    bool isOutside(int row) const;
    // The real path of a file chosen in this sheet; none for a stored text.
    const std::filesystem::path* chosenPath(int row) const;
    // Copies an outside file (from its real path when it has one) into the
    // attachment folder. The stored name, or the full text again when the
    // copy was not made; none when it was not made and the path cannot be
    // stored (its GBK text would lead nowhere).
    std::optional<std::string> copyIntoFolder(const std::string& file,
                                              const std::filesystem::path* real);
    void tell(const std::string& text, bool warning = false);

    const OtherPageKind& m_kind;
    const EditContext& m_context;
    CReportListCtrl* m_listFiles = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    std::array<QPushButton*, 4> m_buttons{};
    // The stored list was an older store's free text, not a list.
    bool m_plainStored = false;
    // The files chosen with "+", by their real paths (see chosenPath).
    std::vector<std::filesystem::path> m_chosen;
};

// "附件备注" of the personal sheet (dialog 156).
class CPersEditOtherDlg : public CEditOtherPage {
    Q_OBJECT
public:
    static constexpr int kListId = 1315, kNotesId = 1048, kAddId = 1152, kDeleteId = 1153,
                         kModifyId = 1154, kOpenId = 1155;
    explicit CPersEditOtherDlg(const EditContext& context, QWidget* parent = nullptr);
};

// "附件备注" of the company sheet (dialog 183).
class CUnitEditOtherDlg : public CEditOtherPage {
    Q_OBJECT
public:
    static constexpr int kListId = 1316, kNotesId = 1134, kAddId = 1261, kDeleteId = 1317,
                         kModifyId = 1318, kOpenId = 1319;
    explicit CUnitEditOtherDlg(const EditContext& context, QWidget* parent = nullptr);
};
