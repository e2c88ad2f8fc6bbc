// The transitions built by symbolic execution against a direct interpreter of the actions, for
// every valuation of the variables in a small box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "src/bip_type_system/types.h"
#include "tests/src/symexec/symexec_fixture.h"

namespace tarnwick::testing {
namespace {

// Runs BIP guards and actions on integer valuations keyed by the logic names of the variables.
class Interpreter {
public:
    Interpreter(const Scope& global_scope) : global_scope_(global_scope) {}

    // Truth values are the integers 0 and 1, so guards and arithmetic share one result type. A
    // variable that is absent from the valuation makes at() throw, and a node of a kind not
    // handled here makes the last cast throw, so nothing is silently read as 0.
    std::int64_t eval(const ASTExpression& e, const Scope& scope, const Valuation& values) const {
        if (const auto* id = dynamic_cast<const ASTIdExpression*>(&e)) {
            return values.at(name_of(*id, scope));
        }
        if (const auto* qualified = dynamic_cast<const ASTQualifiedIdExpression*>(&e)) {
            return values.at(name_of(*qualified));
        }
        if (const auto* literal = dynamic_cast<const ASTLiteralExpression*>(&e)) {
            // strtoll reads hexadecimal with base 16 and stops at a suffix.
            const std::string& text = literal->value();
            // 0x1F needs base 16 to give 31, as base 10 would stop at the x and return 0. In 20u
            // the suffix ends the number and leaves 20.
            const bool hex = text.size() > 1 && (text[1] == 'x' || text[1] == 'X');
            return std::strtoll(text.c_str(), nullptr, hex ? 16 : 10);
        }
        if (const auto* unary = dynamic_cast<const ASTUnaryExpression*>(&e)) {
            const std::int64_t a = eval(*unary->operand(), scope, values);
            // Any unary operator other than minus is taken as logical negation, which gives 1 for
            // 0 and 0 for everything else.
            return unary->un_operator() == ASTUnaryExpression::OP_MINUS ? -a : a == 0;
        }
        const auto& binary = dynamic_cast<const ASTBinaryExpression&>(e);
        // Both sides are evaluated before the operator is looked at, also for && and ||. This
        // changes no result, since eval writes nothing.
        const std::int64_t a = eval(*binary.left(), scope, values);
        const std::int64_t b = eval(*binary.right(), scope, values);
        switch (binary.bin_operator()) {
        case ASTBinaryExpression::OP_EQ:
            return a == b;
        case ASTBinaryExpression::OP_NE:
            return a != b;
        case ASTBinaryExpression::OP_GE:
            return a >= b;
        case ASTBinaryExpression::OP_GT:
            return a > b;
        case ASTBinaryExpression::OP_LE:
            return a <= b;
        case ASTBinaryExpression::OP_LT:
            return a < b;
        case ASTBinaryExpression::OP_AND:
            return a != 0 && b != 0;
        case ASTBinaryExpression::OP_OR:
            return a != 0 || b != 0;
        case ASTBinaryExpression::OP_MINUS:
            return a - b;
        case ASTBinaryExpression::OP_MULT:
            return a * b;
        case ASTBinaryExpression::OP_PLUS:
            return a + b;
        default:
            // An operator that is not listed fails the test instead of passing with a made-up
            // value.
            ADD_FAILURE() << "operator outside the interpreter";
            return 0;
        }
    }

    // Statements change the valuation in place and in order, so each one reads what the earlier
    // ones wrote. From x = 1 and y = 2, "x = y; y = x;" ends with both at 2.
    void exec(const ASTStatement& s, const Scope& scope, Valuation& values) const {
        if (const auto* expression = dynamic_cast<const ASTExpressionStatement*>(&s)) {
            // An expression statement is taken to be an assignment, with the target on the left
            // and the value on the right; the operator itself is not looked at.
            const auto& assignment =
                dynamic_cast<const ASTBinaryExpression&>(*expression->expression());
            const std::int64_t value = eval(*assignment.right(), scope, values);
            values[target_name(*assignment.left(), scope)] = value;
        } else if (const auto* branch = dynamic_cast<const ASTIfStatement*>(&s)) {
            if (eval(*branch->condition(), scope, values) != 0) {
                exec(*branch->then_clause(), scope, values);
            } else if (branch->else_clause() != nullptr) {
                exec(*branch->else_clause(), scope, values);
            }
        } else {
            for (const auto& statement :
                 dynamic_cast<const ASTCompoundStatement&>(s).statements()) {
                // The statement list of a compound may hold null entries, which do nothing.
                if (statement != nullptr) {
                    exec(*statement, scope, values);
                }
            }
        }
    }

