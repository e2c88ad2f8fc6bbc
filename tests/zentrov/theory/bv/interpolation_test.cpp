// Bit-vector interpolants through the flat interface, checked by the solver
// itself: random unsatisfiable problems (every operator, uninterpreted
// functions) in two to four groups with variables of their own and shared
// ones; for every setting of the technique, the bit blaster and proof
// simplification, and every proper non-empty set A of groups, A and not I
// and I and B are unsatisfiable in fresh environments, and every
// uninterpreted symbol of I occurs in A and in B; where z3 is installed, it
// judges a third of the same queries. A request may fail with an
// error, never give a failing interpolant; the lazy engine always answers.
// Also the framework's own cases: modes, the split of mixed equalities, the
// bit level's constant answers and its conjuncts.
#include "tests/support/run_program.h"
#include "tests/zentrov/theory/bv/bvsolver_testing.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/dpllproof.h"
#include "zentrov/proof/eqitpmap.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/bitinterpolator.h"
#include "zentrov/theory/bv/interpolator.h"
#include "zentrov/theory/bv/lazybvsolverinterface.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace bvsolvertesting;

std::string decl_name(zent_term t) {
    char* n = zent_decl_get_name(zent_term_get_decl(t));
    std::string s = n ? n : "";
    zent_free(n);
    return s;
}

int collect_symbols(zent_env env, zent_term t, int preorder, void* data) {
    if (preorder && (zent_term_is_constant(env, t) == 1 || zent_term_is_uf(env, t) == 1)) {
        static_cast<std::set<std::string>*>(data)->insert(decl_name(t));
    }
    return 0;
}

std::set<std::string> symbols_of(zent_env env, zent_term t) {
    std::set<std::string> out;
    EXPECT_EQ(zent_visit_term(env, t, collect_symbols, &out), 0);
    return out;
}

zent_result solve_fresh(zent_env env, const std::vector<zent_term>& formulas) {
    zent_config cfg = zent_create_config();
    zent_env fresh = zent_create_shared_env(cfg, env);
    zent_destroy_config(cfg);
    for (zent_term f : formulas) {
        EXPECT_EQ(zent_assert_formula(fresh, f), 0) << zent_last_error_message(fresh);
    }
    const zent_result r = zent_solve(fresh);
    zent_destroy_env(fresh);
    return r;
}

struct Tally {
    int checked = 0;
    int errors = 0;
    // Every unsatisfiable query as an SMT-LIB 2 document, for z3.
    std::string documents;
    int queries = 0;
};

std::string document(zent_env env, const std::vector<zent_term>& formulas) {
    zent_term all = zent_make_true(env);
    for (zent_term f : formulas) {
        all = zent_make_and(env, all, f);
    }
    char* text = zent_to_smtlib2(env, all);
    std::string out = text ? text : "";
    zent_free(text);
    return out + "(check-sat)\n(reset)\n";
}

// z3, where it is installed, finds every query of the tally unsatisfiable.
void z3_judges(const Tally& tally) {
    const std::string z3 = test_support::find_on_path("z3");
    if (z3.empty() || tally.queries == 0) {
        return;
    }
    char name[] = "/tmp/zentrov_bv_itp_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(name) << tally.documents;
    const test_support::ProgramOutcome o = test_support::run_program(z3, "z3", {name});
    unlink(name);
    std::istringstream in(o.out);
    int unsat = 0;
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ("unsat", line) << "query " << unsat << "\n" << o.out;
        ++unsat;
    }
    EXPECT_EQ(tally.queries, unsat);
}

// Groups of formulas over shared variables x0, x1 and one variable of each
// group's own; the functions f and g are shared.
struct GroupedProblem {
    GroupedProblem(unsigned width, int groups, bool functions, unsigned seed)
        : problem(width), num_groups(groups) {
        const int num_vars = 2 + groups;
        for (int g = 0; g < groups; ++g) {
            Generator gen(problem, 3, functions, seed * 31u + static_cast<unsigned>(g));
            gen.max_width = width + 2;
            formulas.emplace_back();
            for (int i = 0; i < 2; ++i) {
                const std::size_t first = problem.nodes.size();
                const int f = gen.formula(2);
                for (std::size_t n = first; n < problem.nodes.size(); ++n) {
                    Expr& e = problem.nodes[n];
                    if (e.kind == Kind::VAR && e.k == 2) {
                        e.k = static_cast<std::uint64_t>(2 + g);
                    }
                }
                formulas.back().push_back(f);
            }
        }
        this->num_vars = num_vars;
    }

