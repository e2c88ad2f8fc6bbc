// Helpers of the equality tests: a vocabulary of terms, literals, the
// e-graph with its state in reach, a brute-force oracle over the Ackermann
// reduction, a checker of equality proofs and a random problem generator.
#ifndef TESTS_ZENTROV_THEORY_EUF_EUF_TESTING_H
#define TESTS_ZENTROV_THEORY_EUF_EUF_TESTING_H

#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/euf/eufsolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace euftesting {

using zent::QNumber;
using zent::Symbol;
using zent::Term;
using zent::TermManager;
using zent::euf::EqNode;
using zent::euf::EqProof;

// The e-graph with its tables in reach.
class Probe : public zent::euf::Solver {
public:
    using Solver::cons_table_;
    using Solver::find_node;
    using Solver::get_false_node;
    using Solver::get_true_node;
    using Solver::kept_atoms_;
    using Solver::reasons_;
    using Solver::signature_table_;
    using Solver::Solver;
    using Solver::symbol_table_;
    using Solver::term_nodes_;
    using Solver::undo_;
};

// An atom together with the sign it is asserted with. The solver tests, the brute force and the
// proof checker all exchange problems in this form.
struct Lit {
    const Term* atom;
    bool positive;
    bool operator==(const Lit& o) const { return atom == o.atom && positive == o.positive; }
    // Terms are ordered by id and not by address, so sets of literals are walked in the same order
    // from run to run. For one atom the negative literal comes before the positive one.
    bool operator<(const Lit& o) const {
        return atom->get_id() != o.atom->get_id() ? atom->get_id() < o.atom->get_id()
                                                  : positive < o.positive;
    }
};

// Constants x0..x4 of sort Int, numerals 0..2, unary f and g, binary h,
// unary predicate p and binary predicate r; b0, b1 Boolean constants.
struct Vocabulary {
    // Inside the constructor the name tm means the parameter. The member is a reference to the
    // same manager, which therefore has to outlive the vocabulary.
    explicit Vocabulary(TermManager& tm) : tm(tm) {
        const zent::DataType* i = tm.get_integer_type();
        const zent::DataType* b = tm.get_bool_type();
        for (int k = 0; k < 5; ++k) {
            x.push_back(constant("x" + std::to_string(k), i));
        }
        for (int k = 0; k < 3; ++k) {
            // The index is also the value, so num[2] is the numeral 2.
            num.push_back(tm.make_number(k));
        }
        f = tm.make_symbol("f", tm.get_function_type({i}, i));
        g = tm.make_symbol("g", tm.get_function_type({i}, i));
        h = tm.make_symbol("h", tm.get_function_type({i, i}, i));
        p = tm.make_symbol("p", tm.get_function_type({i}, b));
        r = tm.make_symbol("r", tm.get_function_type({i, i}, b));
        b0 = constant("b0", b);
        b1 = constant("b1", b);
    }

    const Term* constant(const std::string& name, const zent::DataType* type) {
        return tm.make_constant(tm.make_symbol(name, type));
    }
    const Term* app(const Symbol* s, std::vector<const Term*> args) {
        return tm.make_uninterpreted_function(s, args);
    }
    const Term* eq(const Term* a, const Term* b) { return tm.make_equal(a, b); }

    TermManager& tm;
    std::vector<const Term*> x;
    std::vector<const Term*> num;
    const Symbol* f;
    const Symbol* g;
    const Symbol* h;
    const Symbol* p;
    const Symbol* r;
    const Term* b0;
    const Term* b1;
};

inline std::vector<Lit> to_lits(const std::vector<zent::TheoryLit>& lits) {
    std::vector<Lit> out;
    for (zent::TheoryLit l : lits) {
        // The sign is turned around: a theory literal says whether it is negated, a Lit whether it
        // is positive.
        out.push_back(Lit{l.get_term(), !l.is_negated()});
    }
    return out;
}

// Tells the atoms and asserts the literals in order; the result is the
// consistency flag at the end.
inline bool assert_all(zent::euf::Solver& s, const std::vector<Lit>& lits) {
    // All atoms are told before the first one is asserted, so every merge already sees the terms
    // of the whole problem.
    for (const Lit& l : lits) {
        s.tell_atom(l.atom);
    }
    // Assertion goes on after a conflict; the flag is read once at the end and so speaks for the
    // whole conjunction.
    for (const Lit& l : lits) {
        s.push_constraint(l.atom, l.positive);
    }
    return s.check();
}

