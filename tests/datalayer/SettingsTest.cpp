// Settings and defaults: the [General] rules, where each value list comes
// from, the default region tree and folders, and what the save writes.
#include "data/SettingsStore.h"
#include "platform/AtomicFile.h"
#include "platform/PrivateProfile.h"
#include "tests/support/Deadline.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty temporary folder for the user INI and the SYS file; load reads both
// into a store the same way start-up does.
class SettingsTest : public ::testing::Test {
protected:
    fs::path ini() const { return m_dir / "Velmoran.INI"; }
    fs::path sys() const { return m_dir / "Velmoran.SYS"; }

    // Writes a file from GBK lines as a user's editor would leave it.
    static void writeFile(const fs::path& path, std::initializer_list<std::string> lines) {
        // Binary mode writes the "\r\n" endings exactly as given on every platform.
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines)
            out << line << "\r\n";
    }

    void load(CSettingsStore& store) const { LoadSettingsFiles(store, ini(), sys()); }

    TempDir m_dir;
};

using Items = std::vector<std::string>;

} // namespace

TEST_F(SettingsTest, WithoutFilesEveryListHoldsItsBuiltInTable) {
    CSettingsStore store;
    load(store);
    const struct {
        VL id;
        size_t size;
        const char* first;
    } lists[] = {
        {VL::Relation2Own, 7, "同学"},
        {VL::Relation2Other, 7, "同学"},
        {VL::Relation2Unit, 3, "熟悉"},
        {VL::PersCatalog, 4, "商人"},
        {VL::UnitCatalog, 4, "安全"},
        {VL::UnitKind, 5, "政府机关"},
        {VL::UnitCustomType, 5, "竞争对手"},
        {VL::MsgType, 14, "邮件"},
        {VL::PersMyClass, 6, "专家"},
        {VL::PersInterest, 28, "美食"},
        {VL::PersMyClassEx1, 6, "专家"},
        {VL::PersMyClassEx3, 6, "专家"},
        {VL::UnitBuy, 4, "芯片"},
        {VL::UnitSale, 5, "计算机"},
        {VL::UnitMyClass, 6, "产品"},
        {VL::UnitMyClassEx2, 6, "产品"},
        {VL::PersIM, 5, "QQ"},
        {VL::FindTextList, 0, nullptr},
        {VL::SMSKeyword, 0, nullptr},
        {VL::EducationInstitute, 0, nullptr},
    };
    // Each row gives a list's built-in size and first entry. Lists with no built-in table start
    // empty, so for them only the size is checked.
    for (const auto& l : lists) {
        SCOPED_TRACE(valueListSection(l.id));
        const Items& items = store.list(l.id).items;
        ASSERT_EQ(items.size(), l.size);
        if (l.first) {
            EXPECT_EQ(items.front(), l.first);
        }
    }
    EXPECT_EQ(store.list(VL::MsgType).items.back(), "其它");
    EXPECT_EQ(store.list(VL::PersInterest).items.back(), "运动");

    // The default region tree holds seven countries and 34 level-2 entries under 中国. Level-3 lists
    // exist only where the table has them: none for 北京市, four for 海南省. Other countries have no
    // level-2 list at all.
    EXPECT_EQ(store.regions.JoinLevel1(';'), "中国;美国;韩国;日本;英国;法国;德国");
    const auto* provinces = store.regions.GetLevel2List("中国");
    ASSERT_TRUE(provinces);
    ASSERT_EQ(provinces->size(), 34u);
    EXPECT_EQ(provinces->front(), "北京市");
    EXPECT_EQ((*provinces)[4], "山东省");
    EXPECT_EQ(provinces->back(), "澳门区");
    EXPECT_EQ(store.regions.GetLevel3List("中国", "北京市"), nullptr);
    const auto* cities = store.regions.GetLevel3List("中国", "海南省");
    ASSERT_TRUE(cities);
    EXPECT_EQ(*cities, (Items{"海口", "三亚", "通什", "文昌"}));
    EXPECT_EQ(store.regions.GetLevel2List("美国"), nullptr);

    // The personal and unit folders start with their built-in paths, and the SMS folders start
    // empty.
    EXPECT_EQ(store.persFolders.GetPaths(),
              (Items{"同学", "朋友", "同事", "校友", "客户", "认识", "知道"}));
    EXPECT_EQ(store.unitFolders.GetPaths(), (Items{"客户", "娱乐", "竞争", "合作", "了解"}));
    EXPECT_EQ(store.smsFolders.GetCount(), 0);
    // The default phone-location address keeps its [%1] placeholder.
    EXPECT_NE(store.phoneLocationUrl.find("[%1]"), std::string::npos);
}

