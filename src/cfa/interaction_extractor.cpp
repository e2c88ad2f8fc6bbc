/*
 * Walks a translation unit in two passes: the first collects the connector, atom and port
 * definitions and the atom instances of the compounds, the second extracts each connector
 * declaration against them. For one connector the actual ports are recorded first; then the
 * connector type's interaction part is visited, which leaves rewritten copies in guard_ and
 * action_ for the automaton's single edge. Member vectors carry this state from method to method,
 * so port variables can be rewritten only while their connector is being extracted. The collected
 * AST pointers are not owned and point into the unit.
 */
#include "src/cfa/interaction_extractor.h"

#include <algorithm>

#include "src/cfa/syntax_items.h"
#include "src/frontend/ast.h"

namespace tarnwick {

using syntax::declarations_of;
using syntax::items_of;
using syntax::locate;
using syntax::name_of;
using syntax::text_of;

namespace {

// Takes ownership of `node` before anything else runs, so callers can pass a bare new expression.
template <class T> std::unique_ptr<T> located(T* node, const ASTNode& at) {
    std::unique_ptr<T> owned(node);
    locate(*owned, at);
    return owned;
}

// The position of `name` in `names`, or names.size().
std::size_t position_of(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

// Linear search in declaration order: the first definition of that name wins, and null means there
// is none, which callers have to check.
template <class Definition>
const Definition* find_definition(const std::vector<const Definition*>& definitions,
                                  const std::string& name) {
    for (const Definition* definition : definitions) {
        if (name_of(definition->type_name()) == name) {
            return definition;
        }
    }
    return nullptr;
}

} // namespace

InteractionExtractor::InteractionExtractor() = default;

// Defined here because the header only forward-declares the AST types that guard_ and action_ own,
// and destroying a unique_ptr needs the complete type.
InteractionExtractor::~InteractionExtractor() = default;

int InteractionExtractor::visit(const ASTTranslationUnit* unit) {
    // A fresh model and empty tables let one extractor walk several units; pointers left from an
    // earlier unit would otherwise be searched first.
    model_ = std::make_unique<InteractionModel>();
    connector_defs_.clear();
    atom_defs_.clear();
    port_defs_.clear();
    atom_decls_.clear();
    std::vector<const ASTCompoundDefinition*> compounds;
    for (const auto& definition : unit->definitions()) {
        const ASTDefinition* item = definition.get();
        if (const auto* connector = dynamic_cast<const ASTConnectorDefinition*>(item)) {
            connector_defs_.push_back(connector);
        } else if (const auto* atom = dynamic_cast<const ASTAtomDefinition*>(item)) {
            atom_defs_.push_back(atom);
        } else if (const auto* port = dynamic_cast<const ASTPortDefinition*>(item)) {
            port_defs_.push_back(port);
        } else if (const auto* compound = dynamic_cast<const ASTCompoundDefinition*>(item)) {
            compounds.push_back(compound);
            for (const ASTAtomDeclaration* declaration :
                 declarations_of<ASTAtomDeclaration>(compound->components())) {
                atom_decls_.push_back(declaration);
            }
        }
    }
    std::vector<std::string> target_components;
    for (const syntax::QualifiedName& target : syntax::qualified_names_of(unit->target())) {
        target_components.push_back(target.qualifier);
    }
    // Extraction waits until the first pass is over, so a connector may use types and instances
    // that appear later in the unit.
    for (const ASTCompoundDefinition* compound : compounds) {
        for (const ASTConnectorDeclaration* declaration :
             declarations_of<ASTConnectorDeclaration>(compound->connectors())) {
            model_->add_interaction(extract(*declaration, target_components));
        }
    }
    return 2;
}

std::unique_ptr<BIPInteraction>
InteractionExtractor::extract(const ASTConnectorDeclaration& declaration,
                              const std::vector<std::string>& target_components) {
    auto interaction = std::make_unique<BIPInteraction>(name_of(declaration.declared_name()));
    // State of the connector handled before must go: leftover parameters would shift the positions
    // by which formal and actual ports are matched.
    temp_actual_parameters_.clear();
    formal_ports_.clear();
    exported_vars_.clear();
    port_params_.clear();
    guard_.reset();
    action_.reset();

    std::uint64_t target_port_count = 0;
    for (const ASTExpression* argument : items_of(declaration.arguments())) {
        const auto* actual = dynamic_cast<const ASTQualifiedIdExpression*>(argument);
        if (actual == nullptr) {
            continue;
        }
        const std::string component = text_of(actual->qualifier());
        interaction->add_port(text_of(actual->name()), component);
        if (std::find(target_components.begin(), target_components.end(), component) !=
            target_components.end()) {
            // Counts arguments, not distinct ports: with `a` among the target components, the
            // arguments (a.p, a.p, b.q) give 2 here, while add_port keeps a.p once.
            ++target_port_count;
        }
        // Repeats stay in this list, unlike in the interaction's ports, because
        // rewrite_port_variable pairs it with formal_ports_ by index.
        temp_actual_parameters_.push_back(actual);
    }
    interaction->set_target_port_count(target_port_count);

    const ASTConnectorDefinition* type =
        find_definition(connector_defs_, name_of(declaration.type_name()));
    if (type != nullptr && type->interaction() != nullptr) {
        auto cfa = std::make_unique<CFA>("");
        cfa->set_entry(cfa->create_node());
        // Has to be set before the interaction part is visited, since that visit already rewrites
        // port variables through the formal ports and the actual parameters gathered above.
        formal_ports_ = declarations_of<ASTPortDeclaration>(type->parameters());
        type->interaction()->accept(*this);
        CFANode* end = cfa->create_node();
        end->set_line_no(declaration.first_line());
        // The edge takes over both copies. Either may be null, and the edge is added even when
        // both are.
        cfa->add_edge(cfa->entry(), nullptr, std::move(guard_), std::move(action_), end, false,
                      false);
        interaction->set_cfa(std::move(cfa));
    }
    return interaction;
}

// Reached from extract through accept; the results go back through guard_ and action_, since the
// return value cannot carry them. A transition of another kind leaves both as extract reset them.
int InteractionExtractor::visit(const ASTTransition* node) {
    if (const auto* interaction = dynamic_cast<const ASTInteraction*>(node)) {
        guard_ = visit_expression(interaction->guard());
        action_ = visit_action(interaction->down_action());
    }
    return 2;
}

// Copies the tree recursively, so that the automaton can own the result while the unit keeps its
// own nodes; qualified names are the ones replaced on the way. An expression of a kind not tested
// here gives null, just as an absent one does.
std::unique_ptr<ASTExpression>
InteractionExtractor::visit_expression(const ASTExpression* expression) {
    if (expression == nullptr) {
        return nullptr;
    }
    if (const auto* id = dynamic_cast<const ASTIdExpression*>(expression)) {
        return located(new ASTIdExpression(new ASTName(name_of(id))), *id);
    }
    if (const auto* literal = dynamic_cast<const ASTLiteralExpression*>(expression)) {
        return located(new ASTLiteralExpression(literal->value(), literal->literal_type()),
                       *literal);
    }
    if (const auto* unary = dynamic_cast<const ASTUnaryExpression*>(expression)) {
        return located(new ASTUnaryExpression(unary->un_operator(),
                                              visit_expression(unary->operand()).release()),
                       *unary);
    }
    if (const auto* binary = dynamic_cast<const ASTBinaryExpression*>(expression)) {
        std::unique_ptr<ASTExpression> left = visit_expression(binary->left());
        std::unique_ptr<ASTExpression> right = visit_expression(binary->right());
        return located(
            new ASTBinaryExpression(left.release(), binary->bin_operator(), right.release()),
            *binary);
    }
    if (const auto* list = dynamic_cast<const ASTExpressionList*>(expression)) {
        auto copy = located(new ASTExpressionList(), *list);
        for (const ASTExpression* element : items_of(list)) {
            copy->append(visit_expression(element).release());
        }
        return copy;
    }
    if (const auto* qualified = dynamic_cast<const ASTQualifiedIdExpression*>(expression)) {
        return rewrite_port_variable(*qualified);
    }
    return nullptr;
}

// p.x, p a formal port of the connector and x a data parameter of its port type, becomes c.v:
// the port actually connected in p's position is c.q, and q exports v in x's position.
std::unique_ptr<ASTExpression>
InteractionExtractor::rewrite_port_variable(const ASTQualifiedIdExpression& name) {
    const std::string formal = text_of(name.qualifier());
    const ASTPortDeclaration* formal_port = nullptr;
    std::string component;
    std::string port;
    // Finds the formal port and, at the same index, the connected port. For formals (p1, p2) and
    // actuals (a.send, b.recv), p2.y matches at i = 1 and gives component b and port recv. If b's
    // atom type declares recv(u, w) and the port type's parameters are (x, y), then y is at
    // position 1, w is the export there, and the result is b.w.
    for (std::size_t i = 0; i < formal_ports_.size(); ++i) {
        if (name_of(formal_ports_[i]->declared_name()) == formal) {
            formal_port = formal_ports_[i];
            if (i < temp_actual_parameters_.size()) {
                component = text_of(temp_actual_parameters_[i]->qualifier());
                port = text_of(temp_actual_parameters_[i]->name());
            }
            break;
        }
    }

    // One guard can hold many port variables, and each call fills the list anew; names kept from
    // the previous call would push the new ones to wrong positions.
    exported_vars_.clear();
    for (const ASTAtomDeclaration* instance : atom_decls_) {
        if (name_of(instance->declared_name()) != component) {
            continue;
        }
        // The instance leads to its atom type, whose port declaration lists the exported
        // variables. The search stops at the first instance with the component's name, whether or
        // not the port is found.
        const ASTAtomDefinition* atom = find_definition(atom_defs_, name_of(instance->type_name()));
        if (atom == nullptr) {
            break;
        }
        for (const ASTPortDeclaration* declaration :
             declarations_of<ASTPortDeclaration>(atom->port_declarations())) {
            if (name_of(declaration->declared_name()) == port) {
                for (const ASTExpression* variable : items_of(declaration->arguments())) {
                    exported_vars_.push_back(name_of(variable));
                }
                break;
            }
        }
        break;
    }

    port_params_.clear();
    port_type_.clear();
    if (formal_port != nullptr) {
        port_type_ = name_of(formal_port->type_name());
        // The parameter names come from the port type of the formal port, whereas the exports
        // above come from the connected component; the position is what links the two lists.
        if (const ASTPortDefinition* type = find_definition(port_defs_, port_type_)) {
            for (const ASTDataDeclaration* parameter :
                 declarations_of<ASTDataDeclaration>(type->parameters())) {
                port_params_.push_back(name_of(parameter->variable()));
            }
        }
    }

    const std::size_t position = position_of(port_params_, text_of(name.name()));
    // The test keeps the index in range, because position_of gives the list's size for an unknown
    // name and the two lists can differ in length.
    const std::string variable =
        position < exported_vars_.size() ? exported_vars_[position] : std::string();
    return located(new ASTQualifiedIdExpression(new ASTName(component), new ASTName(variable)),
                   name);
}

// Null needs no test of its own: dynamic_cast of a null pointer gives null, so an absent else
// clause falls through to the final return and stays absent in the copy.
std::unique_ptr<ASTStatement> InteractionExtractor::visit_action(const ASTStatement* statement) {
    if (const auto* expression = dynamic_cast<const ASTExpressionStatement*>(statement)) {
        return located(
            new ASTExpressionStatement(visit_expression(expression->expression()).release()),
            *expression);
    }
    if (const auto* conditional = dynamic_cast<const ASTIfStatement*>(statement)) {
        std::unique_ptr<ASTExpression> condition = visit_expression(conditional->condition());
        std::unique_ptr<ASTStatement> then_clause = visit_action(conditional->then_clause());
        std::unique_ptr<ASTStatement> else_clause = visit_action(conditional->else_clause());
        return located(
            new ASTIfStatement(condition.release(), then_clause.release(), else_clause.release()),
            *conditional);
    }
    if (const auto* compound = dynamic_cast<const ASTCompoundStatement*>(statement)) {
        auto copy = located(new ASTCompoundStatement(), *compound);
        for (const auto& element : compound->statements()) {
            if (element != nullptr) {
                copy->append(visit_action(element.get()).release());
            }
        }
        return copy;
    }
    return nullptr;
}

} // namespace tarnwick
