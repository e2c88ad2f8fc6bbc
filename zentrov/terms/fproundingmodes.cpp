/*
 * Adds rounding to nearest with ties away from zero to formulas whose rounding-mode terms are read
 * as one of four values. A Boolean flag says of a mode term that it is the fifth mode; under that
 * flag, rewrite replaces an operation by a selection between its results rounded down and up. The
 * selecting Boolean, a choice, is defined by a side formula that the caller collects with
 * take_choices. Backtracking forgets rewritten terms and choices, but flags stay. original_of goes
 * the other way and removes flags and choices from a term.
 */
#include "zentrov/terms/fproundingmodes.h"

#include "zentrov/terms/fpconversions.h"
#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/exception.h"

#include <cstring>
#include <string>

namespace zent {

namespace {

bool is_rounding_constant(const TermManager& mgr, const Term* t) {
    const Symbol* s = t->get_symbol();
    return mgr.is_fprounding_even(s) || mgr.is_fprounding_zero(s) ||
           mgr.is_fprounding_plus_inf(s) || mgr.is_fprounding_minus_inf(s);
}

bool is_rounding(const TermManager& mgr, const Term* t) {
    return mgr.is_fprounding_type(t->get_symbol()->get_output_type());
}

// The operations whose first argument is a rounding mode.
bool is_rounded(SymbolTag::tag tag) {
    switch (tag) {
    case SymbolTag::FP_ADD:
    case SymbolTag::FP_SUB:
    case SymbolTag::FP_MUL:
    case SymbolTag::FP_DIV:
    case SymbolTag::FP_CAST:
    case SymbolTag::FP_FROM_SBV:
    case SymbolTag::FP_FROM_UBV:
    case SymbolTag::FP_TO_BV:
        return true;
    default:
        return false;
    }
}

// Rebuilds every distinct subterm of t bottom-up through the memo.
template <class Rebuild>
const Term* rebuild(TermManager& mgr, const Term* t, hsh::HashMap<const Term*, const Term*>& memo,
                    Rebuild&& rebuild_one) {
    // The explicit stack keeps deep terms off the call stack. A term is finished only once its
    // children are in memo, so rebuild_one gets the original u together with a version whose
    // arguments are already rebuilt. It may call rebuild again with the same memo, as original_of
    // does.
    std::vector<const Term*> stack{t};
    std::vector<const Term*> args;
    while (!stack.empty()) {
        const Term* u = stack.back();
        if (memo.find(u) != memo.end()) {
            stack.pop_back();
            continue;
        }
        bool pushed = false;
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            if (memo.find(u->get_child(i)) == memo.end()) {
                stack.push_back(u->get_child(i));
                pushed = true;
            }
        }
        if (pushed) {
            continue;
        }
        stack.pop_back();
        args.clear();
        bool changed = false;
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            args.push_back(memo.find(u->get_child(i))->second);
            changed = changed || args.back() != u->get_child(i);
        }
        memo[u] = rebuild_one(u, changed ? mgr.make_term(u->get_symbol(), args) : u);
    }
    return memo.find(t)->second;
}

} // namespace

const Term* FifthRoundingMode::is_fifth(const Term* t) {
    if (is_rounding_constant(mgr_, t)) {
        return mgr_.make_false();
    }
    // An if-then-else gets no flag of its own but the flag of the branch taken: for ite(c, RNE, r)
    // that is the flag of r where c is false.
    if (mgr_.is_term_ite(t->get_symbol(), nullptr)) {
        const Term* c = t->get_child(0);
        return mgr_.make_or(mgr_.make_and(c, is_fifth(t->get_child(1))),
                            mgr_.make_and(mgr_.make_not(c), is_fifth(t->get_child(2))));
    }
    // One flag for each term, so that all operations and equalities over the same mode term agree
    // on whether it is the fifth mode.
    auto found = flag_of_.find(t);
    if (found != flag_of_.end()) {
        return found->second;
    }
    const Term* flag =
        mgr_.make_constant(mgr_.make_unique_symbol("fp.rounding.fifth", mgr_.get_bool_type()));
    flag_of_[t] = flag;
    // The way back, by which original_of turns a flag into a statement about t.
    term_of_flag_[flag] = t;
    flags_.push_back(flag);
    return flag;
}

