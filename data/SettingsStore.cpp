/*
 * Loads and saves the program's settings in an INI file, with a second system file as a source of
 * list defaults. The [General] keys are driven by one table of descriptors, each naming a settings
 * field and a rule that cleans its value on load. Value lists, the three-level region tree and the
 * folder lists each have their own sections. LoadSettingsFiles reads the user file, fills
 * still-empty lists and regions from the system file, then falls back to built-in tables.
 * SaveSettingsFile writes inside one profile::Batch and, when the commit fails, puts back every
 * modified flag it cleared so the next save retries.
 */
#include "data/SettingsStore.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/ListSection.h"
#include "data/StoreKeys.h"
#include "platform/PrivateProfile.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <initializer_list>

namespace fs = std::filesystem;

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kRegionSection = "Country_Province_City";
// The Count default for a list section with no Count key; readList treats it, like any count at or
// below 0, as no list.
constexpr int kMissingCount = -444;
// Values are read as into a 512-byte buffer.
constexpr size_t kValueBytes = 511;

// ---- [General] ----

enum class KeyRule {
    Bool,    // anything but 0 is 1
    Range,   // outside lo..hi becomes fallback
    // Example for Interval4AutoSave (lo 1, hi 1440, fallback 15): 0 gives 15, 30 stays 30, 2000
    // gives 1440. When hi is left at 0 there is no upper cap.
    AtLeast, // below lo becomes fallback; above hi (when hi > lo) becomes hi
    PersTag, // not a personal field tag becomes 1
    UnitTag, // not a company field tag becomes 1
    Text,    // trimmed
    Class,   // trimmed; empty becomes the default text
};

// One [General] entry. Exactly one of number (a pointer to an int member) or text (an accessor
// returning a string member) is set in the table, and that choice decides whether the key is read
// and written as an integer or a string. def is the integer used when the key is absent; lo, hi
// and fallback feed applyRule; textDefault serves only KeyRule::Class.
struct GeneralKey {
    const char* name;
    KeyRule rule;
    int CAppSettings::*number = nullptr;
    std::string& (*text)(CAppSettings&) = nullptr;
    int def = 0, lo = 0, hi = 0, fallback = 0;
    const char* textDefault = "";
};

// The accepted values of PersCard_FieldType; any other number loads as 1.
constexpr int kPersTags[] = {1,   2,   3,   4,   5,   6,   7,   8,   9,   13,  14,  15,  16,
                             18,  19,  20,  161, 162, 163, 166, 167, 173, 169, 121, 122, 123,
                             124, 125, 126, 127, 128, 129, 51,  52,  53,  54,  55,  56,  57,
                             58,  72,  60,  64,  65,  66,  69,  71,  201, 205, 103};
// The accepted values of UnitCard_FieldType, checked the same way.
constexpr int kUnitTags[] = {1,   2,   3,   5,   6,   7,   8,   9,   10,  11, 12,
                             13,  14,  15,  16,  17,  51,  52,  53,  54,  55, 201,
                             103, 121, 122, 123, 124, 125, 126, 127, 128, 129};

// Positional builders that fill GeneralKey in field order; boolKey sets only def, so lo, hi and
// fallback stay 0.
GeneralKey boolKey(const char* name, int CAppSettings::*field, int def) {
    return {name, KeyRule::Bool, field, nullptr, def};
}
GeneralKey rangeKey(const char* name, int CAppSettings::*field, int def, int lo, int hi,
                    int fallback) {
    return {name, KeyRule::Range, field, nullptr, def, lo, hi, fallback};
}
// hi defaults to 0, which applyRule reads as no upper limit, since a cap applies only when hi >
// lo.
GeneralKey atLeastKey(const char* name, int CAppSettings::*field, int def, int lo, int fallback,
                      int hi = 0) {
    return {name, KeyRule::AtLeast, field, nullptr, def, lo, hi, fallback};
}
GeneralKey textKey(const char* name, std::string& (*field)(CAppSettings&),
                   KeyRule rule = KeyRule::Text, const char* def = "") {
    return {name, rule, nullptr, field, 0, 0, 0, 0, def};
}