TEST_F(SettingsTest, GeneralValuesGetDefaultsAndRangeRules) {
    // Each value tests one rule. A width of 150 fails the rule for both list views, which then
    // take 325 and 380. For the menu widths, 50 fails and becomes 100, while 120 passes. The other
    // numbers that are out of range also fall back to their defaults.
    writeFile(ini(), {"[General]",
                      "PersListViewWidth=150",
                      "UnitListViewWidth=150",
                      "PersLeftMenuViewWidth=50",
                      "UnitLeftMenuViewWidth=120",
                      "OperateOnClose=7",
                      "Interval4AutoSave=0",
                      "Interval4CardStatusNew2Old=-2",
                      "PersCard_FieldType=10",
                      "UnitCard_FieldType=161",
                      "IfAutoStart=5",
                      "IfPromptOnExit=0",
                      "MySMSSignatureType=-1",
                      "MainFrameLeftX=-5",
                      "MainFrameSizeCX=800",
                      "UIFaceType=2",
                      "LoginName=  zhang san  ",
                      "PersMyClass1=",
                      "PersMyClass2=  重要  ",
                      "MySMSSignatureDefined= 老王 "});
    CSettingsStore store;
    load(store);
    const CAppSettings& s = store.settings;
    const struct {
        const char* name;
        int actual;
        int expected;
    } numbers[] = {
        {"PersListViewWidth", s.PersListViewWidth, 325},
        {"UnitListViewWidth", s.UnitListViewWidth, 380},
        {"PersLeftMenuViewWidth", s.PersLeftMenuViewWidth, 100},
        {"UnitLeftMenuViewWidth", s.UnitLeftMenuViewWidth, 120},
        {"OperateOnClose", s.OperateOnClose, 0},
        {"Interval4AutoSave", s.Interval4AutoSave, 15},
        {"Interval4CardStatusNew2Old", s.Interval4CardStatusNew2Old, 3},
        {"PersCard_FieldType", s.PersCard_FieldType, 1},
        {"UnitCard_FieldType (not a company tag)", s.UnitCard_FieldType, 1},
        {"IfAutoStart", s.IfAutoStart, 1},
        {"IfPromptOnExit", s.IfPromptOnExit, 0},
        {"MySMSSignatureType", s.MySMSSignatureType, 1},
        {"MainFrameLeftX", s.MainFrameLeftX, 0},
        {"MainFrameSizeCX", s.MainFrameSizeCX, 800},
        {"UIFaceType", s.UIFaceType, 2},
        {"rememberName", s.rememberName, 1},
        // Missing keys take their defaults.
        {"IfRegisterVMXFileType", s.IfRegisterVMXFileType, 1},
        {"From4CardColumnInfo", s.From4CardColumnInfo, 0},
        {"PersCard_SortType", s.PersCard_SortType, 1},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(n.actual, n.expected) << n.name;
    // String values are trimmed at both ends. An empty class name takes its numbered default,
    // 自定义分类N, and so do the class names that are missing.
    EXPECT_EQ(s.LoginName, "zhang san");
    EXPECT_EQ(s.MySMSSignatureDefined, "老王");
    EXPECT_EQ(s.PersMyClass[0], "自定义分类1");
    EXPECT_EQ(s.PersMyClass[1], "重要");
    EXPECT_EQ(s.PersMyClass[2], "自定义分类3");
    EXPECT_EQ(s.UnitMyClass[2], "自定义分类3");

    // 161 is allowed for the personal card but not for the unit card, and 17 is allowed for the
    // unit card, so each card type checks its own set of values.
    writeFile(ini(), {"[General]", "PersCard_FieldType=161", "UnitCard_FieldType=17"});
    CSettingsStore again;
    load(again);
    EXPECT_EQ(again.settings.PersCard_FieldType, 161);
    EXPECT_EQ(again.settings.UnitCard_FieldType, 17);
}

TEST_F(SettingsTest, ListSectionsReadOnlyWhatIsThereAndCapTheSearchHistory) {
    std::vector<std::string> lines = {"[FindTextList]", "Count=80"};
    for (int i = 1; i <= 80; ++i)
        lines.push_back("Value" + std::to_string(i) + "=key" + std::to_string(i));
    // MsgType skips the blank Value2 and the missing Value3 and trims Value4. UnitKind with
    // Count=0 keeps its built-in table. PersMyClass, with a count of two billion, still finds its
    // single value.
    lines.insert(lines.end(),
                 {"[MsgType]", "Count=5", "Value1=面谈", "Value2=  ", "Value4= 短信 ", "[UnitKind]",
                  "Count=0", "Value1=ignored", "[PersMyClass]", "Count=2000000000", "Value1=only",
                  "[PersInterest]", "Count=5", "Value1=读书", "Value5=旅行"});
    {
        std::ofstream out(ini(), std::ios::binary);
        for (const auto& l : lines)
            out << l << "\r\n";
    }
    CSettingsStore store;
    // The time limit goes through scaledLimit, so slow test machines get a proportionally longer
    // limit.
    const auto start = std::chrono::steady_clock::now();
    load(store);
    EXPECT_LT(std::chrono::steady_clock::now() - start, scaledLimit(std::chrono::seconds(5)))
        << "a damaged count must not hold start-up";
    const Items& history = store.list(VL::FindTextList).items;
    // The search history keeps only its first 50 entries, key1 to key50, of the 80 that are
    // announced and present.
    ASSERT_EQ(history.size(), 50u);
    EXPECT_EQ(history.front(), "key1");
    EXPECT_EQ(history.back(), "key50");
    EXPECT_EQ(store.list(VL::MsgType).items, (Items{"面谈", "短信"}));
    EXPECT_EQ(store.list(VL::UnitKind).items, builtInValues(VL::UnitKind));
    EXPECT_EQ(store.list(VL::PersMyClass).items, (Items{"only"}));
    EXPECT_EQ(store.list(VL::PersInterest).items, (Items{"读书", "旅行"}))
        << "keys missing below the count are skipped, not the ones after them";
}

TEST_F(SettingsTest, AnAutoSaveIntervalIsBoundedToADayWhenRead) {
    // Minutes times 60,000 milliseconds overflowed the timer's int: 40000
    // stopped the auto-save, 71583 rewrote the store every 13 seconds.
    const struct {
        const char* stored;
        int loaded;
    } cases[] = {{"40000", 1440}, {"71583", 1440}, {"2147483647", 1440},
                 {"1441", 1440},  {"1440", 1440},  {"1", 1},
                 {"0", 15},       {"-5", 15}};
    // 1440 minutes is one day: 1440 × 60,000 = 86,400,000 ms, which fits an int. Anything above
    // 1440 is cut to 1440, and zero or a negative value takes the default of 15.
    for (const auto& c : cases) {
        writeFile(ini(), {"[General]", std::string("Interval4AutoSave=") + c.stored});
        CSettingsStore store;
        load(store);
        EXPECT_EQ(store.settings.Interval4AutoSave, c.loaded) << c.stored;
    }
}

TEST_F(SettingsTest, AnAnnouncedCountOfABillionReadsOnlyTheKeysThere) {
    // Three lines once held start-up for most of an hour: the reader walked
    // every index up to the highest key.
    writeFile(ini(), {"[PersCatalog]", "Count=999999999", "Value999999999=z", "[UnitCatalog]",
                      "Count=2147483647", "Value2147483647=y", "Value7=x"});
    CSettingsStore store;
    {
        // The load runs inside a Deadline of 20 and has to finish by reading only the keys that
        // are actually present.
        Deadline deadline(20);
        load(store);
    }
    // Values are ordered by their index, not by their place in the file: Value7 comes before
    // Value2147483647.
    EXPECT_EQ(store.list(VL::PersCatalog).items, (Items{"z"}));
    EXPECT_EQ(store.list(VL::UnitCatalog).items, (Items{"x", "y"}));
}

TEST_F(SettingsTest, EachListComesFromItsOwnSources) {
    writeFile(ini(), {"[Relation2Own]", "Count=1", "Value1=老乡", "[PersIM]", "Count=1",
                      "Value1=FromIni", "[EducationInstitute]", "Count=1", "Value1=FromIni"});
    writeFile(sys(), {"[URL]",
                      "QueryMP= http://example.org/q?m=[%1] ",
                      "[Relation2Own]",
                      "Count=1",
                      "Value1=SysOwn",
                      "[Relation2Other]",
                      "Count=1",
                      "Value1=SysOther",
                      "[PersIM]",
                      "Count=2",
                      "Value1=ICQ",
                      "Value2=Skype",
                      "[PersMyClass]",
                      "Count=1",
                      "Value1=SysNever",
                      "[EducationInstitute]",
                      "Count=2",
                      "Value1=北京大学",
                      "Value2=清华大学",
                      "[Country_Province_City]",
                      "CountryCount=1",
                      "CountryValue1=中国",
                      "ProvinceCount.中国=1",
                      "ProvinceValue1.中国=江苏省"});
    CSettingsStore store;
    load(store);
    // Relation2Own takes the INI over SYS. Relation2Other, which has nothing in the INI, takes
    // SYS.
    EXPECT_EQ(store.list(VL::Relation2Own).items, (Items{"老乡"}));
    EXPECT_EQ(store.list(VL::Relation2Other).items, (Items{"SysOther"}));
    // PersIM and EducationInstitute are read from SYS only, and their INI values are ignored.
    // PersMyClass ignores SYS and keeps its built-in table.
    EXPECT_EQ(store.list(VL::PersIM).items, (Items{"ICQ", "Skype"}));
    EXPECT_EQ(store.list(VL::PersMyClass).items, builtInValues(VL::PersMyClass));
    EXPECT_EQ(store.list(VL::EducationInstitute).items, (Items{"北京大学", "清华大学"}));
    // The [URL] QueryMP value is trimmed, and a region tree in SYS replaces the built-in one
    // completely.
    EXPECT_EQ(store.phoneLocationUrl, "http://example.org/q?m=[%1]");
    EXPECT_EQ(store.regions.JoinLevel1(';'), "中国");
    ASSERT_TRUE(store.regions.GetLevel2List("中国"));
    EXPECT_EQ(*store.regions.GetLevel2List("中国"), (Items{"江苏省"}));

    // The schools and IM types are never written back.
    store.list(VL::PersIM).modified = true;
    store.list(VL::EducationInstitute).modified = true;
    SaveSettingsFile(store, ini());
    EXPECT_EQ(profile::getString(ini(), "EducationInstitute", "Value1", ""), "FromIni");
    EXPECT_EQ(profile::getString(ini(), "PersIM", "Value1", ""), "FromIni");
}

TEST_F(SettingsTest, SaveWritesGeneralInOrderAndOnlyModifiedLists) {
    CSettingsStore store;
    load(store);
    store.settings.LoginName = "wang";
    store.settings.Interval4AutoSave = 30;
    store.list(VL::MsgType).items = {"面谈"};
    store.list(VL::MsgType).modified = true;
    store.list(VL::UnitSale).items = {"不写"}; // not modified
    store.list(VL::SMSKeyword).items = {"敏感"};
    store.smsKeywordVer = "3";
    store.smsKeywordUptTime = "2011032512";
    store.persFolders.Add("客户.北京");
    // Three kinds of change: MsgType is changed and flagged, UnitSale is changed but not flagged,
    // and the keyword list is filled without any flag.
    SaveSettingsFile(store, ini());

    const auto keys = profile::keyNames(ini(), "General");
    ASSERT_GE(keys.size(), 36u);
    // [General] starts with these six keys and ends with UnitMyClass3, with at least 36 keys in
    // all.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 6),
              (Items{"OperateOnClose", "IfAutoStart", "IfPromptOnExit", "UIFaceType", "LoginName",
                     "Interval4CardStatusNew2Old"}));
    EXPECT_EQ(keys.back(), "UnitMyClass3");
    // A list that was written has its modified flag cleared. UnitSale, changed but not flagged,
    // leaves no keys, and neither does the untouched Relation2Own. The keyword list is written
    // with Ver and UptTime ahead of Count, even without a flag.
    EXPECT_FALSE(store.list(VL::MsgType).modified);
    EXPECT_TRUE(profile::keyNames(ini(), "UnitSale").empty());
    EXPECT_TRUE(profile::keyNames(ini(), "Relation2Own").empty());
    EXPECT_EQ(profile::keyNames(ini(), "SMSKeyword"), (Items{"Ver", "UptTime", "Count", "Value1"}));

    CSettingsStore next;
    load(next);
    EXPECT_EQ(next.settings.LoginName, "wang");
    EXPECT_EQ(next.settings.Interval4AutoSave, 30);
    EXPECT_EQ(next.list(VL::MsgType).items, (Items{"面谈"}));
    // UnitSale falls back to its built-in table because its change was never written.
    EXPECT_EQ(next.list(VL::UnitSale).items, builtInValues(VL::UnitSale));
    EXPECT_EQ(next.list(VL::SMSKeyword).items, (Items{"敏感"}));
    EXPECT_EQ(next.smsKeywordVer, "3");
    EXPECT_EQ(next.smsKeywordUptTime, "2011032512");
    // The folder path that was added is written by the full save even though persFoldersModified
    // was not set.
    EXPECT_EQ(next.persFolders.GetPaths().back(), "客户.北京");
}

