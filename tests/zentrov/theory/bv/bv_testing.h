// Helpers of the bit-blasting tests: clause sinks that record what they
// receive, a unit-propagation oracle over recorded clauses, an engine fixture
// and the SMT-LIB semantics of the bit-vector operators on host integers and
// on big numbers.
#ifndef TESTS_ZENTROV_THEORY_BV_BV_TESTING_H
#define TESTS_ZENTROV_THEORY_BV_BV_TESTING_H

#include "zentrov/clause/lit.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/aigwordclausifier.h"
#include "zentrov/theory/bv/clausesink.h"
#include "zentrov/theory/bv/eagerclausesink.h"
#include "zentrov/theory/bv/wordclausifier.h"
#include "zentrov/utils/bvnumber.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/ieeefloat.h"
#include "zentrov/utils/qnumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace bvtesting {

using zent::Term;
using zent::TermManager;
using zent::bv::BvLit;
using zent::bv::BvLitList;
using zent::bv::l_false;
using zent::bv::l_true;
using zent::bv::l_undef;

// Clauses in one flat array, as the sinks record them.
class ClauseStore {
public:
    // Clause i occupies lits_[start_[i]] up to, not including, lits_[start_[i + 1]]. Adding {2,
    // -3} and then {4} gives the literals 2, -3, 4 and the starts 0, 2, 3. An empty clause adds no
    // literal but still a start, so it is counted.
    void add(const BvLitList& clause) {
        lits_.insert(lits_.end(), clause.begin(), clause.end());
        start_.push_back(static_cast<std::uint32_t>(lits_.size()));
    }
    // start_ holds one entry more than there are clauses, so the subtraction cannot wrap, even on
    // a fresh store.
    std::size_t size() const { return start_.size() - 1; }
    bool empty() const { return size() == 0; }
    // Builds a new list on each call; i must be below size(), since start_[i + 1] is read
    // unchecked.
    BvLitList operator[](std::size_t i) const {
        return BvLitList(lits_.begin() + start_[i], lits_.begin() + start_[i + 1]);
    }
    // Points into the shared array without a copy. A later add may reallocate that array, so the
    // pointer must not be kept across one.
    const BvLit* begin_of(std::size_t i) const { return lits_.data() + start_[i]; }
    const BvLit* end_of(std::size_t i) const { return lits_.data() + start_[i + 1]; }
    const BvLitList& literals() const { return lits_; }
    const std::vector<std::uint32_t>& starts() const { return start_; }

private:
    BvLitList lits_;
    // The leading 0 is the start of the first clause; size() and the i + 1 lookups rely on it.
    std::vector<std::uint32_t> start_{0};
};

// A sink of its own atoms (from 2 up) that keeps every clause. Proxies are
// off unless asked for; a proxy is a fresh atom per term.
class RecordingSink : public zent::bv::ClauseSink {
public:
    BvLit new_atom() override { return next_atom++; }
    // With proxies off, *out is left untouched and false is returned. With them on, the first
    // request for a term takes a new atom and later requests for the same pointer return that atom
    // again.
    bool get_proxy(const Term* t, BvLit* out) override {
        if (!proxies) {
            return false;
        }
        auto found = proxy_of.find(t);
        if (found == proxy_of.end()) {
            // The atom is drawn only after the lookup failed, so repeated requests leave no gaps
            // in the numbering.
            found = proxy_of.insert({t, new_atom()}).first;
        }
        *out = found->second;
        return true;
    }
    // The clause under construction is in current_clause. It has to be emptied here, or its
    // literals would also end up in the next clause.
    void add_clause() override {
        clauses.add(current_clause);
        current_clause.clear();
    }
    int num_atoms() const { return next_atom - 2; }

    // Literals are signed, so an atom needs a nonzero number, and 1 is taken by the constant:
    // l_true and l_false are its two signs.
    BvLit next_atom = 2;
    bool proxies = false;
    std::map<const Term*, BvLit> proxy_of;
    ClauseStore clauses;
};

// The sink into an engine, keeping a copy of every clause it is given.
class RecordingEagerSink : public zent::bv::eager::EagerClauseSink {
public:
    using EagerClauseSink::EagerClauseSink;
    void add_clause() override {
        // Recorded before the base class runs, so the copy does not depend on what that call
        // leaves in current_clause.
        clauses.add(current_clause);
        EagerClauseSink::add_clause();
    }
    ClauseStore clauses;
};

// An engine that keeps the literal vectors it is given.
class CapturingEngine : public zent::DpllSolver {
public:
    using DpllSolver::DpllSolver;
    zent::dpll::Clause* add_clause_inplace(std::vector<zent::dpll::Lit>& lits, bool theory,
                                           bool tell_ghost) override {
        // lits is a mutable reference that the engine may reorder or shorten, so the copy is taken
        // before the call is passed on.
        added.push_back(lits);
        // Pushed in step with added: flags[i] holds the theory and tell_ghost arguments of
        // added[i].
        flags.push_back({theory, tell_ghost});
        return DpllSolver::add_clause_inplace(lits, theory, tell_ghost);
    }
    std::vector<std::vector<zent::dpll::Lit>> added;
    std::vector<std::pair<bool, bool>> flags;
};

// The tests are built unoptimised; the oracle below carries most of their
// work, so it is compiled with optimisation.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O2")
#endif

// Unit propagation over clauses of bit literals, atom 1 being true. For the
// circuits of the clausifier, whose every output is a function of its
// inputs, propagation from the inputs decides every atom; so a literal that
// propagation makes true is forced by the clauses, and an assignment that
// leaves no clause false is the one model.
class Propagator {
public:
    // The clauses are kept in flat arrays: the tests run unoptimised.
    explicit Propagator(const ClauseStore& clauses)
        : lits_(clauses.literals()), start_(clauses.starts()) {
        // Starting at 1 gives the constant's atom a slot even when there are no clauses.
        int top = 1;
        for (BvLit b : lits_) {
            top = std::max(top, b < 0 ? -b : b);
        }
        values_.assign(static_cast<std::size_t>(top) + 1, 0);
        // Two lists for each atom, one per sign, and a final entry that closes the last list. Each
        // literal is counted one slot to the right, so that the running sums below turn counts
        // into start offsets: -3 has index 7, is counted in slot 8, and its clauses end up between
        // occurrence_start_[7] and occurrence_start_[8].
        occurrence_start_.assign(2 * values_.size() + 1, 0);
        for (BvLit b : lits_) {
            ++occurrence_start_[index(b) + 1];
        }
        for (std::size_t k = 1; k < occurrence_start_.size(); ++k) {
            occurrence_start_[k] += occurrence_start_[k - 1];
        }
        occurrence_list_.resize(lits_.size());
        // A separate write cursor for each literal, so that filling the lists does not disturb the
        // offsets themselves.
        std::vector<std::uint32_t> fill(occurrence_start_.begin(), occurrence_start_.end() - 1);
        const std::size_t n = clauses.size();
        for (std::uint32_t i = 0; i < n; ++i) {
            int atoms = 0;
            for (std::uint32_t j = start_[i]; j < start_[i + 1]; ++j) {
                const BvLit b = lits_[j];
                occurrence_list_[fill[index(b)]++] = i;
                // Constants are not counted, as their value is fixed from the start: {2, l_false}
                // counts one atom and is short. An empty clause counts none, is short too, and
                // makes each run report a conflict.
                atoms += b != l_true && b != l_false;
            }
            // Only these can propagate before an atom is assigned.
            if (atoms < 2) {
                short_clauses_.push_back(i);
            }
        }
    }

