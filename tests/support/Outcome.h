#pragma once
// One number for what a call came to, so a table can hold successes and
// failures side by side: the value when it succeeded, the code's number when
// it did not.
#include "data/Status.h"

template <class T, class Code>
long long outcomeOf(const Result<T, Code>& result) {
    return result.ok() ? static_cast<long long>(result.value) : result.number();
}