const Term* FifthRoundingMode::ties_away(const Term* v) {
    const SymbolTag::tag tag = mgr_.get_tag(v->get_symbol());
    if (tag == SymbolTag::FP_TO_BV) {
        return ties_away_to_integer(v);
    }
    unsigned long e = 0;
    unsigned long s = 0;
    mgr_.is_fp_type(v->get_symbol()->get_output_type(), &e, &s);
    // Slot 0 is left for the mode that rounded() fills in; the operands stay the same in every
    // variant.
    std::vector<const Term*> args(v->get_arity());
    for (std::uint64_t i = 1; i < v->get_arity(); ++i) {
        args[i] = v->get_child(i);
    }
    auto rounded = [&](const Term* rm) {
        args[0] = rm;
        return mgr_.make_term(v->get_symbol(), args);
    };
    const Term* down = rounded(mgr_.make_fprounding_minus_inf());
    const Term* up = rounded(mgr_.make_fprounding_plus_inf());
    const Term* even = rounded(mgr_.make_fprounding_even());
    // The format with one more significand bit holds exactly the values of
    // the result's format and the midpoints of neighbours, up to the
    // threshold of overflow: the exact value is a tie when it is a value of
    // the wide format and none of the narrow one.
    const unsigned long ws = s + 1;
    const Term* rne = mgr_.make_fprounding_even();
    auto wide = [&](const Term* x) { return mgr_.make_fp_cast(e, ws, rne, x); };
    // Rounding down and up agree in the wide format just when it holds the exact value. The
    // arithmetic operands are widened first, which changes no value. A cast or an integer
    // conversion goes straight from its operand to the wide format, since rounding twice could
    // make a tie that isn't there.
    auto exact = [&](const Term* rm) -> const Term* {
        switch (tag) {
        case SymbolTag::FP_ADD:
            return mgr_.make_fp_add(rm, wide(v->get_child(1)), wide(v->get_child(2)));
        case SymbolTag::FP_SUB:
            return mgr_.make_fp_sub(rm, wide(v->get_child(1)), wide(v->get_child(2)));
        case SymbolTag::FP_MUL:
            return mgr_.make_fp_mul(rm, wide(v->get_child(1)), wide(v->get_child(2)));
        case SymbolTag::FP_DIV:
            return mgr_.make_fp_div(rm, wide(v->get_child(1)), wide(v->get_child(2)));
        case SymbolTag::FP_CAST:
            return mgr_.make_fp_cast(e, ws, rm, v->get_child(1));
        case SymbolTag::FP_FROM_SBV:
            return mgr_.make_fp_from_sbv(e, ws, rm, v->get_child(1));
        default:
            return mgr_.make_fp_from_ubv(e, ws, rm, v->get_child(1));
        }
    };
    // Equal neighbours (an exact result, an infinity, zeros of both signs)
    // and NaN leave no tie.
    const Term* tie = mgr_.make_and(mgr_.make_not(mgr_.make_fp_equal(down, up)),
                                    mgr_.make_fp_equal(exact(mgr_.make_fprounding_minus_inf()),
                                                       exact(mgr_.make_fprounding_plus_inf())));
    // Up when the tie goes away from zero upwards, or nearest even is up.
    const Term* zero = mgr_.make_fp_bits_number(QNumber(0), e, s);
    // Testing up rather than down settles ties next to zero: between 0 and the smallest positive
    // value up is positive and is taken, between its negative and zero up is a zero and down is
    // taken. For the tie at 9 this gives 10, for -9 it gives -10.
    const Term* rounds_up =
        mgr_.make_or(mgr_.make_and(tie, mgr_.make_fp_lt(zero, up)),
                     mgr_.make_and(mgr_.make_not(tie), mgr_.make_equal(even, up)));
    return mgr_.make_term_ite(choice(v, rounds_up), up, down);
}