    // Propagates from the assumed literals; false on a conflict.
    bool run(const BvLitList& assumed) {
        // The tables are sized by the clauses alone, so they may have to grow for the assumptions.
        // This has to come before the raw pointers are taken, since resizing can move the arrays.
        for (BvLit b : assumed) {
            // An input that no clause mentions.
            const std::size_t a = static_cast<std::size_t>(std::abs(b));
            if (a >= values_.size()) {
                values_.resize(a + 1, 0);
                // The added offsets repeat the last one, which makes the occurrence lists of the
                // new atoms empty.
                occurrence_start_.resize(2 * (a + 1) + 1, occurrence_start_.back());
            }
        }
        // A run keeps nothing of the previous one, so the same object can be run on many
        // assignments.
        std::fill(values_.begin(), values_.end(), 0);
        // assign queues a literal only when its atom was undecided, so an atom enters at most once
        // and one slot per atom is enough.
        queue_.resize(values_.size());
        // Raw arrays from here on: std::vector's accessors stay unoptimised.
        values_ptr_ = values_.data();
        queue_ptr_ = queue_.data();
        lits_ptr_ = lits_.data();
        start_ptr_ = start_.data();
        queue_size_ = 0;
        // The constant goes first. Assuming l_false afterwards is then a conflict, and its queue
        // entry wakes the clauses that contain l_false.
        if (!assign(l_true)) {
            return false;
        }
        // Contradictory assumptions end here: with {2, -2} the second assign finds its literal
        // already false.
        for (BvLit b : assumed) {
            if (!assign(b)) {
                return false;
            }
        }
        // The queue wakes a clause only when one of its literals becomes false. A clause such as
        // {2} would not be woken by that before 2 is needed, so the short ones are examined once
        // up front.
        const std::uint32_t* shorts = short_clauses_.data();
        for (std::size_t i = 0, n = short_clauses_.size(); i < n; ++i) {
            if (!examine(shorts[i])) {
                return false;
            }
        }
        const std::uint32_t* occ = occurrence_list_.data();
        const std::uint32_t* occ_start = occurrence_start_.data();
        // queue_size_ grows while the loop runs, because examine may assign further literals; the
        // loop ends when the queue has been read to its end.
        for (std::size_t head = 0; head < queue_size_; ++head) {
            const BvLit lit = queue_ptr_[head];
            // This is the index of the negation of lit, the signs being swapped against index():
            // for lit 3 it is 7, the slot of -3. Clauses that contain lit itself have just become
            // satisfied and need no visit.
            const std::size_t k =
                2 * static_cast<std::size_t>(lit < 0 ? -lit : lit) + (lit < 0 ? 0 : 1);
            for (std::uint32_t j = occ_start[k], end = occ_start[k + 1]; j < end; ++j) {
                if (!examine(occ[j])) {
                    return false;
                }
            }
        }
        // True means that no conflict was met, not that each atom is decided; all_satisfied()
        // tells whether a full model of the clauses was reached.
        return true;
    }

    // 1 true, -1 false, 0 undecided; literals beyond the clauses are open.
    int value(BvLit b) const {
        // Reads the state left by the last run. After a run that returned false, that state is
        // whatever was assigned before the conflict.
        const std::size_t a = static_cast<std::size_t>(b < 0 ? -b : b);
        if (a >= values_.size()) {
            return b == l_true ? 1 : (b == l_false ? -1 : 0);
        }
        const int v = values_.data()[a];
        return b < 0 ? -v : v;
    }
    // Meant to follow a run. An undecided literal does not satisfy a clause, so a clause left open
    // gives false just as a violated one does.
    bool all_satisfied() const {
        for (std::size_t i = 0; i + 1 < start_.size(); ++i) {
            bool sat = false;
            for (std::uint32_t j = start_[i]; j < start_[i + 1]; ++j) {
                sat = sat || value(lits_[j]) == 1;
            }
            if (!sat) {
                return false;
            }
        }
        return true;
    }

private:
    // The slot of a literal in the occurrence table: 3 goes to 6 and -3 to 7, so a literal and its
    // negation are neighbours.
    static std::size_t index(BvLit b) {
        return 2 * static_cast<std::size_t>(b < 0 ? -b : b) + (b < 0 ? 1 : 0);
    }
    // Makes b true. Returns false when b is already false, and does nothing when it is already
    // true, which keeps each atom from being queued twice.
    bool assign(BvLit b) {
        const std::size_t atom = static_cast<std::size_t>(b < 0 ? -b : b);
        const int v = b < 0 ? -values_ptr_[atom] : values_ptr_[atom];
        if (v == -1) {
            return false;
        }
        if (v == 0) {
            // The value is stored for the atom, not the literal: assigning -5 writes -1 into slot
            // 5.
            values_ptr_[atom] = static_cast<signed char>(b < 0 ? -1 : 1);
            queue_ptr_[queue_size_++] = b;
        }
        return true;
    }
    // Returns true at the first true literal. Otherwise it counts the undecided ones: none means
    // the clause is violated, exactly one is forced true, and two or more leave the clause for a
    // later visit.
    bool examine(std::uint32_t i) {
        const BvLit* b = lits_ptr_ + start_ptr_[i];
        const BvLit* end = lits_ptr_ + start_ptr_[i + 1];
        BvLit open = l_undef;
        int open_count = 0;
        for (; b != end; ++b) {
            const BvLit lit = *b;
            const int v = lit < 0 ? -values_ptr_[-lit] : values_ptr_[lit];
            if (v == 1) {
                return true;
            }
            // A literal repeated in a row counts once, so {5, 5} forces 5 like a unit clause. An
            // inexact count above one does no harm, as it is only compared with 1.
            if (v == 0 && lit != open) {
                open = lit;
                ++open_count;
            }
        }
        if (open_count == 0) {
            return false;
        }
        // This assign cannot fail, as open was found undecided just above.
        return open_count > 1 || assign(open);
    }

    // Own copies of the store's arrays: clauses added to the store after construction are not seen
    // here.
    BvLitList lits_;
    std::vector<std::uint32_t> start_;
    std::vector<std::uint32_t> occurrence_list_;
    std::vector<std::uint32_t> occurrence_start_;
    std::vector<std::uint32_t> short_clauses_;
    // One entry for each atom: 1 true, -1 false, 0 undecided.
    std::vector<signed char> values_;
    // Assigned literals in the order of assignment; entries from queue_size_ on are meaningless.
    BvLitList queue_;
    signed char* values_ptr_ = nullptr;
    BvLit* queue_ptr_ = nullptr;
    const BvLit* lits_ptr_ = nullptr;
    const std::uint32_t* start_ptr_ = nullptr;
    std::size_t queue_size_ = 0;
};

