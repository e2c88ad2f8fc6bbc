/*
 * Turns top-level facts of a formula into substitutions and rewrites the remaining facts with
 * them, until an iteration finds none, leaves the formula as it was, or reaches the limit. An
 * iteration asks the registered finders about facts whose answer may have changed, orders the
 * candidates by dependency while breaking cycles, rewrites the affected facts and merges the
 * eliminated terms into subst_map_, which later calls apply first. Eliminated constants that an
 * earlier call already met get their equality conjoined back at the end. The steps share
 * rewrite_cache_, visited_ and work_stack_; the cache fits one map at a time and must be emptied
 * before another is used.
 */
#include "zentrov/preprocess/toplevelpropagator.h"

#include "zentrov/simplify/termsimplifications.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/sortimpl.h"
#include "zentrov/utils/terminationtest.h"
#include "zentrov/utils/varmethodsetter.h"
#include "zentrov/utils/varsetter.h"

#include <algorithm>
#include <iostream>

namespace zent {

namespace {

// Empties a table. One that an earlier, bigger pass left with many buckets
// starts small again, so that emptying it costs what it holds.
template <class Table> void empty(Table& table) {
    // The size is read before emptying: with 10 entries the limit is 8 * 10 + 64 = 144, so a table
    // of 145 buckets is replaced and one of 144 is cleared in place.
    if (table.bucket_count() > 8 * table.size() + 64) {
        table = Table();
    } else {
        table.clear();
    }
}

// A sum in its linear normal form, the constant last; any other term as it
// is. Values composed along a chain of sums so stay as small as their form.
const Term* linear_form(TermManager* mgr, const Term* t) {
    // Composing x -> y + 1 with y -> z + 2 gives z + 3 here rather than a nested sum that grows
    // with the length of the chain.
    const Symbol* s = t->get_symbol();
    if (s != mgr->get_integer_sum_symbol() && s != mgr->get_rational_sum_symbol()) {
        return t;
    }
    termsimpl::CoeffMap coeffs;
    termsimpl::Args monomials;
    QNumber constant;
    bool all_int = true;
    termsimpl::poly_norm(mgr, t, nullptr, monomials, coeffs, constant, all_int);
    termsimpl::Args args;
    const Term* sum = termsimpl::poly_to_term(mgr, monomials, coeffs, args);
    // No monomial is left when they cancel, as in y - y + 4, so the value is the constant alone.
    if (!sum) {
        return mgr->make_number(constant);
    }
    if (sgn(constant) == 0) {
        return sum;
    }
    const Term* number = mgr->make_number(constant);
    // The supertype decides which sum symbol is used: an integer sum with the constant 1/2 has to
    // become a rational sum.
    const DataType* type = mgr->get_supertype(sum->get_symbol()->get_output_type(),
                                              number->get_symbol()->get_output_type());
    args.assign({sum, number});
    return mgr->do_make_term(type == mgr->get_integer_type() ? mgr->get_integer_sum_symbol()
                                                             : mgr->get_rational_sum_symbol(),
                             args);
}

} // namespace

// A finder overrides either this form or the one with keep. The default finds nothing.
bool ToplevelPropagator::subst_check_fun::operator()(ToplevelPropagator*, TermManager*, const Term*,
                                                     const Term*&, const Term*&) {
    return false;
}

bool ToplevelPropagator::subst_check_fun::operator()(ToplevelPropagator* prop, TermManager* mgr,
                                                     const Term* fact, const Term*& var,
                                                     const Term*& value, bool& keep) {
    // Finders that override the short form never ask for their fact to be kept, so keep is cleared
    // before delegating to them.
    keep = false;
    return (*this)(prop, mgr, fact, var, value);
}

// Searches for target and, on the way back up, records for a term the smallest and largest id
// among its leaves. A later search for a leaf skips a subterm whose range excludes the target:
// with leaves 3 and 8 the range is 3 to 8, so target 12 skips it, while target 5 still has to walk
// it.
VisitAnswer ToplevelPropagator::OccursCallback::visit(const Term* u, bool previsit) {
    if (previsit) {
        if (target_is_leaf) {
            auto range = leaf_ranges->find(u);
            if (range != leaf_ranges->end()) {
                const std::size_t id = target->get_id();
                if (id < range->second.first || id > range->second.second) {
                    return SKIP_CHILDREN;
                }
            }
        }
        // A strict search also stops at a forbidden term that is not protected, whatever the
        // target is. Such a term could sit in a subterm that the id range rules out, which is why
        // strict searches run with target_is_leaf false.
        if (u == target || (strict && owner->is_forbidden(u) && !owner->is_protected(u))) {
            found = true;
            return STOP_VISIT;
        }
        return VISIT_CHILDREN;
    }
    if (leaf_ranges->find(u) != leaf_ranges->end()) {
        return VISIT_CHILDREN;
    }
    const std::uint64_t arity = u->get_arity();
    if (arity == 0) {
        (*leaf_ranges)[u] = {u->get_id(), u->get_id()};
        return VISIT_CHILDREN;
    }
    // Starts as an empty range, so the first child sets both ends. If a child has no range, u gets
    // none either and is walked in full next time, since a partial range could hide the target.
    std::pair<std::size_t, std::size_t> range{~std::size_t(0), 0};
    for (std::uint64_t i = 0; i < arity; ++i) {
        auto child = leaf_ranges->find(u->get_child(i));
        if (child == leaf_ranges->end()) {
            return VISIT_CHILDREN;
        }
        range.first = std::min(range.first, child->second.first);
        range.second = std::max(range.second, child->second.second);
    }
    (*leaf_ranges)[u] = range;
    return VISIT_CHILDREN;
}

// With a filter the visit collects the members of that set and ignores pred; without one it
// collects the terms that pred accepts. Callers set all three fields before a visit, because the
// callback object is shared.
VisitAnswer ToplevelPropagator::SeenVarsCallback::visit(const Term* u, bool previsit) {
    if (previsit) {
        const bool collect =
            filter ? filter->find(u) != filter->end() : (pred && (owner->*pred)(u));
        if (collect) {
            out->insert(u);
        }
    }
    return VISIT_CHILDREN;
}

ToplevelPropagator::ToplevelPropagator(TermManager* mgr, RewriteStack* rewrite_stack,
                                       bool model_generation)
    : mgr_(mgr), rewrite_stack_(rewrite_stack), model_generation_(model_generation),
      logger_(new Logger()), owns_logger_(true), termination_test_(nullptr),
      expensive_allowed_(true), occurs_callback_{this, nullptr, &leaf_ranges_, false, false, false},
      occurs_visitor_(&occurs_callback_, true, mgr->get_visit_marks()),
      seen_callback_{this, &ToplevelPropagator::as_constant, nullptr, nullptr},
      seen_visitor_(&seen_callback_, true, mgr->get_visit_marks()), in_search_(false), facts_(mgr) {
    (void)model_generation_;
}

ToplevelPropagator::~ToplevelPropagator() {
    for (auto& entry : finders_) {
        for (subst_check_fun* f : entry.second) {
            delete f;
        }
    }
    if (owns_logger_) {
        delete logger_;
    }
}

// The caller keeps ownership of the new logger, which has to stay alive while it is used here. The
// destructor deletes just the logger made in the constructor.
void ToplevelPropagator::set_logger(Logger* logger) {
    if (owns_logger_) {
        delete logger_;
    }
    owns_logger_ = false;
    logger_ = logger;
}

// Takes ownership of the finder, which the destructor deletes through this table, so one object
// may be registered once only. Finders of a tag are asked in the order of registration.
void ToplevelPropagator::register_substitution(SymbolTag::tag tag, subst_check_fun* finder) {
    finders_[tag].push_back(finder);
}

Logger& ToplevelPropagator::log(int level) {
    Logger& l = (*logger_)("TOPLEVELPROP");
    l << loglevel(level);
    if (logger_->section_enabled("TOPLEVELPROP") && level >= 0 &&
        level <= logger_->get_verbosity()) {
        logger_->clear_interactive_progress();
        l << "TOPLEVELPROP - ";
    }
    return l;
}

void ToplevelPropagator::poll() const {
    if (termination_test_) {
        (*termination_test_)();
    }
}

bool ToplevelPropagator::as_constant(const Term* t) const {
    return mgr_->is_constant(t->get_symbol());
}

const Term* ToplevelPropagator::get_subst_value(const Term* t) const {
    auto found = subst_map_.find(t);
    return found == subst_map_.end() ? nullptr : found->second;
}

// Stored values may mention terms eliminated in a later iteration or call, so the value is
// rewritten until stable. With x -> y + 1 from one iteration and y -> 3 from the next,
// get_subst_value(x) still gives y + 1, while this gives the term built from 3 + 1.
const Term* ToplevelPropagator::get_substitution(const Term* t) {
    auto found = subst_map_.find(t);
    if (found == subst_map_.end()) {
        return nullptr;
    }
    return perform_substitutions_fixpoint(found->second, subst_map_);
}

// A null entry in seen_trail_ marks a backtrack point. The constants recorded above it stop
// counting as seen, except those that hold_constants has pinned.
void ToplevelPropagator::pop_backtrack_point() {
    while (!seen_trail_.empty()) {
        const Term* t = seen_trail_.back();
        seen_trail_.pop_back();
        if (!t) {
            break;
        }
        if (held_consts_.find(t) == held_consts_.end()) {
            seen_consts_.erase(t);
        }
    }
}

// Pinned constants are not put on the trail. One that is on it already survives too, because
// popping checks held_consts_ first.
void ToplevelPropagator::hold_constants(const Term* t) {
    TermSet found;
    find_consts(t, found);
    for (const Term* c : found) {
        held_consts_.insert(c);
        seen_consts_.insert(c);
    }
}

// A limit of zero or less iterates until nothing changes. Type checking is off while the call runs
// and the setter restores its earlier state on the way out.
const Term* ToplevelPropagator::operator()(const Term* formula, int limit) {
    VarMethodSetter<bool, TermManager> typecheck(mgr_, &TermManager::enable_typechecking, false,
                                                 mgr_->is_typechecking_enabled());
    current_consts_.clear();
    // The formula may mention terms that earlier calls eliminated, so their substitutions go in
    // before the search. current_consts_ therefore holds the constants that are left after that,
    // including those this call goes on to eliminate.
    const Term* f = perform_substitutions_fixpoint(formula, subst_map_);
    find_consts(f, current_consts_);
    expensive_allowed_ = true;

    // The iterations work on the facts of f, left to right: each rewrites
    // only the facts that mention its substituted terms, and the formula
    // is made once at the end.
    facts_.reset(f);
    outcomes_.assign(facts_.size(), FactOutcome());
    std::vector<FactId> stale;
    std::vector<FactId> found;
    facts_.facts(stale);
    std::vector<const Term*> restated;
    std::vector<TermPair> candidates;
    DepMap deps;
    for (int i = 0; limit <= 0 || i < limit;) {
        log(2) << "iter: " << i << endlog;
        candidates.clear();
        empty(deps);
        empty(rewrite_cache_);
        find_fact_candidates(stale, found, candidates, deps);
        prepare_substitution_map(candidates, deps, working_map_);
        stale.clear();
        // Without a substitution the formula stays as it is. With one whose
        // term leaves the formula it changes; when every one restates its
        // equality, the formula may come out as it was.
        const bool substituted = !working_map_.empty();
        // keep_list_ holds the substitutions whose equality is conjoined again. If it covers the
        // whole map, the iteration can rebuild the very same formula, and comparing the term from
        // before with the one after is what ends the loop.
        const bool restating_only = substituted && keep_list_.size() == working_map_.size();
        const Term* before = restating_only ? facts_.formula() : nullptr;
        rewrite_facts(i == 0, stale);
        const bool protecting = !keep_list_.empty();
        // Kept terms leave the map before the equality is rebuilt; otherwise x = v would be
        // rewritten to v = v. Going from the last to the first, the term is still rewritten by
        // what remains: with f(a) kept and a -> 3, the conjoined equality is on f(3), and that
        // term becomes the protected one.
        for (auto it = keep_list_.rbegin(); it != keep_list_.rend(); ++it) {
            working_map_.erase(it->first);
            const Term* d = perform_substitutions_fixpoint(it->first, working_map_);
            facts_.conjoin(mgr_->make_equal(d, it->second), stale);
            set_protected(d);
        }
        keep_list_.clear();
        // Settling follows all replacements and conjoined equalities of the iteration. It can
        // create facts too, so outcomes_, which is indexed by fact number, grows only afterwards.
        facts_.settle(stale);
        outcomes_.resize(facts_.size());
        if (protecting) {
            // A newly protected term may change what any finder answers.
            stale.clear();
            facts_.facts(stale);
        } else if (expensive_allowed_) {
            for (FactId n : found) {
                if (outcomes_[n].expensive) {
                    stale.push_back(n);
                }
            }
        }
        expensive_allowed_ = false;
        // Kept terms have been erased from the map by now, so only terms that really leave the
        // formula enter subst_map_. One already in seen_consts_ is noted, because formulas of
        // earlier calls mention it and still need its equality.
        for (const auto& entry : working_map_) {
            const Term* x = entry.first;
            if (seen_consts_.find(x) != seen_consts_.end()) {
                restated.push_back(x);
            }
            if (subst_map_.find(x) != subst_map_.end()) {
                log(2) << "BAD: " << outshallowterm{mgr_, x} << endlog;
                std::cout << "PREVIOUS SUBST:\n";
                for (const auto& s : subst_map_) {
                    std::cout << s.first->to_shallow_str() << " --> " << s.second->to_shallow_str()
                              << "\n";
                }
                std::cout.flush();
            }
            subst_map_[x] = entry.second;
        }
        ++i;
        if (!substituted || (restating_only && facts_.formula() == before)) {
            break;
        }
    }
    f = facts_.is_false() ? mgr_->make_false() : facts_.formula();
    facts_.clear();
    outcomes_.clear();

    // Done after the loop so that the value reflects the substitutions of all iterations. With x
    // -> y + 1 found first and y -> 3 later, the conjoined equality gives x the value built from 3
    // + 1.
    for (const Term* x : restated) {
        const Term* v = perform_substitutions_fixpoint(subst_map_.find(x)->second, subst_map_);
        const bool boolean = x->get_symbol()->get_output_type() == mgr_->get_bool_type();
        f = mgr_->make_and(f, boolean ? mgr_->make_iff(x, v) : mgr_->make_equal(x, v));
    }

    empty(working_map_);
    // Must come after the loop: had these constants counted as seen before it, each one eliminated
    // in this call would be restated. Only newly inserted ones go on the trail, so popping does
    // not forget constants of an outer level.
    for (const Term* c : current_consts_) {
        if (seen_consts_.insert(c).second) {
            seen_trail_.push_back(c);
        }
    }
    leaf_ranges_.clear();
    work_stack_.clear();
    empty(visited_);
    empty(candidate_set_);
    empty(order_);
    current_consts_.clear();
    return f;
}

// Asks the finders about the stale facts and reuses the stored outcomes of the others. found
// carries over between iterations and is brought up to date here, so candidates come from old and
// new answers together, left to right.
void ToplevelPropagator::find_fact_candidates(std::vector<FactId>& stale,
                                              std::vector<FactId>& found,
                                              std::vector<TermPair>& candidates, DepMap& deps) {
    begin_search();
    // While this is set, occurs answers false, so a finder does not turn down a circular
    // definition through it. Cycles are left to prepare_substitution_map, which sees all
    // candidates together.
    VarSetter<bool> searching(in_search_, true, in_search_);
    const Term* x = nullptr;
    const Term* v = nullptr;
    bool keep = false;
    if (facts_.is_false()) {
        // The formula is the constant false, its only fact.
        found.clear();
        if (is_substitution(mgr_->make_false(), x, v, keep)) {
            offer_candidate(x, v, keep, candidates);
        }
    } else {
        auto by_position = [this](FactId a, FactId b) {
            return facts_.position(a) < facts_.position(b);
        };
        std::sort(stale.begin(), stale.end(), by_position);
        stale.erase(std::unique(stale.begin(), stale.end()), stale.end());
        // A fact that stands at several leaves is asked once.
        hsh::HashMap<const Term*, FactId> asked;
        for (FactId n : stale) {
            if (!facts_.is_fact(n)) {
                continue;
            }
            const Term* fact = facts_.fact(n);
            FactOutcome& out = outcomes_[n];
            auto same = asked.find(fact);
            if (same != asked.end()) {
                out = outcomes_[same->second];
            } else {
                asked[fact] = n;
                out = FactOutcome();
                out.found = find_substitution(fact, out.var, out.value, out.keep, out.expensive);
            }
            if (out.found) {
                found.push_back(n);
            }
        }
        // Drops entries that are no longer facts or that, asked again, gave no substitution.
        // Sorting by position then matters because offer_candidate keeps the first value offered
        // for a term.
        std::size_t kept = 0;
        for (FactId n : found) {
            if (facts_.is_fact(n) && outcomes_[n].found) {
                found[kept++] = n;
            }
        }
        found.resize(kept);
        std::sort(found.begin(), found.end(), by_position);
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (FactId n : found) {
            const FactOutcome& out = outcomes_[n];
            if (visited_.insert(facts_.fact(n)).second) {
                offer_candidate(out.var, out.value, out.keep, candidates);
            }
        }
    }
    // Needs the complete candidate_set_, since a value may mention a candidate that was offered
    // after it.
    for (const TermPair& c : candidates) {
        compute_subst_dependencies(c.term(), c.value(), candidate_set_, deps);
    }
}

// Relies on rewrite_cache_ as prepare_substitution_map left it. Its entries hold for the finished
// map: a value was rewritten only when the candidates it mentions were already in the map or had
// been dropped.
void ToplevelPropagator::rewrite_facts(bool first, std::vector<FactId>& changed) {
    if (working_map_.empty() || facts_.is_false()) {
        return;
    }
    std::vector<FactId> targets;
    if (first) {
        facts_.facts_in_pass_order(targets);
    } else {
        std::vector<const Term*> keys;
        keys.reserve(working_map_.size());
        for (const auto& entry : working_map_) {
            keys.push_back(entry.first);
        }
        facts_.facts_mentioning(keys, targets);
        // A pass over the whole formula meets the facts from the right.
        std::sort(targets.begin(), targets.end(),
                  [this](FactId a, FactId b) { return facts_.position(a) > facts_.position(b); });
    }
    for (FactId n : targets) {
        // The targets were listed before any replacement, so each is checked to be a fact still
        // before its term is read.
        if (!facts_.is_fact(n)) {
            continue;
        }
        const Term* fact = facts_.fact(n);
        const Term* image = perform_substitutions(fact, working_map_);
        if (image != fact) {
            facts_.replace(n, image, changed);
        }
    }
}

// Looks at the type of each distinct subterm, so an array deep inside an integer term, as in a
// read from it, counts as well. The seen set keeps shared subterms from being walked again.
bool ToplevelPropagator::mentions_array(const Term* t) const {
    std::vector<const Term*> stack{t};
    TermSet seen;
    while (!stack.empty()) {
        const Term* u = stack.back();
        stack.pop_back();
        if (!seen.insert(u).second) {
            continue;
        }
        if (mgr_->is_array_type(u->get_symbol()->get_output_type(), nullptr, nullptr)) {
            return true;
        }
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            stack.push_back(u->get_child(i));
        }
    }
    return false;
}

