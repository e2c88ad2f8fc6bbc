#include "src/symexec/model_error.h"

#include <sstream>

#include "src/frontend/ast_node.h"
#include "src/frontend/ast_printer.h"

namespace tarnwick {

namespace {

std::string printed(const ASTNode& node) {
    std::ostringstream out;
    ASTPrinter printer(out);
    node.accept(printer);
    return out.str();
}

std::string message(const std::string& text, std::uint32_t line, const std::string& reason) {
    return "line " + std::to_string(line) + ": cannot translate \"" + text + "\": " + reason;
}

} // namespace

ModelError::ModelError(const ASTNode& node, const std::string& reason)
    : ModelError(printed(node), node.first_line(), reason) {}

ModelError::ModelError(const std::string& text, std::uint32_t line, const std::string& reason)
    : std::runtime_error(message(text, line, reason)), text_(text), line_(line), reason_(reason) {}

} // namespace tarnwick