const Term* FifthRoundingMode::ties_away_to_integer(const Term* v) {
    const Term* x = v->get_child(1);
    unsigned long e = 0;
    unsigned long s = 0;
    unsigned long w = 0;
    mgr_.is_fp_to_bv(v->get_symbol(), &e, &s, &w);
    auto rounded = [&](const Term* rm) { return mgr_.make_fp_to_bv(w, rm, x); };
    const Term* rne = mgr_.make_fprounding_even();
    // The integer part of x is a value of x's format, and so is x less it.
    const Term* whole = mgr_.make_fp_from_sbv(e, s, rne, rounded(mgr_.make_fprounding_zero()));
    const Term* fraction = mgr_.make_fp_sub(rne, x, whole);
    const Term* half = mgr_.make_fp_rat_number(QNumber(1, 2), e, s, rne);
    const Term* tie = mgr_.make_or(mgr_.make_fp_equal(fraction, half),
                                   mgr_.make_fp_equal(fraction, mgr_.make_fp_neg(half)));
    // Up when the tie goes away from zero upwards, or nearest even is up.
    const Term* zero = mgr_.make_fp_bits_number(QNumber(0), e, s);
    const Term* up = rounded(mgr_.make_fprounding_plus_inf());
    // 2.5 is a positive tie and goes up to 3, -2.5 goes down to -3. For 2.4 there is no tie, and
    // the nearest integer 2 differs from up, 3, so down is taken.
    const Term* rounds_up =
        mgr_.make_or(mgr_.make_and(tie, mgr_.make_fp_lt(zero, x)),
                     mgr_.make_and(mgr_.make_not(tie), mgr_.make_equal(rounded(rne), up)));
    // Near the ends of the range one neighbour may be unspecified. For w = 8 and x = 127.3, up
    // would be 128; if its unspecified value happens to equal the nearest, 127, taking up still
    // gives 127. A tie within the range has both neighbours in it.
    const Term* value =
        mgr_.make_term_ite(choice(v, rounds_up), up, rounded(mgr_.make_fprounding_minus_inf()));
    // The range is that of ties away, not of v's own mode. Outside it the result is the function
    // of mode 4, the same one make_fp_to_sbv_unspecified uses when rm is none of the four
    // constants.
    return mgr_.make_term_ite(make_fp_to_sbv_in_range_ties_away(mgr_, v), value,
                              make_fp_to_sbv_unspecified_of_mode(mgr_, v->get_symbol(), 4, x));
}

const Term* FifthRoundingMode::choice(const Term* v, const Term* rounds_up) {
    // Keyed by the operation, so asking again gives the same Boolean and adds no second
    // definition.
    auto found = choice_of_.find(v);
    if (found != choice_of_.end()) {
        return found->second;
    }
    const Term* c =
        mgr_.make_constant(mgr_.make_unique_symbol("fp.rounding.fifth.up", mgr_.get_bool_type()));
    choice_of_[v] = c;
    choice_trail_.push_back(v);
    // Not undone on backtracking, so original_of can still resolve a choice made before a pop.
    rounds_up_of_[c] = rounds_up;
    const Term* flag = is_fifth(v->get_child(0));
    // The definition binds c only where the mode is the fifth; elsewhere c is free, and the
    // if-then-else built by rewrite doesn't use it.
    new_choices_.push_back({c, mgr_.make_or(mgr_.make_not(flag), mgr_.make_iff(c, rounds_up))});
    return c;
}

std::vector<FifthRoundingMode::Choice> FifthRoundingMode::take_choices() {
    std::vector<Choice> out;
    // Each definition is handed over once. Until the caller asserts it, the choice is
    // unconstrained and the rewritten formula says less than the original.
    out.swap(new_choices_);
    return out;
}

const Term* FifthRoundingMode::rewrite(const Term* v) {
    const SymbolTag::tag tag = mgr_.get_tag(v->get_symbol());
    const DataType* type = nullptr;
    if (mgr_.is_equality(v->get_symbol(), &type) && mgr_.is_fprounding_type(type)) {
        // For r = RTZ the second flag is false, which leaves "r is not the fifth mode and r =
        // RTZ". Without the flags, r could be the fifth mode and still equal one of the four.
        const Term* a = is_fifth(v->get_child(0));
        const Term* b = is_fifth(v->get_child(1));
        // Two terms of the fifth mode are equal; one of it equals no other.
        return mgr_.make_or(mgr_.make_and(a, b),
                            mgr_.make_and(mgr_.make_and(mgr_.make_not(a), mgr_.make_not(b)), v));
    }
    if (is_rounded(tag)) {
        const Term* fifth = is_fifth(v->get_child(0));
        // A constant mode yields exactly the false term, so operations under it stay as they are
        // and cost no extra terms.
        if (fifth == mgr_.make_false()) {
            return v;
        }
        return mgr_.make_term_ite(fifth, ties_away(v), v);
    }
    // A rounding mode anywhere else but in the branches of an if-then-else
    // is read as one of four values.
    if (mgr_.is_term_ite(v->get_symbol(), nullptr)) {
        // is_fifth looks into the branches itself, so a mode passed through here loses nothing.
        return v;
    }
    for (std::uint64_t i = 0; i < v->get_arity() && exact_; ++i) {
        const Term* c = v->get_child(i);
        // An uninterpreted function of a rounding mode is such a place: it sees one of four values
        // and not the flag. exact_ records that the rewriting lost this, and pop_backtrack_point
        // does not restore it.
        if (is_rounding(mgr_, c) && is_fifth(c) != mgr_.make_false()) {
            exact_ = false;
        }
    }
    return v;
}

