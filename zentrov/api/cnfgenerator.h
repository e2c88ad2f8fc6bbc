// Conversion of Boolean formulas into clauses with Tseitin labels.
#ifndef ZENTROV_API_CNFGENERATOR_H
#define ZENTROV_API_CNFGENERATOR_H

#include "zentrov/preprocess/cnfhelper.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/terminationtest.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zent {

// Turns Boolean formulas into clauses and passes them to a sink one literal at a time.
// CNFGenerator is the interface; TseitinCNFGenerator splits a formula into conjuncts, writes those
// that are already clauses directly, and sends the rest through make_cnf, which labels subformulas
// bottom-up and then asserts the top one. Bit vectors indexed by term id remember what has been
// emitted, so repeated formulas add little. With a backtrack point open, each such mark is also
// put on a trail, and pop_backtrack_point uses the trails to forget it; pushes and pops must
// therefore match those of the clause receiver.
class CNFGenerator {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    CNFGenerator() : termination_test_(nullptr) {}
    CNFGenerator(const CNFGenerator&) = delete;
    CNFGenerator& operator=(const CNFGenerator&) = delete;
    virtual ~CNFGenerator() = default;

    // Adds clauses equisatisfiable with the formula.
    virtual void operator()(const Term* formula) = 0;
    virtual void push_backtrack_point() = 0;
    virtual void pop_backtrack_point() = 0;
    virtual void set_termination_test(const TerminationTest* test) { termination_test_ = test; }

protected:
    // Not owned; null means that no test is made during conversion.
    const TerminationTest* termination_test_;
};

// Converts formulas over and, or, not and iff, handing literals and clauses
// to a sink with begin_clause(bool), add_literal(term, negated),
// create_label(term) and end_clause(). A shared or nested subformula gets one
// label, defined once until the backtrack point it was defined in is popped;
// unshared chains of one operator are defined as one n-ary node. Every walk
// uses explicit stacks, so formulas of any depth are converted.
template <class Sink> class TseitinCNFGenerator : public CNFGenerator {
public:
    TseitinCNFGenerator(TermManager* mgr, Sink* sink) : mgr_(mgr), sink_(sink), cnf_helper_(mgr) {}

    void operator()(const Term* formula) override;
    void push_backtrack_point() override;
    void pop_backtrack_point() override;

    // The unit clause of t's label comes last: the sink's clause for it.
    auto make_cnf(const Term* t) -> decltype(std::declval<Sink&>().end_clause());
    void handle_clause(const Term* t, bool negated);
    void handle_and(const Term* t) { handle_and_or(t, mgr_->get_and_symbol(), false); }
    void handle_or(const Term* t) { handle_and_or(t, mgr_->get_or_symbol(), true); }
    void handle_iff(const Term* t);
    // More than one parent counted over the formulas converted so far. An unknown term counts as
    // not shared.
    bool is_shared(const Term* t) const {
        auto it = parents_.find(t);
        return it != parents_.end() && it->second > 1;
    }

private:
    // The or of a label is the and with every literal's sign swapped.
    void handle_and_or(const Term* t, const Symbol* op, bool swapped);
    // The flag in each pair means negated: {a, true} is the literal not a.
    void add_clause(std::initializer_list<std::pair<const Term*, bool>> lits);
    bool is_connective(const Symbol* s) const {
        return s == mgr_->get_and_symbol() || s == mgr_->get_or_symbol() ||
               s == mgr_->get_not_symbol() || s == mgr_->get_iff_symbol();
    }
    static bool test(const std::vector<bool>& bits, const Term* t) {
        return t->get_id() < bits.size() && bits[t->get_id()];
    }
    // Sets t's bit, on the trail while a backtrack point is open.
    static void mark(std::vector<bool>& bits, std::vector<const Term*>& trail, const Term* t);

    TermManager* mgr_;
    Sink* sink_;
    hsh::HashMap<const Term*, std::int32_t> parents_;
    // Cached answers of CnfHelper on whether a term can be written directly as clauses.
    hsh::HashMap<const Term*, bool> clause_kind_;
    CnfHelper cnf_helper_;
    std::vector<bool> defined_;
    std::vector<bool> clause_done_;
    // Terms still to be defined by make_cnf. It must stay separate from work_, because it has to
    // survive the calls to the handle methods, which clear work_.
    std::vector<const Term*> pending_;
    std::vector<const Term*> work_;
    std::vector<const Term*> leaves_;
    std::vector<bool> polarities_;
    // A null entry marks a backtrack point.
    std::vector<const Term*> defined_trail_;
    std::vector<const Term*> clause_trail_;
    std::vector<const Term*> formula_trail_;
};

