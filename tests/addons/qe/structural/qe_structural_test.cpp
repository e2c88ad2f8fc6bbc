// The structural engines against the SMT projection: on a table of formulas both engines, under
// every listed option set, must give the same BDD as the all-SMT projection. Around it, the
// rewritings and combinators whose exact results the engines rely on.

#include "tests/addons/qe/qe_env.h"

#include "addons/src/addons/qe/structural/StructuralContext.h"
#include "addons/src/addons/qe/structural/structural_int.h"
#include "addons/src/addons/qe/zent/qe_zent.h"
#include "core/dd/dd.h"
#include "core/set/set.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/error_mgr_private.h"
#include "core/wff/expr_mgr.h"
#include "core/wff/wff.h"
#include "quarl/util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The hybrid core as the tests see it, counted: the hybrid engine when a test installs it, else
// the SMT projection.
int hybrid_calls = 0;
// The options of the latest call, copied so that a test can check them after the engine has
// returned.
QeHybridOpts hybrid_seen{};
// Null selects the SMT projection. A test that wants the real engine sets this after SetUp(), and
// TearDown() clears it.
decltype(QeEntryPoints::Qe_Hybrid_allsmt) real_hybrid = nullptr;

// Stands in the entry point table in place of the hybrid engine. It has the signature of that
// entry, so the options arrive untyped and are cast back before they are copied.
bdd_ptr counting_hybrid(const void* options, BrannocEnv_ptr env, Set_t important,
                        node_ptr formula) {
    ++hybrid_calls;
    hybrid_seen = *(const QeHybridOpts*)options;
    if (real_hybrid != nullptr) {
        return real_hybrid(options, env, important, formula);
    }
    return Qe_Zent_allsmt(Qe_Zent_get_default(nullptr), env, important, formula);
}

// The cluster list as the tests see it: the relations of its clusters, printed one per line.
struct FakeCluster {
    // Null until fake_set_trans() stores a relation, then a reference that the cluster owns.
    bdd_ptr trans = nullptr;
};
// Owns its clusters and keeps the manager, which printing and freeing their relations need.
struct FakeClusterList {
    DDMgr_ptr dd;
    std::vector<FakeCluster*> clusters;
};
// The callers see only opaque handles. These functions cast them back to the fake types, so all of
// them have to be installed together.
ClusterList_ptr fake_list_create(DDMgr_ptr dd) {
    return (ClusterList_ptr) new FakeClusterList{dd, {}};
}
Cluster_ptr fake_cluster_create(DDMgr_ptr) {
    return (Cluster_ptr) new FakeCluster();
}
// Takes a reference of its own, which fake_destroy() gives back, so the caller may free the
// relation it passed in.
void fake_set_trans(Cluster_ptr cluster, DDMgr_ptr, bdd_ptr trans) {
    ((FakeCluster*)cluster)->trans = bdd_dup(trans);
}
void fake_append(ClusterList_ptr list, Cluster_ptr cluster) {
    ((FakeClusterList*)list)->clusters.push_back((FakeCluster*)cluster);
}
// Clusters are numbered from 1 in the order they were appended, and the size is the node count of
// the BDD.
void fake_print(ClusterList_ptr list, FILE* file) {
    auto l = (FakeClusterList*)list;
    for (size_t i = 0; i < l->clusters.size(); ++i) {
        fprintf(file, "cluster %d\t:\tsize %d\n", (int)i + 1,
                bdd_size(l->dd, l->clusters[i]->trans));
    }
}
void fake_destroy(ClusterList_ptr list) {
    auto l = (FakeClusterList*)list;
    for (FakeCluster* c : l->clusters) {
        // The relation goes before the cluster that holds its pointer. The manager must still be
        // alive here.
        bdd_free(l->dd, c->trans);
        delete c;
    }
    delete l;
}

// The names go through important_of(), so next(p0) is allowed beside plain names.
struct Row {
    const char* formula;
    std::vector<const char*> important;
};

// Boolean connectives, linear integer and real predicates, case expressions, next, shared
// subterms, conjuncts chained through quantified variables, disjunctions with and without
// quantified variables, equalities that fix quantified variables, no model at all.
const std::vector<Row> TABLE = {
    {"(p0 <-> x > 0) & (p1 <-> x < y)", {"p0", "p1"}},
    {"p0 & (p1 | x = y + 1) & (y > 3 -> p2)", {"p0", "p1", "p2"}},
    {"(p0 xor p1) & !(p2 <-> p3)", {"p0", "p2"}},
    {"(case p0 : x > 1; TRUE : y < 0; esac) & (p1 <-> x = y)", {"p0", "p1"}},
    {"next(p0 & p1) | (next(x) > x & p2)", {"p2", "next(p0)"}},
    {"(p0 & x + y > 2) | (p1 & x + y > 2) | !(x + y > 2)", {"p0", "p1"}},
    {"x < y & y < z & z < 3 & (p0 <-> x > 0) & (p1 <-> z > 1)", {"p0", "p1"}},
    {"(p2 & p3) | (x > y & p1) | (p0 & x < 0)", {"p0", "p1", "p2"}},
    {"x = y + 1 & x > 3 & (p0 <-> y > 5) & p3 & (p3 -> z = 2) & (p1 <-> x = z + 5)", {"p0", "p1"}},
    {"(p0 <-> r > 1/2) & (p1 <-> r < s) & s <= 1 & r >= 0", {"p0", "p1"}},
    {"x > y & y > x & p0", {"p0"}},
    {"(p0 | x > 0) & (p1 | x < 0) & (p2 | x = 0)", {"p0", "p1", "p2"}},
};

