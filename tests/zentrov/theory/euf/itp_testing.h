// Helpers of the equality interpolation tests: a vocabulary split into A,
// B and common symbols, random literals of one side, and the checks of an
// interpolant by the solver itself (fresh e-graphs, with the interpolant's
// atoms enumerated).
#ifndef TESTS_ZENTROV_THEORY_EUF_ITP_TESTING_H
#define TESTS_ZENTROV_THEORY_EUF_ITP_TESTING_H

#include "tests/zentrov/dpll/dpll_testing.h"
#include "tests/zentrov/theory/euf/euf_testing.h"

#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/eufsolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace itptesting {

using namespace euftesting;

// The engine comes first: classifiers reach the term manager through it.
struct EngineBase {
    EngineBase() { atoms.set_dpll_solver(&engine.get()); }
    // Destroyed after atoms, since members go in reverse order of declaration, so the solver whose
    // address atoms was given outlives it.
    dplltesting::Engine engine;
    zent::itp::AtomClassifier atoms;
};

enum class Side { A, B };

// Constants a0 a1 (A), b0 b1 (B), c0 c1 c2 (common, by intent); unary f
// and binary h and predicate p for both sides, unary g and predicate q for
// A, unary k and predicate r for B; numerals 0 and 1.
struct SplitVocabulary {
    // Inside the body tm is the parameter, while constant() uses the member; both refer to the
    // same manager, and the member is already bound when the body runs.
    explicit SplitVocabulary(TermManager& tm) : tm(tm) {
        const zent::DataType* i = tm.get_integer_type();
        const zent::DataType* b = tm.get_bool_type();
        for (int n = 0; n < 2; ++n) {
            a.push_back(constant("a" + std::to_string(n), i));
            bb.push_back(constant("b" + std::to_string(n), i));
        }
        for (int n = 0; n < 3; ++n) {
            c.push_back(constant("c" + std::to_string(n), i));
        }
        num = {tm.make_number(0), tm.make_number(1)};
        f = tm.make_symbol("f", tm.get_function_type({i}, i));
        g = tm.make_symbol("g", tm.get_function_type({i}, i));
        k = tm.make_symbol("k", tm.get_function_type({i}, i));
        h = tm.make_symbol("h", tm.get_function_type({i, i}, i));
        p = tm.make_symbol("p", tm.get_function_type({i}, b));
        q = tm.make_symbol("q", tm.get_function_type({i}, b));
        r = tm.make_symbol("r", tm.get_function_type({i}, b));
    }

    const Term* constant(const std::string& name, const zent::DataType* type) {
        return tm.make_constant(tm.make_symbol(name, type));
    }
    const Term* app(const Symbol* s, std::vector<const Term*> args) {
        return tm.make_uninterpreted_function(s, args);
    }
    const Term* eq(const Term* x, const Term* y) { return tm.make_equal(x, y); }

    // Held by reference, so the manager must outlive the vocabulary and every generator built on
    // it.
    TermManager& tm;
    std::vector<const Term*> a;
    std::vector<const Term*> bb;
    std::vector<const Term*> c;
    std::vector<const Term*> num;
    const Symbol* f;
    const Symbol* g;
    const Symbol* k;
    const Symbol* h;
    const Symbol* p;
    const Symbol* q;
    const Symbol* r;
};

// Random terms and literals over the symbols one side may use.
class SideGenerator {
public:
    SideGenerator(SplitVocabulary& v, unsigned seed) : v_(v), rng_(seed) {}

    // Nests applications at most depth levels deep. Above depth 0 a leaf comes half the time: 1/3
    // from the first draw, plus 1/4 of the remaining 2/3 from the default case below.
    const Term* term(Side side, int depth) {
        if (depth == 0 || pick(3) == 0) {
            // Out of ten draws, 0 gives a numeral, 1 to 5 a common constant and 6 to 9 one of the
            // side's own, so about half of the leaves can be shared between A and B.
            const int n = pick(10);
            if (n == 0) {
                return v_.num[static_cast<std::size_t>(pick(2))];
            }
            if (n < 6) {
                return v_.c[static_cast<std::size_t>(pick(3))];
            }
            return own_constants(side)[static_cast<std::size_t>(pick(2))];
        }
        switch (pick(4)) {
        case 0:
            return v_.app(v_.f, {term(side, depth - 1)});
        case 1:
            return v_.app(side == Side::A ? v_.g : v_.k, {term(side, depth - 1)});
        case 2:
            // Braces evaluate their elements left to right, so the two recursive draws have a
            // fixed order and a seed keeps giving the same term.
            return v_.app(v_.h, {term(side, depth - 1), term(side, depth - 1)});
        default:
            return term(side, 0);
        }
    }

