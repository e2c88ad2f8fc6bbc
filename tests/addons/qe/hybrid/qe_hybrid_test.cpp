// The hybrid engine against the all-SMT projection under every combination of its switches,
// the exact shapes of the Boolean abstraction, and walks over a checker that cannot answer.

#include "addons/src/addons/qe/hybrid/qe_hybrid_int.h"

#include "addons/src/addons/qe/hybrid/qe_hybrid.h"
#include "addons/src/addons/qe/zent/qe_zent.h"
#include "addons/src/addons/zentrov/enc/TCCZentEnc_private.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/dd/dd.h"
#include "core/set/set.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/error_mgr_private.h"
#include "core/wff/expr_mgr.h"
#include "tests/addons/qe/qe_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Projects formulas that mix Boolean variables with arithmetic onto a set of important variables
// and requires the hybrid engine to return the very diagram that the SMT projection returns.
// QeHybrid turns the table rows into formulas and variable sets and enumerates the engine's
// switches. HybridCallbacks builds the engine's context by hand to test how theory predicates are
// normalised, replaced by fresh Boolean variables and mapped back. Walks runs the four BDD walks
// directly, with a constraint checker that answers and with one that has been taken away. The
// variables have to be declared and made ready before a formula is parsed.
struct Row {
    const char* formula;
    // A name is either a plain variable or written as next(v); important_of understands just these
    // two forms.
    std::vector<const char*> important;
    // The same formula for the SMT projection, which has no set membership; null when equal.
    const char* for_smt = nullptr;
};

// Boolean variables, linear integer and real predicates, equalities written both ways, set
// membership, next, if-then-else and case, no model at all.
const std::vector<Row> TABLE = {
    {"(p0 <-> x > 0) & (p1 <-> x < y)", {"p0", "p1"}},
    {"p0 & (p1 | x = y + 1) & (y > 3 -> p2)", {"p0", "p1", "p2"}},
    {"(p0 <-> x = y) & (p1 <-> y = x) & (p2 <-> x < y)", {"p0", "p1", "p2"}},
    {"(p0 <-> x in {1, 2, 3}) & (p1 <-> x > 2) & (p2 <-> x != 3)",
     {"p0", "p1", "p2"},
     "(p0 <-> (x = 1 | x = 2 | x = 3)) & (p1 <-> x > 2) & (p2 <-> x != 3)"},
    {"(case p0 : x > 1; TRUE : y < 0; esac) & (p1 <-> x = y)", {"p0", "p1"}},
    {"((p0 ? x : y) > 2) & (p1 <-> y > 4) & x < 3", {"p0", "p1"}},
    {"next(p0 & p1) | (next(x) > x & p2)", {"p2", "next(p0)"}},
    {"(next(p0) <-> next(x) + 1 <= y) & (p1 <-> y < 0) & x = next(x)", {"next(p0)", "p1"}},
    {"(p0 <-> r > 1/2) & (p1 <-> r < s) & s <= 1 & r >= 0", {"p0", "p1"}},
    {"x < y & y < z & z < 3 & (p0 <-> x > 0) & (p1 <-> z > 1)", {"p0", "p1"}},
    {"(p0 | x > 0) & (p1 | x < 0) & (p2 | x = 0) & (p3 xor p0)", {"p0", "p1", "p2", "p3"}},
    {"x > y & y > x & p0", {"p0"}},
    // Only integer reasoning refutes these: the propagating check alone does not.
    {"(p0 <-> 2 * x = 2 * y + 1) & (p1 <-> x + y > 0) & (p2 | p0)", {"p0", "p1", "p2"}},
    {"(p0 <-> 3 * x + 3 * y = 2 * z + 1) & (p1 <-> x > 0) & (p2 <-> 2 * z = 3 * y) & p1",
     {"p0", "p2"}},
    {"next(x) = x + 1 & next(y) = y + x & next(z) = z & x > 0 & (p0 <-> next(x) > 3) & "
     "(p1 <-> next(y) < next(z)) & (p2 <-> next(x) + next(z) <= 6) & (p3 <-> next(y) = 2)",
     {"p0", "p1", "p2", "p3"}},
    {"(p0 xor p1) & !(p2 <-> p3)", {"p0", "p2"}},
    {"(p0 -> 2 * x + y = 4) & (p1 -> x - y >= 2) & (p2 <-> x >= 3) & y >= 0", {"p0", "p1", "p2"}},
};