// Unit propagation of 64 assignments at once, one per bit (lane) of a word:
// each atom holds the lanes where it is true and those where it is false.
// Every lane is an independent propagation over the same clauses, so what
// it derives is forced by the clauses under that lane's inputs; a lane where
// every clause ends with a true literal has found a model.
//
// The inner loops run without the sanitizers' checks, which would multiply
// their cost; they index only arrays sized in the constructor.
#if defined(__GNUC__)
#define LANE_HOT __attribute__((no_sanitize("address", "undefined")))
// always_inline holds without optimisation as well, so the small helpers cost no call inside
// examine.
#define LANE_INLINE __attribute__((no_sanitize("address", "undefined"), always_inline)) inline
#else
#define LANE_HOT
#define LANE_INLINE inline
#endif
class LanePropagator {
public:
    explicit LanePropagator(const ClauseStore& clauses)
        : lits_(clauses.literals()), start_(clauses.starts()) {
        std::size_t longest = 0;
        clauses_ = start_.size() - 1;
        for (std::size_t i = 0; i < clauses_; ++i) {
            // The longest clause sets the size of the scratch array that examine uses for each
            // clause.
            longest = std::max<std::size_t>(longest, start_[i + 1] - start_[i]);
        }
        for (BvLit b : lits_) {
            // atoms_ is the highest atom plus one, and at least 2 from its initialiser, so slot 1
            // exists for the constant even without clauses.
            atoms_ = std::max<std::size_t>(atoms_, static_cast<std::size_t>(b < 0 ? -b : b) + 1);
        }
        suffix_.assign(longest + 1, 0);
        true_.assign(atoms_, 0);
        false_.assign(atoms_, 0);
        dirty_.assign(clauses_, 0);
        // The order matters: index_clauses takes the raw pointers of the arrays sized above, and
        // clear writes through those pointers.
        index_clauses();
        clear();
    }

    // Forgets every lane's assignment.
    void clear() {
        // Drops the conflicts too, so one propagator serves many batches of 64 assignments.
        // Clauses need not be marked here, as run marks them all.
        for (std::size_t a = 0; a < atoms_; ++a) {
            true_ptr_[a] = false_ptr_[a] = 0;
        }
        // Atom 1 is true in all 64 lanes, so a clause with l_true is satisfied everywhere and
        // l_false never satisfies one.
        true_ptr_[1] = ~std::uint64_t(0);
        conflicts_ = 0;
    }
    // Gives the bits the value values[j] in lane j, for the lanes of
    // `lanes`. Bits that no clause mentions are left alone.
    void assume_word(const BvLitList& bits, const std::vector<std::uint64_t>& values,
                     std::uint64_t lanes) {
        // Transposes the values: bit i of values[j] becomes bit j of ones. For the values 1, 2, 3
        // in lanes 0 to 2, bit 0 gives ones = 101 and bit 1 gives 110 in binary. A lane named in
        // `lanes` but beyond the end of values gets the value 0.
        for (std::size_t i = 0; i < bits.size(); ++i) {
            std::uint64_t ones = 0;
            for (std::size_t j = 0; j < values.size() && j < 64; ++j) {
                ones |= ((values[j] >> i) & 1) << j;
            }
            // set indexes its arrays without a check, so atoms outside them must be stopped here.
            // A constant bit passes the test, and a lane whose value disagrees with it becomes a
            // conflict.
            if (static_cast<std::size_t>(std::abs(bits[i])) < atoms_) {
                set(bits[i], ones & lanes);
                set(-bits[i], ~ones & lanes);
            }
        }
    }
    // Propagates to the fixpoint; the lanes with a conflict. The clauses are
    // examined in their order, each once and then again whenever one of its
    // literals becomes false in more lanes: the clausifier writes a gate's
    // clauses after those of its inputs, so few rounds remain.
    LANE_HOT std::uint64_t run() {
        // Each clause is examined at least once, since one with a single literal forces it without
        // any assumption.
        for (std::size_t c = 0; c < clauses_; ++c) {
            dirty_ptr_[c] = 1;
        }
        for (bool again = true; again;) {
            // position_ is a member because set compares the clauses it marks with the place this
            // sweep has reached.
            for (position_ = 0; position_ < clauses_; ++position_) {
                if (dirty_ptr_[position_]) {
                    // Cleared before examine, so that a mark made during the examination is kept.
                    dirty_ptr_[position_] = 0;
                    examine(static_cast<std::uint32_t>(position_));
                }
            }
            // A new sweep is needed only if a clause at or before the current one was marked. If
            // clause 10 marks 4 and 12, then 12 is still reached in this sweep and 4 waits for the
            // next. The sweeps end because lanes are only added to the true and false sets, never
            // removed.
            again = behind_;
            behind_ = false;
        }
        return conflicts_;
    }
    // The lanes where some clause has no true literal.
    std::uint64_t unsatisfied() const {
        // Covers lanes with a conflict as well as lanes where propagation left a clause open. A
        // lane whose bit is clear both here and in the result of run has a model of the clauses.
        std::uint64_t out = 0;
        for (std::size_t c = 0; c < clauses_; ++c) {
            std::uint64_t sat = 0;
            for (std::uint32_t j = start_ptr_[c]; j < start_ptr_[c + 1]; ++j) {
                sat |= is_true(lits_ptr_[j]);
            }
            out |= ~sat;
        }
        return out;
    }
    // The value of the bits in a lane; -1 when a bit stays open.
    std::int64_t value(const BvLitList& bits, unsigned lane) const {
        std::int64_t v = 0;
        for (std::size_t i = 0; i < bits.size(); ++i) {
            if (static_cast<std::size_t>(std::abs(bits[i])) >= atoms_) {
                return -1;
            }
            const std::uint64_t t = (is_true(bits[i]) >> lane) & 1;
            const std::uint64_t f = (is_false(bits[i]) >> lane) & 1;
            // Both clear means the bit is open, both set means the lane had a conflict on it;
            // neither has a value to report.
            if (t == f) {
                return -1;
            }
            // bits[0] is the least significant bit. The list should stay below 64 bits, so that a
            // value cannot be mistaken for the -1 of an open bit.
            v |= static_cast<std::int64_t>(t) << i;
        }
        return v;
    }

private:
    static std::size_t index(BvLit b) {
        return 2 * static_cast<std::size_t>(b < 0 ? -b : b) + (b < 0 ? 1 : 0);
    }
    // The clauses of each literal.
    void index_clauses() {
        // The same counting layout as in Propagator: counts shifted by one slot, running sums,
        // then a cursor for each literal.
        occurrence_start_.assign(2 * atoms_ + 1, 0);
        for (BvLit b : lits_) {
            ++occurrence_start_[index(b) + 1];
        }
        for (std::size_t a = 1; a < occurrence_start_.size(); ++a) {
            occurrence_start_[a] += occurrence_start_[a - 1];
        }
        occurrences_.resize(lits_.size());
        std::vector<std::uint32_t> fill(occurrence_start_.begin(), occurrence_start_.end() - 1);
        for (std::uint32_t c = 0; c < clauses_; ++c) {
            for (std::uint32_t j = start_[c]; j < start_[c + 1]; ++j) {
                // Clauses are visited in ascending order, so each literal's list is ascending too.
                occurrences_[fill[index(lits_[j])]++] = c;
            }
        }
        // Raw arrays from here on: std::vector's accessors stay unoptimised.
        lits_ptr_ = lits_.data();
        start_ptr_ = start_.data();
        suffix_ptr_ = suffix_.data();
        occurrence_start_ptr_ = occurrence_start_.data();
        occurrences_ptr_ = occurrences_.data();
        dirty_ptr_ = dirty_.data();
        true_ptr_ = true_.data();
        false_ptr_ = false_.data();
    }
    LANE_INLINE std::uint64_t is_true(BvLit b) const {
        // A negative literal is true exactly where its atom is false, so negation just picks the
        // other array.
        return b < 0 ? false_ptr_[-b] : true_ptr_[b];
    }
    LANE_INLINE std::uint64_t is_false(BvLit b) const {
        return b < 0 ? true_ptr_[-b] : false_ptr_[b];
    }
    // Makes b true in the lanes (those already conflicting left out); where
    // it was false they conflict. The clauses where -b occurs are marked.
    LANE_INLINE void set(BvLit b, std::uint64_t lanes) {
        const std::size_t a = static_cast<std::size_t>(b < 0 ? -b : b);
        // Keeps the lanes where this is news. Returning when none remain is what brings the
        // propagation to an end, since a repeated assignment marks no clause.
        lanes &= ~conflicts_ & ~is_true(b);
        if (lanes == 0) {
            return;
        }
        // A lane where b was already false now holds both values for the atom. Its conflict bit
        // takes it out of later steps, so the contradictory pair is not propagated further.
        conflicts_ |= is_false(b) & lanes;
        (b < 0 ? false_ptr_ : true_ptr_)[a] |= lanes;
        // The slot of -b: its clauses have just lost a literal in some lane and may have become
        // unit or false.
        const std::size_t k = 2 * a + (b < 0 ? 0 : 1);
        for (std::uint32_t j = occurrence_start_ptr_[k]; j < occurrence_start_ptr_[k + 1]; ++j) {
            const std::uint32_t c = occurrences_ptr_[j];
            dirty_ptr_[c] = 1;
            // Clauses after position_ are still ahead in the sweep of run; one at or before it can
            // be reached only by another sweep.
            behind_ = behind_ || c <= position_;
        }
    }
    // Finds the unit literals of all lanes in two passes over the clause. suffix[j] holds the
    // lanes where the literals from j on are all false, and prefix those where the ones before j
    // are. For {2, 3, 4} with 2 and 4 false in a lane, that lane is in prefix and in suffix[2]
    // when j is 1, so 3 is forced there.
    LANE_HOT void examine(std::uint32_t c) {
        const BvLit* b = lits_ptr_ + start_ptr_[c];
        const std::size_t k = start_ptr_[c + 1] - start_ptr_[c];
        std::uint64_t* suffix = suffix_ptr_;
        std::uint64_t sat = 0;
        // The empty suffix is false in each lane by convention, which lets the last literal be
        // treated like the others.
        suffix[k] = ~std::uint64_t(0);
        for (std::size_t j = k; j-- > 0;) {
            sat |= is_true(b[j]);
            suffix[j] = suffix[j + 1] & is_false(b[j]);
        }
        // Satisfied lanes have nothing to propagate, and conflicting ones are given up.
        const std::uint64_t open = ~sat & ~conflicts_;
        if (open == 0) {
            return;
        }
        // suffix[0] marks the lanes where the whole clause is false. For an empty clause it keeps
        // its initial ones, so each lane that is still open conflicts.
        conflicts_ |= suffix[0] & open;
        std::uint64_t prefix = ~std::uint64_t(0);
        for (std::size_t j = 0; j < k; ++j) {
            // Lanes where every other literal is false and this one open.
            const std::uint64_t unit = prefix & suffix[j + 1] & open & ~suffix[0];
            // Lanes in suffix[0] were masked out because there each literal would look like the
            // last one left.
            if (unit != 0) {
                set(b[j], unit);
            }
            prefix &= is_false(b[j]);
        }
    }

