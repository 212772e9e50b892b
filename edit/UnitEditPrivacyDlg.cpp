/*
 * Builds the unit card's privacy page in the constructor, locks it by mode in OnModeSet, fills it
 * from the card's fields in OnInitPage and writes them back in StoreControls. The seven category
 * fields are driven by the kCategories table, whose index is also the index into m_categoryEdits
 * and m_categoryButtons. Entries 4 to 6 are custom classes: their caption comes from the settings
 * and fills the "%s" in their label, tooltips and picker prompt. Country, province and city combos
 * are filled and linked by a CRegionBoxes object.
 */
#include "edit/UnitEditPrivacyDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/PrivacyFields.h"
#include "data/UnitCard.h"
#include "edit/EditCommon.h"
#include "edit/MultiSelectDlg.h"
#include "edit/NamecardControls.h"
#include "edit/RegionBoxes.h"
#include "lists/AutoCompleteCombo.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Takes the custom caption twice, once as the field name and once as the example label. The button
// tip below takes it once.
const char kUnitCustomTip[] = "%s(通过菜单[设置]-[选项]可修改显示标签,如'%s'可修改为'专家分类')";
const char kUnitCustomButtonTip[] = "选择%s,可多选(通过菜单[设置]-[可选项设置]可增删)";

} // namespace

// Order matters: the first four entries use the fixed captions in the constructor, and entry 4 + k
// uses custom label k and custom caption k. Each entry gives the field, the edit and button
// resource ids, and the kind passed to the multi-select dialog. For the custom entries, OnInitPage
// rebuilds the tips from the format strings with the real caption.
const std::array<CUnitEditPrivacyDlg::Category, 7> CUnitEditPrivacyDlg::kCategories = {{
    {UF_SALES, 1033, 1356, 21,
     "请选择[销售分类],允许多选:", "销售分类(通过菜单[设置]-[可选项设置]可增删)",
     "选择销售分类,可多选(通过菜单[设置]-[可选项设置]可增删)"},
    {UF_PURCHASES, 1037, 1075, 22,
     "请选择[采购分类],允许多选:", "采购分类(通过菜单[设置]-[可选项设置]可增删)",
     "选择采购分类,可多选(通过菜单[设置]-[可选项设置]可增删)"},
    {UF_MY_RELATION, 1355, 1076, 23,
     "请选择[我的关系],允许多选:", "我的关系(通过菜单[设置]-[可选项设置]可增删)",
     "选择我的关系,可多选(通过菜单[设置]-[可选项设置]可增删)"},
    {UF_MY_CLASS, 1351, 1077, 24,
     "请选择[我的分类],允许多选:", "我的分类(通过菜单[设置]-[可选项设置]可增删)",
     "选择我的分类,可多选(通过菜单[设置]-[可选项设置]可增删)"},
    {UF_CUSTOM_CLASS1, 1352, 1078, 25, "请选择[%s],允许多选:", kUnitCustomTip,
     kUnitCustomButtonTip},
    {UF_CUSTOM_CLASS2, 1353, 1079, 26, "请选择[%s],允许多选:", kUnitCustomTip,
     kUnitCustomButtonTip},
    {UF_CUSTOM_CLASS3, 1354, 1080, 27, "请选择[%s],允许多选:", kUnitCustomTip,
     kUnitCustomButtonTip},
}};

