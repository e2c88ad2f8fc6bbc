// The interval solver against brute force on the formats (2,2), (3,2) and
// (2,3): random literal sets decided by the solver itself under every
// conflict generalisation and fairness setting (every model satisfies the
// literals, every conflict is unsatisfiable), and random clause sets through
// the flat interface in mode 2, agreeing with enumeration and with mode 1.
#include "tests/zentrov/theory/fp/acdcl_oracle.h"

#include "zentrov/api/capi.h"
#include "zentrov/api/environment.h"
#include "zentrov/api/zentrov.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/fp/fpacdclsolver.h"
#include "zentrov/utils/configuration.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace acdcloracle;

struct OracleCase {
    int e;
    int s;
    unsigned seed;
};

class AcdclOracle : public ::testing::TestWithParam<OracleCase> {
protected:
    AcdclOracle() : tables(IEEEFloat::format(GetParam().e, GetParam().s)) {}
    // Three variables on the smallest format only, to bound the time.
    int max_vars() const { return tables.values.size() < 40 ? 3 : 2; }

    Tables tables;
};

// The value position of a model term.
int model_position(const Tables& tables, TermManager& tm, const Term* v) {
    zent::QNumber bits;
    // The null test comes first because v is dereferenced after it. A missing or non-numeric value
    // is recorded as a failure and read as position 0, so the caller can go on.
    const bool number = v && tm.is_number(v->get_symbol(), &bits);
    EXPECT_TRUE(number);
    if (!number)
        return 0;
    return tables.values.index(IEEEFloat::from_bits(bits, tables.values.f));
}

// One literal set in the solver under one setting: the verdict, with the
// model or the conflict checked by enumeration.
bool decide_directly(const Tables& tables, const Problem& p, int g, bool fair,
                     const std::string& what) {
    // The solver gets pointers to the configuration and to tm, so both are declared before it and
    // destroyed after it, and the settings are in place before it is constructed.
    zent::Configuration config;
    config.theory.fp.acdcl_conflict_generalization = g;
    config.theory.fp.acdcl_generalization_fair = fair;
    TermManager tm;
    TermBuilder tb(tm, tables, p);
    zent::fp::FpAcdclSolver solver(&config.theory.fp, &tm);
    std::vector<std::vector<Lit>> units;
    for (const std::vector<Lit>& c : p.clauses) {
        solver.tell_atom(tb.atoms[c[0].atom]);
        solver.assume(tb.lit(c[0]));
        units.push_back({c[0]});
    }
    Oracle oracle(tables, p);
    if (solver.check(false)) {
        // A variable that occurs in no node keeps position 0, which cannot affect any literal.
        std::vector<int> vars(p.num_vars, 0);
        for (const Node& n : p.nodes)
            if (n.kind == Node::VAR)
                vars[n.index] = model_position(tables, tm, solver.get_model_value(tb.vars[n.index]));
        // The generator adds one positive RMEQ literal whenever r is used, so the mode is known
        // without asking the model. Without r, no node or atom depends on this 0.
        int rm = 0;
        for (const std::vector<Lit>& c : units) {
            const Atom& a = p.atoms[c[0].atom];
            if (a.kind == Atom::RMEQ && !c[0].negated)
                rm = a.b;
        }
        EXPECT_TRUE(oracle.holds(units, vars, rm)) << what << ": the model falsifies a literal";
        return true;
    }
    std::vector<TheoryLit> conflict;
    solver.get_conflict(conflict);
    std::vector<std::vector<Lit>> subset;
    // Literals are mapped back to the clauses they came from, so the oracle can judge the
    // conflict. A literal assumed twice brings in both clauses, which does not change what the
    // subset means.
    for (TheoryLit l : conflict) {
        bool found = false;
        for (const std::vector<Lit>& c : units)
            if (tb.lit(c[0]) == l) {
                subset.push_back(c);
                found = true;
            }
        EXPECT_TRUE(found) << what << ": the conflict holds a literal never assumed";
    }
    // The conflict must be unsatisfiable by itself, not just together with the other literals. An
    // empty conflict fails here, as the oracle finds an empty set satisfiable. If the literal
    // fixing r is absent, all four modes are tried.
    EXPECT_FALSE(oracle.satisfiable(subset)) << what << ": a satisfiable conflict";
    return false;
}