class QeHybrid : public QeEnv {
public:
    // Declares the shared variables and ends with ready(), so a test calls it once, before it
    // parses a formula. Tests on Walks declare their own smaller set instead.
    void declare() {
        for (const char* p : {"p0", "p1", "p2", "p3"}) {
            state_var(p, boolean());
        }
        for (const char* v : {"x", "y", "z"}) {
            state_var(v, integer());
        }
        for (const char* v : {"r", "s"}) {
            state_var(v, SymbType_create(env, SYMB_TYPE_REAL, nullptr));
        }
        state_var("e", symbols({"ea", "eb", "ec"}));
        ready();
    }
    // Builds the set of variable nodes for the names. The caller owns the set and has to give it
    // back with Set_ReleaseSet.
    Set_t important_of(const std::vector<const char*>& names) {
        Set_t set = Set_MakeEmpty();
        for (const char* name : names) {
            std::string text = name;
            // Cuts the 5 characters of "next(" and the closing parenthesis: "next(p0)" has 8
            // characters, so substr(5, 2) leaves "p0". The variable is then wrapped in a NEXT node
            // without a right child.
            node_ptr var = text.rfind("next(", 0) == 0
                               ? find(NEXT, qname(text.substr(5, text.size() - 6)), nullptr)
                               : qname(text);
            set = Set_AddMember(set, (Set_Element_t)var);
        }
        return set;
    }
    // The reference result. Like hybrid below, it hands the diagram to keep, so the pointer stays
    // good until release_kept and callers must not release it themselves.
    bdd_ptr smt_projection(node_ptr formula, Set_t important) {
        return keep(Qe_Zent_allsmt(Qe_Zent_get_default(opts), env, important, formula));
    }
    bdd_ptr hybrid(node_ptr formula, Set_t important, QeHybridOpts o) {
        return keep(Qe_Hybrid_allsmt(o, env, important, formula));
    }
    // Every combination of the switches, thresholds 1, 2 and 300.
    static std::vector<QeHybridOpts> all_options() {
        std::vector<QeHybridOpts> result;
        for (bool partitioning : {false, true}) {
            for (bool backjumping : {false, true}) {
                for (bool dagostino : {false, true}) {
                    // Zero marks the switch as off and is never passed on as a threshold. Together
                    // with the three Boolean switches this makes 2 * 2 * 2 * 4 = 32 combinations.
                    for (int threshold : {0, 1, 2, 300}) {
                        QeHybridOpts o = Qe_Hybrid_get_default();
                        o.partitioning_enabled = partitioning;
                        o.backjumping_enabled = backjumping;
                        o.dagostino_enabled = dagostino;
                        o.threshold_enabled = threshold != 0;
                        o.threshold_value = threshold != 0 ? threshold : 300;
                        result.push_back(o);
                    }
                }
            }
        }
        return result;
    }
    // Names a combination in failure messages: PJT2 means partitioning, backjumping and threshold
    // 2, without D. With everything switched off the text is empty.
    static std::string describe(const QeHybridOpts& o) {
        return std::string(o.partitioning_enabled ? "P" : "") + (o.backjumping_enabled ? "J" : "") +
               (o.dagostino_enabled ? "D" : "") +
               (o.threshold_enabled ? "T" + std::to_string(o.threshold_value) : "");
    }
};