// Each string is parsed by options(). The comparison test runs every one with both engines, so a
// new entry adds two projections for each row of TABLE.
const std::vector<const char*> LETTERS = {"",  "A", "AL", "B", "AB",    "P",   "PI",
                                          "D", "G", "C",  "H", "ABDGC", "AIB", "HAB"};

// Adds to the common environment the variables of TABLE, a counted hybrid entry point and
// shorthands for both engines. Each test calls declare(), or its own declarations followed by
// ready(), before it parses a formula.
class QeStructural : public QeEnv {
protected:
    void SetUp() override {
        QeEnv::SetUp();
        // The entry point table is global, so the installed function is saved here and put back in
        // TearDown(); otherwise later tests would run the counting one.
        saved_hybrid = EntryPoints_qe().Qe_Hybrid_allsmt;
        EntryPoints_qe().Qe_Hybrid_allsmt = counting_hybrid;
        hybrid_calls = 0;
    }
    void TearDown() override {
        EntryPoints_qe().Qe_Hybrid_allsmt = saved_hybrid;
        // A global as well: left set, it would make the next test run the real engine instead of
        // the projection.
        real_hybrid = nullptr;
        QeEnv::TearDown();
    }

public:
    // Four Booleans, then three integers, then two reals. The trace test expects its columns in
    // this order.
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
        ready();
    }
    // The letters are read over the defaults, and the engine switch is set last, so no letter can
    // change which engine runs.
    QeStructuralOpts options(const char* letters, bool low_level) {
        QeStructuralOpts result = Qe_Structural_get_default(opts);
        Qe_Structural_read_opts(&result, letters);
        result.low_level_enabled = low_level;
        return result;
    }
    // Turns names into variable nodes; the caller releases the set. For next(p0), eight characters
    // long, substr(5, 8 - 6) cuts out p0, which is then put under NEXT.
    Set_t important_of(const std::vector<const char*>& names) {
        Set_t set = Set_MakeEmpty();
        for (const char* name : names) {
            std::string text = name;
            node_ptr var = text.rfind("next(", 0) == 0
                               ? find(NEXT, qname(text.substr(5, text.size() - 6)), nullptr)
                               : qname(text);
            set = Set_AddMember(set, (Set_Element_t)var);
        }
        return set;
    }
    // The reference result that the structural engines are compared with.
    bdd_ptr smt_projection(node_ptr formula, Set_t important) {
        return keep(Qe_Zent_allsmt(Qe_Zent_get_default(opts), env, important, formula));
    }
    bdd_ptr structural(node_ptr formula, Set_t important, QeStructuralOpts o) {
        return keep(Qe_Structural_allsmt(env, important, formula, o));
    }
    // Builds a context over the layer named model. Without a pivot both pointers stay null. The
    // caller destroys the context.
    StructuralContext_ptr context(QeStructuralOpts o, const char* pivot = nullptr,
                                  const char* values = nullptr) {
        array_t* names = array_alloc(const char*, 1);
        array_insert_last(const char*, names, util_strsav("model"));
        return StructuralContext_create(bdd_enc, names, pivot, values, true, o);
    }
    // Puts each name in front, so the list runs in reverse: {a, b} becomes b, a. No names give the
    // null list.
    node_ptr vars(std::initializer_list<const char*> names) {
        node_ptr list = nullptr;
        for (const char* name : names) {
            list = find(CONS, qname(name), list);
        }
        return list;
    }
    // Equivalence decided by the solver.
    bool equivalent(node_ptr a, node_ptr b) {
        // The solver is created at the first comparison and then reused by the rest of the test.
        if (checker == nullptr) {
            checker = encoder();
        }
        // The two are equivalent when the negated equivalence has no model, which the solver
        // answers with 0. Every other answer counts as different.
        return solve_under(checker, ExprMgr_not(exprs, ExprMgr_iff(exprs, a, b))) == 0;
    }
    // Wraps the BDD of a formula as a leaf node of the structural expressions. The caller frees it
    // with Structural_expr_free().
    node_ptr leaf(StructuralContext_ptr ctx, const char* text) {
        return Structural_bdd_leaf(ctx, BddEnc_expr_to_bdd(bdd_enc, flat(text), nullptr));
    }

    decltype(QeEntryPoints::Qe_Hybrid_allsmt) saved_hybrid = nullptr;
    ZentEnc_ptr checker = nullptr;
};

// The hybrid core ("H") is the hybrid engine itself here.
TEST_F(QeStructural, BothEnginesEqualTheSmtProjection) {
    declare();
    // Puts the real engine behind the counter, so the letter H is tested with the hybrid engine
    // and not with the projection it is compared to.
    real_hybrid = saved_hybrid;
    for (const Row& row : TABLE) {
        node_ptr formula = flat(row.formula);
        Set_t important = important_of(row.important);
        // Computed once per row, before the option loops, because it depends on neither the engine
        // nor the letters.
        bdd_ptr expected = smt_projection(formula, important);
        for (bool low_level : {false, true}) {
            for (const char* letters : LETTERS) {
                hybrid_calls = 0;
                bdd_ptr got = structural(formula, important, options(letters, low_level));
                // Both BDDs come from one manager, so equal pointers mean equal functions.
                EXPECT_EQ(expected, got) << row.formula << " letters \"" << letters << "\" "
                                         << (low_level ? "low-level" : "regular");
                // Without the letter H neither engine may reach the hybrid core.
                if (std::string(letters).find('H') == std::string::npos) {
                    EXPECT_EQ(0, hybrid_calls) << letters;
                }
            }
        }
        Set_ReleaseSet(important);
        // Only here, after the loops: expected is one of the kept BDDs and is compared in every
        // run of the row.
        release_kept();
    }
}

