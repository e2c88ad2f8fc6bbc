/*
 * Replaces subterms that a not yet seen input can drive to a wanted value by proxy constants, and
 * gives back a proxy's definition when a later session needs it. A session runs from open_session
 * through calls of the operator to close_session, which hands out the restored constraints and
 * marks the session's constants as seen. Within a call, the parent map and a work queue carry
 * freeness upwards from the inputs, then one bottom-up pass builds the new formula. State that
 * outlives a call is rolled back through the undo log.
 */
#include "zentrov/preprocess/freecoder.h"

#include "zentrov/preprocess/freeinputrules.h"
#include "zentrov/terms/termmanager.h"

#include <string>

namespace zent {

VisitAnswer FreeCoder::ParentFinder::visit(const Term* t, bool) {
    // The inner map is keyed by the parent, so f(x, x) gives x a single entry: the parent count
    // does not show that an operand is used twice.
    for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
        (*parents)[t->get_child(i)][t] = true;
    }
    ++visits;
    return VISIT_CHILDREN;
}

VisitAnswer FreeCoder::VariableFinder::visit(const Term* t, bool previsit) {
    if (previsit && mgr->is_constant(t->get_symbol())) {
        found->push_back(t);
    }
    return VISIT_CHILDREN;
}

FreeCoder::FreeCoder(TermManager* mgr, RewriteStack* rewrite_stack, bool model_generation)
    : mgr_(mgr), owns_logger_(true), logger_(new Logger()), rewrite_stack_(rewrite_stack),
      restore_acc_(nullptr), call_count_(0), model_generation_(model_generation) {
    tests_.push_back(new BVFreeCoderTest(mgr, this));
    tests_.push_back(new BoolFreeCoderTest(mgr, this));
    tests_.push_back(new ArrayFreeCoderTest(mgr, this));
}

FreeCoder::~FreeCoder() {
    for (test_fun* t : tests_) {
        delete t;
    }
    if (owns_logger_) {
        delete logger_;
    }
}

void FreeCoder::set_logger(Logger* logger) {
    if (owns_logger_) {
        delete logger_;
    }
    owns_logger_ = false;
    logger_ = logger;
}

Logger& FreeCoder::log(int level) {
    Logger& l = (*logger_)("FREECODER");
    l << loglevel(level);
    if (logger_->section_enabled("FREECODER") && level >= 0 && level <= logger_->get_verbosity()) {
        l << "FREECODER - ";
    }
    return l;
}

bool FreeCoder::is_constant(const Term* t) const {
    return mgr_->is_constant(t->get_symbol());
}

bool FreeCoder::is_proxy_for_unconstrained_term(const Term* t) const {
    return proxy_map_.find(t) != proxy_map_.end() && !has_its_unconstraint_part_restored(t);
}

const Term* FreeCoder::proxied_term(const Term* proxy) const {
    auto found = proxy_map_.find(proxy);
    return found == proxy_map_.end() ? nullptr : found->second;
}

bool FreeCoder::is_replaceable(const Term* t) const {
    if (is_constant(t)) {
        return has_not_previously_appeared(t);
    }
    return replaceable_.find(t) != replaceable_.end();
}

// Does not look for duplicates, so callers ask is_in_queue first: a term queued twice would lose
// its queued_ mark while a copy still waited.
void FreeCoder::enqueue(const Term* t) {
    queue_.push_back(t);
    queued_.insert(t);
}

const Term* FreeCoder::dequeu() {
    const Term* t = queue_.front();
    queue_.pop_front();
    queued_.erase(t);
    return t;
}

// True with a parent means one live link, true with null means none, false means at least two.
// Links switched off earlier in the call are skipped. The lookup may insert an empty list, so this
// must not run inside a loop over parents_.
bool FreeCoder::has_lt_two_parents_in_this_session(const Term* t, const Term*& parent) {
    parent = nullptr;
    for (const auto& entry : parents_[t]) {
        if (!entry.second) {
            continue;
        }
        if (parent) {
            parent = nullptr;
            return false;
        }
        parent = entry.first;
    }
    return true;
}

bool FreeCoder::is_still_a_child_of_term_in_this_session(const Term* c, const Term* p) {
    return parents_[c][p];
}

void FreeCoder::remove_from_parent_list_for_this_session(const Term* c, const Term* p) {
    parents_[c][p] = false;
}

