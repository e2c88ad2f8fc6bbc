/*
 * Rewrites a formula so that fewer term if-then-elses remain, and can supply the two defining
 * clauses of one that does. simplify runs up to two passes in a fixed order: a path-based one that
 * drops a branch ruled out by an assumed condition, then a bottom-up one that rebuilds the formula
 * through simpl_1_. When the bottom-up pass meets a predicate over trees of constants it starts a
 * nested walk, and mode_ tells visit which of the two walks a callback belongs to. Results in
 * simpl_1_, simpl_2_ and conversions_ outlive a call of simplify, while path_, ite_free_ and the
 * call count are reset.
 */
#include "zentrov/preprocess/termiteencoder.h"

#include "zentrov/terms/termmanager.h"

#include <utility>

namespace zent {

namespace {

// One pending call of the minimisation. If-then-else frames go through the
// stages: 0 start, 1 condition minimised, 2 condition known, 3 then-branch
// minimised under a condition already on the path, 4 then-branch minimised
// under a condition pushed by this frame. Other frames: 0 start, 1 an
// argument minimised.
struct MinimisationFrame {
    const Term* term;
    int stage;
    // Null until stage 2. From then on it is the condition that the frame tests against path_ and
    // may add to it.
    const Term* condition;
    // Height of the shared argument stack when the frame was pushed; the entries from here up are
    // this term's own minimised arguments.
    std::size_t args_start;
    std::uint64_t next;
    // True once any finished argument came back with its flag set; it decides whether the rebuilt
    // term goes into ite_free_.
    bool flag;
};

// A pending comparison of two trees; expanded once its two halves are
// pushed.
struct ConversionFrame {
    const Term* first;
    const Term* second;
    bool expanded;
};

} // namespace

TermIteEncoder::TermIteEncoder(TermManager* mgr, bool ite_minimization, int call_limit,
                               bool ite_simplification)
    : mgr_(mgr), termination_test_(nullptr), ite_minimization_(ite_minimization),
      call_limit_(call_limit), call_count_(0), ite_simplification_(ite_simplification), mode_(0),
      visitor_(this, true, mgr->get_visit_marks()) {}

TermIteEncoder::~TermIteEncoder() = default;

bool TermIteEncoder::is_ite(const Term* t) const {
    return mgr_->is_term_ite(t->get_symbol(), nullptr);
}

// These are Boolean-valued as well, so the output type alone would not tell a connective from a
// comparison such as x < y.
bool TermIteEncoder::is_standard_bool(const Symbol* s) const {
    return s == mgr_->get_true_symbol() || s == mgr_->get_false_symbol() ||
           s == mgr_->get_and_symbol() || s == mgr_->get_or_symbol() ||
           s == mgr_->get_not_symbol() || s == mgr_->get_iff_symbol();
}

// For t = ite(c, 5, 7) the clauses are (not c or t = 5) and (c or t = 7): whichever value c takes
// satisfies one of them and leaves the other to fix t. The three children are read unchecked, so t
// must be an if-then-else.
bool TermIteEncoder::operator()(TermManager* mgr, const Term* t, std::vector<const Term*>& out) {
    const Term* c = t->get_child(0);
    const Term* then_eq = mgr->make_equal(t, t->get_child(1));
    const Term* not_c = mgr->make_not(c);
    out.push_back(mgr->make_or(not_c, then_eq));
    const Term* else_eq = mgr->make_equal(t, t->get_child(2));
    out.push_back(mgr->make_or(c, else_eq));
    return true;
}

const Term* TermIteEncoder::simplify(const Term* formula) {
    if (ite_minimization_) {
        // A condition left over from an earlier formula would make an if-then-else collapse
        // although nothing assumes that condition here.
        path_.clear();
        ite_free_.clear();
        call_count_ = 0;
        bool flag = false;
        formula = aggressively_simplify(formula, flag);
    }
    if (!ite_simplification_) {
        return formula;
    }
    // This concerns the basic pass alone; a minimisation without it returns before the check.
    if (!mgr_->is_simplification_enabled()) {
        throw ConstraintEncoder::error("can't perform Term-ITE simplifications because they are "
                                       "not enabled in the TermManager");
    }
    return do_basic_simplifications(formula);
}

// Uses an explicit stack, so deep nesting does not exhaust the call stack. A finished frame leaves
// its answer in result and result_flag, which the frame below reads on its next turn. Example:
// ite(c, ite(c, x, y), z) puts c on path_, the inner term finds it there and becomes x, and the
// outer one is rebuilt as ite(c, x, z).
const Term* TermIteEncoder::aggressively_simplify(const Term* t, bool& flag) {
    std::vector<MinimisationFrame> frames;
    std::vector<const Term*> args;
    const Term* result = nullptr;
    bool result_flag = false;
    bool limited = false;
    // Either answers at once (true, with the result set) or pushes a frame.
    auto call = [&](const Term* u) {
        // With a limit of 2, the first two calls go on and the third hands its term back
        // untouched. The terms around it are still rebuilt, so the result stays a complete
        // formula.
        if (call_limit_ != 0 && call_count_++ >= static_cast<std::uint64_t>(call_limit_)) {
            result = u;
            result_flag = false;
            limited = true;
            return true;
        }
        if (ite_free_.find(u) != ite_free_.end()) {
            result = u;
            result_flag = false;
            return true;
        }
        // The push may move the frames, so the calling frame's reference must not be used after
        // this.
        frames.push_back(MinimisationFrame{u, 0, nullptr, args.size(), 0, false});
        return false;
    };
    auto answer = [&](const Term* r, bool r_flag) {
        frames.pop_back();
        result = r;
        result_flag = r_flag;
    };

    if (call(t)) {
        if (!limited) {
            flag = false;
        }
        return t;
    }
    while (!frames.empty()) {
        MinimisationFrame& f = frames.back();
        const Term* u = f.term;
        if (is_ite(u)) {
            switch (f.stage) {
            case 0: {
                const Term* c = u->get_child(0);
                if (path_.find(c) == path_.end()) {
                    f.stage = 1;
                    call(c);
                } else {
                    f.condition = c;
                    f.stage = 2;
                }
                break;
            }
            case 1:
                f.condition = result;
                f.stage = 2;
                break;
            case 2:
                // Tested again because minimising can turn a condition into one that is already
                // assumed.
                if (path_.find(f.condition) != path_.end()) {
                    f.stage = 3;
                } else {
                    path_.insert(f.condition);
                    f.stage = 4;
                }
                call(u->get_child(1));
                break;
            case 3:
                if (!result_flag) {
                    ite_free_.insert(result);
                }
                // The condition holds here, so the then-branch replaces the whole term. The
                // condition stays on path_, since an enclosing frame put it there and still relies
                // on it.
                answer(result, result_flag);
                break;
            default: {
                const Term* c = f.condition;
                // The frame that added the condition takes it off again, because it holds in the
                // then-branch only. The else-branch enters the new term as it was, not minimised.
                path_.erase(c);
                const Term* then_branch = result;
                answer(mgr_->make_term_ite(c, then_branch, u->get_child(2)), true);
                break;
            }
            }
            continue;
        }
        if (f.stage == 0) {
            f.stage = 1;
        } else {
            args.push_back(result);
            f.flag = f.flag || result_flag;
            ++f.next;
        }
        if (f.next < u->get_arity()) {
            call(u->get_child(f.next));
            continue;
        }
        // For a binary term whose frame was pushed at height 3, entries 3 and 4 are its arguments;
        // cutting the stack back to 3 leaves the enclosing term's arguments on top.
        args_.assign(args.begin() + static_cast<std::ptrdiff_t>(f.args_start), args.end());
        args.resize(f.args_start);
        const bool r_flag = f.flag;
        const Term* r = mgr_->do_make_term(u->get_symbol(), args_);
        if (!r_flag) {
            ite_free_.insert(r);
        }
        answer(r, r_flag);
    }
    flag = result_flag;
    return result;
}

const Term* TermIteEncoder::do_basic_simplifications(const Term* formula) {
    // With another mode, visit would hand the terms to the other pass and simpl_1_ would get no
    // entry for the lookup below.
    mode_ = 0;
    visitor_.visit(formula, true);
    return simpl_1_.find(formula)->second;
}

int TermIteEncoder::visit(const Term* t, bool preorder) {
    if (mode_ == 0) {
        return visit_simpl_1(t, preorder);
    }
    if (mode_ == 1) {
        return visit_simpl_2(t, preorder);
    }
    return STOP_VISIT;
}

int TermIteEncoder::visit_simpl_1(const Term* t, bool preorder) {
    if (preorder) {
        return VISIT_CHILDREN;
    }
    poll();
    const Term* u = t;
    if (t->get_arity() > 0) {
        std::vector<const Term*> args;
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            // Looked up without a test for absence, so the arguments must have been finished
            // before their parent.
            args.push_back(simpl_1_.find(t->get_child(i))->second);
        }
        u = mgr_->make_term(t->get_symbol(), args);
    }
    // Different terms can become the same one when rebuilt; t then shares the result found for it
    // earlier.
    auto known = simpl_1_.find(u);
    if (known != simpl_1_.end()) {
        const Term* r = known->second;
        simpl_1_[t] = r;
        return VISIT_CHILDREN;
    }
    if (is_ite(u)) {
        const Term* r = do_trivial_ite_simplifications(u);
        simpl_1_[u] = r;
        u = r;
    } else if (u->get_symbol()->get_output_type() == mgr_->get_bool_type() &&
               !is_standard_bool(u->get_symbol())) {
        u = do_simplify_special_case(u);
    }
    simpl_1_[t] = u;
    return VISIT_CHILDREN;
}

