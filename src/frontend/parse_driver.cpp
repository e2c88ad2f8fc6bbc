#include "src/frontend/parse_driver.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>

#include "src/frontend/bip_parser.hpp"
#include "src/frontend/scanner.h"

namespace tarnwick {

ParseContext::ParseContext() : unit(std::make_unique<ASTTranslationUnit>()) {}

Driver::Driver(ParseContext& context) : context(context) {}

bool Driver::parse_stream(std::istream& in, const std::string& name) {
    stream_name = name;
    Scanner lexer(&in);
    lexer.set_debug(trace_scanning);
    scanner = &lexer;
    // The scanner dies with this call, also when the parse throws.
    struct Forget {
        Driver& driver;
        ~Forget() {
            driver.scanner = nullptr;
            driver.nesting.clear();
        }
    } forget{*this};
    Parser parser(*this);
    parser.set_debug_level(trace_parsing);
    return parser.parse() == 0;
}

bool Driver::parse_string(const std::string& input, const std::string& name) {
    std::istringstream in(input);
    return parse_stream(in, name);
}

bool Driver::parse_file(const std::string& file_name) {
    // A directory opens as a stream that reads as empty text: refuse it like an unreadable file.
    struct stat status;
    if (stat(file_name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return false;
    }
    std::ifstream in(file_name);
    if (!in.good()) {
        return false;
    }
    return parse_stream(in, file_name);
}

void Driver::error(const location& where, const std::string& message) {
    std::cerr << where << ": " << message << std::endl;
}

void Driver::error(const std::string& message) {
    std::cerr << message << std::endl;
}

} // namespace tarnwick