// In the order the load reads them; the save writes LoginName fifth.
const std::vector<GeneralKey>& generalKeys() {
    using S = CAppSettings;
    // Built once, on first use, as a function-local static; saveGeneral keeps pointers into it,
    // which stay valid because the vector is never changed.
    static const std::vector<GeneralKey> keys = {
        rangeKey("OperateOnClose", &S::OperateOnClose, 0, 0, 2, 0),
        boolKey("IfAutoStart", &S::IfAutoStart, 1),
        boolKey("IfPromptOnExit", &S::IfPromptOnExit, 1),
        rangeKey("UIFaceType", &S::UIFaceType, 0, 0, 2, 0),
        atLeastKey("Interval4CardStatusNew2Old", &S::Interval4CardStatusNew2Old, 3, 1, 3),
        // A day at most, as the options page allows: the timer counts in
        // milliseconds, and a larger number of minutes no longer fits.
        atLeastKey("Interval4AutoSave", &S::Interval4AutoSave, 15, 1, 15, 1440),
        boolKey("IfShowWhenAutoSave", &S::IfShowWhenAutoSave, 1),
        boolKey("IfCreateShortcutLink2Desktop", &S::IfCreateShortcutLink2Desktop, 1),
        boolKey("IfCreateShortcutLink2Taskbar", &S::IfCreateShortcutLink2Taskbar, 1),
        boolKey("IfCreateShortcutLink2IE", &S::IfCreateShortcutLink2IE, 1),
        boolKey("IfRegisterVMXFileType", &S::IfRegisterVMXFileType, 1),
        boolKey("From4CardColumnInfo", &S::From4CardColumnInfo, 0),
        boolKey("IfShowSubfolder4FolderTree", &S::IfShowSubfolder4FolderTree, 1),
        atLeastKey("MySMSSignatureType", &S::MySMSSignatureType, 1, 0, 1),
        boolKey("IfMySMSSignatureAutoInsert", &S::IfMySMSSignatureAutoInsert, 1),
        textKey("MySMSSignatureDefined",
                [](S& s) -> std::string& { return s.MySMSSignatureDefined; }),
        atLeastKey("MainFrameLeftX", &S::MainFrameLeftX, 0, 0, 0),
        atLeastKey("MainFrameLeftY", &S::MainFrameLeftY, 0, 0, 0),
        atLeastKey("MainFrameSizeCX", &S::MainFrameSizeCX, 0, 0, 0),
        atLeastKey("MainFrameSizeCY", &S::MainFrameSizeCY, 0, 0, 0),
        atLeastKey("PersLeftMenuViewWidth", &S::PersLeftMenuViewWidth, 100, 100, 100),
        atLeastKey("UnitLeftMenuViewWidth", &S::UnitLeftMenuViewWidth, 100, 100, 100),
        atLeastKey("PersListViewWidth", &S::PersListViewWidth, 315, 200, 325),
        atLeastKey("UnitListViewWidth", &S::UnitListViewWidth, 315, 200, 380),
        {"PersCard_FieldType", KeyRule::PersTag, &S::PersCard_FieldType, nullptr, 1},
        boolKey("PersCard_SortType", &S::PersCard_SortType, 1),
        {"UnitCard_FieldType", KeyRule::UnitTag, &S::UnitCard_FieldType, nullptr, 1},
        boolKey("UnitCard_SortType", &S::UnitCard_SortType, 1),
        boolKey("IfTextMove4InfoBar", &S::IfTextMove4InfoBar, 1),
        textKey("LoginName", [](S& s) -> std::string& { return s.LoginName; }),
        textKey(
            "PersMyClass1", [](S& s) -> std::string& { return s.PersMyClass[0]; }, KeyRule::Class,
            "自定义分类1"),
        textKey(
            "PersMyClass2", [](S& s) -> std::string& { return s.PersMyClass[1]; }, KeyRule::Class,
            "自定义分类2"),
        textKey(
            "PersMyClass3", [](S& s) -> std::string& { return s.PersMyClass[2]; }, KeyRule::Class,
            "自定义分类3"),
        textKey(
            "UnitMyClass1", [](S& s) -> std::string& { return s.UnitMyClass[0]; }, KeyRule::Class,
            "自定义分类1"),
        textKey(
            "UnitMyClass2", [](S& s) -> std::string& { return s.UnitMyClass[1]; }, KeyRule::Class,
            "自定义分类2"),
        textKey(
            "UnitMyClass3", [](S& s) -> std::string& { return s.UnitMyClass[2]; }, KeyRule::Class,
            "自定义分类3"),
    };
    return keys;
}