// c holds inside the then-branch and fails inside the else-branch, so a nested if-then-else on c
// or its negation has one branch left. Examples: ite(c, ite(not c, x, y), b) becomes ite(c, y, b),
// and ite(c, a, ite(not c, x, y)) becomes ite(c, a, x). One level is looked at on each side.
const Term* TermIteEncoder::do_trivial_ite_simplifications(const Term* t) {
    const Term* c = t->get_child(0);
    const Term* a = t->get_child(1);
    const Term* b = t->get_child(2);
    const Term* n = mgr_->make_not(c);
    if (is_ite(a)) {
        const Term* c2 = a->get_child(0);
        if (c2 == c) {
            a = a->get_child(1);
            t = mgr_->make_term_ite(c, a, b);
        } else if (c2 == n) {
            a = a->get_child(2);
            t = mgr_->make_term_ite(c, a, b);
        }
    }
    if (is_ite(b)) {
        const Term* c3 = b->get_child(0);
        if (c3 == n) {
            return mgr_->make_term_ite(c, a, b->get_child(1));
        }
        if (c3 == c) {
            return mgr_->make_term_ite(c, a, b->get_child(2));
        }
    }
    return t;
}

// Goes ahead when the leaves below both arguments are true, false or numbers, reached through
// if-then-elses alone; otherwise the atom comes back unchanged. ite(c, 1, 2) < 5 qualifies, while
// ite(c, x, 2) < 5 with a variable x does not.
const Term* TermIteEncoder::do_simplify_special_case(const Term* t) {
    if (t->get_arity() != 2) {
        return t;
    }
    std::vector<const Term*> stack{t->get_child(0), t->get_child(1)};
    hsh::HashSet<const Term*> seen;
    while (!stack.empty()) {
        const Term* u = stack.back();
        stack.pop_back();
        // Without this, branches shared between many if-then-elses could be walked exponentially
        // often.
        if (!seen.insert(u).second) {
            continue;
        }
        if (is_ite(u)) {
            stack.push_back(u->get_child(1));
            stack.push_back(u->get_child(2));
            continue;
        }
        const Symbol* s = u->get_symbol();
        if (u->get_arity() != 0 || (s != mgr_->get_true_symbol() && s != mgr_->get_false_symbol() &&
                                    !mgr_->is_number(s, nullptr))) {
            return t;
        }
    }
    // Restores the pass mode however the walk ends.
    struct ModeGuard {
        int& mode;
        int saved;
        ~ModeGuard() { mode = saved; }
    } guard{mode_, mode_};
    mode_ = 1;
    // A walker of its own, because visitor_ can still be in the middle of the bottom-up walk that
    // led here.
    TermVisitor<TermIteEncoder> local(this, true);
    local.visit(t, true);
    return simpl_2_.find(t)->second;
}