// A deadline that has passed stops the solver's enumerations of both engines with the
// interruption of the error manager, never with a partial projection; without it the next calls
// project as before.
TEST_F(QeStructural, PassedDeadlineInterruptsTheEnumerations) {
    declare();
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    const Row& row = TABLE[0];
    node_ptr formula = flat(row.formula);
    Set_t important = important_of(row.important);
    // Taken before any deadline is set, so it can also check the calls that follow an
    // interruption.
    const bdd_ptr expected = smt_projection(formula, important);
    for (bool low_level : {false, true}) {
        for (const char* letters : {"", "B"}) {
            const QeStructuralOpts o = options(letters, low_level);
            const bool stopped =
                interrupted_at_passed_deadline([&] { structural(formula, important, o); });
            const std::string what =
                std::string("letters \"") + letters + "\" " + (low_level ? "low-level" : "regular");
            EXPECT_TRUE(stopped) << what;
            // The same call without the deadline must give the full projection, which shows that
            // the interrupted run left nothing behind that spoils a later one.
            EXPECT_EQ(expected, structural(formula, important, o)) << what;
        }
    }
    // An interruption leaves by a long jump. Depth 0 shows that every handler set on the way was
    // removed again.
    EXPECT_EQ(0, ErrorMgr_get_long_jmp_depth(errors));
    Set_ReleaseSet(important);
}

// The hybrid core is reached through its entry point with the hybrid options; its BDDs become
// leaves under "B".
// Distributing thirteen two-way disjunctions would make 8192 quantified combinations: such a
// conjunction stays as it is, and the result is still the projection.
TEST_F(QeStructural, WideDisjunctiveConjunctionIsNotDistributed) {
    declare();
    std::string text = "x < 20";
    // Each conjunct pairs one of the four Booleans with a bound on x: p0 | x > 0, p1 | x > 1, up
    // to p0 | x > 12. Two choices in each of thirteen conjuncts give 2^13 = 8192. Since x = 13
    // satisfies them all and is below 20, every assignment of the Booleans has a model.
    for (int i = 0; i < 13; ++i) {
        text += " & (p" + std::to_string(i % 4) + " | x > " + std::to_string(i) + ")";
    }
    node_ptr formula = flat(text);
    Set_t important = important_of({"p0", "p1", "p2", "p3"});
    EXPECT_EQ(smt_projection(formula, important),
              structural(formula, important, options("D", true)));
    Set_ReleaseSet(important);
}

TEST_F(QeStructural, HybridCoreGoesThroughItsEntryPoint) {
    declare();
    for (const char* letters : {"H", "HAB", "HADL"}) {
        for (bool low_level : {false, true}) {
            // Row 6 chains its conjuncts through x, y and z, and row 11 is a conjunction of
            // disjunctions over x alone.
            for (size_t i : {6u, 11u}) {
                node_ptr formula = flat(TABLE[i].formula);
                Set_t important = important_of(TABLE[i].important);
                QeStructuralOpts o = options(letters, low_level);
                // An arbitrary marker: finding it again in hybrid_seen shows that the caller's
                // hybrid options reach the core unchanged.
                o.hybrid.threshold_value = 77;
                hybrid_calls = 0;
                EXPECT_EQ(smt_projection(formula, important), structural(formula, important, o))
                    << TABLE[i].formula << " " << letters << " " << low_level;
                // Equal projections alone would not show that the hybrid core had been used.
                EXPECT_GT(hybrid_calls, 0);
                EXPECT_EQ(77, hybrid_seen.threshold_value);
                Set_ReleaseSet(important);
            }
        }
    }
}

TEST_F(QeStructural, SmtExistentialEliminationCore) {
    declare();
    // Both rows quantify integers only, and both contain an equality that ties two of the
    // variables together.
    for (size_t i : {1u, 8u}) {
        node_ptr formula = flat(TABLE[i].formula);
        Set_t important = important_of(TABLE[i].important);
        for (const char* letters : {"E", "AEL"}) {
            for (bool low_level : {false, true}) {
                EXPECT_EQ(smt_projection(formula, important),
                          structural(formula, important, options(letters, low_level)))
                    << TABLE[i].formula << " " << letters << " " << low_level;
            }
        }
        Set_ReleaseSet(important);
    }
}

TEST_F(QeStructural, EveryVariableImportantGivesTheFormulaItself) {
    declare();
    node_ptr formula = flat("(p0 -> p1) & (p2 | !p0)");
    Set_t important = important_of({"p0", "p1", "p2"});
    for (bool low_level : {false, true}) {
        // No variable is left to eliminate, so the result has to be the BDD of the formula itself.
        EXPECT_EQ(to_bdd(formula), structural(formula, important, options("A", low_level)));
    }
    Set_ReleaseSet(important);
}

