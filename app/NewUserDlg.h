#pragma once
// The first-run set-up: the local user name and password of a new store, and
// the user's own personal and company cards.
#include "edit/EditContext.h"

#include <QDialog>
#include <string>

class CPersCardList;
class CUnitCardList;
class QLineEdit;
struct CCardFileHeader;
struct CardPickSource;

class CNewUserDlg : public QDialog {
public:
    // On OK the header gets the new user's tags, session key and a new file
    // ID; the own-card buttons edit the own cards of the two collections in
    // sheets given sheetContext (its collections are these two).
    CNewUserDlg(const std::string& caption, QWidget* parent, CCardFileHeader& header,
                CPersCardList& persList, CUnitCardList& unitList, EditContext sheetContext = {});

    std::string m_strCaption;
    std::string m_strUserName;
    std::string m_strPassword;
    std::string m_strConfirm;
    std::string m_strNote;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onOk();
    void editOwnPersCard();
    void editOwnUnitCard();
    CardPickSource pickSource() const;
    void readControls();
    void showMembers();

    CCardFileHeader& m_header;
    CPersCardList& m_persList;
    CUnitCardList& m_unitList;
    EditContext m_sheetContext;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    bool m_shown = false;
};
