/*
 * An in-memory IRecordSource for the list and frame tests. add() stores a card's fields by index
 * and hands out numbers counting up from 1. The accessors go by position in cards, and
 * indexOfNumber searches that vector in order. Tests may edit cards directly, for instance to hide
 * one.
 */
#pragma once
// A small collection of cards for the list and frame tests.
#include "lists/RecordSource.h"

#include <map>
#include <string>
#include <vector>

class VectorRecordSource : public IRecordSource {
public:
    // Every card gets this many fields, blank unless add() sets them. The keys given to add() must
    // be below this count.
    explicit VectorRecordSource(int fieldCount = 82) : m_fieldCount(fieldCount) {}

    // Returns the new card's number.
    int add(std::map<int, std::string> fields) {
        Card c;
        // m_next only counts up, so no number is handed out twice.
        c.number = m_next++;
        c.fields.resize(m_fieldCount);
        for (auto& [k, v] : fields)
            c.fields[k] = v;
        cards.push_back(std::move(c));
        return cards.back().number;
    }

    int count() const override { return static_cast<int>(cards.size()); }
    int numberAt(int i) const override { return cards[i].number; }
    bool shownAt(int i) const override { return cards[i].shown; }
    int indexOfNumber(int number) const override {
        for (int i = 0; i < count(); ++i)
            if (cards[i].number == number)
                return i;
        // A number that is not held gives -1.
        return -1;
    }
    std::string_view fieldAt(int i, int f) const override { return cards[i].fields[f]; }

    struct Card {
        int number = 0;
        bool shown = true;
        std::vector<std::string> fields;
    };
    std::vector<Card> cards;

private:
    int m_fieldCount;
    int m_next = 1;
};