bool ToplevelPropagator::is_substitution(const Term* fact, const Term*& var, const Term*& value,
                                         bool& keep) {
    bool expensive = false;
    return find_substitution(fact, var, value, keep, expensive);
}

bool ToplevelPropagator::find_substitution(const Term* fact, const Term*& var, const Term*& value,
                                           bool& keep, bool& expensive) {
    auto found = finders_.find(mgr_->get_tag(fact->get_symbol()));
    if (found == finders_.end()) {
        return false;
    }
    // The first finder that answers decides. If the array test then rejects its answer, later
    // finders are not tried for this fact.
    for (subst_check_fun* finder : found->second) {
        if (!expensive_allowed_ && finder->is_expensive()) {
            continue;
        }
        if ((*finder)(this, mgr_, fact, var, value, keep)) {
            expensive = finder->is_expensive();
            // The model could not give eliminated terms values that agree
            // with the array values: array terms stay in the problem unless
            // their fact is kept.
            return keep || !model_generation_ || !(mentions_array(var) || mentions_array(value));
        }
    }
    return false;
}

void ToplevelPropagator::begin_search() {
    empty(rewrite_cache_);
    // Forbidden terms last for one search; protected ones are carried into each search anew.
    forbidden_ = protected_;
    empty(visited_);
    empty(candidate_set_);
}

