/*
 * Builds the 我的人脉 page: text boxes and three drop-downs for work and education details, plus six
 * category rows whose text is chosen through CMultiSelectDlg. The constructor only creates and
 * lays out the widgets. OnInitPage fills the drop-down lists and copies the card's fields into the
 * controls. OnModeSet locks controls outside edit mode, and StoreControls writes the control text
 * back to the same fields. The index into kCategories is shared with m_categoryEdits and
 * m_categoryButtons. The last three categories take their captions from the settings' PersMyClass
 * names.
 */
#include "edit/PersEditRelationDlg.h"

#include "lists/AutoCompleteCombo.h"

#include "Pallix/src/GbkText.h"
#include "data/PersCard.h"
#include "data/PrivacyFields.h"
#include "edit/EditCommon.h"
#include "edit/MultiSelectDlg.h"
#include "edit/NamecardControls.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Selects the entry equal to text ignoring case, or puts text at the top.
void selectNoCaseOrInsert(QComboBox* box, const std::string& text) {
    // Every entry is checked first, so a stored value that differs only in letter case selects the
    // list's own entry instead of adding a near-duplicate. Only when nothing matches is the text
    // inserted at index 0 and selected, so an unknown stored value still shows and is read back
    // unchanged.
    for (int i = 0; i < box->count(); ++i) {
        if (gbk::equalsNoCase(fromQString(box->itemText(i)), text)) {
            box->setCurrentIndex(i);
            return;
        }
    }
    box->insertItem(0, toQString(text));
    box->setCurrentIndex(0);
}

// kCustomTip takes the custom category name twice, once as the caption and once in the example.
// kCustomButtonTip takes it once. Both are formatted in OnInitPage and again nowhere else.
const char kCustomTip[] = "%s(通过菜单[设置]-[选项]可修改显示标签,如'%s'可修改为'专家分类')";
const char kCustomButtonTip[] = "选择%s,可多选(通过菜单[设置]-[可选项设置]可增删)";
// The leading empty string makes index 0 mean "no education"; OnInitPage selects it when the field
// is empty.
const char* const kEducations[] = {"",     "博士后", "博士", "硕士或研究生", "学士或本科", "大专",
                                   "中专", "技校",   "高中", "初中",         "小学"};

} // namespace

// Row order matters. OnModeSet treats index 0 specially, and the constructor places index i at
// grid row r + i/2, column (i%2)*2. Rows 0–2 carry fixed texts. Rows 3–5 carry "%s" patterns that
// are formatted with customCaption(index - 3).
const std::array<CPersEditRelationDlg::Category, 6> CPersEditRelationDlg::kCategories = {{
    {PF_MY_RELATION, 1030, 1074, 0,
     "请选择[我的关系],允许多选:", "我的关系(通过菜单[设置]-[可选项设置]可增删)",
     "选择我的关系,可多选(通过菜单[设置]-[可选项设置]可增删)"},
    {PF_MY_CLASS, 1032, 1075, 1,
     "请选择[我的分类],允许多选:", "我的分类(通过菜单[设置]-[可选项设置]可增删)",
     "选择我的分类,可多选(通过菜单[设置]-[可选项设置]可增删)"},
    {PF_INTERESTS, 1033, 1076, 2,
     "请选择[兴趣爱好],允许多选:", "兴趣爱好(通过菜单[设置]-[可选项设置]可增删)",
     "选择兴趣爱好,可多选(通过菜单[设置]-[可选项设置]可增删)"},
    {PF_CUSTOM_CLASS1, 1034, 1077, 3, "请选择[%s],允许多选:", kCustomTip, kCustomButtonTip},
    {PF_CUSTOM_CLASS2, 1035, 1078, 4, "请选择[%s],允许多选:", kCustomTip, kCustomButtonTip},
    {PF_CUSTOM_CLASS3, 1036, 1079, 5, "请选择[%s],允许多选:", kCustomTip, kCustomButtonTip},
}};

