#ifndef TARNWICK_CFA_CFA_BUILDER_H
#define TARNWICK_CFA_CFA_BUILDER_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/cfa/cfa.h"
#include "src/cfa/shallow_visitor.h"
#include "src/cfa/syntax_items.h"

namespace tarnwick {

class ASTAtomDeclaration;
class ASTAtomDefinition;
class ASTDeclaration;
class ASTInitialTransition;
class ASTSingleTransition;
class Scope;

// Builds one automaton per atomic component instance of a type-checked model: the entry
// "Init", one node per control location that the atom type's transitions use, the
// initialisation edge and one edge per transition. The automata come grouped by atom type in
// definition order, and per type in the order of the compound's component declarations.
class CFABuilder : public ShallowVisitor {
public:
    explicit CFABuilder(Scope& scope);
    ~CFABuilder() override;

    using ShallowVisitor::visit;
    int visit(const ASTDefinition* node) override;
    int visit(const ASTTranslationUnit* node) override;

    // Hands the automata built so far over to the caller, in building order.
    std::vector<std::unique_ptr<CFA>> cfas();

private:
    std::unique_ptr<CFA> create_cfa(const std::string& name);
    void visit_atom(const ASTAtomDeclaration& declaration, const ASTAtomDefinition& definition);
    void visit_initial_transition(const ASTInitialTransition& initial,
                                  std::unique_ptr<ASTStatement> prefix);
    void visit_transition(const ASTSingleTransition& transition);
    // The node of a control location, made on first use.
    CFANode* location_node(const ASTIdExpression& location);
    // Marks the node when the target states name it.
    void check_target(CFANode& node);
    bool targets_component(const std::string& component) const;

    std::vector<std::unique_ptr<CFA>> cfas_;
    std::unique_ptr<CFA> current_cfa_;
    std::vector<syntax::QualifiedName> targets_;
    const ASTDeclaration* components_ = nullptr;
    // The control locations of the current automaton by name; the entry is not among them, so
    // a location named "Init" gets a node of its own.
    std::unordered_map<std::string, CFANode*> locations_;
};

} // namespace tarnwick

#endif
