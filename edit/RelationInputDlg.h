#pragma once
// One item of a relation circle entered or changed: name, type ("个人",
// "单位", "男", "女"), relation, note and the card ID of a picked card.
// The caller sets m_nMode (0 new, 1 modify) and, to modify, the five texts;
// after OK it reads them, trimmed.
#include "edit/EditContext.h"

#include <QDialog>
#include <string>

struct CardPickSource;
class QComboBox;
class QLineEdit;
class QPushButton;

class CRelationInputDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 301;
    static constexpr int kNameId = 1340, kPickPersId = 1341, kPickUnitId = 1343, kTypeId = 1334,
                         kRelationId = 1337, kNoteId = 1335, kUidId = 1338;

    // picker: the cards 选个人 and 选单位 choose from; none disables them.
    CRelationInputDlg(EditContext context, const CardPickSource* picker, QWidget* parent);
    int DoModal() { return exec(); }

    void OnPickPers();
    void OnPickUnit();
    // Refills the relation list for the type now chosen.
    void OnTypeChanged();

    int m_nMode = 0;
    std::string m_strName, m_strType, m_strRelation, m_strNote, m_strUID;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takePick(const std::string& name, const std::string& type, const std::string& uid);
    void fillRelations(const std::string& type);
    void showMembers();
    void onOk();
    void tell(const char* text, bool warning);

    EditContext m_context;
    const CardPickSource* m_picker;
    QLineEdit* m_name;
    QComboBox* m_type;
    QComboBox* m_relation;
    QLineEdit* m_note;
    QLineEdit* m_uid;
    bool m_started = false;
    // The card last picked, to tell when the name no longer names it.
    bool m_picked = false;
    std::string m_pickedName, m_pickedType, m_pickedUID;
};