TEST_F(QeHybrid, EqualsTheSmtProjectionUnderEverySwitch) {
    declare();
    for (const Row& row : TABLE) {
        node_ptr formula = flat(row.formula);
        Set_t important = important_of(row.important);
        // The reference does not depend on the hybrid switches, so it is computed once for a row
        // and compared with all 32 results.
        bdd_ptr expected =
            smt_projection(row.for_smt != nullptr ? flat(row.for_smt) : formula, important);
        for (const QeHybridOpts& o : all_options()) {
            EXPECT_EQ(expected, hybrid(formula, important, o))
                << row.formula << " options " << describe(o);
        }
        // Both the set and the kept diagrams are given up at the end of a row; expected is dead
        // from here on, and the next row computes its own.
        Set_ReleaseSet(important);
        release_kept();
    }
}

TEST_F(QeHybrid, ConstantsAndEmptyImportantSets) {
    declare();
    // Projecting onto no variables leaves a constant: TRUE if the formula has a model, FALSE if it
    // has none.
    Set_t empty = Set_MakeEmpty();
    Set_t some = important_of({"p0", "p1"});
    for (const QeHybridOpts& o : all_options()) {
        for (Set_t important : {empty, some}) {
            EXPECT_TRUE(bdd_is_true(dd, hybrid(ExprMgr_true(exprs), important, o))) << describe(o);
            EXPECT_TRUE(bdd_is_false(dd, hybrid(ExprMgr_false(exprs), important, o)))
                << describe(o);
        }
        // A model exists, for example x = 2, y = 1, z = 0 with p0 true, so the projection onto the
        // empty set is TRUE.
        EXPECT_TRUE(bdd_is_true(dd, hybrid(flat("x > y & p0 & y > 2 * z"), empty, o)))
            << describe(o);
        // !p0 leaves y > x from the disjunction, which contradicts x > y. The Boolean part alone
        // is satisfiable, so the engine needs the theory to reach FALSE.
        EXPECT_TRUE(bdd_is_false(dd, hybrid(flat("x > y & (y > x | p0) & !p0"), empty, o)))
            << describe(o);
    }
    Set_ReleaseSet(some);
    Set_ReleaseSet(empty);
}

// The package's dispatcher and its quantifier elimination reach the engine.
TEST_F(QeHybrid, DispatcherRunsTheHybridEngine) {
    declare();
    QeOpts options;
    // The test also pins the default: unless told otherwise, the dispatcher picks the hybrid
    // engine.
    Qe_get_default(&options, opts);
    EXPECT_EQ(QE_ENGINE_HYBRID, options.engine);
    Set_t important = important_of({"p0", "p1"});
    node_ptr formula = flat(TABLE[0].formula);
    EXPECT_EQ(smt_projection(formula, important),
              keep(Qe_allsmt(env, important, formula, options)));
    Set_ReleaseSet(important);
    // The bounds leave x in -1..2. The value 2 gives p0 without p1, -1 gives p1 without p0, and 0
    // and 1 give neither. Both together never occur, which is !(p0 & p1).
    node_ptr result = Qe_quantifier_elimination(
        env, exists(qname("x"), flat("(p0 <-> x > 1) & (p1 <-> x < 0) & x >= -1 & x <= 2")),
        options);
    // The result is an expression whose shape is not fixed, so it is compared through its diagram
    // and not node by node.
    EXPECT_EQ(to_bdd(flat("!(p0 & p1)")), to_bdd(result)) << shown(result);
}

