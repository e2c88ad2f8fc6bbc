// Proofs of the interval solver: a checker of its own recomputes every
// node's clause, finds every lemma valid by enumerating the tiny format
// through to_lit and every hypothesis among the conflict literals, and agrees
// with the manager's debugging check; the proof export, the proof manager's
// steps and misuse, bound literals, statistics and the lemma dumps.
#include "tests/zentrov/theory/fp/acdcl_oracle.h"

#include "zentrov/api/capi.h"
#include "zentrov/api/environment.h"
#include "zentrov/api/zentrov.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/proofmanager.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/fp/fpacdclsolver.h"
#include "zentrov/theory/fp/fpintervaldomain.h"
#include "zentrov/theory/fp/fpintervalinterpolator.h"
#include "zentrov/theory/fp/fpintervalproof.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/exception.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace acdcloracle;
using zent::ExternalProof;
using zent::ProofManager;
using zent::fp::FpAcdclSolver;
using zent::fp::FpBoundElement;
using zent::fp::FpBoundLit;
using zent::fp::FpBoundsConstraint;
using zent::fp::FpIntervalDomain;
using zent::fp::FpIntervalHyp;
using zent::fp::FpIntervalLemma;
using zent::fp::FpIntervalProof;
using zent::fp::FpIntervalProofManager;
using zent::fp::FpIntervalRes;
using zent::fp::FpIntervalSymbolicRounding;
using zent::fp::FpRoundingEqProof;
using zent::fp::FpRoundingLemma;
using zent::fp::FpTLitConstraint;
namespace SymbolTag = zent::SymbolTag;

using Clause = std::set<std::pair<const Term*, std::uintptr_t>>;

// Gives literals a set key made of the variable pointer and the literal word. A literal and its
// negation have the same variable but different words, so the clause sets below can hold or look
// up either phase separately.
Clause::value_type key(const FpBoundLit& l) {
    return {l.var, l.lit};
}

// Recomputes the clause of every node of a conflict proof over a problem of
// the oracle and checks the lemmas by enumeration.
class ProofChecker {
public:
    // The conflict literals are copied into a set, so a temporary vector may be passed. The tables
    // are kept by reference and must outlive the checker.
    ProofChecker(TermManager& tm, const Tables& t, const Problem& p, const TermBuilder& tb, int rm,
                 const std::vector<TheoryLit>& conflict)
        : tm_(tm), t_(t), oracle_(t, p), rm_(rm), conflict_(conflict.begin(), conflict.end()) {
        // These maps lead from a term back to its index in the problem, because proofs mention
        // terms while the oracle evaluates by index. If two nodes were built as the same term the
        // later index stands, which changes nothing since one term has one value.
        for (std::size_t i = 0; i < tb.nodes.size(); ++i)
            node_of_[tb.nodes[i]] = static_cast<int>(i);
        for (std::size_t i = 0; i < tb.atoms.size(); ++i)
            atom_of_[tb.atoms[i]] = static_cast<int>(i);
        for (std::size_t v = 0; v < tb.vars.size(); ++v)
            var_of_[tb.vars[v]] = static_cast<int>(v);
        num_vars_ = p.num_vars;
    }

    // Empty when the proof refutes the conflict literals.
    std::string check(const FpIntervalProof* root) {
        // Resets the message but keeps the clauses already computed, so a second proof that
        // contains nodes of the first reuses them. Nodes are remembered by address and so have to
        // stay alive between calls.
        error_.clear();
        const Clause* c = clause(root);
        if (error_.empty() && c && !c->empty())
            error_ = "the root clause is not empty";
        return error_;
    }
    int lemmas_checked() const { return lemmas_; }

private:
    // Computes the clause a node proves, bottom up. Returns null exactly when an error has been
    // recorded, and the first caller to see null gives up, so one bad node ends the whole check.
    const Clause* clause(const FpIntervalProof* p) {
        if (!error_.empty())
            return nullptr;
        // Proofs are graphs with shared premises. Without this lookup a shared node would be
        // recomputed along each path that leads to it.
        auto it = clauses_.find(p);
        if (it != clauses_.end())
            return &it->second;
        Clause out;
        if (!p) {
            error_ = "a null node";
            return nullptr;
        }
        // A hypothesis proves the unit clause of its own literal. It must be one of the solver's
        // conflict literals, otherwise the proof would refute something that was never assumed.
        if (const auto* h = dynamic_cast<const FpIntervalHyp*>(p)) {
            if (!conflict_.count(h->lit))
                error_ = "a hypothesis outside the conflict";
            out.insert(key(FpBoundLit(h->lit)));
        } else if (const auto* l = dynamic_cast<const FpIntervalLemma*>(p)) {
            // An empty lemma would be an empty clause for free and could close any proof, so it is
            // reported before its validity is looked at.
            if (l->lits.empty())
                error_ = "an empty lemma";
            for (const FpBoundLit& b : l->lits)
                out.insert(key(b));
            check_valid(*l);
        } else if (const auto* r = dynamic_cast<const FpIntervalRes*>(p)) {
            const Clause* first = clause(r->first);
            if (!first)
                return nullptr;
            // Works on a copy, since the premise's stored clause may be needed again by another
            // node that shares it.
            out = *first;
            for (const auto& step : r->chain) {
                const Clause* other = clause(step.second);
                if (!other)
                    return nullptr;
                const FpBoundLit piv = step.first;
                // The running clause must hold the negated pivot and the premise the pivot itself,
                // and neither may hold the other phase. For example {~a, b} resolved on a with {a,
                // c} gives {b, c}; a second step on a then fails, because ~a is gone.
                if (!out.count(key(~piv)) || out.count(key(piv)) || !other->count(key(piv)) ||
                    other->count(key(~piv))) {
                    error_ = "a resolution step on a wrong pivot " + piv.to_str();
                    return nullptr;
                }
                out.erase(key(~piv));
                // Literals that both clauses have merge in the set, so a literal that came from
                // several premises needs a single later step to remove it.
                for (const auto& k : *other)
                    if (k != key(piv))
                        out.insert(k);
            }
        } else if (const auto* s = dynamic_cast<const FpIntervalSymbolicRounding*>(p)) {
            // The wrapper adds no literal to the clause: it passes on the clause of its inner
            // proof and names the rounding equalities that proof rests on. They are looked up in
            // positive phase, so a negated equality in the conflict does not count.
            for (const Term* eq : s->rounding_eqs)
                if (!conflict_.count(TheoryLit(eq)))
                    error_ = "a rounding equality outside the conflict";
            const Clause* inner = clause(s->inner);
            if (!inner)
                return nullptr;
            out = *inner;
        } else {
            error_ = "a node of another kind";
        }
        if (!error_.empty())
            return nullptr;
        // Stored only after the node has passed, so a node with an error never gets a clause. The
        // returned address stays good while recursion adds more entries, because a std::map does
        // not move its elements.
        return &(clauses_[p] = out);
    }

    // Evaluates a floating-point term to its index in the table of values. Number constants are
    // decoded from their bits; anything else has to be a node of the problem. On an unknown term
    // the result is 0, a valid index, so table lookups stay in range until the caller notices the
    // error.
    int value(const Term* t, const std::vector<int>& vars) {
        zent::QNumber bits;
        if (tm_.is_number(t->get_symbol(), &bits))
            return t_.values.index(IEEEFloat::from_bits(bits, t_.values.f));
        auto it = node_of_.find(t);
        if (it == node_of_.end()) {
            error_ = "a term outside the problem: " + t->to_str();
            return 0;
        }
        return oracle_.eval_node(it->second, vars, rm_);
    }

