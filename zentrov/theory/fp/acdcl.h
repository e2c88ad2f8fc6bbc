// Abstract conflict-driven clause learning over a domain of bounds: the
// trail holds bound elements, constraints deduce new ones, a decision
// heuristic picks a bound to assume, and conflicts are analysed into learnt
// clauses of bounds with a record of the input constraints they rest on.
#ifndef ZENTROV_THEORY_FP_ACDCL_H
#define ZENTROV_THEORY_FP_ACDCL_H

#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"
#include "zentrov/utils/sortimpl.h"
#include "zentrov/utils/terminationtest.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zent {
namespace acdcl {

// A snapshot that Acdcl::copy_stats overwrites from the solver's own counters; it does not add up
// over several solvers.
struct CdclStats {
    std::uint64_t decisions = 0;
    std::uint64_t conflicts = 0;
    std::uint64_t propagations = 0;
    std::uint64_t learnts = 0;
    std::uint64_t restarts = 0;
};

namespace detail {

// Position descending, then element address ascending.
template <class Element> struct pos_lt {
    // Positions are distinct, being keys of a map, so they alone fix the order. The highest one
    // comes first, which puts the mark of the conflict level at the front of the learnt clause.
    bool operator()(const std::pair<std::uint64_t, Element>& a,
                    const std::pair<std::uint64_t, Element>& b) const {
        if (a.first != b.first)
            return a.first > b.first;
        return a.second < b.second;
    }
};

} // namespace detail

// search drives everything: propagate turns constraints into trail elements, the decider opens a
// level when nothing is left to propagate, and analyze turns a conflict into a clause that is
// added and asserted after a backjump. The trail, reasons and strongest_key grow and shrink
// together, one entry per position, so elements have to go through enqueue and pop_trail.
template <class Traits> class Acdcl {
public:
    using Element = typename Traits::Element;
    using Constraint = typename Traits::Constraint;
    using Domain = typename Traits::Domain;
    using Trail = typename Traits::Trail;
    using Deduction = typename Traits::Deduction;
    using Dependencies = typename Traits::Dependencies;
    using Decider = typename Traits::Decider;
    using Abduction = typename Traits::Abduction;
    using Chooser = typename Traits::Chooser;
    using ProofManager = typename Traits::ProofManager;

    // A node of the resolution record: a leaf stands for an input
    // constraint, an inner node lists the records it was resolved from.
    class InternalProof {
    public:
        // Starts with one reference, which belongs to the caller, as with make_inner. The
        // constraint is merely pointed to and is not deleted with the leaf.
        static InternalProof* make_leaf(Constraint* c) {
            return new InternalProof(LEAF_BIT | 1U, static_cast<void*>(c));
        }
        static InternalProof* make_inner() {
            return new InternalProof(1U, new std::vector<InternalProof*>());
        }
        InternalProof(const InternalProof&) = delete;
        InternalProof& operator=(const InternalProof&) = delete;

        bool is_leaf() const { return (word_ & LEAF_BIT) != 0; }
        std::uint64_t refcount() const { return word_ & ~LEAF_BIT; }
        Constraint* constraint() const { return static_cast<Constraint*>(data_); }
        // Valid for inner nodes alone: in a leaf the same pointer holds the constraint.
        const std::vector<InternalProof*>& children() const {
            return *static_cast<std::vector<InternalProof*>*>(data_);
        }
        void ref() { ++word_; }
        // The parent takes a reference of its own, so one record can be a child of several
        // clauses.
        void add_child(InternalProof* p) {
            p->ref();
            static_cast<std::vector<InternalProof*>*>(data_)->push_back(p);
        }
        // The last reference of an inner node also drops one on each child, which can free a whole
        // chain of records recursively.
        void unref() {
            --word_;
            if (refcount() != 0)
                return;
            if (!is_leaf()) {
                auto* kids = static_cast<std::vector<InternalProof*>*>(data_);
                for (InternalProof* k : *kids)
                    k->unref();
                delete kids;
            }
            delete this;
        }

    private:
        // The top bit tells leaf from inner node and the rest is the reference count: a leaf with
        // two references holds 2^63 + 2, and refcount gives 2.
        static constexpr std::uint64_t LEAF_BIT = std::uint64_t(1) << 63;
        InternalProof(std::uint64_t word, void* data) : word_(word), data_(data) {}
        ~InternalProof() = default;

        std::uint64_t word_;
        void* data_;
    };

    enum Outcome { SATISFIABLE, UNSATISFIABLE };

    // Stores references to its collaborators without owning them. With null stats the counters go
    // to own_stats, so copy_stats needs no null test.
    Acdcl(Logger* logger, Domain& domain, Deduction& deduction, Trail& trail,
          Dependencies& dependencies, Decider& decider, Abduction& abduction, Chooser& chooser,
          CdclStats* stats)
        : logger(logger), domain(domain), deduction(deduction), trail(trail),
          dependencies(dependencies), decider(decider), abduction(abduction), chooser(chooser),
          proof_manager(nullptr), termination_test(nullptr), prop_head(0), conflict(nullptr),
          root_proof(nullptr), decisions_only(false), stats(stats ? stats : &own_stats),
          propagations(0), conflicts(0), decisions(0), learnts(0), restarts(0), polls(0) {}
    Acdcl(const Acdcl&) = delete;
    Acdcl& operator=(const Acdcl&) = delete;

    // root_proof and each non-null entry of proof_of hold one reference apiece. Constraints are
    // owned through the constraints list and deleted last to first.
    ~Acdcl() {
        if (root_proof)
            root_proof->unref();
        for (auto& entry : proof_of)
            if (entry.second)
                entry.second->unref();
        for (std::size_t i = constraints.size(); i-- > 0;)
            delete constraints[i];
    }

    Logger& log(int level) {
        return (*logger)("ACDCL") << loglevel(level) << "ACDCL - ";
    }
    // Whether a message of the level can print; messages are built only then.
    bool logs(int level) const { return level <= logger->get_verbosity(); }

    // A null reason marks a decision. While no level is open, the chooser's root_trail_size
    // follows the trail, so it ends up as the length of the part that holds without decisions.
    void enqueue(Element& e, Constraint* reason) {
        if (logs(4))
            log(4) << "enqueuing: " << str(e) << " with reason: " << str(reason) << endlog;
        trail.push(e);
        reasons.push_back(reason);
        index_strongest(trail.elements.size() - 1);
        if (level_starts.empty())
            chooser.root_trail_size = trail.elements.size();
    }

    // Asks the termination test every 256 calls; it throws to stop the search.
    void poll() {
        if (termination_test && (++polls & 255) == 0)
            (*termination_test)();
    }

    // Returns false on a conflict and leaves the constraint in conflict. Otherwise every deduced
    // element is enqueued with c as its reason, for analyze to resolve on later.
    bool propagate(Constraint* c) {
        poll();
        if (logs(4))
            log(4) << "examining: " << str(c) << endlog;
        learnt_buffer.clear();
        if (deduction.deduce(trail, c, learnt_buffer)) {
            for (Element e : learnt_buffer) {
                enqueue(e, c);
                ++propagations;
            }
            learnt_buffer.clear();
            return true;
        }
        if (logs(4))
            log(4) << "conflict found" << endlog;
        conflict = c;
        // Moving the head to the end discards the elements still waiting, since the conflict has
        // to be handled first.
        prop_head = trail.elements.size();
        return false;
    }

    // The stacks must shrink together; otherwise reasons[t] would no longer belong to trail
    // position t.
    void pop_trail() {
        reasons.pop_back();
        unindex_top();
        trail.pop();
    }

    // Keeps the first level decisions and everything before the next one. With level_starts {3,
    // 7}, backtrack(1) cuts the trail to 7 elements and leaves {3}.
    void backtrack(std::size_t level) {
        if (logs(2))
            log(2) << "backtracking to level: " << level << endlog;
        // Returning without touching prop_head matters for a restart at the root: the element just
        // asserted there is still waiting and must not be skipped.
        if (level >= level_starts.size())
            return;
        const std::size_t s = level_starts[level];
        while (trail.elements.size() > s)
            pop_trail();
        // A level is opened after the queue has run empty, so whatever lies below the cut has been
        // propagated already.
        prop_head = trail.elements.size();
        level_starts.resize(level);
    }

    // Takes over the caller's reference to record, which may be null, and drops the one of an
    // earlier record for the same constraint. Registering with the dependencies is what lets
    // search find the constraint by its terms.
    void do_add_constraint(Constraint* c, InternalProof* record, std::vector<Constraint*>& list) {
        list.push_back(c);
        auto it = proof_of.find(c);
        if (it != proof_of.end()) {
            if (it->second)
                it->second->unref();
            it->second = record;
        } else {
            proof_of.insert({c, record});
        }
        dependencies.register_constraint(c);
        if (proof_manager)
            proof_manager->set_proof(*c);
        if (logs(4))
            log(4) << "added constraint: " << str(c) << endlog;
    }

    // Each round propagates until the queue is empty or a constraint fails, then decides or
    // analyses. It ends with SATISFIABLE when no decision is left and all constraints hold, and
    // with UNSATISFIABLE when a conflict needs no decision.
    Outcome search() {
        // Dependencies are followed from trail elements, so each constraint is examined once up
        // front to yield what it implies by itself. A conflict here is found with no level open
        // and ends the search.
        for (Constraint* c : constraints)
            if (!propagate(c))
                break;
        std::uint64_t limit = 10;
        std::uint64_t since_restart = 0;
        for (;;) {
            copy_stats();
            while (!conflict) {
                bool failed = false;
                while (prop_head < trail.elements.size()) {
                    Element e = trail.elements[prop_head];
                    ++prop_head;
                    if (logs(4))
                        log(4) << "propagating: " << str(e) << endlog;
                    auto it = dependencies.deps.find(e->get_term());
                    if (it == dependencies.deps.end())
                        continue;
                    const std::vector<const Constraint*>& list = it->second;
                    for (std::size_t i = 0; i < list.size(); ++i) {
                        if (!propagate(const_cast<Constraint*>(list[i]))) {
                            ++conflicts;
                            failed = true;
                            break;
                        }
                    }
                    if (failed)
                        break;
                }
                if (failed)
                    break;
                // The level is opened before the decision is enqueued, so its start is the
                // decision's position and the element does not count towards root_trail_size. It
                // is closed again when the decider has nothing to offer.
                level_starts.push_back(trail.elements.size());
                Element d = decider.decide();
                if (d == &domain.top) {
                    if (logs(4))
                        log(4) << "no decision possible" << endlog;
                    level_starts.pop_back();
                    // Bounded propagation may have left a constraint false
                    // under the complete assignment: that is a conflict.
                    for (Constraint* c : constraints) {
                        if (!Traits::holds_completely(deduction, trail, c)) {
                            if (logs(4))
                                log(4) << "violated by the assignment: " << str(c) << endlog;
                            conflict = c;
                            prop_head = trail.elements.size();
                            ++conflicts;
                            break;
                        }
                    }
                    if (conflict)
                        break;
                    copy_stats();
                    return SATISFIABLE;
                }
                if (logs(2))
                    log(2) << "got decision: " << str(d) << endlog;
                enqueue(d, nullptr);
                ++decisions;
                poll();
            }
            // No decision is open, so the conflict follows from the constraints alone.
            if (level_starts.empty()) {
                root_proof = build_unsat_proof();
                copy_stats();
                return UNSATISFIABLE;
            }
            learnt_buffer.clear();
            InternalProof* record = nullptr;
            const int h = analyze(learnt_buffer, record);
            if (h < 0) {
                root_proof = record;
                copy_stats();
                return UNSATISFIABLE;
            }
            // The marks held together in the conflict, so the clause needs their negations. The
            // direction flips and the value steps to its neighbour: the opposite of x <= c is the
            // lower bound just above c. was_lower is read first because the assignment to lit
            // changes the direction.
            for (Element& e : learnt_buffer) {
                auto* m = const_cast<typename Traits::MutableElement*>(e);
                const bool was_lower = m->is_lower();
                m->lit = typename Traits::Lit(m->get_term(), !was_lower);
                m->value.packed_next(!was_lower);
            }
            // remove_redundant may shorten the buffer, so the full list is kept for freeing the
            // elements afterwards.
            const std::vector<Element> before = learnt_buffer;
            domain.remove_redundant(learnt_buffer, proof_manager);
            Element a = learnt_buffer.front();
            Constraint* c = domain.get_constraint(learnt_buffer);
            if (logs(4))
                log(4) << "learnt constraint: " << str(c) << endlog;
            do_add_constraint(c, record, constraints);
            ++learnts;
            // The clause holds copies; only the asserted element goes on.
            for (Element e : before)
                if (e != a)
                    domain.free_element(e);
            learnt_buffer.clear();
            // The jump has to come before the enqueue, or the asserted element would be popped
            // with the abandoned levels.
            backtrack(static_cast<std::size_t>(h));
            conflict = nullptr;
            enqueue(a, c);
            ++since_restart;
            if (since_restart < limit)
                continue;
            if (logs(2))
                log(2) << "restarting after " << conflicts << " conflicts" << endlog;
            // Truncation gives intervals of 10, 15, 22, 33 and so on, counted in learnt clauses
            // since the last restart.
            limit = static_cast<std::uint64_t>(static_cast<double>(limit) * 1.5);
            backtrack(0);
            since_restart = 0;
            ++restarts;
        }
    }

    // Asks the abduction for elements that, through reason, are enough for e. Callers pass the
    // last trail position that may be used, which is one below the element being explained.
    void generalize(std::uint64_t position, Element e, Constraint* reason, bool for_proof,
                    std::vector<Element>& out) {
        poll();
        if (logs(2))
            log(2) << "updating marking from deduction: " << str(e) << ", reason: " << str(reason)
               << endlog;
        const Element& er = e;
        abduction.abduce(chooser, trail, position, er, *reason, for_proof, out);
        if (logs(2)) {
            Logger& l = log(2) << "generalized to [";
            for (Element x : out)
                l << " " << str(x);
            l << " ]" << endlog;
        }
    }

    // Attaches each element to the lowest trail position that implies it. count grows for new
    // marks of the current level, and backjump rises to the highest lower level that gets a mark.
    void update_marking(const std::vector<Element>& v, int& count, std::uint64_t& backjump) {
        if (logs(4)) {
            Logger& l = log(4) << "decomposed: [";
            for (Element x : v)
                l << " " << str(x);
            l << " ]" << endlog;
        }
        const std::size_t n = trail.elements.size();
        for (Element e : v) {
            if (logs(4))
                log(4) << "looking at: " << str(e) << endlog;
            std::uint64_t j = 0;
            std::uint64_t lvl = 0;
            // The level of a position is the number of level starts at or below it: with {3, 7},
            // position 2 is on level 0, position 3 on level 1 and position 9 on level 2.
            if (lowest_implying(e, n, j))
                lvl = static_cast<std::uint64_t>(
                    std::upper_bound(level_starts.begin(), level_starts.end(), j) -
                    level_starts.begin());
            auto it = marking.find(j);
            if (it != marking.end()) {
                Element m = it->second;
                if (logs(4))
                    log(4) << "updating marking of " << str(m) << " from " << str(e) << endlog;
                // A position carries one mark. The stronger of the two is kept because it implies
                // the other, and count stays as it is since the position was counted before.
                if (domain.leq(e, m)) {
                    if (proof_manager)
                        proof_manager->add_marking_proof(j, e, m);
                    it->second = e;
                } else if (proof_manager) {
                    proof_manager->add_marking_proof(j, m, e);
                }
                if (logs(4))
                    log(4) << "   updated to " << str(it->second) << endlog;
                continue;
            }
            if (lvl >= level_starts.size()) {
                ++count;
            } else if (backjump < lvl) {
                if (logs(4))
                    log(4) << "updated backtrack level from " << backjump << " to " << lvl << endlog;
                backjump = lvl;
            }
            if (logs(4))
                log(4) << "marking " << j << " with " << str(e) << endlog;
            marking.insert({j, e});
        }
    }

    // Fills learnt with bounds that cannot all hold, the one to be refuted first, and returns the
    // level to jump to, or -1 when the conflict needs no decision. The caller receives one
    // reference in record, or null in decisions_only mode.
    int analyze(std::vector<Element>& learnt, InternalProof*& record) {
        if (decisions_only) {
            record = nullptr;
            for (std::size_t i = level_starts.size(); i-- > 0;) {
                Element d = trail.elements[level_starts[i]];
                // New elements are made because search negates the learnt ones in place, which
                // must not alter the trail.
                learnt.push_back(domain.new_element(d->lit, d->value));
            }
            // With three decisions the clause has three elements and the result is 2, so the
            // negation of the latest decision is asserted under the other two.
            return static_cast<int>(level_starts.size()) - 1;
        }
        if (proof_manager)
            proof_manager->begin_proof();
        marking.clear();
        generalized.clear();
        generalize(trail.elements.size() - 1, &domain.bottom, conflict, false, generalized);
        int count = 0;
        std::uint64_t backjump = 0;
        update_marking(generalized, count, backjump);
        // The conflict does not involve the current level at all. The search drops to the highest
        // level it does involve, and the marking is redone so that the marks there are counted as
        // current and backjump is found below them.
        if (count == 0) {
            marking.clear();
            backtrack(static_cast<std::size_t>(backjump));
            backjump = 0;
            update_marking(generalized, count, backjump);
        }
        InternalProof* r = InternalProof::make_inner();
        record = r;
        add_record(r, conflict);
        if (proof_manager)
            proof_manager->add_res_proof(trail.elements.size(), &domain.bottom, &domain.bottom,
                                         conflict, generalized);
        while (count >= 1 && !trail.elements.empty()) {
            const std::uint64_t t = trail.elements.size() - 1;
            auto it = marking.find(t);
            // An unmarked element plays no part in the conflict and is popped unexplained.
            if (it == marking.end()) {
                pop_trail();
                continue;
            }
            // One mark left on the current level means the clause will imply its negation after
            // the jump. This also stops the loop before a decision with its null reason is
            // resolved, as a decision is the lowest position of its level.
            if (count == 1)
                break;
            --count;
            Element m = it->second;
            Constraint* reason = reasons[t];
            Element kept = trail.elements[t];
            // The proof step below still needs the popped element.
            if (proof_manager)
                trail.elements[t] = &domain.bottom;
            pop_trail();
            generalized.clear();
            // The explanation may use only what lies below t. t is at least 1 here, because
            // another mark of this level is still below it.
            generalize(t - 1, m, reason, false, generalized);
            update_marking(generalized, count, backjump);
            add_record(r, reason);
            if (proof_manager) {
                proof_manager->add_res_proof(t, kept, m, reason, generalized);
                // With the bottom element put in its place, the pop did not reach kept, so it is
                // released here after the proof step.
                free_mark(kept);
            }
            marking.erase(t);
            free_mark(m);
        }
        // At the root one remaining mark is no clause to assert; the rest is explained down to the
        // inputs to complete the refutation.
        if (level_starts.empty())
            explain_all_marks(r);
        if (proof_manager)
            proof_manager->end_proof();
        sorted_marks.clear();
        for (const auto& entry : marking)
            sorted_marks.push_back(std::make_pair(entry.first, entry.second));
        if (!sorted_marks.empty())
            sortimpl::sort(sorted_marks.data(), sorted_marks.size(), detail::pos_lt<Element>());
        for (const auto& pm : sorted_marks)
            learnt.push_back(pm.second);
        marking.clear();
        if (level_starts.empty()) {
            if (proof_manager)
                proof_manager->set_unsat_proof();
            return -1;
        }
        // A clause of one element depends on no other bound, so it is asserted at the root.
        if (learnt.size() == 1)
            return 0;
        return static_cast<int>(backjump);
    }

    // Works like analyze, but with no level open and without stopping at a single mark. The one
    // reference of the result goes to root_proof; in decisions_only mode there is no record and
    // the result is null.
    InternalProof* build_unsat_proof() {
        if (decisions_only)
            return nullptr;
        // Before the first marking: a mark strengthened at once is a proof step.
        if (proof_manager)
            proof_manager->begin_proof();
        marking.clear();
        generalized.clear();
        generalize(trail.elements.size() - 1, &domain.bottom, conflict, true, generalized);
        int count = 0;
        std::uint64_t backjump = 0;
        update_marking(generalized, count, backjump);
        InternalProof* r = InternalProof::make_inner();
        add_record(r, conflict);
        if (proof_manager)
            proof_manager->add_res_proof(trail.elements.size(), &domain.bottom, &domain.bottom,
                                         conflict, generalized);
        explain_all_marks(r);
        marking.clear();
        if (proof_manager) {
            proof_manager->end_proof();
            proof_manager->set_unsat_proof();
        }
        return r;
    }

    Logger* logger;
    Domain& domain;
    Deduction& deduction;
    Trail& trail;
    Dependencies& dependencies;
    Decider& decider;
    Abduction& abduction;
    Chooser& chooser;
    ProofManager* proof_manager;
    // Not owned; null for none.
    const TerminationTest* termination_test;
    // Owned: the destructor deletes them, learnt clauses included.
    std::vector<Constraint*> constraints;
    // The first trail position that has not been propagated yet; equal to the trail size when the
    // queue is empty.
    std::uint64_t prop_head;
    Constraint* conflict;
    // Parallel to the trail: the constraint that deduced each element, null for a decision.
    std::vector<Constraint*> reasons;
    // Entry i is the trail position of decision i, so the size is the current level.
    std::vector<std::uint64_t> level_starts;
    // Holds one reference per non-null record; a null record is allowed and add_record skips it.
    hsh::HashMap<const Constraint*, InternalProof*> proof_of;
    InternalProof* root_proof;
    bool decisions_only;
    // During analysis, the bound that is required of the element at each trail position; it may be
    // weaker than the element itself.
    hsh::HashMap<std::uint64_t, Element> marking;
    // Shared by propagate for deductions and by search for the learnt clause, so each use clears
    // it first.
    std::vector<Element> learnt_buffer;
    std::vector<Element> generalized;
    std::vector<std::pair<std::uint64_t, Element>> sorted_marks;
    CdclStats* stats;
    CdclStats own_stats;
    std::uint64_t propagations;
    std::uint64_t conflicts;
    std::uint64_t decisions;
    std::uint64_t learnts;
    std::uint64_t restarts;

private:
    std::uint64_t polls;

    template <class T> static std::string str(const T* x) { return x ? x->to_str() : "NULL"; }

    void copy_stats() {
        stats->decisions = decisions;
        stats->conflicts = conflicts;
        stats->propagations = propagations;
        stats->learnts = learnts;
        stats->restarts = restarts;
    }

    // A constraint without a record adds nothing, so the result lists just the constraints that
    // have one.
    void add_record(InternalProof* r, const Constraint* c) {
        auto it = proof_of.find(c);
        if (it != proof_of.end() && it->second)
            r->add_child(it->second);
    }

    // The lowest of the first n trail positions whose element implies e.
    // Only a position whose element is strictly stronger than every earlier
    // one of its term and direction can be the lowest, and those positions
    // get stronger upward, so a binary search over them finds it.
    bool lowest_implying(Element e, std::size_t n, std::uint64_t& j) const {
        // Elements with the null literal are not under a key in strongest, so they are looked up
        // by a scan from the bottom.
        if (e->lit == typename Traits::Lit()) {
            for (std::size_t p = 0; p < n; ++p)
                if (domain.leq(trail.elements[p], e)) {
                    j = p;
                    return true;
                }
            return false;
        }
        auto it = strongest.find(e->lit);
        if (it == strongest.end())
            return false;
        const std::vector<std::uint64_t>& ps = it->second;
        std::size_t lo = 0;
        std::size_t hi = ps.size();
        // Positions at or above n are outside the searched prefix.
        while (hi > 0 && ps[hi - 1] >= n)
            --hi;
        // The last remaining position has the strongest element, so if that one does not imply e,
        // no earlier one does.
        if (hi == 0 || !domain.leq(trail.elements[ps[hi - 1]], e))
            return false;
        --hi;
        // With upper bounds 10, 7 and 3 at positions 2, 5 and 9, a search for x <= 8 rejects 10,
        // accepts 7 and returns position 5.
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (domain.leq(trail.elements[ps[mid]], e))
                hi = mid;
            else
                lo = mid + 1;
        }
        j = ps[lo];
        return true;
    }