inline bool egraph_consistent(TermManager& tm, const std::vector<Lit>& lits) {
    zent::euf::Solver s(&tm);
    return assert_all(s, lits);
}

// The premises that an e-graph answer names: the first atom negated when
// the flag says so, every other atom positive.
inline std::vector<Lit> premises(const std::vector<const Term*>& atoms, bool negated_first) {
    std::vector<Lit> out;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        // For the atoms p, e and the flag set, the result is not p and e. Without the flag both
        // are positive.
        out.push_back(Lit{atoms[i], !(i == 0 && negated_first)});
    }
    return out;
}

// Satisfiability of a conjunction of literals over uninterpreted functions,
// numerals and Boolean terms, by the Ackermann reduction: every term gets a
// value, applications of one symbol to equal argument values get equal
// values, distinct numerals distinct values, Boolean terms one of two. The
// values of the other terms range over as many values as there are terms,
// enumerated as set partitions (each term joins a class or opens one).
class BruteForce {
public:
    BruteForce(TermManager& tm, const std::vector<Lit>& lits) : tm_(tm), lits_(lits) {
        for (const Lit& l : lits) {
            collect(l.atom, true);
        }
        // Items are put in order of term id because the search assigns them from first to last and
        // reads the values of an application's arguments. Arguments therefore need smaller ids
        // than the terms built from them.
        std::sort(items_.begin(), items_.end(),
                  [](const Item& a, const Item& b) { return a.t->get_id() < b.t->get_id(); });
        for (std::size_t i = 0; i < items_.size(); ++i) {
            index_[items_[i].t] = static_cast<int>(i);
        }
        for (Item& it : items_) {
            // Positions are known only after sorting, so the argument terms gathered earlier are
            // turned into indices here.
            for (const Term* a : it.arg_terms) {
                it.args.push_back(index_.at(a));
            }
        }
        checks_.resize(items_.size());
        for (std::size_t k = 0; k < lits.size(); ++k) {
            // A literal is filed under the later of its deciding terms, the first point at which
            // all their values are set. For x0 = x1 at positions 2 and 5 it is tested when item 5
            // gets its value, which cuts the search early.
            int last = 0;
            for (const Term* t : sides(lits[k].atom)) {
                last = std::max(last, index_.at(t));
            }
            checks_[last].push_back(k);
        }
    }

    // Terms whose value is not fixed: the search is exponential in them.
    std::size_t free_terms() const {
        std::size_t n = 0;
        for (const Item& it : items_) {
            // Constants, Boolean terms and applications all count, though an application may later
            // get its value from the table. The number is thus an upper bound on the real choices.
            n += it.has_fixed || it.equality ? 0 : 1;
        }
        return n;
    }

    bool satisfiable() {
        values_.assign(items_.size(), UNSET);
        table_.reserve(items_.size());
        // The numerals take the class numbers from 0 up, so the first free class comes after them:
        // with the numerals 0 and 2 in the problem, a new class starts at 2. Without literals
        // there are no items and the answer is true.
        return search(0, static_cast<int>(numeral_class_.size()));
    }

private:
    // The special values are negative, so none of them can equal a class number, which starts at
    // 0. UNSET also fills the place of an argument that an application does not have.
    static constexpr int TRUE_VALUE = -1;
    static constexpr int FALSE_VALUE = -2;
    static constexpr int UNSET = -3;

    struct Item {
        const Term* t;
        bool boolean;
        int fixed; // a numeral's class, true or false; else 0 with free false
        bool has_fixed;
        const Symbol* fn; // applications only
        bool equality;    // an equality inside a term: true when its sides are
        std::vector<const Term*> arg_terms;
        std::vector<int> args;
    };

    // The terms whose values decide a literal.
    std::vector<const Term*> sides(const Term* atom) const {
        if (tm_.is_equality(atom->get_symbol(), nullptr)) {
            return {atom->get_child(0), atom->get_child(1)};
        }
        return {atom};
    }