// Two quantifiers over one body bind different variables: each keeps its own result.
TEST_F(QeStructural, QuantifiersOverOneBodyAreEliminatedApart) {
    state_var("a", boolean());
    state_var("b", boolean());
    state_var("c", boolean());
    state_var("n", integer());
    state_var("m", integer());
    ready();
    QeZentOpts zent = Qe_Zent_get_default(opts);
    struct Case {
        const char* body;
        const char* first;
        const char* second;
        const char* letters;
    };
    // In the last row the two results differ clearly: eliminating n leaves !c | m < 2, while
    // eliminating m leaves c <-> n = 2. A memo that looked only at the body would return one for
    // the other.
    const std::vector<Case> cases = {
        {"(a & !b) | (a <-> c)", "a", "b", ""},
        {"(a & !b) | (a <-> c)", "a", "b", "A"},
        {"(n > m) & (c <-> n = 2)", "n", "m", "E"},
    };
    for (const Case& c : cases) {
        node_ptr body = flat(c.body);
        node_ptr first = exists(vars({c.first}), body);
        node_ptr second = exists(vars({c.second}), body);
        QeZentOpts engine = zent;
        // The row marked E gets this option set for its reference; the other rows keep the
        // defaults.
        if (std::string(c.letters).find('E') != std::string::npos) {
            engine = QeZentOpts{QE_ZENT_LW, true, true, false};
        }
        // The reference eliminates each quantifier in a call of its own and joins the results
        // afterwards, so the two cannot be mixed up there.
        node_ptr expected = ExprMgr_or(exprs, Qe_Zent_quantifier_elimination(engine, env, first),
                                       Qe_Zent_quantifier_elimination(engine, env, second));
        node_ptr negated = ExprMgr_not(exprs, Qe_Zent_quantifier_elimination(engine, env, first));
        for (bool low_level : {false, true}) {
            QeStructuralOpts o = options(c.letters, low_level);
            node_ptr both = Qe_Structural_quantifier_elimination(env, find(OR, first, second), o);
            // The result may be written differently from the reference, so the solver compares the
            // meanings.
            EXPECT_TRUE(equivalent(expected, both))
                << c.body << " " << low_level << ": " << shown(both);
            // Under a negation the quantifier must still be eliminated as an existential one, and
            // its result negated afterwards.
            node_ptr not_first =
                Qe_Structural_quantifier_elimination(env, find(NOT, first, nullptr), o);
            EXPECT_TRUE(equivalent(negated, not_first))
                << c.body << " " << low_level << ": " << shown(not_first);
        }
    }
}

// Blocking the models of earlier disjuncts narrows what a later disjunct yields: such a result
// is not reused where the disjunct stands alone, and a blocking formula never speaks of the
// variables that the later disjunct binds.
TEST_F(QeStructural, BlockedDisjunctsStaySound) {
    declare();
    // This quantifier is true for both values of p0: x = 6 serves p0 and x = 1 serves !p0.
    node_ptr e = exists(vars({"x"}), flat("x > 0 & (p0 <-> x > 5)"));
    // Both disjunctions are therefore TRUE. If e were computed while the models of p0 are blocked,
    // it would shrink to !p0. Reused beside p1, that would give p1 | !p0 and lose the models with
    // p0 and without p1.
    node_ptr shared = find(AND, find(OR, flat("p0"), e), find(OR, flat("p1"), e));
    // The inner p0 is bound and differs from the free one, so the whole means p0 | p1. Blocking
    // with !p0 inside the quantifier would make its body false and leave only p0.
    node_ptr captured = find(OR, flat("p0"), exists(vars({"p0"}), flat("p0 & p1")));
    for (const char* letters : {"G", "AG", "ABG"}) {
        for (bool low_level : {false, true}) {
            QeStructuralOpts o = options(letters, low_level);
            node_ptr got = Qe_Structural_quantifier_elimination(env, shared, o);
            EXPECT_TRUE(equivalent(ExprMgr_true(exprs), got)) << letters << " " << shown(got);
            got = Qe_Structural_quantifier_elimination(env, captured, o);
            EXPECT_TRUE(equivalent(flat("p0 | p1"), got)) << letters << " " << shown(got);
        }
    }
}

TEST_F(QeStructural, DispatcherRunsTheStructuralEngine) {
    declare();
    QeOpts o;
    // The defaults fill every field first; the test then overrides just the engine and the
    // structural options.
    Qe_get_default(&o, opts);
    o.engine = QE_ENGINE_STRUCTURAL;
    o.structural = options("A", false);
    node_ptr formula = flat(TABLE[0].formula);
    Set_t important = important_of(TABLE[0].important);
    EXPECT_EQ(smt_projection(formula, important), keep(Qe_allsmt(env, important, formula, o)));
    Set_ReleaseSet(important);
    // y stays free here: with p0 the result needs y < 2, without it y < 1. Integers are left in
    // the answer, so it is compared by the solver and not as a BDD.
    node_ptr q = exists(vars({"x"}), flat("(p0 <-> x > 1) & x < 3 & x > y"));
    o.structural = options("E", true);
    node_ptr got = Qe_quantifier_elimination(env, q, o);
    node_ptr expected =
        Qe_Zent_quantifier_elimination(QeZentOpts{QE_ZENT_LW, true, true, false}, env, q);
    EXPECT_TRUE(equivalent(expected, got)) << shown(got);
}

TEST_F(QeStructural, NextMovesToTheVariables) {
    declare();
    StructuralContext_ptr ctx = context(options("", false));
    struct Case {
        const char* in;
        const char* out;
    };
    // The numbers stay outside next, and an operand that was not under next, such as p1 in the
    // last row, does not get one.
    const std::vector<Case> cases = {
        {"next(p0 & p1)", "next(p0) & next(p1)"},
        {"next(x + 1 > y)", "next(x) + 1 > next(y)"},
        {"next(p0) | p1", "next(p0) | p1"},
    };
    for (const Case& c : cases) {
        node_ptr got = StructuralContext_next_to_leaves(ctx, flat(c.in), false);
        EXPECT_EQ(shown(flat(c.out)), shown(got)) << c.in;
    }
    // Constants under next stay constants.
    node_ptr three = num(3);
    // A pointer comparison: the constant node itself has to come back, not a wrapped copy.
    EXPECT_EQ(three, StructuralContext_next_to_leaves(ctx, find(NEXT, three, nullptr), false));
    StructuralContext_destroy(ctx);
}