    // Evaluates the formulas that to_lit can produce as well as the problem's own atoms. The atoms
    // are tried first and go to the oracle; the cases below then take apart the Boolean structure
    // and comparisons of translated bounds.
    bool holds(const Term* a, const std::vector<int>& vars) {
        if (a == tm_.make_true())
            return true;
        if (a == tm_.make_false())
            return false;
        auto it = atom_of_.find(a);
        if (it != atom_of_.end())
            return oracle_.eval_atom(it->second, vars, rm_);
        const int n = t_.values.size();
        // The comparison tables are flat, with the left operand choosing the row: for n = 5,
        // values 3 and 1 are found at 3 * 5 + 1 = 16.
        switch (tm_.get_tag(a->get_symbol())) {
        case SymbolTag::NOT:
            return !holds(a->get_child(0), vars);
        case SymbolTag::AND:
            for (std::size_t i = 0; i < a->get_arity(); ++i)
                if (!holds(a->get_child(i), vars))
                    return false;
            return true;
        case SymbolTag::OR:
            for (std::size_t i = 0; i < a->get_arity(); ++i)
                if (holds(a->get_child(i), vars))
                    return true;
            return false;
        case SymbolTag::EQ:
            // Compares indexes instead of using the order tables. The translation of x >= +0
            // contains not (x = -0), so this equality has to mean the same value and not merely
            // numerically equal.
            return value(a->get_child(0), vars) == value(a->get_child(1), vars);
        case SymbolTag::FP_LE:
            return t_.le[value(a->get_child(0), vars) * n + value(a->get_child(1), vars)];
        case SymbolTag::FP_LT:
            return t_.lt[value(a->get_child(0), vars) * n + value(a->get_child(1), vars)];
        default:
            error_ = "an atom the checker cannot evaluate: " + a->to_str();
            return false;
        }
    }

    // Gathers the problem variables below a term. The set removes repeats and gives a fixed order
    // for the enumeration.
    void collect_vars(const Term* t, std::set<int>& out) {
        auto it = var_of_.find(t);
        if (it != var_of_.end())
            out.insert(it->second);
        for (std::size_t i = 0; i < t->get_arity(); ++i)
            collect_vars(t->get_child(i), out);
    }

    // Every assignment of the lemma's variables satisfies one of its literals.
    void check_valid(const FpIntervalLemma& l) {
        // A lemma node is enumerated once, however often the proof uses it, so the counter below
        // counts distinct nodes and not uses.
        if (!valid_.insert(&l).second)
            return;
        ++lemmas_;
        std::vector<TheoryLit> lits;
        std::set<int> used;
        for (const FpBoundLit& b : l.lits) {
            // The literals are checked after translation to ordinary terms. A mistake in to_lit
            // would therefore show up as an invalid lemma, just like a mistake in the solver's
            // reasoning.
            lits.push_back(b.to_lit(&tm_));
            collect_vars(lits.back().get_term(), used);
        }
        const std::vector<int> order(used.begin(), used.end());
        // Variables that the lemma does not mention stay at index 0, as they cannot affect it.
        // With v values and k used variables the loop makes at most v^k passes.
        std::vector<int> vars(num_vars_, 0);
        const int size = t_.values.size();
        for (;;) {
            bool any = false;
            for (TheoryLit x : lits)
                any = any || holds(x.get_term(), vars) != x.is_negated();
            // Evaluation errors are tested before the outcome, because a term that could not be
            // evaluated returned a filler value and the result means nothing.
            if (!error_.empty())
                return;
            if (!any) {
                error_ = "an invalid lemma:";
                for (const FpBoundLit& b : l.lits)
                    error_ += " " + b.to_term_str();
                return;
            }
            // Counts through the assignments like an odometer, the first variable turning fastest.
            // With three values and two variables it goes (0,0), (1,0), (2,0), (0,1) and so on;
            // after (2,2) both digits wrap, k reaches 2 and the loop ends. A lemma without
            // variables is evaluated once.
            std::size_t k = 0;
            while (k < order.size() && ++vars[order[k]] == size)
                vars[order[k++]] = 0;
            if (k == order.size())
                return;
        }
    }

    TermManager& tm_;
    const Tables& t_;
    Oracle oracle_;
    int rm_;
    struct ByWord {
        bool operator()(TheoryLit a, TheoryLit b) const { return a.get_word() < b.get_word(); }
    };
    std::set<TheoryLit, ByWord> conflict_;
    std::map<const Term*, int> node_of_;
    std::map<const Term*, int> atom_of_;
    std::map<const Term*, int> var_of_;
    // Clauses by node address. clause() hands out pointers into this map while it recurses, so the
    // container must keep its elements in place on insertion.
    std::map<const FpIntervalProof*, Clause> clauses_;
    // Lemma nodes whose enumeration has been started, not a list of results.
    std::set<const FpIntervalLemma*> valid_;
    std::string error_;
    int num_vars_ = 1;
    int lemmas_ = 0;
};

// The export of one node checked against the node, premises through `seen`.
void check_export(TermManager& tm, ProofManager& pm, const FpIntervalProof* p,
                  const ExternalProof* e,
                  std::map<const FpIntervalProof*, const ExternalProof*>& seen,
                  std::set<const ExternalProof*>& records) {
    // A fatal assertion leaves just this call; the callers up the recursion go on and may report
    // further mismatches of their own.
    ASSERT_NE(nullptr, e);
    // Together with the record set this demands a one-to-one match: a node reached twice must give
    // the same record, and two different nodes must not give one record. An exporter that unfolds
    // shared premises would fail here.
    auto it = seen.find(p);
    if (it != seen.end()) {
        EXPECT_EQ(it->second, e) << "a shared premise exported twice";
        return;
    }
    EXPECT_TRUE(records.insert(e).second) << "two nodes share one record";
    seen[p] = e;
    // Builds the term record a literal should export to. Negation is put into the term, and the
    // comparison is by address, so it relies on the proof manager returning one record per term.
    auto term = [&](TheoryLit l) {
        return pm.get_term_proof(l.is_negated() ? tm.make_not(l.get_term()) : l.get_term());
    };
    if (const auto* h = dynamic_cast<const FpIntervalHyp*>(p)) {
        EXPECT_STREQ("fp-hyp", e->get_name());
        ASSERT_EQ(1u, e->get_arity());
        EXPECT_EQ(term(h->lit), e->get_child(0));
    } else if (const auto* l = dynamic_cast<const FpIntervalLemma*>(p)) {
        EXPECT_STREQ("fp-icp-lemma", e->get_name());
        ASSERT_EQ(l->lits.size(), e->get_arity());
        for (std::size_t i = 0; i < l->lits.size(); ++i)
            EXPECT_EQ(term(l->lits[i].to_lit(&tm)), e->get_child(i));
    } else if (const auto* r = dynamic_cast<const FpIntervalRes*>(p)) {
        EXPECT_STREQ("fp-acdcl-res", e->get_name());
        // Child 0 is the first premise, followed by a pivot and a premise for each step, at 1 + 2i
        // and 2 + 2i. A chain of two steps has arity 5: first, pivot, premise, pivot, premise.
        ASSERT_EQ(1 + 2 * r->chain.size(), e->get_arity());
        check_export(tm, pm, r->first, e->get_child(0), seen, records);
        for (std::size_t i = 0; i < r->chain.size(); ++i) {
            EXPECT_EQ(term(r->chain[i].first.to_lit(&tm)), e->get_child(1 + 2 * i));
            check_export(tm, pm, r->chain[i].second, e->get_child(2 + 2 * i), seen, records);
        }
    } else if (const auto* s = dynamic_cast<const FpIntervalSymbolicRounding*>(p)) {
        EXPECT_STREQ("fp-rounding-proof", e->get_name());
        // The inner proof comes first and the rounding equalities follow in the node's order.
        ASSERT_EQ(1 + s->rounding_eqs.size(), e->get_arity());
        check_export(tm, pm, s->inner, e->get_child(0), seen, records);
        for (std::size_t i = 0; i < s->rounding_eqs.size(); ++i)
            EXPECT_EQ(pm.get_term_proof(s->rounding_eqs[i]), e->get_child(1 + i));
    } else {
        ADD_FAILURE() << "an unexpected node";
    }
}