// Needs a replaceable term with exactly one live parent. The root has none, so it is never free,
// though it can be replaced itself.
bool FreeCoder::is_free_in_this_session(const Term* t) {
    if (!is_replaceable(t)) {
        return false;
    }
    const Term* parent = nullptr;
    if (!has_lt_two_parents_in_this_session(t, parent) || !parent) {
        return false;
    }
    // An input constant becomes its own proxy, which marks it as found free without a definition
    // to restore. The lookup protects real proxies met again in a later call: they keep the term
    // they stand for.
    if (is_constant(t) && proxy_map_.find(t) == proxy_map_.end()) {
        proxy_map_[t] = t;
    }
    return true;
}

bool FreeCoder::child_still_frees_parent_in_current_session(const Term* child,
                                                            const Term* parent) const {
    auto found = freed_parent_.find(child);
    return found != freed_parent_.end() && found->second == parent &&
           !has_its_unconstraint_part_restored(child);
}

bool FreeCoder::can_be_declared_replaceable(const Term* t) {
    if (is_constant(t)) {
        return is_free_in_this_session(t);
    }
    return apply_freerulers(tests_, t, true);
}

const Term* FreeCoder::return_proxy_for_unconstrained_term(const Term* t) {
    // The name comes from the term's id, so term 42 maps to .free_42_ each time, and a new
    // declaration after backtracking finds the same symbol again.
    const std::string name = ".free_" + std::to_string(t->get_id()) + "_";
    const Symbol* s = mgr_->get_signature()->get_symbol(name.c_str());
    if (!s) {
        s = mgr_->make_symbol(name, t->get_symbol()->get_output_type());
    }
    return mgr_->make_constant(s);
}

void FreeCoder::open_session() {
    call_count_ = 0;
    restore_acc_ = mgr_->make_true();
}

const Term* FreeCoder::operator()(const Term* t) {
    parents_.clear();
    declared_in_call_.clear();
    free_children_.clear();
    new_proxies_.clear();

    // Terms replaced in earlier sessions become their proxies before parents are counted, so one
    // that comes back is seen as a constant and can be found in freed_parent_ below.
    if (call_count_ == 0 && !freed_parent_.empty()) {
        t = evaluate_according_to_replacabe_terms(t);
    }
    ParentFinder finder{mgr_, &parents_, 0};
    TermVisitor<ParentFinder> visitor(&finder, true);
    visitor.visit(t, true);

    std::vector<const Term*> constants;
    for (const auto& entry : parents_) {
        if (is_constant(entry.first)) {
            constants.push_back(entry.first);
        }
    }
    // A formula that is one constant has no parent list, yet the constant
    // occurs and is never free again.
    if (is_constant(t)) {
        constants.push_back(t);
    }
    std::vector<const Term*> to_examine;
    std::vector<const Term*> reappearing;
    for (const Term* c : constants) {
        if (has_not_previously_appeared(c)) {
            session_consts_.insert(c);
            const Term* p = nullptr;
            has_lt_two_parents_in_this_session(c, p);
            if (is_free_in_this_session(c)) {
                to_examine.push_back(p);
            }
        }
        if (freed_parent_.find(c) != freed_parent_.end()) {
            reappearing.push_back(c);
        }
    }
    // Restoration drains the same queue that replacement uses, so it must finish before the
    // parents in to_examine are queued.
    if (call_count_ == 0) {
        for (const Term* c : reappearing) {
            if (!is_in_queue(c) && !has_its_unconstraint_part_restored(c)) {
                enqueue(c);
            }
        }
        restore_acc_ = calculate_constraints_that_must_be_restored();
    }
    for (const Term* p : to_examine) {
        if (!is_in_queue(p)) {
            enqueue(p);
        }
    }
    const Term* result = replace_replaceable_terms(t);

    log(2) << "We can replace " << declared_in_call_.size() << " / " << finder.visits << " .."
           << endlog;
    log(2) << "We can replace: " << endlog;
    for (const Term* p : new_proxies_) {
        log(2) << p->to_str() << " <== " << proxy_map_.find(p)->second->to_shallow_str() << endlog;
    }
    ++call_count_;
    return result;
}

