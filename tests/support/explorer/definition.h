// The explorer's view of a loaded model: the syntax tree with every name of a guard or an
// action resolved to a variable slot or a constant.
#ifndef TARNWICK_TESTS_SUPPORT_EXPLORER_DEFINITION_H
#define TARNWICK_TESTS_SUPPORT_EXPLORER_DEFINITION_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <gmpxx.h>

#include "src/frontend/ast.h"

namespace tarnwick::explorer {

// A value of BIP data: an unbounded integer, a float as the exact rational number it denotes,
// or a Boolean.
struct Value {
    enum class Kind : std::uint8_t { Int, Float, Bool };

    Kind kind = Kind::Int;
    mpq_class number; // an integer for an int, 0 or 1 for a Boolean

    static Value integer(const mpz_class& number) { return Value{Kind::Int, mpq_class(number)}; }
    static Value real(const mpq_class& number) { return Value{Kind::Float, number}; }
    static Value boolean(bool truth) { return Value{Kind::Bool, truth ? 1 : 0}; }
};

// What a name or a literal of a guard or an action stands for.
struct Leaf {
    static constexpr std::size_t constant = static_cast<std::size_t>(-1);

    std::size_t slot = constant; // the variable's slot, or `constant`
    Value value;                 // the literal's value
};

using Resolution = std::unordered_map<const ASTExpression*, Leaf>;

struct Variable {
    std::string component;
    std::string name;
    Value::Kind kind = Value::Kind::Int;
};

struct Transition {
    const ASTSingleTransition* syntax = nullptr;
    std::string port; // empty for an internal transition
    std::size_t from = 0;
    std::size_t to = 0;
};

struct Component {
    std::string name;
    std::vector<std::string> places;
    std::size_t initial_place = 0;
    // Parameter slots with the instance's literal arguments, bound before the initial action.
    std::vector<std::pair<std::size_t, Value>> arguments;
    const ASTStatement* initial_action = nullptr;
    std::vector<Transition> transitions;
    // Per place, the internal transitions leaving it.
    std::vector<std::vector<std::size_t>> internal_at;
    Resolution resolution;
    // Per place, whether BIPTARGET names it; empty when BIPTARGET does not name the component.
    std::vector<bool> target;
};

// One synchronised port of a connector instance.
struct Participant {
    std::size_t component = 0;
    std::string port;
    // Per place of the component, the transitions on the port leaving it.
    std::vector<std::vector<std::size_t>> transitions_at;
};

struct Connector {
    std::string name;
    std::vector<Participant> participants; // in argument order
    const ASTExpression* guard = nullptr;
    const ASTStatement* down_action = nullptr;
    Resolution resolution;
};

struct Definition {
    std::unique_ptr<ASTTranslationUnit> unit;
    std::vector<Component> components;
    std::vector<Connector> connectors; // in declaration order
    std::vector<Variable> variables;   // by slot

    // Loads a parsed unit after type checking; throws ExplorerError.
    static std::unique_ptr<Definition> load(std::unique_ptr<ASTTranslationUnit> unit);
};

} // namespace tarnwick::explorer

#endif
