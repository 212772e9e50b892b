/*
 * Dialog for entering one relation item: name or company, type, relation, note and a read-only
 * card ID. The caller sets m_str* and m_nMode before showing it and reads them back after accept.
 * The first non-spontaneous show either loads the record (mode 1) or starts a blank person item.
 * The pick buttons copy a chosen personal or company card into the fields. OK trims and checks
 * every field, drops the card ID of a picked card that was renamed, and refuses names or notes
 * containing "$#" or "$}".
 */
#include "edit/RelationInputDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "data/RecordFields.h"
#include "edit/CardImportSheet.h"
#include "edit/EditCommon.h"
#include "edit/NamecardControls.h"
#include "lists/AutoCompleteCombo.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// These are the length limits given to the name and note edits.
constexpr int kMaxName = 64, kMaxNote = 64;

// Selects the entry equal to text ignoring case, or puts text at the top.
void selectMatchOrInsert(QComboBox* box, const std::string& text) {
    // This is a case-insensitive linear search, so "abc" selects an existing "ABC" instead of
    // inserting a second entry.
    for (int i = 0; i < box->count(); ++i) {
        if (gbk::equalsNoCase(fromQString(box->itemText(i)), text)) {
            box->setCurrentIndex(i);
            return;
        }
    }
    box->insertItem(0, toQString(text));
    box->setCurrentIndex(0);
}

// The type is trimmed before being compared with kRelationCompany, ignoring case.
bool isCompanyType(const std::string& type) {
    return gbk::equalsNoCase(gbk::trim(type), kRelationCompany);
}

} // namespace

CRelationInputDlg::CRelationInputDlg(EditContext context, const CardPickSource* picker,
                                     QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_picker(picker),
      m_name(namecard::lineEdit(this, kNameId, kMaxName)), m_type(new QComboBox(this)),
      m_relation(new QComboBox(this)), m_note(namecard::lineEdit(this, kNoteId, kMaxNote)),
      m_uid(new QLineEdit(this)) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString("请输入人脉信息"));
    setResourceId(m_type, kTypeId);
    for (const char* t : {kRelationPerson, kRelationCompany, kRelationMale, kRelationFemale})
        m_type->addItem(toQString(t));
    setResourceId(m_relation, kRelationId);
    takeDesktopComboKeys(m_type);
    takeDesktopComboKeys(m_relation);
    setResourceId(m_uid, kUidId);
    m_uid->setReadOnly(true);
    QPushButton* pickPers = namecard::button(this, kPickPersId, "选个人");
    QPushButton* pickUnit = namecard::button(this, kPickUnitId, "选单位");
    const bool canPick = m_picker != nullptr;
    // A null picker, or a picker missing one card list, disables the matching button.
    pickPers->setEnabled(canPick && m_picker->pers);
    pickUnit->setEnabled(canPick && m_picker->unit);
    auto* ok = new QPushButton(toQString("确  定"), this);
    setResourceId(ok, IDOK);
    ok->setDefault(true);
    auto* cancel = new QPushButton(toQString("取  消"), this);
    setResourceId(cancel, IDCANCEL);

    auto* grid = new QGridLayout;
    auto* nameLabel = new QLabel(toQString("姓名/名称:"), this);
    setResourceId(nameLabel, 1342);
    grid->addWidget(nameLabel, 0, 0);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(pickPers);
    nameRow->addWidget(pickUnit);
    grid->addLayout(nameRow, 0, 1, 1, 3);
    grid->addWidget(new QLabel(toQString("类型:"), this), 1, 0);
    grid->addWidget(m_type, 1, 1);
    grid->addWidget(new QLabel(toQString("关系:"), this), 1, 2);
    grid->addWidget(m_relation, 1, 3);
    grid->addWidget(new QLabel(toQString("说明:"), this), 2, 0);
    grid->addWidget(m_note, 2, 1, 1, 3);
    grid->addWidget(new QLabel(toQString("UID:"), this), 3, 0);
    grid->addWidget(m_uid, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(440, 170);

    connect(ok, &QPushButton::clicked, this, &CRelationInputDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pickPers, &QPushButton::clicked, this, &CRelationInputDlg::OnPickPers);
    connect(pickUnit, &QPushButton::clicked, this, &CRelationInputDlg::OnPickUnit);
    connect(m_type, &QComboBox::activated, this, &CRelationInputDlg::OnTypeChanged);
}

void CRelationInputDlg::fillRelations(const std::string& type) {
    m_relation->clear();
    // The company type takes the VL::Relation2Unit list, and every other type takes
    // VL::Relation2Other. The list ends with nothing selected, so the user chooses a relation.
    for (const std::string& r :
         m_context.valueList(isCompanyType(type) ? VL::Relation2Unit : VL::Relation2Other))
        m_relation->addItem(toQString(r));
    m_relation->setCurrentIndex(-1);
}

void CRelationInputDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_started makes the setup below run once. Spontaneous shows, such as a window restored by
    // the system, do not trigger it.
    if (m_started || event->spontaneous())
        return;
    m_started = true;
    for (std::string* s : {&m_strName, &m_strType, &m_strRelation, &m_strNote, &m_strUID})
        *s = gbk::trim(*s);
    if (m_nMode == 1) {
        fillRelations(m_strType);
        // The record's values, each put at the top of its list when the list
        // lacks it: an empty type shows as an empty first entry, which OK
        // refuses.
        selectMatchOrInsert(m_type, m_strType);
        selectMatchOrInsert(m_relation, m_strRelation);
    } else {
        m_strName.clear();
        m_strUID.clear();
        m_strRelation.clear();
        m_strNote.clear();
        m_strType = kRelationPerson;
        // Index 0 is kRelationPerson, the first type added in the constructor.
        m_type->setCurrentIndex(0);
        fillRelations(m_strType);
    }
    setTextOf(m_name, m_strName);
    setTextOf(m_note, m_strNote);
    setTextOf(m_uid, m_strUID);
}