    // Draws 0 and 1 give a predicate literal of random sign, 2 to 7 an equality and 8 and 9 a
    // disequality, with each side of the (dis)equality of depth 0 to 2.
    Lit literal(Side side) {
        const int n = pick(10);
        if (n < 2) {
            const Symbol* pred = pick(2) == 0 ? v_.p : (side == Side::A ? v_.q : v_.r);
            return Lit{v_.app(pred, {term(side, 1)}), pick(2) == 0};
        }
        const Term* x = term(side, pick(3));
        const Term* y = term(side, pick(3));
        return Lit{v_.eq(x, y), n < 8};
    }

    // Distinct atoms, each with one polarity (as the search assigns them),
    // without the constants true and false.
    std::vector<Lit> conjunction(Side side, int max_lits) {
        std::vector<Lit> out;
        const int n = 1 + pick(max_lits);
        // The cap of 4 * n tries ends the loop when new atoms are hard to find, so the result may
        // be shorter than n and can even be empty. With n = 5 at most 20 literals are drawn.
        for (int tries = 0; static_cast<int>(out.size()) < n && tries < 4 * n; ++tries) {
            const Lit l = literal(side);
            bool known = l.atom == v_.tm.make_true() || l.atom == v_.tm.make_false();
            for (const Lit& o : out) {
                // Signs are not compared: an atom already present is dropped even with the
                // opposite sign, so no literal appears next to its own negation.
                known = known || o.atom == l.atom;
            }
            if (!known) {
                out.push_back(l);
            }
        }
        return out;
    }

    // Uniform over 0 to n - 1, so n must be at least 1. Each call advances the one generator
    // state, which makes results depend on the order of calls.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

private:
    const std::vector<const Term*>& own_constants(Side side) const {
        return side == Side::A ? v_.a : v_.bb;
    }

    SplitVocabulary& v_;
    std::mt19937 rng_;
};

// Satisfiability of a conjunction of literals and a Boolean combination of
// atoms: the formula's atoms are enumerated depth first in a fresh e-graph,
// with a three-valued evaluation cutting branches.
class FormulaChecker {
public:
    explicit FormulaChecker(TermManager& tm) : tm_(tm), solver_(&tm) {}

    // Inconsistent literals give false whatever the formula is, because the search starts only
    // after the first check succeeds.
    bool satisfiable(const std::vector<Lit>& lits, const Term* formula) {
        atoms_.clear();
        values_.clear();
        collect(formula);
        // One e-graph, emptied for every question: a new one costs its pools.
        zent::euf::Solver& s = solver_;
        s.reset();
        for (const Lit& l : lits) {
            s.tell_atom(l.atom);
        }
        for (const Term* a : atoms_) {
            s.tell_atom(a);
        }
        // Asserted before any checkpoint, so the backtracking in search() never removes them.
        // Their values are not entered in values_: an atom that also occurs in the formula is
        // still tried both ways, and the e-graph has to refuse the wrong one.
        for (const Lit& l : lits) {
            s.push_constraint(l.atom, l.positive);
        }
        return s.check() && search(s, formula, 0);
    }

private:
    enum Value { FALSE = 0, TRUE = 1, UNDEF = 2 };

    // Any term with another top symbol is treated whole as an atom, so callers must deal with true
    // and false before asking.
    bool is_connective(const Term* t) const {
        const Symbol* s = t->get_symbol();
        return s == tm_.get_and_symbol() || s == tm_.get_or_symbol() || s == tm_.get_not_symbol() ||
               s == tm_.get_iff_symbol();
    }

