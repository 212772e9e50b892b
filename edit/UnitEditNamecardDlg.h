/*
 * Declares an edit page driven through CEditPage's OnInitPage and StoreControls overrides. The
 * context is held by reference, so it must outlive the page. The caller sets m_loadedName to the
 * name the card had when opened; in mode 2, onNameLeft compares against it to skip the duplicate
 * warning for the card's own name.
 */
#pragma once
// The "名片信息" page of the company card sheet: names, parent company, the
// contact person, phones, the e-mail and IM lists, address and postcode.
#include "edit/EditContext.h"
#include "edit/EditPage.h"

class CValueListEditor;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CUnitEditNamecardDlg : public CEditPage {
public:
    CUnitEditNamecardDlg(const EditContext& context, QWidget* parent = nullptr);

    void StoreControls() override;

    std::string m_loadedName;

protected:
    void OnInitPage() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void updateFieldsFromEdits();
    void refreshEdits();
    void onNameLeft();
    void onCopyContact();
    void onPickContact();

    // Reference, not copy: the card lists and settings read later are those of the caller's
    // context.
    const EditContext& m_context;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_shortName = nullptr;
    QLineEdit* m_alias = nullptr;
    QComboBox* m_parent = nullptr;
    QLineEdit* m_contact = nullptr;
    QComboBox* m_department = nullptr;
    QComboBox* m_position = nullptr;
    QLineEdit* m_servicePhone = nullptr;
    QPlainTextEdit* m_phone = nullptr;
    QLineEdit* m_mobile = nullptr;
    QLineEdit* m_fax = nullptr;
    QLineEdit* m_website = nullptr;
    QPlainTextEdit* m_address = nullptr;
    QLineEdit* m_postcode = nullptr;
    CValueListEditor* m_emails = nullptr;
    CValueListEditor* m_ims = nullptr;
};