    Problem problem;
    int num_groups;
    int num_vars = 0;
    std::vector<std::vector<int>> formulas;
};

// Asserts the problem in groups under the options; false when it is
// satisfiable. Then every proper non-empty A is checked.
bool check_interpolants(GroupedProblem& gp, const Options& options, const std::string& where,
                        Tally& tally) {
    zent_env env = make_env(options);
    Builder b(env, gp.problem, gp.num_vars);
    std::vector<int> ids;
    std::vector<std::vector<zent_term>> terms(static_cast<std::size_t>(gp.num_groups));
    for (int g = 0; g < gp.num_groups; ++g) {
        ids.push_back(zent_create_itp_group(env));
        EXPECT_EQ(zent_set_itp_group(env, ids.back()), 0) << zent_last_error_message(env);
        for (int f : gp.formulas[static_cast<std::size_t>(g)]) {
            terms[static_cast<std::size_t>(g)].push_back(b.build(f));
            EXPECT_EQ(zent_assert_formula(env, terms[static_cast<std::size_t>(g)].back()), 0)
                << zent_last_error_message(env);
        }
    }
    const zent_result r = zent_solve(env);
    if (r == ZENT_UNKNOWN) {
        // The eager engine refuses the proof of an atom it found constant.
        EXPECT_EQ(std::string("EagerBVSolverInterface does not support proof generation"),
                  zent_last_error_message(env))
            << where;
        ++tally.errors;
    }
    if (r != ZENT_UNSAT) {
        zent_destroy_env(env);
        return false;
    }
    const unsigned all = (1u << gp.num_groups) - 1;
    for (unsigned mask = 1; mask < all; ++mask) {
        std::vector<int> a_groups;
        std::vector<zent_term> a;
        std::vector<zent_term> bs;
        std::set<std::string> a_syms;
        std::set<std::string> b_syms;
        for (int g = 0; g < gp.num_groups; ++g) {
            const bool in_a = (mask >> g) & 1u;
            if (in_a) {
                a_groups.push_back(ids[static_cast<std::size_t>(g)]);
            }
            for (zent_term t : terms[static_cast<std::size_t>(g)]) {
                (in_a ? a : bs).push_back(t);
                for (const std::string& s : symbols_of(env, t)) {
                    (in_a ? a_syms : b_syms).insert(s);
                }
            }
        }
        const zent_term itp = zent_get_interpolant(env, a_groups.data(), a_groups.size());
        if (ZENT_ERROR_TERM(itp)) {
            ++tally.errors;
            continue;
        }
        ++tally.checked;
        std::vector<zent_term> a_not_i = a;
        a_not_i.push_back(zent_make_not(env, itp));
        std::vector<zent_term> i_and_b = bs;
        i_and_b.push_back(itp);
        char* text = zent_term_repr(itp);
        const std::string shown = text ? text : "";
        zent_free(text);
        EXPECT_EQ(ZENT_UNSAT, solve_fresh(env, a_not_i))
            << where << ", A mask " << mask << ": A does not imply " << shown;
        EXPECT_EQ(ZENT_UNSAT, solve_fresh(env, i_and_b))
            << where << ", A mask " << mask << ": " << shown << " is consistent with B";
        if (tally.checked % 3 == 0) {
            tally.documents += document(env, a_not_i) + document(env, i_and_b);
            tally.queries += 2;
        }
        for (const std::string& s : symbols_of(env, itp)) {
            EXPECT_TRUE(a_syms.count(s) && b_syms.count(s))
                << where << ", A mask " << mask << ": " << s << " is not shared in " << shown;
        }
    }
    zent_destroy_env(env);
    return true;
}

Options itp_options(bool eager, int itp_mode, int blast_mode, bool simplification) {
    return {{"interpolation", "true"},
            {"theory.bv.eager", eager ? "true" : "false"},
            {"theory.bv.interpolation_mode", std::to_string(itp_mode)},
            {"theory.bv.bit_blast_mode", std::to_string(blast_mode)},
            {"theory.bv.proof_simplification", simplification ? "true" : "false"}};
}