int TermIteEncoder::visit_simpl_2(const Term* t, bool preorder) {
    auto known = simpl_2_.find(t);
    if (known != simpl_2_.end() && known->second) {
        return SKIP_CHILDREN;
    }
    if (preorder) {
        if (can_use_simple_conversion(t)) {
            const Term* r = do_simple_conversion(t);
            simpl_2_[t] = r;
            return SKIP_CHILDREN;
        }
        return VISIT_CHILDREN;
    }
    poll();
    std::vector<const Term*> args;
    for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
        args.push_back(simpl_2_.find(t->get_child(i))->second);
    }
    const Term* r = t->get_arity() == 0 ? t : mgr_->make_term(t->get_symbol(), args);
    simpl_2_[t] = r;
    return VISIT_CHILDREN;
}

bool TermIteEncoder::can_use_simple_conversion(const Term* t) const {
    const Symbol* s = t->get_symbol();
    return s->get_output_type() == mgr_->get_bool_type() && !is_standard_bool(s) &&
           t->get_arity() == 2 && mgr_->is_interpreted(s);
}

const Term* TermIteEncoder::do_simple_conversion(const Term* t) {
    if (t->get_arity() != 2) {
        return t;
    }
    auto known = simpl_2_.find(t);
    if (known != simpl_2_.end()) {
        return known->second;
    }
    return do_simple_conversion(t, t->get_child(0), t->get_child(1));
}