// Totals over a whole run. The tests compare them with minimum numbers, so that a run in which
// nothing was refuted cannot pass unseen.
struct Tally {
    int refuted = 0;
    int wrapped = 0;
    int lemmas = 0;
};

// The solver's refutations of the generator's problems first to last over the
// tables' format, with symbolic and concrete rounding modes: checked by the
// checker above, by the manager's own check, and exported.
void check_refutations(const Tables& tables, unsigned seed, int first, int last, Tally& tally) {
    ProblemGenerator gen(seed, tables);
    int& refuted = tally.refuted;
    int& wrapped = tally.wrapped;
    int& lemmas = tally.lemmas;
    // Counting starts at 0 even when first is larger, because the generator produces its problems
    // in sequence. To reach problem 12 of a seed, the twelve before it must be generated and
    // dropped.
    for (int n = 0; n <= last; ++n) {
        const Problem p = gen.problem(true, 3);
        if (n < first)
            continue;
        const std::string text = Printer(tables, p).script();
        // Each conflict generalization gets its own configuration, term manager and solver, so
        // nothing learnt under one setting carries over. A single problem can add up to three
        // refutations to the tally.
        for (int g = 1; g < 4; ++g) {
            const std::string what = "problem " + std::to_string(n) + ", generalization " +
                                     std::to_string(g) + "\n" + text;
            zent::Configuration config;
            config.proof_generation = true;
            config.theory.fp.acdcl_conflict_generalization = g;
            TermManager tm;
            TermBuilder tb(tm, tables, p);
            FpAcdclSolver solver(&config.theory.fp, &tm);
            // The rounding mode the checker evaluates under. It stays 0 unless a positive RMEQ
            // literal sets it, and the last such literal wins.
            int rm = 0;
            for (const std::vector<Lit>& c : p.clauses) {
                // Asserts the first literal of each clause, so the problem is treated as a
                // conjunction of literals. The atom is announced to the solver before the literal
                // is assumed.
                solver.tell_atom(tb.atoms[c[0].atom]);
                solver.assume(tb.lit(c[0]));
                const Atom& a = p.atoms[c[0].atom];
                if (a.kind == Atom::RMEQ && !c[0].negated)
                    rm = a.b;
            }
            // A true result means that no conflict was found. There is then no proof to look at,
            // and this test makes no claim about such problems.
            if (solver.check(false))
                continue;
            std::vector<TheoryLit> conflict;
            solver.get_conflict(conflict);
            // The caller receives a reference to the proof and has to release it, which is why
            // both ways out of the loop body below end in unref.
            zent::proof::Proof* proof = solver.get_conflict_proof();
            ASSERT_NE(nullptr, proof) << what;
            const auto* root = dynamic_cast<const FpIntervalProof*>(proof);
            ASSERT_NE(nullptr, root) << what;
            // This kind of proof has no clause and no premises, so the checker would report it as
            // a node of another kind. It is examined here and is not counted as refuted.
            if (dynamic_cast<const FpRoundingEqProof*>(root)) {
                // Two rounding constants for r: no interval proof.
                for (TheoryLit l : conflict)
                    EXPECT_EQ(tb.r, l.get_term()->get_child(0)) << what;
                ProofManager pm(&tm, nullptr, nullptr, proof);
                ExternalProof* e = solver.get_external_proof(&pm, proof);
                ASSERT_NE(nullptr, e) << what;
                EXPECT_STREQ("fp-rounding-eqproof", e->get_name());
                EXPECT_EQ(0u, e->get_arity());
                proof->unref();
                continue;
            }
            ++refuted;
            ProofChecker checker(tm, tables, p, tb, rm, conflict);
            const std::string verdict = checker.check(root);
            EXPECT_EQ("", verdict) << what;
            lemmas += checker.lemmas_checked();

            const auto* wrapper = dynamic_cast<const FpIntervalSymbolicRounding*>(root);
            if (wrapper)
                ++wrapped;
            FpIntervalDomain domain(&tm);
            FpIntervalProofManager manager(&tm, &domain);
            // The manager's check prints the differences it finds to standard output. Capturing
            // them keeps the log quiet and lets the text go into the failure message.
            testing::internal::CaptureStdout();
            const bool agrees = manager.debug_check_unsat_proof(root, nullptr);
            const std::string out = testing::internal::GetCapturedStdout();
            // Both checks must reach the same verdict. A proof that one accepts and the other
            // rejects fails here even if the cause is in the manager's check and not in the proof.
            EXPECT_EQ(verdict.empty(), agrees) << what << out;

            ProofManager pm(&tm, nullptr, nullptr, proof);
            ExternalProof* e = solver.get_external_proof(&pm, proof);
            ASSERT_NE(nullptr, e) << what;
            if (wrapper) {
                EXPECT_STREQ("fp-rounding-proof", e->get_name());
            }
            std::map<const FpIntervalProof*, const ExternalProof*> seen;
            std::set<const ExternalProof*> records;
            // Both collections start empty for each proof, since sharing is compared within one
            // export.
            check_export(tm, pm, root, e, seen, records);
            proof->unref();
        }
    }
}

TEST(FpIntervalProofs, RefutationsCheckedByEnumeration) {
    Tally tally;
    check_refutations(Tables(IEEEFloat::format(2, 2)), 11u, 0, 23, tally);
    // Of 72 runs, 24 problems under three generalizations, more than 10 must be refuted and at
    // least one must carry the rounding wrapper. More lemmas than refutations means that the
    // proofs average more than one lemma.
    EXPECT_GT(tally.refuted, 10);
    EXPECT_GT(tally.wrapped, 0);
    EXPECT_GT(tally.lemmas, tally.refuted);
}

// x2 = -0 * (inf * x0), a NaN, emptied x2, which excluded NaN, unnoticed: the
// next literal, not (c + x0 / c' >= -x0), took the blame in a lemma that
// x0 = NaN falsifies. Problem 12 of seed 7, refuted under each generalization.
TEST(FpIntervalProofs, NoLemmaFromATrailEmptiedUnnoticed) {
    Tally tally;
    check_refutations(Tables(IEEEFloat::format(2, 2)), 7u, 12, 12, tally);
    // One problem under three generalizations, so all three runs have to end in a checked
    // refutation. A solver that stopped finding the conflict would fail this count although no
    // lemma was wrong.
    EXPECT_EQ(3, tally.refuted);
}

