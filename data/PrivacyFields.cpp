/*
 * Turns a personal card's birthday between its six typed parts and the stored text, pads and packs
 * anniversary records through CValueList, and holds the fixed lists the boxes offer: animals, star
 * signs, ethnic groups and industries. Birthday dates are read by parseDateText, whose result bits
 * say which parts it found. Anniversaries are written and read as date, type and note records in
 * kListRecords form. The zodiac animal comes from a year index modulo twelve, and the star sign
 * from a month*100+day key looked up in one range table that also feeds the star sign list.
 */
#include "data/PrivacyFields.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/ValueList.h"

#include <cstdlib>

namespace {

// Blank, tab, CR and LF are stripped from both ends; a text of nothing else gives "", which also
// keeps b - a from being computed on npos.
std::string trimmed(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(a, b - a + 1));
}

// Empty parts still keep their dashes, so a month alone joins as "-5-".
std::string joinParts(const std::string& y, const std::string& m, const std::string& d) {
    return y + "-" + m + "-" + d;
}

// parseDateText's result is a bit set (1 the year, 2 the month, 4 the day); a part whose bit is
// clear is stored empty, not as "0".
void readDate(std::string_view text, std::string& y, std::string& m, std::string& d) {
    int year = 0, month = 0, day = 0;
    const int found = parseDateText(trimmed(text), year, month, day);
    y = (found & 1) ? std::to_string(year) : std::string();
    m = (found & 2) ? std::to_string(month) : std::string();
    d = (found & 4) ? std::to_string(day) : std::string();
}

struct StarSignRange {
    const char* name;
    int first, last;
};
// Ranges are month*100+day keys, both ends inclusive. 魔羯座 wraps the year end and so takes two
// rows, 1222–1231 and 101–119; starSignNames reads the rows after the first so each sign appears
// once.
constexpr StarSignRange kStarSigns[] = {
    {"魔羯座", 1222, 1231}, {"魔羯座", 101, 119}, {"水瓶座", 120, 218},  {"双鱼座", 219, 320},
    {"白羊座", 321, 419},   {"金牛座", 420, 520}, {"双子座", 521, 621},  {"巨蟹座", 622, 722},
    {"狮子座", 723, 822},   {"处女座", 823, 922}, {"天秤座", 923, 1023}, {"天蝎座", 1024, 1122},
    {"射手座", 1123, 1221},
};

// Trims, then adds zeros on the left up to width; a longer text is kept whole, never cut: "5" at
// width 2 gives "05", "" at width 4 gives "0000".
std::string leftPadded(std::string_view s, size_t width) {
    std::string t = trimmed(s);
    if (t.size() < width)
        t.insert(0, width - t.size(), '0');
    return t;
}

} // namespace

// Each half is written only if any of its three parts is set, so a lunar date alone begins with "
// @" and six empty parts give "".
std::string composeBirthday(const BirthdayParts& p) {
    std::string out;
    if (!p.solarYear.empty() || !p.solarMonth.empty() || !p.solarDay.empty())
        out = joinParts(p.solarYear, p.solarMonth, p.solarDay);
    if (!p.lunarYear.empty() || !p.lunarMonth.empty() || !p.lunarDay.empty())
        out += " @" + joinParts(p.lunarYear, p.lunarMonth, p.lunarDay);
    return out;
}

BirthdayParts parseBirthday(std::string_view text) {
    BirthdayParts p;
    // The lunar marker, never the second byte of 園 (88 40) or 丂 (81 40).
    const size_t at = gbk::find(text, "@");
    // Without "@", at is npos and substr(0, npos) reads the whole text as the solar date; the
    // lunar parts stay empty.
    readDate(text.substr(0, at), p.solarYear, p.solarMonth, p.solarDay);
    if (at != std::string_view::npos)
        readDate(text.substr(at + 1), p.lunarYear, p.lunarMonth, p.lunarDay);
    return p;
}

const std::array<const char*, 12>& zodiacNames() {
    static const std::array<const char*, 12> names = {"子鼠", "丑牛", "寅虎", "卯兔",
                                                      "辰龙", "巳蛇", "午马", "未羊",
                                                      "申猴", "酉鸡", "戌狗", "亥猪"};
    return names;
}

const std::array<const char*, 12>& starSignNames() {
    // Built once on first call from rows 1 to 12 of kStarSigns, skipping the first 魔羯座 row, so the
    // list runs from 魔羯座 to 射手座.
    static const std::array<const char*, 12> names = [] {
        std::array<const char*, 12> n{};
        for (size_t i = 0; i < n.size(); ++i)
            n[i] = kStarSigns[i + 1].name;
        return n;
    }();
    return names;
}

