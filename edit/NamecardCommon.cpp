/*
 * Shared helpers for the name-card pages. They build editable combo boxes from fixed item lists
 * and seed them in one batch with the texts found on cards. They show a value in a combo, lock
 * controls and set tooltips by resource id, and apply a table of rules that moves another card's
 * fields onto a page. Texts are matched ignoring case through the gbk helpers throughout.
 * ComboSeed expects a sequence: construct it on an already filled box, call add for each text,
 * then call apply once.
 */
#include "edit/NamecardCommon.h"
#include "lists/AutoCompleteCombo.h"

#include "data/ShownField.h"
#include "data/ValueList.h"
#include "edit/EditPage.h"
#include "edit/ValueListEditor.h"

#include "Pallix/src/GbkText.h"
#include "data/PhoneNumbers.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

const std::vector<std::string> kDepartmentItems = {
    "董事会", "经理室", "办公室",       "行政部",       "人事部",       "财务部",   "市场部",
    "销售部", "技术部", "技术支持中心", "产品研发中心", "客户服务中心", "信息中心", "科技司",
    "科技部", "网络部", "信息管理部",   "安全部",       "开发部"};

const std::vector<std::string> kPositionItems = {
    "董事长",     "副董事长", "独立董事", "董事",     "总裁",     "副总裁",   "总经理",
    "总经理助理", "副总经理", "技术总监", "财务总监", "行政总监", "运营总监", "市场总监",
    "销售总监",   "经理",     "经理助理", "副经理",   "财务",     "出纳",     "行政助理",
    "销售",       "客户经理", "客户代表", "前台",     "秘书",     "办事员"};

const std::vector<std::string> kTitleItems = {
    "教授",       "副教授",     "博导",       "院士",       "博士",       "硕士",    "工程师",
    "高级工程师", "开发工程师", "售前工程师", "硬件工程师", "软件工程师", "高级销售"};

const std::vector<std::string> kParentCompanyItems = {
    "外交部",         "国防部",     "发展改革委",   "教育部",       "科技部",   "国防科工委",
    "国家民委",       "公安部",     "安全部",       "监察部",       "民政部",   "司法部",
    "财政部",         "人事部",     "劳动保障部",   "国土资源部",   "建设部",   "铁道部",
    "交通部",         "信息产业部", "水利部",       "农业部",       "商务部",   "文化部",
    "卫生部",         "人口计生委", "人民银行",     "审计署",       "海关总署", "税务总局",
    "工商总局",       "质检总局",   "环保总局",     "民航总局",     "广电总局", "新闻出版总署",
    "版权局",         "体育总局",   "安全监管总局", "统计局",       "林业局",   "食品药品监管局",
    "知识产权局",     "旅游局",     "宗教局",       "参事室",       "国管局 ",  "新华社",
    "中科院",         "社科院",     "工程院",       "发展研究中心", "行政学院", "地震局",
    "气象局",         "银监会",     "证监会",       "保监会",       "电监会",   "社保基金会",
    "自然科学基金会 "};

// std::sort orders the raw std::string bytes, so the items come out in byte order of their encoded
// text. NoInsert keeps typed text out of the item list, and the edit part starts empty instead of
// showing the first sorted item.
QComboBox* makeSortedCombo(QWidget* parent, int id, const std::vector<std::string>& items) {
    auto* combo = new QComboBox(parent);
    setResourceId(combo, id);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    installAutoComplete(combo);
    takeDesktopComboKeys(combo);
    std::vector<std::string> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& item : sorted)
        combo->addItem(toQString(item));
    combo->setEditText(QString());
    return combo;
}

namespace {

// Linear scan that returns the first index whose text equals the given text ignoring case, or -1
// when none does.
int findNoCase(const QComboBox* combo, std::string_view text) {
    for (int i = 0; i < combo->count(); ++i) {
        if (gbk::equalsNoCase(fromQString(combo->itemText(i)), text))
            return i;
    }
    return -1;
}

} // namespace

// The box's current items are folded in first, so a card text equal to a built-in item is never
// added again.
ComboSeed::ComboSeed(QComboBox* combo) : m_combo(combo) {
    for (int i = 0; i < combo->count(); ++i)
        m_folded.insert(gbk::toLower(fromQString(combo->itemText(i))));
}

