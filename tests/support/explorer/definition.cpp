/*
 * Turns a parsed model into the tables the explorer interprets, with names replaced by indexes.
 * Definition::load type-checks the tree, collects the type definitions by name, and then loads
 * components, connectors and target in that order, because the later ones look up the earlier
 * ones. Each variable of each component gets a slot in one model-wide list, and Resolver records
 * for the leaves of guards and actions which slot or constant they stand for. The tables point
 * into the syntax tree, so the definition takes ownership of it at the end. What cannot be
 * resolved is thrown as ExplorerError.
 */
#include "tests/support/explorer/definition.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "src/bip_type_system/type_checker.h"
#include "src/frontend/parse_driver.h"
#include "tests/support/explorer/bip_explorer.h"

namespace tarnwick::explorer {

namespace {

// Gives an empty name for a null pointer, for an expression that is no plain identifier and for an
// identifier without a name, so callers can pass optional nodes directly.
std::string name_of(const ASTExpression* expression) {
    const auto* id = dynamic_cast<const ASTIdExpression*>(expression);
    return id != nullptr && id->name() != nullptr ? id->name()->name() : "";
}

// Lets callers treat a missing expression, a single one and a list alike, as zero, one or several
// items. The pointers belong to the syntax tree.
std::vector<const ASTExpression*> items_of(const ASTExpression* expression) {
    std::vector<const ASTExpression*> items;
    if (const auto* list = dynamic_cast<const ASTExpressionList*>(expression)) {
        for (const auto& item : list->expressions()) {
            items.push_back(item.get());
        }
    } else if (expression != nullptr) {
        items.push_back(expression);
    }
    return items;
}

// Picks the declarations of one kind in source order. Entries of another kind are passed over
// without an error, and null gives an empty result.
template <class Declaration>
std::vector<const Declaration*> declarations_of(const ASTDeclaration* declaration) {
    std::vector<const Declaration*> found;
    if (const auto* list = dynamic_cast<const ASTDeclarationList*>(declaration)) {
        for (const auto& entry : list->declarations()) {
            if (const auto* wanted = dynamic_cast<const Declaration*>(entry.get())) {
                found.push_back(wanted);
            }
        }
    } else if (const auto* wanted = dynamic_cast<const Declaration*>(declaration)) {
        found.push_back(wanted);
    }
    return found;
}

// Does for transitions what declarations_of does for declarations.
template <class Transition>
std::vector<const Transition*> transitions_of(const ASTTransition* transition) {
    std::vector<const Transition*> found;
    if (const auto* list = dynamic_cast<const ASTTransitionList*>(transition)) {
        for (const auto& entry : list->transitions()) {
            if (const auto* wanted = dynamic_cast<const Transition*>(entry.get())) {
                found.push_back(wanted);
            }
        }
    } else if (const auto* wanted = dynamic_cast<const Transition*>(transition)) {
        found.push_back(wanted);
    }
    return found;
}

// Does not return, so code after a failed check may rely on what was checked.
[[noreturn]] void fail(const ASTNode& node, const std::string& message) {
    throw ExplorerError(node.file_name() + ":" + std::to_string(node.first_line()) + ": " +
                        message);
}

// Gives names.size() when the name is absent, which callers must test before they use the index.
// Of equal names the first counts.
std::size_t index_of(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

// Integer literals are decimal (also with leading zeros) or hexadecimal after "0x", with an
// optional suffix of u, U, l and L.
mpz_class integer_literal(const ASTLiteralExpression& literal) {
    std::string text = literal.value();
    // Removes all trailing suffix letters, so "10UL" becomes "10".
    while (!text.empty() && std::string("uUlL").find(text.back()) != std::string::npos) {
        text.pop_back();
    }
    int base = 10;
    // "0x1F" becomes "1F" in base 16, which is 31. A bare "0x" is left as it is and fails on the
    // 'x' below. The base is given explicitly, so "010" is 10 and not octal 8.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.erase(0, 2);
    }
    mpz_class value;
    // The digits are checked here because set_str by itself also accepts blanks and a minus sign.
    // The range is not checked at this point, as the number has no size limit.
    if (text.empty() ||
        text.find_first_not_of(base == 16 ? "0123456789abcdefABCDEF" : "0123456789") !=
            std::string::npos ||
        value.set_str(text, base) != 0) {
        fail(literal, "malformed integer literal " + literal.value());
    }
    return value;
}

// A float literal is the rational number of its decimal text: digits around a point, an
// optional exponent (of at most four digits here) and an optional suffix f, F, l or L.
mpq_class float_literal(const ASTLiteralExpression& literal) {
    std::string text = literal.value();
    if (!text.empty() && std::string("fFlL").find(text.back()) != std::string::npos) {
        text.pop_back();
    }
    long exponent = 0;
    const std::size_t mark = text.find_first_of("eE");
    if (mark != std::string::npos) {
        const std::string power = text.substr(mark + 1);
        const std::size_t digits = power.find_first_of("0123456789");
        // Without a digit, std::stol would throw an exception of another type. Four digits bound
        // the exponent by 9999, which keeps the power of ten computed below manageable. Signs are
        // not counted: "-3" has its first digit at 1 and so one digit.
        if (digits == std::string::npos || power.size() - digits > 4) {
            fail(literal, "float literal " + literal.value() + " is out of range");
        }
        exponent = std::stol(power);
        // The exponent is cut off before the digits after the point are counted.
        text.erase(mark);
    }
    const std::size_t point = text.find('.');
    if (point == std::string::npos) {
        fail(literal, "malformed float literal " + literal.value());
    }
    // n.m e k is nm / 10^(|m| - k).
    const std::string digits = text.substr(0, point) + text.substr(point + 1);
    // For "1.25e1" the digits are 125 and two follow the point, so the exponent is 1 - 2 = -1 and
    // the value is 125/10.
    exponent -= static_cast<long>(text.size() - point - 1);
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10,
                  static_cast<unsigned long>(exponent < 0 ? -exponent : exponent));
    const mpz_class mantissa(digits.empty() ? "0" : digits, 10);
    mpq_class value = exponent < 0 ? mpq_class(mantissa, scale) : mpq_class(mantissa * scale);
    // GMP expects fractions in lowest terms for arithmetic and comparison, and the constructor
    // does not reduce them: 125/10 becomes 25/2.
    value.canonicalize();
    return value;
}

Value literal_value(const ASTLiteralExpression& literal) {
    switch (literal.literal_type()) {
    case ASTLiteralExpression::LIT_INT:
        return Value::integer(integer_literal(literal));
    case ASTLiteralExpression::LIT_FLOAT:
        return Value::real(float_literal(literal));
    default:
        // Any other kind of literal is read as a boolean, which is false unless its text is
        // "true".
        return Value::boolean(literal.value() == "true");
    }
}

// Resolves the names of guards and actions of one component or one connector instance.
class Resolver {
public:
    // Writes into the caller's resolution and keeps the addresses of the caller's maps, so both
    // must outlive the resolver. Exactly one of the two name functions is called before use. The
    // map left null makes the other form of name an error.
    explicit Resolver(Resolution& resolution) : resolution_(resolution) {}