// Pushes the predicate down to pairs of leaves, splitting the first tree before the second.
// Example: ite(c, 1, 5) < ite(d, 3, 4) splits on c, then each half on d, and ends in 1 < 3, 1 < 4,
// 5 < 3 and 5 < 4, which make_bool_ite joins again. Results are kept per predicate and pair, so a
// repeated pair is converted once.
const Term* TermIteEncoder::do_simple_conversion(const Term* t, const Term* x, const Term* y) {
    const Symbol* p = t->get_symbol();
    std::vector<ConversionFrame> frames{ConversionFrame{x, y, false}};
    std::vector<const Term*> results;
    while (!frames.empty()) {
        // A copy, since pushing further frames may move the one on the stack.
        const ConversionFrame f = frames.back();
        const SimpleConvKey key{p, f.first, f.second};
        if (!f.expanded) {
            auto known = conversions_.find(key);
            if (known != conversions_.end()) {
                results.push_back(known->second);
                frames.pop_back();
                continue;
            }
            poll();
            if (is_ite(f.first)) {
                frames.back().expanded = true;
                // The then-half is pushed last and finished first, so its result lies below that
                // of the else-half when both are popped.
                frames.push_back(ConversionFrame{f.first->get_child(2), f.second, false});
                frames.push_back(ConversionFrame{f.first->get_child(1), f.second, false});
                continue;
            }
            if (is_ite(f.second)) {
                frames.back().expanded = true;
                frames.push_back(ConversionFrame{f.first, f.second->get_child(2), false});
                frames.push_back(ConversionFrame{f.first, f.second->get_child(1), false});
                continue;
            }
            const Term* r = mgr_->make_term(p, {f.first, f.second});
            conversions_.insert(std::make_pair(key, r));
            results.push_back(r);
            frames.pop_back();
            continue;
        }
        const Term* else_result = results.back();
        results.pop_back();
        const Term* then_result = results.back();
        results.pop_back();
        // Has to make the same choice as the expansion above, or the halves would be joined under
        // the wrong condition.
        const Term* c = is_ite(f.first) ? f.first->get_child(0) : f.second->get_child(0);
        const Term* r = make_bool_ite(c, then_result, else_result);
        conversions_.insert(std::make_pair(key, r));
        results.push_back(r);
        frames.pop_back();
    }
    return results.back();
}

// Tries short forms before the general (c and t) or (not c and e). With branches p and not p the
// value is true exactly when c and p agree, hence c iff p; with the branches swapped it is the
// negation of that.
const Term* TermIteEncoder::make_bool_ite(const Term* c, const Term* t, const Term* e) {
    const Term* true_term = mgr_->make_true();
    const Term* false_term = mgr_->make_false();
    const Symbol* not_symbol = mgr_->get_not_symbol();
    if (t == e) {
        return t;
    }
    if (t == true_term && e == false_term) {
        return c;
    }
    if (t == false_term && e == true_term) {
        return mgr_->make_not(c);
    }
    if (e->get_symbol() == not_symbol && e->get_child(0) == t) {
        return mgr_->make_iff(c, t);
    }
    if (t->get_symbol() == not_symbol && t->get_child(0) == e) {
        return mgr_->make_not(mgr_->make_iff(c, e));
    }
    // Separate statements fix the order in which the terms are made; as nested arguments it would
    // be left to the compiler.
    const Term* not_c = mgr_->make_not(c);
    const Term* else_part = mgr_->make_and(not_c, e);
    const Term* then_part = mgr_->make_and(c, t);
    return mgr_->make_or(then_part, else_part);
}

} // namespace zent