    // Records position p when its element is strictly stronger than the
    // strongest earlier one of its term and direction.
    void index_strongest(std::uint64_t p) {
        Element e = trail.elements[p];
        // The null key is pushed before the early returns, so every position has an entry and
        // unindex_top can pop one each time.
        strongest_key.push_back(typename Traits::Lit());
        if (e == &domain.top || e == &domain.bottom)
            return;
        std::vector<std::uint64_t>& ps = strongest[e->lit];
        // An equal bound is left out as well, because the earlier position already implies it.
        if (!ps.empty() && domain.leq(trail.elements[ps.back()], e))
            return;
        ps.push_back(p);
        strongest_key.back() = e->lit;
    }

    // Relies on the stored key and not on the trail element, which the analysis may have replaced
    // by bottom before the pop. The position is the last one in its list, since entries are added
    // and removed in trail order.
    void unindex_top() {
        const typename Traits::Lit key = strongest_key.back();
        strongest_key.pop_back();
        if (key != typename Traits::Lit())
            strongest[key].pop_back();
    }

    // Per term and direction, the trail positions whose element is stronger
    // than every earlier one; per trail position, the key it was recorded
    // under or the null literal.
    hsh::HashMap<typename Traits::Lit, std::vector<std::uint64_t>> strongest;
    std::vector<typename Traits::Lit> strongest_key;