    BvLitList lits_;
    std::vector<std::uint32_t> start_;
    // Scratch space of examine, one entry longer than the longest clause; nothing in it outlives a
    // call.
    std::vector<std::uint64_t> suffix_;
    std::vector<std::uint32_t> occurrence_start_;
    std::vector<std::uint32_t> occurrences_;
    std::vector<char> dirty_;
    // Bit j of true_[a] says that atom a is true in lane j, and false_[a] does the same for false.
    // Neither bit set means open, both set means a conflict.
    std::vector<std::uint64_t> true_;
    std::vector<std::uint64_t> false_;
    const BvLit* lits_ptr_ = nullptr;
    const std::uint32_t* start_ptr_ = nullptr;
    std::uint64_t* suffix_ptr_ = nullptr;
    const std::uint32_t* occurrence_start_ptr_ = nullptr;
    const std::uint32_t* occurrences_ptr_ = nullptr;
    char* dirty_ptr_ = nullptr;
    std::uint64_t* true_ptr_ = nullptr;
    std::uint64_t* false_ptr_ = nullptr;
    std::size_t clauses_ = 0;
    std::size_t atoms_ = 2;
    std::size_t position_ = 0;
    // Set when a clause was marked that the current sweep has already passed; run reads and resets
    // it after each sweep.
    bool behind_ = false;
    std::uint64_t conflicts_ = 0;
};
#undef LANE_HOT
#undef LANE_INLINE

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

// The unsigned value that propagation gives the bits; -1 when a bit stays
// open.
inline std::int64_t propagated_value(const Propagator& p, const BvLitList& bits) {
    // bits[0] is the least significant: truth values 1, -1, 1 give 5. Words need to be narrower
    // than 64 bits to keep the result apart from the -1 of an open bit.
    std::int64_t v = 0;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        const int b = p.value(bits[i]);
        if (b == 0) {
            return -1;
        }
        if (b == 1) {
            v |= std::int64_t(1) << i;
        }
    }
    return v;
}

// The same for words of any width.
inline bool propagated_number(const Propagator& p, const BvLitList& bits, zent::QNumber& out) {
    // Cleared first, as the loop only sets bits. When false is returned, out holds just the bits
    // read before the open one.
    out = zent::QNumber(0L);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        const int b = p.value(bits[i]);
        if (b == 0) {
            return false;
        }
        if (b == 1) {
            zent::BVNumber::set_bit(out, i, true);
        }
    }
    return true;
}

// The literals that give the bits the value's bits.
inline void assume_value(BvLitList& out, const BvLitList& bits, std::uint64_t value) {
    // Appends to out, so the assumptions of several words can be gathered in one list: the value 5
    // on {2, 3, 4} adds 2, -3, 4.
    for (std::size_t i = 0; i < bits.size(); ++i) {
        // Bits from 64 up are assumed zero. The width test comes first because shifting a 64-bit
        // value by 64 or more is undefined.
        const bool one = i < 64 && ((value >> i) & 1) != 0;
        out.push_back(one ? bits[i] : -bits[i]);
    }
}