// A deadline that has passed stops both engines under every switch with the interruption of the
// error manager, never with a partial projection; without it the next calls project as before.
TEST_F(QeHybrid, PassedDeadlineInterruptsAndLeavesTheEnginesUsable) {
    declare();
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    const Row& row = TABLE[1];
    node_ptr formula = flat(row.formula);
    Set_t important = important_of(row.important);
    // Computed before a deadline is in play, and kept over the whole test as the yardstick for the
    // calls after each interruption.
    const bdd_ptr expected = smt_projection(formula, important);
    const auto interrupted = [&](const std::function<void()>& call) {
        return interrupted_at_passed_deadline(call);
    };
    EXPECT_TRUE(interrupted([&] { smt_projection(formula, important); }));
    // The same call right after the interruption must give the full projection again, so neither
    // the passed deadline nor half-finished state may linger.
    EXPECT_EQ(expected, smt_projection(formula, important));
    for (const QeHybridOpts& o : all_options()) {
        EXPECT_TRUE(interrupted([&] { hybrid(formula, important, o); })) << describe(o);
        // The interruption leaves the engine by a jump, and the layer of fresh variables has to be
        // removed on that path too. The next call creates a layer of the same name.
        EXPECT_EQ(nullptr, SymbTable_get_layer(st, "__qehybrid_balayer__")) << describe(o);
        EXPECT_EQ(expected, hybrid(formula, important, o)) << describe(o);
    }
    // The error manager keeps a stack of jump targets. Depth zero shows that the interrupted calls
    // left no target behind that points into a frame already gone.
    EXPECT_EQ(0, ErrorMgr_get_long_jmp_depth(errors));
    Set_ReleaseSet(important);
}

TEST_F(QeHybrid, LayerLastsOneCall) {
    declare();
    Set_t important = important_of({"p0"});
    // The second round would meet a layer of the same name if the first had left one behind.
    for (int round = 0; round < 2; ++round) {
        hybrid(flat("p0 <-> x > 2"), important, Qe_Hybrid_get_default());
        EXPECT_EQ(nullptr, SymbTable_get_layer(st, "__qehybrid_balayer__"));
        // Removing the layer from the symbol table is not enough: the BDD encoding must have let
        // go of it as well.
        EXPECT_FALSE(BaseEnc_layer_occurs(BASE_ENC(bdd_enc), "__qehybrid_balayer__"));
    }
    Set_ReleaseSet(important);
}

// A context as the engine makes one, for the callbacks on their own.
class HybridCallbacks : public QeHybrid {
protected:
    void TearDown() override {
        // ctx starts zeroed, so a null encoder means make_context never got that far and the
        // context is not taken apart. This has to happen before the base TearDown, while the
        // symbol table and encodings the context refers to still exist.
        if (ctx.tcc != nullptr) {
            SymbTable_remove_layer(st, ctx.layer);
            BiMap_destroy(ctx.predicates);
            free_assoc(ctx.booleanizable_memo);
            TCCZentEnc_destroy(ctx.tcc);
        }
        QeHybrid::TearDown();
    }

public:
    // Calls declare itself, so a test on this class calls make_context alone. The context it fills
    // is taken apart in TearDown.
    void make_context() {
        declare();
        ctx.env = env;
        ctx.important = nullptr;
        ctx.booleanizable_memo = new_assoc();
        ctx.tcc = TCCZentEnc_create(bdd_enc, false);
        // The encoder can translate a variable only after the layer that declares it has been
        // committed; a fresh encoder starts without "model".
        BaseEnc_commit_layer(BASE_ENC(ctx.tcc), "model");
        ctx.predicates = BiMap_create();
        ctx.layer = SymbTable_create_layer(st, "__qehybrid_balayer__", SYMB_LAYER_POS_DEFAULT);
    }
    // The abstraction with the predicates the callback met, in order.
    node_ptr abstract(node_ptr formula, std::vector<node_ptr>* met) {
        // The callback is a plain function with a user pointer and cannot capture, so the vector
        // travels inside this struct.
        struct Seen {
            std::vector<node_ptr>* met;
        } seen{met};
        return Qe_Hybrid_boolean_abstraction(
            formula, exprs, st, exprs, st,
            [](node_ptr p, void* user) {
                ((Seen*)user)->met->push_back(p);
                // Returning the predicate itself leaves it in place, so the result shows the
                // rewriting alone, without fresh variables.
                return p;
            },
            &seen);
    }

    HybridContext ctx{};
};