    void free_mark(Element m) {
        // The top and bottom elements are members of the domain and must not be freed.
        if (m != &domain.top && m != &domain.bottom)
            domain.free_element(m);
    }

    // Explains every marked position from the top of the trail down to
    // position 0, adding each reason's record and proof step: the record
    // then reaches every input constraint the conflict rests on.
    void explain_all_marks(InternalProof* r) {
        // Both are needed for the call to update_marking, but their values are not used here.
        int count = 0;
        std::uint64_t backjump = 0;
        for (std::uint64_t f = trail.elements.size(); f-- > 0;) {
            auto it = marking.find(f);
            if (it == marking.end()) {
                pop_trail();
                continue;
            }
            Element m = it->second;
            Constraint* reason = reasons[f];
            Element kept = trail.elements[f];
            generalized.clear();
            // Position 0 has nothing below it to rest on, so it stays on the trail with an empty
            // explanation, and kept is not freed for it.
            if (f > 0) {
                if (proof_manager)
                    trail.elements[f] = &domain.bottom;
                pop_trail();
                generalize(f - 1, m, reason, true, generalized);
                // The element was popped first, so new marks land below f and the descending loop
                // still reaches them.
                update_marking(generalized, count, backjump);
            }
            add_record(r, reason);
            if (proof_manager) {
                proof_manager->add_res_proof(f, kept, m, reason, generalized);
                if (f > 0)
                    free_mark(kept);
            }
        }
    }
};

} // namespace acdcl
} // namespace zent

#endif