    void collect(const Term* t, bool top) {
        // An equality that is itself a literal gets no item, since comparing the values of its two
        // sides decides it. An equality inside another term needs a value of its own and is
        // handled further down.
        if (top && tm_.is_equality(t->get_symbol(), nullptr)) {
            collect(t->get_child(0), false);
            collect(t->get_child(1), false);
            return;
        }
        if (seen_.count(t)) {
            return;
        }
        seen_.insert(t);
        Item it{t,       t->get_symbol()->get_output_type() == tm_.get_bool_type(),
                0,       false,
                nullptr, false,
                {},      {}};
        QNumber v;
        if (t == tm_.make_true()) {
            it.fixed = TRUE_VALUE;
            it.has_fixed = true;
        } else if (t == tm_.make_false()) {
            it.fixed = FALSE_VALUE;
            it.has_fixed = true;
        } else if (tm_.is_number(t->get_symbol(), &v)) {
            // Numerals are matched by value, and the class is the position in the list: if 2 is
            // met first and 0 next, they get the classes 0 and 1.
            auto found = std::find(numeral_values_.begin(), numeral_values_.end(), v);
            if (found == numeral_values_.end()) {
                numeral_values_.push_back(v);
                numeral_class_.push_back(static_cast<int>(numeral_class_.size()));
                // Adding to the list can move its storage, so the iterator is taken again.
                found = numeral_values_.end() - 1;
            }
            it.fixed = static_cast<int>(found - numeral_values_.begin());
            it.has_fixed = true;
        } else if (tm_.is_equality(t->get_symbol(), nullptr)) {
            // Its sides become its arguments, so the search can compute its truth from their
            // values without trying both.
            it.equality = true;
            for (std::uint64_t i = 0; i < 2; ++i) {
                it.arg_terms.push_back(t->get_child(i));
                collect(t->get_child(i), false);
            }
        } else if (t->get_arity() > 0) {
            // The table of applications keys on at most two arguments.
            EXPECT_LE(t->get_arity(), 2u);
            it.fn = t->get_symbol();
            for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
                it.arg_terms.push_back(t->get_child(i));
                collect(t->get_child(i), false);
            }
        }
        items_.push_back(it);
    }

    bool literal_holds(const Lit& l) const {
        bool value;
        if (tm_.is_equality(l.atom->get_symbol(), nullptr)) {
            // Comparing numbers also works for Boolean sides, whose values are the codes for true
            // and false.
            value = values_[index_.at(l.atom->get_child(0))] ==
                    values_[index_.at(l.atom->get_child(1))];
        } else {
            value = values_[index_.at(l.atom)] == TRUE_VALUE;
        }
        return value == l.positive;
    }

    // The value an application already has for these argument values, or
    // UNSET. Entries form a stack that follows the search.
    int table_value(const Item& it) const {
        for (const Entry& e : table_) {
            // A missing argument reads as UNSET in the entry and in the query alike, so unary
            // applications match on their one argument.
            if (e.fn == it.fn && e.a0 == arg_value(it, 0) && e.a1 == arg_value(it, 1)) {
                return e.value;
            }
        }
        return UNSET;
    }

    int arg_value(const Item& it, std::size_t k) const {
        return k < it.args.size() ? values_[it.args[k]] : UNSET;
    }

    bool try_value(int i, int value, int fresh) {
        // The value is written before the literals are tested, because literal_holds reads it from
        // the array.
        values_[i] = value;
        for (std::size_t k : checks_[i]) {
            if (!literal_holds(lits_[k])) {
                values_[i] = UNSET;
                return false;
            }
        }
        const Item& it = items_[i];
        // An entry is added only when none exists for these argument values. A value forced by the
        // table finds its entry there, so each combination of symbol and arguments occurs once.
        const bool entered = it.fn && table_value(it) == UNSET;
        if (entered) {
            table_.push_back(Entry{it.fn, arg_value(it, 0), arg_value(it, 1), value});
        }
        const bool ok = search(i + 1, fresh);
        // Only the entry pushed by this call is removed, which keeps the table in step with the
        // depth of the search.
        if (entered) {
            table_.pop_back();
        }
        // The value is cleared on success too, so no model can be read from the array after the
        // search.
        values_[i] = UNSET;
        return ok;
    }

    bool search(int i, int fresh) {
        if (i == static_cast<int>(items_.size())) {
            return true;
        }
        const Item& it = items_[i];
        // The cases run from determined to free: a nested equality follows from its sides, an
        // application may be forced by the table, and numerals, true and false are fixed. Only
        // after these does the search branch.
        if (it.equality) {
            const bool same = values_[it.args[0]] == values_[it.args[1]];
            return try_value(i, same ? TRUE_VALUE : FALSE_VALUE, fresh);
        }
        if (it.fn) {
            // This is where congruence is enforced: once f has a value for an argument value, any
            // other application of f to an equal argument must take it.
            const int forced = table_value(it);
            if (forced != UNSET) {
                return try_value(i, forced, fresh);
            }
        }
        if (it.has_fixed) {
            return try_value(i, it.fixed, fresh);
        }
        if (it.boolean) {
            return try_value(i, TRUE_VALUE, fresh) || try_value(i, FALSE_VALUE, fresh);
        }
        // A new class is tried first, since keeping terms apart suits disequalities. With fresh =
        // 2 the tries are 2, then 0, then 1. A new class always takes the next number, so
        // renamings of one partition are not searched twice.
        if (try_value(i, fresh, fresh + 1)) {
            return true;
        }
        // The classes below fresh include those of the numerals, so a term may also take the value
        // of a numeral.
        for (int v = 0; v < fresh; ++v) {
            if (try_value(i, v, fresh)) {
                return true;
            }
        }
        return false;
    }

    struct Entry {
        const Symbol* fn;
        int a0;
        int a1;
        int value;
    };

    TermManager& tm_;
    // The literals are copied, so the object does not depend on the caller's list, and the entries
    // of checks_ are indices into this copy.
    std::vector<Lit> lits_;
    std::vector<Item> items_;
    std::set<const Term*> seen_;
    std::map<const Term*, int> index_;
    std::vector<std::vector<std::size_t>> checks_;
    std::vector<QNumber> numeral_values_;
    // Entry i holds i; the search uses only the number of entries, as its first free class.
    std::vector<int> numeral_class_;
    std::vector<int> values_;
    std::vector<Entry> table_;
};