// Works upwards until the queue is empty, then rewrites once. Take the root x + a = b over
// bit-vectors, with x new and a, b seen before: x frees x + a, which is declared and has the root
// as its one parent; the root is then queued and declared through its free left side, and the
// result is the root's proxy.
const Term* FreeCoder::replace_replaceable_terms(const Term* root) {
    while (!queue_.empty()) {
        const Term* t = dequeu();
        const Term* parent = nullptr;
        if (!is_replaceable(t) && can_be_declared_replaceable(t)) {
            declare_replaceable(t);
            for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
                const Term* c = t->get_child(i);
                // Free children keep their link, as it is what makes them free. The others lose it
                // because t leaves the formula: a child shared by t and u is left with u alone and
                // may now be free.
                if (is_free_in_this_session(c) || !is_still_a_child_of_term_in_this_session(c, t)) {
                    continue;
                }
                remove_from_parent_list_for_this_session(c, t);
                if (has_lt_two_parents_in_this_session(c, parent) && !is_in_queue(c)) {
                    enqueue(c);
                }
            }
        } else if (t != root && has_lt_two_parents_in_this_session(t, parent) && !parent) {
            // t no longer occurs in the rewritten formula.
            for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
                const Term* c = t->get_child(i);
                if (!is_still_a_child_of_term_in_this_session(c, t)) {
                    continue;
                }
                remove_from_parent_list_for_this_session(c, t);
                if (!is_in_queue(c)) {
                    enqueue(c);
                }
            }
        }
        if (is_free_in_this_session(t)) {
            has_lt_two_parents_in_this_session(t, parent);
            if (!is_replaceable(parent) && !is_in_queue(parent)) {
                enqueue(parent);
            }
        }
    }
    return evaluate_according_to_replacabe_terms(root);
}

void FreeCoder::declare_replaceable(const Term* t) {
    log(2) << t->to_shallow_str() << " (" << t->get_id() << ") is replaceable " << endlog;
    replaceable_.insert(t);
    const Term* proxy = return_proxy_for_unconstrained_term(t);
    declared_in_call_[t] = proxy;
    declared_of_[proxy] = t;
    std::vector<const Term*>& children = free_children_[t];
    children.clear();
    for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
        const Term* c = t->get_child(i);
        if (is_free_in_this_session(c)) {
            log(2) << c->to_shallow_str() << " is a free child responsible for this .." << endlog;
            children.push_back(c);
        }
    }
    new_proxies_.push_back(proxy);
    if (rewrite_stack_) {
        rewrite_stack_->push_rewrite(FreeCodeRewriteStep(this, proxy));
    }
    // As a session constant the proxy counts as seen after close_session, so later sessions cannot
    // use it as a free input.
    session_consts_.insert(proxy);
    undo_.push_back(UndoStep{0, proxy});
}

// Bottom-up rewriting with an explicit stack, so deep terms do not exhaust the call stack. A term
// is rebuilt once all its children have images.
const Term* FreeCoder::evaluate_according_to_replacabe_terms(const Term* root) {
    TermMap image;
    std::vector<const Term*> stack{root};
    while (!stack.empty()) {
        const Term* u = stack.back();
        if (image.find(u) != image.end()) {
            stack.pop_back();
            continue;
        }
        bool pushed = false;
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            const Term* c = u->get_child(i);
            if (image.find(c) == image.end()) {
                stack.push_back(c);
                pushed = true;
            }
        }
        if (pushed) {
            continue;
        }
        stack.pop_back();
        args_.clear();
        bool changed = false;
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            const Term* c = u->get_child(i);
            const Term* img = image.find(c)->second;
            changed = changed || img != c;
            args_.push_back(img);
        }
        const Term* rebuilt = changed ? mgr_->make_term(u->get_symbol(), args_) : u;
        // The constant check matters because is_replaceable also holds for a constant not seen
        // before, and such inputs must stay as they are.
        if (!is_constant(u) && is_replaceable(u)) {
            const Term* proxy = return_proxy_for_unconstrained_term(u);
            image[u] = proxy;
            // The definition is built over the children's images: with p for x + a, the term not(x
            // + a) is stored as not(p).
            proxy_map_[proxy] = rebuilt;
            // The list is empty for a term declared in an earlier call, so links recorded then
            // stay unchanged.
            for (const Term* c : free_children_[u]) {
                freed_parent_[image.find(c)->second] = proxy;
            }
        } else {
            image[u] = rebuilt;
        }
    }
    return image.find(root)->second;
}