    void collect(const Term* t) {
        if (t == tm_.make_true() || t == tm_.make_false()) {
            return;
        }
        if (!is_connective(t)) {
            // A second entry would make search() assign the atom again at a deeper level and then
            // erase the value the outer level still relies on.
            if (std::find(atoms_.begin(), atoms_.end(), t) == atoms_.end()) {
                atoms_.push_back(t);
            }
            return;
        }
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            collect(t->get_child(i));
        }
    }

    // Evaluates under the partial assignment in values_; UNDEF means that the atoms assigned so
    // far do not settle the result.
    Value eval(const Term* t) const {
        if (t == tm_.make_true()) {
            return TRUE;
        }
        if (t == tm_.make_false()) {
            return FALSE;
        }
        const Symbol* s = t->get_symbol();
        if (!is_connective(t)) {
            auto it = values_.find(t);
            return it == values_.end() ? UNDEF : (it->second ? TRUE : FALSE);
        }
        if (s == tm_.get_not_symbol()) {
            const Value v = eval(t->get_child(0));
            return v == UNDEF ? UNDEF : (v == TRUE ? FALSE : TRUE);
        }
        if (s == tm_.get_iff_symbol()) {
            const Value x = eval(t->get_child(0));
            const Value y = eval(t->get_child(1));
            return x == UNDEF || y == UNDEF ? UNDEF : (x == y ? TRUE : FALSE);
        }
        // Only conjunction and disjunction are left here.
        const bool conj = s == tm_.get_and_symbol();
        Value result = conj ? TRUE : FALSE;
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            const Value v = eval(t->get_child(i));
            // One deciding child settles the result even after an undefined sibling: a disjunction
            // of UNDEF and TRUE is TRUE, while one of UNDEF and FALSE stays UNDEF.
            if (v == (conj ? FALSE : TRUE)) {
                return v;
            }
            if (v == UNDEF) {
                result = UNDEF;
            }
        }
        return result;
    }

    // On entry the atoms before index i have values and the e-graph has accepted them together
    // with the literals. A formula that is already TRUE therefore needs no further atoms, and one
    // already FALSE ends the branch.
    bool search(zent::euf::Solver& s, const Term* formula, std::size_t i) {
        const Value v = eval(formula);
        if (v != UNDEF) {
            return v == TRUE;
        }
        if (i == atoms_.size()) {
            return false;
        }
        const Term* atom = atoms_[i];
        for (bool value : {true, false}) {
            values_[atom] = value;
            s.push_checkpoint();
            s.push_constraint(atom, value);
            const bool found = s.check() && search(s, formula, i + 1);
            // Undone before found is looked at, so on success too the caller gets the e-graph back
            // at its own level.
            s.backtrack(1);
            if (found) {
                values_.erase(atom);
                return true;
            }
        }
        // An atom left in the map would look decided to eval() when an outer level tries its other
        // value.
        values_.erase(atom);
        return false;
    }

    TermManager& tm_;
    zent::euf::Solver solver_;
    std::vector<const Term*> atoms_;
    // Atoms on the current search path only; a missing entry reads as UNDEF.
    std::map<const Term*, bool> values_;
};

// Adds to out without clearing it, so calls can be accumulated. The seen set makes a shared
// subterm count once, and the children of interpreted symbols are still visited.
inline void add_uninterpreted_symbols(TermManager& tm, const Term* t,
                                      std::set<const Symbol*>& out) {
    std::vector<const Term*> stack{t};
    std::set<const Term*> seen;
    while (!stack.empty()) {
        const Term* u = stack.back();
        stack.pop_back();
        if (!seen.insert(u).second) {
            continue;
        }
        if (!tm.is_interpreted(u->get_symbol())) {
            out.insert(u->get_symbol());
        }
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            stack.push_back(u->get_child(i));
        }
    }
}

inline std::set<const Symbol*> uninterpreted_symbols(TermManager& tm,
                                                     const std::vector<Lit>& lits) {
    std::set<const Symbol*> out;
    for (const Lit& l : lits) {
        add_uninterpreted_symbols(tm, l.atom, out);
    }
    return out;
}

// The interpolant conditions, as failure texts (empty when all hold): A
// and not I unsatisfiable, I and B unsatisfiable, every uninterpreted
// symbol of I in both A and B, or in both of the given symbol sources.
inline std::vector<std::string> interpolant_faults(FormulaChecker& checker, TermManager& tm,
                                                   const std::vector<Lit>& a,
                                                   const std::vector<Lit>& b, const Term* itp,
                                                   const std::vector<Lit>* a_symbols = nullptr,
                                                   const std::vector<Lit>* b_symbols = nullptr) {
    std::vector<std::string> faults;
    if (checker.satisfiable(a, tm.make_not(itp))) {
        faults.push_back("A does not imply I");
    }
    if (checker.satisfiable(b, itp)) {
        faults.push_back("I and B are satisfiable");
    }
    // The optional sources replace a and b for this symbol test only; both satisfiability
    // questions above use a and b themselves.
    const std::set<const Symbol*> in_a = uninterpreted_symbols(tm, a_symbols ? *a_symbols : a);
    const std::set<const Symbol*> in_b = uninterpreted_symbols(tm, b_symbols ? *b_symbols : b);
    std::set<const Symbol*> in_itp;
    add_uninterpreted_symbols(tm, itp, in_itp);
    for (const Symbol* s : in_itp) {
        // Sharing is judged by actual occurrence, not by the vocabulary's split: if c1 occurs in
        // A's literals but not in B's, an interpolant that mentions c1 is reported.
        if (!in_a.count(s) || !in_b.count(s)) {
            faults.push_back(std::string("symbol ") + s->get_name() + " is not shared");
        }
    }
    return faults;
}

} // namespace itptesting

#endif
