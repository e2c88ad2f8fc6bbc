// Helpers shared by the printer and tracer tests.
#ifndef TESTS_ZENTROV_PRINTER_PRINTERTESTING_H
#define TESTS_ZENTROV_PRINTER_PRINTERTESTING_H

#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace printertesting {

inline const zent::Term* constant(zent::TermManager& tm, const std::string& name,
                                  const zent::DataType* type) {
    return tm.make_constant(tm.make_symbol(name, type));
}

// Makes unused constants until the next term made gets the id `next`, so
// that tests can use the ids of the documented examples. Ids are handed out
// in creation order from 1, and nothing here collects terms.
inline void pad_ids_to(zent::TermManager& tm, std::uint64_t next) {
    for (int i = 0; tm.get_term_bank()->size() + 1 < next; ++i) {
        constant(tm, "pad" + std::to_string(i), tm.get_integer_type());
    }
}

// One row of a table of printed texts.
struct Case {
    const char* name;
    std::function<std::string()> print;
    std::string expected;
};

inline void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.print()) << c.name;
    }
}

// What a call writes to a fresh stream.
inline std::string written(const std::function<void(std::ostream&)>& call) {
    std::ostringstream out;
    call(out);
    return out.str();
}

// The message of the exception of type E that call throws, or "(no error)".
template <class E> std::string error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const E& e) {
        return e.get_msg();
    }
    return "(no error)";
}

} // namespace printertesting

#endif
