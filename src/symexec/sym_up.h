#ifndef TARNWICK_SYMEXEC_SYM_UP_H
#define TARNWICK_SYMEXEC_SYM_UP_H

#include <string>

#include "src/frontend/ast_visitor.h"
#include "src/symexec/constant_folding.h"

namespace brannoc {
class Environment;
class Expression;
} // namespace brannoc

namespace tarnwick {

class ASTIdExpression;
class ASTQualifiedIdExpression;
class LvalMap;
class Scope;

// Symbolic update: records in the lvalue map that a variable or qualified variable now holds a
// value. It neither reads the map nor declares variables.
class SymUp : public ASTVisitor {
public:
    explicit SymUp(brannoc::Environment& env);
    ~SymUp() override;

    // The map takes the value over.
    void update(const Scope& scope, LvalMap& map, const ASTExpression& target,
                brannoc::Expression* value);
    // Leaves the target without value: unconstrained.
    void havoc(const Scope& scope, LvalMap& map, const ASTExpression& target);

    int visit(const ASTExpression* node) override;
    int leave(const ASTExpression* node) override;

    int visit_id_expression(const ASTIdExpression* node);
    int visit_qualified_id_expression(const ASTQualifiedIdExpression* node);

private:
    void store(const std::string& name, ValueKind kind);
    void run(const Scope& scope, LvalMap& map, const ASTExpression& target);

    brannoc::Environment& env_;
    const Scope* scope_ = nullptr;
    LvalMap* lval_map_ = nullptr;
    brannoc::Expression* expression_ = nullptr;
    bool havoc_ = false;
};

} // namespace tarnwick

#endif