    // Plain names are the component's variables.
    void component_names(const std::unordered_map<std::string, std::size_t>& slots,
                         const std::string& component) {
        slots_ = &slots;
        owner_ = component;
    }
    // Qualified names p.x are data parameters of the connector's formal ports.
    void connector_names(const std::unordered_map<std::string, std::size_t>& port_variables,
                         const std::string& connector) {
        port_variables_ = &port_variables;
        owner_ = connector;
    }

    // Walks the whole expression, but only leaves get an entry: literals with their value, names
    // with their slot. A missing guard is null and adds nothing.
    void expression(const ASTExpression* node) {
        if (node == nullptr) {
            return;
        }
        if (const auto* literal = dynamic_cast<const ASTLiteralExpression*>(node)) {
            // The literal's text is converted once, at loading. Leaf::constant in place of a slot
            // marks that there is no variable behind the leaf.
            resolution_[node] = Leaf{Leaf::constant, literal_value(*literal)};
        } else if (const auto* id = dynamic_cast<const ASTIdExpression*>(node)) {
            const std::string name = name_of(id);
            if (slots_ == nullptr || slots_->count(name) == 0) {
                fail(*node, owner_ + ": unknown variable " + name);
            }
            variable(*node, slots_->at(name));
        } else if (const auto* qualified = dynamic_cast<const ASTQualifiedIdExpression*>(node)) {
            const std::string name =
                qualified->qualifier()->name() + "." + qualified->name()->name();
            if (port_variables_ == nullptr) {
                fail(*node, owner_ + ": unexpected port variable " + name);
            }
            const auto found = port_variables_->find(name);
            // load_connector enters a port variable only when the actual port carries a variable
            // at that position, so a missing one is reported here, when something uses it.
            if (found == port_variables_->end()) {
                fail(*node, owner_ + ": port variable " + name + " carries no variable");
            }
            variable(*node, found->second);
        } else if (const auto* unary = dynamic_cast<const ASTUnaryExpression*>(node)) {
            expression(unary->operand());
        } else if (const auto* binary = dynamic_cast<const ASTBinaryExpression*>(node)) {
            expression(binary->left());
            expression(binary->right());
        } else {
            fail(*node, owner_ + ": unexpected expression");
        }
    }