TEST_F(HybridCallbacks, PredicatesReachTheCallbackInNormalShape) {
    make_context();
    auto le = [&](node_ptr a, node_ptr b) { return find(LE, a, b); };
    // An equality puts the operand with the lower address first. That makes x = y and y = x one
    // node, and so one predicate.
    auto eq = [&](node_ptr a, node_ptr b) {
        return (uintptr_t)a < (uintptr_t)b ? find(EQUAL, a, b) : find(EQUAL, b, a);
    };
    node_ptr x = qname("x");
    node_ptr y = qname("y");
    struct Row {
        const char* text;
        std::vector<node_ptr> met;
    };
    // Expected nodes are built with find, which returns the existing node for equal parts, so
    // comparing pointers compares structure. Strict and reversed comparisons all come down to LE:
    // x < y is met as y <= x, with the negation left outside the predicate.
    const std::vector<Row> rows = {
        {"x = y", {eq(x, y)}},
        {"y = x", {eq(x, y)}},
        // Breadth first over the union tree ((1, 2), 3).
        {"x in {1, 2, 3}", {eq(x, num(3)), eq(x, num(1)), eq(x, num(2))}},
        {"x < y", {le(y, x)}},
        {"x >= y", {le(y, x)}},
        {"x > y", {le(x, y)}},
        {"x != y", {eq(x, y)}},
        {"next(x + 1 <= y)",
         {le(find(PLUS, find(NEXT, x, nullptr), num(1)), find(NEXT, y, nullptr))}},
        // Right child first.
        {"x <= 1 & y <= 2", {le(y, num(2)), le(x, num(1))}},
        // A Boolean equality is an equivalence, never a predicate.
        {"p0 = (x <= 1)", {le(x, num(1)), qname("p0")}},
    };
    for (const Row& row : rows) {
        std::vector<node_ptr> met;
        abstract(flat(row.text), &met);
        // Compares the order of the calls as well as their arguments, since the engine numbers
        // fresh variables in the order it meets predicates.
        EXPECT_EQ(row.met, met) << row.text;
    }
    std::vector<node_ptr> met;
    node_ptr lt = abstract(flat("x < y"), &met);
    // x < y becomes the negation of y <= x, and x >= y becomes y <= x itself. Both share one node,
    // so a predicate and its complement need only one fresh variable.
    EXPECT_EQ(NOT, node_get_type(lt));
    node_ptr ge = abstract(flat("x >= y"), &met);
    EXPECT_EQ(car(lt), ge);
}

TEST_F(HybridCallbacks, FreshVariablesStandForTheoryPredicatesOnly) {
    make_context();
    // Fresh variables are numbered from zero, padded to ten digits.
    node_ptr first = qe_hybrid::predicate_to_bool(flat("x <= y"), &ctx);
    EXPECT_EQ("__qehybrid_a0000000000", shown(first));
    // Asking again for a known predicate returns its first variable and uses up no number, which
    // is why the next predicate gets 1 and not 2.
    EXPECT_EQ(first, qe_hybrid::predicate_to_bool(flat("x <= y"), &ctx));
    node_ptr second = qe_hybrid::predicate_to_bool(flat("x + 1 <= z"), &ctx);
    EXPECT_EQ("__qehybrid_a0000000001", shown(second));
    // Finite-domain predicates are left to the BDD encoding.
    node_ptr finite = flat("e = eb");
    // A predicate over an enumeration comes back unchanged and leaves no trace: the map and the
    // layer below still count just the two arithmetic predicates.
    EXPECT_EQ(finite, qe_hybrid::predicate_to_bool(finite, &ctx));
    EXPECT_EQ(2u, BiMap_size(ctx.predicates));
    EXPECT_EQ(2, SymbLayer_get_vars_num(ctx.layer));

    // A fresh variable stands for a predicate and so is no Boolean atom of its own, and NEXT
    // around it changes nothing. Declared Boolean variables are atoms in both forms.
    EXPECT_FALSE(qe_hybrid::boolean_atom(first, &ctx));
    EXPECT_TRUE(qe_hybrid::boolean_atom(qname("p0"), &ctx));
    EXPECT_FALSE(qe_hybrid::boolean_atom(find(NEXT, first, nullptr), &ctx));
    EXPECT_TRUE(qe_hybrid::boolean_atom(find(NEXT, qname("p0"), nullptr), &ctx));
    EXPECT_EQ(qname("p0"), qe_hybrid::backjumping_var_to_constraint(qname("p0"), &ctx));
    // The way back: a fresh variable leads to its predicate through any of the three functions,
    // while a declared variable such as p0 or p1 maps to itself.
    node_ptr predicate = qe_hybrid::var_to_constraint(first, &ctx);
    EXPECT_EQ(predicate, qe_hybrid::backjumping_var_to_constraint(first, &ctx));
    EXPECT_EQ(predicate, qe_hybrid::bool_to_predicate(first, &ctx));
    EXPECT_EQ(qname("p1"), qe_hybrid::bool_to_predicate(qname("p1"), &ctx));
}