template <size_t N>
bool isOneOf(int value, const int (&allowed)[N]) {
    return std::find(std::begin(allowed), std::end(allowed), value) != std::end(allowed);
}

// Cleans an integer read from the file. Range example (OperateOnClose, 0..2, fallback 0): 5 gives
// 0 and 2 stays 2. Text and Class keys never reach this function, because loadGeneral reads them
// as strings.
int applyRule(const GeneralKey& key, int value) {
    switch (key.rule) {
    case KeyRule::Bool: return value != 0 ? 1 : 0;
    case KeyRule::Range: return value < key.lo || value > key.hi ? key.fallback : value;
    case KeyRule::AtLeast:
        return value < key.lo ? key.fallback : key.hi > key.lo && value > key.hi ? key.hi : value;
    case KeyRule::PersTag: return isOneOf(value, kPersTags) ? value : 1;
    case KeyRule::UnitTag: return isOneOf(value, kUnitTags) ? value : 1;
    default: return value;
    }
}

// An absent key reads as empty; the value is cut with gbk::safePrefix at kValueBytes, then trimmed
// with gbk::trim.
std::string readValue(const fs::path& file, std::string_view section, std::string_view key) {
    const std::string raw = getIniString(file, section, key, "");
    return gbk::trim(gbk::safePrefix(raw, kValueBytes));
}

void loadGeneral(CAppSettings& s, const fs::path& ini) {
    for (const GeneralKey& key : generalKeys()) {
        if (key.number) {
            // getIniInt returns key.def when the key is absent, and applyRule runs on that value
            // too, so every integer field is cleaned even with no file.
            s.*key.number = applyRule(key, getIniInt(ini, kGeneral, key.name, key.def));
            // rememberName is set to 1 on every load, at the point where IfAutoStart is handled,
            // whatever that key holds.
            if (key.number == &CAppSettings::IfAutoStart)
                s.rememberName = 1;
        } else {
            std::string value = readValue(ini, kGeneral, key.name);
            // Only Class keys replace an empty value; an empty Text key such as LoginName stays
            // empty.
            if (key.rule == KeyRule::Class && value.empty())
                value = key.textDefault;
            key.text(s) = std::move(value);
        }
    }
    // Read only: a site that wants its own default puts it in the file; the
    // program never writes a password there.
    s.VMXDefaultPassword = readValue(ini, kGeneral, "VMXDefaultPassword");
    if (s.VMXDefaultPassword.empty())
        s.VMXDefaultPassword = storekeys::kDefaultPassword;
}

bool saveGeneral(CAppSettings& s, const fs::path& ini) {
    std::vector<const GeneralKey*> order;
    const GeneralKey* login = nullptr;
    for (const GeneralKey& key : generalKeys()) {
        // Keys are matched by name; every key but LoginName keeps its table order.
        if (std::string_view(key.name) == "LoginName")
            login = &key;
        else
            order.push_back(&key);
    }
    // Inserting at index 4 makes LoginName the fifth key written; this needs at least four other
    // keys before it, which the table has.
    order.insert(order.begin() + 4, login);
    bool ok = true;
    // Each write runs even after a failure, because the call comes before && ok; the result is
    // false if any write failed.
    for (const GeneralKey* key : order) {
        if (key->number)
            ok = writeIniInt(ini, kGeneral, key->name, s.*key->number) && ok;
        else
            ok = writeIniString(ini, kGeneral, key->name, key->text(s)) && ok;
    }
    return ok;
}

// ---- value lists ----