    // Accepts assignments, conditionals and sequences of these, and null for an absent action or
    // else branch. Errors surface while loading, even in a branch that no run would take.
    void statement(const ASTStatement* node) {
        if (node == nullptr) {
            return;
        }
        if (const auto* assignment = dynamic_cast<const ASTExpressionStatement*>(node)) {
            const auto* binary = dynamic_cast<const ASTBinaryExpression*>(assignment->expression());
            if (binary == nullptr || binary->bin_operator() != ASTBinaryExpression::OP_ASSIGN) {
                fail(*node, owner_ + ": a statement that is no assignment");
            }
            expression(binary->left());
            // The left side must have been resolved first, since the lookup reads the entry made
            // for it. A literal is recognised by its constant slot.
            if (resolution_.at(binary->left()).slot == Leaf::constant) {
                fail(*node, owner_ + ": assignment to a constant");
            }
            expression(binary->right());
        } else if (const auto* conditional = dynamic_cast<const ASTIfStatement*>(node)) {
            expression(conditional->condition());
            statement(conditional->then_clause());
            statement(conditional->else_clause());
        } else if (const auto* sequence = dynamic_cast<const ASTCompoundStatement*>(node)) {
            for (const auto& entry : sequence->statements()) {
                statement(entry.get());
            }
        } else {
            fail(*node, owner_ + ": unexpected statement");
        }
    }

private:
    void variable(const ASTExpression& node, std::size_t slot) {
        // The slot alone matters for a variable, and the value is left at its default.
        resolution_[&node] = Leaf{slot, Value{}};
    }