// A hand-made broken proof: both checks reject it.
TEST(FpIntervalProofs, BrokenProofsRejectedByBothChecks) {
    const Tables tables(IEEEFloat::format(2, 2));
    Problem p;
    p.num_vars = 1;
    // The problem is the single atom x < 0: node 0 is the variable, node 1 the constant and the
    // atom compares 0 with 1. A newly made IEEEFloat is +0.
    p.nodes.push_back(Node{Node::VAR, 0, 0, -1, -1});
    Node zero{Node::CONST, tables.values.index(IEEEFloat(tables.values.f, IEEEFloat::RNE)), 0, -1,
              -1};
    p.nodes.push_back(zero);
    p.atoms.push_back(Atom{Atom::LT, 0, 1});
    TermManager tm;
    TermBuilder tb(tm, tables, p);
    const TheoryLit lt(tb.atoms[0]);
    FpIntervalDomain domain(&tm);
    FpIntervalProofManager manager(&tm, &domain);
    const FpBoundElement* x_ge_0 =
        domain.new_element(TheoryLit(tb.vars[0], true), IEEEFloat(tables.values.f, IEEEFloat::RNE));
    // x < 0 and x >= +0 resolved on the bound literal: an invalid lemma {x >= +0}
    // would be needed; here the lemma {~(x < 0), ~(x >= +0)} is valid but the
    // hypothesis x >= +0 is missing, so the root is not empty.
    FpTLitConstraint c(lt);
    // The bottom element stands for the conflict and adds no literal. The lemma is just the
    // negated theory literal and the negated bound.
    FpIntervalLemma* lemma = manager.new_tlemma(&domain.bottom, {x_ge_0}, &c);
    // Resolving on x < 0 removes ~(x < 0) from {~(x < 0), ~(x >= +0)} and leaves ~(x >= +0). The
    // resolution node takes over the lemma and the new hypothesis, so releasing the root later
    // releases them too.
    FpIntervalRes* res = manager.new_res(lemma, FpBoundLit(lt), new FpIntervalHyp(lt));
    ProofChecker checker(tm, tables, p, tb, 0, {lt});
    EXPECT_EQ("the root clause is not empty", checker.check(res));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(manager.debug_check_unsat_proof(res, nullptr));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("ERROR, expected: <empty>, GOT: " + manager.make_pivot_lit(x_ge_0, true).to_str() +
                  " \n\n",
              out);
    // The same root is what the manager derives when told to expect it.
    const std::vector<FpBoundLit> expected{manager.make_pivot_lit(x_ge_0, true)};
    // With an expected clause given, the check compares the root with that clause and no longer
    // with the empty one.
    EXPECT_TRUE(manager.debug_check_unsat_proof(res, &expected));

    // A wrong pivot: the current clause lacks its negation.
    ++res->ref_count;
    FpIntervalRes* wrong = manager.new_res(res, FpBoundLit(lt), new FpIntervalHyp(lt));
    // The position 0 means that the message begins with this text; the pivot printed after it is
    // left open.
    EXPECT_EQ(0u, checker.check(wrong).find("a resolution step on a wrong pivot"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(manager.debug_check_unsat_proof(wrong, nullptr));
    EXPECT_EQ("ERROR, expected: <empty>, GOT: \n", testing::internal::GetCapturedStdout());
    wrong->unref();

    // An invalid lemma: x >= +0 alone.
    FpIntervalLemma* bad = new FpIntervalLemma({manager.make_pivot_lit(x_ge_0, false)});
    // The lemma is false for x = -0, which x >= +0 excludes, and for NaN, so the enumeration finds
    // a counterexample.
    EXPECT_EQ(0u, ProofChecker(tm, tables, p, tb, 0, {lt}).check(bad).find("an invalid lemma"));
    bad->unref();
    res->unref();
}

// ---- The proof manager's steps ---------------------------------------------

struct ManagerFixture : ::testing::Test {
    ManagerFixture() : domain(&tm), pm(&tm, &domain) {
        x = fptesting::fp_var(tm, "x", fptesting::F32);
        y = fptesting::fp_var(tm, "y", fptesting::F32);
        a = tm.make_fp_lt(x, y);
    }
    // The format named here has 3 exponent and 2 fraction bits, as the constants built in the
    // tests show, so few integers are exact. The tests use small ones such as 1, 2, 3 and 5, which
    // are.
    IEEEFloat num(long v) {
        return IEEEFloat::from_number(zent::QNumber(v), fptesting::F32, IEEEFloat::RNE);
    }
    // The sign flag of the element's literal gives the direction of the bound: negated for a lower
    // bound, plain for an upper one. leq below differs in this flag alone.
    const FpBoundElement* geq(const Term* t, long v) {
        return domain.new_element(TheoryLit(t, true), num(v));
    }
    const FpBoundElement* leq(const Term* t, long v) {
        return domain.new_element(TheoryLit(t, false), num(v));
    }
    // A literal constraint with its hypothesis stored.
    FpTLitConstraint* literal(TheoryLit l) {
        constraints.emplace_back(new FpTLitConstraint(l));
        pm.set_proof(*constraints.back());
        return static_cast<FpTLitConstraint*>(constraints.back().get());
    }
    // Returns the message of a zent exception, or an empty string when nothing was thrown. An
    // exception of another type passes through and fails the test by itself.
    std::string exception_of(const std::function<void()>& f) {
        try {
            f();
        } catch (const zent::Exception& e) {
            return e.what();
        }
        return "";
    }

    // The declaration order matters. The domain is built on the term manager and the proof manager
    // on both, and destruction in reverse order lets pm release its proofs while the other two
    // still exist.
    TermManager tm;
    FpIntervalDomain domain;
    FpIntervalProofManager pm;
    std::vector<std::unique_ptr<zent::fp::FpConstraint>> constraints;
    const Term* x;
    const Term* y;
    const Term* a;
};

TEST_F(ManagerFixture, PivotLiteralsAndTheirNegations) {
    const FpBoundElement* lo = geq(x, 1);
    const FpBoundElement* hi = leq(x, 1);
    // With 2 fraction bits the value after 1 is 1.25. The upper bound x <= 1 is therefore written
    // as not (x >= 1.25), and a single form of literal serves both directions.
    IEEEFloat next = num(1);
    next.packed_next(true);
    const Term* one = tm.make_fp_bits_number(num(1).get_bits(), 3, 2);
    const Term* succ = tm.make_fp_bits_number(next.get_bits(), 3, 2);
    EXPECT_EQ(FpBoundLit(x, one, false), pm.make_pivot_lit(lo, false));
    EXPECT_EQ(FpBoundLit(x, one, true), pm.make_pivot_lit(lo, true));
    // x <= 1 is not (x >= successor of 1).
    EXPECT_EQ(FpBoundLit(x, succ, true), pm.make_pivot_lit(hi, false));
    EXPECT_EQ(FpBoundLit(x, succ, false), pm.make_pivot_lit(hi, true));
    // The short text names terms by id and the long one prints them. The long form also turns a
    // negated >= into <.
    EXPECT_EQ("[" + std::to_string(x->get_id()) + " >= " + std::to_string(one->get_id()) + "]",
              pm.make_pivot_lit(lo, false).to_str());
    EXPECT_EQ("[" + x->to_str() + " < " + one->to_str() + "]",
              pm.make_pivot_lit(lo, true).to_term_str());
}

TEST_F(ManagerFixture, BoundLiteralTexts) {
    EXPECT_EQ("tlit_Undef", zent::fp::boundlit_Undef.to_str());
    EXPECT_EQ("tlit_Undef", zent::fp::boundlit_Undef.to_term_str());
    EXPECT_EQ("~" + std::to_string(a->get_id()), FpBoundLit(TheoryLit(a, true)).to_str());
    EXPECT_EQ(std::to_string(a->get_id()), FpBoundLit(TheoryLit(a)).to_str());
    EXPECT_EQ("~" + a->to_str(), FpBoundLit(TheoryLit(a, true)).to_term_str());
    const FpBoundLit b = pm.make_pivot_lit(geq(x, 2), true);
    EXPECT_EQ("[" + x->to_str() + " < " + b.get_term()->to_str() + "]", b.to_term_str());
    EXPECT_EQ("~[" + std::to_string(x->get_id()) + " >= " + std::to_string(b.get_term()->get_id()) +
                  "]",
              b.to_str());
    // Hash: the variable's id in the high half plus the word.
    EXPECT_EQ((x->get_id() << 32) + b.lit, b.hash());
    EXPECT_EQ(TheoryLit(a, true).get_word(), FpBoundLit(TheoryLit(a, true)).hash());
}

TEST_F(ManagerFixture, BoundLiteralTranslation) {
    IEEEFloat v(fptesting::F32, IEEEFloat::RNE);
    auto lit_of = [&](const IEEEFloat& value, bool negated) {
        const Term* c = tm.make_fp_bits_number(value.get_bits(), 3, 2);
        return FpBoundLit(x, c, negated).to_lit(&tm);
    };
    const Term* pzero = tm.make_fp_bits_number(zent::QNumber(0), 3, 2);
    IEEEFloat nz = v;
    nz.self_zero(true);
    const Term* nzero = tm.make_fp_bits_number(nz.get_bits(), 3, 2);
    IEEEFloat nan = v;
    nan.self_nan();
    struct Case {
        IEEEFloat value;
        const Term* atom;
    };
    // Bound literals order the values with NaN lowest, then the numbers, with -0 below +0. So x >=
    // NaN is always true; x >= -0 is +0 <= x, since fp.leq treats both zeros alike; and x >= +0
    // must also rule out -0. Other numbers translate to a plain comparison.
    const Case cases[] = {
        {nan, tm.make_true()},
        {nz, tm.make_fp_le(pzero, x)},
        {v, tm.make_and(tm.make_fp_le(pzero, x), tm.make_not(tm.make_equal(x, nzero)))},
        {num(-3), tm.make_fp_le(tm.make_fp_bits_number(num(-3).get_bits(), 3, 2), x)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TheoryLit(c.atom), lit_of(c.value, false)) << c.value.to_str();
        EXPECT_EQ(TheoryLit(c.atom, true), lit_of(c.value, true)) << c.value.to_str();
    }
    // A literal that is already a theory literal comes back unchanged, sign included.
    EXPECT_EQ(TheoryLit(a, true), FpBoundLit(TheoryLit(a, true)).to_lit(&tm));
}

TEST_F(ManagerFixture, LemmasAreSharedAndSorted) {
    const FpBoundElement* p = geq(x, 2);
    const FpBoundElement* q = geq(x, 1);
    FpIntervalLemma* l1 = pm.new_tlemma(p, q);
    // One count belongs to the caller and one to the manager, which keeps the lemma so that an
    // equal request finds it. The second request adds a third count, and the two unref calls below
    // leave the manager's.
    EXPECT_EQ(2, l1->ref_count);
    FpIntervalLemma* l2 = pm.new_tlemma(geq(x, 2), geq(x, 1));
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(3, l1->ref_count);
    // The lemma says that p implies q, here {~(x >= 2), x >= 1}.
    EXPECT_EQ(pm.make_pivot_lit(p, true), l1->lits[0]);
    EXPECT_EQ(pm.make_pivot_lit(q, false), l1->lits[1]);
    l1->unref();
    l2->unref();

    // The theory literal's negation first, then the rest by Lemma_lt:
    // negated literals first.
    FpTLitConstraint c{TheoryLit(a)};
    // The clause is ~a, ~(x >= 1), y <= 3 and ~(y <= 0). As bound literals y <= 3 is ~(y >= 3.5)
    // and ~(y <= 0) is y >= 0.0625, the smallest positive value. So the consequence is a negated
    // literal, one premise is a positive one, and that premise sorts last.
    FpIntervalLemma* t = pm.new_tlemma(leq(y, 3), {geq(x, 1), leq(y, 0)}, &c);
    ASSERT_EQ(4u, t->lits.size());
    EXPECT_EQ(FpBoundLit(TheoryLit(a, true)), t->lits[0]);
    FpIntervalProofManager::Lemma_lt lt;
    // Starts at 2 because the literal at 0 is placed first whatever its rank; just the rest is
    // sorted.
    for (std::size_t i = 2; i < t->lits.size(); ++i)
        EXPECT_FALSE(lt(t->lits[i], t->lits[i - 1]));
    EXPECT_TRUE(t->lits[1].is_negated());
    EXPECT_FALSE(t->lits[3].is_negated());
    t->unref();

    // The conflict form: the single literal that negates c's.
    FpIntervalLemma* only = pm.new_tlemma(&domain.bottom, {}, &c);
    ASSERT_EQ(1u, only->lits.size());
    EXPECT_EQ(FpBoundLit(TheoryLit(a, true)), only->lits[0]);
    only->unref();
}

TEST_F(ManagerFixture, ConflictOfOneLiteralGivesTheEmptyClause) {
    // x < y is assumed; its deduction fails on nothing: lemma {~(x < y)} and
    // the hypothesis resolve to the empty clause, no extra resolution node.
    FpTLitConstraint* c = literal(TheoryLit(a));
    // The order of calls is begin, one or more steps, end, and then set_unsat_proof, which takes
    // the finished proof. The first argument of a step is its trail position.
    pm.begin_proof();
    pm.add_res_proof(0, &domain.bottom, &domain.bottom, c, {});
    pm.end_proof();
    pm.set_unsat_proof();
    const auto* r = dynamic_cast<const FpIntervalRes*>(pm.get_unsat_proof());
    ASSERT_NE(nullptr, r);
    ASSERT_EQ(1u, r->chain.size());
    // The step refers to the stored hypothesis itself and not to a copy, so proofs that use the
    // same assumption share its node.
    EXPECT_EQ(pm.get_proof(c), r->chain[0].second);
    EXPECT_EQ(FpBoundLit(TheoryLit(a)), r->chain[0].first);
    EXPECT_TRUE(pm.debug_check_unsat_proof(r, nullptr));
    testing::internal::CaptureStdout();
    pm.debug_dump_proof(r);
    EXPECT_EQ("BEGIN PROOF\n(RES\n (LEMMA ~" + std::to_string(a->get_id()) + ") " +
                  std::to_string(a->get_id()) + "\n (HYP " + std::to_string(a->get_id()) +
                  "))\nEND PROOF\n",
              testing::internal::GetCapturedStdout());
}

TEST_F(ManagerFixture, BoundsClauseStepsAndMarkings) {
    // A learnt clause C = {x >= 2} (its proof a lemma here) puts x >= 2 on
    // the trail; the analysis needs only x >= 1 there.
    auto* learnt = new FpBoundsConstraint();
    learnt->push_back(*geq(x, 2));
    constraints.emplace_back(learnt);
    // set_proof stores the proof waiting in current_proof and clears that field, so ownership
    // moves to the constraint's entry. For a bounds clause this is the derivation just built.
    pm.current_proof = pm.new_tlemma(geq(x, 5), geq(x, 2));
    pm.set_proof(*learnt);
    EXPECT_EQ(nullptr, pm.current_proof);
    FpIntervalProof* stored = pm.get_proof(learnt);

    pm.begin_proof();
    FpTLitConstraint* c = literal(TheoryLit(a));
    pm.add_res_proof(9, &domain.bottom, &domain.bottom, c, {geq(x, 1)});
    // Same literal for p and q: the clause's own proof, no replacement lemma.
    pm.add_res_proof(3, geq(x, 2), geq(x, 2), learnt, {});
    EXPECT_EQ(stored, pm.steps.back().second);
    // Weaker q: a lemma {~(x >= 2), x >= 1} resolved with the clause.
    pm.add_res_proof(3, geq(x, 2), geq(x, 1), learnt, {});
    const auto* replaced = dynamic_cast<const FpIntervalRes*>(pm.steps.back().second);
    ASSERT_NE(nullptr, replaced);
    // The lemma is the first premise and the clause's own proof comes in on x >= 2, which leaves x
    // >= 1, the weaker bound the analysis asked for.
    EXPECT_EQ(pm.make_pivot_lit(geq(x, 2), false), replaced->chain[0].first);
    EXPECT_EQ(stored, replaced->chain[0].second);

    // Markings: queued once per proof, at the position's next step or at the end.
    pm.add_marking_proof(4, geq(y, 3), geq(y, 1));
    pm.add_marking_proof(4, geq(y, 3), geq(y, 1));
    // A marking whose two bounds are equal states nothing, so it is dropped. That is why position
    // 6 never appears among the pending ones.
    pm.add_marking_proof(6, geq(y, 1), geq(y, 1));
    ASSERT_EQ(1u, pm.pending_markings.size());
    ASSERT_EQ(1u, pm.pending_markings.find(4)->second.size());
    FpIntervalProof* marking = pm.pending_markings.find(4)->second[0].second;
    // The two counts are the manager's shared lemma and the pending queue. The repeated request
    // above added none.
    EXPECT_EQ(2, marking->ref_count);
    pm.end_proof();
    EXPECT_TRUE(pm.pending_markings.empty());
    const auto* r = dynamic_cast<const FpIntervalRes*>(pm.current_proof);
    ASSERT_NE(nullptr, r);
    // The first step is the start of the resolution and not a link of the chain. The two clause
    // steps and the marking are the three links, with the marking last because its position had no
    // later step. The test looks at the structure of the nodes, not at the resulting clause.
    ASSERT_EQ(3u, r->chain.size());
    EXPECT_EQ(marking, r->chain[2].second);
    EXPECT_EQ(pm.make_pivot_lit(geq(y, 1), false), r->chain[2].first);

    // Across proofs the same marking lemma is queued again, as the same node.
    pm.current_proof->unref();
    pm.current_proof = nullptr;
    pm.begin_proof();
    pm.add_marking_proof(4, geq(y, 3), geq(y, 1));
    EXPECT_EQ(marking, pm.pending_markings.find(4)->second[0].second);
    pm.add_res_proof(9, &domain.bottom, &domain.bottom, c, {});
    pm.end_proof();
    // The marking was queued before the step but still comes after it in the proof, since it is
    // resolved when its position is reached.
    EXPECT_EQ(marking, dynamic_cast<const FpIntervalRes*>(pm.current_proof)->chain[0].second);
}

TEST_F(ManagerFixture, MarkingOnAResolvedPivotIsLeftOut) {
    // Position 4 is required to give y >= 1, the mark grows to y >= 2 and
    // y >= 3, then y >= 1 is required again: its marking would resolve a
    // literal that the first one already replaced.
    FpTLitConstraint* c = literal(TheoryLit(a));
    pm.begin_proof();
    // Traced through: this step gives {~(x >= 1), ~(y >= 1)}, the step at 9 leaves {~(y >= 1)},
    // and the first two markings turn that into ~(y >= 2) and then ~(y >= 3). The late marking has
    // y >= 1 as its pivot, whose negation is no longer there.
    pm.add_res_proof(10, &domain.bottom, &domain.bottom, c, {geq(x, 1), geq(y, 1)});
    pm.add_marking_proof(4, geq(y, 2), geq(y, 1));
    pm.add_marking_proof(4, geq(y, 3), geq(y, 2));
    pm.add_res_proof(9, geq(x, 1), geq(x, 1), c, {geq(y, 1)});
    pm.add_marking_proof(4, geq(y, 3), geq(y, 1));
    FpIntervalProof* late = pm.pending_markings.find(4)->second.back().second;
    // Holds the node over end_proof so that its count can still be read. The count of 2 afterwards
    // is this reference and the manager's own; a use in the chain would have added a third.
    ++late->ref_count;
    pm.end_proof();
    const auto* r = dynamic_cast<const FpIntervalRes*>(pm.current_proof);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(3u, r->chain.size());
    EXPECT_EQ(2, late->ref_count);
    late->unref();
    const std::vector<FpBoundLit> expected{pm.make_pivot_lit(geq(y, 3), true)};
    EXPECT_TRUE(pm.debug_check_unsat_proof(r, &expected));
}

TEST_F(ManagerFixture, BrokenPreconditionsRaise) {
    // Never given to set_proof, so a lookup of its proof has to fail. The other constraint has a
    // proof and is used where the missing begin_proof is the fault.
    FpTLitConstraint unknown{TheoryLit(a)};
    FpTLitConstraint known(TheoryLit(a, true));
    using Manager = FpIntervalProofManager;
    struct Case {
        const char* what;
        std::function<void(Manager&)> call;
    };
    const Case cases[] = {
        {"end without a step",
         [&](Manager& m) {
             m.begin_proof();
             m.end_proof();
         }},
        {"end without a begin", [&](Manager& m) { m.end_proof(); }},
        {"constraint without proof",
         [&](Manager& m) {
             m.begin_proof();
             m.add_res_proof(0, &domain.bottom, &domain.bottom, &unknown, {});
         }},
        {"step outside a proof",
         [&](Manager& m) {
             m.set_proof(known);
             m.add_res_proof(0, &domain.bottom, &domain.bottom, &known, {});
         }},
        {"marking outside a proof",
         [&](Manager& m) { m.add_marking_proof(0, geq(x, 1), geq(x, 0)); }},
        {"pivot of the top element", [&](Manager& m) { m.make_pivot_lit(&domain.top, false); }},
        {"pivot of nothing", [&](Manager& m) { m.make_pivot_lit(nullptr, false); }},
        {"unsat proof without a proof", [&](Manager& m) { m.set_unsat_proof(); }},
    };
    for (const Case& c : cases) {
        // Each case gets a new manager, because a call that throws can leave a proof half built
        // and the next case would then fail for the wrong reason.
        Manager fresh(&tm, &domain);
        EXPECT_NE("", exception_of([&] { c.call(fresh); })) << c.what;
    }
    // A half-built proof is released with the manager (no leak under ASan).
    FpTLitConstraint* c = literal(TheoryLit(a));
    // Left open on purpose, with a step and a pending marking, so that the destructor has both
    // kinds of entry to release.
    pm.begin_proof();
    pm.add_res_proof(0, &domain.bottom, &domain.bottom, c, {geq(x, 1)});
    pm.add_marking_proof(1, geq(y, 3), geq(y, 1));
}

// ---- The solver -------------------------------------------------------------

struct SolverFixture {
    SolverFixture() {
        // Proof generation is switched on before the solver is made, since the solver is given a
        // pointer to part of this configuration.
        config.proof_generation = true;
        f = tm.get_fp_type(3, 2);
        x = tm.make_constant(tm.make_symbol("x", f));
        y = tm.make_constant(tm.make_symbol("y", f));
        r = tm.make_constant(tm.make_symbol("r", tm.get_fprounding_type()));
        solver.reset(new FpAcdclSolver(&config.theory.fp, &tm));
    }
    void add(TheoryLit l) {
        // The solver learns of an atom before a literal over it is assumed; all tests with this
        // fixture go through here to keep that order.
        solver->tell_atom(l.get_term());
        solver->assume(l);
    }
    zent::Configuration config;
    TermManager tm;
    const zent::DataType* f;
    const Term* x;
    const Term* y;
    const Term* r;
    // Declared last and so destroyed first, while the configuration and the term manager it points
    // to still exist.
    std::unique_ptr<FpAcdclSolver> solver;
};

TEST(FpAcdclSolverReports, StatisticsAfterConstruction) {
    SolverFixture fx;
    const std::vector<std::string> names = {
        "acdcl decisions",
        "acdcl conflicts",
        "acdcl propagations",
        "acdcl learnts",
        "acdcl restarts",
        "interval propagation calls",
        "interval propagation attempts",
        "interval propagations",
        "conflict generalization calls",
        "conflict search generalization attempts",
        "conflict search generalizations",
        "conflict syntactic generalizations",
        "conflict generalization time",
    };
    // Names and order are both fixed by this test, so a new statistic or a different order has to
    // be entered in the list above.
    const auto stats = fx.solver->get_stats();
    ASSERT_EQ(names.size(), stats.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], stats[i].first);
        // The last entry is the time, printed with three decimals even when it is zero; the others
        // are plain counts.
        EXPECT_EQ(i + 1 == names.size() ? "0.000" : "0", stats[i].second) << names[i];
    }
    // 1.23456 rounds to 1.235. The counter is set to 2^64 - 1, the largest 64-bit value, which a
    // conversion through a signed type would print as -1.
    fx.solver->abduction_stats.time = 1.23456;
    fx.solver->cdcl_stats.decisions = 18446744073709551615ULL;
    EXPECT_EQ("1.235", fx.solver->get_stats().back().second);
    EXPECT_EQ("18446744073709551615", fx.solver->get_stats().front().second);
}