const char* const kSections[valueListCount] = {
    "Relation2Own",   "Relation2Other", "Relation2Unit",      "PersCatalog",    "UnitCatalog",
    "UnitKind",       "UnitCustomType", "FindTextList",       "SMSKeyword",     "MsgType",
    "PersMyClass",    "PersInterest",   "PersMyClassEx1",     "PersMyClassEx2", "PersMyClassEx3",
    "UnitBuy",        "UnitSale",       "UnitMyClass",        "UnitMyClassEx1", "UnitMyClassEx2",
    "UnitMyClassEx3", "PersIM",         "EducationInstitute",
};

// Appends the non-empty values of a list section: the "Value<n>" keys that
// exist up to its count, read in one pass over the section. A damaged count
// (a billion) costs nothing more, and a gap below it loses nothing.
void readList(std::vector<std::string>& items, const fs::path& file, std::string_view section,
              int maxCount = -1) {
    const inilist::ListSection keys(file, section);
    // A missing Count gives kMissingCount, and any count at or below 0 leaves items as they were.
    int count = keys.getInt("Count", kMissingCount);
    if (count <= 0)
        return;
    // A maxCount below 0 means no cap; the load passes maxFindTextEntries for FindTextList.
    if (maxCount >= 0)
        count = std::min(count, maxCount);
    // Items are appended, not replaced, so a list read from two files holds both sets.
    for (std::string& value : keys.values(count))
        items.push_back(std::move(value));
}

