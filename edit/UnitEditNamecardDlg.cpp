/*
 * Builds the page's controls once, then moves values between them and the card's fields, which are
 * reached through the base class's field(). OnInitPage fills the controls from the fields and
 * StoreControls writes them back. refreshEdits and updateFieldsFromEdits are a mirrored pair over
 * eleven plain and list fields. The parent, department and position combos and the e-mail and IM
 * list editors are loaded and stored on their own. Each handler (leaving the name box, picking a
 * contact, copying the contact's card) first pulls the edits into the fields, changes the fields,
 * then pushes them back, so text typed since the last refresh is kept.
 */
#include "edit/UnitEditNamecardDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "data/ValueList.h"
#include "edit/CardAccess.h"
#include "edit/CardFieldIds.h"
#include "edit/CardImportSheet.h"
#include "edit/EditCommon.h"
#include "edit/EditResource.h"
#include "edit/NamecardCommon.h"
#include "edit/NamecardControls.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace namecard;

namespace {
// "复制联系人名片信息": the contact's personal card fields this card takes.
const CardCopyRule kCopyFromContact[] = {
    {UF_ADDRESS, PF_CARD_ADDRESS, CopyHow::Replace},
    {UF_POSTCODE, PF_CARD_POSTCODE, CopyHow::Replace},
    {UF_FAX, PF_FAX, CopyHow::Replace},
    {UF_PHONE, PF_PHONE, CopyHow::Replace},
    {UF_WEBSITE, PF_WEBSITE, CopyHow::Replace},
    {UF_MOBILE, PF_MOBILE, CopyHow::AddNumbers},
    {UF_EMAIL, PF_EMAIL, CopyHow::MergeList},
    {UF_IM, PF_IM, CopyHow::MergeList},
    {UF_DEPARTMENT, PF_DEPARTMENT, CopyHow::SelectCombo},
    {UF_POSITION, PF_POSITION, CopyHow::SelectCombo},
};
} // namespace

// The field list given to the base holds sixteen unit fields, the same sixteen that StoreControls
// writes. Keep the two in step when a field is added to the page.
CUnitEditNamecardDlg::CUnitEditNamecardDlg(const EditContext& context, QWidget* parent)
    : CEditPage("名片信息", IDD_UNIT_NAMECARD,
                {UF_NAME, UF_SHORT_NAME, UF_ALIAS, UF_ADDRESS, UF_POSTCODE, UF_PHONE, UF_FAX,
                 UF_EMAIL, UF_WEBSITE, UF_CONTACT, UF_PARENT, UF_MOBILE, UF_DEPARTMENT, UF_POSITION,
                 UF_SERVICE_PHONE, UF_IM},
                parent),
      m_context(context) {
    // Controls are created here, in the constructor, so every member pointer exists before
    // OnInitPage, StoreControls or the event filter touch it.
    buildControls();
}

