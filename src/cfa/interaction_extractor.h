#ifndef TARNWICK_CFA_INTERACTION_EXTRACTOR_H
#define TARNWICK_CFA_INTERACTION_EXTRACTOR_H

#include <memory>
#include <string>
#include <vector>

#include "src/cfa/interaction.h"
#include "src/cfa/shallow_visitor.h"

namespace tarnwick {

class ASTAtomDeclaration;
class ASTAtomDefinition;
class ASTConnectorDeclaration;
class ASTConnectorDefinition;
class ASTExpression;
class ASTPortDeclaration;
class ASTPortDefinition;
class ASTQualifiedIdExpression;
class ASTStatement;

// Turns the connector instances of a type-checked model into interactions, in declaration order
// across the compound types. A connector's guard and down action are rewritten so that every
// port variable p.x names the component variable c.v that the connected port exports in x's
// position.
class InteractionExtractor : public ShallowVisitor {
public:
    InteractionExtractor();
    ~InteractionExtractor() override;

    using ShallowVisitor::visit;
    int visit(const ASTTransition* node) override;
    int visit(const ASTTranslationUnit* node) override;

    // Rewritten copies for the connector being extracted; null for null.
    std::unique_ptr<ASTExpression> visit_expression(const ASTExpression* expression);
    std::unique_ptr<ASTStatement> visit_action(const ASTStatement* statement);

    // The model of the last walk; null before any walk and once taken.
    const InteractionModel* model() const { return model_.get(); }
    std::unique_ptr<InteractionModel> take_model() { return std::move(model_); }

private:
    std::unique_ptr<BIPInteraction> extract(const ASTConnectorDeclaration& declaration,
                                            const std::vector<std::string>& target_components);
    std::unique_ptr<ASTExpression> rewrite_port_variable(const ASTQualifiedIdExpression& name);

    std::unique_ptr<InteractionModel> model_;
    std::vector<const ASTConnectorDefinition*> connector_defs_;
    std::vector<const ASTAtomDefinition*> atom_defs_;
    std::vector<const ASTPortDefinition*> port_defs_;
    std::vector<const ASTQualifiedIdExpression*> temp_actual_parameters_;
    std::vector<const ASTAtomDeclaration*> atom_decls_;
    std::vector<const ASTPortDeclaration*> formal_ports_;
    std::vector<std::string> exported_vars_;
    std::vector<std::string> port_params_;
    std::string port_type_;
    std::unique_ptr<ASTExpression> guard_;
    std::unique_ptr<ASTStatement> action_;
};

} // namespace tarnwick

#endif