template <class Sink>
void TseitinCNFGenerator<Sink>::mark(std::vector<bool>& bits, std::vector<const Term*>& trail,
                                     const Term* t) {
    const std::uint64_t id = t->get_id();
    if (id >= bits.size()) {
        // Grows at least to double, so marking rising ids stays cheap, and far enough for a
        // distant one: with 8 bits, id 8 gives 16 and id 40 gives 41.
        bits.resize(std::max<std::uint64_t>(2 * bits.size(), id + 1), false);
    }
    bits[id] = true;
    // An empty trail means no backtrack point is open, so the mark is permanent. Hence a trail
    // that is not empty starts with a null marker.
    if (!trail.empty()) {
        trail.push_back(t);
    }
}

template <class Sink> void TseitinCNFGenerator<Sink>::operator()(const Term* formula) {
    // Recorded before the parents are counted, so that a pop can take the same counts back.
    if (!formula_trail_.empty()) {
        formula_trail_.push_back(formula);
    }
    cnf_helper_.find_parents(formula, parents_, true);
    std::vector<const Term*> conjuncts{formula};
    while (!conjuncts.empty()) {
        const Term* u = conjuncts.back();
        conjuncts.pop_back();
        // An unshared top-level conjunction needs no label, as its two sides can be asserted one
        // by one. A shared one is kept whole, so that its label can serve its other occurrences.
        if (u->get_symbol() == mgr_->get_and_symbol() && !is_shared(u)) {
            conjuncts.push_back(u->get_child(0));
            conjuncts.push_back(u->get_child(1));
            continue;
        }
        cnf_helper_.check_clause(u, clause_kind_);
        if (clause_kind_.find(u)->second) {
            handle_clause(u, u->get_symbol() == mgr_->get_not_symbol());
        } else {
            make_cnf(u);
        }
    }
}

template <class Sink>
void TseitinCNFGenerator<Sink>::add_clause(
    std::initializer_list<std::pair<const Term*, bool>> lits) {
    sink_->begin_clause(false);
    for (const auto& [t, negated] : lits) {
        sink_->add_literal(t, negated);
    }
    sink_->end_clause();
}

template <class Sink> void TseitinCNFGenerator<Sink>::handle_clause(const Term* t, bool negated) {
    if (test(clause_done_, t)) {
        return;
    }
    // Marked once emitted: a clause cut short by an exception of the sink
    // is emitted again by the next call.
    const Term* x = negated ? t->get_child(0) : t;
    // An equivalence at the top becomes two clauses without a label: a iff b gives (not a or b)
    // and (not b or a), its negation gives (a or b) and (not b or not a).
    if (x->get_symbol() == mgr_->get_iff_symbol()) {
        const Term* a = x->get_child(0);
        const Term* b = x->get_child(1);
        if (!negated) {
            add_clause({{a, true}, {b, false}});
            add_clause({{b, true}, {a, false}});
        } else {
            add_clause({{a, false}, {b, false}});
            add_clause({{b, true}, {a, true}});
        }
        mark(clause_done_, clause_trail_, t);
        return;
    }
    sink_->begin_clause(false);
    work_.clear();
    polarities_.clear();
    work_.push_back(x);
    // polarities_ runs in step with work_: each entry tells whether the term at the same position
    // stands under an odd number of negations.
    polarities_.push_back(negated);
    while (!work_.empty()) {
        const Term* u = work_.back();
        const bool neg = polarities_.back();
        work_.pop_back();
        polarities_.pop_back();
        const Symbol* s = u->get_symbol();
        // By De Morgan a negated conjunction is a disjunction, so both cases continue the same
        // clause. For not(and(a, not(b))) the literals are not a and b.
        if ((s == mgr_->get_or_symbol() && !neg) || (s == mgr_->get_and_symbol() && neg)) {
            work_.push_back(u->get_child(0));
            polarities_.push_back(neg);
            work_.push_back(u->get_child(1));
            polarities_.push_back(neg);
        } else if (s == mgr_->get_not_symbol()) {
            work_.push_back(u->get_child(0));
            polarities_.push_back(!neg);
        } else {
            sink_->add_literal(u, neg);
        }
    }
    sink_->end_clause();
    mark(clause_done_, clause_trail_, t);
}