void ToplevelPropagator::offer_candidate(const Term* x, const Term* v, bool keep,
                                         std::vector<TermPair>& candidates) {
    // The first definition of a term wins. With x = 1 and x = y both offered, x -> 1 is the
    // candidate, and the second fact is merely rewritten by it.
    if (candidate_set_.insert(x).second) {
        candidates.emplace_back(x, v, keep);
        log(2) << "candidate: " << outshallowterm{mgr_, x} << " --> " << outshallowterm{mgr_, v}
               << endlog;
    }
}

// Does the same search on a whole formula, without stored outcomes. It adds to candidates and deps
// and does not empty them.
void ToplevelPropagator::find_candidate_substitutions(const Term* formula,
                                                      std::vector<TermPair>& candidates,
                                                      DepMap& deps) {
    begin_search();
    VarSetter<bool> searching(in_search_, true, in_search_);
    work_stack_.clear();
    work_stack_.push_back(formula);
    const Symbol* conj = mgr_->get_and_symbol();
    while (!work_stack_.empty()) {
        const Term* t = work_stack_.back();
        work_stack_.pop_back();
        if (!visited_.insert(t).second) {
            continue;
        }
        if (t->get_symbol() == conj) {
            // Children are pushed last to first so that they are popped left to right: and(a,
            // and(b, c), d) is asked in the order a, b, c, d.
            for (std::uint64_t i = t->get_arity(); i > 0; --i) {
                work_stack_.push_back(t->get_child(i - 1));
            }
            continue;
        }
        const Term* x = nullptr;
        const Term* v = nullptr;
        bool keep = false;
        if (is_substitution(t, x, v, keep)) {
            offer_candidate(x, v, keep, candidates);
        }
    }
    for (const TermPair& c : candidates) {
        compute_subst_dependencies(c.term(), c.value(), candidate_set_, deps);
    }
}