// Built once on first call and handed to every caller by reference.
const std::vector<std::string>& ethnicGroups() {
    static const std::vector<std::string> groups = {
        "蒙古族",   "回族",     "藏族",   "维吾尔族", "苗族",     "彝族",   "壮族",
        "布依族",   "朝鲜族",   "满族",   "侗族",     "瑶族",     "白族",   "土家族",
        "哈尼族",   "哈萨克族", "傣族",   "黎族",     "僳僳族",   "佤族",   "畲族",
        "高山族",   "拉祜族",   "水族",   "东乡族",   "纳西族",   "景颇族", "柯尔克孜族",
        "土族",     "达斡尔族", "仫佬族", "羌族",     "布朗族",   "撒拉族", "毛南族",
        "仡佬族",   "锡伯族",   "阿昌族", "普米族",   "塔吉克族", "怒族",   "乌孜别克族",
        "俄罗斯族", "鄂温克族", "德昂族", "保安族",   "裕固族",   "京族",   "塔塔尔族",
        "独龙族",   "鄂伦春族", "赫哲族", "门巴族",   "珞巴族",   "基诺族", "汉族"};
    return groups;
}

std::string zodiacOfLunarYear(int lunarYear) {
    if (lunarYear < 1901)
        return {};
    // Index (year - 1900) mod 12: 1901 gives 1, 丑牛; 1984 gives 84 mod 12 = 0, 子鼠. The 1901 floor
    // keeps the left operand positive, so the index stays within 0..11.
    return zodiacNames()[static_cast<size_t>((lunarYear - 1900) % 12)];
}

std::string starSignOf(int month, int day) {
    if (month < 1 || day < 1)
        return {};
    // Only the lower bounds are checked: May 3 gives 503, inside 金牛座's 420–520. A key outside
    // every row, such as month 13 (1301) or 1232, matches none and gives "".
    const int key = month * 100 + day;
    for (const StarSignRange& r : kStarSigns)
        if (key >= r.first && key <= r.last)
            return r.name;
    return {};
}

std::string anniversaryDate(std::string_view year, std::string_view month, std::string_view day) {
    // Year, month and day are padded to 4, 2 and 2: ("1980", "5", "3") gives "19800503", and an
    // empty year gives "0000".
    return leftPadded(year, 4) + leftPadded(month, 2) + leftPadded(day, 2);
}

std::vector<Anniversary> parseAnniversaries(std::string_view text) {
    std::vector<Anniversary> out;
    if (text.empty())
        return out;
    CValueList list;
    list.Parse(kListRecords, text);
    ValueFields f;
    for (int i = 0; i < list.GetCount(); ++i) {
        // f is cleared before each record so a field GetFields does not set reads empty instead of
        // keeping the previous record's value.
        f = {};
        list.GetFields(i, f);
        // Fields 0, 1 and 2 are date, type and note, the order joinAnniversaries writes them in.
        Anniversary a{trimmed(f[0]), trimmed(f[1]), trimmed(f[2])};
        if (a.type.empty())
            a.type = kSolarType;
        // A record whose trimmed date is empty is dropped even when it has a type or a note.
        if (!a.date.empty())
            out.push_back(std::move(a));
    }
    return out;
}

std::string joinAnniversaries(const std::vector<Anniversary>& items) {
    // No items give "" without building a list; each part is trimmed before it is stored.
    if (items.empty())
        return {};
    CValueList list;
    for (const Anniversary& a : items)
        list.AddFields(0, {trimmed(a.date), trimmed(a.type), trimmed(a.note)});
    std::string out;
    list.Join(kListRecords, out);
    return out;
}

// Built once on first call and handed to every caller by reference.
const std::vector<std::string>& industries() {
    static const std::vector<std::string> list = {"农业/渔业/林业",
                                                  "快速消费品(食品/饮料/化妆品)",
                                                  "服装/纺织/皮革",
                                                  "家具/工艺品/玩具",
                                                  "出版/印刷/包装",
                                                  "能源/化工",
                                                  "制药/生物工程",
                                                  "医疗设备/器械",
                                                  "医疗/护理/保健/卫生",
                                                  "交通/运输/物流",
                                                  "汽车及零配件",
                                                  "机械/设备/重工",
                                                  "通信/电信/网络设备",
                                                  "计算机硬件",
                                                  "电子技术/半导体/集成电路",
                                                  "仪器仪表/工业自动化",
                                                  "建筑工程/装潢/设计",
                                                  "计算机软件",
                                                  "计算机服务(系统/数据/维修)",
                                                  "通信/电信运营/增值服务",
                                                  "互联网/电子商务",
                                                  "网络游戏",
                                                  "批发/零售",
                                                  "餐饮/娱乐/旅游/酒店/生活服务",
                                                  "银行",
                                                  "保险",
                                                  "证券/投资银行/风险基金",
                                                  "房地产开发",
                                                  "物业管理/商业中心",
                                                  "办公用品及设备",
                                                  "广告/公关/媒体/艺术",
                                                  "非盈利机构/政府",
                                                  "家电",
                                                  "航天/航空",
                                                  "科学教育",
                                                  "会计/审计",
                                                  "贸易/进出口",
                                                  "中介/咨询/猎头/认证",
                                                  "法律",
                                                  "其他行业"};
    return list;
}
