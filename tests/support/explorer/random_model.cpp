#include "tests/support/explorer/random_model.h"

#include "tests/support/explorer/draw.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick::explorer {

namespace {

struct Port {
    std::string name;
    int variable = -1; // the exported variable; -1 for a port without data
    bool real = false; // the exported variable is a float
};

// Ports without data, with int data and with float data: a multi-port connector joins ports of
// one kind.
enum class PortKind { Plain, Int, Real };

PortKind kind_of(const Port& port) {
    return port.variable < 0 ? PortKind::Plain : port.real ? PortKind::Real : PortKind::Int;
}

struct AtomType {
    std::string name;
    unsigned variables = 0;
    std::vector<bool> real; // per variable: declared float
    unsigned places = 0;
    std::vector<Port> ports;
    std::vector<std::string> lines; // initial action and transitions
};

struct Instance {
    std::string name;
    std::size_t type = 0;
};

// One port of a component instance.
struct PortUse {
    std::size_t instance = 0;
    std::size_t port = 0;
};

std::string variable_name(unsigned index) {
    static const char* const names[] = {"x", "y", "z", "u", "w"};
    return index < 5 ? names[index] : "v" + std::to_string(index);
}

std::string place_name(unsigned index) {
    return "l" + std::to_string(index);
}

const char* comparison(Draw& draw) {
    static const char* const operators[] = {"<", "<=", ">", ">=", "==", "!="};
    return operators[draw.below(6)];
}

// An operand of expressions: a variable or port data "p.v", of type int or float.
struct Operand {
    std::string name;
    bool real = false;
};

// The decimal text of the nonnegative number quarters / 4, its point moved by an exponent
// at times and its digits padded with zeros: 2.75, 0.0000275e5, 275.000E-2, 2.75f.
std::string float_digits(Draw& draw, std::uint64_t quarters) {
    const std::uint64_t hundredths = quarters / 4 * 100 + quarters % 4 * 25;
    std::string digits = std::to_string(hundredths);
    // The value is digits / 10^2; with `after` digits after the point it needs the exponent
    // after - 2.
    const unsigned after =
        static_cast<unsigned>(draw.below(static_cast<unsigned>(digits.size()) + 7));
    if (digits.size() < after + 1) {
        digits.insert(0, after + 1 - digits.size(), '0');
    }
    std::string text = digits.substr(0, digits.size() - after) + "." +
                       digits.substr(digits.size() - after) +
                       std::string(draw.below(3) == 0 ? draw.below(18) : 0, '0');
    const int exponent = static_cast<int>(after) - 2;
    if (exponent != 0 || draw.chance(20)) {
        text += (draw.chance(50) ? "e" : "E") + std::to_string(exponent);
    }
    if (draw.chance(10)) {
        text += "fFlL"[draw.below(4)];
    }
    return text;
}

// Writes expressions over a list of operands.
class Expressions {
public:
    Expressions(Draw& draw, const RandomModelParameters& parameters, std::vector<Operand> operands)
        : draw_(draw), parameters_(parameters), operands_(std::move(operands)) {}

    std::int64_t constant() {
        const auto bound = static_cast<std::int64_t>(parameters_.max_constant);
        return draw_.between(-bound, bound);
    }

    // A literal; a negative one as the negation the grammar reads.
    static std::string literal(std::int64_t value) {
        return value < 0 ? "-" + std::to_string(-value) : std::to_string(value);
    }

    // The text of an int value or, for a float operand, of the value quarters / 4 (at times an
    // int literal when it is a whole number): a literal, or at times a literal-only expression
    // that folds to it.
    std::string number(std::int64_t value, bool real = false, bool quarters = false) {
        if (!real) {
            if (parameters_.folding_percent > 0 && draw_.chance(parameters_.folding_percent)) {
                return folded_integer(value);
            }
            return literal(value);
        }
        const std::int64_t q = quarters ? value : 4 * value;
        // An int value where a float is read: widened.
        if (q % 4 == 0 && draw_.chance(25)) {
            return number(q / 4);
        }
        const std::string digits = float_digits(draw_, static_cast<std::uint64_t>(q < 0 ? -q : q));
        std::string text = q < 0 ? "-" + digits : digits;
        if (parameters_.folding_percent > 0 && draw_.chance(parameters_.folding_percent)) {
            // Exact in the rationals, off in rounded arithmetic at times.
            text = draw_.chance(50) ? "((" + text + " + 0.1) - 1.0e-1)"
                                    : "((" + text + " * 3) / 3.0000)";
        }
        return text;
    }