bool writeList(const std::vector<std::string>& items, const fs::path& file,
               std::string_view section) {
    // Count comes first, then Value1 to ValueN numbered from 1; an empty list writes only Count=0.
    bool ok = writeIniInt(file, section, "Count", static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        ok = writeIniString(file, section, "Value" + std::to_string(i + 1), items[i]) && ok;
    return ok;
}

void readListIfEmpty(CSettingsStore& store, VL id, const fs::path& file) {
    // Reads from the given file only when nothing was read into the list before, so the user file
    // wins over the system file.
    if (store.list(id).items.empty())
        readList(store.list(id).items, file, valueListSection(id));
}

bool writeListIfModified(CSettingsStore& store, VL id, const fs::path& file) {
    CChoiceList& list = store.list(id);
    // An unmodified list counts as written. The flag is cleared before the write, and
    // SaveSettingsFile restores it when the batch does not commit.
    if (!list.modified)
        return true;
    list.modified = false;
    return writeList(list.items, file, valueListSection(id));
}

void loadFolders(CFolderPathList& folders, const char* section, const fs::path& ini) {
    // A Count below 1, or none, selects the legacy layout with Root, Parent and Son keys;
    // otherwise the counted layout is read.
    if (getIniInt(ini, section, "Count", kMissingCount) < 1)
        folders.LoadLegacyIni(section, "Root", "Parent", "Son", ini);
    else
        folders.LoadFromIni(section, ini);
}

// ---- built-in defaults ----

const char* const kPhoneLocationDefault = "https://www.baidu.com/s?wd=[%1]";

// A province and its level-3 cities; an empty list adds the province alone.
struct Province {
    const char* name;
    std::initializer_list<const char*> cities;
};

const Province kProvinces[] = {
    {"北京市", {}},
    {"上海市", {}},
    {"天津市", {}},
    {"重庆市", {}},
    {"山东省", {"济南", "青岛", "烟台", "威海", "淄博"}},
    {"浙江省", {"杭州", "嘉兴", "绍兴", "宁波", "温州"}},
    {"江苏省", {"南京", "连云港", "扬州", "无锡", "苏州"}},
    {"河北省", {"石家庄", "保定", "唐山", "承德", "秦皇岛"}},
    {"山西省", {"太原", "大同", "运城", "阳泉", "离石"}},
    {"内蒙古", {"呼和浩特", "包头", "集宁", "锡林浩特", "赤峰"}},
    {"辽宁省", {"沈阳", "大连", "丹东", "本溪", "鞍山"}},
    {"吉林省", {"长春", "吉林", "延吉", "通化", "四平"}},
    {"黑龙江", {"哈尔滨", "牡丹江", "大庆", "齐齐哈尔", "绥化"}},
    {"广东省", {"广州", "深圳", "珠海", "汕头", "肇庆"}},
    {"福建省", {"福州", "厦门", "泉州", "漳州", "莆田"}},
    {"海南省", {"海口", "三亚", "通什", "文昌"}},
    {"四川省", {"成都", "宜宾", "乐山", "自贡", "西昌"}},
    {"云南省", {"昆明", "大理", "个旧"}},
    {"广西区", {"南宁", "北海", "桂林", "柳州", "梧州"}},
    {"贵州省", {"贵阳", "遵义", "都匀", "安顺"}},
    {"西藏区", {"拉萨"}},
    {"甘肃省", {"兰州", "天水", "白银", "酒泉", "嘉峪关"}},
    {"陕西省", {"西安", "宝鸡", "延安", "咸阳", "渭南"}},
    {"青海省", {"西宁", "格尔木"}},
    {"新疆区", {"乌鲁木齐", "伊宁", "石河子", "咯什", "克拉玛依"}},
    {"宁夏区", {"银川", "石嘴山", "吴忠", "青铜峡"}},
    {"湖南省", {"长沙", "韶山", "岳阳", "湘潭", "衡阳"}},
    {"湖北省", {"武汉", "宜昌", "黄石", "襄樊", "十堰"}},
    {"河南省", {"郑州", "开封", "洛阳", "新乡", "安阳"}},
    {"安徽省", {"合肥", "黄山", "芜湖", "淮南", "蚌埠"}},
    {"江西省", {"南昌", "九江", "景德镇", "井冈山", "吉安"}},
    {"台湾省", {"台北", "台中", "高雄"}},
    {"香港区", {}},
    {"澳门区", {}},
};

// Adds seven countries at level 1, then every province and its cities under the first of them; the
// other countries get no level 2.
void addDefaultRegions(C3LArray& regions) {
    for (const char* country : {"中国", "美国", "韩国", "日本", "英国", "法国", "德国"})
        regions.AddLevel1(country);
    for (const Province& p : kProvinces) {
        regions.AddLevel2("中国", p.name);
        for (const char* city : p.cities)
            regions.AddLevel3("中国", p.name, city);
    }
}

void addDefaultFolders(CFolderPathList& folders, std::initializer_list<const char*> names) {
    // Defaults apply only to an empty folder list, so they are never mixed with folders read from
    // the file.
    if (folders.GetCount() != 0)
        return;
    for (const char* name : names)
        folders.Add(name);
}

// The folders written for a card page: the tree's, then those the store may
// still file cards under.
CFolderPathList withFoldersInStore(const CFolderPathList& folders, const CFolderPathList& inStore) {
    // Works on a copy, so the tree itself does not gain the folders in store.
    CFolderPathList written = folders;
    written.AddAll(inStore);
    return written;
}

// sections is a bit set of PersFolderSection, UnitFolderSection and SmsFolderSection. Each chosen
// section is written whether or not it was modified, and its modified flag is cleared first;
// callers restore the flags if the batch fails. SMS folders are written as they are, with no store
// folders added.
bool writeFolderSections(CSettingsStore& store, const fs::path& ini, unsigned sections) {
    bool ok = true;
    if (sections & PersFolderSection) {
        store.persFoldersModified = false;
        ok = withFoldersInStore(store.persFolders, store.persFoldersInStore)
                 .SaveToIni("PersFolder", ini) &&
             ok;
    }
    if (sections & UnitFolderSection) {
        store.unitFoldersModified = false;
        ok = withFoldersInStore(store.unitFolders, store.unitFoldersInStore)
                 .SaveToIni("UnitFolder", ini) &&
             ok;
    }
    if (sections & SmsFolderSection) {
        store.smsFoldersModified = false;
        ok = store.smsFolders.SaveToIni("SMSFolder", ini) && ok;
    }
    return ok;
}

SettingsSaveResult failedSave(const profile::Batch& batch) {
    SettingsSaveResult failed;
    failed.code = SettingsCode::WriteFailed;
    // Uses the batch's own error number when it has one, otherwise EIO, so a failed save never
    // reports 0.
    failed.error = batch.error() ? batch.error() : EIO;
    return failed;
}

} // namespace