// Two grids sit side by side with equal stretch. Most widgets span grid columns 1 and 2; on the
// left, column 2 is used alone only by the contact pick button. Rows are counted with row++, so a
// row can be inserted without renumbering the rows below it.
void CUnitEditNamecardDlg::buildControls() {
    auto* columns = new QHBoxLayout(this);
    auto* left = new QGridLayout;
    auto* right = new QGridLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    m_name = lineEdit(this, IDC_UN_NAME, 256);
    // Lets eventFilter see the name box losing focus, which triggers the duplicate-name check in
    // onNameLeft.
    m_name->installEventFilter(this);
    m_shortName = lineEdit(this, IDC_UN_SHORT_NAME, 128);
    m_alias = lineEdit(this, IDC_UN_ALIAS, 256);
    // These combos start from fixed item lists. OnInitPage adds the values found on existing cards
    // before selecting this card's own value.
    m_parent = makeSortedCombo(this, IDC_UN_PARENT, kParentCompanyItems);
    m_contact = lineEdit(this, IDC_UN_CONTACT, 128);
    auto* contactPick = button(this, IDC_UN_CONTACT_PICK, "选");
    m_department = makeSortedCombo(this, IDC_UN_DEPARTMENT, kDepartmentItems);
    m_position = makeSortedCombo(this, IDC_UN_POSITION, kPositionItems);
    auto* copyContact = button(this, IDC_UN_COPY_CONTACT, "复制联系人名片信息");
    m_servicePhone = lineEdit(this, IDC_UN_SERVICE_PHONE, 128);

    int row = 0;
    left->addWidget(label(this, "名称"), row, 0);
    left->addWidget(m_name, row++, 1, 1, 2);
    left->addWidget(label(this, "简称"), row, 0);
    left->addWidget(m_shortName, row++, 1, 1, 2);
    left->addWidget(label(this, "别名"), row, 0);
    left->addWidget(m_alias, row++, 1, 1, 2);
    left->addWidget(label(this, "上级单位"), row, 0);
    left->addWidget(m_parent, row++, 1, 1, 2);
    left->addWidget(label(this, "联系人"), row, 0);
    left->addWidget(m_contact, row, 1);
    left->addWidget(contactPick, row++, 2);
    left->addWidget(label(this, "部门"), row, 0);
    left->addWidget(m_department, row++, 1, 1, 2);
    left->addWidget(label(this, "职务"), row, 0);
    left->addWidget(m_position, row++, 1, 1, 2);
    left->addWidget(copyContact, row++, 1, 1, 2);
    left->addWidget(label(this, "客服电话"), row, 0);
    left->addWidget(m_servicePhone, row++, 1, 1, 2);

    row = 0;
    // Phone and address are multi-line boxes. The phone tooltip allows several numbers separated
    // by spaces or line breaks.
    m_phone = textEdit(this, IDC_UN_PHONE, 128);
    right->addWidget(label(this, "固定电话"), row, 0);
    right->addWidget(m_phone, row++, 1, 1, 2);
    m_mobile = lineEdit(this, IDC_UN_MOBILE, 128);
    right->addWidget(label(this, "移动电话"), row, 0);
    right->addWidget(m_mobile, row++, 1, 1, 2);
    m_fax = lineEdit(this, IDC_UN_FAX, 128);
    right->addWidget(label(this, "传真"), row, 0);
    right->addWidget(m_fax, row++, 1, 1, 2);
    // E-mail and IM each get a list editor with add, delete, modify and move-down buttons, on one
    // row of the right grid. These two fields are carried by the editors' load and store, not by
    // refreshEdits.
    m_emails =
        listWithButtons(this, right, row++, "电子邮件", IDC_UN_EMAILS,
                        {IDC_UN_EMAIL_ADD, IDC_UN_EMAIL_DEL, IDC_UN_EMAIL_MOD, IDC_UN_EMAIL_DOWN},
                        kEmailTexts, m_context, m_nMode);
    m_ims = listWithButtons(this, right, row++, "即时通信", IDC_UN_IMS,
                            {IDC_UN_IM_ADD, IDC_UN_IM_DEL, IDC_UN_IM_MOD, IDC_UN_IM_DOWN}, kImTexts,
                            m_context, m_nMode);
    m_website = lineEdit(this, IDC_UN_WEBSITE, 128);
    right->addWidget(label(this, "网址"), row, 0);
    right->addWidget(m_website, row++, 1, 1, 2);
    m_address = textEdit(this, IDC_UN_ADDRESS, 512);
    right->addWidget(label(this, "地址"), row, 0);
    right->addWidget(m_address, row++, 1, 1, 2);
    m_postcode = lineEdit(this, IDC_UN_POSTCODE, 128);
    right->addWidget(label(this, "邮编"), row, 0);
    right->addWidget(m_postcode, row++, 1, 1, 2);

    connect(contactPick, &QPushButton::clicked, this, &CUnitEditNamecardDlg::onPickContact);
    connect(copyContact, &QPushButton::clicked, this, &CUnitEditNamecardDlg::onCopyContact);
}

// Pushes fields into the edits. Multi-value fields (fax, phone, website, mobile, service phone) go
// through setListTextOf, single values through setTextOf. This must list the same fields as
// updateFieldsFromEdits, or a handler that calls both would reset or drop a field.
void CUnitEditNamecardDlg::refreshEdits() {
    setTextOf(m_address, field(UF_ADDRESS));
    setTextOf(m_alias, field(UF_ALIAS));
    setListTextOf(m_fax, field(UF_FAX));
    setTextOf(m_shortName, field(UF_SHORT_NAME));
    setListTextOf(m_phone, field(UF_PHONE));
    setListTextOf(m_website, field(UF_WEBSITE));
    setTextOf(m_postcode, field(UF_POSTCODE));
    setListTextOf(m_mobile, field(UF_MOBILE));
    setListTextOf(m_servicePhone, field(UF_SERVICE_PHONE));
    setTextOf(m_name, field(UF_NAME));
    setTextOf(m_contact, field(UF_CONTACT));
}

// Reverse of refreshEdits. The multi-value fields are gathered back with takeListTextOf.
void CUnitEditNamecardDlg::updateFieldsFromEdits() {
    field(UF_ADDRESS) = textOf(m_address);
    field(UF_ALIAS) = textOf(m_alias);
    takeListTextOf(m_fax, field(UF_FAX));
    field(UF_SHORT_NAME) = textOf(m_shortName);
    takeListTextOf(m_phone, field(UF_PHONE));
    takeListTextOf(m_website, field(UF_WEBSITE));
    field(UF_POSTCODE) = textOf(m_postcode);
    takeListTextOf(m_mobile, field(UF_MOBILE));
    takeListTextOf(m_servicePhone, field(UF_SERVICE_PHONE));
    field(UF_NAME) = textOf(m_name);
    field(UF_CONTACT) = textOf(m_contact);
}