void CRelationInputDlg::OnTypeChanged() {
    fillRelations(gbk::trim(textOf(m_type)));
}

void CRelationInputDlg::tell(const char* text, bool warning) {
    showMessageBox(text, "提示", warning ? msgbox::Icon::Warning : msgbox::Icon::None,
                   msgbox::Buttons::Ok, 0, this);
}

void CRelationInputDlg::showMembers() {
    setTextOf(m_name, m_strName);
    setTextOf(m_note, m_strNote);
    setTextOf(m_uid, m_strUID);
    selectMatchOrInsert(m_type, m_strType);
}

// A card picked from the selection sheet: its name, type and card ID, and
// a fresh relation list for the type.
void CRelationInputDlg::takePick(const std::string& name, const std::string& type,
                                 const std::string& uid) {
    m_strName = name;
    m_strType = type;
    m_strUID = uid;
    m_strRelation.clear();
    m_strNote.clear();
    // The picked name is kept so that onOk can tell when the user has renamed the item away from
    // the picked card.
    m_picked = true;
    m_pickedName = m_strName;
    m_pickedType = m_strType;
    m_pickedUID = m_strUID;
    fillRelations(m_strType);
    showMembers();
}

void CRelationInputDlg::OnPickPers() {
    if (!m_picker || !m_picker->pers)
        return;
    CPersCardList& cards = *m_picker->pers;
    // When nothing comes back the user cancelled, and nothing changes. An empty choice warns.
    // Several choices warn and then the first one found in the list is used, and card IDs not
    // found in the list are skipped.
    const auto chosen = pickPersCards("请选择人脉:", cards, m_picker->sources, this);
    if (!chosen)
        return;
    if (chosen->empty()) {
        tell("没有选择个人名片,请重新选择.", true);
        return;
    }
    if (chosen->size() > 1)
        tell("选中了多条个人名片,只能采用第1条个人名片.", true);
    for (const int uid : *chosen)
        if (const CPersCard* card = cards.FindByUID(uid)) {
            // The relation type is derived from the card's sex field, not taken from the type box.
            takePick(gbk::trim(card->GetField(PF_NAME)), relationTypeOfSex(card->GetField(PF_SEX)),
                     gbk::trim(card->GetField(PF_CARD_ID)));
            return;
        }
}

void CRelationInputDlg::OnPickUnit() {
    if (!m_picker || !m_picker->unit)
        return;
    CUnitCardList& cards = *m_picker->unit;
    const auto chosen = pickUnitCards("请选择人脉:", cards, m_picker->sources, this);
    if (!chosen)
        return;
    if (chosen->empty()) {
        tell("没有选择单位名片,请重新选择.", true);
        return;
    }
    if (chosen->size() > 1)
        tell("选中了多条单位名片,只能采用第1条单位名片.", true);
    for (const int uid : *chosen)
        if (const CUnitCard* card = cards.FindByUID(uid)) {
            takePick(gbk::trim(card->GetField(UF_NAME)), kRelationCompany,
                     gbk::trim(card->GetField(UF_CARD_ID)));
            return;
        }
}

void CRelationInputDlg::onOk() {
    // Every field is read back trimmed from the controls, so leading or trailing blanks never
    // reach the caller.
    m_strName = gbk::trim(textOf(m_name));
    m_strType = gbk::trim(textOf(m_type));
    m_strRelation = gbk::trim(textOf(m_relation));
    m_strNote = gbk::trim(textOf(m_note));
    m_strUID = gbk::trim(textOf(m_uid));
    // A refusal returns without accept, so the dialog stays open with the typed values for
    // correction.
    if (m_strName.empty()) {
        tell("姓名或名称不能为空.", false);
        return;
    }
    if (m_strType.empty()) {
        tell("类型不能为空.", false);
        return;
    }
    // A renamed item no longer refers to the card that was picked. The box
    // keeps the ID: after a refusal below, the picked name typed again
    // refers to the card again.
    if (m_picked && !gbk::equalsNoCase(m_strName, m_pickedName))
        m_strUID.clear();
    const char* refusal = nullptr;
    // The checks run in the order name "$#", name "$}", note "$#", note "$}", and only the first
    // one hit is shown. The relation and the card ID are not checked.
    if (m_strName.find("$#") != std::string::npos)
        refusal = "[姓名/名称]中不允许出现$#,请修改.";
    else if (m_strName.find("$}") != std::string::npos)
        refusal = "[姓名/名称]中不允许出现$},请修改.";
    else if (m_strNote.find("$#") != std::string::npos)
        refusal = "[说明]中不允许出现$#,请修改.";
    else if (m_strNote.find("$}") != std::string::npos)
        refusal = "[说明]中不允许出现$},请修改.";
    if (refusal) {
        showMessageBox(refusal, "提示", msgbox::Icon::Critical, msgbox::Buttons::Ok, 0, this);
        return;
    }
    // accept is reached only after every check has passed, leaving the final values in the m_str
    // members.
    accept();
}
