// Helpers shared by the SMT-LIB reader tests.
#ifndef TESTS_ZENTROV_PARSER_PARSERTESTING_H
#define TESTS_ZENTROV_PARSER_PARSERTESTING_H

#include "tests/zentrov/printer/printertesting.h"
#include "zentrov/parser/smtlib1parser.h"
#include "zentrov/parser/smtlib2parser.h"
#include "zentrov/terms/termmanager.h"

#include <functional>
#include <sstream>
#include <string>

namespace parsertesting {

using printertesting::constant;

// The formula of a script read by a fresh reader.
inline const zent::Term* read2(zent::TermManager& tm, const std::string& script) {
    zent::SmtLib2Parser reader(&tm, false);
    std::istringstream in(script);
    return reader.parse(in);
}

inline const zent::Term* read1(zent::TermManager& tm, const std::string& benchmark) {
    zent::SmtLib1Parser reader(&tm);
    std::istringstream in(benchmark);
    return reader.parse(in);
}

// The message of the zent::Exception that call throws, or "(no error)".
inline std::string error_of(const std::function<void()>& call) {
    return printertesting::error_of<zent::Exception>(call);
}

inline std::string error2(zent::TermManager& tm, const std::string& script) {
    return error_of([&] { read2(tm, script); });
}

inline std::string error1(zent::TermManager& tm, const std::string& benchmark) {
    return error_of([&] { read1(tm, benchmark); });
}

} // namespace parsertesting

#endif