    // An int or a float constant, in quarters for a float.
    std::int64_t constant_for(bool real) {
        if (!real) {
            return constant();
        }
        const auto bound = static_cast<std::int64_t>(4 * parameters_.max_constant);
        return draw_.between(-bound, bound);
    }

    const Operand& operand() { return operands_[draw_.below(size())]; }

    // An operand other than `not_this` when there is one, else `not_this` itself; an int one
    // when `int_only`.
    const Operand& other_operand(const std::string& not_this, bool int_only = false) {
        if (size() == 1) {
            return operands_.front();
        }
        const auto fits = [&](const Operand& o) {
            return o.name != not_this && !(int_only && o.real);
        };
        if (std::none_of(operands_.begin(), operands_.end(), fits)) {
            return *std::find_if(operands_.begin(), operands_.end(),
                                 [&](const Operand& o) { return o.name == not_this; });
        }
        const Operand* chosen = &operand();
        while (!fits(*chosen)) {
            chosen = &operand();
        }
        return *chosen;
    }

    // An int operand, or nothing when there is none.
    const Operand* int_operand() {
        if (std::all_of(operands_.begin(), operands_.end(),
                        [](const Operand& o) { return o.real; })) {
            return nullptr;
        }
        const Operand* chosen = &operand();
        while (chosen->real) {
            chosen = &operand();
        }
        return chosen;
    }

    // Each draw has a statement of its own, in the order of the text: the model of a seed must
    // not depend on the order in which the compiler evaluates operands.
    std::string atom() {
        const Operand& left = operand();
        switch (draw_.below(4)) {
        case 0:
        case 1: {
            const char* op = comparison(draw_);
            const std::int64_t value = constant_for(left.real);
            return left.name + " " + op + " " + number(value, left.real, true);
        }
        case 2: {
            const char* op = comparison(draw_);
            if (size() > 1) {
                return left.name + " " + op + " " + other_operand(left.name).name;
            }
            const std::int64_t value = constant_for(left.real);
            return left.name + " " + op + " " + number(value, left.real, true);
        }
        default: {
            const Operand& other = other_operand(left.name);
            const char* op = comparison(draw_);
            const bool real = left.real || other.real;
            const std::int64_t value = constant_for(real);
            return "(" + left.name + " + " + other.name + ") " + op + " " +
                   number(value, real, true);
        }
        }
    }

    std::string condition() {
        const unsigned shape = draw_.below(10);
        if (shape < 6) {
            return atom();
        }
        if (shape < 9) {
            const std::string first = atom();
            const std::string second = atom();
            return shape < 8 ? first + " && " + second : "(" + first + ") || (" + second + ")";
        }
        return "!(" + atom() + ")";
    }

    // An update of `target` that cannot leave the range its operands are in (a constant, a
    // copy, a negation or a division; a float is never divided, so that its values stay few).
    // An int target reads int operands only.
    std::string bounded_update(const Operand& target) {
        const std::string& name = target.name;
        switch (draw_.below(5)) {
        case 0: {
            const std::int64_t value = constant_for(target.real);
            return name + " = " + number(value, target.real, true);
        }
        case 1:
            return name + " = " + other_operand(name, !target.real).name;
        case 2:
            return name + " = -" + source_for(target).name;
        case 3: {
            const Operand& source = source_for(target);
            // A float source gives itself back, and an int one about itself: the division is a
            // float's only where the source is one.
            if (source.real || target.real) {
                return name + " = ((" + source.name + " * 4) + 1) / 4 - 0.25";
            }
            return name + " = " + source.name + " / " + std::to_string(2 + draw_.below(2));
        }
        default: {
            const std::int64_t shift = constant();
            const Operand& source = source_for(target);
            if (source.real || target.real) {
                return name + " = (" + source.name + " + " + number(shift, true) + ") - " +
                       number(shift, true);
            }
            return name + " = (" + source.name + (shift < 0 ? " - " : " + ") +
                   std::to_string(shift < 0 ? -shift : shift) + ") / " +
                   std::to_string(2 + draw_.below(2));
        }
        }
    }