// Mode 4 leaves everything editable except the name. Any other mode that isEditMode() rejects
// locks every control on the page, including the list buttons.
void CUnitEditNamecardDlg::OnInitPage() {
    refreshEdits();
    if (m_nMode == 4) {
        m_name->setReadOnly(true);
    } else if (!isEditMode()) {
        lockControls(this, {IDC_UN_EMAIL_ADD,    IDC_UN_EMAIL_DEL,    IDC_UN_EMAIL_MOD,
                            IDC_UN_EMAIL_DOWN,   IDC_UN_COPY_CONTACT, IDC_UN_IM_ADD,
                            IDC_UN_IM_DEL,       IDC_UN_IM_MOD,       IDC_UN_IM_DOWN,
                            IDC_UN_CONTACT_PICK, IDC_UN_PARENT,       IDC_UN_NAME,
                            IDC_UN_SHORT_NAME,   IDC_UN_ALIAS,        IDC_UN_ADDRESS,
                            IDC_UN_POSTCODE,     IDC_UN_PHONE,        IDC_UN_MOBILE,
                            IDC_UN_FAX,          IDC_UN_WEBSITE,      IDC_UN_CONTACT,
                            IDC_UN_DEPARTMENT,   IDC_UN_POSITION,     IDC_UN_SERVICE_PHONE});
    }

    // Every department and position found on personal cards (card list 0) and every parent company
    // found on unit cards (card list 1) is added to the combos. apply runs after all adds, and the
    // card's own values are selected only after that, so they are matched against the complete
    // lists.
    ComboSeed departments(m_department), positions(m_position), parents(m_parent);
    for (int i = 0, n = m_context.cardCount(0); i < n; ++i) {
        departments.add(m_context.cardField(0, i, PF_DEPARTMENT));
        positions.add(m_context.cardField(0, i, PF_POSITION));
    }
    for (int i = 0, n = m_context.cardCount(1); i < n; ++i)
        parents.add(m_context.cardField(1, i, UF_PARENT));
    departments.apply();
    positions.apply();
    parents.apply();
    selectOwnValue(m_parent, field(UF_PARENT));
    selectOwnValue(m_department, field(UF_DEPARTMENT));
    selectOwnValue(m_position, field(UF_POSITION));

    m_emails->load(field(UF_EMAIL));
    m_ims->load(field(UF_IM));
    refreshEdits();

    // Without personal cards to choose from the pick button has nothing to do.
    if (!m_picker || !m_picker->pers)
        findByResourceId<QWidget>(this, IDC_UN_CONTACT_PICK)->setEnabled(false);
    setToolTips(this, {{IDC_UN_NAME, "名称"},
                       {IDC_UN_SHORT_NAME, "简称"},
                       {IDC_UN_ALIAS, "别名"},
                       {IDC_UN_PARENT, "上级单位(下拉框中备选项来自于国务院部委汇总)"},
                       {IDC_UN_CONTACT, "联系人姓名"},
                       {IDC_UN_DEPARTMENT, "联系人部门"},
                       {IDC_UN_POSITION, "联系人职务"},
                       {IDC_UN_SERVICE_PHONE, "客服电话,多个时用空格分隔"},
                       {IDC_UN_PHONE, "固定电话,多个时用空格或回车分隔"},
                       {IDC_UN_MOBILE, "移动电话,多个时用空格分隔"},
                       {IDC_UN_FAX, "传真,多个时用空格分隔"},
                       {IDC_UN_EMAILS, "电子邮件"},
                       {IDC_UN_IMS, "即时通信"},
                       {IDC_UN_WEBSITE, "网址,多个时用空格分隔"},
                       {IDC_UN_ADDRESS, "名片地址"},
                       {IDC_UN_POSTCODE, "名片邮编"},
                       {IDC_UN_CONTACT_PICK, "从所有个人名片中查找并选择"},
                       {IDC_UN_COPY_CONTACT, "根据联系人姓名,从个人名片中查找并复制该名片信息"},
                       {IDC_UN_EMAIL_ADD, "新增电子邮件"},
                       {IDC_UN_EMAIL_DEL, "删除当前选中的电子邮件"},
                       {IDC_UN_EMAIL_MOD, "修改当前选中的电子邮件"},
                       {IDC_UN_EMAIL_DOWN, "下移当前选中的电子邮件"},
                       {IDC_UN_IM_ADD, "新增即时通信"},
                       {IDC_UN_IM_DEL, "删除当前选中的即时通信"},
                       {IDC_UN_IM_MOD, "修改当前选中的即时通信"},
                       {IDC_UN_IM_DOWN, "下移当前选中的即时通信"}});
}

