/*
 * Keeps a three-level name tree of top names, the names under each top name, and the names under
 * each top and middle pair, and moves it to and from a profile section. Entries are owned through
 * unique pointers, so the index pointers stay valid as the vectors grow. Each index maps a
 * lower-cased key to every entry that lower-cases alike, and lookups then compare names exactly or
 * ignoring case. Level-3 lists sit behind shared pointers, so one list can serve several pairs.
 */
#include "data/ThreeLevelArray.h"

#include "Pallix/src/GbkText.h"
#include "data/ThreeLevelIni.h"
#include "platform/PrivateProfile.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace {

bool sameName(std::string_view a, std::string_view b, bool ignoreCase) {
    return ignoreCase ? gbk::equalsNoCase(a, b) : a == b;
}

bool holds(const C3LArray::StringList& list, std::string_view name, bool ignoreCase) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& item) { return sameName(item, name, ignoreCase); });
}

// Appends only when no item matches under the same case rule. With ignoreCase, "Beijing" after
// "beijing" adds nothing; case-sensitive, both are kept.
void appendUnique(C3LArray::StringList& list, std::string_view name, bool ignoreCase) {
    if (!holds(list, name, ignoreCase)) {
        list.emplace_back(name);
    }
}

// The index key of a pair: lower case, and unambiguous whatever the names hold.
std::string pairKey(std::string_view level1, std::string_view level2) {
    // The length of level1 in front keeps apart pairs whose names would join to the same text:
    // ("ab","c") gives "2:abc" and ("a","bc") gives "1:abc".
    std::string key = std::to_string(level1.size());
    key += ':';
    key += gbk::toLower(level1);
    key += gbk::toLower(level2);
    return key;
}

} // namespace

void C3LArray::RemoveAll() {
    m_level1.clear();
    m_level2.clear();
    m_level3.clear();
    m_level2Index.clear();
    m_level3Index.clear();
}

C3LArray::Level2Entry* C3LArray::findLevel2(std::string_view level1, bool ignoreCase) {
    return const_cast<Level2Entry*>(std::as_const(*this).findLevel2(level1, ignoreCase));
}

const C3LArray::Level2Entry* C3LArray::findLevel2(std::string_view level1, bool ignoreCase) const {
    // The bucket holds every entry whose top name lower-cases alike. A case-sensitive lookup picks
    // the exact one, and a case-insensitive one returns the first in insertion order.
    const auto it = m_level2Index.find(gbk::toLower(level1));
    if (it == m_level2Index.end()) {
        return nullptr;
    }
    for (const Level2Entry* entry : it->second) {
        if (sameName(entry->level1, level1, ignoreCase)) {
            return entry;
        }
    }
    return nullptr;
}

C3LArray::Level3Entry* C3LArray::findLevel3(std::string_view level1, std::string_view level2,
                                            bool ignoreCase) {
    return const_cast<Level3Entry*>(std::as_const(*this).findLevel3(level1, level2, ignoreCase));
}

const C3LArray::Level3Entry* C3LArray::findLevel3(std::string_view level1, std::string_view level2,
                                                  bool ignoreCase) const {
    const auto it = m_level3Index.find(pairKey(level1, level2));
    if (it == m_level3Index.end()) {
        return nullptr;
    }
    for (const Level3Entry* entry : it->second) {
        if (sameName(entry->level1, level1, ignoreCase) &&
            sameName(entry->level2, level2, ignoreCase)) {
            return entry;
        }
    }
    return nullptr;
}

C3LArray::Level2Entry* C3LArray::addLevel2Entry(std::string_view level1) {
    // Callers in this file add an entry only after a find for the same name failed, so no two
    // entries in a bucket share the exact same name.
    Level2Entry* entry =
        m_level2.emplace_back(std::make_unique<Level2Entry>(Level2Entry{std::string(level1), {}}))
            .get();
    m_level2Index[gbk::toLower(level1)].push_back(entry);
    return entry;
}