void ComboSeed::add(std::string_view text) {
    // Empty texts are skipped. insert reports false for a text already folded, so "Sales" after
    // "sales" is dropped and the first spelling seen wins.
    if (!text.empty() && m_folded.insert(gbk::toLower(text)).second)
        m_added.emplace_back(text);
}

void ComboSeed::apply() {
    QStringList items;
    items.reserve(static_cast<qsizetype>(m_added.size()));
    // Walking backwards puts the last added text first. After add("A") and then add("B"), the box
    // gets B and then A at the top, above the items it already held.
    for (auto it = m_added.rbegin(); it != m_added.rend(); ++it)
        items.push_back(toQString(*it));
    // m_added is cleared but m_folded is kept, so a second apply inserts nothing twice.
    m_added.clear();
    if (!items.isEmpty())
        m_combo->insertItems(0, items);
}

void selectOrInsert(QComboBox* combo, std::string_view text) {
    // An empty text clears both the selection and the edit part instead of inserting an empty
    // item.
    if (text.empty()) {
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
        return;
    }
    int index = findNoCase(combo, text);
    if (index < 0) {
        combo->insertItem(0, toQString(text));
        index = 0;
    }
    combo->setCurrentIndex(index);
}

void selectOwnValue(QComboBox* combo, std::string_view text) {
    // Unlike selectOrInsert, an empty text also goes through the search and, when no empty item
    // exists, is inserted at the top.
    int index = findNoCase(combo, text);
    if (index < 0) {
        combo->insertItem(0, toQString(text));
        index = 0;
    }
    combo->setCurrentIndex(index);
}

void lockControls(QWidget* page, std::initializer_list<int> ids) {
    for (const int id : ids) {
        QWidget* w = findByResourceId<QWidget>(page, id);
        // Edits stay enabled but become read-only. Any other widget found is disabled, and an id
        // that names no widget is skipped.
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setReadOnly(true);
        else if (auto* text = qobject_cast<QPlainTextEdit*>(w))
            text->setReadOnly(true);
        else if (w)
            w->setEnabled(false);
    }
}

void setToolTips(QWidget* page, std::initializer_list<std::pair<int, const char*>> tips) {
    for (const auto& [id, tip] : tips) {
        if (QWidget* w = findByResourceId<QWidget>(page, id))
            w->setToolTip(toQString(tip));
    }
}

namespace {

// The other card's whole phone text goes after one blank, unless the page's
// text holds it already; both as their boxes show them, so that the list
// join's own " ;" comes into neither.
void appendPhoneText(std::string& target, const std::string& source) {
    // Both sides are compared in their shown form. If the page holds "010-1" and the other card
    // "020-2", the result is "010-1 020-2". If the page's text already contains the other card's
    // text, the page is left unchanged. Either way the target ends up rewritten in its shown form.
    const std::string added = shownFieldText(source);
    std::string text = shownFieldText(target);
    if (added.empty() || gbk::contains(text, added))
        return;
    if (!text.empty())
        text += ' ';
    target = text + added;
}

} // namespace

void copyFromOtherCard(CEditPage& page, std::span<const CardCopyRule> rules,
                       const std::function<std::string(int field)>& source,
                       const CardCopyControls& controls) {
    for (const CardCopyRule& rule : rules) {
        // The source is asked once per rule, and the rules run in array order, so a later rule on
        // the same target sees the result of an earlier one.
        const std::string value = source(rule.source);
        switch (rule.how) {
        case CopyHow::Replace: page.field(rule.target) = value; break;
        case CopyHow::AddNumbers: appendPhoneText(page.field(rule.target), value); break;
        case CopyHow::MergeList:
        case CopyHow::MergeNumbers: {
            // List rules need controls.list to return an editor for the target. Items the editor
            // already holds keep their places, and only missing ones are appended.
            CValueListEditor* editor = controls.list(rule.target);
            for (const std::string& item : rule.how == CopyHow::MergeNumbers
                                               ? phoneFieldNumbers(value)
                                               : editor->itemsOf(value))
                editor->appendIfMissing(item);
            break;
        }
        case CopyHow::SelectCombo: selectOrInsert(controls.combo(rule.target), value); break;
        }
    }
}