CUnitEditPrivacyDlg::CUnitEditPrivacyDlg(const EditContext& context, QWidget* parent)
    : CEditPage("人脉隐私", kDialogId,
                {UF_COUNTRY, UF_PROVINCE, UF_CITY, UF_KIND, UF_MY_RELATION, UF_BUSINESS,
                 UF_ANNIVERSARIES, UF_LEGAL_INFO, UF_ORG_INFO, UF_INDUSTRY, UF_PURCHASES, UF_SALES,
                 UF_MY_CLASS, UF_CUSTOM_CLASS1, UF_CUSTOM_CLASS2, UF_CUSTOM_CLASS3},
                parent),
      m_context(context) {
    using namespace namecard;
    auto box = [this](int id, const char* tip) {
        auto* b = new QComboBox(this);
        setResourceId(b, id);
        b->setToolTip(toQString(tip));
        takeDesktopComboKeys(b);
        return b;
    };
    m_kind = box(kKindId, "单位性质(通过菜单[设置]-[可选项设置]可增删)");
    m_industry = box(kIndustryId, "所在行业");
    m_country = box(kCountryId, "国家/地区(通过菜单[设置]-[地区分类设置]可增删)");
    m_province = box(kProvinceId, "省份/州市,包括直辖市(通过菜单[设置]-[地区分类设置]可增删)");
    m_city = box(kCityId, "城市/区县(通过菜单[设置]-[地区分类设置]可增删)");
    // Passes null region settings when the context has no settings.
    m_regions = new CRegionBoxes(m_context.settings ? &m_context.settings->regions : nullptr,
                                 m_country, m_province, m_city);
    m_business = textEdit(this, kBusinessId, 2048);
    m_business->setToolTip(toQString("业务描述"));
    m_legal = textEdit(this, kLegalId, 1024);
    m_legal->setToolTip(toQString("法定信息"));
    m_org = textEdit(this, kOrgId, 1024);
    m_org->setToolTip(toQString("组织信息"));

    auto* grid = new QGridLayout;
    auto label = [this](const char* t) { return new QLabel(toQString(t), this); };
    int r = 0;
    grid->addWidget(label("单位性质:"), r, 0);
    grid->addWidget(m_kind, r, 1);
    grid->addWidget(label("所在行业:"), r, 2);
    grid->addWidget(m_industry, r++, 3);
    auto* region = new QHBoxLayout;
    region->addWidget(m_country, 1);
    region->addWidget(m_province, 1);
    region->addWidget(m_city, 1);
    grid->addWidget(label("所在地区:"), r, 0);
    grid->addLayout(region, r++, 1, 1, 3);
    grid->addWidget(label("业务描述:"), r, 0);
    grid->addWidget(m_business, r++, 1, 1, 3);
    // Captions exist only for the first four categories. The custom three get blank labels that
    // OnInitPage titles.
    const char* const captions[4] = {"销售分类:", "采购分类:", "我的关系:", "我的分类:"};
    for (size_t i = 0; i < kCategories.size(); ++i) {
        QHBoxLayout* row = pickRow(this, kCategories[i].editId, kCategories[i].buttonId,
                                   m_categoryEdits[i], m_categoryButtons[i]);
        connect(m_categoryButtons[i], &QPushButton::clicked, this,
                [this, i] { OnPickCategory(i); });
        QLabel* caption = i < 4 ? label(captions[i]) : new QLabel(this);
        if (i >= 4) {
            // Custom labels get resource ids 1364, 1365 and 1366 for entries 4, 5 and 6.
            setResourceId(caption, 1364 + static_cast<int>(i - 4));
            m_customLabels[i - 4] = caption;
        }
        // Two categories per grid row: even entries use columns 0 and 1, odd entries columns 2 and
        // 3. For example, entry 5 lands on row r + 2, column 2. Seven entries fill rows r to r +
        // 3, hence r += 4 below.
        const int col = (i % 2) * 2;
        grid->addWidget(caption, r + static_cast<int>(i / 2), col);
        grid->addLayout(row, r + static_cast<int>(i / 2), col + 1);
    }
    r += 4;
    grid->addWidget(label("法定信息:"), r, 0);
    grid->addWidget(m_legal, r++, 1, 1, 3);
    grid->addWidget(label("组织信息:"), r, 0);
    grid->addWidget(m_org, r++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
}

// Index 0 to 2 selects a custom caption. Without settings the caption is empty.
std::string CUnitEditPrivacyDlg::customCaption(size_t index) const {
    return m_context.settings ? m_context.settings->settings.UnitMyClass[index] : std::string();
}

void CUnitEditPrivacyDlg::OnModeSet() {
    // Locks: modes 1, 2, 4 edit everything; the own card (3) keeps its
    // 我的关系 marker; the view modes change nothing.
    if (m_nMode == 3) {
        // Entry 2 of kCategories is UF_MY_RELATION, so only its picker is disabled.
        m_categoryButtons[2]->setEnabled(false);
    } else if (!isEditMode()) {
        for (QPushButton* b : m_categoryButtons)
            b->setEnabled(false);
        for (QPlainTextEdit* e : {m_business, m_legal, m_org})
            e->setReadOnly(true);
        for (QComboBox* b : {m_kind, m_industry, m_country, m_province, m_city})
            b->setEnabled(false);
    }
}

// Tooltips are set here rather than in the constructor because the custom captions come from the
// settings.
void CUnitEditPrivacyDlg::OnInitPage() {
    for (size_t i = 0; i < 3; ++i) {
        const std::string caption = customCaption(i);
        m_customLabels[i]->setText(toQString(caption));
        m_categoryEdits[4 + i]->setToolTip(
            toQString(gbk::format(kUnitCustomTip, caption.c_str(), caption.c_str())));
        m_categoryButtons[4 + i]->setToolTip(
            toQString(gbk::format(kUnitCustomButtonTip, caption.c_str())));
    }
    for (size_t i = 0; i < 4; ++i) {
        m_categoryEdits[i]->setToolTip(toQString(kCategories[i].tip));
        m_categoryButtons[i]->setToolTip(toQString(kCategories[i].buttonTip));
    }
    // The leading empty item lets a card have no kind; industry below gets one too.
    m_kind->addItem(QString());
    // Trimmed as the program's texts are: a wide blank is part of a kind.
    for (const std::string& kind : m_context.valueList(VL::UnitKind))
        m_kind->addItem(toQString(gbk::trim(kind)));
    m_industry->addItem(QString());
    for (const std::string& industry : industries())
        m_industry->addItem(toQString(industry));
    // The region boxes are filled before the card's country, province and city are selected in
    // them.
    m_regions->fill(fillsDefaults());
    m_regions->select(field(UF_COUNTRY), field(UF_PROVINCE), field(UF_CITY));
    // Only a non-empty value is selected, and a value absent from the list is inserted so it still
    // shows.
    if (!field(UF_KIND).empty())
        selectExactOrInsert(m_kind, field(UF_KIND));
    if (!field(UF_INDUSTRY).empty())
        selectExactOrInsert(m_industry, field(UF_INDUSTRY));
    setTextOf(m_business, field(UF_BUSINESS));
    setTextOf(m_legal, field(UF_LEGAL_INFO));
    setTextOf(m_org, field(UF_ORG_INFO));
    for (size_t i = 0; i < kCategories.size(); ++i)
        setTextOf(m_categoryEdits[i], field(kCategories[i].field));
}

// Custom entries format the prompt with their caption. The edit's current text is the dialog's
// starting value, and the edit changes only when the dialog is accepted.
void CUnitEditPrivacyDlg::OnPickCategory(size_t index) {
    const Category& c = kCategories[index];
    CMultiSelectDlg dlg(m_context, this);
    dlg.m_nKind = c.kind;
    dlg.m_strCaption =
        index >= 4 ? gbk::format(c.prompt, customCaption(index - 4).c_str()) : c.prompt;
    dlg.m_strValue = textOf(m_categoryEdits[index]);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    setTextOf(m_categoryEdits[index], dlg.m_strValue);
}

void CUnitEditPrivacyDlg::StoreControls() {
    // The five boxes may show a card's own value with blanks around it; the
    // card gets it trimmed.
    field(UF_COUNTRY) = gbk::trim(textOf(m_country));
    field(UF_PROVINCE) = gbk::trim(textOf(m_province));
    field(UF_CITY) = gbk::trim(textOf(m_city));
    field(UF_KIND) = gbk::trim(textOf(m_kind));
    field(UF_INDUSTRY) = gbk::trim(textOf(m_industry));
    // The free-text boxes and category edits are stored as typed, untrimmed.
    field(UF_BUSINESS) = textOf(m_business);
    field(UF_LEGAL_INFO) = textOf(m_legal);
    field(UF_ORG_INFO) = textOf(m_org);
    for (size_t i = 0; i < kCategories.size(); ++i)
        field(kCategories[i].field) = textOf(m_categoryEdits[i]);
}