inline bool brute_force_satisfiable(TermManager& tm, const std::vector<Lit>& lits) {
    return BruteForce(tm, lits).satisfiable();
}

// A readable form of a proof, for failure messages.
inline std::string proof_text(const EqProof* p) {
    using namespace zent::euf;
    // A null proof stands for a term being equal to itself. The checker below reads null the same
    // way.
    if (!p) {
        return "(REFL)";
    }
    auto sides = [p]() {
        return "<" + (p->get_left() ? p->get_left()->to_str() : std::string("null")) + " : " +
               (p->get_right() ? p->get_right()->to_str() : std::string("null")) + ">";
    };
    std::string out;
    if (dynamic_cast<const EqHyp*>(p)) {
        return "(HYP " + sides() + ")";
    }
    if (auto t = dynamic_cast<const EqTrans*>(p)) {
        out = "(TRANS " + sides();
        for (const EqProof* q : t->steps) {
            out += " " + proof_text(q);
        }
        return out + ")";
    }
    if (auto c = dynamic_cast<const EqCongr*>(p)) {
        out = "(CONGR " + sides();
        for (const EqProof* q : c->arguments) {
            out += " " + proof_text(q);
        }
        return out + ")";
    }
    if (auto n = dynamic_cast<const EqNeq*>(p)) {
        return "(NEQ " + n->atom->to_str() + " " + sides() + " " + proof_text(n->proof) + ")";
    }
    if (auto n = dynamic_cast<const EqNumericNeq*>(p)) {
        return "(NUMNEQ " + sides() + " " + proof_text(n->proof) + ")";
    }
    if (auto n = dynamic_cast<const EqNumericRel*>(p)) {
        return "(NUMREL " + sides() + " " + proof_text(n->first) + " " + proof_text(n->second) +
               ")";
    }
    return "(UNKNOWN)";
}

inline std::string lits_text(const std::vector<Lit>& lits) {
    std::string out;
    for (const Lit& l : lits) {
        out += (l.positive ? "" : "!") + l.atom->to_str() + "; ";
    }
    return out;
}

// Checks an equality proof: every node shows what it claims, from the given
// hypotheses. Errors are collected as text; empty means accepted.
class ProofChecker {
public:
    ProofChecker(TermManager& tm, const std::vector<Lit>& hypotheses)
        : tm_(tm), hyps_(hypotheses.begin(), hypotheses.end()) {}

