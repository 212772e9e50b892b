/*
 * Builds and runs the advanced find dialog. fill loads the field ranges of the card kind in
 * m_nMode and the keyword history before exec. onOk checks the input, turns the chosen range's
 * text into a scope through scopeOf, and writes the public out fields before accepting. DoModal
 * has to be used rather than exec alone, or both combos stay empty.
 */
#include "mainframe/AdvancedFindDlg.h"

#include "Pallix/src/GbkText.h"
#include "edit/EditCommon.h"
#include "lists/AutoCompleteCombo.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

namespace {

// One range entry: the text shown in the combo and the scope it maps to for each card kind.
struct FieldRange {
    const char* text;
    int persScope; // -1: not offered
    int unitScope;
};

// In the order the personal and the company box list them.
const FieldRange kPersRanges[] = {
    {"姓名/别名/缩写", 10, -1}, {"单位/其它头衔", 11, -1}, {"所有信息", 0, 0},
    {"名片信息", 1, 1},         {"我的人脉", 2, -1},       {"他的人脉", 3, -1},
    {"生活隐私", 4, -1},        {"网络沟通", 5, 3},        {"附件备注", 6, 4},
};
const FieldRange kUnitRanges[] = {
    {"名称/别名/简称/缩写", -1, 10},
    {"上级单位", -1, 12},
    {"所有信息", 0, 0},
    {"名片信息", 1, 1},
    {"人脉隐私", -1, 2},
    {"网络沟通", 5, 3},
    {"附件备注", 6, 4},
};

} // namespace

// Looks the text up case-insensitively in the personal table first, then the company table, and
// returns the first match's scope for the given kind. Every text that appears in both tables
// carries the same two scopes in each, so the order of the search does not change the result.
int CAdvancedFindDlg::scopeOf(const std::string& fieldRange, bool company) {
    for (const auto& table :
         {std::span<const FieldRange>(kPersRanges), std::span<const FieldRange>(kUnitRanges)})
        for (const FieldRange& r : table)
            if (gbk::equalsNoCase(fieldRange, r.text))
                return company ? r.unitScope : r.persScope;
    return -1;
}

CAdvancedFindDlg::CAdvancedFindDlg(QWidget* parent)
    : QDialog(parent), m_keyword(new CAutoCompleteCombo(this)), m_range(new QComboBox(this)),
      m_all(new QRadioButton(toQString("所有名片"), this)),
      m_current(new QRadioButton(toQString("当前显示名片"), this)) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString("高级查找:"));
    setResourceId(m_keyword, kKeyword);
    setResourceId(m_range, kFieldRange);
    setResourceId(m_all, kAllCards);
    setResourceId(m_current, kCurrentCards);
    m_keyword->setMinimumWidth(240);
    takeDesktopComboKeys(m_keyword);
    takeDesktopComboKeys(m_range);

    auto* group = new QGroupBox(toQString("查找范围:"), this);
    auto* cardsRow = new QHBoxLayout;
    cardsRow->addWidget(m_all);
    cardsRow->addWidget(m_current);
    cardsRow->addStretch();
    auto* form = new QFormLayout(group);
    form->addRow(toQString("名片范围："), cardsRow);
    form->addRow(toQString("字段范围："), m_range);
    form->addRow(toQString("查找关键字："), m_keyword);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    QPushButton* ok = addOkCancelRow(this, layout, "搜 索");
    connect(ok, &QPushButton::clicked, this, &CAdvancedFindDlg::onOk);
}

int CAdvancedFindDlg::DoModal() {
    fill();
    return exec();
}

void CAdvancedFindDlg::fill() {
    m_current->setChecked(true);
    m_range->clear();
    const bool company = m_nMode == 1;
    for (const FieldRange& r : company ? std::span<const FieldRange>(kUnitRanges)
                                       : std::span<const FieldRange>(kPersRanges))
        m_range->addItem(toQString(r.text));
    m_range->setCurrentIndex(m_range->findText(toQString("名片信息")));

    // The default keyword goes to the front of a copy of the history unless a case-insensitive
    // match is already there, in which case that entry is selected. m_history itself is never
    // changed.
    std::vector<std::string> items = m_history;
    int selected = -1;
    if (!m_strDefaultKeyword.empty()) {
        const auto found =
            std::find_if(items.begin(), items.end(), [this](const std::string& item) {
                return gbk::equalsNoCase(item, m_strDefaultKeyword);
            });
        if (found == items.end()) {
            items.insert(items.begin(), m_strDefaultKeyword);
            selected = 0;
        } else {
            selected = static_cast<int>(found - items.begin());
        }
    }
    m_keyword->SetItems(items);
    // The history's own item is selected, in its own letter case.
    m_keyword->setCurrentIndex(selected);
    // With no default keyword nothing is selected, and the edit text is cleared so no stale
    // keyword shows.
    if (selected < 0)
        m_keyword->SetText({});
}

void CAdvancedFindDlg::onOk() {
    const std::string keyword = gbk::trim(m_keyword->Text());
    if (keyword.empty()) {
        showMessageBox("要查找的文字不能为空或空格!", "提示", msgbox::Icon::None,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    // No range selected and a range text the current kind lacks both give -1 and keep the dialog
    // open with a prompt.
    const int scope = m_range->currentIndex() < 0
                          ? -1
                          : scopeOf(fromQString(m_range->currentText()), m_nMode == 1);
    if (scope < 0) {
        showMessageBox("请选择字段范围!", "提示", msgbox::Icon::None, msgbox::Buttons::Ok, 0, this);
        return;
    }
    m_strKeyword = keyword;
    m_nScope = scope;
    m_nCurrentCards = m_current->isChecked() ? 1 : 0;
    accept();
}