// Adds the same default tree the load falls back to, on top of whatever regions already holds.
void addDefaultRegionTree(C3LArray& regions) {
    addDefaultRegions(regions);
}

const char* valueListSection(VL list) {
    // kSections is indexed by the VL value, so its order must follow the enum and cover all
    // valueListCount entries.
    return kSections[static_cast<int>(list)];
}

std::vector<std::string> builtInValues(VL list) {
    using L = std::initializer_list<const char*>;
    static const L tableA = {"同学", "校友", "同事", "亲戚", "朋友", "认识", "知道"};
    static const L tableB = {"熟悉", "有关系", "曾任职"};
    static const L tableC = {"商人", "官员", "专家", "投资者"};
    static const L tableD = {"安全", "金融", "电信", "互联网"};
    static const L tableE = {"政府机关", "事业单位", "社会团体", "国有企业", "一般公司"};
    static const L tableF = {"竞争对手", "合作伙伴", "下游厂商", "上游厂商", "最终客户"};
    static const L tableG = {"邮件", "短彩信", "电话", "传真", "即时通信", "会议", "聚餐",
                             "品茶", "喝咖啡", "唱歌", "洗浴", "下棋",     "打牌", "其它"};
    static const L tableH = {"专家", "官员", "高干", "投资人", "技术", "营销"};
    static const L tableI = {"美食", "唱歌", "跳舞", "电影", "音乐",   "戏曲", "模型",
                             "电脑", "上网", "游戏", "绘画", "书法",   "雕塑", "时尚",
                             "恋爱", "读书", "塑身", "锻炼", "旅行",   "政治", "宗教",
                             "购物", "赚钱", "户外", "数码", "夜生活", "收藏", "运动"};
    static const L tableJ = {"芯片", "煤炭", "建材", "计算机"};
    static const L tableK = {"计算机", "服务器", "软件", "解决方案", "服务"};
    static const L tableL = {"产品", "咨询", "培训", "服务", "餐饮", "集成"};
    static const L tableM = {"QQ", "MSN", "WangWang", "PoPo", "Other"};
    static const L none = {};

    // Lists without built-in values keep pointing at the empty table and come back empty.
    const L* table = &none;
    switch (list) {
    // Several lists share one table: both relation lists, and all four personal class lists, for
    // instance.
    case VL::Relation2Own:
    case VL::Relation2Other: table = &tableA; break;
    case VL::Relation2Unit: table = &tableB; break;
    case VL::PersCatalog: table = &tableC; break;
    case VL::UnitCatalog: table = &tableD; break;
    case VL::UnitKind: table = &tableE; break;
    case VL::UnitCustomType: table = &tableF; break;
    case VL::MsgType: table = &tableG; break;
    case VL::PersMyClass:
    case VL::PersMyClassEx1:
    case VL::PersMyClassEx2:
    case VL::PersMyClassEx3: table = &tableH; break;
    case VL::PersInterest: table = &tableI; break;
    case VL::UnitBuy: table = &tableJ; break;
    case VL::UnitSale: table = &tableK; break;
    case VL::UnitMyClass:
    case VL::UnitMyClassEx1:
    case VL::UnitMyClassEx2:
    case VL::UnitMyClassEx3: table = &tableL; break;
    case VL::PersIM: table = &tableM; break;
    case VL::FindTextList:
    case VL::SMSKeyword:
    case VL::EducationInstitute: break;
    }
    // Returns a fresh copy on each call, so the caller may change it without touching the tables.
    return std::vector<std::string>(table->begin(), table->end());
}

// Puts the session state back to its start values and clears the modified flags of the value lists
// and regions; folder flags and loaded values stay as they are.
void ResetSettingsState(CSettingsStore& store) {
    CAppSettings& s = store.settings;
    s.windowState = 2;
    s.exitRequest = 0;
    s.persDetailPane = s.unitDetailPane = 1;
    s.persNavPane = s.unitNavPane = s.smsNavPane = 1;
    s.smsNotice = 1;
    s.OperateOnClose = 0;
    s.startTime = std::time(nullptr);
    for (CChoiceList& list : store.lists)
        list.modified = false;
    store.regionsModified = false;
}