TEST_F(SettingsTest, ShorterListsLeaveOldKeysThatTheNextLoadIgnores) {
    writeFile(ini(), {"[PersInterest]", "Count=5", "Value1=a", "Value2=b", "Value3=c", "Value4=d",
                      "Value5=e"});
    CSettingsStore store;
    load(store);
    store.list(VL::PersInterest).items = {"x", "y"};
    store.list(VL::PersInterest).modified = true;
    // A list emptied by the user comes back with its defaults.
    store.list(VL::UnitKind).items.clear();
    store.list(VL::UnitKind).modified = true;
    SaveSettingsFile(store, ini());
    // Saving two items rewrites Count but leaves Value3 to Value5 in the file; the next load stops
    // at Count=2 and ignores them.
    EXPECT_EQ(profile::getString(ini(), "PersInterest", "Value5", ""), "e");
    // An emptied list is written as Count=0, which the load reads as "use the built-in table".
    EXPECT_EQ(profile::getString(ini(), "UnitKind", "Count", ""), "0");

    CSettingsStore next;
    load(next);
    EXPECT_EQ(next.list(VL::PersInterest).items, (Items{"x", "y"}));
    EXPECT_EQ(next.list(VL::UnitKind).items, builtInValues(VL::UnitKind));
}

// The keyword list is every word it holds, however many: a save and the next
// start keep them all, in their order, also in a file where other sections
// follow [SMSKeyword].
TEST_F(SettingsTest, EveryKeywordOfALongListIsSavedAndLoadedAgain) {
    writeFile(ini(),
              {"[SMSKeyword]", "Count=1", "Value1=old", "[PersInterest]", "Count=1", "Value1=a"});
    CSettingsStore store;
    load(store);
    Items words;
    // The 12000 words alternate between Chinese and ASCII. The save writes every one of them
    // without a modified flag, and the [PersInterest] section that follows [SMSKeyword] survives.
    for (int i = 1; i <= 12000; ++i)
        words.push_back(i % 2 ? "词" + std::to_string(i) : "w" + std::to_string(i));
    store.list(VL::SMSKeyword).items = words;
    ASSERT_TRUE(SaveSettingsFile(store, ini()).ok());
    EXPECT_EQ(profile::getString(ini(), "SMSKeyword", "Count", ""), "12000");

    CSettingsStore next;
    load(next);
    EXPECT_EQ(next.list(VL::SMSKeyword).items, words);
    EXPECT_EQ(next.list(VL::PersInterest).items, (Items{"a"}));
}

