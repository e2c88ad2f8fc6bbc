/*
 * Turns equality reasoning that the e-graph keeps repeating into clauses for the search.
 * Congruences and transitivity steps are counted per pair of terms and queued at a threshold;
 * get_lemma then hands out one clause per call with an id. That id leads the proof getters and
 * retract_lemma back to the terms, and a retraction also forgets the count, so the pair has to
 * qualify anew. Both kinds draw ids from one counter, so a handle never names two lemmas.
 */
#include "zentrov/theory/euf/dynack.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/eufsolver.h"

namespace zent {

namespace {

// Two different Boolean arguments have no equality atom for the lemma's
// premise.
bool boolean_arguments_differ(const TermManager* mgr, const Term* s, const Term* t) {
    for (std::uint64_t i = 0; i < s->get_arity(); ++i) {
        const Term* a = s->get_child(i);
        if (a != t->get_child(i) && a->get_symbol()->get_output_type() == mgr->get_bool_type()) {
            return true;
        }
    }
    return false;
}

} // namespace

// Ids start at 1 because a companion_id_ of 0 means that no companion waits. The settings are kept
// by pointer and read at each use, so they must outlive this object.
EufDynAck::EufDynAck(TermManager* mgr, const Configuration::Theory::Euf* settings)
    : mgr_(mgr), settings_(settings), next_id_(1), active_lemmas_(0), companion_id_(0),
      generated_(0), deleted_(0), active_transitivity_(0), transitivity_generated_(0),
      transitivity_deleted_(0) {}

void EufDynAck::add_dyn_ack_tag(SymbolTag::tag tag) {
    tags_.insert(static_cast<int>(tag));
}

std::uint64_t EufDynAck::new_dyn_ack_id() {
    return next_id_++;
}

void EufDynAck::enqueue_dyn_ack_lemmas(const euf::Solver& egraph) {
    const std::uint64_t limit = settings_->dyn_ack_limit;
    if (limit != 0 && active_lemmas_ >= limit) {
        return;
    }
    const std::vector<TermPair>& pairs = egraph.get_recorded_congruences();
    // In mode 1 at most the first recorded pair counts, and only when get_top_level_congruence
    // holds; the second bound of the loop covers an empty list.
    const std::size_t n =
        settings_->dyn_ack == 1 ? (egraph.get_top_level_congruence() ? 1 : 0) : pairs.size();
    const std::uint32_t threshold = static_cast<std::uint32_t>(settings_->dyn_ack_threshold);
    for (std::size_t i = 0; i < n && i < pairs.size(); ++i) {
        const TermPair& pair = pairs[i];
        DynAckInfo& info = stats_[pair];
        if (info.active) {
            continue;
        }
        // Counted past the threshold, a pair is never queued again.
        if (++info.count != threshold) {
            continue;
        }
        const Symbol* s = pair.first->get_symbol();
        if ((mgr_->is_uninterpreted_function(s) ||
             tags_.find(static_cast<int>(mgr_->get_tag(s))) != tags_.end()) &&
            !boolean_arguments_differ(mgr_, pair.first, pair.second)) {
            pending_.push_back(pair);
        }
    }
}

// Builds the congruence clause: for f(x, c) and f(y, c) it is not x = y, or f(x, c) = f(y, c). A
// predicate gets two clauses under the same premises, one ending in not p(x) or p(y), the other in
// the reverse; the second waits in companion_ for the next get_lemma. out must come in empty,
// since companion_ starts as a copy of it.
std::uint64_t EufDynAck::make_dyn_ack_lemma(const TermPair& pair, std::vector<TheoryLit>& out) {
    const Term* s = pair.first;
    const Term* t = pair.second;
    const std::uint64_t id = new_dyn_ack_id();
    stats_[pair].active = true;
    lemmas_[id] = pair;
    for (std::uint64_t i = 0; i < s->get_arity(); ++i) {
        // Identical arguments need no literal.
        if (s->get_child(i) == t->get_child(i)) {
            continue;
        }
        const Term* e = mgr_->make_equal(s->get_child(i), t->get_child(i));
        if (e != mgr_->make_true()) {
            out.push_back(TheoryLit(e, true));
        }
    }
    if (s->get_symbol()->get_output_type() == mgr_->get_bool_type()) {
        // A predicate: both directions, the second as a companion lemma.
        companion_ = out;
        companion_id_ = new_dyn_ack_id();
        out.push_back(TheoryLit(s, true));
        out.push_back(TheoryLit(t));
        companion_.push_back(TheoryLit(t, true));
        companion_.push_back(TheoryLit(s));
        // The reverse pair is marked active too, so that it is not queued while its clause lives.
        DynAckInfo& reverse = stats_[TermPair(t, s)];
        reverse.active = true;
        reverse.count = stats_[pair].count;
        lemmas_[companion_id_] = TermPair(t, s);
    } else {
        out.push_back(TheoryLit(mgr_->make_equal(s, t)));
    }
    return id;
}

// The key is ordered by term id, so a step from a to c and one from c to a share a count. Queued
// lemmas use up the limit too: at a limit of 10, 7 active and 3 queued stop the counting.
void EufDynAck::count_transitivity(const euf::Solver::TransitivityStep& step) {
    const std::uint64_t limit = settings_->transitivity_lemmas_limit;
    if (limit != 0 && active_transitivity_ + pending_transitivity_.size() >= limit) {
        return;
    }
    const TermPair key = step.left->get_id() < step.right->get_id()
                             ? TermPair(step.left, step.right)
                             : TermPair(step.right, step.left);
    DynAckInfo& info = transitivity_stats_[key];
    if (info.active || ++info.count < settings_->transitivity_lemmas_threshold) {
        return;
    }
    const Term* e = mgr_->make_equal(key.first, key.second);
    // When make_equal folds the pair to something other than an equality, the pair stays inactive
    // and nothing is queued.
    if (!mgr_->is_equality(e->get_symbol(), nullptr)) {
        return;
    }
    // Queued once: the pair stays active until its lemma is retracted.
    info.active = true;
    pending_transitivity_.push_back(TransitivityLemma{step.left_atom, step.right_atom, e});
}

// Something must be queued, as the front is taken untested. A waiting companion goes first, then
// congruences, then transitivity.
std::uint64_t EufDynAck::get_lemma(std::vector<TheoryLit>& out) {
    if (companion_id_ == 0 && pending_.empty()) {
        const TransitivityLemma lemma = pending_transitivity_.front();
        pending_transitivity_.pop_front();
        const std::uint64_t id = new_dyn_ack_id();
        transitivity_lemmas_[id] = lemma;
        // From a = b and b = c the clause is not a = b, or not b = c, or a = c.
        out.push_back(TheoryLit(lemma.left_atom, true));
        out.push_back(TheoryLit(lemma.right_atom, true));
        out.push_back(TheoryLit(lemma.equality));
        ++transitivity_generated_;
        ++active_transitivity_;
        return id;
    }
    std::uint64_t id;
    if (companion_id_ == 0) {
        id = make_dyn_ack_lemma(pending_.front(), out);
        pending_.pop_front();
    } else {
        out.swap(companion_);
        companion_.clear();
        id = companion_id_;
        companion_id_ = 0;
    }
    ++generated_;
    ++active_lemmas_;
    if (active_lemmas_ >= static_cast<std::uint64_t>(settings_->dyn_ack_limit)) {
        pending_.clear();
    }
    return id;
}

void EufDynAck::drop_pending() {
    // A dropped pair counts from zero again.
    for (const TermPair& pair : pending_) {
        stats_.erase(pair);
    }
    pending_.clear();
    // The first half of the predicate lemma is already handed out and stays; only the companion,
    // registered early by make_dyn_ack_lemma, is taken back.
    if (companion_id_ != 0) {
        stats_.erase(lemmas_[companion_id_]);
        lemmas_.erase(companion_id_);
        companion_.clear();
        companion_id_ = 0;
    }
    for (const TransitivityLemma& lemma : pending_transitivity_) {
        const Term* a = lemma.equality->get_child(0);
        const Term* b = lemma.equality->get_child(1);
        transitivity_stats_.erase(a->get_id() < b->get_id() ? TermPair(a, b) : TermPair(b, a));
    }
    pending_transitivity_.clear();
}

// The handle must be that of a live congruence lemma, as the lookup is not tested.
// get_transitivity_proof answers null for such a handle, which tells the kinds apart.
euf::EqDynAck* EufDynAck::get_lemma_proof(std::uint64_t handle) const {
    auto it = lemmas_.find(handle);
    return new euf::EqDynAck(it->second.first, it->second.second);
}

euf::EqProof* EufDynAck::get_transitivity_proof(std::uint64_t handle) const {
    auto it = transitivity_lemmas_.find(handle);
    if (it == transitivity_lemmas_.end()) {
        return nullptr;
    }
    const TransitivityLemma& lemma = it->second;
    const Term* a = lemma.equality->get_child(0);
    const Term* c = lemma.equality->get_child(1);
    const Term* first = lemma.left_atom;
    const Term* second = lemma.right_atom;
    // Puts the atom that contains a in front, so that the chain runs from a to c: with b = c on
    // the left and a = b on the right, the two change places.
    if (first->get_child(0) != a && first->get_child(1) != a) {
        std::swap(first, second);
    }
    euf::EqTrans* chain = new euf::EqTrans(a, c);
    for (const Term* atom : {first, second}) {
        chain->steps.push_back(new euf::EqHyp(atom->get_child(0), atom->get_child(1), atom));
    }
    return new euf::EqNeq(lemma.equality, chain, nullptr);
}

const Term* EufDynAck::get_transitivity_equality(std::uint64_t handle) const {
    auto it = transitivity_lemmas_.find(handle);
    return it == transitivity_lemmas_.end() ? nullptr : it->second.equality;
}

void EufDynAck::retract_lemma(std::uint64_t handle) {
    auto found = transitivity_lemmas_.find(handle);
    if (found != transitivity_lemmas_.end()) {
        const Term* a = found->second.equality->get_child(0);
        const Term* b = found->second.equality->get_child(1);
        transitivity_stats_.erase(a->get_id() < b->get_id() ? TermPair(a, b) : TermPair(b, a));
        transitivity_lemmas_.erase(handle);
        --active_transitivity_;
        ++transitivity_deleted_;
        return;
    }
    auto it = lemmas_.find(handle);
    // Copied, since the entry it comes from is erased below. Each half of a predicate lemma has
    // its own id and is retracted on its own.
    const TermPair pair = it->second;
    stats_.erase(pair);
    lemmas_.erase(handle);
    --active_lemmas_;
    ++deleted_;
}

} // namespace zent