TEST(BvInterpolation, LazyInterpolantsPassTheChecks) {
    Tally tally;
    int unsat = 0;
    unsigned setting = 0;
    for (unsigned seed = 1; unsat < 30 && seed < 400; ++seed) {
        GroupedProblem gp(2 + seed % 3, 2 + static_cast<int>(seed % 3), seed % 4 == 0, seed);
        const int itp_mode = static_cast<int>(setting % 5);
        const int blast_mode = static_cast<int>(setting / 5 % 3);
        const bool simplification = setting / 15 % 2 == 1;
        const std::string where = "seed " + std::to_string(seed) + ", interpolation mode " +
                                  std::to_string(itp_mode) + ", bit-blast mode " +
                                  std::to_string(blast_mode) +
                                  (simplification ? ", simplified" : "");
        if (check_interpolants(gp, itp_options(false, itp_mode, blast_mode, simplification), where,
                               tally)) {
            ++unsat;
            ++setting;
        }
    }
    EXPECT_GE(unsat, 30);
    EXPECT_GT(tally.checked, 60);
    EXPECT_EQ(tally.errors, 0);
    z3_judges(tally);
}

// The eager engine bit-blasts into the main search: its requests end in an
// interpolant that passes the checks or in an error.
TEST(BvInterpolation, EagerRequestsNeverGiveAFailingInterpolant) {
    Tally tally;
    int unsat = 0;
    for (unsigned seed = 500; unsat < 8 && seed < 700; ++seed) {
        GroupedProblem gp(2 + seed % 2, 2 + static_cast<int>(seed % 2), false, seed);
        if (check_interpolants(gp, itp_options(true, 0, static_cast<int>(seed % 3), false),
                               "eager, seed " + std::to_string(seed), tally)) {
            ++unsat;
        }
    }
    EXPECT_GE(unsat, 8);
    z3_judges(tally);
}

// With proofs on, the eager engine refuses the proof of the lemma of an atom
// that bit-blasts to a constant: the check ends in that error, and nothing
// of the refused lemma is left behind.
TEST(BvInterpolation, EagerLemmaProofRefusalEndsTheCheck) {
    zent_env env = make_env({{"proof_generation", "true"}, {"theory.bv.bit_blast_mode", "1"}});
    const zent_type b4 = zent_get_bv_type(env, 4);
    const zent_term x = zent_make_constant(env, zent_declare_function(env, "x", b4));
    const zent_term p =
        zent_make_constant(env, zent_declare_function(env, "p", zent_get_bool_type(env)));
    const zent_term masked = zent_make_bv_and(env, x, zent_make_bv_number(env, "3", 4, 10));
    const zent_term never = zent_make_equal(env, masked, zent_make_bv_number(env, "12", 4, 10));
    ASSERT_FALSE(ZENT_ERROR_TERM(never)) << zent_last_error_message(env);
    ASSERT_EQ(0, zent_assert_formula(env, zent_make_or(env, p, never)));
    EXPECT_EQ(ZENT_UNKNOWN, zent_solve(env));
    EXPECT_EQ(std::string("EagerBVSolverInterface does not support proof generation"),
              zent_last_error_message(env));
    zent_destroy_env(env);
}

// ---- The framework's own cases -------------------------------------------------------

using zent::Term;
using zent::TermManager;
using zent::TheoryLit;
using zent::bv::lazy::BitInterpolator;
using zent::bv::lazy::BvProof;
using zent::bv::lazy::Interpolator;

class BvItpFramework : public ::testing::Test {
protected:
    // Terms are simplified as they are built, as in an environment.
    BvItpFramework() : simplifier(&tm), dpll(&config.dpll, &tm) {
        tm.set_simplifier(&simplifier);
        tm.enable_simplifications(true);
        groups.set_dpll_solver(&dpll);
        x = word("x");
        y = word("y");
        z = word("z");
    }
    const Term* word(const char* name, unsigned long w = 4) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(w)));
    }
    const Term* num(int v, unsigned long w = 4) { return tm.make_bv_number(v, w); }

    zent::Configuration config;
    TermManager tm;
    zent::StdTermSimplifier simplifier;
    zent::DpllSolver dpll;
    zent::itp::AtomClassifier groups;
    zent::bv::lazy::AtomMap atoms;
    const Term* x;
    const Term* y;
    const Term* z;
};

