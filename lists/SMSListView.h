#pragma once
// The list of the SMS page: the messages of the SMS folder shown, one row a
// message, under eleven date tabs. A twin of the card lists, set up from its
// own table; messages of the last three days are bold.
#include "lists/CardListView.h"
#include "lists/RecordSource.h"

#include <ctime>
#include <functional>
#include <memory>

class CSMSList;
class CSMSRecord;

// The SMS collection as the list reads it: every message is a candidate.
class CSMSCollectionSource final : public IRecordSource {
public:
    explicit CSMSCollectionSource(const CSMSList& list) : m_list(list) {}
    int count() const override;
    int numberAt(int index) const override;
    bool shownAt(int) const override { return true; }
    int indexOfNumber(int number) const override;
    // Fields outside the message's eight read as empty.
    std::string_view fieldAt(int index, int field) const override;

private:
    const CSMSList& m_list;
};

class CSMSListView : public CCardListView {
    Q_OBJECT
public:
    explicit CSMSListView(QWidget* parent = nullptr);
    ~CSMSListView() override;

    // The collection shown; it outlives the view.
    void setList(const CSMSList* list);
    // A row at the top for a message already in the collection, whatever the
    // tab; null or unknown: nothing.
    void InsertSMSRow(const CSMSRecord* record);
    // Today for the date tabs and the bold rule; tests set their own.
    void setClock(std::function<std::time_t()> clock);

private:
    std::unique_ptr<CSMSCollectionSource> m_source;
};