    Resolution& resolution_;
    // Null while a connector is resolved, where plain names have no meaning.
    const std::unordered_map<std::string, std::size_t>* slots_ = nullptr;
    // Null while a component is resolved, where qualified names have no meaning.
    const std::unordered_map<std::string, std::size_t>* port_variables_ = nullptr;
    // The name that starts the error messages.
    std::string owner_;
};

// The type definitions of a unit, found by name. The compounds keep their source order, because
// load treats the last one specially. The pointers refer to nodes of the unit.
struct Types {
    std::unordered_map<std::string, const ASTAtomDefinition*> atoms;
    std::unordered_map<std::string, const ASTConnectorDefinition*> connectors;
    std::unordered_map<std::string, std::vector<std::string>> port_parameters;
    std::vector<const ASTCompoundDefinition*> compounds;
};

Types collect_types(const ASTTranslationUnit& unit) {
    Types types;
    for (const auto& definition : unit.definitions()) {
        if (const auto* atom = dynamic_cast<const ASTAtomDefinition*>(definition.get())) {
            types.atoms[name_of(atom->type_name())] = atom;
        } else if (const auto* connector =
                       dynamic_cast<const ASTConnectorDefinition*>(definition.get())) {
            types.connectors[name_of(connector->type_name())] = connector;
        } else if (const auto* port = dynamic_cast<const ASTPortDefinition*>(definition.get())) {
            // The entry is made before any parameter is read, so a port type without parameters is
            // still known to load_connector.
            std::vector<std::string>& parameters =
                types.port_parameters[name_of(port->type_name())];
            for (const auto* parameter : declarations_of<ASTDataDeclaration>(port->parameters())) {
                parameters.push_back(name_of(parameter->variable()));
            }
        } else if (const auto* compound =
                       dynamic_cast<const ASTCompoundDefinition*>(definition.get())) {
            types.compounds.push_back(compound);
        }
    }
    return types;
}

// The variables each port of a component carries, in argument order.
using PortVariables = std::unordered_map<std::string, std::vector<std::string>>;

// What loading a connector needs to know about a component: the slots of its variables and the
// variables its ports carry. It is used during loading and not kept in the definition.
struct Instance {
    const ASTAtomDefinition* type = nullptr;
    std::unordered_map<std::string, std::size_t> slots;
    PortVariables ports;
};

Value::Kind kind_of(const ASTDataDeclaration& declaration) {
    switch (declaration.data_type()) {
    case ASTDataDeclaration::TYPE_BOOL:
        return Value::Kind::Bool;
    case ASTDataDeclaration::TYPE_FLOAT:
        return Value::Kind::Float;
    // Any data type other than bool and float is treated as int.
    default:
        return Value::Kind::Int;
    }
}

// Appends one component to the definition and fills in its instance. The two must end up at the
// same index in their lists, because load_connector uses one index for both.
void load_component(Definition& definition, const Types& types,
                    const ASTAtomDeclaration& declaration, Instance& instance) {
    Component component;
    component.name = name_of(declaration.declared_name());
    const auto type = types.atoms.find(name_of(declaration.type_name()));
    if (type == types.atoms.end()) {
        fail(declaration, "unknown atom type of " + component.name);
    }
    const ASTAtomDefinition& atom = *type->second;
    instance.type = &atom;

    const std::vector<const ASTDataDeclaration*> parameters =
        declarations_of<ASTDataDeclaration>(atom.parameters());
    // Parameters come before the other data. With one parameter and one data variable in each of
    // two components, the first gets slots 0 and 1 and the second 2 and 3.
    std::vector<const ASTDataDeclaration*> variables = parameters;
    for (const auto* data : declarations_of<ASTDataDeclaration>(atom.data_declarations())) {
        variables.push_back(data);
    }
    for (const ASTDataDeclaration* variable : variables) {
        const std::string name = name_of(variable->variable());
        // The slot is the size of the list before the variable is added, so this line must precede
        // the push.
        instance.slots[name] = definition.variables.size();
        definition.variables.push_back(Variable{component.name, name, kind_of(*variable)});
    }

    const std::vector<const ASTExpression*> arguments = items_of(declaration.arguments());
    // Checked before the loop, which uses one index for arguments and parameters.
    if (arguments.size() != parameters.size()) {
        fail(declaration, component.name + ": " + std::to_string(arguments.size()) +
                              " arguments for " + std::to_string(parameters.size()) +
                              " parameters");
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto* literal = dynamic_cast<const ASTLiteralExpression*>(arguments[i]);
        // Arguments are not evaluated, so an expression built from literals is refused too.
        if (literal == nullptr) {
            fail(*arguments[i], component.name + ": an argument that is no literal");
        }
        Value value = literal_value(*literal);
        const Value::Kind kind = kind_of(*parameters[i]);
        // An int argument widens to a float parameter.
        if (kind == Value::Kind::Float && value.kind == Value::Kind::Int) {
            value.kind = Value::Kind::Float;
        }
        if (value.kind != kind) {
            fail(*arguments[i], component.name + ": argument " + literal->value() +
                                    " does not fit parameter " +
                                    name_of(parameters[i]->variable()));
        }
        // Kept as a pair of slot and value, for binding when the initial state is built.
        component.arguments.emplace_back(instance.slots.at(name_of(parameters[i]->variable())),
                                         value);
    }

    for (const auto* port : declarations_of<ASTPortDeclaration>(atom.port_declarations())) {
        // A port without variables gets an entry too, because load_connector takes a missing one
        // for an unknown port.
        std::vector<std::string>& carried = instance.ports[name_of(port->declared_name())];
        for (const ASTExpression* argument : items_of(port->arguments())) {
            carried.push_back(name_of(argument));
        }
    }

    for (const ASTExpression* place : items_of(atom.places())) {
        // The position in this list is the place's index from here on, in transitions, in the
        // tables by place and in the target.
        component.places.push_back(name_of(place));
    }
    // Turns a place name into its index, and so may be called only after all places have been
    // listed.
    const auto place_index = [&](const ASTExpression* name, const ASTNode& at) {
        const std::size_t index = index_of(component.places, name_of(name));
        if (index == component.places.size()) {
            fail(at, component.name + ": unknown place " + name_of(name));
        }
        return index;
    };

    // Components of the same atom type share the type's syntax nodes but have different slots, so
    // each component needs a resolution of its own. The resolver refers to this local component
    // and must not be used once it has been moved into the definition.
    Resolver resolver(component.resolution);
    resolver.component_names(instance.slots, component.name);
    const auto* initial = dynamic_cast<const ASTInitialTransition*>(atom.initial_transition());
    if (initial == nullptr) {
        fail(atom, component.name + ": no initial transition");
    }
    component.initial_place = place_index(initial->to_location(), *initial);
    component.initial_action = initial->action();
    resolver.statement(initial->action());

    // One list per place, so the places must be complete first. A place without internal
    // transitions keeps an empty list.
    component.internal_at.resize(component.places.size());
    for (const auto* syntax : transitions_of<ASTSingleTransition>(atom.transitions())) {
        Transition transition;
        transition.syntax = syntax;
        transition.port = syntax->internal() ? "" : name_of(syntax->port());
        transition.from = place_index(syntax->from_location(), *syntax);
        transition.to = place_index(syntax->to_location(), *syntax);
        resolver.expression(syntax->guard());
        resolver.statement(syntax->action());
        if (syntax->internal()) {
            // The index is that of the transition added just below, so the order of the two pushes
            // matters.
            component.internal_at[transition.from].push_back(component.transitions.size());
        }
        component.transitions.push_back(transition);
    }
    definition.components.push_back(std::move(component));
}

// Needs all components loaded already, since it searches them by name and copies indexes of their
// transitions.
void load_connector(Definition& definition, const Types& types,
                    const std::vector<Instance>& instances,
                    const ASTConnectorDeclaration& declaration) {
    Connector connector;
    connector.name = name_of(declaration.declared_name());
    const auto type = types.connectors.find(name_of(declaration.type_name()));
    if (type == types.connectors.end()) {
        fail(declaration, "unknown connector type of " + connector.name);
    }
    const ASTConnectorDefinition& connector_type = *type->second;

    const std::vector<const ASTPortDeclaration*> formals =
        declarations_of<ASTPortDeclaration>(connector_type.parameters());
    const std::vector<const ASTExpression*> actuals = items_of(declaration.arguments());
    // The loop below takes the formal and the actual port at the same position, so the counts must
    // agree.
    if (formals.size() != actuals.size()) {
        fail(declaration, connector.name + ": " + std::to_string(actuals.size()) + " ports for " +
                              std::to_string(formals.size()) + " port parameters");
    }
    std::vector<std::string> formal_names;
    for (const ASTPortDeclaration* formal : formals) {
        formal_names.push_back(name_of(formal->declared_name()));
    }

    // The actual port of each formal: its component and the component's variables that the
    // formal's data parameters name.
    std::vector<std::size_t> components;
    std::vector<std::string> ports;
    std::unordered_map<std::string, std::size_t> port_variables;
    for (std::size_t i = 0; i < actuals.size(); ++i) {
        const auto* actual = dynamic_cast<const ASTQualifiedIdExpression*>(actuals[i]);
        if (actual == nullptr) {
            fail(declaration, connector.name + ": a port argument that is no component port");
        }
        const std::string component_name = actual->qualifier()->name();
        const std::string port = actual->name()->name();
        std::size_t component = 0;
        // Stops at the first component of that name. Reaching the end means there is none.
        while (component < definition.components.size() &&
               definition.components[component].name != component_name) {
            ++component;
        }
        if (component == definition.components.size()) {
            fail(declaration, connector.name + ": unknown component " + component_name);
        }
        const Instance& instance = instances[component];
        const auto carried = instance.ports.find(port);
        if (carried == instance.ports.end()) {
            fail(declaration, connector.name + ": unknown port " + component_name + "." + port);
        }
        components.push_back(component);
        ports.push_back(port);
        const auto parameters = types.port_parameters.find(name_of(formals[i]->type_name()));
        if (parameters == types.port_parameters.end()) {
            fail(*formals[i], connector.name + ": unknown port type");
        }
        // Pairs parameters and carried variables by position. If formal p has a parameter x and
        // the actual port carries a variable in slot 3, "p.x" maps to 3. Positions without a
        // partner, and names that are no variable of the component, are left out and fail only if
        // a guard or action uses them.
        for (std::size_t j = 0; j < parameters->second.size() && j < carried->second.size(); ++j) {
            const auto slot = instance.slots.find(carried->second[j]);
            if (slot != instance.slots.end()) {
                port_variables[formal_names[i] + "." + parameters->second[j]] = slot->second;
            }
        }
    }

    // The defined ports synchronise, in argument order.
    std::vector<std::size_t> defined;
    for (const ASTExpression* name : items_of(connector_type.defined_ports())) {
        // Defined ports are held as positions among the formals. A formal that is not defined does
        // not synchronise, but its variables remain usable in the guard and the down action.
        const std::size_t formal = index_of(formal_names, name_of(name));
        if (formal == formal_names.size()) {
            fail(*name, connector.name + ": unknown defined port " + name_of(name));
        }
        defined.push_back(formal);
    }
    // Sorting restores argument order whatever the order of definition, and unique removes only
    // neighbouring duplicates, so it needs the sorted list. With formals p and q, defining q, p, q
    // gives 1, 0, 1 and then 0, 1. A repeated port would otherwise take part twice.
    std::sort(defined.begin(), defined.end());
    defined.erase(std::unique(defined.begin(), defined.end()), defined.end());
    for (const std::size_t formal : defined) {
        Participant participant;
        participant.component = components[formal];
        participant.port = ports[formal];
        const Component& component = definition.components[participant.component];
        // For each place, the transitions that can answer the port there. An empty list means the
        // port is not offered at that place.
        participant.transitions_at.resize(component.places.size());
        for (std::size_t t = 0; t < component.transitions.size(); ++t) {
            const Transition& transition = component.transitions[t];
            // Internal transitions have an empty port name and are excluded explicitly.
            if (!transition.syntax->internal() && transition.port == participant.port) {
                participant.transitions_at[transition.from].push_back(t);
            }
        }
        connector.participants.push_back(std::move(participant));
    }

    // Without an interaction, the guard and the down action keep their defaults and nothing needs
    // resolving.
    if (const auto* interaction =
            dynamic_cast<const ASTInteraction*>(connector_type.interaction())) {
        connector.guard = interaction->guard();
        connector.down_action = interaction->down_action();
        Resolver resolver(connector.resolution);
        resolver.connector_names(port_variables, connector.name);
        resolver.expression(connector.guard);
        resolver.statement(connector.down_action);
    }
    definition.connectors.push_back(std::move(connector));
}

// Places named for the same component are alternatives and collect in one set of flags, while the
// components named must all be at one of theirs. A component that is not named gets no flags here.
void load_target(Definition& definition, const ASTTranslationUnit& unit) {
    for (const ASTExpression* item : items_of(unit.target())) {
        const auto* target = dynamic_cast<const ASTQualifiedIdExpression*>(item);
        if (target == nullptr) {
            fail(*item, "a target that is no component place");
        }
        const std::string component_name = target->qualifier()->name();
        auto component = std::find_if(definition.components.begin(), definition.components.end(),
                                      [&](const Component& c) { return c.name == component_name; });
        if (component == definition.components.end()) {
            fail(*item, "unknown target component " + component_name);
        }
        // Sets the size when a component is first named. A later place of the same component finds
        // the size unchanged, so flags set before survive.
        component->target.resize(component->places.size(), false);
        const std::size_t place = index_of(component->places, target->name()->name());
        if (place == component->places.size()) {
            fail(*item, "unknown target place " + component_name + "." + target->name()->name());
        }
        component->target[place] = true;
    }
}

} // namespace