TEST(FpAcdclSolverReports, RoundingProofsAndTheirExport) {
    SolverFixture fx;
    const Term* sum = fx.tm.make_fp_add(fx.r, fx.x, fx.y);
    // The sum has a symbolic rounding mode, and that makes the solver offer a lemma about r. The
    // lemma must be collected with get_lemma, as its record carries the handle by which the proof
    // is found.
    fx.add(TheoryLit(fx.tm.make_fp_lt(sum, fx.x)));
    // The rounding lemma's proof names its term.
    ASSERT_TRUE(fx.solver->has_lemmas());
    std::vector<TheoryLit> lemma;
    const auto record = fx.solver->get_lemma(lemma);
    zent::proof::Proof* lp = fx.solver->get_lemma_proof(record.handle);
    const auto* rl = dynamic_cast<const FpRoundingLemma*>(lp);
    ASSERT_NE(nullptr, rl);
    EXPECT_EQ(fx.r, rl->rounding_var);
    {
        ProofManager pm(&fx.tm, nullptr, nullptr, lp);
        ExternalProof* e = fx.solver->get_external_proof(&pm, lp);
        ASSERT_NE(nullptr, e);
        EXPECT_STREQ("fp-rounding-lemma", e->get_name());
        ASSERT_EQ(1u, e->get_arity());
        EXPECT_EQ(pm.get_term_proof(fx.r), e->get_child(0));
    }
    lp->unref();

    // Two rounding constants for r: the rounding solver's conflict.
    fx.add(TheoryLit(fx.tm.make_equal(fx.r, fx.tm.make_fprounding_even())));
    fx.add(TheoryLit(fx.tm.make_equal(fx.r, fx.tm.make_fprounding_zero())));
    // The two equalities give r different constants, so the conflict comes from the rounding modes
    // alone and no interval reasoning is recorded.
    EXPECT_FALSE(fx.solver->check(false));
    zent::proof::Proof* eq = fx.solver->get_conflict_proof();
    ASSERT_NE(nullptr, dynamic_cast<const FpRoundingEqProof*>(eq));
    {
        ProofManager pm(&fx.tm, nullptr, nullptr, eq);
        ExternalProof* e = fx.solver->get_external_proof(&pm, eq);
        ASSERT_NE(nullptr, e);
        EXPECT_STREQ("fp-rounding-eqproof", e->get_name());
        EXPECT_EQ(0u, e->get_arity());
    }
    eq->unref();
    // The proof is handed out once: after that the solver has none left until the next conflict.
    EXPECT_EQ(nullptr, fx.solver->get_conflict_proof());
}