// The search history is written only when it holds an entry: an empty one
// leaves the history in the file as it was.
TEST_F(SettingsTest, SearchHistoryIsWrittenOnlyWhenNotEmpty) {
    writeFile(ini(), {"[FindTextList]", "Count=2", "Value1=张三", "Value2=李四"});
    CSettingsStore store;
    load(store);
    ASSERT_EQ(store.list(VL::FindTextList).items.size(), 2u);
    store.list(VL::FindTextList).items = {"王五"};
    SaveSettingsFile(store, ini());
    CSettingsStore next;
    load(next);
    EXPECT_EQ(next.list(VL::FindTextList).items, (Items{"王五"}));
    // The save skips an emptied history, so the file keeps 王五 and the next load finds it again.
    next.list(VL::FindTextList).items.clear();
    SaveSettingsFile(next, ini());
    CSettingsStore last;
    load(last);
    EXPECT_EQ(last.list(VL::FindTextList).items, (Items{"王五"}));
}

TEST_F(SettingsTest, OldThreeLevelFolderSectionsAreStillRead) {
    // The older layout lists the roots under RootCount and each root's children under
    // ParentCount.<root>. The child 北京 under 客户 reads as the path 客户.北京, and the empty second
    // child is dropped. [UnitFolder] uses the flat Count and Value form and is read as it stands.
    writeFile(ini(), {"[PersFolder]", "RootCount=1", "RootValue1=客户", "ParentCount.客户=2",
                      "ParentValue1.客户=北京", "ParentValue2.客户=", "[UnitFolder]", "Count=1",
                      "Value1=伙伴"});
    CSettingsStore store;
    load(store);
    EXPECT_EQ(store.persFolders.GetPaths(), (Items{"客户.北京"}));
    EXPECT_EQ(store.unitFolders.GetPaths(), (Items{"伙伴"}));
}