// Records which candidates occur in v, x itself included if it does. Those are the edges that
// prepare_substitution_map follows.
void ToplevelPropagator::compute_subst_dependencies(const Term* x, const Term* v,
                                                    const TermSet& candidates, DepMap& deps) {
    TermSet& out = deps[x];
    seen_callback_.pred = nullptr;
    seen_callback_.out = &out;
    seen_callback_.filter = &candidates;
    seen_visitor_.visit(v, true);
}

void ToplevelPropagator::find_consts(const Term* t, TermSet& out) {
    seen_callback_.pred = &ToplevelPropagator::as_constant;
    seen_callback_.out = &out;
    seen_callback_.filter = nullptr;
    seen_visitor_.visit(t, true);
}

// Orders the candidates depth first so that a term is numbered after the candidates its value
// mentions, drops terms that close a cycle, and composes the values so that one rewriting pass
// applies them all. Leaves rewrite_cache_ filled for the map in out.
void ToplevelPropagator::prepare_substitution_map(std::vector<TermPair>& candidates, DepMap& deps,
                                                  TermMap& out) {
    empty(order_);
    // Borrows visited_, so the search must be finished with it. In order_, 0 means a term is still
    // open on the current path, which is why the counter starts at 1.
    TermSet& erased = visited_;
    empty(erased);
    work_stack_.clear();
    int counter = 1;
    for (std::size_t k = candidates.size(); k > 0; --k) {
        const Term* start = candidates[k - 1].term();
        if (order_.find(start) != order_.end()) {
            continue;
        }
        work_stack_.push_back(start);
        while (!work_stack_.empty()) {
            const Term* u = work_stack_.back();
            auto numbered = order_.find(u);
            if (numbered != order_.end() && numbered->second != 0) {
                work_stack_.pop_back();
                continue;
            }
            order_[u] = 0;
            bool pushed = false;
            auto du = deps.find(u);
            if (du != deps.end()) {
                for (const Term* d : du->second) {
                    auto od = order_.find(d);
                    if (od == order_.end()) {
                        work_stack_.push_back(d);
                        // Meeting an open term closes a cycle, and that term is dropped. For x ->
                        // y + 1 and y -> x - 1 the walk starts at y, the last candidate, and goes
                        // on to x, which finds y open: y is erased, x gets 1, y gets 2, and only x
                        // -> y + 1 remains. A term that occurs in its own value is dropped the
                        // same way.
                        pushed = true;
                    } else if (od->second == 0) {
                        if (erased.insert(d).second) {
                            log(2) << "erased: " << outshallowterm{mgr_, d} << endlog;
                        }
                    }
                }
            }
            if (!pushed) {
                work_stack_.pop_back();
                order_[u] = counter++;
            }
        }
    }

    empty(out);
    // The loop below needs the dependencies of a value in out before it rewrites that value, and
    // the numbers provide that order.
    sort(candidates, TopoSort_lt(order_));
    empty(rewrite_cache_);
    for (TermPair& c : candidates) {
        const Term* x = c.term();
        if (erased.find(x) != erased.end()) {
            continue;
        }
        auto dx = deps.find(x);
        if (dx != deps.end() && !dx->second.empty()) {
            c.set_value(linear_form(mgr_, perform_substitutions(c.value(), out)));
        }
        out[x] = c.value();
        log(2) << "subst: " << outshallowterm{mgr_, x} << " --> " << outshallowterm{mgr_, c.value()}
               << endlog;
        // A kept term stays in the formula, so no rewrite step is recorded for it. For an
        // eliminated one the step carries the term but not its value.
        if (c.keep()) {
            keep_list_.emplace_back(x, c.value());
        } else if (rewrite_stack_) {
            rewrite_stack_->push_rewrite(ToplevelpropRewriteStep(this, x));
        }
    }
}