    // A proof that the two terms are equal (in either direction).
    void check_equality(const EqProof* p, const Term* a, const Term* b) {
        if (!p) {
            // Without a proof the two sides must be the very same term.
            if (a != b) {
                fail("missing proof of " + text(a, b));
            }
            return;
        }
        check(p);
        if (!same_pair(p, a, b)) {
            fail("proof of " + text(p->get_left(), p->get_right()) + " used for " + text(a, b));
        }
    }

    // A proof of a conflict: a violated disequality or numeral clash.
    void check_conflict(const EqProof* p) {
        using namespace zent::euf;
        if (auto n = dynamic_cast<const EqNeq*>(p)) {
            // The constant false is accepted without a hypothesis, because it needs no assertion
            // to be false. For any other atom its negation must be among the hypotheses, and the
            // inner proof must join the two sides.
            if (n->atom != tm_.make_false() && !hyps_.count(Lit{n->atom, false})) {
                fail("violated atom is no negative hypothesis");
            }
            check_equality(n->proof, n->get_left(), n->get_right());
        } else if (auto n = dynamic_cast<const EqNumericNeq*>(p)) {
            expect_distinct_numerals(n->left, n->right);
            check_equality(n->proof, n->left, n->right);
        } else if (auto n = dynamic_cast<const EqNumericRel*>(p)) {
            if (!hyps_.count(Lit{n->atom, false})) {
                fail("violated bound is no negative hypothesis");
            }
            QNumber l;
            QNumber r;
            // The hypothesis is not (left <= right), so the conflict needs left <= right to hold.
            // With 2 and 3 for not (2 <= 3), r < l is false and the step passes; with 3 and 2 it
            // is true and the proof fails. The values are compared only after both calls have
            // found a numeral.
            if (!tm_.is_number(n->left->get_symbol(), &l) ||
                !tm_.is_number(n->right->get_symbol(), &r) || r < l) {
                fail("numerals do not violate the bound");
            }
            // Each side of the bound is linked to its numeral by a proof of its own, which may be
            // null when the side already is that numeral.
            check_equality(n->first, n->atom->get_child(0), n->left);
            check_equality(n->second, n->atom->get_child(1), n->right);
        } else {
            fail("not a conflict proof");
        }
    }

    // Failures are collected and not thrown, so a test has to look at this list after checking.
    // One checker can take several proofs and keeps the errors of all.
    std::vector<std::string> errors;

private:
    void fail(const std::string& e) { errors.push_back(e); }

    static std::string text(const Term* a, const Term* b) {
        return (a ? a->to_str() : "null") + " = " + (b ? b->to_str() : "null");
    }

    static bool same_pair(const EqProof* p, const Term* a, const Term* b) {
        return (p->get_left() == a && p->get_right() == b) ||
               (p->get_left() == b && p->get_right() == a);
    }

    void expect_distinct_numerals(const Term* a, const Term* b) {
        QNumber va;
        QNumber vb;
        if (!tm_.is_number(a->get_symbol(), &va) || !tm_.is_number(b->get_symbol(), &vb) ||
            va == vb) {
            fail("not two distinct numerals");
        }
    }