TEST_F(QeStructural, NegationNormalForm) {
    declare();
    NodeMgr_ptr n = nodes;
    node_ptr x = qname("p0");
    node_ptr y = qname("p1");
    node_ptr not_x = Wff_make_not(n, x);
    node_ptr not_y = Wff_make_not(n, y);
    node_ptr iff = find(IFF, x, y);
    // Nodes are compared by pointer in this test, so the order of the operands is fixed as well as
    // the meaning. A negated equivalence becomes a disjunction of two conjunctions, and a plain
    // one a conjunction of two disjunctions.
    EXPECT_EQ(Wff_make_or(n, Wff_make_and(n, x, not_y), Wff_make_and(n, not_x, y)),
              structuralWff2Nnf(env, find(NOT, iff, nullptr)));
    EXPECT_EQ(Wff_make_and(n, Wff_make_or(n, not_x, y), Wff_make_or(n, x, not_y)),
              structuralWff2Nnf(env, iff));
    EXPECT_EQ(Wff_make_and(n, x, not_y),
              structuralWff2Nnf(env, find(NOT, find(IMPLIES, x, y), nullptr)));
    node_ptr e = exists(vars({"x"}), flat("x > 0"));
    // The negation stops in front of the quantifier and does not enter its body.
    EXPECT_EQ(Wff_make_not(n, e), structuralWff2Nnf(env, find(NOT, e, nullptr)));
    // The conversion keeps its memo table in the environment under this name.
    EXPECT_NE(nullptr, BrannocEnv_get_handled_hash_ptr(env, STRUCTURAL_NNF_HASH));
    // A sum is not a connective, so the conversion must report it as an error instead of returning
    // some node.
    std::string error = error_of([&] { structuralWff2Nnf(env, find(PLUS, x, y)); });
    EXPECT_NE(std::string::npos, error.find("structural_mk_nnf: unexpected TOKEN")) << error;
}

TEST_F(QeStructural, InliningSubstitutesWhatEqualitiesFix) {
    declare();
    // The letter L switches the inlining on; the plain context shows what simplification does
    // without it.
    StructuralContext_ptr inlining = context(options("L", false));
    StructuralContext_ptr plain = context(options("", false));
    node_ptr x = vars({"x"});
    // x becomes y + 1 and the quantifier goes.
    EXPECT_EQ(shown(flat("y + 1 > 3")),
              shown(Structural_Simplify(inlining, exists(x, flat("x = y + 1 & x > 3")))));
    // z is free: its value is used inside and kept outside.
    EXPECT_EQ(shown(ExprMgr_and(exprs, flat("z = 5"), exists(x, flat("x > 5")))),
              shown(Structural_Simplify(inlining, exists(x, flat("z = 5 & x > z")))));
    // A positive Boolean conjunct becomes TRUE; when free it is kept outside.
    EXPECT_EQ(shown(ExprMgr_and(exprs, flat("p0"), exists(x, flat("x > 1")))),
              shown(Structural_Simplify(inlining, exists(x, flat("p0 & (p0 -> x > 1)")))));
    // Without inlining only quantifiers whose bodies lost their variables go.
    node_ptr kept = exists(x, flat("x = y + 1 & x > 3"));
    // The equality would fix x, but without inlining the formula must come back as it was.
    EXPECT_EQ(shown(kept), shown(Structural_Simplify(plain, kept)));
    // x does not occur in this body, so the quantifier binds nothing and goes even without
    // inlining.
    EXPECT_EQ(shown(flat("y > 3")), shown(Structural_Simplify(plain, exists(x, flat("y > 3")))));
    StructuralContext_destroy(inlining);
    StructuralContext_destroy(plain);
}

TEST_F(QeStructural, ChainedConjunctsFormOneCluster) {
    declare();
    StructuralContext_ptr ctx = context(options("A", false));
    Set_t quantified = important_of({"x", "y", "z"});
    // Splits a conjunction by the quantified variables and returns the parts in list order. Only
    // the list is destroyed; the nodes in it stay usable.
    auto clusters = [&](const char* text) {
        NodeList_ptr list = NodeList_create();
        Structural_Add_indep_conjs(ctx, quantified, list, flat(text));
        std::vector<node_ptr> result;
        for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            result.push_back(NodeList_get_elem_at(list, it));
        }
        NodeList_destroy(list);
        return result;
    };
    // x < y and y < z share y, and y < z and z < 3 share z, so the three form one cluster. p0
    // holds no quantified variable and comes out as the first element.
    std::vector<node_ptr> chained = clusters("x < y & p0 & y < z & z < 3");
    ASSERT_EQ(2u, chained.size());
    EXPECT_EQ(shown(flat("p0")), shown(chained[0]));
    Set_t in_cluster = StructuralContext_occurring(ctx, chained[1]);
    // All of x, y and z must occur in the one cluster.
    EXPECT_EQ(3, Set_GiveCardinality(in_cluster));
    // x < 1 and p0 <-> z = x meet in x, while y > 2 shares nothing with them. With the free part
    // p1 in front that makes three elements.
    std::vector<node_ptr> apart = clusters("x < 1 & p1 & y > 2 & (p0 <-> z = x)");
    ASSERT_EQ(3u, apart.size());
    EXPECT_EQ(shown(flat("p1")), shown(apart[0]));
    std::vector<node_ptr> none = clusters("p0 & p1");
    ASSERT_EQ(1u, none.size());
    // Conjuncts without quantified variables are gathered into one element, the later one first.
    EXPECT_EQ(shown(flat("p1 & p0")), shown(none[0]));
    Set_ReleaseSet(quantified);
    StructuralContext_destroy(ctx);
}

