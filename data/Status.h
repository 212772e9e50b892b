#pragma once
// How a data module tells what became of a call: its own enum class of codes
// (zero, Ok, when all went well; the other numbers are the ones its messages
// show), what the system said where it said more, and for calls that make
// something, the value.
#include <string>
#include <utility>

template <class Code>
struct Status {
    Code code{};
    // What the system or the input said, for the message; often empty.
    std::string detail;

    bool ok() const { return code == Code{}; }
    // The number a message shows for the code.
    int number() const { return static_cast<int>(code); }
};

// The value is meaningful only when ok().
template <class T, class Code>
struct Result : Status<Code> {
    T value{};

    Result() = default;
    Result(T made) : value(std::move(made)) {}
    Result(Code failed, std::string why = {}) : Status<Code>{failed, std::move(why)} {}
};