// Kinds outside the accepted ones are library errors with the source position of the walk.
TEST_F(HybridCallbacks, UnacceptedKindsAreLibraryErrors) {
    make_context();
    std::vector<node_ptr> met;
    // x + 1 is a term and not a formula. The expected texts contain function names and positions,
    // so they have to change together with the messages they quote.
    std::string error = error_of([&] { abstract(flat("x + 1"), &met); });
    EXPECT_NE(std::string::npos,
              error.find("addons/src/addons/qe/hybrid/hybridBA:361:boolean_abstraction_formula: "
                         "reached invalid code"))
        << error;
    // The comparison is put together from nodes, with a bare atom that was never declared, so the
    // failure comes from the walk over terms and not from the one over formulas.
    error = error_of([&] { abstract(find(LE, atom("undeclared"), num(1)), &met); });
    EXPECT_NE(std::string::npos, error.find("hybridBA:565:normal_input_term")) << error;
    // Refinement accepts Boolean structure over variables, as the abstraction leaves it; a
    // comparison that was never abstracted is refused.
    error = error_of([&] {
        Qe_Hybrid_refinement(
            flat("x < 1"), exprs, st, exprs, st, [](node_ptr p, void*) { return p; }, nullptr);
    });
    EXPECT_NE(std::string::npos, error.find("hybridBA:831:refinement_formula")) << error;
}

// The walks on a BDD over p0 (kept), q0 and q1 (standing for x > 0 and x < 0): with a working
// checker the contradictory branch goes; with a checker that only fails, every branch stays.
class Walks : public QeHybrid {
public:
    // The user data of the callbacks: constraints maps a Boolean variable to the theory predicate
    // it stands for, and kept is the one variable the walk must not quantify away.
    struct Binding {
        std::map<node_ptr, node_ptr> constraints;
        node_ptr kept;
    };
    static bool keep_test(node_ptr var, void* user) { return var == ((Binding*)user)->kept; }
    // A variable without a constraint is purely Boolean, here p0 and b, so its branches need no
    // question to the checker.
    static bool atom_test(node_ptr var, void* user) {
        return ((Binding*)user)->constraints.count(var) == 0;
    }
    // An unbound variable is returned as its own constraint.
    static node_ptr constraint(node_ptr var, void* user) {
        auto& map = ((Binding*)user)->constraints;
        auto found = map.find(var);
        return found != map.end() ? found->second : var;
    }

