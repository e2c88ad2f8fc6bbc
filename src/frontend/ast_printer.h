#ifndef TARNWICK_FRONTEND_AST_PRINTER_H
#define TARNWICK_FRONTEND_AST_PRINTER_H

#include <iosfwd>

#include "src/frontend/ast_visitor.h"

namespace tarnwick {

class ASTNode;

// Writes syntax-tree nodes back as BIP-like text: print a node by letting it accept the
// printer. Expressions come out fully parenthesised without blanks, "(x=(x+1))"; statements,
// transitions and declarations in the layout the automaton drawings show.
class ASTPrinter : public ASTVisitor {
public:
    explicit ASTPrinter(std::ostream& out);
    ~ASTPrinter() override;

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

private:
    // Prints a child slot; an absent child prints nothing.
    bool print(const ASTNode* node);
    void line_break();

    std::ostream& out;
};

} // namespace tarnwick

#endif
