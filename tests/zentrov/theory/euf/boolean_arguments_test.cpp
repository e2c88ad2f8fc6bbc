// Boolean terms as arguments of functions, through the search engine and
// the theory manager: their truth values reach the equality solver whether
// their variables were made before the atom, by it, or assigned already, and
// connectives, which no clause would define there, are refused.
#include "tests/zentrov/dpll/dpll_testing.h"
#include "tests/zentrov/theory/euf/euf_testing.h"

#include "zentrov/dpll/theorymanager.h"
#include "zentrov/preprocess/polaritychecker.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using euftesting::Term;
using euftesting::Vocabulary;

class Search {
public:
    // With eager combination, every candidate pair of interface terms (the
    // bit-vector and floating-point solvers make a second group) becomes an
    // atom.
    explicit Search(int dyn_ack = 0, bool combination = false) : v(e.tm) {
        e.config.model_generation = true;
        e.config.theory.la.enabled = false;
        e.config.theory.interface_eq_policy = combination ? 1 : 2;
        e.config.theory.euf.dyn_ack = dyn_ack;
        manager_.reset(new zent::TheoryManager(&e.config.theory, &e.tm, &e.get()));
        e->set_theory_manager(manager_.get());
        const zent::DataType* i = e.tm.get_integer_type();
        k = e.tm.make_symbol("k", e.tm.get_function_type({i}, i));
        q = e.tm.make_symbol("q", e.tm.get_function_type({i}, e.tm.get_bool_type()));
        b2 = v.constant("b2", e.tm.get_bool_type());
    }
    ~Search() { e->set_theory_manager(nullptr); }

    zent::TheoryManager& manager() { return *manager_; }

    // k and q are declared over Int: applied to Booleans without type checks.
    const Term* app(const zent::Symbol* s, const Term* arg) {
        e.tm.enable_typechecking(false);
        const Term* t = v.app(s, {arg});
        e.tm.enable_typechecking(true);
        return t;
    }
    int var(const Term* t) {
        int out = -1;
        e->make_proxy(t, out);
        return out;
    }
    // A clause of literals (term, positive).
    void add(const std::vector<std::pair<const Term*, bool>>& clause) {
        std::vector<dplltesting::Lit> lits;
        for (const auto& [t, positive] : clause) {
            lits.push_back(dplltesting::make_lit(var(t), !positive));
        }
        e->add_clause_inplace(lits, false, true);
    }
    void unit(const Term* t, bool positive = true) { add({{t, positive}}); }

    dplltesting::Engine e;
    Vocabulary v;
    const zent::Symbol* k;
    const zent::Symbol* q;
    const Term* b2;

private:
    std::unique_ptr<zent::TheoryManager> manager_;
};

struct Case {
    const char* name;
    std::function<void(Search&)> build;
    bool sat;
};

TEST(BooleanArguments, ReachTheEqualitySolver) {
    const Case cases[] = {
        {"constants told before the atom",
         [](Search& s) {
             s.unit(s.v.b0);
             s.unit(s.v.b1);
             s.unit(s.v.eq(s.app(s.k, s.v.b0), s.app(s.k, s.v.b1)), false);
         },
         false},
        {"constants told by the atom",
         [](Search& s) {
             s.unit(s.v.eq(s.app(s.k, s.v.b0), s.app(s.k, s.v.b1)), false);
             s.unit(s.v.b0);
             s.unit(s.v.b1);
         },
         false},
        {"both false",
         [](Search& s) {
             s.unit(s.v.eq(s.app(s.k, s.v.b0), s.app(s.k, s.v.b1)), false);
             s.unit(s.v.b0, false);
             s.unit(s.v.b1, false);
         },
         false},
        {"different truth values",
         [](Search& s) {
             s.unit(s.v.eq(s.app(s.k, s.v.b0), s.app(s.k, s.v.b1)), false);
             s.unit(s.v.b0);
             s.unit(s.v.b1, false);
         },
         true},
        {"three arguments with distinct images",
         [](Search& s) {
             const Term* t[] = {s.app(s.k, s.v.b0), s.app(s.k, s.v.b1), s.app(s.k, s.b2)};
             s.unit(s.v.eq(t[0], t[1]), false);
             s.unit(s.v.eq(t[0], t[2]), false);
             s.unit(s.v.eq(t[1], t[2]), false);
         },
         false},
        {"two arguments with distinct images",
         [](Search& s) { s.unit(s.v.eq(s.app(s.k, s.v.b0), s.app(s.k, s.v.b1)), false); }, true},
        {"predicate over arguments of one truth value",
         [](Search& s) {
             s.unit(s.app(s.q, s.v.b0));
             s.unit(s.app(s.q, s.v.b1), false);
             s.add({{s.v.b0, true}, {s.v.b1, false}});
             s.add({{s.v.b0, false}, {s.v.b1, true}});
         },
         false},
        {"argument against the constant true",
         [](Search& s) {
             s.unit(s.v.eq(s.app(s.k, s.v.b0), s.app(s.k, s.e.tm.make_true())), false);
             s.unit(s.v.b0);
         },
         false},
        {"equality as an argument",
         [](Search& s) {
             s.unit(s.v.eq(s.v.x[0], s.v.x[1]));
             s.unit(s.v.eq(s.app(s.k, s.v.eq(s.v.x[0], s.v.x[1])), s.app(s.k, s.v.b0)), false);
             s.unit(s.v.b0);
         },
         false},
        {"predicate as an argument, seen only there",
         [](Search& s) {
             const Term* px[] = {s.v.app(s.v.p, {s.v.x[0]}), s.v.app(s.v.p, {s.v.x[1]}),
                                 s.v.app(s.v.p, {s.v.x[2]})};
             const Term* t[] = {s.app(s.k, px[0]), s.app(s.k, px[1]), s.app(s.k, px[2])};
             s.unit(s.v.eq(t[0], t[1]), false);
             s.unit(s.v.eq(t[0], t[2]), false);
             s.unit(s.v.eq(t[1], t[2]), false);
         },
         false},
        {"predicate over a predicate",
         [](Search& s) {
             s.unit(s.app(s.q, s.app(s.q, s.v.b0)));
             s.unit(s.app(s.q, s.app(s.q, s.v.b1)), false);
             s.unit(s.v.b0);
             s.unit(s.v.b1);
         },
         false},
    };
    // Dynamic Ackermann expansion adds lemmas over congruent applications;
    // eager theory combination pairs the interface terms, among them the
    // Boolean arguments.
    for (int dyn_ack : {0, 1, 2}) {
        for (bool combination : {false, true}) {
            for (const Case& c : cases) {
                Search s(dyn_ack, combination);
                c.build(s);
                EXPECT_EQ(s.e->solve(), c.sat)
                    << c.name << ", dyn_ack " << dyn_ack << ", combination " << combination;
            }
        }
    }
}