inline void assume_number(BvLitList& out, const BvLitList& bits, const zent::QNumber& value) {
    for (std::size_t i = 0; i < bits.size(); ++i) {
        out.push_back(zent::BVNumber::test_bit(value, i) ? bits[i] : -bits[i]);
    }
}

// A fresh engine with an eager sink and a direct clausifier over a term
// manager of the caller's.
struct EngineFixture {
    // Members are initialised in the order of their declaration: the engine takes the address of
    // config.dpll and the sink takes the engine, so config, dpll and sink must stay declared in
    // that order.
    explicit EngineFixture(TermManager& tm)
        : term_manager(&tm), dpll(new zent::DpllSolver(&config.dpll, &tm)),
          sink(new RecordingEagerSink(dpll.get())), clausifier(new zent::bv::WordClausifier(&tm)) {}

    static zent::dpll::Lit engine_lit(BvLit b) {
        // Engine atoms start at 0 where bit atoms start at 2: -5 becomes the negated engine atom
        // 3. The constants have no engine atom, and passing one here would ask for atom -1.
        return zent::dpll::make_lit(std::abs(b) - 2, b < 0);
    }
    // Solves under the assumed bit literals (constants are left out).
    bool solve(const BvLitList& assumed) {
        std::vector<zent::dpll::Lit> lits;
        for (BvLit b : assumed) {
            if (b != l_true && b != l_false) {
                lits.push_back(engine_lit(b));
            }
        }
        return dpll->solve(lits);
    }
    // The truth of a bit in the stored model.
    bool model_bit(BvLit b) const {
        if (b == l_true || b == l_false) {
            return b == l_true;
        }
        // The model stores values of atoms, so the sign is applied with the exclusive or: -4 reads
        // engine atom 2 and is true when that atom is false.
        return (sink->value(std::abs(b) - 2, true) ^ (b < 0)) == zent::l_True;
    }
    std::uint64_t model_value(const BvLitList& bits) const {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < bits.size(); ++i) {
            if (model_bit(bits[i])) {
                // bits[0] is the least significant bit; the list may have at most 64 entries.
                v |= std::uint64_t(1) << i;
            }
        }
        return v;
    }
    BvLitList bits(const Term* t) const {
        BvLitList out;
        // A failed expectation records the term in the test's output and lets the test go on with
        // whatever out contains.
        EXPECT_TRUE(clausifier->get_bits(t, out)) << t->to_str();
        return out;
    }

    // Owned by the caller, and must outlive the fixture, whose engine and clausifier were given
    // the same pointer.
    TermManager* term_manager;
    zent::Configuration config;
    std::unique_ptr<zent::DpllSolver> dpll;
    std::unique_ptr<RecordingEagerSink> sink;
    std::unique_ptr<zent::bv::WordClausifier> clausifier;
};

// ---- SMT-LIB semantics on host integers (widths up to 63) -----------------

inline std::uint64_t mask(unsigned w) {
    // mask(4) is 15 and mask(0) is 0. A width of 64 would shift by the full size of the type,
    // which is undefined.
    return (std::uint64_t(1) << w) - 1;
}
inline std::int64_t to_signed(unsigned w, std::uint64_t a) {
    // Expects a to have no bits above w, and w to be at least 1. At width 4, 13 has its top bit
    // set and becomes 13 - 16 = -3.
    return (a >> (w - 1)) & 1 ? static_cast<std::int64_t>(a) - (std::int64_t(1) << w)
                              : static_cast<std::int64_t>(a);
}
inline std::uint64_t from_signed(unsigned w, std::int64_t a) {
    // The inverse of to_signed, which also wraps results that do not fit: at width 4, -3 gives 13
    // and 8 stays 8, the pattern of -8.
    return static_cast<std::uint64_t>(a) & mask(w);
}
inline std::uint64_t host_udiv(unsigned w, std::uint64_t a, std::uint64_t b) {
    // Division by zero yields all ones, so 7 / 0 at width 4 is 15.
    return b == 0 ? mask(w) : a / b;
}
inline std::uint64_t host_urem(unsigned, std::uint64_t a, std::uint64_t b) {
    // The width has no effect; the parameter keeps the signature in line with the other host
    // functions.
    return b == 0 ? a : a % b;
}
// Truncating division of the signed values; by zero: all ones or 1, and the
// dividend.
inline std::uint64_t host_sdiv(unsigned w, std::uint64_t a, std::uint64_t b) {
    const std::int64_t x = to_signed(w, a);
    const std::int64_t y = to_signed(w, b);
    if (y == 0) {
        // A zero divisor gives 1 for a negative dividend and all ones, which is -1, for any other.
        return x < 0 ? 1 : mask(w);
    }
    // C++ division truncates towards zero: at width 4, -7 / 2 is -3, pattern 13. The smallest
    // value divided by -1 wraps in from_signed: -8 / -1 is 8, the pattern of -8.
    return from_signed(w, x / y);
}
inline std::uint64_t host_srem(unsigned w, std::uint64_t a, std::uint64_t b) {
    const std::int64_t x = to_signed(w, a);
    const std::int64_t y = to_signed(w, b);
    // The remainder takes the sign of the dividend, as in C++: at width 4, -7 by 2 leaves -1,
    // pattern 15.
    return y == 0 ? a : from_signed(w, x % y);
}
inline std::uint64_t host_shl(unsigned w, std::uint64_t a, std::uint64_t b) {
    // Amounts of w or more shift out each bit. The test also keeps the host shift below 64, where
    // it is defined.
    return b >= w ? 0 : (a << b) & mask(w);
}
inline std::uint64_t host_lshr(unsigned w, std::uint64_t a, std::uint64_t b) {
    return b >= w ? 0 : a >> b;
}
inline std::uint64_t host_ashr(unsigned w, std::uint64_t a, std::uint64_t b) {
    const std::int64_t x = to_signed(w, a);
    // Large amounts leave only copies of the sign bit. Otherwise the signed shift fills with the
    // sign: at width 4, 12 is -4, shifted by 1 it is -2, pattern 14.
    return from_signed(w, b >= w ? (x < 0 ? -1 : 0) : x >> b);
}
inline std::uint64_t host_rol(unsigned w, std::uint64_t a, unsigned long k) {
    // Reduces the amount to less than one turn. With k = 0 the right shift is by w and contributes
    // nothing, provided a has no bits above w. At width 4, rotating 9 by 1 gives 18 | 1 = 19,
    // masked to 3.
    k %= w;
    return ((a << k) | (a >> (w - k))) & mask(w);
}
inline std::uint64_t host_ror(unsigned w, std::uint64_t a, unsigned long k) {
    // A right turn by k is a left turn by w - k; the outer remainder maps w back to 0 when k is a
    // multiple of w.
    return host_rol(w, a, (w - k % w) % w);
}

// ---- The same on big numbers -------------------------------------------------

inline zent::QNumber big_mask(unsigned long w) {
    return zent::BVNumber::pow2(w) - zent::QNumber(1L);
}
inline zent::QNumber big_trim(zent::QNumber x, unsigned long w) {
    // x was taken by value, so the trimming works on a copy and the caller's number stays as it
    // was.
    zent::BVNumber::trim(x, w);
    return x;
}
// Floor quotient and remainder of non-negative integers.
inline void big_divmod(const zent::QNumber& a, const zent::QNumber& b, zent::QNumber& q,
                       zent::QNumber& r) {
    // The division is on rationals: 7 / 2 is 3.5, its floor 3 and the remainder 7 - 3 * 2 = 1. b
    // must not be zero, and q must not be the same object as a or b, since both are read again for
    // r.
    q = (a / b).floor();
    r = a - q * b;
}