// Takes over the syntax tree. If anything fails, the tree and the partly built tables are
// destroyed and the exception carries the message.
std::unique_ptr<Definition> Definition::load(std::unique_ptr<ASTTranslationUnit> unit) {
    std::ostringstream errors;
    TypeChecker checker(errors);
    unit->accept(checker);
    // The checker's messages are collected in the stream and travel in the exception instead of
    // being printed.
    if (checker.error_count() != 0 || checker.take_scope() == nullptr) {
        throw ExplorerError("type errors:\n" + errors.str());
    }

    auto definition = std::make_unique<Definition>();
    const Types types = collect_types(*unit);
    // Must come before the call of back() below, which is undefined for an empty list.
    if (types.compounds.empty()) {
        throw ExplorerError("a model without compound type");
    }
    // The components are those of the last compound type, as the type checker has them; the
    // connectors of every compound type count.
    std::vector<Instance> instances;
    for (const auto* declaration :
         declarations_of<ASTAtomDeclaration>(types.compounds.back()->components())) {
        // The instance is added before its component is loaded, so both lists grow in step. The
        // reference stays valid because the list does not grow during the call.
        instances.emplace_back();
        load_component(*definition, types, *declaration, instances.back());
    }
    // Starts after the last component is in place, since any connector may name any component.
    for (const ASTCompoundDefinition* compound : types.compounds) {
        for (const auto* declaration :
             declarations_of<ASTConnectorDeclaration>(compound->connectors())) {
            load_connector(*definition, types, instances, *declaration);
        }
    }
    load_target(*definition, *unit);
    // Moving the pointer leaves the nodes where they are, so the addresses in the tables stay
    // valid for as long as the definition lives. It comes last because `unit` is read up to this
    // point.
    definition->unit = std::move(unit);
    return definition;
}

Model::Model(std::unique_ptr<Definition> definition) : definition_(std::move(definition)) {}
// Defined here because the header only declares Definition, and deleting it through the unique_ptr
// needs the complete type. A model that has been moved from holds no definition, so definition()
// must not be called on it.
Model::Model(Model&&) noexcept = default;
Model& Model::operator=(Model&&) noexcept = default;
Model::~Model() = default;

Model Model::from_file(const std::string& path) {
    // The driver works on this context, so the context is created first and outlives it. After a
    // successful parse the tree is moved out of it.
    ParseContext context;
    Driver driver(context);
    if (!driver.parse_file(path)) {
        throw ExplorerError(path + ": cannot be read or parsed");
    }
    return Model(Definition::load(std::move(context.unit)));
}

Model Model::from_text(const std::string& text, const std::string& name) {
    ParseContext context;
    Driver driver(context);
    // The name stands in for a file name, both for the parser and in the error below.
    if (!driver.parse_string(text, name)) {
        throw ExplorerError(name + ": cannot be parsed");
    }
    return Model(Definition::load(std::move(context.unit)));
}

} // namespace tarnwick::explorer