// loadGeneral runs even when ini is absent, so every [General] field gets its default. Errors from
// fs::exists are ignored: a file that cannot be checked counts as absent.
void LoadSettingsFiles(CSettingsStore& store, const fs::path& ini, const fs::path& sys) {
    loadGeneral(store.settings, ini);

    std::error_code ec;
    // The user file is read first; each list read here is appended to whatever the store already
    // holds.
    if (fs::exists(ini, ec)) {
        for (VL id : {VL::Relation2Own, VL::Relation2Other, VL::Relation2Unit})
            readList(store.list(id).items, ini, valueListSection(id));
        store.regions.LoadFromIni(kRegionSection, ini, "Country", "Province", "City");
        loadFolders(store.persFolders, "PersFolder", ini);
        loadFolders(store.unitFolders, "UnitFolder", ini);
        store.smsFolders.LoadFromIni("SMSFolder", ini);
        for (VL id : {VL::PersCatalog, VL::UnitCatalog, VL::UnitKind, VL::UnitCustomType})
            readList(store.list(id).items, ini, valueListSection(id));
        readList(store.list(VL::FindTextList).items, ini, valueListSection(VL::FindTextList),
                 maxFindTextEntries);
        store.smsKeywordUptTime = readValue(ini, "SMSKeyword", "UptTime");
        store.smsKeywordVer = readValue(ini, "SMSKeyword", "Ver");
        readList(store.list(VL::SMSKeyword).items, ini, valueListSection(VL::SMSKeyword));
        for (VL id : {VL::MsgType, VL::PersMyClass, VL::PersInterest, VL::PersMyClassEx1,
                      VL::PersMyClassEx2, VL::PersMyClassEx3, VL::UnitBuy, VL::UnitSale,
                      VL::UnitMyClass, VL::UnitMyClassEx1, VL::UnitMyClassEx2, VL::UnitMyClassEx3})
            readList(store.list(id).items, ini, valueListSection(id));
    }

    // The system file only fills what the user file left empty, except EducationInstitute, which
    // is always read from it and appended.
    if (fs::exists(sys, ec)) {
        const std::string url = readValue(sys, "URL", "QueryMP");
        if (!url.empty())
            store.phoneLocationUrl = url;
        for (VL id : {VL::Relation2Own, VL::Relation2Other, VL::Relation2Unit})
            readListIfEmpty(store, id, sys);
        // An empty joined first level means no region was loaded, and only then is the system
        // file's tree taken.
        if (store.regions.JoinLevel1(';').empty())
            store.regions.LoadFromIni(kRegionSection, sys, "Country", "Province", "City");
        for (VL id : {VL::PersCatalog, VL::UnitCatalog, VL::UnitKind, VL::UnitCustomType,
                      VL::PersIM, VL::MsgType})
            readListIfEmpty(store, id, sys);
        readList(store.list(VL::EducationInstitute).items, sys,
                 valueListSection(VL::EducationInstitute));
        for (VL id : {VL::UnitBuy, VL::UnitSale})
            readListIfEmpty(store, id, sys);
    }

    if (store.phoneLocationUrl.empty())
        store.phoneLocationUrl = kPhoneLocationDefault;
    // Any list still empty after both files gets its built-in values; lists with no built-in table
    // stay empty.
    for (int i = 0; i < valueListCount; ++i) {
        CChoiceList& list = store.lists[i];
        if (list.items.empty())
            list.items = builtInValues(static_cast<VL>(i));
    }
    if (store.regions.JoinLevel1(';').empty())
        addDefaultRegions(store.regions);
    addDefaultFolders(store.persFolders, {"同学", "朋友", "同事", "校友", "客户", "认识", "知道"});
    addDefaultFolders(store.unitFolders, {"客户", "娱乐", "竞争", "合作", "了解"});
}

