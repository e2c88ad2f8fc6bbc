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

EufDynAck::EufDynAck(TermManager* mgr, const Configuration::Theory::Euf* settings)
    : mgr_(mgr), settings_(settings), next_id_(1), active_lemmas_(0), companion_id_(0),
      generated_(0), deleted_(0) {}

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
        DynAckInfo& reverse = stats_[TermPair(t, s)];
        reverse.active = true;
        reverse.count = stats_[pair].count;
        lemmas_[companion_id_] = TermPair(t, s);
    } else {
        out.push_back(TheoryLit(mgr_->make_equal(s, t)));
    }
    return id;
}

std::uint64_t EufDynAck::get_lemma(std::vector<TheoryLit>& out) {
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

euf::EqDynAck* EufDynAck::get_lemma_proof(std::uint64_t handle) const {
    auto it = lemmas_.find(handle);
    return new euf::EqDynAck(it->second.first, it->second.second);
}

void EufDynAck::retract_lemma(std::uint64_t handle) {
    auto it = lemmas_.find(handle);
    const TermPair pair = it->second;
    stats_.erase(pair);
    lemmas_.erase(handle);
    --active_lemmas_;
    ++deleted_;
}

} // namespace zent