TEST(FpAcdclSolverReports, ExportOfAnUnknownNodeIsNull) {
    SolverFixture fx;
    struct Other : zent::proof::Proof {};
    auto* other = new Other();
    ProofManager pm(&fx.tm, nullptr, nullptr, other);
    EXPECT_EQ(nullptr, fx.solver->get_external_proof(&pm, other));
    // Resolution nodes over a null premise or an undefined pivot are no proofs either.
    const TheoryLit lt(fx.tm.make_fp_lt(fx.x, fx.y));
    // The node is spoiled in one way at a time. First the pivot is good and the premise null; then
    // the premise is repaired and the pivot undefined. Each fault must be enough to make the
    // export null.
    auto* res = new FpIntervalRes(new FpIntervalHyp(lt));
    res->chain.emplace_back(FpBoundLit(lt), nullptr);
    EXPECT_EQ(nullptr, fx.solver->get_external_proof(&pm, res));
    res->chain.back().first = zent::fp::boundlit_Undef;
    res->chain.back().second = new FpIntervalHyp(lt);
    EXPECT_EQ(nullptr, fx.solver->get_external_proof(&pm, res));
    // Releases the two hypotheses together with the resolution node that owns them.
    res->unref();
    other->unref();
}

// theory.fp.interpolation_mode gives the solver one interpolator, made at
// the first query and kept: even modes inline equalities first.
TEST(FpAcdclSolverReports, OneInterpolatorFromTheModeTable) {
    struct Case {
        int mode;
        bool inlining;
        int algorithm;
    };
    // For modes 0 to 5 the parity decides about inlining and half the mode is the algorithm: mode
    // 5 is odd, so no inlining, and 5 / 2 = 2. Outside that range the parity still counts but the
    // algorithm falls back to 0, as for 7 and -2.
    const Case cases[] = {{0, true, 0}, {1, false, 0}, {2, true, 1},  {3, false, 1},
                          {4, true, 2}, {5, false, 2}, {7, false, 0}, {-2, true, 0}};
    // The classifier reads the term manager through an environment's engine.
    zent_config cfg = zent_create_config();
    zent_env env = zent_create_env(cfg);
    zent_destroy_config(cfg);
    zent::Environment* e = zent::capi::env_of(env);
    TermManager& tm = *e->get_term_manager();
    zent::itp::AtomClassifier atoms;
    atoms.set_dpll_solver(e->get_dpll_solver());
    const zent::DataType* f = tm.get_fp_type(3, 2);
    const Term* x = tm.make_constant(tm.make_symbol("x", f));
    const Term* y = tm.make_constant(tm.make_symbol("y", f));
    const TheoryLit a(tm.make_fp_lt(x, y));
    const TheoryLit b(tm.make_fp_lt(y, x));
    zent::itp::TheoryAtomClassifier classifier(&atoms);
    // The two contradictory atoms are put on opposite sides, one for A and one for B, so that
    // there is something to interpolate between.
    classifier.add_A_atom(a.get_term());
    classifier.add_B_atom(b.get_term());
    for (const Case& c : cases) {
        zent::Configuration config;
        config.proof_generation = true;
        config.theory.fp.interpolation_mode = c.mode;
        FpAcdclSolver solver(&config.theory.fp, &tm);
        for (TheoryLit l : {a, b}) {
            solver.tell_atom(l.get_term());
            solver.assume(l);
        }
        ASSERT_FALSE(solver.check(false));
        zent::proof::Proof* proof = solver.get_conflict_proof();
        ASSERT_NE(nullptr, proof);
        // The interpolator must not exist before the first query, so solvers that never
        // interpolate do not build one.
        EXPECT_EQ(nullptr, solver.interpolator);
        EXPECT_NE(nullptr, solver.get_theory_interpolant(&classifier, proof)) << c.mode;
        zent::fp::FpIntervalInterpolator* made = solver.interpolator;
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(c.inlining, made->eq_inlining_first()) << c.mode;
        EXPECT_EQ(c.algorithm, made->algorithm()) << c.mode;
        // The result of the second query is not needed; it is made to see that the same
        // interpolator object is still in place afterwards.
        solver.get_theory_interpolant(&classifier, proof);
        EXPECT_EQ(made, solver.interpolator);
        proof->unref();
    }
    zent::Configuration config;
    FpAcdclSolver solver(&config.theory.fp, &tm);
    struct Other : zent::proof::Proof {};
    auto* other = new Other();
    // A proof the solver did not make must raise the theory solver's own error. Any other
    // exception type would not be caught here and would fail the test.
    try {
        solver.get_theory_interpolant(&classifier, other);
        ADD_FAILURE() << "a foreign proof interpolated";
    } catch (const zent::TheorySolver::error& err) {
        EXPECT_STREQ("fp: not a proof of this solver", err.what());
    }
    other->unref();
    zent_destroy_env(env);
}