    // The four walks on f (as one BDD and as the list of its conjuncts).
    std::vector<bdd_ptr> walks(node_ptr f, bool failing) {
        Binding binding{{{qname("q0"), flat("x > 0")}, {qname("q1"), flat("x < 0")}}, qname("p0")};
        std::vector<bdd_ptr> result;
        // Kinds 0 and 1 are the plain walks, 2 and 3 the backjumping ones. The first and last take
        // one diagram, the middle two the list of conjuncts; all four must agree.
        for (int kind = 0; kind < 4; ++kind) {
            bool backjumping = kind >= 2;
            // A new encoder for each walk keeps assumptions and assertions of one walk out of the
            // next.
            TCCZentEnc_ptr tcc = TCCZentEnc_create(bdd_enc, backjumping);
            BaseEnc_commit_layer(BASE_ENC(tcc), "model");
            zent_tcc_env checker = TCCZentEnc_get_tcc_environment(tcc);
            if (backjumping) {
                // The backjumping walks start from a checker that already holds the whole formula.
                // Refinement first replaces q0 and q1 by x > 0 and x < 0, because the bare Boolean
                // variables would tell the checker nothing about x.
                node_ptr refined = Qe_Hybrid_refinement(
                    f, exprs, st, exprs, st,
                    [](node_ptr a, void* user) {
                        auto& map = ((Binding*)user)->constraints;
                        return map.count(a) != 0 ? map[a] : a;
                    },
                    &binding);
                zent_tcc_assert_formula(checker, TCCZentEnc_expr_to_term(tcc, refined));
            } else {
                // The plain walks assert nothing up front. They only announce the constraints,
                // which has to happen before the walk assumes one of them.
                for (auto& entry : binding.constraints) {
                    zent_tcc_add_constraint(checker, TCCZentEnc_expr_to_term(tcc, entry.second));
                }
            }
            // The checker is removed after the setup above, so that the setup succeeds and the
            // requests made during the walk are the ones that fail.
            if (failing) {
                ((TCCZentEnc*)tcc)->tcc = nullptr;
            }
            // The list is not registered anywhere and is destroyed by hand after the walk.
            BddArray_ptr list = BddArray_create_from_expr(bdd_enc, f);
            bdd_ptr whole = to_bdd(f);
            bdd_ptr r = nullptr;
            switch (kind) {
            case 0:
                r = Qe_Hybrid_BddThAbstract(whole, bdd_enc, tcc, keep_test, atom_test, constraint,
                                            &binding);
                break;
            case 1:
                r = Qe_Hybrid_BddListThAbstract(list, bdd_enc, tcc, keep_test, atom_test,
                                                constraint, true, &binding);
                break;
            case 2:
                r = Qe_Hybrid_BddListThAbstract_backjumping(list, bdd_enc, tcc, keep_test,
                                                            atom_test, constraint, true, &binding);
                break;
            default:
                r = Qe_Hybrid_BddThAbstract_backjumping(whole, bdd_enc, tcc, keep_test, atom_test,
                                                        constraint, true, &binding);
                break;
            }
            result.push_back(keep(r));
            BddArray_destroy(list);
            ((TCCZentEnc*)tcc)->tcc = checker;
            // The real checker has just been put back, so the encoder is destroyed in the state in
            // which it was created and its checker is not left behind.
            TCCZentEnc_destroy(tcc);
        }
        return result;
    }
};

TEST_F(Walks, UndecidedBranchesStayInEveryWalk) {
    for (const char* v : {"p0", "q0", "q1", "b"}) {
        state_var(v, boolean());
    }
    state_var("x", integer());
    ready();
    struct Case {
        const char* formula;
        const char* decided;   // with a working checker
        const char* undecided; // with a failing one: the plain projection onto p0
    };
    // In the first case p0 needs x > 0 and x < 0 at once, so a working checker leaves !p0; without
    // answers both values of p0 survive and the result is TRUE. In the second the same conflict
    // gives FALSE against p0. The last two have a consistent branch for each surviving value of
    // p0, so both checkers lead to the same result.
    const std::vector<Case> cases = {
        {"(p0 -> q0 & q1) & (!p0 -> q0)", "!p0", "TRUE"},
        {"p0 & q0 & q1 & b", "FALSE", "p0"},
        {"(p0 <-> q0) & (q1 | b)", "TRUE", "TRUE"},
        {"p0 & (q0 | q1) & (b | !q0)", "p0", "p0"},
    };
    for (const Case& c : cases) {
        for (bool failing : {false, true}) {
            // A missing answer may only make the result larger: a branch is cut when the checker
            // refutes it, not when it stays silent.
            bdd_ptr expected = to_bdd(failing ? c.undecided : c.decided);
            std::vector<bdd_ptr> got = walks(flat(c.formula), failing);
            for (size_t kind = 0; kind < got.size(); ++kind) {
                EXPECT_EQ(expected, got[kind])
                    << c.formula << (failing ? " failing" : " working") << " walk " << kind;
            }
        }
    }
}

