// Dynamic Ackermann expansion: congruences that keep appearing in the
// e-graph's explanations become theory lemmas, so that the search learns
// their argument equalities as literals. Equalities that conflicts keep
// deriving by transitivity become atoms the same way, each with its
// transitivity lemma.
#ifndef ZENTROV_THEORY_EUF_DYNACK_H
#define ZENTROV_THEORY_EUF_DYNACK_H

#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/euf/eqproof.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace zent {

class TermManager;

// The dynamic Ackermann state of the equality theory solver, which forwards
// its lemma operations here. Lemma identifiers are the lemma handles.
class EufDynAck {
public:
    using TermPair = std::pair<const Term*, const Term*>;

    struct DynAckInfo {
        // A lemma for the pair is alive, or was made and not retracted.
        bool active = false;
        std::uint64_t count = 0;
    };

    struct dyn_ack_hash_eq {
        std::size_t operator()(const TermPair& p) const {
            return (p.first->get_id() << 32) + p.second->get_id();
        }
        bool operator()(const TermPair& a, const TermPair& b) const { return a == b; }
    };

    // left_atom and right_atom, asserted, make equality true.
    struct TransitivityLemma {
        const Term* left_atom;
        const Term* right_atom;
        const Term* equality;
    };

    EufDynAck(TermManager* mgr, const Configuration::Theory::Euf* settings);

    void add_dyn_ack_tag(SymbolTag::tag tag);
    std::uint64_t new_dyn_ack_id();
    // Counts the congruences of the e-graph's latest explanation and queues
    // those that reach the threshold.
    void enqueue_dyn_ack_lemmas(const euf::Solver& egraph);
    std::uint64_t make_dyn_ack_lemma(const TermPair& pair, std::vector<TheoryLit>& out);
    // Counts the equality that a step of a conflict's chain derives by
    // transitivity, and queues its lemma when the count reaches the
    // threshold.
    void count_transitivity(const euf::Solver::TransitivityStep& step);
    bool has_lemmas() const {
        return !pending_.empty() || companion_id_ != 0 || !pending_transitivity_.empty();
    }
    // The next lemma's literals; returns its identifier.
    std::uint64_t get_lemma(std::vector<TheoryLit>& out);
    // A new proof, one reference for the caller.
    euf::EqDynAck* get_lemma_proof(std::uint64_t handle) const;
    // A new proof, one reference for the caller, of the lemma behind the
    // handle when it is a transitivity lemma; null otherwise.
    euf::EqProof* get_transitivity_proof(std::uint64_t handle) const;
    // The equality of the transitivity lemma behind the handle, or null.
    const Term* get_transitivity_equality(std::uint64_t handle) const;
    void retract_lemma(std::uint64_t handle);
    // Forgets the lemmas queued and not handed out: at a pop they may hold
    // terms of the popped scope whose defining constraints left with it.
    void drop_pending();

    std::uint64_t get_generated() const { return generated_; }
    std::uint64_t get_deleted() const { return deleted_; }
    std::uint64_t get_active() const { return active_lemmas_; }
    std::uint64_t get_transitivity_generated() const { return transitivity_generated_; }
    std::uint64_t get_transitivity_deleted() const { return transitivity_deleted_; }
    std::uint64_t get_transitivity_active() const { return active_transitivity_; }

private:
    TermManager* mgr_;
    const Configuration::Theory::Euf* settings_;
    std::uint64_t next_id_;
    hsh::HashMap<TermPair, DynAckInfo, dyn_ack_hash_eq, dyn_ack_hash_eq> stats_;
    hsh::HashMap<std::uint64_t, TermPair> lemmas_;
    std::deque<TermPair> pending_;
    std::uint64_t active_lemmas_;
    std::vector<TheoryLit> companion_;
    std::uint64_t companion_id_;
    std::uint64_t generated_;
    std::uint64_t deleted_;
    hsh::HashSet<int> tags_;
    // Transitivity: counts by the pair of terms made equal (ordered by
    // ascending id), the lemmas alive by identifier, the queue.
    hsh::HashMap<TermPair, DynAckInfo, dyn_ack_hash_eq, dyn_ack_hash_eq> transitivity_stats_;
    hsh::HashMap<std::uint64_t, TransitivityLemma> transitivity_lemmas_;
    std::deque<TransitivityLemma> pending_transitivity_;
    std::uint64_t active_transitivity_;
    std::uint64_t transitivity_generated_;
    std::uint64_t transitivity_deleted_;
};

} // namespace zent

#endif
