#pragma once
// A tree of names exactly three levels deep (countries, provinces, cities; or
// the default folder trees), kept in one INI section under three key prefixes:
//   "<p1>Count", "<p1>Value<i>"                      level 1
//   "<p2>Count.<L1>", "<p2>Value<k>.<L1>"            level 2 under L1
//   "<p3>Count.<L1>.<L2>", "<p3>Value<m>.<L1>.<L2>"  level 3 under L1.L2
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class C3LArray {
public:
    using StringList = std::vector<std::string>;

    C3LArray() = default;
    C3LArray(const C3LArray&) = delete;
    C3LArray& operator=(const C3LArray&) = delete;
    virtual ~C3LArray() = default;

    void RemoveAll();

    // Adds the tree stored in the section to what is held; a name the section
    // lists twice in one list is kept once. 1, or kMissingCount when the
    // level-1 count is missing (nothing changes).
    static constexpr int kMissingCount = -444;
    int LoadFromIni(std::string_view section, const std::filesystem::path& iniFile,
                    std::string_view prefix1 = "Top", std::string_view prefix2 = "Mid",
                    std::string_view prefix3 = "Bot");
    // Writes counts and values; keys beyond a count are left in the section.
    // False when the file could not be written.
    bool SaveToIni(std::string_view section, const std::filesystem::path& iniFile,
                   std::string_view prefix1 = "Top", std::string_view prefix2 = "Mid",
                   std::string_view prefix3 = "Bot") const;

    // The add operations never create the parent names on the upper levels.
    void AddLevel1(std::string_view name, int ignoreCase = 1);
    void AddLevel2(std::string_view level1, std::string_view name, int ignoreCase = 1);
    void AddLevel3(std::string_view level1, std::string_view level2, std::string_view name,
                   int ignoreCase = 1);

    const StringList& GetLevel1List() const { return m_level1; }
    // The child list of a name, or nullptr when it has none.
    const StringList* GetLevel2List(std::string_view level1, int ignoreCase = 1) const;
    const StringList* GetLevel3List(std::string_view level1, std::string_view level2,
                                    int ignoreCase = 1) const;
    // The level-1 list when it holds the name, else nullptr.
    const StringList* FindLevel1(std::string_view name, int ignoreCase = 1) const;
    // The first level-2 list, in the order the lists were made, holding the name.
    const StringList* FindLevel2Owner(std::string_view name, int ignoreCase = 1) const;
    std::string JoinLevel1(char separator) const;

private:
    // Child lists keep the order in which they were made, so walks over the
    // tree are repeatable.
    struct Level2Entry {
        std::string level1;
        StringList names;
    };
    // Two pairs whose names join to the same key ("A" with "B.C", "A.B" with
    // "C") read the same stored list; a load lets them share it, as the keys
    // do, so it is held and written once and an addition under either pair
    // is kept by the next save.
    struct Level3Entry {
        std::string level1;
        std::string level2;
        std::shared_ptr<StringList> names;
    };

    Level2Entry* findLevel2(std::string_view level1, bool ignoreCase);
    const Level2Entry* findLevel2(std::string_view level1, bool ignoreCase) const;
    Level3Entry* findLevel3(std::string_view level1, std::string_view level2, bool ignoreCase);
    const Level3Entry* findLevel3(std::string_view level1, std::string_view level2,
                                  bool ignoreCase) const;

    Level2Entry* addLevel2Entry(std::string_view level1);
    Level3Entry* addLevel3Entry(std::string_view level1, std::string_view level2);

    StringList m_level1;
    std::vector<std::unique_ptr<Level2Entry>> m_level2;
    std::vector<std::unique_ptr<Level3Entry>> m_level3;
    // The child lists by their names in lower case, each bucket in the order
    // the lists were made, so a look-up does not walk every list of the tree.
    std::unordered_map<std::string, std::vector<Level2Entry*>> m_level2Index;
    std::unordered_map<std::string, std::vector<Level3Entry*>> m_level3Index;
};