TEST_F(BvItpFramework, OptionValuesGiveModesAndTechniques) {
    const struct {
        int option;
        int mode;
        bool lia;
        bool eq_subst;
    } cases[] = {{0, 0, true, true},   {-1, 0, true, true}, {1, 3, true, false},
                 {2, 4, false, false}, {3, 1, true, true},  {4, 2, false, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.mode, Interpolator::mode_of_option(c.option)) << c.option;
        Interpolator itp(&tm, &atoms, Interpolator::mode_of_option(c.option), false);
        EXPECT_EQ(c.lia, itp.has_lia()) << c.option;
        EXPECT_EQ(c.eq_subst, itp.has_eq_subst()) << c.option;
    }
}

// A: x = y and y = z; B: x != z. The classifier's A side holds the A atoms.
TEST_F(BvItpFramework, SplitsAndClassificationErrors) {
    zent::itp::TheoryAtomClassifier tc(&groups);
    const Term* xy = tm.make_equal(x, y);
    const Term* yz = tm.make_equal(y, z);
    const Term* xz = tm.make_equal(x, z);
    tc.add_A_atom(xy);
    tc.add_A_atom(yz);
    tc.add_B_atom(xz);
    Interpolator itp(&tm, &atoms, 0, false);
    zent::itp::EqItpMap map(&tm);

    // Without mixed equalities: the same literals, in a new proof.
    BvProof plain({TheoryLit(xy), TheoryLit(yz), TheoryLit(xz, true)});
    BvProof* copy = itp.split_mixed_proof(&tc, &plain, map);
    EXPECT_EQ(plain.lits, copy->lits);
    EXPECT_NE(&plain, copy);
    copy->unref();

    // A literal of a local A symbol and a local B symbol is mixed.
    const Term* w = word("w");
    zent::itp::TheoryAtomClassifier tc2(&groups);
    tc2.add_A_atom(tm.make_equal(x, y));
    tc2.add_B_atom(tm.make_equal(w, z));
    BvProof mixed({TheoryLit(tm.make_bv_ult(x, w))});
    try {
        itp.split_mixed_proof(&tc2, &mixed, map);
        ADD_FAILURE() << "a mixed literal split";
    } catch (const Interpolator::error& e) {
        EXPECT_STREQ("splitting of AB-mixed terms not supported", e.what());
    }
    zent::bv::lazy::EqSubstInterpolator eq(&tm);
    try {
        eq.get_interpolant(&tc2, &mixed);
        ADD_FAILURE() << "a mixed literal partitioned";
    } catch (const zent::Exception& e) {
        EXPECT_EQ(0u, std::string(e.what()).find("Bad classification for lit (`bvult_4` x w): "))
            << e.what();
    }

    // The equality substitution answers x = z for this conflict.
    const Term* i = itp.get_interpolant(&tc, &plain);
    ASSERT_NE(nullptr, i);
    EXPECT_EQ(xz, i) << i->to_str();
}

TEST_F(BvItpFramework, BitLevelConstantAnswersAndConjuncts) {
    zent::itp::TheoryAtomClassifier tc(&groups);
    const Term* lt = tm.make_bv_ult(x, num(2));
    const Term* gt = tm.make_bv_ult(num(5), x);
    const Term* eq = tm.make_equal(y, num(3));
    tc.add_A_atom(lt);
    tc.add_A_atom(gt);
    tc.add_B_atom(eq);
    BitInterpolator bit(&tm, &atoms, false);
    // Contradictory A literals: false; contradictory B literals: true.
    const BvProof a_only({TheoryLit(lt), TheoryLit(gt)});
    EXPECT_EQ(tm.make_false(), bit.get_interpolant(&tc, &a_only));
    const BvProof b_only({TheoryLit(eq), TheoryLit(eq, true)});
    EXPECT_EQ(tm.make_true(), bit.get_interpolant(&tc, &b_only));

    // A real conflict: x = y + 1 in A, x = y in B.
    const Term* succ = tm.make_equal(x, tm.make_bv_add(y, num(1)));
    const Term* same = tm.make_equal(x, y);
    zent::itp::TheoryAtomClassifier tc2(&groups);
    tc2.add_A_atom(succ);
    tc2.add_B_atom(same);
    const BvProof conflict({TheoryLit(succ), TheoryLit(same)});
    const Term* i = bit.get_interpolant(&tc2, &conflict);
    ASSERT_NE(nullptr, i);
    EXPECT_NE(tm.make_true(), i);
    EXPECT_NE(tm.make_false(), i);

    // A bvand of distinct one-bit terms: one equality with 1 each.
    const Term* b0 = tm.make_bv_extract(0, 0, x);
    const Term* b1 = tm.make_bv_extract(1, 1, x);
    const Term* b2 = tm.make_bv_extract(2, 2, y);
    std::vector<const Term*> out;
    bit.extract_toplevel_conjuncts(tm.make_bv_and(b0, tm.make_bv_and(b1, b2)), out);
    EXPECT_EQ(3u, out.size());
    for (const Term* t : {b0, b1, b2}) {
        EXPECT_NE(out.end(), std::find(out.begin(), out.end(), t)) << t->to_str();
    }
    // A complemented AND of negations is a bvor of the plain terms.
    out.clear();
    const Term* either = tm.make_bv_not(tm.make_bv_and(tm.make_bv_not(b0), tm.make_bv_not(b2)));
    bit.extract_toplevel_conjuncts(either, out);
    ASSERT_EQ(1u, out.size());
    EXPECT_TRUE(out[0] == tm.make_bv_or(b0, b2) || out[0] == tm.make_bv_or(b2, b0))
        << out[0]->to_str();
}

