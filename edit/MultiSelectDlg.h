#pragma once
// Picks several entries of one option list; the value in and out is a
// category list ("a ;b"). Entries of the value that the list lacks stay shown
// and selected.
#include "edit/EditContext.h"

#include <QDialog>
#include <string>

class CTipListBox;

class CMultiSelectDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 294, kListId = 1008;
    explicit CMultiSelectDlg(EditContext context, QWidget* parent = nullptr);
    int DoModal() { return exec(); }
    CTipListBox* listBox() const { return m_list; }

    int m_nKind = 0;
    std::string m_strCaption;
    std::string m_strValue;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void onOk();
    EditContext m_context;
    CTipListBox* m_list;
    bool m_started = false;
};