    // An update of `target` that may grow a value; `guard` receives the condition, over the
    // values before the update, that keeps the result within the bound.
    std::string growing_update(const Operand& target, std::string& guard) {
        const std::string& name = target.name;
        const auto bound = static_cast<std::int64_t>(parameters_.value_bound);
        // A float steps by quarters: its values stay on a grid of a quarter.
        const std::int64_t unit = target.real ? 4 : 1;
        std::int64_t step = target.real ? draw_.between(1, 12) : draw_.between(1, 3);
        if (draw_.chance(50)) {
            step = -step;
        }
        switch (draw_.below(4)) {
        case 0: {
            const Operand& source = draw_.chance(70) ? target : source_for(target);
            const std::string step_text = number(step > 0 ? step : -step, target.real, true);
            guard = step > 0
                        ? source.name +
                              " <= " + number(unit * bound - step, target.real || source.real, true)
                        : source.name + " >= " +
                              number(-unit * bound - step, target.real || source.real, true);
            return name + " = " + source.name + (step > 0 ? " + " : " - ") + step_text;
        }
        case 1: {
            const std::int64_t factor = draw_.chance(70) ? 2 : -2;
            const Operand& source = source_for(target);
            guard = source.name + " <= " + number(bound / 2) + " && " + source.name +
                    " >= " + number(-bound / 2);
            return name + " = " + source.name + " * " + literal(factor);
        }
        default: {
            const Operand& other = other_operand(name, !target.real);
            const char* sign = draw_.chance(60) ? " + " : " - ";
            const std::string sum = name + sign + other.name;
            guard = sum + " <= " + number(bound) + " && " + sum + " >= " + number(-bound);
            return name + " = " + sum;
        }
        }
    }

    // Statements of an action: at most one growing update, first, then bounded updates and
    // at times an if statement. `guard` receives the growing update's condition or stays empty.
    std::string action(unsigned if_percent, std::string& guard) {
        std::string text;
        if (draw_.chance(50)) {
            text += growing_update(operand(), guard) + "; ";
        }
        const unsigned more = text.empty() ? 1 + draw_.below(2) : draw_.below(2);
        for (unsigned i = 0; i < more; ++i) {
            text += bounded_update(operand()) + "; ";
        }
        if (draw_.chance(if_percent)) {
            const std::string test = condition();
            text += "if (" + test + ") then " + bounded_update(operand()) + "; ";
            if (draw_.chance(60)) {
                text += "else " + bounded_update(operand()) + "; ";
            }
            text += "fi ";
        }
        return text;
    }

private:
    unsigned size() const { return static_cast<unsigned>(operands_.size()); }

    // An operand a target may read: any for a float, an int one for an int (the target itself
    // at least).
    const Operand& source_for(const Operand& target) {
        if (target.real) {
            return operand();
        }
        return *int_operand();
    }

    // A literal-only expression whose exact value is `value`, with products beyond 32 bits and
    // quotients of negative numbers on the way: each form keeps its value whatever the draws.
    std::string folded_integer(std::int64_t value) {
        const std::string v = "(" + literal(value) + ")";
        const auto wide = [this]() { return std::to_string(draw_.between(46341, 2147483646)); };
        switch (draw_.below(4)) {
        case 0: {
            const std::string a = wide();
            const std::string b = wide();
            return "((((" + a + " * " + b + ") / " + b + ") - " + a + ") + " + v + ")";
        }
        case 1: {
            const std::string a = wide();
            const std::string b = wide();
            return "(((" + a + " * " + b + ") - (" + a + " * " + b + ")) + " + v + ")";
        }
        case 2: {
            // value * k + r lies between value * k and the next multiple away from zero, so the
            // quotient truncated toward zero is value again.
            const std::int64_t k = draw_.between(65536, 2147483646);
            const std::int64_t r = draw_.between(0, k - 1);
            return "(((" + v + " * " + std::to_string(k) + ")" + (value < 0 ? " - " : " + ") +
                   std::to_string(r) + ") / " + std::to_string(k) + ")";
        }
        default: {
            const std::string a = wide();
            return "((" + a + " / (-(" + a + "))) * (-" + v + "))";
        }
        }
    }

