#ifndef TARNWICK_SYMEXEC_MODEL_ERROR_H
#define TARNWICK_SYMEXEC_MODEL_ERROR_H

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tarnwick {

class ASTNode;

// A part of a well-typed model that has no translation into the logic: the drivers report it
// and end the run instead of building a wrong formula.
class ModelError : public std::runtime_error {
public:
    // The node's printed text and first line, with the reason.
    ModelError(const ASTNode& node, const std::string& reason);
    ModelError(const std::string& text, std::uint32_t line, const std::string& reason);

    // The message with the model file in front of the line, "file:line: cannot translate ...",
    // as syntax and type errors name their place ("file: ..." without a line).
    std::string message_in(const std::string& file) const;

    const std::string& text() const { return text_; }
    std::uint32_t line() const { return line_; }
    const std::string& reason() const { return reason_; }

private:
    std::string text_;
    std::uint32_t line_;
    std::string reason_;
};

} // namespace tarnwick

#endif