C3LArray::Level3Entry* C3LArray::addLevel3Entry(std::string_view level1, std::string_view level2) {
    Level3Entry* entry =
        m_level3
            .emplace_back(std::make_unique<Level3Entry>(Level3Entry{
                std::string(level1), std::string(level2), std::make_shared<StringList>()}))
            .get();
    m_level3Index[pairKey(level1, level2)].push_back(entry);
    return entry;
}

void C3LArray::AddLevel1(std::string_view name, int ignoreCase) {
    appendUnique(m_level1, name, ignoreCase != 0);
}

void C3LArray::AddLevel2(std::string_view level1, std::string_view name, int ignoreCase) {
    // A missing top name gets its level-2 entry here, but the name is not added to the level-1
    // list.
    Level2Entry* entry = findLevel2(level1, ignoreCase != 0);
    if (!entry) {
        entry = addLevel2Entry(level1);
    }
    appendUnique(entry->names, name, ignoreCase != 0);
}

void C3LArray::AddLevel3(std::string_view level1, std::string_view level2, std::string_view name,
                         int ignoreCase) {
    Level3Entry* entry = findLevel3(level1, level2, ignoreCase != 0);
    if (!entry) {
        entry = addLevel3Entry(level1, level2);
    }
    // Appends to the list behind the shared pointer, so a list that LoadFromIni shares among pairs
    // gains the name under each of them.
    appendUnique(*entry->names, name, ignoreCase != 0);
}

const C3LArray::StringList* C3LArray::GetLevel2List(std::string_view level1, int ignoreCase) const {
    const Level2Entry* entry = findLevel2(level1, ignoreCase != 0);
    return entry ? &entry->names : nullptr;
}

const C3LArray::StringList* C3LArray::GetLevel3List(std::string_view level1,
                                                    std::string_view level2, int ignoreCase) const {
    const Level3Entry* entry = findLevel3(level1, level2, ignoreCase != 0);
    return entry ? entry->names.get() : nullptr;
}

const C3LArray::StringList* C3LArray::FindLevel1(std::string_view name, int ignoreCase) const {
    return holds(m_level1, name, ignoreCase != 0) ? &m_level1 : nullptr;
}

const C3LArray::StringList* C3LArray::FindLevel2Owner(std::string_view name, int ignoreCase) const {
    // Walks the level-2 entries in the order they were added and returns the first list holding
    // the name. A name under two top names reports the earlier one.
    for (const auto& entry : m_level2) {
        if (holds(entry->names, name, ignoreCase != 0)) {
            return &entry->names;
        }
    }
    return nullptr;
}

std::string C3LArray::JoinLevel1(char separator) const {
    std::string out;
    for (size_t i = 0; i < m_level1.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += m_level1[i];
    }
    return out;
}