    // An automaton without a name stands for the connectors, whose expressions are resolved in the
    // global scope. Any other name must be that of a component in that scope.
    const Scope& scope_of(const CFAEdge& edge) const {
        const std::string& name = edge.from().cfa().name();
        if (name.empty()) {
            return global_scope_;
        }
        return dynamic_cast<Component*>(global_scope_.lookup(name))->component_scope();
    }

    // The step of the edges together: every guard over the values before, then the actions.
    bool step(const std::vector<const CFAEdge*>& edges, const Valuation& before,
              Valuation& after) const {
        // Guards are read from the values before the step even when an earlier edge in the list
        // writes their variables.
        bool enabled = true;
        for (const CFAEdge* edge : edges) {
            if (edge->guard() != nullptr) {
                enabled = enabled && eval(*edge->guard(), scope_of(*edge), before) != 0;
            }
        }
        // The actions then share one valuation in list order, so the order of the edges matters.
        // They run even when a guard is false, because the update formula is compared separately
        // from the guard and needs a result in both cases.
        after = before;
        for (const CFAEdge* edge : edges) {
            if (edge->action() != nullptr) {
                exec(*edge->action(), scope_of(*edge), after);
            }
        }
        return enabled;
    }

private:
    // The key must be spelled exactly as the builder names its variables: y$c1 for a plain
    // variable, x_global_c1 for an exported one. The component comes from the variable's own
    // scope, not from the scope in which the lookup started.
    std::string name_of(const ASTIdExpression& id, const Scope& scope) const {
        const auto* variable = dynamic_cast<const DataVariable*>(scope.lookup(id.name()->name()));
        const auto& component = dynamic_cast<const ComponentScope&>(*variable->scope());
        return id.name()->name() + (variable->global() ? "_global_" : "$") +
               component.component().name();
    }
    // The qualifier has to be the component's name, so that c1.x gives x_global_c1, the same key
    // that plain x gives inside c1.
    std::string name_of(const ASTQualifiedIdExpression& id) const {
        return id.name()->name() + "_global_" + id.qualifier()->name();
    }
    std::string target_name(const ASTExpression& target, const Scope& scope) const {
        if (const auto* id = dynamic_cast<const ASTIdExpression*>(&target)) {
            return name_of(*id, scope);
        }
        return name_of(dynamic_cast<const ASTQualifiedIdExpression&>(target));
    }

