#ifndef TARNWICK_FRONTEND_AST_TRANSLATION_UNIT_H
#define TARNWICK_FRONTEND_AST_TRANSLATION_UNIT_H

#include <memory>
#include <vector>

#include "src/frontend/ast_definition.h"
#include "src/frontend/ast_expression.h"
#include "src/frontend/ast_node.h"

namespace tarnwick {

// One model: its package name, type definitions and target states.
class ASTTranslationUnit : public ASTNode {
public:
    ASTTranslationUnit() = default;
    ASTTranslationUnit(const ASTTranslationUnit& other);
    ASTTranslationUnit& operator=(const ASTTranslationUnit& other);

    // Walks the package name and the definitions; the target is never walked.
    bool accept(ASTVisitor& visitor) const override;

    const std::vector<std::unique_ptr<ASTDefinition>>& definitions() const { return definitions_; }
    const ASTName* package_name() const { return package_name_.get(); }
    // One target name or a list of them; absent in an empty model.
    const ASTExpression* target() const { return target_.get(); }

    // Takes `definition` as the last definition; an absent one is ignored.
    void append(ASTDefinition* definition);
    void set_package_name(ASTName* package_name) { replace(package_name_, package_name); }
    void set_target(ASTExpression* target) { replace(target_, target); }

private:
    std::vector<std::unique_ptr<ASTDefinition>> definitions_;
    std::unique_ptr<ASTName> package_name_;
    std::unique_ptr<ASTExpression> target_;
};

} // namespace tarnwick

#endif