TEST_F(SettingsTest, ResetPutsSwitchesAndFlagsIntoTheirStartForm) {
    CSettingsStore store;
    store.settings.windowState = 1;
    store.settings.exitRequest = 2;
    store.settings.OperateOnClose = 2;
    store.list(VL::MsgType).modified = true;
    store.regionsModified = true;
    // The reset sets the window state to 2 and clears the exit request, the close action and both
    // of the modified flags set here. The detail panes sum to 2, the navigation panes to 3,
    // smsNotice becomes 1 and the start time is set.
    ResetSettingsState(store);
    EXPECT_EQ(store.settings.windowState, 2);
    EXPECT_EQ(store.settings.exitRequest, 0);
    EXPECT_EQ(store.settings.OperateOnClose, 0);
    EXPECT_EQ(store.settings.persDetailPane + store.settings.unitDetailPane, 2);
    EXPECT_EQ(store.settings.persNavPane + store.settings.unitNavPane + store.settings.smsNavPane,
              3);
    EXPECT_EQ(store.settings.smsNotice, 1);
    EXPECT_FALSE(store.list(VL::MsgType).modified);
    EXPECT_FALSE(store.regionsModified);
    EXPECT_NE(store.settings.startTime, 0);
}

// A file whose lines end in a lone CR is read line by line, and a save
// keeps the user's values where the next load finds them. A NUL ends a
// value for the tree and for the save alike.
TEST_F(SettingsTest, AFileOfCrOnlyLinesIsReadAndItsValuesSurviveASave) {
    using namespace std::string_literals;
    // Every line ends in a lone CR, and Value2 holds x, a NUL and y. The value stops at the NUL,
    // so the folder read is x.
    std::ofstream(ini(), std::ios::binary)
        << "[General]\rIfPromptOnExit=0\rLoginName=zhang\r[PersFolder]\rCount=2\r"
           "Value1=客户.北京\rValue2=x\0y\r"s;
    // The second pass reads the file that the first pass saved, so the save has to leave General
    // and PersFolder as single sections that the reader can find again.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        CSettingsStore store;
        load(store);
        EXPECT_EQ(store.settings.LoginName, "zhang");
        EXPECT_EQ(store.settings.IfPromptOnExit, 0);
        const Items folders = store.persFolders.GetPaths();
        EXPECT_NE(std::find(folders.begin(), folders.end(), "客户.北京"), folders.end());
        EXPECT_NE(std::find(folders.begin(), folders.end(), "x"), folders.end());
        store.persFoldersModified = true;
        ASSERT_TRUE(SaveSettingsFile(store, ini()).ok());
        const std::vector<std::string> sections = profile::sectionNames(ini());
        EXPECT_EQ(std::count(sections.begin(), sections.end(), "General"), 1);
        EXPECT_EQ(std::count(sections.begin(), sections.end(), "PersFolder"), 1);
    }
}

