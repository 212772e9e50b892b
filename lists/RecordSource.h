#pragma once
// What a list model reads of a record collection. The model keeps only record
// numbers; every text comes from the collection when it is shown.
#include <string_view>

class IRecordSource {
public:
    virtual ~IRecordSource() = default;
    virtual int count() const = 0;
    // The record's in-memory number; -1 for a missing entry.
    virtual int numberAt(int index) const = 0;
    virtual bool shownAt(int index) const = 0;
    // The index of the record with that number; -1 when none has it.
    virtual int indexOfNumber(int number) const = 0;
    virtual std::string_view fieldAt(int index, int field) const = 0;
};
