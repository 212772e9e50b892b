#pragma once
// The search commands of the View menu (quick locate, quick search, advanced
// search) and the relation tools menu (relation circle, birthday reminder,
// colleague, employee, related-card and parent/child searches, duplicate
// search and merge). Every search leaves its cards as the last-search result
// of the page it searched and shows that result.
#include "mainframe/CardCommands.h"

#include <functional>
#include <string>
#include <vector>

class CSearchCommands {
public:
    CSearchCommands(CommandHost& host, CardCommandData data);
    ~CSearchCommands();

    std::vector<Command> commands();

    void OnQuickLocate();
    void OnQuickSearch();
    void OnAdvancedSearch();

    void OnManageRelationCircle();
    void OnBirthdayReminder();
    void OnFindCurrentColleagues();
    void OnFindAllColleagues();
    void OnFindEmployees();
    void OnFindRelatedPersCards();
    void OnFindRelatedUnitCards();
    void OnFindParentChildUnits();

    void OnSearchSameCards();
    void OnMergeCards();

    // The quick search of the SMS page over the SMS folder files, given the
    // keyword; empty until the SMS folders are there.
    std::function<void(const std::string& keyword)> smsQuickSearch;

    // The keyword goes to the top of the search history unless the history
    // holds it already, letter case ignored.
    void addToHistory(const std::string& keyword);

private:
    template <class K>
    friend struct SearchImpl;

    CommandHost& m_host;
    CardCommandData m_data;
};
