/*
 * Supplies the defaults that let a walker override just the callbacks it needs: each category is
 * selected, and each callback returns 1, so an unmodified visitor goes through the tree without
 * stopping or skipping.
 */
#include "src/frontend/ast_visitor.h"

namespace tarnwick {

ASTVisitor::ASTVisitor() : ASTVisitor(true, true, true, true, true, true, true) {}

ASTVisitor::ASTVisitor(bool visit_expressions, bool visit_names, bool visit_statements,
                       bool visit_transitions, bool visit_translation_unit, bool visit_declarations,
                       bool visit_definitions)
    : visit_expressions_(visit_expressions), visit_names_(visit_names),
      visit_statements_(visit_statements), visit_transitions_(visit_transitions),
      visit_translation_unit_(visit_translation_unit), visit_declarations_(visit_declarations),
      visit_definitions_(visit_definitions) {}

ASTVisitor::~ASTVisitor() = default;

// With 1, `ast_tree::walk` enters the children and then calls `leave`; a default of 2 would cut
// off the subtree, and 0 would end the walk.
int ASTVisitor::visit(const ASTExpression*) {
    return 1;
}
int ASTVisitor::visit(const ASTName*) {
    return 1;
}
int ASTVisitor::visit(const ASTStatement*) {
    return 1;
}
int ASTVisitor::visit(const ASTTransition*) {
    return 1;
}
int ASTVisitor::visit(const ASTDeclaration*) {
    return 1;
}
int ASTVisitor::visit(const ASTDefinition*) {
    return 1;
}
int ASTVisitor::visit(const ASTTranslationUnit*) {
    return 1;
}

// A nonzero result lets `walk` return true, so the parent goes on to its next child.
int ASTVisitor::leave(const ASTExpression*) {
    return 1;
}
int ASTVisitor::leave(const ASTName*) {
    return 1;
}
int ASTVisitor::leave(const ASTStatement*) {
    return 1;
}
int ASTVisitor::leave(const ASTTransition*) {
    return 1;
}
int ASTVisitor::leave(const ASTDeclaration*) {
    return 1;
}
int ASTVisitor::leave(const ASTDefinition*) {
    return 1;
}
int ASTVisitor::leave(const ASTTranslationUnit*) {
    return 1;
}

} // namespace tarnwick
