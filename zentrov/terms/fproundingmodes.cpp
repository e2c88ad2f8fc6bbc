#include "zentrov/terms/fproundingmodes.h"

#include "zentrov/terms/fpconversions.h"
#include "zentrov/terms/termmanager.h"

namespace zent {

namespace {

bool is_rounding_constant(const TermManager& mgr, const Term* t) {
    const Symbol* s = t->get_symbol();
    return mgr.is_fprounding_even(s) || mgr.is_fprounding_zero(s) ||
           mgr.is_fprounding_plus_inf(s) || mgr.is_fprounding_minus_inf(s);
}

} // namespace

const Term* FifthRoundingMode::is_fifth(const Term* t) {
    if (is_rounding_constant(mgr_, t)) {
        return mgr_.make_false();
    }
    if (mgr_.is_term_ite(t->get_symbol(), nullptr)) {
        const Term* c = t->get_child(0);
        return mgr_.make_or(mgr_.make_and(c, is_fifth(t->get_child(1))),
                            mgr_.make_and(mgr_.make_not(c), is_fifth(t->get_child(2))));
    }
    auto found = flag_of_.find(t);
    if (found != flag_of_.end()) {
        return found->second;
    }
    const Term* flag =
        mgr_.make_constant(mgr_.make_unique_symbol("fp.rounding.fifth", mgr_.get_bool_type()));
    flag_of_[t] = flag;
    flags_.push_back(flag);
    return flag;
}

const Term* FifthRoundingMode::rewrite(const Term* v) {
    const SymbolTag::tag tag = mgr_.get_tag(v->get_symbol());
    const DataType* type = nullptr;
    if (mgr_.is_equality(v->get_symbol(), &type) && mgr_.is_fprounding_type(type)) {
        const Term* a = is_fifth(v->get_child(0));
        const Term* b = is_fifth(v->get_child(1));
        // Two terms of the fifth mode are equal; one of it equals no other.
        return mgr_.make_or(mgr_.make_and(a, b),
                            mgr_.make_and(mgr_.make_and(mgr_.make_not(a), mgr_.make_not(b)), v));
    }
    switch (tag) {
    case SymbolTag::FP_ADD:
    case SymbolTag::FP_SUB:
    case SymbolTag::FP_MUL:
    case SymbolTag::FP_DIV:
    case SymbolTag::FP_CAST:
    case SymbolTag::FP_FROM_SBV:
    case SymbolTag::FP_FROM_UBV:
    case SymbolTag::FP_TO_BV:
        break;
    default:
        return v;
    }
    const Term* rm = v->get_child(0);
    const Term* fifth = is_fifth(rm);
    if (fifth == mgr_.make_false()) {
        return v;
    }
    const Term* under_fifth;
    if (tag == SymbolTag::FP_TO_BV) {
        under_fifth = make_fp_to_sbv_unspecified_of_mode(mgr_, v->get_symbol(), 4, v->get_child(1));
    } else {
        std::vector<const Term*> args(v->get_arity());
        for (std::uint64_t i = 1; i < v->get_arity(); ++i) {
            args[i] = v->get_child(i);
        }
        args[0] = mgr_.make_fprounding_minus_inf();
        const Term* down = mgr_.make_term(v->get_symbol(), args);
        args[0] = mgr_.make_fprounding_plus_inf();
        const Term* up = mgr_.make_term(v->get_symbol(), args);
        auto found = choice_of_.find(v);
        const Term* choice;
        if (found != choice_of_.end()) {
            choice = found->second;
        } else {
            choice = mgr_.make_constant(
                mgr_.make_unique_symbol("fp.rounding.fifth.up", mgr_.get_bool_type()));
            choice_of_[v] = choice;
        }
        under_fifth = mgr_.make_term_ite(choice, up, down);
    }
    return mgr_.make_term_ite(fifth, under_fifth, v);
}

const Term* FifthRoundingMode::operator()(const Term* formula) {
    hsh::HashMap<const Term*, const Term*> done;
    std::vector<const Term*> stack{formula};
    std::vector<const Term*> args;
    while (!stack.empty()) {
        const Term* u = stack.back();
        if (done.find(u) != done.end()) {
            stack.pop_back();
            continue;
        }
        bool pushed = false;
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            if (done.find(u->get_child(i)) == done.end()) {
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
            args.push_back(done.find(u->get_child(i))->second);
            changed = changed || args.back() != u->get_child(i);
        }
        done[u] = rewrite(changed ? mgr_.make_term(u->get_symbol(), args) : u);
    }
    return done.find(formula)->second;
}

} // namespace zent