// Applies the map once, bottom up, with an explicit stack instead of recursion. A mapped term is
// replaced by its value as it stands, and the value is not rewritten again. The cache is not
// emptied here, so callers must do that whenever the map differs from the one it was filled with.
const Term* ToplevelPropagator::perform_substitutions(const Term* t, const TermMap& map) {
    if (map.empty()) {
        return t;
    }
    std::vector<const Term*>& stack = rewrite_stack_terms_;
    stack.clear();
    stack.push_back(t);
    while (!stack.empty()) {
        const Term* u = stack.back();
        // A shared subterm can be on the stack several times; the later copies end here.
        if (rewrite_cache_.find(u) != rewrite_cache_.end()) {
            stack.pop_back();
            continue;
        }
        auto mapped = map.find(u);
        if (mapped != map.end()) {
            rewrite_cache_[u] = mapped->second;
            stack.pop_back();
            continue;
        }
        const std::uint64_t arity = u->get_arity();
        if (arity == 0) {
            stack.pop_back();
            poll();
            rewrite_cache_[u] = u;
            continue;
        }
        bool pushed = false;
        for (std::uint64_t i = 0; i < arity; ++i) {
            const Term* c = u->get_child(i);
            if (rewrite_cache_.find(c) == rewrite_cache_.end()) {
                stack.push_back(c);
                pushed = true;
            }
        }
        // u stays on the stack below its children and is met again once they are all in the cache.
        if (pushed) {
            continue;
        }
        stack.pop_back();
        poll();
        std::vector<const Term*>& args = args_;
        args.clear();
        bool changed = false;
        for (std::uint64_t i = 0; i < arity; ++i) {
            const Term* c = u->get_child(i);
            const Term* image = rewrite_cache_.find(c)->second;
            changed = changed || image != c;
            args.push_back(image);
        }
        // An unchanged term is returned as the same pointer, which is how callers tell that
        // nothing was replaced.
        rewrite_cache_[u] = changed ? mgr_->make_term(u->get_symbol(), args) : u;
    }
    return rewrite_cache_.find(t)->second;
}