    Draw& draw_;
    const RandomModelParameters& parameters_;
    std::vector<Operand> operands_;
};

std::string joined(const std::vector<std::string>& words, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        text += (i == 0 ? "" : separator) + words[i];
    }
    return text;
}

// A transition line "on p from a to b provided (g) do { ... }" or its internal form.
std::string transition_line(Draw& draw, const RandomModelParameters& parameters,
                            Expressions& expressions, const std::string& port, unsigned from,
                            unsigned to) {
    std::vector<std::string> guards;
    if (draw.chance(parameters.guard_percent)) {
        guards.push_back(expressions.condition());
    }
    std::string action;
    if (draw.chance(70)) {
        std::string growth;
        action = expressions.action(parameters.if_percent, growth);
        if (!growth.empty()) {
            guards.push_back(growth);
        }
    }
    std::string line = port.empty() ? "internal from " : "on " + port + " from ";
    line += place_name(from) + " to " + place_name(to);
    if (!guards.empty()) {
        line += " provided (" + joined(guards, " && ") + ")";
    }
    if (!action.empty()) {
        line += " do { " + action + "}";
    }
    return line;
}

// `needs_port`: the first transition is on a port, so that the model has one to connect.
AtomType atom_type(Draw& draw, const RandomModelParameters& parameters, const std::string& name,
                   bool needs_port) {
    AtomType type;
    type.name = name;
    type.variables = 1 + draw.below(std::max(parameters.max_variables, 1u));
    type.places = 2 + draw.below(std::max(parameters.max_places, 2u) - 1);
    std::vector<Operand> variables;
    for (unsigned v = 0; v < type.variables; ++v) {
        const bool real = parameters.float_percent > 0 && draw.chance(parameters.float_percent);
        type.real.push_back(real);
        variables.push_back(Operand{variable_name(v), real});
    }
    Expressions expressions(draw, parameters, variables);

    std::string initial = "initial to " + place_name(0) + " do { ";
    for (const Operand& variable : variables) {
        const std::int64_t value = expressions.constant_for(variable.real);
        initial += variable.name + " = " + expressions.number(value, variable.real, true) + "; ";
    }
    type.lines.push_back(initial + "}");

    // The port of a new transition: an earlier one at times, else a new one, exporting a
    // variable or nothing; empty for an internal transition.
    const auto port_for = [&]() -> std::string {
        if (draw.chance(parameters.internal_percent) && !(needs_port && type.ports.empty())) {
            return "";
        }
        if (!type.ports.empty() && (type.ports.size() >= 4 || draw.chance(35))) {
            return type.ports[draw.below(static_cast<unsigned>(type.ports.size()))].name;
        }
        Port port;
        port.name = "p" + std::to_string(type.ports.size());
        port.variable = draw.chance(65) ? static_cast<int>(draw.below(type.variables)) : -1;
        port.real = port.variable >= 0 && type.real[static_cast<unsigned>(port.variable)];
        type.ports.push_back(port);
        return port.name;
    };
    for (unsigned place = 0; place + 1 < type.places; ++place) {
        const std::string port = port_for();
        type.lines.push_back(
            transition_line(draw, parameters, expressions, port, place, place + 1));
    }
    const unsigned extra = draw.below(parameters.max_extra_transitions + 1);
    for (unsigned i = 0; i < extra; ++i) {
        const unsigned from = draw.below(type.places);
        unsigned to = from;
        const unsigned shape = draw.below(4);
        if (shape == 2) {
            to = draw.below(from + 1); // back to an earlier place
        } else if (shape == 3) {
            to = draw.below(type.places);
        }
        const std::string port = port_for();
        type.lines.push_back(transition_line(draw, parameters, expressions, port, from, to));
    }
    return type;
}

