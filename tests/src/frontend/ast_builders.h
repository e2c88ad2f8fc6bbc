// Small helpers that build syntax-tree nodes by hand for the tests.
#ifndef TARNWICK_TESTS_FRONTEND_AST_BUILDERS_H
#define TARNWICK_TESTS_FRONTEND_AST_BUILDERS_H

#include <sstream>
#include <string>

#include "src/frontend/ast.h"
#include "src/frontend/ast_printer.h"

namespace tarnwick::testing {

// Allocates with new and hands back a raw pointer, as the other node builders here do, so the
// caller must pass the result on to a parent node or a smart pointer.
inline ASTIdExpression* id(const std::string& name) {
    return new ASTIdExpression(new ASTName(name));
}
inline ASTQualifiedIdExpression* qid(const std::string& qualifier, const std::string& name) {
    return new ASTQualifiedIdExpression(new ASTName(qualifier), new ASTName(name));
}
inline ASTLiteralExpression* integer(const std::string& text) {
    return new ASTLiteralExpression(text, ASTLiteralExpression::LIT_INT);
}
inline ASTBinaryExpression* binary(ASTExpression* left, ASTBinaryExpression::Operator op,
                                   ASTExpression* right) {
    return new ASTBinaryExpression(left, op, right);
}
// An assignment is an ordinary binary expression wrapped in a statement, so assign("x",
// integer("1")) prints as "(x=1) ; ".
inline ASTExpressionStatement* assign(const std::string& variable, ASTExpression* value) {
    return new ASTExpressionStatement(binary(id(variable), ASTBinaryExpression::OP_ASSIGN, value));
}
inline ASTExpressionList* expression_list(std::initializer_list<ASTExpression*> elements) {
    auto* list = new ASTExpressionList();
    for (ASTExpression* element : elements) {
        list->append(element);
    }
    return list;
}

// What the printer writes for a node.
inline std::string printed(const ASTNode& node) {
    // A fresh stream for each call keeps texts of different nodes apart. The result of accept is
    // dropped, so a walk that stops early gives only the text written up to then.
    std::ostringstream out;
    ASTPrinter printer(out);
    node.accept(printer);
    return out.str();
}

} // namespace tarnwick::testing

#endif
