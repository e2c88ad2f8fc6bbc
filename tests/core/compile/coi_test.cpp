// Cones of influence against closures over the generator's own graph, and constants of
// expressions.

#include "core/compile/compile_coi.h"
#include "tests/core/compile/flatten_env.h"

#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// Compares the cones of influence computed for flat hierarchies with sets of names, first written
// out by hand and then derived from a dependency graph recorded while random models are generated;
// the last test does the same for the constants found in expressions. Hierarchies come from make()
// and stay owned by the fixture, which destroys them before the base class tears down its
// environment. Computed sets pass through names(), which turns them into strings and releases
// them.
class CoiTest : public FlattenEnv {
protected:
    void TearDown() override {
        for (FlatHierarchy_ptr h : hierarchies) {
            FlatHierarchy_destroy(h);
        }
        FlattenEnv::TearDown();
    }
    // A test that destroys one of these hierarchies itself must also remove it from the vector, or
    // TearDown would destroy it again.
    FlatHierarchy_ptr make() {
        hierarchies.push_back(FlatHierarchy_create(st));
        return hierarchies.back();
    }
    // Takes over the set: it is released once its members are copied, so the caller must not use
    // it afterwards.
    std::set<std::string> names(Set_t set) {
        std::set<std::string> result;
        for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            result.insert(shown(Set_GetMember(set, it)));
        }
        Set_ReleaseSet(set);
        return result;
    }
    std::set<std::string> cone(FlatHierarchy_ptr h, std::initializer_list<const char*> vars) {
        Set_t set = Set_MakeEmpty();
        for (const char* var : vars) {
            // Adding a member returns the set to go on with, so the variable has to be assigned
            // again each time.
            set = Set_AddMember(set, qname(var));
        }
        std::set<std::string> result = names(ComputeCOI(st, h, set));
        Set_ReleaseSet(set);
        return result;
    }
    std::vector<FlatHierarchy_ptr> hierarchies;
    typedef std::set<std::string> Names;
};

TEST_F(CoiTest, ConesOfAChainAndOfAFreeVariable) {
    for (const char* var : {"x", "y", "z", "free"}) {
        state_var(var, boolean());
    }
    FlatHierarchy_ptr h = make();
    FlatHierarchy_insert_assign(h, find(NEXT, qname("x")), qname("y"));
    // The chain runs from x through y to z, the first link by a next-state assignment and the
    // second by a current one. Nothing mentions the variable free, so its cone is itself.
    FlatHierarchy_insert_assign(h, qname("y"), qname("z"));
    EXPECT_EQ((Names{"x", "y", "z"}), cone(h, {"x"}));
    EXPECT_EQ((Names{"free"}), cone(h, {"free"}));
    EXPECT_EQ((Names{"free", "y", "z"}), cone(h, {"free", "y"}));

    bool reached = true;
    EXPECT_EQ((Names{"x", "y"}), names(ComputeCOIFixpoint(st, h, qname("x"), 1, &reached)));
    EXPECT_FALSE(reached);
    // Two steps already collect x, y and z, but the second one still added z, so the end is not
    // yet known. The third step adds nothing, and that is what sets the flag.
    EXPECT_EQ((Names{"x", "y", "z"}), names(ComputeCOIFixpoint(st, h, qname("x"), 2, &reached)));
    EXPECT_FALSE(reached);
    EXPECT_EQ((Names{"x", "y", "z"}), names(ComputeCOIFixpoint(st, h, qname("x"), 3, &reached)));
    EXPECT_TRUE(reached);
    EXPECT_EQ((Names{"x"}), names(ComputeCOIFixpoint(st, h, qname("x"), 0, &reached)));
    EXPECT_FALSE(reached);
    // A number contains no variables, so its cone is empty and complete without a step.
    EXPECT_EQ((Names{}), names(ComputeCOIFixpoint(st, h, num(3), 0, &reached)));
    EXPECT_TRUE(reached);
    // A negative limit means no limit, and the flag may be left out with a null pointer.
    EXPECT_EQ((Names{"x", "y", "z"}), names(ComputeCOIFixpoint(st, h, qname("x"), -1, nullptr)));
}

