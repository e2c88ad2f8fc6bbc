/*
 * Builds the two wordings of one error from a text, a line and a reason: what() is fixed at
 * construction, while message_in adds a file name on demand.
 */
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

// A long text is cut to its first 200 characters and "...".
std::string translation(const std::string& text, const std::string& reason) {
    // A text of 250 characters is shown as 203, while one of exactly 200 is shown whole.
    constexpr std::size_t longest = 200;
    const std::string shown = text.size() > longest ? text.substr(0, longest) + "..." : text;
    return "cannot translate \"" + shown + "\": " + reason;
}

std::string message(const std::string& text, std::uint32_t line, const std::string& reason) {
    return "line " + std::to_string(line) + ": " + translation(text, reason);
}

} // namespace

ModelError::ModelError(const ASTNode& node, const std::string& reason)
    : ModelError(printed(node), node.first_line(), reason) {}

// The base gets the shortened message; text_ keeps the text whole.
ModelError::ModelError(const std::string& text, std::uint32_t line, const std::string& reason)
    : std::runtime_error(message(text, line, reason)), text_(text), line_(line), reason_(reason) {}

std::string ModelError::message_in(const std::string& file) const {
    const std::string place = line_ == 0 ? file : file + ":" + std::to_string(line_);
    return place + ": " + translation(text_, reason_);
}

} // namespace tarnwick