// The rule names of every record below p.
void rule_names(zent_proof p, std::set<std::string>& out) {
    // Term records are the leaves and have no rule name. Shared records are visited again on each
    // path, which the set hides.
    if (zent_proof_is_term(p))
        return;
    out.insert(zent_proof_get_name(p));
    for (std::size_t i = 0; i < zent_proof_get_arity(p); ++i)
        rule_names(zent_proof_get_child(p, i), out);
}

// Through the flat interface: a refutation in mode 2 carries the interval
// solver's records, wrapped for the rounding equality it rests on.
TEST(FpAcdclSolverReports, ProofsThroughTheFlatInterface) {
    zent_config cfg = zent_create_config();
    // Options are set on the configuration before the environment is created from it; after that
    // the configuration can be destroyed.
    EXPECT_EQ(0, zent_set_option(cfg, "proof_generation", "true"));
    EXPECT_EQ(0, zent_set_option(cfg, "theory.fp.mode", "2"));
    zent_env env = zent_create_env(cfg);
    zent_destroy_config(cfg);
    const zent_type f = zent_get_fp_type(env, 3, 2);
    zent_declare_function(env, "x", f);
    zent_declare_function(env, "y", f);
    zent_declare_function(env, "r", zent_get_fp_roundingmode_type(env));
    // x lies between 1 and 1.75, where neighbouring values are 0.25 apart, and the added constant
    // is 0.0625. Both RTZ and RNE round the sum back to x, so y < x contradicts x < y. The
    // disjunction makes the search choose an equality for r, and the proof then depends on it.
    const char* const facts[] = {"(fp.lt x y)", "(fp.lt y (fp.add r x (fp #b0 #b000 #b01)))",
                                 "(or (= r RTZ) (= r RNE))", "(fp.leq (fp #b0 #b011 #b00) x)",
                                 "(fp.leq x (fp #b0 #b011 #b11))"};
    for (const char* f : facts) {
        zent_term t = zent_from_string(env, f);
        ASSERT_FALSE(ZENT_ERROR_TERM(t)) << f;
        ASSERT_EQ(0, zent_assert_formula(env, t)) << f;
    }
    ASSERT_EQ(ZENT_UNSAT, zent_solve(env));
    zent_proof_manager pm = zent_get_proof_manager(env);
    ASSERT_NE(nullptr, pm);
    zent_proof root = zent_get_proof(pm);
    ASSERT_NE(nullptr, root);
    std::set<std::string> names;
    rule_names(root, names);
    // Tests that each kind of record occurs somewhere in the proof; how they are nested is not
    // looked at here.
    for (const char* rule : {"fp-rounding-proof", "fp-acdcl-res", "fp-icp-lemma", "fp-hyp"})
        EXPECT_EQ(1u, names.count(rule)) << rule;
    zent_destroy_proof_manager(pm);
    zent_destroy_env(env);
}