// A folder command writes its own folder section: every other section,
// options changed in memory but not saved included, stays as it is on disk,
// and the next start (after a kill) reads the new folders beside the old
// options.
TEST_F(SettingsTest, FolderSectionsAreWrittenAloneAndOtherSectionsStayAsOnDisk) {
    struct Case {
        unsigned sections;
        std::vector<std::string> written;
    };
    // Each case writes one folder section, or both card folder sections, through
    // SaveFolderSections, chosen by the bits in sections.
    const Case cases[] = {
        {PersFolderSection, {"PersFolder"}},
        {UnitFolderSection, {"UnitFolder"}},
        {SmsFolderSection, {"SMSFolder"}},
        {CardFolderSections, {"PersFolder", "UnitFolder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.front());
        // Each case starts from a fresh file written by a full save with one SMS folder; its
        // sections and their entries form the picture taken before the change.
        fs::remove(ini());
        CSettingsStore store;
        load(store);
        store.smsFolders.Add("旧短信");
        ASSERT_TRUE(SaveSettingsFile(store, ini()).ok());
        std::vector<std::vector<profile::Entry>> before;
        const std::vector<std::string> sections = profile::sectionNames(ini());
        for (const std::string& section : sections)
            before.push_back(profile::sectionEntries(ini(), section));

        // Options changed in the dialogs and kept in memory.
        store.settings.PersMyClass[0] = "老客户";
        store.settings.Interval4AutoSave = 30;
        store.list(VL::MsgType).items = {"面谈"};
        store.list(VL::MsgType).modified = true;
        store.regions.AddLevel1("火星");
        store.regionsModified = true;
        store.persFolders.Add("新个人");
        store.unitFolders.Add("新单位");
        store.smsFolders.Add("新短信");
        store.persFoldersInStore.Add("旧个人");
        ASSERT_TRUE(SaveFolderSections(store, ini(), c.sections).ok());

        // The section list is unchanged, and only the chosen sections differ from that earlier
        // picture.
        EXPECT_EQ(profile::sectionNames(ini()), sections);
        for (size_t i = 0; i < sections.size(); ++i) {
            const bool written =
                std::find(c.written.begin(), c.written.end(), sections[i]) != c.written.end();
            const std::vector<profile::Entry> now = profile::sectionEntries(ini(), sections[i]);
            const bool same = now.size() == before[i].size() &&
                              std::equal(now.begin(), now.end(), before[i].begin(),
                                         [](const profile::Entry& a, const profile::Entry& b) {
                                             return a.key == b.key && a.value == b.value;
                                         });
            EXPECT_EQ(same, !written) << sections[i];
        }
        // The list and region flags stay set, because a folder save does not write those sections.
        EXPECT_TRUE(store.list(VL::MsgType).modified);
        EXPECT_TRUE(store.regionsModified);

        // The next start, with no exit between.
        CSettingsStore next;
        load(next);
        // Options that were changed only in memory never reached the disk, so the next load sees
        // their defaults.
        EXPECT_EQ(next.settings.PersMyClass[0], "自定义分类1");
        EXPECT_EQ(next.settings.Interval4AutoSave, 15);
        EXPECT_EQ(next.list(VL::MsgType).items, builtInValues(VL::MsgType));
        EXPECT_EQ(next.regions.JoinLevel1(';').find("火星"), std::string::npos);
        const auto has = [](const CFolderPathList& list, const char* path) {
            const std::vector<std::string> paths = list.GetPaths();
            return std::find(paths.begin(), paths.end(), path) != paths.end();
        };
        EXPECT_EQ(has(next.persFolders, "新个人"), bool(c.sections & PersFolderSection));
        // Paths in persFoldersInStore are written together with persFolders, so both show up
        // exactly when PersFolder was chosen.
        EXPECT_EQ(has(next.persFolders, "旧个人"), bool(c.sections & PersFolderSection));
        EXPECT_EQ(has(next.unitFolders, "新单位"), bool(c.sections & UnitFolderSection));
        EXPECT_EQ(has(next.smsFolders, "新短信"), bool(c.sections & SmsFolderSection));
        // 旧短信, from the first full save, is still there in every case.
        EXPECT_TRUE(has(next.smsFolders, "旧短信"));
    }
}

TEST_F(SettingsTest, FailedSaveLeavesTheFileAndKeepsTheChangesForTheNextSave) {
    CSettingsStore store;
    load(store);
    store.settings.PersMyClass[0] = "旧名";
    store.list(VL::MsgType).items = {"面谈"};
    store.list(VL::MsgType).modified = true;
    // This first full save fixes the bytes of the file, which the failing save must then leave as
    // they are.
    ASSERT_TRUE(SaveSettingsFile(store, ini()).ok());
    std::ifstream before(ini(), std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(before)), {});

    store.settings.PersMyClass[0] = "客户分类";
    store.list(VL::UnitSale).items = {"软件"};
    store.list(VL::UnitSale).modified = true;
    store.regions.AddLevel1("火星");
    store.regionsModified = true;
    {
        // The disk is full: the replacement of the file fails part-way.
        AtomicFileFailAfter full(100);
        // While AtomicFileFailAfter(100) is in scope the replacement fails. The report gives
        // WriteFailed, its number -1410 and the errno ENOSPC.
        const SettingsSaveResult report = SaveSettingsFile(store, ini());
        EXPECT_EQ(report.code, SettingsCode::WriteFailed);
        EXPECT_EQ(report.number(), -1410);
        EXPECT_EQ(report.error, ENOSPC);
    }
    std::ifstream after(ini(), std::ios::binary);
    // The file is byte for byte as before, and the modified flags stay set, so the next save
    // writes the same changes.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), old);
    EXPECT_TRUE(store.list(VL::UnitSale).modified);
    EXPECT_TRUE(store.regionsModified);

    ASSERT_TRUE(SaveSettingsFile(store, ini()).ok());
    CSettingsStore next;
    load(next);
    EXPECT_EQ(next.settings.PersMyClass[0], "客户分类");
    EXPECT_EQ(next.list(VL::UnitSale).items, (Items{"软件"}));
    EXPECT_EQ(next.regions.JoinLevel1(';').find("火星") != std::string::npos, true);
}

TEST_F(SettingsTest, UnreadableSettingsFileIsAFailedSaveNotASilentOne) {
    writeFile(ini(), {"[General]", "LoginName=wang"});
    // Root can read the file even without permissions, so the save would not fail and the check
    // would mean nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    fs::permissions(ini(), fs::perms::none);
    CSettingsStore store;
    // A save onto a file it cannot read returns WriteFailed with EACCES instead of reporting
    // success.
    const SettingsSaveResult report = SaveSettingsFile(store, ini());
    EXPECT_EQ(report.code, SettingsCode::WriteFailed);
    EXPECT_EQ(report.error, EACCES);
    // Read and write rights are restored so the file can be checked; it still holds the value
    // written before.
    fs::permissions(ini(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(profile::getString(ini(), "General", "LoginName", ""), "wang");
}

// Names wrapped in quotes come back as typed after a restart: a read takes
// one pair of enclosing quotes off, so the file holds one pair more. A name
// whose keys the file cannot carry ("=" in a key) is kept from the dialogs;
// one that reaches a save all the same fails no save, since the file was
// written: the save is not asked for again and again.
TEST_F(SettingsTest, QuotedNamesComeBackAsTypedAndAnUnwritableKeyFailsNoSave) {
    CSettingsStore store;
    load(store);
    store.regions.RemoveAll();
    // The country, province and city names carry double or single quotes, a dot or an = sign.
    for (const char* country : {"\"VIP\"", "'a.b'", "a=b"}) {
        store.regions.AddLevel1(country);
        store.regions.AddLevel2(country, "\"省\"");
        store.regions.AddLevel3(country, "\"省\"", "'市'");
    }
    store.regionsModified = true;
    store.smsFolders.RemoveAll();
    store.smsFolders.Add("\"VIP\"");
    store.smsFoldersModified = true;
    store.persFolders.RemoveAll();
    store.persFolders.Add("'a.b'");
    store.persFolders.Add("\"VIP\".\"x\"");
    store.persFoldersModified = true;
    const SettingsSaveResult saved = SaveSettingsFile(store, ini());
    // The save reports ok and clears regionsModified even though the a=b country is part of it.
    EXPECT_TRUE(saved.ok()) << saved.error;
    EXPECT_FALSE(store.regionsModified);
    // Read back through profile::getString, the SMS folder value is the name just as it was typed.
    EXPECT_EQ(profile::getString(ini(), "SMSFolder", "Value1", ""), "\"VIP\"");

    CSettingsStore next;
    load(next);
    EXPECT_EQ(next.smsFolders.GetPaths(), Items{"\"VIP\""});
    EXPECT_EQ(next.persFolders.GetPaths(), (Items{"'a.b'", "\"VIP\".\"x\""}));
    // a=b comes back in the country list, but only the provinces and cities of the two quoted
    // countries are checked.
    const auto& countries = next.regions.GetLevel1List();
    EXPECT_EQ(Items(countries.begin(), countries.end()), (Items{"\"VIP\"", "'a.b'", "a=b"}));
    for (const char* country : {"\"VIP\"", "'a.b'"}) {
        SCOPED_TRACE(country);
        const auto* provinces = next.regions.GetLevel2List(country);
        ASSERT_NE(provinces, nullptr);
        EXPECT_EQ(Items(provinces->begin(), provinces->end()), Items{"\"省\""});
        const auto* cities = next.regions.GetLevel3List(country, "\"省\"");
        ASSERT_NE(cities, nullptr);
        EXPECT_EQ(Items(cities->begin(), cities->end()), Items{"'市'"});
    }
}