    // Held by reference, so the model must outlive the interpreter.
    const Scope& global_scope_;
};

// Calls `visit` with every choice of one index below each size, until it returns false.
template <class Visit> void for_each_choice(const std::vector<std::size_t>& sizes, Visit visit) {
    // Counts like an odometer whose first digit runs fastest: sizes 2 and 3 give (0,0), (1,0),
    // (0,1), (1,1), (0,2), (1,2). Each size must be at least 1, because index 0 is visited without
    // a check. With no sizes at all, visit runs once with an empty index.
    std::vector<std::size_t> index(sizes.size(), 0);
    for (;;) {
        if (!visit(index)) {
            return;
        }
        std::size_t i = 0;
        while (i < index.size() && ++index[i] == sizes[i]) {
            index[i++] = 0;
        }
        // The carry has run past the last digit, so all the choices have been made.
        if (i == index.size()) {
            return;
        }
    }
}

// The edges of one step: "c1", "c2" for the components' transitions, "k" for the connector's.
struct Case {
    ModelText text;
    std::vector<std::string> edges;
};

// These are the keys of every valuation.
const std::vector<std::string> all_variables = {"x_global_c1", "y$c1", "u_global_c2", "v$c2"};

class TransitionOracle : public SymexecTest {
protected:
    // Every valuation over the box of the variables of the transition (the others stay 0), and
    // for each every next valuation of those variables near the interpreter's.
    void check(const Case& c, const std::string& label) {
        load(c.text);
        const std::vector<const CFAEdge*> edges = edges_named(c.edges);
        std::unique_ptr<Transition> transition(edges.size() == 1
                                                   ? builder->build_transition(*edges[0])
                                                   : builder->build_transition(edges));
        ASSERT_NE(transition->guard(), nullptr);
        std::vector<std::string> domain;
        // Turns the transition's variable set back into names, so that the box spans just the
        // variables the transition claims to concern.
        for (const std::string& name : all_variables) {
            for (const brannoc::Expression* v : transition->variables()) {
                if (v->equals(*variable(name))) {
                    domain.push_back(name);
                }
            }
        }
        // A variable of the transition that matches no known name would otherwise go unvaried and
        // unchecked.
        ASSERT_EQ(domain.size(), transition->variables().size()) << label;

        const Interpreter interpreter(*model.scope);
        // Four values for each variable keep the run small, at most 4 * 4 * 4 * 4 = 256
        // valuations, while covering both signs, zero and a number whose products differ from its
        // operands.
        const std::vector<std::int64_t> box = {-1, 0, 1, 2};
        for_each_choice(std::vector<std::size_t>(domain.size(), box.size()),
                        [&](const std::vector<std::size_t>& index) {
                            Valuation before;
                            for (const std::string& name : all_variables) {
                                before[name] = 0;
                            }
                            for (std::size_t i = 0; i < domain.size(); ++i) {
                                before[domain[i]] = box[index[i]];
                            }
                            Valuation after;
                            const bool enabled = interpreter.step(edges, before, after);
                            // The guard gets no next values, since it may speak only of the state
                            // before the step.
                            EXPECT_EQ(value_of(*transition->guard(), before, {}) != 0, enabled)
                                << label;
                            // A wrong update ends the walk through the box at once, whereas a
                            // wrong guard is reported and the walk goes on.
                            return check_update(*transition, domain, before, after, label);
                        });
    }