// The errors of constructed proofs. Variables 0 to 3 of the fixture's
// engine: 0 in A and B without a bit, 1 in A only, 2 and 3 in B's clause
// but 3 in no group.
TEST_F(BvItpFramework, ProofErrors) {
    for (int i = 0; i < 4; ++i) {
        dpll.new_var();
    }
    const int ga = groups.new_group_index();
    const int gb = groups.new_group_index();
    int id = 0;
    auto clause = [&](std::vector<zent::dpll::Lit> lits, int group) {
        zent::dpll::Clause* c = zent::dpll::Clause_new(false, id++, lits, false, false);
        if (group >= 0) {
            groups.add_clause(c, group);
        }
        return new zent::dpll::proof::ClauseHyp(c);
    };
    groups.add_atom(0, ga);
    groups.add_atom(0, gb);
    groups.add_atom(1, ga);
    groups.add_atom(2, gb);
    using zent::dpll::make_lit;
    zent::proof::Proof* nowhere = clause({make_lit(1, false)}, -1);
    zent::proof::Proof* unknown_bit = clause({make_lit(0, false)}, ga);
    auto* chain = new zent::dpll::proof::BooleanResolutionChain(clause({make_lit(1, false)}, ga));
    chain->add_to_chain(make_lit(3, false), clause({make_lit(2, true)}, gb));
    groups.set_frontier(ga);

    BitInterpolator bit(&tm, &atoms, false);
    bit.set_atom_classifier(&groups);
    const struct {
        zent::proof::Proof* proof;
        const char* message;
    } cases[] = {
        {nullptr, "Unknown proof step in resolution"},
        {nowhere, "Hypothesis belongs neither to A nor to B"},
        {unknown_bit, "Unknown bit variable in hypothesis: 0"},
        {chain, "Unclassified pivot variable"},
    };
    for (const auto& c : cases) {
        try {
            bit.get_bit_interpolant(c.proof);
            ADD_FAILURE() << "an interpolant: " << c.message;
        } catch (const Interpolator::error& e) {
            EXPECT_STREQ(c.message, e.what());
        }
    }
    // The walk took and gave back a reference of its own.
    for (zent::proof::Proof* p : {nowhere, unknown_bit, static_cast<zent::proof::Proof*>(chain)}) {
        EXPECT_EQ(1, p->ref_count);
        p->unref();
    }

    // A negated split equality.
    Interpolator itp(&tm, &atoms, 0, false);
    zent::itp::EqItpMap map(&tm);
    zent::itp::TheoryAtomClassifier tc(&groups);
    const Term* e = tm.make_equal(x, y);
    map.insert(e, zent::itp::EqItpInfo{x, y, z});
    const BvProof negated({TheoryLit(e, true)});
    try {
        itp.split_mixed_proof(&tc, &negated, map);
        ADD_FAILURE() << "a negated mixed equality split";
    } catch (const Interpolator::error& err) {
        EXPECT_STREQ("can't handle negated AB-mixed equality", err.what());
    }
    // A positive one becomes its two halves through the middle term.
    const BvProof positive({TheoryLit(e)});
    BvProof* split = itp.split_mixed_proof(&tc, &positive, map);
    EXPECT_EQ((std::vector<TheoryLit>{TheoryLit(zent::make_interface_equality(&tm, x, z)),
                                      TheoryLit(zent::make_interface_equality(&tm, y, z))}),
              split->lits);
    split->unref();
}

} // namespace