TEST_F(QeStructural, BodyWithoutQuantifiedVariablesCallsNoCore) {
    declare();
    for (bool low_level : {false, true}) {
        hybrid_calls = 0;
        node_ptr result = Qe_Structural_quantifier_elimination(
            env, exists(vars({"x"}), flat("p0 & (p1 | p2)")), options("AH", low_level));
        // The quantifier disappears and the body is printed as it was written. Even with the
        // letter H no core is called, because x does not occur.
        EXPECT_EQ(shown(flat("p0 & (p1 | p2)")), shown(result));
        EXPECT_EQ(0, hybrid_calls);
    }
}

TEST_F(QeStructural, ReducedConnectivesOfLeaves) {
    declare();
    StructuralContext_ptr ctx = context(options("B", true));
    node_ptr p = leaf(ctx, "p0 & p1");
    node_ptr not_p = leaf(ctx, "!(p0 & p1)");
    node_ptr yes = leaf(ctx, "TRUE");
    node_ptr no = leaf(ctx, "FALSE");
    // Each leaf hides its formula in a BDD, so the contradiction shows only when the BDDs are
    // combined. The result must then be the plain constant and not a leaf that holds a false BDD.
    EXPECT_EQ(ExprMgr_false(exprs), reduced_ll_and(ctx, p, not_p));
    EXPECT_EQ(ExprMgr_true(exprs), reduced_ll_or(ctx, p, not_p));
    node_ptr q = flat("p2");
    struct Case {
        node_ptr got;
        node_ptr expected;
    };
    // Constant leaves act as neutral or absorbing operands on either side, and a formula meeting
    // its own negation collapses although it is no BDD leaf.
    std::vector<Case> cases = {
        {reduced_ll_and(ctx, no, q), no},
        {reduced_ll_and(ctx, q, yes), q},
        {reduced_ll_or(ctx, yes, q), yes},
        {reduced_ll_or(ctx, q, no), q},
        {reduced_ll_and(ctx, q, ExprMgr_not(exprs, q)), ExprMgr_false(exprs)},
        {reduced_ll_or(ctx, q, ExprMgr_not(exprs, q)), ExprMgr_true(exprs)},
        {reduced_ll_and(ctx, p, p), p},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.got) << shown(c.got);
        // Every result is released by itself, even where it is one of the operands. p is returned
        // by the last case, is used again for the mixed conjunction and is released once more
        // below.
        Structural_expr_free(ctx, c.got);
    }
    node_ptr mixed = reduced_ll_and(ctx, p, q);
    // A BDD leaf and an ordinary formula cannot merge into one leaf, so an AND node remains. The
    // next two checks read its meaning in two ways, as a BDD and as a formula without leaves.
    EXPECT_EQ(AND, node_get_type(mixed));
    EXPECT_EQ(to_bdd(flat("p0 & p1 & p2")), keep(_expr_to_bdd(ctx, mixed)));
    EXPECT_EQ(to_bdd(flat("p0 & p1 & p2")), to_bdd(_expr_remove_bdd_leaves(ctx, mixed)));
    Structural_expr_free(ctx, mixed);
    for (node_ptr l : {p, not_p, yes, no}) {
        Structural_expr_free(ctx, l);
    }
    StructuralContext_destroy(ctx);
}

TEST_F(QeStructural, FalseFirstConjunctStopsTheConjunction) {
    declare();
    StructuralContext_ptr ctx = context(options("H", true));
    // No x is both above 1 and below 0, so this conjunct is false whatever p0 is.
    node_ptr empty = exists(vars({"x"}), flat("x > 1 & x < 0 & p0"));
    node_ptr other = exists(vars({"y"}), flat("y > 1 & p1"));
    hybrid_calls = 0;
    node_ptr result = Structural_LL_QuantElimRecur(ctx, st, find(AND, empty, other));
    EXPECT_EQ(ExprMgr_false(exprs), result);
    // The first conjunct already decides the conjunction, so the core must not be called for the
    // second.
    EXPECT_EQ(1, hybrid_calls);
    Structural_expr_free(ctx, result);
    hybrid_calls = 0;
    // The same context is used again with its memo. Two distinct quantifiers therefore cost two
    // core calls over both runs, one in each.
    result = Structural_LL_QuantElimRecur(ctx, st, find(AND, other, empty));
    EXPECT_EQ(to_bdd(ExprMgr_false(exprs)), keep(_expr_to_bdd(ctx, result)));
    EXPECT_EQ(1, hybrid_calls) << "the first conjunct is memoised, the second eliminated";
    Structural_expr_free(ctx, result);
    StructuralContext_destroy(ctx);
}

