/*
 * Turns atom definitions into automata, one for each matching component declaration. Visiting the
 * translation unit stores the target names and the component declarations, so it has to come
 * before the definitions that rely on them. For each match, visit_atom fills current_cfa_ with the
 * initialisation edge and then the transitions, resolving location names through locations_, and
 * moves the finished automaton into cfas_. The automata get clones or copies of the syntax they
 * use, because an edge owns its port, guard and action.
 */
#include "src/cfa/cfa_builder.h"

#include "src/cfa/syntax_items.h"
#include "src/frontend/ast.h"

namespace tarnwick {

using syntax::declarations_of;
using syntax::items_of;
using syntax::locate;
using syntax::name_of;

namespace {

const char* const entry_name = "Init";
const char* const initialization_port = "BIPInitialization";

// parameter = argument, located at the component declaration.
std::unique_ptr<ASTStatement> parameter_assignment(const ASTDataDeclaration& parameter,
                                                   const ASTExpression& argument,
                                                   const ASTNode& declaration) {
    auto assignment = std::make_unique<ASTBinaryExpression>(
        parameter.variable() != nullptr ? parameter.variable()->clone().release() : nullptr,
        ASTBinaryExpression::OP_ASSIGN, argument.clone().release());
    locate(*assignment, declaration);
    auto statement = std::make_unique<ASTExpressionStatement>(assignment.release());
    locate(*statement, declaration);
    return statement;
}

// The statements that give an instance's parameters the values of its arguments: one
// assignment for a single parameter, a sequence of them for a parameter list.
std::unique_ptr<ASTStatement> parameter_prefix(const ASTAtomDeclaration& declaration,
                                               const ASTAtomDefinition& definition) {
    // Arguments pair with parameters by position, and the shorter list sets the number of
    // assignments: parameters (a, b, c) with arguments (1, 2) give a = 1 and b = 2, and c gets
    // none. Without arguments or without parameters the result is null, which the initial
    // transition treats as no prefix.
    const std::vector<const ASTExpression*> arguments = items_of(declaration.arguments());
    if (arguments.empty()) {
        return nullptr;
    }
    const std::vector<const ASTDataDeclaration*> parameters =
        declarations_of<ASTDataDeclaration>(definition.parameters());
    if (parameters.empty()) {
        return nullptr;
    }
    // A lone parameter is not wrapped in a declaration list; it takes the first argument and needs
    // no compound statement around it.
    if (dynamic_cast<const ASTDeclarationList*>(definition.parameters()) == nullptr) {
        return parameter_assignment(*parameters.front(), *arguments.front(), declaration);
    }
    auto sequence = std::make_unique<ASTCompoundStatement>();
    for (std::size_t i = 0; i < parameters.size() && i < arguments.size(); ++i) {
        sequence->append(
            parameter_assignment(*parameters[i], *arguments[i], declaration).release());
    }
    return sequence;
}

} // namespace

// The type checker's scope is not kept: everything the automata need is in the syntax tree.
CFABuilder::CFABuilder(Scope&) {}

CFABuilder::~CFABuilder() = default;

// The swap leaves cfas_ empty, so a later call returns only automata built since this one.
std::vector<std::unique_ptr<CFA>> CFABuilder::cfas() {
    std::vector<std::unique_ptr<CFA>> built;
    built.swap(cfas_);
    return built;
}

int CFABuilder::visit(const ASTTranslationUnit* unit) {
    targets_ = syntax::qualified_names_of(unit->target());
    for (const auto& definition : unit->definitions()) {
        // With several compounds in the unit, the last one supplies the components.
        if (const auto* compound = dynamic_cast<const ASTCompoundDefinition*>(definition.get())) {
            components_ = compound->components();
        }
    }
    return 1;
}

int CFABuilder::visit(const ASTDefinition* definition) {
    if (definition == nullptr) {
        return 0;
    }
    if (const auto* atom = dynamic_cast<const ASTAtomDefinition*>(definition)) {
        // An atom type without instances is skipped.
        const std::string type_name = name_of(atom->type_name());
        // Each matching declaration is an instance with its own automaton: two declarations of one
        // type run visit_atom twice over the same definition.
        for (const ASTAtomDeclaration* declaration :
             declarations_of<ASTAtomDeclaration>(components_)) {
            if (name_of(declaration->type_name()) == type_name) {
                visit_atom(*declaration, *atom);
            }
        }
    }
    return 2;
}

std::unique_ptr<CFA> CFABuilder::create_cfa(const std::string& name) {
    auto cfa = std::make_unique<CFA>(name);
    // The entry is created first, so its id is lower than that of any other node in the automaton.
    cfa->set_entry(cfa->create_node());
    return cfa;
}

void CFABuilder::visit_atom(const ASTAtomDeclaration& declaration,
                            const ASTAtomDefinition& definition) {
    if (name_of(declaration.type_name()) != name_of(definition.type_name())) {
        return;
    }
    const std::string component = name_of(declaration.declared_name());
    if (current_cfa_ == nullptr) {
        current_cfa_ = create_cfa(component);
    }
    // Names are resolved per automaton. An entry left from the previous component would tie this
    // one's edges to a foreign node, and add_edge would refuse them.
    locations_.clear();
    if (const auto* initial =
            dynamic_cast<const ASTInitialTransition*>(definition.initial_transition())) {
        // Runs before the transitions, so the initial location already has its node, with the line
        // number of this use, when a transition names it.
        visit_initial_transition(*initial, parameter_prefix(declaration, definition));
    }
    const ASTTransition* transitions = definition.transitions();
    if (const auto* list = dynamic_cast<const ASTTransitionList*>(transitions)) {
        for (const auto& transition : list->transitions()) {
            if (const auto* single = dynamic_cast<const ASTSingleTransition*>(transition.get())) {
                visit_transition(*single);
            }
        }
    } else if (const auto* single = dynamic_cast<const ASTSingleTransition*>(transitions)) {
        visit_transition(*single);
    }
    // A target place that no transition uses has no node, yet its component still has a
    // target: one that is never reached.
    if (targets_component(current_cfa_->name())) {
        current_cfa_->set_has_target(true);
    }
    locations_.clear();
    // The move leaves current_cfa_ null, which makes the next call create a new automaton.
    cfas_.push_back(std::move(current_cfa_));
}

// Creates the node of the initial location and joins the entry to it with an internal edge. The
// action of that edge is the prefix followed by the initial action, either one alone, or null when
// both are absent.
void CFABuilder::visit_initial_transition(const ASTInitialTransition& initial,
                                          std::unique_ptr<ASTStatement> prefix) {
    CFA& cfa = *current_cfa_;
    CFANode* node = cfa.create_node();
    const std::string location = name_of(initial.to_location());
    if (initial.to_location() != nullptr) {
        node->set_line_no(initial.to_location()->first_line());
    }
    node->set_name(location);
    // Registered so that location_node finds this node instead of making a second one for the same
    // name.
    locations_.emplace(location, node);
    // Needs the name set above, since targets are matched against it.
    check_target(*node);

    cfa.entry()->set_name(entry_name);
    auto port = std::make_unique<ASTIdExpression>(new ASTName(initialization_port));

    std::unique_ptr<ASTStatement> action =
        initial.action() != nullptr ? initial.action()->clone() : nullptr;
    if (prefix != nullptr && action != nullptr) {
        auto sequence = std::make_unique<ASTCompoundStatement>();
        // The parameters are assigned first, so the initial action already sees the argument
        // values.
        sequence->append(prefix.release());
        sequence->append(action.release());
        action = std::move(sequence);
    } else if (prefix != nullptr) {
        action = std::move(prefix);
    }
    cfa.add_edge(cfa.entry(), std::move(port), nullptr, std::move(action), node, true, false);
}

void CFABuilder::visit_transition(const ASTSingleTransition& transition) {
    if (transition.from_location() == nullptr || transition.to_location() == nullptr) {
        return;
    }
    // A transition from a location to itself gets the same node twice, because the second lookup
    // finds what the first one stored.
    CFANode* from = location_node(*transition.from_location());
    CFANode* to = location_node(*transition.to_location());
    check_target(*from);
    check_target(*to);
    std::unique_ptr<ASTIdExpression> port =
        transition.port() != nullptr ? std::make_unique<ASTIdExpression>(*transition.port())
                                     : nullptr;
    std::unique_ptr<ASTExpression> guard =
        transition.guard() != nullptr ? transition.guard()->clone() : nullptr;
    std::unique_ptr<ASTStatement> action =
        transition.action() != nullptr ? transition.action()->clone() : nullptr;
    current_cfa_->add_edge(from, std::move(port), std::move(guard), std::move(action), to,
                           transition.internal(), false);
}

// The node keeps the line number of the first use of its name; later uses return it unchanged.
CFANode* CFABuilder::location_node(const ASTIdExpression& location) {
    const std::string name = name_of(&location);
    auto found = locations_.find(name);
    if (found != locations_.end()) {
        return found->second;
    }
    CFANode* node = current_cfa_->create_node();
    node->set_line_no(location.first_line());
    node->set_name(name);
    locations_.emplace(name, node);
    return node;
}

// A target matches when its qualifier is the automaton's name and its name is the node's name.
// With target C.error, only a node "error" in automaton "C" is marked. The automaton's own flag is
// raised along with it.
void CFABuilder::check_target(CFANode& node) {
    const std::string& component = node.cfa().name();
    for (const syntax::QualifiedName& target : targets_) {
        if (target.qualifier == component && target.name == node.name()) {
            node.set_target(true);
            node.cfa().set_has_target(true);
            return;
        }
    }
}

bool CFABuilder::targets_component(const std::string& component) const {
    for (const syntax::QualifiedName& target : targets_) {
        if (target.qualifier == component) {
            return true;
        }
    }
    return false;
}

} // namespace tarnwick