// Enumeration runs once per problem for the expected verdict, then the solver runs under 4
// generalizations times 2 fairness settings, which makes 192 runs for the 24 problems.
TEST_P(AcdclOracle, LiteralSetsAgreeWithEnumeration) {
    ProblemGenerator gen(GetParam().seed, tables);
    int answers[2] = {0, 0};
    for (int n = 0; n < 24; ++n) {
        const Problem p = gen.problem(true, max_vars());
        Oracle oracle(tables, p);
        const bool expected = oracle.satisfiable(p.clauses);
        const std::string text = Printer(tables, p).script();
        for (int g = 0; g < 4; ++g)
            for (int fair = 0; fair < 2; ++fair) {
                const std::string what = "problem " + std::to_string(n) + ", generalization " +
                                         std::to_string(g) + (fair ? ", fair" : ", unfair") +
                                         "\n" + text;
                EXPECT_EQ(expected, decide_directly(tables, p, g, fair, what)) << what;
            }
        ++answers[expected ? 1 : 0];
    }
    // Both verdicts must occur, or one of the two branches of decide_directly would never be
    // expected. A change to the generator's draws or to a seed can trip this.
    EXPECT_GT(answers[0], 0);
    EXPECT_GT(answers[1], 0);
}

// One environment deciding the clauses of a problem.
class ClauseRun {
public:
    // Works through the C interface, so options travel as strings. The configuration is destroyed
    // once the environment has been created from it, and the environment belongs to this object
    // until its destructor runs.
    ClauseRun(const Tables& tables, const Problem& p, int mode, int g, bool fair)
        : tables_(tables), p_(p) {
        zent_config cfg = zent_create_config();
        EXPECT_EQ(0, zent_set_option(cfg, "model_generation", "true"));
        EXPECT_EQ(0, zent_set_option(cfg, "theory.fp.mode", std::to_string(mode).c_str()));
        EXPECT_EQ(0, zent_set_option(cfg, "theory.fp.acdcl_conflict_generalization",
                                     std::to_string(g).c_str()));
        EXPECT_EQ(0, zent_set_option(cfg, "theory.fp.acdcl_generalization_fair",
                                     fair ? "true" : "false"));
        env_ = zent_create_env(cfg);
        zent_destroy_config(cfg);
    }
    ~ClauseRun() { zent_destroy_env(env_); }
    ClauseRun(const ClauseRun&) = delete;
    ClauseRun& operator=(const ClauseRun&) = delete;