// ---- Lemma dumps --------------------------------------------------------------

TEST_F(ManagerFixture, LemmaDumpsDoNotFollowPlantedLinks) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a string literal.
    char dir_template[] = "/tmp/iclemma_dumpsXXXXXX";
    const char* dir = mkdtemp(dir_template);
    ASSERT_NE(nullptr, dir);
    const std::string d(dir);
    char old_cwd[4096];
    ASSERT_NE(nullptr, getcwd(old_cwd, sizeof old_cwd));
    { std::ofstream(d + "/target") << "keep\n"; }
    // The link has the name of the first dump, and its target already has content. Writing through
    // the link would change that content.
    ASSERT_EQ(0, symlink((d + "/target").c_str(), (d + "/iclemma_0.smt2").c_str()));
    // The dumps get fixed names in the current directory, so the test has to move there. The old
    // directory is restored before the results are read, so a failure further down does not leave
    // later tests in the wrong place.
    ASSERT_EQ(0, chdir(dir));

    FpTLitConstraint* c = literal(TheoryLit(a));
    pm.begin_proof();
    pm.add_res_proof(2, &domain.bottom, &domain.bottom, c, {geq(x, 1)});
    // The step and the marking bring in one lemma each, which gives the proof two lemmas and so
    // the numbers 0 and 1 for the dumps.
    pm.add_marking_proof(1, geq(x, 3), geq(x, 1));
    pm.end_proof();
    pm.debug_dump_lemmas(pm.current_proof);
    ASSERT_EQ(0, chdir(old_cwd));

    std::ifstream target(d + "/target");
    std::stringstream kept;
    kept << target.rdbuf();
    // The target must keep its content. The second dump, whose name was free, must still be
    // written in full.
    EXPECT_EQ("keep\n", kept.str());
    std::ifstream second(d + "/iclemma_1.smt2");
    std::stringstream text;
    text << second.rdbuf();
    EXPECT_EQ(0u, text.str().find(";; lemma: "));
    EXPECT_NE(std::string::npos, text.str().find("(assert "));
    // The command and its newline are 12 characters, so this compares the end of the file and also
    // shows that the dump was not cut short.
    EXPECT_EQ("(check-sat)\n", text.str().substr(text.str().size() - 12));
    for (const char* name : {"target", "iclemma_0.smt2", "iclemma_1.smt2"})
        unlink((d + "/" + name).c_str());
    rmdir(dir);
}

} // namespace