SettingsSaveResult SaveSettingsFile(CSettingsStore& store, const fs::path& ini) {
    // A failed save writes nothing: what it would have written stays marked,
    // so the next save tries again.
    std::array<bool, valueListCount> listFlags{};
    // Snapshot of every modified flag before writing, since the writes below clear them.
    for (int i = 0; i < valueListCount; ++i)
        listFlags[i] = store.lists[i].modified;
    const bool regionsFlag = store.regionsModified;
    const bool folderFlags[] = {store.persFoldersModified, store.unitFoldersModified,
                                store.smsFoldersModified};

    // One replacement of the file for the whole save, not one per key.
    profile::Batch batch(ini);
    // [General] is written in full on every save, modified or not.
    bool ok = saveGeneral(store.settings, ini);
    for (VL id : {VL::Relation2Own, VL::Relation2Other, VL::Relation2Unit})
        ok = writeListIfModified(store, id, ini) && ok;
    // Regions are written only when modified; the flag is cleared first and restored below on
    // failure.
    if (store.regionsModified) {
        store.regionsModified = false;
        ok = store.regions.SaveToIni(kRegionSection, ini, "Country", "Province", "City") && ok;
    }
    // All three folder sections are written on every save.
    ok =
        writeFolderSections(store, ini, PersFolderSection | UnitFolderSection | SmsFolderSection) &&
        ok;
    for (VL id : {VL::PersCatalog, VL::UnitCatalog, VL::UnitKind, VL::UnitCustomType})
        ok = writeListIfModified(store, id, ini) && ok;
    // FindTextList has no modified check: it is rewritten whenever it holds items, and an empty
    // list leaves its section in the file untouched.
    if (!store.list(VL::FindTextList).items.empty())
        ok = writeList(store.list(VL::FindTextList).items, ini,
                       valueListSection(VL::FindTextList)) &&
             ok;
    for (VL id : {VL::MsgType, VL::PersMyClass, VL::PersInterest, VL::PersMyClassEx1,
                  VL::PersMyClassEx2, VL::PersMyClassEx3, VL::UnitBuy, VL::UnitSale,
                  VL::UnitMyClass, VL::UnitMyClassEx1, VL::UnitMyClassEx2, VL::UnitMyClassEx3})
        ok = writeListIfModified(store, id, ini) && ok;
    // The SMS keyword version, update time and list are written on every save, modified or not.
    ok = writeIniString(ini, "SMSKeyword", "Ver", store.smsKeywordVer) && ok;
    ok = writeIniString(ini, "SMSKeyword", "UptTime", store.smsKeywordUptTime) && ok;
    ok = writeList(store.list(VL::SMSKeyword).items, ini, valueListSection(VL::SMSKeyword)) && ok;
    // Inside the batch a write fails only for a name no key can carry; the
    // file is written all the same, and telling that as a disk failure would
    // ask to write it again for good.
    if (batch.commit())
        return {};

    // The commit failed: each flag goes back to its snapshot, so the next save writes those
    // sections again.
    for (int i = 0; i < valueListCount; ++i)
        store.lists[i].modified = listFlags[i];
    store.regionsModified = regionsFlag;
    store.persFoldersModified = folderFlags[0];
    store.unitFoldersModified = folderFlags[1];
    store.smsFoldersModified = folderFlags[2];
    return failedSave(batch);
}

SettingsSaveResult SaveFolderSections(CSettingsStore& store, const fs::path& ini,
                                      unsigned sections) {
    // Only the folder flags are kept, because writeFolderSections touches no other flag.
    const bool folderFlags[] = {store.persFoldersModified, store.unitFoldersModified,
                                store.smsFoldersModified};
    profile::Batch batch(ini);
    // As for the whole save: only the file's own write can fail it.
    writeFolderSections(store, ini, sections);
    if (batch.commit())
        return {};
    // On failure all three folder flags return to their values before the call; flags of sections
    // outside the set were not changed, so restoring them changes nothing.
    store.persFoldersModified = folderFlags[0];
    store.unitFoldersModified = folderFlags[1];
    store.smsFoldersModified = folderFlags[2];
    return failedSave(batch);
}
