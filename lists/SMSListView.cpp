/*
 * Builds the SMS page's list from fixed tables (date tabs with their tips, seven columns, buttons
 * and menu) handed to CCardListView as traits. CSMSCollectionSource lets the list read a CSMSList:
 * a row's number is the message UID, and its fields are looked up by index. The constructor
 * installs a date-tab filter and a bold rule, both reading the Time field against the model's
 * clock. setList wraps the collection in a source owned by the view and hands it to the model.
 */
#include "lists/SMSListView.h"

#include "data/SMSRecord.h"
#include "lists/ListRules.h"
#include "res/CommandIds.h"
#include "res/resource.h"

namespace {

// Parallel to kDateTips: the tip at each index belongs to the tab at the same index, eleven of
// each.
const char* const kDateTabs[] = {"@",    "?",    "今天", "昨天", "本周", "上周",
                                 "本月", "上月", "今年", "去年", "更早"};
const char* const kDateTips[] = {"显示所有短信",
                                 "显示日期未知短信",
                                 "显示今天的短信",
                                 "显示昨天的短信",
                                 "显示本周的短信(周一至周日)",
                                 "显示上周的短信(周一至周日)",
                                 "显示本月的短信",
                                 "显示上月的短信",
                                 "显示今年的短信",
                                 "显示去年的短信",
                                 "显示前年以前的短信"};

const ListColumn kSmsColumns[] = {
    {"移动电话", 120, CSMSRecord::Mobiles}, {"姓名/名称", 80, CSMSRecord::Names},
    {"内容", 400, CSMSRecord::Content},     {"方向", 80, CSMSRecord::Direction},
    {"通道", 120, CSMSRecord::Channel},     {"时间", 200, CSMSRecord::Time},
    {"来源", 80, CSMSRecord::Source}};

const ListButton kSmsButtons[] = {
    {IDC_LIST_BUTTON1, "+", "发送新短信", ID_SEND_NEW_SMS},
    {IDC_LIST_BUTTON2, "-", "删除当前选中的所有短信", ID_DELETE_SMS},
    {IDC_LIST_BUTTON3, "++", "重复发送当前选中的第1条短信", ID_RESEND_SMS},
    {IDC_LIST_BUTTON4, "<左>", "显示或隐藏左边导航窗口", ID_TOGGLE_NAVIGATION},
    {IDC_LIST_BUTTON5, "看", "查看当前选中的第1条短信", ID_VIEW_SMS},
    {IDC_LIST_BUTTON6, "人", "根据当前选中的所有短信的移动电话查找对应的个人名片",
     ID_FIND_PERS_CARDS_OF_SMS},
    {IDC_LIST_BUTTON7, "单", "根据当前选中的所有短信的移动电话查找对应的单位名片",
     ID_FIND_UNIT_CARDS_OF_SMS},
    {IDC_LIST_BUTTON8, "[移]", "移动当前选中的所有短信到其它文件夹", ID_MOVE_SMS},
    {IDC_LIST_BUTTON9, "--", nullptr, 0},
    {IDC_LIST_BUTTON10, "--", nullptr, 0}};

const ListMenuItem kSmsMenu[] = {{33136, "发送新短信", ID_SEND_NEW_SMS},
                                 {33137, "再次发送短信", ID_RESEND_SMS},
                                 {33150, "查看短信", ID_VIEW_SMS},
                                 {33152, "删除短信", ID_DELETE_SMS},
                                 {0, nullptr, 0},
                                 {33138, "查找个人名片", ID_FIND_PERS_CARDS_OF_SMS},
                                 {33139, "查找单位名片", ID_FIND_UNIT_CARDS_OF_SMS},
                                 {0, nullptr, 0},
                                 {33155, "移动到...", ID_MOVE_SMS},
                                 {CCardListView::kCopyCommand, "复制所选", 0}};

// The SMS list has no modified date, state letters or search key of cards:
// its date tabs and bold rule read the time field, set up below.
const ListViewTraits kSmsTraits{{kSmsColumns, CSMSRecord::Time, -1, -1, -1, false},
                                kSmsButtons,
                                kSmsMenu,
                                kDateTabs,
                                kDateTips,
                                ID_VIEW_SMS,
                                "请选择短信(支持多选).",
                                "短信库中没有找到该短信UID (%d)!"};

} // namespace

// Every message in the collection is a row candidate, so the count is the collection's own.
int CSMSCollectionSource::count() const {
    return m_list.GetCount();
}

int CSMSCollectionSource::numberAt(int index) const {
    const CSMSRecord* r = m_list.GetAt(index);
    // A missing record gives -1, a number no message carries through this path.
    return r ? r->GetUID() : -1;
}

// A linear scan that returns the first message with that UID, or -1 when none matches.
int CSMSCollectionSource::indexOfNumber(int number) const {
    for (int i = 0; i < m_list.GetCount(); ++i)
        if (const CSMSRecord* r = m_list.GetAt(i); r && r->GetUID() == number)
            return i;
    return -1;
}

std::string_view CSMSCollectionSource::fieldAt(int index, int field) const {
    const CSMSRecord* r = m_list.GetAt(index);
    // A missing record or a field index outside 0 to g_smsFieldCount-1 reads as empty, so the date
    // filter and bold rule then see an empty time.
    if (!r || field < 0 || field >= g_smsFieldCount)
        return {};
    return r->GetField(field);
}

CSMSListView::CSMSListView(QWidget* parent) : CCardListView(kSmsTraits, parent) {
    CCardListModel* m = model();
    // The filter keeps the model pointer and asks it for now() at each test, so a clock set later
    // through setClock also governs the tabs.
    m->setTabFilter([m](const IRecordSource& s, int index, const std::string& tab) {
        return listrules::passesSmsDateTab(tab, s.fieldAt(index, CSMSRecord::Time), m->now());
    });
    // The model passes now in, so the bold rule needs no capture of its own.
    m->setBoldRule([](const IRecordSource& s, int index, std::time_t now) {
        return listrules::isRecentSms(s.fieldAt(index, CSMSRecord::Time), now);
    });
}

CSMSListView::~CSMSListView() = default;

void CSMSListView::setList(const CSMSList* list) {
    // A null list leaves the view with no source; otherwise a new source wraps the list by
    // reference.
    m_source = list ? std::make_unique<CSMSCollectionSource>(*list) : nullptr;
    setSource(m_source.get());
}

void CSMSListView::InsertSMSRow(const CSMSRecord* record) {
    // The row is found by UID, so a record with no match among the source's numbers adds nothing.
    if (record)
        InsertCardRow(record->GetUID());
}

void CSMSListView::setClock(std::function<std::time_t()> clock) {
    // The one clock feeds both the date tabs and the bold rule.
    model()->setClock(std::move(clock));
}