void write_atom_type(std::ostringstream& out, const AtomType& type) {
    out << "  atom type " << type.name << "()\n";
    for (unsigned v = 0; v < type.variables; ++v) {
        out << "    data " << (type.real[v] ? "float " : "int ") << variable_name(v) << "\n";
    }
    for (const Port& port : type.ports) {
        if (port.variable < 0) {
            out << "    export port Sync_t " << port.name << "()\n";
        } else {
            out << "    export port " << (port.real ? "Real_t " : "Value_t ") << port.name << "("
                << variable_name(static_cast<unsigned>(port.variable)) << ")\n";
        }
    }
    std::vector<std::string> places;
    for (unsigned p = 0; p < type.places; ++p) {
        places.push_back(place_name(p));
    }
    out << "    place " << joined(places, ", ") << "\n";
    for (const std::string& line : type.lines) {
        out << "    " << line << "\n";
    }
    out << "  end\n\n";
}

// A connector type over the ports, with a guard and a down action over their data at times.
std::string connector_type(Draw& draw, const RandomModelParameters& parameters,
                           const std::string& name, const std::vector<const Port*>& ports) {
    std::vector<std::string> parameters_text;
    std::vector<std::string> names;
    std::vector<Operand> data;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const std::string port = "q" + std::to_string(i);
        names.push_back(port);
        const char* type = ports[i]->variable < 0 ? "Sync_t "
                           : ports[i]->real       ? "Real_t "
                                                  : "Value_t ";
        parameters_text.push_back(type + port);
        if (ports[i]->variable >= 0) {
            data.push_back(Operand{port + ".v", ports[i]->real});
        }
    }
    std::string text = "  connector type " + name + "(" + joined(parameters_text, ", ") + ")\n";
    text += "    define " + joined(names, " ") + "\n";
    if (!data.empty() && draw.chance(60)) {
        Expressions expressions(draw, parameters, data);
        std::vector<std::string> guards;
        if (draw.chance(60)) {
            guards.push_back(expressions.condition());
        }
        std::string down;
        if (draw.chance(60)) {
            const Operand& target = expressions.operand();
            if (data.size() > 1 && draw.chance(60)) {
                down = target.name + " = " + expressions.other_operand(target.name).name + "; ";
            } else {
                std::string growth;
                down = expressions.growing_update(target, growth) + "; ";
                guards.push_back(growth);
            }
        }
        if (!guards.empty() || !down.empty()) {
            text += "    on " + joined(names, " ");
            if (!guards.empty()) {
                text += " provided (" + joined(guards, " && ") + ")";
            }
            if (!down.empty()) {
                text += " down { " + down + "}";
            }
            text += "\n";
        }
    }
    return text + "  end\n\n";
}

} // namespace