template <class Sink>
auto TseitinCNFGenerator<Sink>::make_cnf(const Term* t)
    -> decltype(std::declval<Sink&>().end_clause()) {
    pending_.clear();
    pending_.push_back(t);
    while (!pending_.empty()) {
        const Term* u = pending_.back();
        // A term can be pending more than once, for instance as a leaf of two parents; the later
        // copies are dropped here.
        if (test(defined_, u)) {
            pending_.pop_back();
            continue;
        }
        const Symbol* s = u->get_symbol();
        if (s == mgr_->get_true_symbol() || s == mgr_->get_false_symbol()) {
            throw error("The CNF conversion does not support `true' and `false'");
        }
        if (is_boolean_atom(mgr_, u)) {
            mark(defined_, defined_trail_, u);
            pending_.pop_back();
            continue;
        }
        // Tells below whether u still had undefined parts. If the stack has grown, u stays where
        // it is and is looked at again after them.
        const std::size_t before = pending_.size();
        const bool chain = s == mgr_->get_and_symbol() || s == mgr_->get_or_symbol();
        if (chain && !is_shared(u)) {
            work_.clear();
            work_.push_back(u);
            while (!work_.empty()) {
                const Term* w = work_.back();
                work_.pop_back();
                if (test(defined_, w)) {
                    continue;
                }
                // Steps over unshared nodes of the same operator, so and(and(a, b), c) waits for
                // a, b and c but not for the inner conjunction.
                if (w->get_symbol() == s && (w == u || !is_shared(w))) {
                    work_.push_back(w->get_child(0));
                    work_.push_back(w->get_child(1));
                } else {
                    pending_.push_back(w);
                }
            }
        } else if (is_connective(s)) {
            for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
                if (!test(defined_, u->get_child(i))) {
                    pending_.push_back(u->get_child(i));
                }
            }
        }
        if (pending_.size() != before) {
            continue;
        }
        // Everything u depends on is defined now. A negation gets no clauses and no label: it is
        // merely marked, and the sink receives it as the term of a literal.
        pending_.pop_back();
        if (s == mgr_->get_and_symbol()) {
            handle_and(u);
        } else if (s == mgr_->get_or_symbol()) {
            handle_or(u);
        } else if (s == mgr_->get_iff_symbol()) {
            handle_iff(u);
        } else if (s != mgr_->get_not_symbol()) {
            throw error("Unexpected symbol: ") << s->get_name();
        }
        // Marked only after its clauses are out, and before the termination test, so that a test
        // that throws leaves u properly finished.
        mark(defined_, defined_trail_, u);
        if (termination_test_) {
            (*termination_test_)();
        }
    }
    // Asserts t itself. If t was defined by an earlier call, this is the only clause added.
    sink_->begin_clause(false);
    sink_->add_literal(t, false);
    return sink_->end_clause();
}

template <class Sink>
void TseitinCNFGenerator<Sink>::handle_and_or(const Term* t, const Symbol* op, bool swapped) {
    sink_->create_label(t);
    leaves_.clear();
    work_.clear();
    work_.push_back(t);
    while (!work_.empty()) {
        const Term* u = work_.back();
        work_.pop_back();
        // A node already defined has its own label and is used as a leaf. The test also covers the
        // case where make_cnf defined the children of a shared t separately, so that they are not
        // expanded a second time.
        if (u->get_symbol() == op && !test(defined_, u) && (u == t || !is_shared(u))) {
            work_.push_back(u->get_child(0));
            work_.push_back(u->get_child(1));
        } else {
            leaves_.push_back(u);
        }
    }
    // One direction of the definition, in two-literal clauses. For t = and(a, b) they are (not t
    // or a) and (not t or b); for an or they are (t or not a) and (t or not b).
    for (const Term* c : leaves_) {
        add_clause({{t, !swapped}, {c, swapped}});
    }
    // The other direction in a single clause: (t or not a or not b) for an and, (not t or a or b)
    // for an or.
    sink_->begin_clause(false);
    sink_->add_literal(t, swapped);
    for (const Term* c : leaves_) {
        sink_->add_literal(c, !swapped);
    }
    sink_->end_clause();
}

template <class Sink> void TseitinCNFGenerator<Sink>::handle_iff(const Term* t) {
    sink_->create_label(t);
    const Term* a = t->get_child(0);
    const Term* b = t->get_child(1);
    // The first two clauses make a and b equal when t holds; the last two make them differ when it
    // does not.
    add_clause({{t, true}, {a, true}, {b, false}});
    add_clause({{t, true}, {a, false}, {b, true}});
    add_clause({{t, false}, {a, true}, {b, true}});
    add_clause({{t, false}, {a, false}, {b, false}});
}

// The three trails get their markers together, which keeps their levels aligned for the pop.
template <class Sink> void TseitinCNFGenerator<Sink>::push_backtrack_point() {
    defined_trail_.push_back(nullptr);
    clause_trail_.push_back(nullptr);
    formula_trail_.push_back(nullptr);
}

template <class Sink> void TseitinCNFGenerator<Sink>::pop_backtrack_point() {
    auto unwind = [](std::vector<const Term*>& trail, auto&& undo) {
        std::size_t k = trail.size();
        while (k > 0 && trail[k - 1] != nullptr) {
            --k;
        }
        // Without an open backtrack point the trail is empty and the pop has no effect.
        if (k == 0) {
            return;
        }
        for (std::size_t i = trail.size(); i > k; --i) {
            undo(trail[i - 1]);
        }
        // Drops the marker as well, leaving the entries of the enclosing level on top.
        trail.resize(k - 1);
    };
    unwind(defined_trail_, [this](const Term* t) { defined_[t->get_id()] = false; });
    unwind(clause_trail_, [this](const Term* t) { clause_done_[t->get_id()] = false; });
    // The last argument false reverses the counting done in operator(), so is_shared again
    // reflects only the formulas that remain.
    unwind(formula_trail_, [this](const Term* f) { cnf_helper_.find_parents(f, parents_, false); });
}

} // namespace zent

#endif
