// Parsing helpers shared by the parser tests.
#ifndef TARNWICK_TESTS_FRONTEND_PARSE_HELPERS_H
#define TARNWICK_TESTS_FRONTEND_PARSE_HELPERS_H

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "src/frontend/ast.h"
#include "src/frontend/parse_driver.h"

namespace tarnwick::testing {

struct Parsed {
    bool ok;
    std::string errors; // what the parse wrote to standard error
    std::unique_ptr<ASTTranslationUnit> unit;
};

inline Parsed parse_text(const std::string& text, const std::string& name = "m.bip") {
    ParseContext context;
    Driver driver(context);
    ::testing::internal::CaptureStderr();
    const bool ok = driver.parse_string(text, name);
    std::string errors = ::testing::internal::GetCapturedStderr();
    return {ok, std::move(errors), std::move(context.unit)};
}

inline std::string fixture_path(const std::string& name) {
    return std::string(TARNWICK_TEST_DATA) + "/src/frontend/" + name;
}

inline std::string read_fixture(const std::string& name) {
    std::ifstream in(fixture_path(name));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of a model whose only transition is guarded by `guard`.
inline std::string model_with_guard(const std::string& guard) {
    return "package m atom type A() place l initial to l on p from l to l provided (" + guard +
           ") end end BIPTARGET (a.l)";
}

// The guard of the first transition of the first definition of a unit.
inline const ASTExpression* first_guard(const ASTTranslationUnit& unit) {
    const auto* atom = dynamic_cast<const ASTAtomDefinition*>(unit.definitions().at(0).get());
    const ASTTransition* transitions = atom->transitions();
    if (const auto* list = dynamic_cast<const ASTTransitionList*>(transitions)) {
        transitions = list->transitions().at(0).get();
    }
    return dynamic_cast<const ASTSingleTransition*>(transitions)->guard();
}

} // namespace tarnwick::testing

#endif