TEST_F(QeStructural, MemoHitsAreLoggedAtVerbosityOne) {
    declare();
    node_ptr q = exists(vars({"x"}), flat("(p0 <-> x > 1) & x < 3"));
    // q occurs twice, once directly and once inside the disjunction, so the second visit can be
    // answered from the memo.
    node_ptr formula = find(AND, q, find(OR, flat("p1"), q));
    auto run = [&](bool low_level) {
        return logged(
            [&] { Qe_Structural_quantifier_elimination(env, formula, options("", low_level)); });
    };
    set_verbose_level(opts, 1);
    EXPECT_NE(std::string::npos, run(false).find("StructuralAbstraction: memoize hits = 1\n"));
    // Only the message is required of the low-level engine, while the regular one must report
    // exactly one hit.
    EXPECT_NE(std::string::npos, run(true).find("StructuralAbstraction: memoize hits = "));
    set_verbose_level(opts, 0);
    EXPECT_EQ(std::string::npos, run(false).find("memoize hits"));
    // Discards the text that the runs printed at verbosity one.
    take_output();
}

TEST_F(QeStructural, NoBddReferenceOutlivesTheEncodings) {
    declare();
    for (const char* letters : {"AB", "HBDGC"}) {
        for (bool low_level : {false, true}) {
            for (size_t i : {2u, 7u, 11u}) {
                Set_t important = important_of(TABLE[i].important);
                structural(flat(TABLE[i].formula), important, options(letters, low_level));
                Set_ReleaseSet(important);
            }
            Qe_Structural_quantifier_elimination(
                env, find(NOT, exists(vars({"x"}), flat("(p0 <-> x > 1) & x < 3")), nullptr),
                options(letters, low_level));
        }
    }
    // The projections above are still referenced through keep(). They have to be released first,
    // or they would count as leaks in the final check.
    release_kept();
    // The environment must stop pointing to this encoder before it is destroyed.
    BrannocEnv_set_value(env, ENV_BDD_ENCODER, saved_bdd_enc);
    language_ready = false;
    SymbTable_layer_remove_from_class(st, "model", QE_LAYERS_CLASS);
    // The BDD encoder goes before the Boolean one, and both pointers are cleared, so nothing can
    // reach them after this test.
    BddEnc_destroy(bdd_enc);
    bdd_enc = nullptr;
    BoolEnc_destroy(bool_enc);
    bool_enc = nullptr;
    // dd_checkzeroref counts the nodes that are still referenced, so 0 means that every reference
    // taken by the engines was given back.
    EXPECT_EQ(0, dd_checkzeroref(dd));
}

TEST_F(QeStructural, ElimEnvWithoutSolverOnlyCollects) {
    declare();
    ZentEnc_ptr enc = encoder();
    auto count = [](StructuralElimEnv_ptr e) {
        return NodeList_get_length(StructuralElimEnv_get_assertions(e));
    };
    // Asserted directly in the solver and not through the elimination environment, so it does not
    // appear in the counts below.
    ZentEnc_assert_expr(enc, flat("x > 0"));
    StructuralElimEnv_ptr collect = StructuralElimEnv_create(enc, false);
    StructuralElimEnv_assert(collect, flat("p0"));
    StructuralElimEnv_push(collect);
    StructuralElimEnv_assert(collect, flat("x < 0"));
    StructuralElimEnv_assert(collect, flat("p1"));
    EXPECT_EQ(3, count(collect));
    // The conjunction lists the newest assertion first.
    EXPECT_EQ(shown(flat("p1 & x < 0 & p0")),
              shown(StructuralElimEnv_get_asserted_conjunction(collect)));
    // The push was only noted in the collected list; the solver has not opened a level.
    EXPECT_EQ(0, ZentEnc_get_backtrack_count(enc));
    // Had x < 0 reached the solver, it would contradict x > 0 and the answer would be 0.
    EXPECT_EQ(1, ZentEnc_solve(enc));
    StructuralElimEnv_pop(collect);
    // The pop drops both assertions made since the push and leaves p0.
    EXPECT_EQ(1, count(collect));
    EXPECT_EQ(shown(flat("p0")), shown(StructuralElimEnv_get_asserted_conjunction(collect)));
    StructuralElimEnv_reset(collect);
    EXPECT_EQ(0, count(collect));
    // x < 0 now has a model, so the reset also removed x > 0 from the solver, even though this
    // environment never asserted it.
    EXPECT_EQ(1, solve_under(enc, flat("x < 0")));
    StructuralElimEnv_destroy(collect);

    StructuralElimEnv_ptr solving = StructuralElimEnv_create(enc, true);
    StructuralElimEnv_assert(solving, flat("x > 0"));
    StructuralElimEnv_push(solving);
    // With the solver in use each assertion goes to it at once, so x > 0 and x < 0 contradict each
    // other. The pop then withdraws x < 0 and makes the problem solvable again.
    StructuralElimEnv_assert(solving, flat("x < 0"));
    EXPECT_EQ(1, ZentEnc_get_backtrack_count(enc));
    EXPECT_EQ(0, ZentEnc_solve(enc));
    StructuralElimEnv_pop(solving);
    EXPECT_EQ(1, ZentEnc_solve(enc));
    StructuralElimEnv_destroy(solving);
}

TEST_F(QeStructural, ContextPivotAndSplitValues) {
    declare();
    StructuralContext_ptr none = context(options("", false));
    // Without a pivot the variable is null, but both split lists exist and are empty.
    EXPECT_EQ(nullptr, StructuralContext_get_pivot_var(none));
    EXPECT_EQ(0, NodeList_get_length(StructuralContext_get_split_vars(none)));
    EXPECT_EQ(0, NodeList_get_length(StructuralContext_get_split_vars_values(none)));
    // A variable under next counts as a variable, an expression built over one does not.
    EXPECT_TRUE(StructuralContext_is_var(none, flat("next(x)")));
    EXPECT_FALSE(StructuralContext_is_var(none, flat("x + 1")));
    StructuralContext_destroy(none);
    StructuralContext_ptr pivot = context(options("", false), "r", "1,2.5");
    EXPECT_EQ(qname("r"), StructuralContext_get_pivot_var(pivot));
    EXPECT_STREQ("1,2.5", StructuralContext_get_pivot_values(pivot));
    EXPECT_EQ(1, NodeList_get_length(StructuralContext_get_split_vars(pivot)));
    // The text 1,2.5 is split at the comma into two values for the one split variable, and the
    // accessor above still returns it as it was given.
    EXPECT_EQ(2, NodeList_get_length(StructuralContext_get_split_vars_values(pivot)));
    StructuralContext_destroy(pivot);
}