// The field list names the card fields this page reads and writes through field(); StoreControls
// assigns each of them.
CPersEditRelationDlg::CPersEditRelationDlg(const EditContext& context, QWidget* parent)
    : CEditPage("我的人脉", kDialogId,
                {PF_HONORIFIC, PF_SUPERIOR, PF_OTHER_CONTACTS, PF_MY_RELATION, PF_ASSISTANT,
                 PF_INDUSTRY, PF_EDUCATION, PF_SCHOOL, PF_MY_CLASS, PF_INTERESTS,
                 PF_PERSONAL_WEBSITE, PF_EDUCATION_HISTORY, PF_CUSTOM_CLASS1, PF_CUSTOM_CLASS2,
                 PF_CUSTOM_CLASS3},
                parent),
      m_context(context) {
    using namespace namecard;
    m_honorific = lineEdit(this, kHonorificId, 128);
    m_honorific->setToolTip(toQString("尊称,如小张,张总,阿张等"));
    m_industry = new QComboBox(this);
    setResourceId(m_industry, kIndustryId);
    m_industry->setToolTip(toQString("所在行业"));
    m_superior = textEdit(this, kSuperiorId, 256);
    m_superior->setToolTip(toQString("领导/上司信息"));
    m_assistant = textEdit(this, kAssistantId, 256);
    m_assistant->setToolTip(toQString("助理/秘书信息"));
    m_otherContacts = textEdit(this, kOtherContactsId, 1024);
    m_otherContacts->setToolTip(toQString("其它人脉信息,包括如何认识等"));
    m_website = lineEdit(this, kWebsiteId, 128);
    m_website->setToolTip(toQString("个人网址,多个时用空格分隔"));
    m_education = new QComboBox(this);
    setResourceId(m_education, kEducationId);
    m_education->setToolTip(toQString("最高学历"));
    m_school = new QComboBox(this);
    setResourceId(m_school, kSchoolId);
    m_school->setEditable(true);
    // With NoInsert, a typed school name stays in the edit line and is not added as a list item.
    m_school->setInsertPolicy(QComboBox::NoInsert);
    installAutoComplete(m_school);
    // The wheel and Space leave all three boxes as they are.
    for (QComboBox* box : {m_industry, m_education, m_school})
        takeDesktopComboKeys(box);
    m_school->setToolTip(toQString("最高学历毕业院所"));
    m_educationHistory = textEdit(this, kEducationHistoryId, 1024);
    m_educationHistory->setToolTip(toQString("其它教育培训机构,多个时用空格或回车分隔"));

    auto label = [this](const char* t) { return new QLabel(toQString(t), this); };
    auto* work = new QGroupBox(toQString("工作隐私"), this);
    auto* grid = new QGridLayout(work);
    int r = 0;
    grid->addWidget(label("尊称:"), r, 0);
    grid->addWidget(m_honorific, r, 1);
    grid->addWidget(label("行业:"), r, 2);
    grid->addWidget(m_industry, r++, 3);
    grid->addWidget(label("领导/上司信息:"), r, 0);
    grid->addWidget(m_superior, r, 1);
    grid->addWidget(label("助理/秘书信息:"), r, 2);
    grid->addWidget(m_assistant, r++, 3);
    grid->addWidget(label("其它人脉(包括人脉来源等):"), r, 0);
    grid->addWidget(m_otherContacts, r++, 1, 1, 3);
    grid->addWidget(label("个人网址:"), r, 0);
    grid->addWidget(m_website, r++, 1, 1, 3);
    // Only the first three categories get fixed captions. The custom ones get an empty QLabel with
    // resource ids 1364–1366, which is kept in m_customLabels so OnInitPage can set its text from
    // the settings.
    const char* const captions[3] = {"我的关系:", "我的分类:", "兴趣爱好:"};
    for (size_t i = 0; i < kCategories.size(); ++i) {
        QHBoxLayout* row = pickRow(this, kCategories[i].editId, kCategories[i].buttonId,
                                   m_categoryEdits[i], m_categoryButtons[i]);
        connect(m_categoryButtons[i], &QPushButton::clicked, this,
                [this, i] { OnPickCategory(i); });
        QLabel* caption = i < 3 ? label(captions[i]) : new QLabel(this);
        if (i >= 3) {
            setResourceId(caption, 1364 + static_cast<int>(i - 3));
            m_customLabels[i - 3] = caption;
        }
        // Two categories share each grid row: i=0 goes to row r, columns 0/1; i=1 to row r,
        // columns 2/3; i=5 to row r+2, columns 2/3.
        const int col = static_cast<int>(i % 2) * 2;
        grid->addWidget(caption, r + static_cast<int>(i / 2), col);
        grid->addLayout(row, r + static_cast<int>(i / 2), col + 1);
    }
    // Columns 1 and 3 hold the inputs and take all extra width; the label columns keep their
    // natural size.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* school = new QGroupBox(toQString("教育培训信息(用于挖掘学缘人脉)"), this);
    auto* schoolGrid = new QGridLayout(school);
    schoolGrid->addWidget(label("最高学历:"), 0, 0);
    schoolGrid->addWidget(m_education, 0, 1);
    schoolGrid->addWidget(label("最高学历毕业院所:"), 0, 2);
    schoolGrid->addWidget(m_school, 0, 3);
    schoolGrid->addWidget(label("其它教育培训机构(多个时用空格分割):"), 1, 0, 1, 4);
    schoolGrid->addWidget(m_educationHistory, 2, 0, 1, 4);
    schoolGrid->setColumnStretch(1, 1);
    schoolGrid->setColumnStretch(3, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(work);
    layout->addWidget(school);
    layout->addStretch();
}

// Callers pass 0–2 (a custom category's position). Without loaded settings the caption is empty,
// which leaves the custom label blank and the "%s" in tips and prompts empty.
std::string CPersEditRelationDlg::customCaption(size_t index) const {
    return m_context.settings ? m_context.settings->settings.PersMyClass[index] : std::string();
}

void CPersEditRelationDlg::OnModeSet() {
    if (m_nMode == 3) {
        // The own card's 我的关系 carries the own-card marker.
        m_categoryButtons[0]->setEnabled(false);
        return;
    }
    // Any other edit mode keeps everything usable. Otherwise the buttons and drop-downs are
    // disabled, while the text boxes are only made read-only, so their text can still be selected.
    if (isEditMode())
        return;
    for (QPushButton* b : m_categoryButtons)
        b->setEnabled(false);
    for (QLineEdit* e : {m_honorific, m_website})
        e->setReadOnly(true);
    for (QPlainTextEdit* e : {m_superior, m_assistant, m_otherContacts, m_educationHistory})
        e->setReadOnly(true);
    for (QComboBox* b : {m_industry, m_education, m_school})
        b->setEnabled(false);
}

void CPersEditRelationDlg::OnInitPage() {
    // The custom captions are applied first: each label and both tooltips are formatted with that
    // category's settings name.
    for (size_t i = 0; i < 3; ++i) {
        const std::string caption = customCaption(i);
        m_customLabels[i]->setText(toQString(caption));
        m_categoryEdits[3 + i]->setToolTip(
            toQString(gbk::format(kCustomTip, caption.c_str(), caption.c_str())));
        m_categoryButtons[3 + i]->setToolTip(
            toQString(gbk::format(kCustomButtonTip, caption.c_str())));
    }
    for (size_t i = 0; i < 3; ++i) {
        m_categoryEdits[i]->setToolTip(toQString(kCategories[i].tip));
        m_categoryButtons[i]->setToolTip(toQString(kCategories[i].buttonTip));
    }
    // An empty first item in the industry and school lists gives index 0 as "unset"; the education
    // list gets its empty item from kEducations.
    m_industry->addItem(QString());
    for (const std::string& industry : industries())
        m_industry->addItem(toQString(industry));
    for (const char* e : kEducations)
        m_education->addItem(toQString(e));
    m_school->addItem(QString());
    for (const std::string& s : m_context.valueList(VL::EducationInstitute))
        m_school->addItem(toQString(s));
    // A non-empty field is matched case-insensitively or inserted at the top; an empty field
    // selects the blank index 0.
    const std::pair<QComboBox*, int> lists[] = {
        {m_industry, PF_INDUSTRY}, {m_education, PF_EDUCATION}, {m_school, PF_SCHOOL}};
    for (const auto& [box, f] : lists) {
        if (!field(f).empty())
            selectNoCaseOrInsert(box, field(f));
        else
            box->setCurrentIndex(0);
    }
    setTextOf(m_honorific, field(PF_HONORIFIC));
    setTextOf(m_superior, field(PF_SUPERIOR));
    setTextOf(m_assistant, field(PF_ASSISTANT));
    setTextOf(m_otherContacts, field(PF_OTHER_CONTACTS));
    // The website box uses the list helper here, and StoreControls reads it back with its
    // counterpart takeListTextOf.
    setListTextOf(m_website, field(PF_PERSONAL_WEBSITE));
    setTextOf(m_educationHistory, field(PF_EDUCATION_HISTORY));
    for (size_t i = 0; i < kCategories.size(); ++i)
        setTextOf(m_categoryEdits[i], field(kCategories[i].field));
}

// For a custom category, the "%s" prompt is formatted with its name; for example, index 4 uses
// customCaption(1). The edit's current text is passed in as the starting value. Cancelling leaves
// the edit untouched.
void CPersEditRelationDlg::OnPickCategory(size_t index) {
    const Category& c = kCategories[index];
    CMultiSelectDlg dlg(m_context, this);
    dlg.m_nKind = c.kind;
    dlg.m_strCaption =
        index >= 3 ? gbk::format(c.prompt, customCaption(index - 3).c_str()) : c.prompt;
    dlg.m_strValue = textOf(m_categoryEdits[index]);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    setTextOf(m_categoryEdits[index], dlg.m_strValue);
}

// The drop-down values are trimmed before storing, so a school typed with surrounding spaces is
// saved without them. Other text, including the category edits, is stored as it stands.
void CPersEditRelationDlg::StoreControls() {
    field(PF_HONORIFIC) = textOf(m_honorific);
    field(PF_SUPERIOR) = textOf(m_superior);
    field(PF_ASSISTANT) = textOf(m_assistant);
    field(PF_OTHER_CONTACTS) = textOf(m_otherContacts);
    takeListTextOf(m_website, field(PF_PERSONAL_WEBSITE));
    field(PF_EDUCATION_HISTORY) = textOf(m_educationHistory);
    field(PF_INDUSTRY) = gbk::trim(textOf(m_industry));
    field(PF_EDUCATION) = gbk::trim(textOf(m_education));
    field(PF_SCHOOL) = gbk::trim(textOf(m_school));
    for (size_t i = 0; i < kCategories.size(); ++i)
        field(kCategories[i].field) = textOf(m_categoryEdits[i]);
}