std::string random_model(std::uint64_t seed, const RandomModelParameters& parameters) {
    Draw draw(seed);
    const unsigned components = 1 + draw.below(std::max(parameters.max_components, 1u));

    std::vector<AtomType> types;
    std::vector<Instance> instances;
    for (unsigned c = 0; c < components; ++c) {
        Instance instance;
        instance.name = "c" + std::to_string(c);
        if (!types.empty() && draw.chance(parameters.shared_type_percent)) {
            instance.type = draw.below(static_cast<unsigned>(types.size()));
        } else {
            instance.type = types.size();
            types.push_back(
                atom_type(draw, parameters, "T" + std::to_string(types.size()), types.empty()));
        }
        instances.push_back(instance);
    }

    std::vector<PortUse> uses;
    for (std::size_t i = 0; i < instances.size(); ++i) {
        for (std::size_t p = 0; p < types[instances[i].type].ports.size(); ++p) {
            uses.push_back(PortUse{i, p});
        }
    }
    const auto port_of = [&](const PortUse& use) -> const Port& {
        return types[instances[use.instance].type].ports[use.port];
    };
    const auto qualified = [&](const PortUse& use) {
        return instances[use.instance].name + "." + port_of(use).name;
    };

    std::ostringstream connector_types;
    std::vector<std::string> connector_lines;
    std::vector<bool> synchronised(uses.size(), false);
    const auto add_connector = [&](const std::vector<std::size_t>& chosen) {
        const std::string name = "K" + std::to_string(connector_lines.size());
        std::vector<const Port*> ports;
        std::vector<std::string> arguments;
        for (const std::size_t u : chosen) {
            ports.push_back(&port_of(uses[u]));
            arguments.push_back(qualified(uses[u]));
        }
        connector_types << connector_type(draw, parameters, name, ports);
        connector_lines.push_back("connector " + name + " k" +
                                  std::to_string(connector_lines.size()) + "(" +
                                  joined(arguments, ", ") + ")");
    };

    // Multi-port connectors: each a port of two or more distinct components, all of one port
    // type (the type checker asks it).
    for (const PortKind kind : {PortKind::Plain, PortKind::Int, PortKind::Real}) {
        std::vector<std::size_t> with_ports;
        for (std::size_t i = 0; i < instances.size(); ++i) {
            const std::vector<Port>& ports = types[instances[i].type].ports;
            if (std::any_of(ports.begin(), ports.end(),
                            [kind](const Port& port) { return kind_of(port) == kind; })) {
                with_ports.push_back(i);
            }
        }
        if (with_ports.size() < 2) {
            continue;
        }
        const unsigned count = draw.below(parameters.max_multi_port_connectors + 1);
        for (unsigned k = 0; k < count; ++k) {
            const unsigned most = std::min<unsigned>(std::max(parameters.max_connector_ports, 2u),
                                                     static_cast<unsigned>(with_ports.size()));
            const unsigned size = 2 + draw.below(most - 1);
            std::vector<std::size_t> members = with_ports;
            for (std::size_t i = members.size(); i > 1; --i) {
                std::swap(members[i - 1], members[draw.below(static_cast<unsigned>(i))]);
            }
            members.resize(size);
            std::sort(members.begin(), members.end());
            std::vector<std::size_t> chosen;
            for (const std::size_t instance : members) {
                std::vector<std::size_t> candidates;
                for (std::size_t u = 0; u < uses.size(); ++u) {
                    if (uses[u].instance == instance && kind_of(port_of(uses[u])) == kind) {
                        candidates.push_back(u);
                    }
                }
                const std::size_t u =
                    candidates[draw.below(static_cast<unsigned>(candidates.size()))];
                chosen.push_back(u);
                synchronised[u] = true;
            }
            add_connector(chosen);
        }
    }
    // One-port connectors: for most ports that no multi-port connector takes, for some others.
    for (std::size_t u = 0; u < uses.size(); ++u) {
        if (draw.chance(synchronised[u] ? 20 : 90)) {
            add_connector({u});
        }
    }

    if (connector_lines.empty()) {
        add_connector({0}); // a compound type has a connector at least
    }

    // The target: a place other than the initial one, of one or two components.
    std::vector<std::size_t> targeted{draw.below(components)};
    if (components >= 2 && draw.chance(parameters.two_targets_percent)) {
        std::size_t second = draw.below(components - 1);
        if (second >= targeted.front()) {
            ++second;
        }
        targeted.push_back(second);
        std::sort(targeted.begin(), targeted.end());
    }
    std::vector<std::string> target_names;
    for (const std::size_t c : targeted) {
        const AtomType& type = types[instances[c].type];
        const unsigned place = draw.chance(60) ? type.places - 1 : 1 + draw.below(type.places - 1);
        target_names.push_back(instances[c].name + "." + place_name(place));
    }

    std::ostringstream out;
    out << "// A random model (seed " << seed << ").\n";
    out << "package Random\n";
    out << "  port type Sync_t()\n";
    out << "  port type Value_t(int v)\n";
    if (parameters.float_percent > 0) {
        out << "  port type Real_t(float v)\n";
    }
    out << "\n";
    for (const AtomType& type : types) {
        write_atom_type(out, type);
    }
    out << connector_types.str();
    out << "  compound type Top()\n";
    for (const Instance& instance : instances) {
        out << "    component " << types[instance.type].name << " " << instance.name << "()\n";
    }
    for (const std::string& line : connector_lines) {
        out << "    " << line << "\n";
    }
    out << "  end\n";
    out << "end\n";
    out << "BIPTARGET (" << joined(target_names, ", ") << ")\n";
    return out.str();
}

} // namespace tarnwick::explorer
