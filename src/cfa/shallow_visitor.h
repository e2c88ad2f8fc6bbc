#ifndef TARNWICK_CFA_SHALLOW_VISITOR_H
#define TARNWICK_CFA_SHALLOW_VISITOR_H

#include "src/frontend/ast_visitor.h"

namespace tarnwick {

// A visitor of every category that enters no node: each `visit` skips the node's children and
// `leave`, each `leave` goes on. Builders override the visits of the nodes they read.
class ShallowVisitor : public ASTVisitor {
public:
    ShallowVisitor();
    ~ShallowVisitor() override;

    int visit(const ASTExpression* node) override;
    int visit(const ASTName* node) override;
    int visit(const ASTStatement* node) override;
    int visit(const ASTTransition* node) override;
    int visit(const ASTDeclaration* node) override;
    int visit(const ASTDefinition* node) override;
    int visit(const ASTTranslationUnit* node) override;

    int leave(const ASTExpression* node) override;
    int leave(const ASTName* node) override;
    int leave(const ASTStatement* node) override;
    int leave(const ASTTransition* node) override;
    int leave(const ASTDeclaration* node) override;
    int leave(const ASTDefinition* node) override;
    int leave(const ASTTranslationUnit* node) override;
};

} // namespace tarnwick

#endif
