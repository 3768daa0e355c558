// What the engine observed, in order, for tests and the automation channel.
// Off until a test or the automation channel asks for it: a player's client
// keeps no trace of its pages, cookies or answers to a password prompt.
// Bounded: a long session keeps the newest records; sequence numbers go on.
#pragma once

#include "cef/CefTesting.h"

#include <string>
#include <vector>

namespace cefimpl {

class RecordLog {
public:
    // From now on, records are kept.
    static void Keep();
    // Only tests keep records: the hooks that make the engine misbehave on
    // purpose are for them alone.
    static bool IsKept();
    static void Add(int browserId, const std::string& kind, std::vector<std::u16string> fields);
    static std::vector<cef_testing::Record> Since(size_t from, size_t* next);
};

}  // namespace cefimpl