inline const Term* bv_number(TermManager& tm, std::uint64_t v, unsigned w) {
    // The value passes through long, so it has to fit in one.
    return tm.make_bv_number(zent::QNumber(static_cast<long>(v)), w);
}

// Pairs a term constructor with the host function that gives its value. Both take two operands
// whatever the arity; the unary entries ignore the second. eval expects operands already trimmed
// to the width for which the table was built.
struct Op {
    std::string name;
    int arity; // 1 over x, 2 over x and y
    std::function<const Term*(TermManager&, const Term*, const Term*)> make;
    std::function<std::uint64_t(std::uint64_t, std::uint64_t)> eval;
};

// Every operator of the clausifier's table at width w, with every index,
// amount and constant that the width allows.
inline std::vector<Op> operators(unsigned w) {
    using T = const Term*;
    // The results of eval do not all have width w: comparisons give 0 or 1 and concatenation gives
    // 2w bits, so 2w has to stay within 64.
    const std::uint64_t m = mask(w);
    std::vector<Op> ops = {
        {"bvnot", 1, [](TermManager& tm, T x, T) { return tm.make_bv_not(x); },
         [m](std::uint64_t a, std::uint64_t) { return ~a & m; }},
        {"bvneg", 1, [](TermManager& tm, T x, T) { return tm.make_bv_neg(x); },
         [m](std::uint64_t a, std::uint64_t) { return (0 - a) & m; }},
        {"bvand", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_and(x, y); },
         [](std::uint64_t a, std::uint64_t b) { return a & b; }},
        {"bvor", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_or(x, y); },
         [](std::uint64_t a, std::uint64_t b) { return a | b; }},
        {"bvxor", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_xor(x, y); },
         [](std::uint64_t a, std::uint64_t b) { return a ^ b; }},
        {"bvadd", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_add(x, y); },
         [m](std::uint64_t a, std::uint64_t b) { return (a + b) & m; }},
        {"bvsub", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_sub(x, y); },
         [m](std::uint64_t a, std::uint64_t b) { return (a - b) & m; }},
        {"bvmul", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_mul(x, y); },
         [m](std::uint64_t a, std::uint64_t b) { return (a * b) & m; }},
        {"bvudiv", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_udiv(x, y); },
         [w](std::uint64_t a, std::uint64_t b) { return host_udiv(w, a, b); }},
        {"bvurem", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_urem(x, y); },
         [w](std::uint64_t a, std::uint64_t b) { return host_urem(w, a, b); }},
        {"bvsdiv", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_sdiv(x, y); },
         [w](std::uint64_t a, std::uint64_t b) { return host_sdiv(w, a, b); }},
        {"bvsrem", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_srem(x, y); },
         [w](std::uint64_t a, std::uint64_t b) { return host_srem(w, a, b); }},
        {"bvshl", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_lshl(x, y); },
         [w](std::uint64_t a, std::uint64_t b) { return host_shl(w, a, b); }},
        {"bvlshr", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_lshr(x, y); },
         [w](std::uint64_t a, std::uint64_t b) { return host_lshr(w, a, b); }},
        {"bvashr", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_ashr(x, y); },
         [w](std::uint64_t a, std::uint64_t b) { return host_ashr(w, a, b); }},
        {"=", 2, [](TermManager& tm, T x, T y) { return tm.make_equal(x, y); },
         [](std::uint64_t a, std::uint64_t b) { return std::uint64_t(a == b); }},
        {"bvcomp", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_comp(x, y); },
         [](std::uint64_t a, std::uint64_t b) { return std::uint64_t(a == b); }},
        {"bvult", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_ult(x, y); },
         [](std::uint64_t a, std::uint64_t b) { return std::uint64_t(a < b); }},
        {"bvule", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_ule(x, y); },
         [](std::uint64_t a, std::uint64_t b) { return std::uint64_t(a <= b); }},
        {"bvslt", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_slt(x, y); },
         [w](std::uint64_t a, std::uint64_t b) {
             // The patterns are compared as signed values: at width 4, 13 is below 2, because it
             // stands for -3.
             return std::uint64_t(to_signed(w, a) < to_signed(w, b));
         }},
        {"bvsle", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_sle(x, y); },
         [w](std::uint64_t a, std::uint64_t b) {
             return std::uint64_t(to_signed(w, a) <= to_signed(w, b));
         }},
        {"concat", 2, [](TermManager& tm, T x, T y) { return tm.make_bv_concat(x, y); },
         [w](std::uint64_t a, std::uint64_t b) { return (a << w) | b; }},
        {"concat-self", 1, [](TermManager& tm, T x, T) { return tm.make_bv_concat(x, x); },
         [w](std::uint64_t a, std::uint64_t) { return (a << w) | a; }},
    };
    // Each pair with lo <= hi, which makes w(w + 1)/2 entries, 10 of them at width 4.
    for (unsigned hi = 0; hi < w; ++hi) {
        for (unsigned lo = 0; lo <= hi; ++lo) {
            ops.push_back(
                {"extract " + std::to_string(hi) + " " + std::to_string(lo), 1,
                 [hi, lo](TermManager& tm, T x, T) { return tm.make_bv_extract(hi, lo, x); },
                 [hi, lo](std::uint64_t a, std::uint64_t) {
                     // Extracting bits 2 to 1 of 13 (1101) gives 6 & 3 = 2.
                     return (a >> lo) & mask(hi - lo + 1);
                 }});
        }
    }
    // n = 0 is included as the case where extension leaves the word unchanged.
    for (unsigned n = 0; n <= 2; ++n) {
        ops.push_back({"zext " + std::to_string(n), 1,
                       [n](TermManager& tm, T x, T) { return tm.make_bv_zero_extend(n, x); },
                       [](std::uint64_t a, std::uint64_t) { return a; }});
        ops.push_back({"sext " + std::to_string(n), 1,
                       [n](TermManager& tm, T x, T) { return tm.make_bv_sign_extend(n, x); },
                       [w, n](std::uint64_t a, std::uint64_t) {
                           // The sign is read at width w and the result is cut at w + n: the 2-bit
                           // value 2 is -2, and extended by 2 bits it is 14.
                           return from_signed(w + n, to_signed(w, a));
                       }});
    }
    // Rotation amounts beyond the width turn as often as the width allows.
    for (unsigned k = 0; k <= 2 * w + 1; ++k) {
        ops.push_back({"rotate_left " + std::to_string(k), 1,
                       [k](TermManager& tm, T x, T) { return tm.make_bv_rotate_left(k, x); },
                       [w, k](std::uint64_t a, std::uint64_t) { return host_rol(w, a, k); }});
        ops.push_back({"rotate_right " + std::to_string(k), 1,
                       [k](TermManager& tm, T x, T) { return tm.make_bv_rotate_right(k, x); },
                       [w, k](std::uint64_t a, std::uint64_t) { return host_ror(w, a, k); }});
    }
    // Seven entries for each of the 2^w constants, 112 at width 4, so the table is practical for
    // small widths only. The lambdas capture c by value, as they are called after the loop has
    // ended.
    for (std::uint64_t c = 0; c <= m; ++c) {
        const std::string suffix = " " + std::to_string(c);
        ops.push_back(
            {"bvmul const first" + suffix, 1,
             [c, w](TermManager& tm, T x, T) { return tm.make_bv_mul(bv_number(tm, c, w), x); },
             [c, m](std::uint64_t a, std::uint64_t) { return (c * a) & m; }});
        ops.push_back(
            {"bvmul const second" + suffix, 1,
             [c, w](TermManager& tm, T x, T) { return tm.make_bv_mul(x, bv_number(tm, c, w)); },
             [c, m](std::uint64_t a, std::uint64_t) { return (c * a) & m; }});
        ops.push_back(
            {"bvshl const" + suffix, 1,
             [c, w](TermManager& tm, T x, T) { return tm.make_bv_lshl(x, bv_number(tm, c, w)); },
             [c, w](std::uint64_t a, std::uint64_t) { return host_shl(w, a, c); }});
        ops.push_back(
            {"bvlshr const" + suffix, 1,
             [c, w](TermManager& tm, T x, T) { return tm.make_bv_lshr(x, bv_number(tm, c, w)); },
             [c, w](std::uint64_t a, std::uint64_t) { return host_lshr(w, a, c); }});
        ops.push_back(
            {"bvashr const" + suffix, 1,
             [c, w](TermManager& tm, T x, T) { return tm.make_bv_ashr(x, bv_number(tm, c, w)); },
             [c, w](std::uint64_t a, std::uint64_t) { return host_ashr(w, a, c); }});
        ops.push_back(
            {"bvudiv by const" + suffix, 1,
             [c, w](TermManager& tm, T x, T) { return tm.make_bv_udiv(x, bv_number(tm, c, w)); },
             [c, w](std::uint64_t a, std::uint64_t) { return host_udiv(w, a, c); }});
        // The constant 0 is part of the range, so this entry and the one above also cover division
        // by a constant zero.
        ops.push_back(
            {"bvsrem by const" + suffix, 1,
             [c, w](TermManager& tm, T x, T) { return tm.make_bv_srem(x, bv_number(tm, c, w)); },
             [c, w](std::uint64_t a, std::uint64_t) { return host_srem(w, a, c); }});
    }
    return ops;
}