// The combos are trimmed before storing. The e-mail and IM fields come from their list editors,
// not from updateFieldsFromEdits.
void CUnitEditNamecardDlg::StoreControls() {
    updateFieldsFromEdits();
    field(UF_PARENT) = gbk::trim(textOf(m_parent));
    field(UF_DEPARTMENT) = gbk::trim(textOf(m_department));
    field(UF_POSITION) = gbk::trim(textOf(m_position));
    field(UF_EMAIL) = m_emails->store();
    field(UF_IM) = m_ims->store();
}

// The base filter still receives every event, so watching the name box does not swallow focus
// changes.
bool CUnitEditNamecardDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_name && leavesTheBox(event))
        onNameLeft();
    return CEditPage::eventFilter(watched, event);
}

// The check runs only in modes 1 and 2. The trimmed name is written back into the box. In mode 2,
// a name equal to m_loadedName ignoring case is skipped; for example, a card loaded as "ABC" and
// left as " abc " gets no message. A duplicate only shows a notice and does not stop the edit.
void CUnitEditNamecardDlg::onNameLeft() {
    if (m_nMode != 1 && m_nMode != 2)
        return;
    updateFieldsFromEdits();
    field(UF_NAME) = gbk::trim(field(UF_NAME));
    refreshEdits();
    const std::string& name = field(UF_NAME);
    if (name.empty() || (m_nMode == 2 && gbk::equalsNoCase(name, m_loadedName)))
        return;
    if (m_context.findCardByName(1, name) >= 0)
        showMessageBox("单位名片名称[" + name + "]已存在,请确认该名片是否为重名名片!", "提示",
                       msgbox::Icon::Information, msgbox::Buttons::Ok, 0, this);
}

// A null result means the pick dialog was dismissed and nothing changes. An empty result means no
// card was chosen. The first chosen UID that resolves to a card supplies the name and the rest are
// ignored; if that card's name is empty, the invalid-card message is shown.
void CUnitEditNamecardDlg::onPickContact() {
    if (!m_picker || !m_picker->pers)
        return;
    CPersCardList& cards = *m_picker->pers;
    const auto chosen = pickPersCards("请选择:个人名片", cards, m_picker->sources, window());
    if (!chosen)
        return;
    // Pulled in before the picked name is set, so the refreshEdits below does not undo other
    // typing.
    updateFieldsFromEdits();
    if (chosen->empty()) {
        showMessageBox("没有选择个人名片,请重新选择.", "提示", msgbox::Icon::Warning,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    std::string name;
    for (const int uid : *chosen) {
        if (const CPersCard* card = cards.FindByUID(uid)) {
            name = card->GetField(PF_NAME);
            break;
        }
    }
    if (name.empty()) {
        showMessageBox("选择的个人名片无效,请重新选择.", "提示", msgbox::Icon::Warning,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    field(UF_CONTACT) = name;
    refreshEdits();
}

// The contact name is trimmed and written back before the lookup. Without a name, or without a
// personal card of that name, a message is shown and no field changes.
void CUnitEditNamecardDlg::onCopyContact() {
    updateFieldsFromEdits();
    field(UF_CONTACT) = gbk::trim(field(UF_CONTACT));
    const std::string& contact = field(UF_CONTACT);
    if (contact.empty()) {
        showMessageBox("请选择联系人!", m_context.appTitle, msgbox::Icon::None, msgbox::Buttons::Ok,
                       0, this);
        return;
    }
    const int found = m_context.findCardByName(0, contact);
    if (found < 0) {
        showMessageBox("没有找到个人名片[" + contact + "].", m_context.appTitle, msgbox::Icon::None,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    // kCopyFromContact says how each personal field lands on this card. The first lambda reads a
    // field of the found personal card. The other two hand out the target control: any field other
    // than UF_EMAIL gets the IM editor and any other than UF_DEPARTMENT gets the position combo,
    // which fits because the table's merge-list rows are e-mail and IM and its combo rows are
    // department and position.
    copyFromOtherCard(
        *this, kCopyFromContact,
        [this, found](int persField) { return m_context.cardField(0, found, persField); },
        {[this](int unitField) { return unitField == UF_EMAIL ? m_emails : m_ims; },
         [this](int unitField) { return unitField == UF_DEPARTMENT ? m_department : m_position; }});
    // Shows the copied plain fields in the edits.
    refreshEdits();
}