    // "sat" or "unsat"; a sat model is checked against every clause.
    std::string run(const std::string& what) {
        zent_type f = zent_get_fp_type(env_, tables_.values.f.e, tables_.values.f.s);
        std::vector<zent_term> vars;
        // The names must match Printer's x0, x1 and so on, and r below, because the clauses arrive
        // as text; the declarations therefore come before the first clause is parsed.
        for (int v = 0; v < p_.num_vars; ++v)
            vars.push_back(zent_make_constant(
                env_, zent_declare_function(env_, ("x" + std::to_string(v)).c_str(), f)));
        zent_term r{};
        if (p_.uses_rm)
            r = zent_make_constant(
                env_, zent_declare_function(env_, "r", zent_get_fp_roundingmode_type(env_)));
        const Printer printer(tables_, p_);
        for (const std::vector<Lit>& c : p_.clauses) {
            zent_term t = zent_from_string(env_, printer.clause(c).c_str());
            EXPECT_FALSE(ZENT_ERROR_TERM(t)) << printer.clause(c);
            EXPECT_EQ(0, zent_assert_formula(env_, t)) << zent_last_error_message(env_);
        }
        const zent_result res = zent_solve(env_);
        EXPECT_NE(ZENT_UNKNOWN, res) << what << zent_last_error_message(env_);
        if (res != ZENT_SAT)
            return res == ZENT_UNSAT ? "unsat" : "unknown";
        zent::TermManager* tm = zent::capi::env_of(env_)->get_term_manager();
        std::vector<int> values;
        std::vector<bool> used(vars.size(), false);
        for (const Node& n : p_.nodes)
            if (n.kind == Node::VAR)
                used[n.index] = true;
        for (std::size_t k = 0; k < vars.size(); ++k) {
            if (!used[k]) {
                values.push_back(0);
                continue;
            }
            const zent_term m = zent_get_model_value(env_, vars[k]);
            zent::QNumber bits;
            const Term* t = static_cast<const Term*>(m.repr);
            // The error test short-circuits, so t is not dereferenced for an error term. The
            // failure is recorded here, and "sat" still goes back for the verdict comparison.
            if (ZENT_ERROR_TERM(m) || !tm->is_number(t->get_symbol(), &bits)) {
                ADD_FAILURE() << what << ": no value of a variable";
                return "sat";
            }
            values.push_back(tables_.values.index(IEEEFloat::from_bits(bits, tables_.values.f)));
        }
        // All four modes stay candidates if r has no readable value; a value that matches one of
        // the mode terms, compared by pointer, narrows the list to it. The model passes if at
        // least one candidate satisfies every clause.
        std::vector<int> modes{0, 1, 2, 3};
        if (p_.uses_rm) {
            const zent_term m = zent_get_model_value(env_, r);
            if (!ZENT_ERROR_TERM(m)) {
                const Term* t = static_cast<const Term*>(m.repr);
                const Term* names[] = {tm->make_fprounding_even(), tm->make_fprounding_zero(),
                                       tm->make_fprounding_plus_inf(),
                                       tm->make_fprounding_minus_inf()};
                for (int k = 0; k < 4; ++k)
                    if (t == names[k])
                        modes = {k};
            }
        } else {
            modes = {0};
        }
        Oracle oracle(tables_, p_);
        bool ok = false;
        for (int m : modes)
            ok = ok || oracle.holds(p_.clauses, values, m);
        EXPECT_TRUE(ok) << what << ": the model falsifies a clause";
        return "sat";
    }

private:
    const Tables& tables_;
    const Problem& p_;
    zent_env env_;
};

// The seed offset gives a different random sequence from the literal test. Each of the 5 problems
// is solved 9 times, once in mode 1 and 8 times in mode 2, each time in a fresh environment. The
// modes are compared through the enumerated verdict that both must match.
TEST_P(AcdclOracle, ClauseSetsAgreeWithEnumerationAndMode1) {
    ProblemGenerator gen(GetParam().seed + 1000, tables);
    for (int n = 0; n < 5; ++n) {
        const Problem p = gen.problem(false, max_vars());
        Oracle oracle(tables, p);
        const std::string expected = oracle.satisfiable(p.clauses) ? "sat" : "unsat";
        const std::string text = Printer(tables, p).script();
        const std::string what = "problem " + std::to_string(n) + "\n" + text;
        EXPECT_EQ(expected, ClauseRun(tables, p, 1, 2, true).run(what + " (mode 1)")) << what;
        for (int g = 0; g < 4; ++g)
            for (int fair = 0; fair < 2; ++fair) {
                const std::string w = what + " (generalization " + std::to_string(g) +
                                      (fair ? ", fair)" : ", unfair)");
                EXPECT_EQ(expected, ClauseRun(tables, p, 2, g, fair).run(w)) << w;
            }
    }
}

// GoogleTest needs unique names made of letters, digits or underscores; (2, 3) gives e2s3. The
// seed is left out, so two cases with the same format would clash.
std::string oracle_case_name(const ::testing::TestParamInfo<OracleCase>& info) {
    return "e" + std::to_string(info.param.e) + "s" + std::to_string(info.param.s);
}

INSTANTIATE_TEST_SUITE_P(TinyFormats, AcdclOracle,
                         ::testing::Values(OracleCase{2, 2, 11u}, OracleCase{3, 2, 22u},
                                           OracleCase{2, 3, 33u}),
                         oracle_case_name);

} // namespace