inline const zent::IEEEFloat::rounding_mode all_modes[] = {
    zent::IEEEFloat::RNE, zent::IEEEFloat::RTZ, zent::IEEEFloat::RTP, zent::IEEEFloat::RTN};

inline const Term* mode_term(TermManager& tm, zent::IEEEFloat::rounding_mode mode) {
    // The default branch serves RTN, the last entry of all_modes, and would catch any mode not
    // named above as well.
    switch (mode) {
    case zent::IEEEFloat::RNE:
        return tm.make_fprounding_even();
    case zent::IEEEFloat::RTZ:
        return tm.make_fprounding_zero();
    case zent::IEEEFloat::RTP:
        return tm.make_fprounding_plus_inf();
    default:
        return tm.make_fprounding_minus_inf();
    }
}

// The two's-complement word of IEEEFloat's conversion; false for the
// patterns that are not finite values.
inline bool expected_conversion(std::uint64_t pattern, unsigned e, unsigned m, unsigned width,
                                zent::IEEEFloat::rounding_mode mode, std::uint64_t& out) {
    // The exponent field lies above the m fraction bits. All ones there means an infinity or a
    // NaN: with e = 5 and m = 10, the pattern 0x7C00 has exponent 31 and is rejected. out is not
    // written in that case.
    const std::uint64_t exponent = (pattern >> m) & mask(e);
    if (exponent == mask(e)) {
        return false;
    }
    zent::IEEEFloat x = zent::IEEEFloat::from_bits(zent::QNumber(static_cast<long>(pattern)),
                                                   zent::IEEEFloat::format(e, m));
    // to_integer takes only the width, so the rounding mode has to be on the value before the
    // call.
    x.rm = mode;
    zent::QNumber n = x.to_integer(width);
    // Moves negative results to their two's-complement pattern: -3 at width 8 becomes 253.
    if (sgn(n) < 0) {
        n += zent::BVNumber::pow2(width);
    }
    out = 0;
    // Copies bit by bit into a host word, so width may be at most 64.
    for (unsigned i = 0; i < width; ++i) {
        if (zent::BVNumber::test_bit(n, i)) {
            out |= std::uint64_t(1) << i;
        }
    }
    return true;
}

// A word clausifier of a bit-blast mode (0 direct, 1 AIG with Tseitin
// clauses, 2 AIG by logic synthesis) over a recording sink.
struct ModeClausifier {
    // The cast gives both branches of the conditional one pointer type. Any mode other than 0 and
    // 2 selects the AIG clausifier with its flag false.
    ModeClausifier(TermManager& tm, int mode)
        : clausifier(mode == 0 ? static_cast<zent::bv::WordClausifierInterface*>(
                                     new zent::bv::WordClausifier(&tm))
                               : new zent::bv::AigWordClausifier(&tm, mode == 2)) {}

    // Literals equal to the bits of t's circuit, built now.
    BvLitList result_bits(const Term* t) {
        // Announces the term as an interface term before make_bits builds its circuit. The clauses
        // of both steps go to the same sink, where a propagator can pick them up.
        clausifier->notify_interface_term(t, sink);
        BvLitList out;
        EXPECT_TRUE(clausifier->make_bits(t, out, sink)) << t->to_str();
        return out;
    }
    // The bits of an opaque term, encoded as inputs.
    BvLitList input_bits(const Term* x) {
        // Called for its effect only: x has to be encoded before get_bits can be asked for its
        // bits, and the returned list is dropped.
        result_bits(x);
        BvLitList out;
        EXPECT_TRUE(clausifier->get_bits(x, out)) << x->to_str();
        return out;
    }

    RecordingSink sink;
    std::unique_ptr<zent::bv::WordClausifierInterface> clausifier;
};

// A random term over the variables, with its value under an assignment.
class RandomTerms {
public:
    // vars must not be empty, since pick would be asked for one of none. The generator is shared
    // by reference, so it must outlive this object, and the terms depend on the draws made from it
    // before.
    RandomTerms(TermManager& tm, unsigned w, std::vector<const Term*> vars, std::mt19937& rng)
        : tm_(tm), w_(w), vars_(std::move(vars)), rng_(rng) {}

    // term and eval are built side by side from the same operands. eval owns copies of its
    // operands' functions, so a node stays usable after its children are gone. Its argument lists
    // the variables' values in the order of vars, each trimmed to the width.
    struct Node {
        const Term* term;
        std::function<std::uint64_t(const std::vector<std::uint64_t>&)> eval;
    };