// One cluster per top-level conjunct, TRUE conjuncts dropped, a single TRUE cluster when none is
// left.
TEST_F(QeStructural, InformationShowsOneClusterPerConjunct) {
    declare();
    // Another global table: the entries are copied here and put back at the end of the test. The
    // fakes are given by position, in the order of the fields.
    ClusterEntryPoints saved = EntryPoints_cluster();
    EntryPoints_cluster() =
        ClusterEntryPoints{fake_list_create, fake_cluster_create, fake_set_trans,
                           fake_append,      fake_print,          fake_destroy};
    StructuralContext_ptr ctx = context(options("", false));
    // Drops what was printed before, because the comparisons below are on the whole output.
    take_output();
    StructuralContext_print_information(
        ctx, find(AND, flat("p0 | p1"), find(AND, ExprMgr_true(exprs), flat("p2"))));
    // p0 | p1 has a node for each variable and the constant, which makes 3, and p2 has 2. The TRUE
    // between them gets no cluster and leaves no gap in the numbering.
    EXPECT_EQ("cluster 1\t:\tsize 3\ncluster 2\t:\tsize 2\n", take_output());
    StructuralContext_print_information(ctx, ExprMgr_true(exprs));
    // The constant alone is a single node.
    EXPECT_EQ("cluster 1\t:\tsize 1\n", take_output());
    StructuralContext_destroy(ctx);
    EntryPoints_cluster() = saved;
}

TEST_F(QeStructural, RegularEngineTracesItsStagesAndClusters) {
    declare();
    node_ptr q = exists(vars({"x"}), flat("(p0 <-> x > 1) & x < 3 & p1"));
    take_output();
    set_verbose_level(opts, 2);
    // The result is not used; the run is only made for what it prints at level 2.
    logged([&] { Qe_Structural_quantifier_elimination(env, q, options("A", false)); });
    set_verbose_level(opts, 0);
    std::string out = take_output();
    for (const char* piece :
         {"/Structural_EliminateQuantifiers/", "Reduced problem: ", "Simplified problem: ",
          "NNF problem: ", "/eliminate_problem/", "partial problem, 1 clusters\n"}) {
        EXPECT_NE(std::string::npos, out.find(piece)) << piece << " in\n" << out;
    }
    // The free part, then the cluster; columns p0 p1 p2 p3 y z r s after the quantified x.
    EXPECT_NE(std::string::npos, out.find(". .1......  p1\n")) << out;
    // The first column belongs to the quantified x, marked here because it occurs in the cluster.
    // The eight others follow declare(): the 1 stands under p0, and in the line above under p1.
    EXPECT_NE(std::string::npos, out.find("x 1.......  ")) << out;
}

TEST_F(QeStructural, ConstantsBetweenLibraryAndSolver) {
    declare();
    ZentEnc_ptr enc = encoder();
    zent_env solver = ZentEnc_get_environment(enc);
    struct Case {
        const char* number;
        const char* shown;
    };
    // A negative number becomes a minus over a positive constant, and a whole number gets the
    // denominator 1.
    for (const Case& c : std::vector<Case>{{"3/4", "f'3/4"}, {"-3/4", "-f'3/4"}, {"5", "f'5/1"}}) {
        node_ptr n = real_constant_term_to_node(env, zent_make_number(solver, c.number));
        EXPECT_EQ(c.shown, shown(n)) << c.number;
        // Only the constant below the minus is a real constant node, so only that part is turned
        // back into a term.
        node_ptr positive = node_get_type(n) == UMINUS ? car(n) : n;
        EXPECT_TRUE(node_is_real_constant(positive));
        zent_term back = real_constant_node_to_term(env, solver, positive);
        // The sign is skipped in the expected text for the same reason: for -3/4 the term reads
        // 3/4. The node for 5, shown as 5/1, comes back as plain 5.
        EXPECT_EQ(std::string(c.number[0] == '-' ? c.number + 1 : c.number), term_text(back));
    }
    EXPECT_EQ(ExprMgr_true(exprs),
              boolean_constant_term_to_node(env, solver, zent_make_true(solver)));
    EXPECT_EQ(ExprMgr_false(exprs),
              boolean_constant_term_to_node(env, solver, zent_make_false(solver)));
    // A number is no truth value, so the conversion must end in an error and not pick one of the
    // constants.
    std::string error = error_of(
        [&] { boolean_constant_term_to_node(env, solver, zent_make_number(solver, "1")); });
    EXPECT_NE(std::string::npos, error.find("not boolean-constant term")) << error;
    // An integer constant is not accepted as a real one.
    EXPECT_FALSE(node_is_real_constant(num(1)));
    EXPECT_TRUE(node_is_boolean(st, flat("p0 & x > 1")));
    EXPECT_TRUE(node_is_real(st, flat("r + s")));
    // The type of the operands decides: the same sum is real over r and s and not over the
    // integers x and y.
    EXPECT_FALSE(node_is_real(st, flat("x + y")));
}

} // namespace