TEST_F(CoiTest, ConesBelongToTheHierarchyThatFilledThem) {
    for (const char* var : {"x", "y", "z"}) {
        state_var(var, boolean());
    }
    FlatHierarchy_ptr first = make();
    FlatHierarchy_insert_assign(first, find(NEXT, qname("x")), qname("y"));
    FlatHierarchy_ptr second = make();
    FlatHierarchy_insert_assign(second, find(NEXT, qname("x")), qname("z"));
    // The hierarchies are asked in turn, and the first one again, so that an answer kept for one
    // and given for the other would show up.
    EXPECT_EQ((Names{"x", "y"}), cone(first, {"x"}));
    EXPECT_EQ((Names{"x", "z"}), cone(second, {"x"}));
    EXPECT_EQ((Names{"x", "y"}), cone(first, {"x"}));
    // A hierarchy made where a destroyed one was is not taken for it.
    FlatHierarchy_destroy(first);
    // The destroyed hierarchy leaves the vector so that TearDown does not destroy it a second
    // time.
    hierarchies.erase(hierarchies.begin());
    FlatHierarchy_ptr third = make();
    // Here x is tied to z by an invariant and y does not occur, so a cone left over from the first
    // hierarchy would wrongly give x and y.
    FlatHierarchy_set_invar(third, flat("x = z"));
    EXPECT_EQ((Names{"x", "z"}), cone(third, {"x"}));
}

// Random models: variables of every kind assigned now, initially or next from random variables,
// and INIT, INVAR and TRANS constraints over random variables. The generator's own graph links a
// variable to every variable its assignments read and to every variable of a constraint it takes
// part in.
TEST_F(CoiTest, ConesEqualTheClosureOfTheGeneratedGraph) {
    const int count = 8;
    std::vector<std::string> vars;
    for (int k = 0; k < count; ++k) {
        vars.push_back("v" + std::to_string(k));
        // With eight variables, v0, v3 and v6 are inputs, v1, v4 and v7 are frozen, and v2 and v5
        // are state variables.
        if (k % 3 == 0) {
            input_var(vars.back(), boolean());
        } else if (k % 3 == 1) {
            frozen_var(vars.back(), boolean());
        } else {
            state_var(vars.back(), boolean());
        }
    }
    for (int round = 0; round < 30; ++round) {
        // The seed depends on the round alone, so a failing round builds the same model on the
        // next run.
        std::mt19937 random(100 + round);
        FlatHierarchy_ptr h = make();
        std::map<std::string, std::set<std::string>> graph;
        // Disjunctions: the index splits conjunctions of constraints into separate conjuncts.
        auto random_expr = [&](std::set<std::string>* read, bool allow_next) {
            // Each variable is picked with a chance of one in four. When none is picked the result
            // is null, which the callers have to skip.
            node_ptr expr = nullptr;
            for (int j = 0; j < count; ++j) {
                if (random() % 4 != 0) {
                    continue;
                }
                read->insert(vars[j]);
                node_ptr var = qname(vars[j]);
                // The set takes the plain name whether or not next() is put around it, since a
                // dependency counts the same for both.
                if (allow_next && random() % 2 == 0) {
                    var = find(NEXT, var);
                }
                expr = expr == nullptr ? var : find(OR, expr, var);
            }
            return expr;
        };
        for (int k = 0; k < count; ++k) {
            for (int form = 0; form < 3; ++form) {
                if (random() % 3 != 0) {
                    continue;
                }
                std::set<std::string> read;
                // Just the next-state form may read next values; the current and initial forms
                // read current ones.
                node_ptr value = random_expr(&read, form == 2);
                if (value == nullptr) {
                    continue;
                }
                node_ptr var = qname(vars[k]);
                node_ptr key = form == 0 ? var : form == 1 ? find(SMALLINIT, var) : find(NEXT, var);
                FlatHierarchy_insert_assign(h, key, value);
                graph[vars[k]].insert(read.begin(), read.end());
            }
        }
        for (int c = 0; c < 4; ++c) {
            // The four rounds give INIT, INVAR, TRANS and INIT again.
            int kind = c % 3 == 0 ? INIT : c % 3 == 1 ? INVAR : TRANS;
            std::set<std::string> read;
            node_ptr constraint = random_expr(&read, kind == TRANS);
            if (constraint == nullptr) {
                continue;
            }
            if (kind == INIT) {
                FlatHierarchy_add_init(h, constraint);
            } else if (kind == INVAR) {
                FlatHierarchy_add_invar(h, constraint);
            } else {
                FlatHierarchy_add_trans(h, constraint);
            }
            // A constraint ties its variables together in both directions, so each one gets the
            // whole set, itself included. An assignment above links just from the assigned
            // variable to those it reads.
            for (const std::string& v : read) {
                graph[v].insert(read.begin(), read.end());
            }
        }
        auto closure = [&](std::set<std::string> start, int steps, bool* fixpoint) {
            std::set<std::string> reached = start;
            std::set<std::string> frontier = start;
            // A breadth-first walk: each step follows the edges of the variables found in the step
            // before, and a negative limit lets it run until nothing new appears. The fixpoint is
            // reported when the last step added nothing, which is also how the computed flag
            // behaves on the chain x, y, z.
            for (int step = 0; (steps < 0 || step < steps) && !frontier.empty(); ++step) {
                std::set<std::string> next;
                for (const std::string& v : frontier) {
                    for (const std::string& w : graph[v]) {
                        if (reached.insert(w).second) {
                            next.insert(w);
                        }
                    }
                }
                frontier = next;
            }
            if (fixpoint != nullptr) {
                *fixpoint = frontier.empty();
            }
            return reached;
        };
        for (int k = 0; k < count; ++k) {
            SCOPED_TRACE("round " + std::to_string(round) + " " + vars[k]);
            EXPECT_EQ(closure({vars[k]}, -1, nullptr), cone(h, {vars[k].c_str()}));
            for (int steps = 0; steps <= 3; ++steps) {
                bool expected_fixpoint = false;
                std::set<std::string> expected = closure({vars[k]}, steps, &expected_fixpoint);
                // Starts as the opposite of the expected answer, so a call that left the flag
                // untouched would fail the check below.
                bool fixpoint = !expected_fixpoint;
                EXPECT_EQ(expected,
                          names(ComputeCOIFixpoint(st, h, qname(vars[k]), steps, &fixpoint)))
                    << steps;
                EXPECT_EQ(expected_fixpoint, fixpoint) << steps;
            }
        }
        // A cone of two variables has to equal the closure started from both at once.
        EXPECT_EQ(closure({vars[1], vars[4]}, -1, nullptr),
                  cone(h, {vars[1].c_str(), vars[4].c_str()}));
    }
}