    // Each result has width w_, which lets it be an operand of any other operator. Above depth 0 a
    // leaf is still chosen one time in five, so the trees are uneven; a leaf is a constant one
    // time in four.
    Node word(int depth) {
        const std::uint64_t m = mask(w_);
        // A local copy for the lambdas: with [=], naming w_ would capture this instead and tie the
        // node to the lifetime of the generator.
        const unsigned w = w_;
        if (depth == 0 || pick(5) == 0) {
            if (pick(4) == 0) {
                // Draws from the whole range, 0 to 7 at width 3. The sum is formed in unsigned, so
                // the width must stay below 32, where it would wrap to 0.
                const std::uint64_t c = pick(unsigned(m) + 1);
                return {bv_number(tm_, c, w), [c](const std::vector<std::uint64_t>&) { return c; }};
            }
            const unsigned i = pick(unsigned(vars_.size()));
            return {vars_[i], [i](const std::vector<std::uint64_t>& v) { return v[i]; }};
        }
        Node a = word(depth - 1);
        // Drawn for the unary operators too, which then ignore it. This keeps the draws uniform,
        // at the cost of terms that no parent uses.
        Node b = word(depth - 1);
        auto ea = a.eval;
        auto eb = b.eval;
        // The draws 0 to 17 have their own case and 18 falls to the default, so a new case needs a
        // larger number here.
        switch (pick(19)) {
        case 0:
            return {tm_.make_bv_not(a.term), [=](const auto& v) { return ~ea(v) & m; }};
        case 1:
            return {tm_.make_bv_neg(a.term), [=](const auto& v) { return (0 - ea(v)) & m; }};
        case 2:
            return {tm_.make_bv_and(a.term, b.term), [=](const auto& v) { return ea(v) & eb(v); }};
        case 3:
            return {tm_.make_bv_or(a.term, b.term), [=](const auto& v) { return ea(v) | eb(v); }};
        case 4:
            return {tm_.make_bv_xor(a.term, b.term), [=](const auto& v) { return ea(v) ^ eb(v); }};
        case 5:
            return {tm_.make_bv_add(a.term, b.term),
                    [=](const auto& v) { return (ea(v) + eb(v)) & m; }};
        case 6:
            return {tm_.make_bv_sub(a.term, b.term),
                    [=](const auto& v) { return (ea(v) - eb(v)) & m; }};
        case 7:
            return {tm_.make_bv_mul(a.term, b.term),
                    [=](const auto& v) { return (ea(v) * eb(v)) & m; }};
        case 8:
            return {tm_.make_bv_udiv(a.term, b.term),
                    [=](const auto& v) { return host_udiv(w, ea(v), eb(v)); }};
        case 9:
            return {tm_.make_bv_urem(a.term, b.term),
                    [=](const auto& v) { return host_urem(w, ea(v), eb(v)); }};
        case 10:
            return {tm_.make_bv_sdiv(a.term, b.term),
                    [=](const auto& v) { return host_sdiv(w, ea(v), eb(v)); }};
        case 11:
            return {tm_.make_bv_srem(a.term, b.term),
                    [=](const auto& v) { return host_srem(w, ea(v), eb(v)); }};
        case 12:
            return {tm_.make_bv_lshl(a.term, b.term),
                    [=](const auto& v) { return host_shl(w, ea(v), eb(v)); }};
        case 13:
            return {tm_.make_bv_lshr(a.term, b.term),
                    [=](const auto& v) { return host_lshr(w, ea(v), eb(v)); }};
        case 14:
            return {tm_.make_bv_ashr(a.term, b.term),
                    [=](const auto& v) { return host_ashr(w, ea(v), eb(v)); }};
        case 15: {
            // The range includes w, a full turn that leaves the word unchanged.
            const unsigned k = pick(w + 1);
            return {tm_.make_bv_rotate_left(k, a.term),
                    [=](const auto& v) { return host_rol(w, ea(v), k); }};
        }
        case 16: {
            // The two halves swapped: extraction and concatenation.
            if (w == 1) {
                // A single bit cannot be cut in two, so the operand itself is returned.
                return a;
            }
            // Lies between 1 and w - 1, so neither part is empty.
            const unsigned cut = 1 + pick(w - 1);
            const Term* t = tm_.make_bv_concat(tm_.make_bv_extract(cut - 1, 0, a.term),
                                               tm_.make_bv_extract(w - 1, cut, a.term));
            return {t, [=](const auto& v) {
                        const std::uint64_t x = ea(v);
                        // The low part moves to the top: at width 4 with a cut of 1, 11 (1011)
                        // gives 8 | 5 = 13.
                        return ((x & mask(cut)) << (w - cut)) | (x >> cut);
                    }};
        }
        case 17: {
            // A one-bit comparison widened back.
            const Term* c = tm_.make_bv_comp(a.term, b.term);
            // The comparison already has the full width here, so no extension is applied.
            if (w == 1) {
                return {c, [=](const auto& v) { return std::uint64_t(ea(v) == eb(v)); }};
            }
            return {tm_.make_bv_zero_extend(w - 1, c),
                    [=](const auto& v) { return std::uint64_t(ea(v) == eb(v)); }};
        }
        default: {
            // Spreads the lowest bit over the whole word, giving 0 or all ones. At width 1 that is
            // the operand itself, so both the extraction and the extension are skipped.
            const Term* low = w == 1 ? a.term : tm_.make_bv_extract(0, 0, a.term);
            const Term* t = w == 1 ? low : tm_.make_bv_sign_extend(w - 1, low);
            return {t, [=](const auto& v) { return (ea(v) & 1) ? m : 0; }};
        }
        }
    }

    // A comparison of two random words. Its term is a truth value rather than a word, so it ends a
    // tree instead of feeding word(); eval gives 0 or 1.
    Node atom(int depth) {
        Node a = word(depth);
        Node b = word(depth);
        auto ea = a.eval;
        auto eb = b.eval;
        const unsigned w = w_;
        switch (pick(5)) {
        case 0:
            return {tm_.make_equal(a.term, b.term),
                    [=](const auto& v) { return std::uint64_t(ea(v) == eb(v)); }};
        case 1:
            return {tm_.make_bv_ult(a.term, b.term),
                    [=](const auto& v) { return std::uint64_t(ea(v) < eb(v)); }};
        case 2:
            return {tm_.make_bv_ule(a.term, b.term),
                    [=](const auto& v) { return std::uint64_t(ea(v) <= eb(v)); }};
        case 3:
            return {tm_.make_bv_slt(a.term, b.term), [=](const auto& v) {
                        // The operands' values are unsigned patterns and have to be converted
                        // before they are compared by sign.
                        return std::uint64_t(to_signed(w, ea(v)) < to_signed(w, eb(v)));
                    }};
        default:
            return {tm_.make_bv_sle(a.term, b.term), [=](const auto& v) {
                        return std::uint64_t(to_signed(w, ea(v)) <= to_signed(w, eb(v)));
                    }};
        }
    }

    // Uniform over 0 to n - 1. n must be at least 1, as 0 would wrap to the largest unsigned
    // value.
    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }

private:
    TermManager& tm_;
    unsigned w_;
    // The position here is the index that a leaf's eval uses in its list of values, so callers
    // must supply the values in this order.
    std::vector<const Term*> vars_;
    std::mt19937& rng_;
};

} // namespace bvtesting

#endif