// Reordering that was on before a walk is on again afterwards, with its method.
TEST_F(Walks, ReorderingIsRestored) {
    for (const char* v : {"p0", "q0", "q1"}) {
        state_var(v, boolean());
    }
    state_var("x", integer());
    ready();
    // Switched on after ready(), so the walks are what could change the setting.
    dd_autodyn_enable(dd, 4);
    walks(flat("p0 & (q0 | q1)"), false);
    int method = 0;
    // Both the switch and the method are read back, since turning reordering on again with a
    // default method would lose the caller's choice.
    EXPECT_EQ(1, dd_reordering_status(dd, &method));
    EXPECT_EQ(4, method);
    dd_autodyn_disable(dd);
}

TEST_F(QeHybrid, CheckerThatCannotBeCreatedIsALibraryError) {
    declare();
    std::string error = error_of([&] {
        // The creation function is a parameter, so the failure can be provoked with one that
        // returns null; the null has to turn into a library error and must not reach the caller as
        // an encoder.
        tcc_zent_enc_create_with(bdd_enc, false, [](zent_env) -> zent_tcc_env { return nullptr; });
    });
    EXPECT_NE(std::string::npos, error.find("cannot create the incremental constraint checker"))
        << error;
}

TEST_F(QeHybrid, TccEncoderEncodesWordsThroughBits) {
    declare();
    // The option asks for native words, yet the encoder must report them as off: this encoder
    // overrides the setting on creation.
    OptsHandler_set_bool_option_value(opts, "zent_native_word_support", true);
    TCCZentEnc_ptr tcc = TCCZentEnc_create(bdd_enc, false);
    EXPECT_FALSE(ZentEnc_get_native_word_support(ZENT_ENC(tcc)));
    // Both getters must name the same environment, because terms built in one are handed to a
    // checker living in the other.
    EXPECT_EQ(ZentEnc_get_environment(ZENT_ENC(tcc)).repr,
              TCCZentEnc_get_zent_environment(tcc).repr);
    BaseEnc_commit_layer(BASE_ENC(tcc), "model");
    zent_tcc_env checker = TCCZentEnc_get_tcc_environment(tcc);
    zent_term above = TCCZentEnc_expr_to_term(tcc, flat("x > 2"));
    zent_term below = TCCZentEnc_expr_to_term(tcc, flat("x < 1"));
    // Adding a constraint merely makes it known. The two contradict each other, yet both calls
    // return 0 and the first check below still succeeds.
    EXPECT_EQ(0, zent_tcc_add_constraint(checker, above));
    EXPECT_EQ(0, zent_tcc_add_constraint(checker, below));
    zent_term reason;
    reason.repr = nullptr;
    // Traces one step of a search: x > 2 alone is consistent and check gives 1. With x < 1 added,
    // check gives 0. Undoing x < 1 brings back 1, so a walk can leave a refuted branch and go on
    // with the assumptions made above it.
    EXPECT_EQ(0, zent_tcc_assume(checker, above, 1));
    EXPECT_EQ(1, zent_tcc_check(checker, 0, &reason));
    EXPECT_EQ(0, zent_tcc_assume(checker, below, 1));
    EXPECT_EQ(0, zent_tcc_check(checker, 0, &reason));
    EXPECT_EQ(0, zent_tcc_undo(checker, below));
    EXPECT_EQ(1, zent_tcc_check(checker, 0, &reason));
    TCCZentEnc_destroy(tcc);
}

} // namespace