TEST_F(CoiTest, ConstantsOfExpressions) {
    state_var("c", boolean());
    constant("a");
    constant("b");
    state_var("s", SymbType_create(env, SYMB_TYPE_ENUM, list({atom("a"), atom("b")})));
    // Reads as (s = b) | c, so b is its one constant; the variables s and c do not count.
    define("d", "", "s = b | c");
    parameter("m.p", "", "s = a");
    define("loop", "", "loop & c");
    const struct {
        const char* text;
        const char* context;
        Names expected;
    } rows[] = {
        {"case c : 1; TRUE : a; esac", "", {"1", "TRUE", "a"}},
        {"d & next(c)", "", {"b"}},
        {"p", "m", {"a"}},
        {"toint(c) + 0ud4_3", "", {"0ud4_3"}},
        {"c", "", {}},
    };
    // Constants are found through defines, through next() and through parameters: p in context m
    // stands for s = a and yields a. The TRUE guarding the last branch of the conditional counts
    // as a constant too.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // names() releases the returned set, so the second query also shows that the memo outlives
        // that release.
        EXPECT_EQ(row.expected,
                  names(Formula_GetConstants(st, parse(row.text), context(row.context))));
        // Again, from the memo.
        EXPECT_EQ(row.expected,
                  names(Formula_GetConstants(st, parse(row.text), context(row.context))));
    }
    // loop mentions itself, so following its body has to end in an error instead of going round
    // for ever.
    std::string circular =
        error_of([&] { names(Formula_GetConstants(st, qname("loop"), nullptr)); });
    EXPECT_NE(std::string::npos, circular.find("recursively defined: loop")) << circular;
    std::string unknown =
        error_of([&] { names(Formula_GetConstants(st, find(VAR, nullptr, nullptr), nullptr)); });
    // A VAR node is not an expression the walk knows, and the message gives its node type as a
    // number.
    EXPECT_NE(std::string::npos,
              unknown.find("\nformulaGetConstantsRecur: Reached undefined connective (138)\n"))
        << unknown;
}

} // namespace