int C3LArray::LoadFromIni(std::string_view section, const std::filesystem::path& iniFile,
                          std::string_view prefix1, std::string_view prefix2,
                          std::string_view prefix3) {
    std::vector<threelevel::Branch> tree;
    // A failed read leaves the tree as it was and returns kMissingCount instead of 1.
    if (!threelevel::readTree(iniFile, section, {prefix1, prefix2, prefix3}, tree)) {
        return kMissingCount;
    }
    // A name repeated within its list (ignoring case, as the keys match) adds
    // nothing: listing it again would make every walk over the tree visit its
    // children once per repeat, K^3 items out of 3K keys.
    // The level-3 lists read in this load, by their place in the tree, for
    // the pairs that share them.
    std::map<std::pair<size_t, size_t>, std::shared_ptr<StringList>> readLists;
    for (size_t t = 0; t < tree.size(); ++t) {
        const threelevel::Branch& top = tree[t];
        if (top.repeated) {
            continue;
        }
        // A top name without children is listed but keeps any level-2 entry it already had. One
        // with children gets its level-2 list replaced by this load's.
        m_level1.push_back(top.name);
        if (top.children.empty()) {
            continue;
        }
        StringList level2;
        for (size_t m = 0; m < top.children.size(); ++m) {
            const threelevel::Branch& middle = top.children[m];
            if (middle.repeated) {
                continue;
            }
            level2.push_back(middle.name);
            std::shared_ptr<StringList> level3;
            // leavesAt names another pair by its tree indexes. That pair's list is found only if
            // the pair was read before this one and had leaves, and then both pairs point at the
            // same list object.
            if (middle.leavesAt) {
                const auto it = readLists.find({middle.leavesAt->top, middle.leavesAt->middle});
                if (it == readLists.end()) {
                    continue; // the list it shares is empty
                }
                level3 = it->second;
            } else {
                if (middle.children.empty()) {
                    continue;
                }
                level3 = std::make_shared<StringList>();
                for (const threelevel::Branch& leaf : middle.children) {
                    if (!leaf.repeated) {
                        level3->push_back(leaf.name);
                    }
                }
                readLists.emplace(std::pair{t, m}, level3);
            }
            // The case-sensitive find reuses an entry only for the exact pair, and its old list is
            // replaced, not merged.
            Level3Entry* entry = findLevel3(top.name, middle.name, false);
            if (!entry) {
                entry = addLevel3Entry(top.name, middle.name);
            }
            entry->names = std::move(level3);
        }
        Level2Entry* entry = findLevel2(top.name, false);
        if (!entry) {
            entry = addLevel2Entry(top.name);
        }
        entry->names = std::move(level2);
    }
    return 1;
}

bool C3LArray::SaveToIni(std::string_view section, const std::filesystem::path& iniFile,
                         std::string_view prefix1, std::string_view prefix2,
                         std::string_view prefix3) const {
    profile::Batch batch(iniFile);
    bool ok = true;
    // writeString is called before ok is read, so a failed key does not stop the later writes. ok
    // ends false if any write failed.
    auto write = [&](const std::string& key, std::string_view value) {
        ok = profile::writeString(iniFile, section, key, value) && ok;
    };
    // Keys are numbered from 1 after the count key. For example, tops "A" and "B" give a count of
    // 2 and value keys 1 and 2 under prefix1.
    write(threelevel::countKey(prefix1), std::to_string(m_level1.size()));
    for (size_t i = 0; i < m_level1.size(); ++i) {
        write(threelevel::valueKey(prefix1, static_cast<int>(i + 1)), m_level1[i]);
    }
    // A name listed twice would write the same keys again: with names
    // repeated on each level, K^3 writes for a tree of 3K names.
    std::unordered_set<std::string> doneTops;
    // A list shared by pairs whose names join to one key is written once: it
    // is the same list, and its keys are the same keys.
    std::unordered_set<const StringList*> doneLists;
    for (const std::string& top : m_level1) {
        const Level2Entry* entry = findLevel2(top, false);
        if (!entry || !doneTops.insert(top).second) {
            continue;
        }
        write(threelevel::countKey(prefix2, top), std::to_string(entry->names.size()));
        for (size_t k = 0; k < entry->names.size(); ++k) {
            write(threelevel::valueKey(prefix2, static_cast<int>(k + 1), top), entry->names[k]);
        }
        std::unordered_set<std::string> doneMiddles;
        for (const std::string& middle : entry->names) {
            const Level3Entry* leaves = findLevel3(top, middle, false);
            // A middle is skipped when it has no level-3 entry, was already met under this top, or
            // its list was already written for another pair.
            if (!leaves || !doneMiddles.insert(middle).second ||
                !doneLists.insert(leaves->names.get()).second) {
                continue;
            }
            const StringList& names = *leaves->names;
            write(threelevel::countKey(prefix3, top, middle), std::to_string(names.size()));
            for (size_t m = 0; m < names.size(); ++m) {
                write(threelevel::valueKey(prefix3, static_cast<int>(m + 1), top, middle),
                      names[m]);
            }
        }
    }
    // commit is called first, so it runs even when a write failed. The result is true only when
    // every write and the commit succeeded.
    return batch.commit() && ok;
}