// The argument's variable is assigned, and was handed over, before any atom
// makes it an argument; under a backtrack point, the atom is retracted with
// it and the argument must still reach the solver afterwards.
TEST(BooleanArguments, AssignedBeforeTheAtomAndAcrossPop) {
    for (bool push : {false, true}) {
        Search s;
        s.unit(s.v.b0);
        s.unit(s.v.b1);
        ASSERT_TRUE(s.e->solve());
        for (int round = 0; round < 2; ++round) {
            if (push) {
                s.e->push_backtrack_point();
            }
            s.unit(s.v.eq(s.app(s.k, s.v.b0), s.app(s.k, s.v.b1)), false);
            EXPECT_FALSE(s.e->solve()) << "push " << push << " round " << round;
            if (!push) {
                break;
            }
            s.e->pop_backtrack_point();
            EXPECT_TRUE(s.e->solve()) << "round " << round;
        }
    }
}

// b0 occurs only positively in the formulas, so pure-literal filtering would
// keep its false literal from the solvers; as an argument it must reach
// them: k(b0) differs from both k(true) and k(false).
TEST(BooleanArguments, AreNeverFiltered) {
    Search s;
    s.e.config.theory.pure_literal_filtering = true;
    zent::PolarityChecker polarity(&s.e.tm);
    s.manager().set_polarity_checker(&polarity);
    const Term* c = s.v.constant("c", s.e.tm.get_bool_type());
    const Term* kb = s.app(s.k, s.v.b0);
    const Term* formulas[] = {
        s.e.tm.make_or(s.v.b0, c),
        s.e.tm.make_not(s.v.eq(kb, s.app(s.k, s.e.tm.make_true()))),
        s.e.tm.make_not(s.v.eq(kb, s.app(s.k, s.e.tm.make_false()))),
    };
    for (const Term* f : formulas) {
        polarity.add_formula(f);
    }
    s.add({{s.v.b0, true}, {c, true}});
    s.unit(s.v.eq(kb, s.app(s.k, s.e.tm.make_true())), false);
    s.unit(s.v.eq(kb, s.app(s.k, s.e.tm.make_false())), false);
    // Decided false above level 0, where the filter applies.
    s.e->set_user_polarity(s.var(s.v.b0), zent::l_False);
    s.e->set_user_polarity(s.var(c), zent::l_True);
    EXPECT_FALSE(s.e->solve());
}

TEST(BooleanArguments, ConnectivesAreRefused) {
    struct Refused {
        const char* name;
        std::function<const Term*(Search&)> argument;
    };
    const Refused cases[] = {
        {"and", [](Search& s) { return s.e.tm.make_and(s.v.b0, s.v.b1); }},
        {"or", [](Search& s) { return s.e.tm.make_or(s.v.b0, s.v.b1); }},
        {"not", [](Search& s) { return s.e.tm.make_not(s.v.b0); }},
        {"iff", [](Search& s) { return s.e.tm.make_iff(s.v.b0, s.v.b1); }},
    };
    for (const Refused& c : cases) {
        Search s;
        const Term* atom = s.v.eq(s.app(s.k, c.argument(s)), s.v.x[0]);
        int v = -1;
        try {
            s.e->make_proxy(atom, v);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const zent::TheoryManager::error& err) {
            const std::string prefix = "Boolean connective as an argument not supported: ";
            EXPECT_EQ(std::string(err.what()).substr(0, prefix.size()), prefix);
        }
        EXPECT_EQ(s.e->proxy_for_term(atom), -1) << c.name;
        // Nothing of it is left behind.
        s.unit(s.v.b0);
        s.unit(s.v.b1);
        s.unit(s.v.eq(s.app(s.k, s.v.b0), s.app(s.k, s.v.b1)), false);
        EXPECT_FALSE(s.e->solve()) << c.name;
    }
}

} // namespace
