/*
 * Turns the raw bytes into a string, parses them as a model named fuzz.bip and, when that
 * succeeds, runs the type checker over the unit left in the context.
 */
#include "tests/src/frontend/fuzz/bip_fuzz_target.h"

#include <iostream>
#include <sstream>
#include <string>

#include "src/bip_type_system/type_checker.h"
#include "src/frontend/ast.h"
#include "src/frontend/parse_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tarnwick::ParseContext context;
    tarnwick::Driver driver(context);
    std::ostringstream discarded;
    std::streambuf* standard_error = std::cerr.rdbuf(discarded.rdbuf());
    const bool parsed = driver.parse_string(text, "fuzz.bip");
    // Must come before discarded goes out of scope, or std::cerr would write through a dangling
    // buffer.
    std::cerr.rdbuf(standard_error);
    if (parsed) {
        std::ostringstream errors;
        tarnwick::TypeChecker checker(errors);
        context.unit->accept(checker);
    }
    return 0;
}
