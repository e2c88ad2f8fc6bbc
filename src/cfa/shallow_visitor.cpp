/*
 * Answers each visit with one fixed code and each leave with another without reading the node, so
 * the class keeps no state and a derived builder is affected only by the overloads it overrides.
 */
#include "src/cfa/shallow_visitor.h"

namespace tarnwick {

namespace {

const int skip = 2;
const int go_on = 1;

} // namespace

ShallowVisitor::ShallowVisitor() : ASTVisitor(true, true, true, true, true, true, true) {}

ShallowVisitor::~ShallowVisitor() = default;

int ShallowVisitor::visit(const ASTExpression*) {
    return skip;
}
int ShallowVisitor::visit(const ASTName*) {
    return skip;
}
int ShallowVisitor::visit(const ASTStatement*) {
    return skip;
}
int ShallowVisitor::visit(const ASTTransition*) {
    return skip;
}
int ShallowVisitor::visit(const ASTDeclaration*) {
    return skip;
}
int ShallowVisitor::visit(const ASTDefinition*) {
    return skip;
}
int ShallowVisitor::visit(const ASTTranslationUnit*) {
    return skip;
}

// These answers matter once a derived class overrides a visit to return 1 instead of 2: that
// node's children are walked, and its leave follows.
int ShallowVisitor::leave(const ASTExpression*) {
    return go_on;
}
int ShallowVisitor::leave(const ASTName*) {
    return go_on;
}
int ShallowVisitor::leave(const ASTStatement*) {
    return go_on;
}
int ShallowVisitor::leave(const ASTTransition*) {
    return go_on;
}
int ShallowVisitor::leave(const ASTDeclaration*) {
    return go_on;
}
int ShallowVisitor::leave(const ASTDefinition*) {
    return go_on;
}
int ShallowVisitor::leave(const ASTTranslationUnit*) {
    return go_on;
}

} // namespace tarnwick