// Climbs from each queued constant to the term it freed. Let x have freed x + a with proxy p, and
// p have freed not(x + a) with proxy q. When x comes back, it is marked without a constraint of
// its own, then p = x + a is added, then q = not(p).
const Term* FreeCoder::calculate_constraints_that_must_be_restored() {
    const Term* acc = mgr_->make_true();
    std::vector<const Term*> found;
    while (!queue_.empty()) {
        const Term* x = dequeu();
        restore_unconstraint_formula_for_proxy(x, acc);
        auto parent = freed_parent_.find(x);
        if (parent != freed_parent_.end()) {
            const Term* p = parent->second;
            const Term* proxied = proxied_term(p);
            const bool still_free = proxied && apply_freerulers(tests_, proxied, false);
            if (!still_free && !is_in_queue(p) && !has_its_unconstraint_part_restored(p)) {
                enqueue(p);
            }
        }
        const Term* definition = proxied_term(x);
        found.clear();
        VariableFinder finder{mgr_, &found};
        TermVisitor<VariableFinder> visitor(&finder, true);
        // A restored definition brings its constants back into use, so those that freed another
        // term are queued too. One that freed x itself is skipped, since the definition using it
        // has just been restored.
        visitor.visit(definition ? definition : x, true);
        for (const Term* h : found) {
            auto hp = freed_parent_.find(h);
            if (hp != freed_parent_.end() && hp->second != x && !is_in_queue(h) &&
                !has_its_unconstraint_part_restored(h)) {
                enqueue(h);
            }
        }
    }
    return acc;
}

const Term* FreeCoder::restore_constraints_of(const Term* t) {
    std::vector<const Term*> found;
    VariableFinder finder{mgr_, &found};
    TermVisitor<VariableFinder> visitor(&finder, true);
    visitor.visit(t, true);
    for (const Term* h : found) {
        if (freed_parent_.find(h) != freed_parent_.end() && !is_in_queue(h) &&
            !has_its_unconstraint_part_restored(h)) {
            enqueue(h);
        }
        // The engine knows the constant now: a later session may not take
        // it for a free input.
        if (has_not_previously_appeared(h)) {
            appeared_.insert(h);
            undo_.push_back(UndoStep{2, h});
        }
    }
    return calculate_constraints_that_must_be_restored();
}

void FreeCoder::restore_unconstraint_formula_for_proxy(const Term* x, const Term*& acc) {
    // Marked before the caller queues anything further, so x cannot be queued again and the
    // restoration ends.
    restored_.insert(x);
    const Term* t = proxied_term(x);
    if (t && t != x) {
        const Term* c = x->get_symbol()->get_output_type() == mgr_->get_bool_type()
                            ? mgr_->make_iff(t, x)
                            : mgr_->make_equal(t, x);
        log(2) << "restoring the constraint for " << x->to_str() << " <== " << c->to_shallow_str()
               << endlog;
        acc = mgr_->make_and(acc, c);
    }
    undo_.push_back(UndoStep{1, x});
}

void FreeCoder::close_session(const Term*& out) {
    out = restore_acc_ ? restore_acc_ : mgr_->make_true();
    log(2) << "Restoring the following constraints: " << out->to_shallow_str() << " .." << endlog;
    restore_acc_ = nullptr;
    // Constants are marked here and not when first met, because being free during the session
    // requires that they have not appeared yet.
    for (const Term* c : session_consts_) {
        appeared_.insert(c);
        undo_.push_back(UndoStep{2, c});
    }
    session_consts_.clear();
}

void FreeCoder::push_backtrack_point() {
    log(2) << "pushing bt point " << endlog;
    undo_.push_back(UndoStep{3, nullptr});
}

// Undoes steps in reverse order down to the latest backtrack point, which is consumed as well;
// without one the whole log is undone.
void FreeCoder::pop_backtrack_point() {
    log(2) << "poping bt point " << endlog;
    while (!undo_.empty()) {
        const UndoStep step = undo_.back();
        undo_.pop_back();
        const Term* t = step.term;
        switch (step.kind) {
        case 0: {
            auto declared = declared_of_.find(t);
            if (declared != declared_of_.end()) {
                replaceable_.erase(declared->second);
                declared_of_.erase(t);
            }
            proxy_map_.erase(t);
            freed_parent_.erase(t);
            log(2) << "The term proxied by " << t->to_str() << " is no longer replacable .."
                   << endlog;
            break;
        }
        case 1:
            restored_.erase(t);
            log(2) << "The constraints corresponding to " << t->to_str()
                   << " are no longer restored .." << endlog;
            break;
        case 2: {
            appeared_.erase(t);
            // The link goes too: once the constant is new again, a term it freed in the undone
            // session must not trigger a restoration.
            freed_parent_.erase(t);
            // A fresh constant is no free input of anything.
            auto self = proxy_map_.find(t);
            if (self != proxy_map_.end() && self->second == t) {
                proxy_map_.erase(t);
            }
            log(2) << t->to_str() << " will be considered a fresh var again .." << endlog;
            break;
        }
        default:
            return;
        }
    }
}

} // namespace zent
