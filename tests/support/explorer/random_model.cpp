#include "tests/support/explorer/random_model.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick::explorer {

namespace {

// Numbers from the seed alone (splitmix64), the same on every platform.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // A number in [0, n); 0 when n is 0.
    unsigned below(unsigned n) { return n == 0 ? 0 : static_cast<unsigned>(next() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    std::int64_t between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(below(static_cast<unsigned>(high - low + 1)));
    }

private:
    std::uint64_t state_;
};

struct Port {
    std::string name;
    int variable = -1; // the exported variable; -1 for a port without data
};

struct AtomType {
    std::string name;
    unsigned variables = 0;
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

// Writes expressions over a list of operand names (variables, or port data "p.v").
class Expressions {
public:
    Expressions(Draw& draw, const RandomModelParameters& parameters,
                std::vector<std::string> operands)
        : draw_(draw), parameters_(parameters), operands_(std::move(operands)) {}

    std::int64_t constant() {
        const auto bound = static_cast<std::int64_t>(parameters_.max_constant);
        return draw_.between(-bound, bound);
    }

    // A literal; a negative one as the negation the grammar reads.
    static std::string literal(std::int64_t value) {
        return value < 0 ? "-" + std::to_string(-value) : std::to_string(value);
    }

    const std::string& operand() { return operands_[draw_.below(size())]; }

    // An operand other than `not_this` when there is one.
    const std::string& other_operand(const std::string& not_this) {
        if (size() == 1) {
            return operands_.front();
        }
        const std::string* chosen = &operand();
        while (*chosen == not_this) {
            chosen = &operand();
        }
        return *chosen;
    }

    // Each draw has a statement of its own, in the order of the text: the model of a seed must
    // not depend on the order in which the compiler evaluates operands.
    std::string atom() {
        const std::string& left = operand();
        switch (draw_.below(4)) {
        case 0:
        case 1: {
            const char* op = comparison(draw_);
            return left + " " + op + " " + literal(constant());
        }
        case 2: {
            const char* op = comparison(draw_);
            if (size() > 1) {
                return left + " " + op + " " + other_operand(left);
            }
            return left + " " + op + " " + literal(constant());
        }
        default: {
            const std::string other = other_operand(left);
            const char* op = comparison(draw_);
            return "(" + left + " + " + other + ") " + op + " " + literal(constant());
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
    // copy, a negation or a division).
    std::string bounded_update(const std::string& target) {
        switch (draw_.below(5)) {
        case 0:
            return target + " = " + literal(constant());
        case 1:
            return target + " = " + other_operand(target);
        case 2:
            return target + " = -" + operand();
        case 3: {
            const std::string& source = operand();
            return target + " = " + source + " / " + std::to_string(2 + draw_.below(2));
        }
        default: {
            const std::int64_t shift = constant();
            const std::string& source = operand();
            return target + " = (" + source + (shift < 0 ? " - " : " + ") +
                   std::to_string(shift < 0 ? -shift : shift) + ") / " +
                   std::to_string(2 + draw_.below(2));
        }
        }
    }

    // An update of `target` that may grow a value; `guard` receives the condition, over the
    // values before the update, that keeps the result within the bound.
    std::string growing_update(const std::string& target, std::string& guard) {
        const auto bound = static_cast<std::int64_t>(parameters_.value_bound);
        std::int64_t step = draw_.between(1, 3);
        if (draw_.chance(50)) {
            step = -step;
        }
        switch (draw_.below(4)) {
        case 0: {
            const std::string& source = draw_.chance(70) ? target : operand();
            guard = step > 0 ? source + " <= " + literal(bound - step)
                             : source + " >= " + literal(-bound - step);
            return target + " = " + source + (step > 0 ? " + " : " - ") +
                   std::to_string(step > 0 ? step : -step);
        }
        case 1: {
            const std::int64_t factor = draw_.chance(70) ? 2 : -2;
            const std::string& source = operand();
            guard = source + " <= " + literal(bound / 2) + " && " + source +
                    " >= " + literal(-bound / 2);
            return target + " = " + source + " * " + literal(factor);
        }
        default: {
            const std::string& other = other_operand(target);
            const char* sign = draw_.chance(60) ? " + " : " - ";
            const std::string sum = target + sign + other;
            guard = sum + " <= " + literal(bound) + " && " + sum + " >= " + literal(-bound);
            return target + " = " + sum;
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

    Draw& draw_;
    const RandomModelParameters& parameters_;
    std::vector<std::string> operands_;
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
    std::vector<std::string> variables;
    for (unsigned v = 0; v < type.variables; ++v) {
        variables.push_back(variable_name(v));
    }
    Expressions expressions(draw, parameters, variables);

    std::string initial = "initial to " + place_name(0) + " do { ";
    for (const std::string& variable : variables) {
        initial += variable + " = " + Expressions::literal(expressions.constant()) + "; ";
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
        out << "    data int " << variable_name(v) << "\n";
    }
    for (const Port& port : type.ports) {
        if (port.variable < 0) {
            out << "    export port Sync_t " << port.name << "()\n";
        } else {
            out << "    export port Value_t " << port.name << "("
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
    std::vector<std::string> data;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const std::string port = "q" + std::to_string(i);
        names.push_back(port);
        parameters_text.push_back((ports[i]->variable < 0 ? "Sync_t " : "Value_t ") + port);
        if (ports[i]->variable >= 0) {
            data.push_back(port + ".v");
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
            const std::string& target = expressions.operand();
            if (data.size() > 1 && draw.chance(60)) {
                down = target + " = " + expressions.other_operand(target) + "; ";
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
    for (const bool with_data : {false, true}) {
        std::vector<std::size_t> with_ports;
        for (std::size_t i = 0; i < instances.size(); ++i) {
            const std::vector<Port>& ports = types[instances[i].type].ports;
            if (std::any_of(ports.begin(), ports.end(), [with_data](const Port& port) {
                    return (port.variable >= 0) == with_data;
                })) {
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
                    if (uses[u].instance == instance &&
                        (port_of(uses[u]).variable >= 0) == with_data) {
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
    out << "  port type Value_t(int v)\n\n";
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