    void check(const EqProof* p) {
        using namespace zent::euf;
        if (auto h = dynamic_cast<const EqHyp*>(p)) {
            // Sides of an asserted equality, or the atom at true (asserted)
            // or at false (asserted negated).
            const bool equality = tm_.is_equality(h->atom->get_symbol(), nullptr);
            bool positive = true;
            if (same_pair(h, h->atom, tm_.make_false())) {
                positive = false;
            } else if (!same_pair(h, h->atom, tm_.make_true()) &&
                       !(equality && same_pair(h, h->atom->get_child(0), h->atom->get_child(1)))) {
                fail("hypothesis sides differ from its atom");
            }
            // The sign matters: a step from p to false needs not p among the hypotheses, and p
            // alone does not support it.
            if (!hyps_.count(Lit{h->atom, positive})) {
                fail("hypothesis " + h->atom->to_str() + " was not asserted");
            }
        } else if (auto t = dynamic_cast<const EqTrans*>(p)) {
            // The chain is walked from the left end, and each step may be used in either
            // direction. From a, the steps a : b and c : b lead to b and then to c.
            const Term* cur = t->left;
            for (const EqProof* step : t->steps) {
                // A null step has no sides to follow, so equality of a term with itself may not be
                // written as null here, unlike in the arguments of a congruence.
                if (!step) {
                    fail("null step");
                    return;
                }
                check(step);
                if (step->get_left() == cur) {
                    cur = step->get_right();
                } else if (step->get_right() == cur) {
                    cur = step->get_left();
                } else {
                    fail("broken chain at " + cur->to_str());
                    return;
                }
            }
            // This also covers a chain without steps, which passes only when both ends are the
            // same term.
            if (cur != t->right) {
                fail("chain ends at " + cur->to_str() + ", not " + t->right->to_str());
            }
        } else if (auto c = dynamic_cast<const EqCongr*>(p)) {
            // The number of argument proofs is compared with the arity first, so the loop below
            // finds a child for each of them.
            if (c->left->get_symbol() != c->right->get_symbol() ||
                c->arguments.size() != c->left->get_arity()) {
                fail("congruence of different symbols or arities");
                return;
            }
            for (std::size_t i = 0; i < c->arguments.size(); ++i) {
                // An argument that is the same term on both sides may have a null proof.
                check_equality(c->arguments[i], c->left->get_child(i), c->right->get_child(i));
            }
        } else {
            // The nodes for violated disequalities and numeral clashes belong at the root, where
            // check_conflict takes them; below it they are rejected.
            fail("unexpected node inside an equality proof");
        }
    }

    TermManager& tm_;
    std::set<Lit> hyps_;
};

// Random terms of depth at most 3 over the vocabulary, and literals over
// them: equalities, disequalities and predicate literals.
class Generator {
public:
    // The number of constants limits how many of x0 to x4 are drawn, so it has to lie between 1
    // and 5. Fewer constants make the terms meet more often. The vocabulary is held by reference
    // and must outlive the generator.
    Generator(Vocabulary& v, unsigned seed, int constants)
        : v_(v), rng_(seed), constants_(constants) {}

    const Term* term(int depth) {
        // The recursion ends at depth 0 at the latest, and one time in three before that. A leaf
        // is a numeral in one case out of four, else a constant.
        if (depth == 0 || pick(3) == 0) {
            if (pick(4) == 0) {
                return v_.num[pick(static_cast<int>(v_.num.size()))];
            }
            return v_.x[pick(constants_)];
        }
        switch (pick(3)) {
        case 0:
            return v_.app(v_.f, {term(depth - 1)});
        case 1:
            return v_.app(v_.g, {term(depth - 1)});
        default:
            return v_.app(v_.h, {term(depth - 1), term(depth - 1)});
        }
    }

    Lit literal() {
        // The sign is drawn before the kind of literal and serves the predicates only. Equalities
        // draw their own below and are positive in two cases out of three.
        const bool positive = pick(2) == 0;
        switch (pick(6)) {
        case 0:
            return Lit{v_.app(v_.p, {term(2)}), positive};
        case 1:
            return Lit{v_.app(v_.r, {term(1), term(1)}), positive};
        default:
            // Four of the six cases end here. Each side gets a depth from 0 to 3 of its own.
            return Lit{v_.eq(term(pick(4)), term(pick(4))), pick(3) != 0};
        }
    }

    // Literals are added while the brute force stays cheap: at most
    // max_terms terms without a fixed value.
    std::vector<Lit> conjunction(int max_lits, std::size_t max_terms) {
        std::vector<Lit> out;
        const int n = 1 + pick(max_lits);
        // The tries are limited to four per wanted literal, because each draw may be rejected.
        // With n = 3 the loop stops after 12 draws, so the result can be shorter than n or even
        // empty.
        for (int tries = 0; static_cast<int>(out.size()) < n && tries < 4 * n; ++tries) {
            out.push_back(literal());
            // The object is built anew for each candidate, only to count its terms; no search runs
            // here. A literal that goes over the limit is taken back and the next draw starts from
            // the shorter list.
            if (BruteForce(v_.tm, out).free_terms() > max_terms) {
                out.pop_back();
            }
        }
        return out;
    }

    // Both bounds of the distribution are inclusive, so the result runs from 0 to n - 1 and serves
    // as an index. n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

private:
    Vocabulary& v_;
    std::mt19937 rng_;
    int constants_;
};

} // namespace euftesting

#endif