    // False after the first disagreement.
    bool check_update(const Transition& transition, const std::vector<std::string>& domain,
                      const Valuation& before, const Valuation& after, const std::string& label) {
        // Variables outside the set keep their values.
        for (const auto& entry : after) {
            // The formula puts no constraint on a variable outside the set, so a change there
            // would be lost without any disagreement showing up in the comparison below.
            if (std::find(domain.begin(), domain.end(), entry.first) == domain.end() &&
                entry.second != before.at(entry.first)) {
                ADD_FAILURE() << label << ": " << entry.first << " changes outside the set";
                return false;
            }
        }
        // Candidates per variable: 0, the value before and the interpreter's with its neighbours.
        std::vector<std::vector<std::int64_t>> candidates;
        for (const std::string& name : domain) {
            // The set removes duplicates, so no choice is tried twice. A variable going from 2 to
            // 3 gets 0, 2, 3 and 4; one that stays at 0 gets -1, 0 and 1. These values expose a
            // lost update, an error by one and a formula that leaves the variable open.
            std::set<std::int64_t> values = {0, before.at(name)};
            for (std::int64_t d = -1; d <= 1; ++d) {
                values.insert(after.at(name) + d);
            }
            candidates.emplace_back(values.begin(), values.end());
        }
        std::vector<std::size_t> sizes;
        for (const auto& values : candidates) {
            sizes.push_back(values.size());
        }
        bool agree = true;
        for_each_choice(sizes, [&](const std::vector<std::size_t>& index) {
            Valuation next;
            // Just one choice is expected, the one equal to the interpreter's result in every
            // variable, so the formula must both admit it and refuse all the others. With an empty
            // domain this stays true, and the formula must then hold as it is.
            bool expected = true;
            for (std::size_t i = 0; i < domain.size(); ++i) {
                next[domain[i]] = candidates[i][index[i]];
                expected = expected && next[domain[i]] == after.at(domain[i]);
            }
            const bool admitted = value_of(*transition.formula(), before, next) != 0;
            if (admitted != expected) {
                ADD_FAILURE() << label << ": the update formula "
                              << (admitted ? "admits" : "refuses")
                              << " a next valuation the interpreter "
                              << (expected ? "reaches" : "does not reach");
                agree = false;
            }
            return agree;
        });
        return agree;
    }
};

TEST_F(TransitionOracle, AgreesWithTheInterpreter) {
    std::vector<std::pair<std::string, Case>> cases;
    auto add = [&cases](const std::string& label, Case c) { cases.emplace_back(label, c); };
    {
        Case c;
        c.text.a_guard = "x > 0";
        c.text.a_action = "x = x + 1;";
        c.edges = {"c1"};
        add("increment", c);
    }
    {
        Case c;
        c.text.a_action = "x = y; y = x;";
        c.edges = {"c1"};
        add("read after write", c);
    }
    {
        Case c;
        // From x = 2 and y = 1 the guard holds, y becomes 2 - 31 + 20 = -9, and x then reads that
        // new y and becomes 9.
        c.text.a_guard = "x != y && !(y < -1)";
        c.text.a_action = "y = x * y - 0x1F + 20u; x = -y;";
        c.edges = {"c1"};
        add("arithmetic and literals", c);
    }
    {
        Case c;
        // When x is not positive, the formula still has to say that y keeps its value; leaving
        // that out would admit any next y.
        c.text.a_action = "if (x > 0) then y = y + 1; fi";
        c.edges = {"c1"};
        add("if without else", c);
    }
    {
        Case c;
        // The last statement has to see the values of the branch taken. From x = 1 and y = 0 it
        // adds 0 and 1, giving x = 1; from x = 0 it adds 0 and 2, giving x = 2.
        c.text.a_action = "if (x > 0) then y = 1; x = x - 1; else y = 2; fi x = x + y;";
        c.edges = {"c1"};
        add("if with else, read after", c);
    }
    {
        Case c;
        // x = 0 belongs to the outer else and runs whether or not y is 0: from x = -1 and y = 0
        // the step ends with y = 5 and x = 0.
        c.text.a_action = "if (x > 0) then if (y > 0) then x = y; else y = x; fi "
                          "else if (y == 0) then y = 5; fi x = 0; fi";
        c.edges = {"c1"};
        add("nested if", c);
    }
    {
        Case c;
        c.text.b_action = "if (u >= v || u == 0) then if (v < 0) then u = v; fi fi";
        c.edges = {"c2"};
        add("nested if without else", c);
    }
    {
        Case c;
        // From x = 0 the action makes x 1, yet the connector's guard must still be false, because
        // it reads x before the step.
        c.text.a_action = "x = x + 1;";
        c.text.k_guard = "f1.w > 0";
        c.edges = {"c1", "k"};
        add("second guard reads what the first action writes", c);
    }
    {
        Case c;
        // The connector's edge comes first, so the components work on the values it hands down.
        // From x = 2, y = 0, u = 1, v = 1 it sets x = 1 and u = 0, after which y becomes 1 and v
        // becomes 0 + 1 = 1.
        c.text.k_guard = "f1.w >= f2.w";
        c.text.k_action = "f1.w = f2.w; f2.w = 0;";
        c.text.a_guard = "y < 2";
        c.text.a_action = "y = x;";
        c.text.b_action = "v = u + v;";
        c.edges = {"k", "c1", "c2"};
        add("down action before component actions", c);
    }
    {
        Case c;
        // The else branch can make the component's condition true: from x = 0 and u = 0 it sets x
        // = 1, so y then grows by 1.
        c.text.k_guard = "f1.w == f2.w";
        c.text.k_action = "if (f1.w > 0) then f2.w = f2.w - 1; else f1.w = 1; fi";
        c.text.a_action = "if (x == 1) then y = y + x; fi";
        c.edges = {"k", "c1"};
        add("conditional down action", c);
    }
    {
        Case c;
        // The domain is empty here, so the box is visited once and both guard and formula must be
        // true.
        c.edges = {"c1"};
        add("neither guard nor action", c);
    }
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.first);
        check(entry.second, entry.first);
    }
}

} // namespace
} // namespace tarnwick::testing