const Term* FifthRoundingMode::operator()(const Term* formula) {
    return rebuild(mgr_, formula, done_, [this](const Term* u, const Term* v) {
        // Logs each key that rebuild is about to store in done_, so that a pop can erase just the
        // new ones.
        trail_.push_back(u);
        return rewrite(v);
    });
}

void FifthRoundingMode::push_backtrack_point() {
    marks_.emplace_back(trail_.size(), choice_trail_.size());
}

void FifthRoundingMode::pop_backtrack_point() {
    // A pop without a mark changes nothing, not even the pending definitions.
    if (marks_.empty()) {
        return;
    }
    // Forgotten terms are rewritten anew when they return, and that is what leads to a fresh
    // choice with a fresh definition.
    while (trail_.size() > marks_.back().first) {
        done_.erase(trail_.back());
        trail_.pop_back();
    }
    // A choice made since is made again, with its definition, when its
    // operation comes back.
    while (choice_trail_.size() > marks_.back().second) {
        choice_of_.erase(choice_trail_.back());
        choice_trail_.pop_back();
    }
    marks_.pop_back();
    // Drops every definition not yet taken, whatever its age, so take_choices has to run before a
    // pop.
    new_choices_.clear();
}

const Term* FifthRoundingMode::none_of_the_four(const Term* t) {
    const Term* modes[] = {mgr_.make_fprounding_even(), mgr_.make_fprounding_zero(),
                           mgr_.make_fprounding_plus_inf(), mgr_.make_fprounding_minus_inf()};
    // With five modes in all, differing from each of the four constants means being the fifth.
    const Term* result = mgr_.make_true();
    for (const Term* m : modes) {
        result = mgr_.make_and(result, mgr_.make_not(mgr_.make_equal(t, m)));
    }
    return result;
}

const Term* FifthRoundingMode::original_of(const Term* t) {
    hsh::HashMap<const Term*, const Term*> memo;
    return original_of(t, memo);
}

const Term* FifthRoundingMode::original_of(const Term* t,
                                           hsh::HashMap<const Term*, const Term*>& memo) {
    static const char prefix[] = "fp.to_sbv.unspecified.";
    return rebuild(mgr_, t, memo, [&](const Term* u, const Term* v) -> const Term* {
        // Looks up u and not the rebuilt v, because the maps are keyed by the constants that
        // is_fifth and choice made.
        auto flag = term_of_flag_.find(u);
        if (flag != term_of_flag_.end()) {
            return none_of_the_four(original_of(flag->second, memo));
        }
        // A choice is free but under its flag, where it is its definition.
        auto choice = rounds_up_of_.find(u);
        if (choice != rounds_up_of_.end()) {
            return original_of(choice->second, memo);
        }
        // Catches the conversion itself and, by the name prefix, the functions for its unspecified
        // results. The length leaves out the terminating zero, so a longer name matches as well.
        if (mgr_.get_tag(u->get_symbol()) == SymbolTag::FP_TO_BV ||
            std::strncmp(u->get_symbol()->get_name(), prefix, sizeof prefix - 1) == 0) {
            throw Exception("no interpolant over the value of a conversion to an integer: ")
                << u->to_shallow_str();
        }
        if (v->get_arity() == 0) {
            return v;
        }
        // A rounding-mode argument with a flag is one of the four modes.
        std::vector<const Term*> args;
        bool changed = false;
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            const Term* c = v->get_child(i);
            if (is_rounding(mgr_, c) && flag_of_.find(u->get_child(i)) != flag_of_.end()) {
                // Here the term can really have the fifth mode, whereas the rewritten formula read
                // it as one of four. Taking RNE in that case keeps the argument within the four.
                c = mgr_.make_term_ite(none_of_the_four(c), mgr_.make_fprounding_even(), c);
            }
            args.push_back(c);
            changed = changed || c != v->get_child(i);
        }
        return changed ? mgr_.make_term(v->get_symbol(), args) : v;
    });
}

} // namespace zent