// Repeats the pass until the term comes back unchanged. For x -> y + 1 and y -> 3, x < z takes two
// rewriting passes and a third that confirms the result. The map must be free of cycles: x -> y
// with y -> x would never settle.
const Term* ToplevelPropagator::perform_substitutions_fixpoint(const Term* t, const TermMap& map) {
    for (;;) {
        empty(rewrite_cache_);
        const Term* next = perform_substitutions(t, map);
        if (next == t) {
            return t;
        }
        t = next;
    }
}

// Tells whether x occurs in t; a strict call also answers true if t contains a forbidden term that
// is not protected.
bool ToplevelPropagator::occurs(const Term* x, const Term* t, bool strict) {
    if (in_search_) {
        return false;
    }
    occurs_callback_.target = x;
    occurs_callback_.strict = strict;
    occurs_callback_.found = false;
    occurs_callback_.target_is_leaf = false;
    if (!strict) {
        // Relies on arguments having smaller ids than the terms built from them: an x with id 40
        // cannot occur in a t with id 25. Strict calls skip this shortcut, because forbidden terms
        // may be in t even when x is not.
        if (x->get_id() > t->get_id()) {
            return false;
        }
        occurs_callback_.target_is_leaf = x->get_arity() == 0;
    }
    occurs_visitor_.visit(t, true);
    return occurs_callback_.found;
}

} // namespace zent
