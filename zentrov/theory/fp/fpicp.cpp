/*
 * Narrows the intervals of floating-point terms under one constraint at a time and reports whether
 * that constraint can still hold. check_sat takes the caller's element, drops the previous working
 * intervals, then either runs unit propagation on a clause of bounds or builds, queues and runs
 * the projections of a literal. Projections are built once and kept for the life of the object.
 * Reads prefer a term's working interval and fall back to the element; narrowing is written to
 * working intervals, so existing bounds in the element stay as they were, though missing entries
 * are added. A projection signals a conflict by leaving an empty interval.
 */
#include "zentrov/theory/fp/fpicp.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/sortimpl.h"

namespace zent {
namespace fp {

FpIcp::FpIcp(Logger* logger, FpIntervalDomain& domain, bool use_inverse, int unused)
    : logger(logger), fp_domain(domain), tm(domain.tm), use_inverse(use_inverse),
      unused_parameter(unused), element(nullptr), constraint_pool(1024, 1.0f, 0),
      single_propagation_limit(-1), last_leaf(nullptr), chain_length(0), stats_target(&own_stats) {}

FpIcp::~FpIcp() {
    // all_constraints_ is the owning list. constraints_by_lit and queue hold the same pointers, so
    // nothing is released through them.
    for (ProjConstr* p : all_constraints_)
        constraint_pool.release(p);
}

// The chain counted so far is forgotten, so the next leaf deduction starts again at length 0 under
// the new limit.
void FpIcp::set_single_propoagation_limit(int n) {
    single_propagation_limit = n;
    chain_length = 0;
    last_leaf = nullptr;
}

void FpIcp::set_rounding_value(const Term* rm, IEEEFloat::rounding_mode mode) {
    rounding_values[rm] = mode;
}

// A constant mode, or one recorded by set_rounding_value, gives the same answer for both values of
// lower. An unknown mode gives RTN for a lower bound and RTP for an upper one; no mode rounds
// below RTN or above RTP, so the two results enclose what any mode could give. check_op_conflict
// recognises an unknown mode by this difference.
IEEEFloat::rounding_mode FpIcp::get_rounding(const Term* rm, bool lower) const {
    const Symbol* s = rm->get_symbol();
    if (tm->is_fprounding_even(s))
        return IEEEFloat::RNE;
    if (tm->is_fprounding_zero(s))
        return IEEEFloat::RTZ;
    if (tm->is_fprounding_plus_inf(s))
        return IEEEFloat::RTP;
    if (tm->is_fprounding_minus_inf(s))
        return IEEEFloat::RTN;
    auto it = rounding_values.find(rm);
    if (it != rounding_values.end())
        return it->second;
    return lower ? IEEEFloat::RTN : IEEEFloat::RTP;
}

IEEEFloat::format FpIcp::format_of(const Term* t) const {
    unsigned long e = 0;
    unsigned long s = 0;
    tm->is_fp_type(t->get_symbol()->get_output_type(), &e, &s);
    return IEEEFloat::format(e, s);
}

// --- working domains ---------------------------------------------------------

void FpIcp::get_base_interval(const Term* t) {
    // The lookup adds an entry to the caller's element when t has none; an entry that is already
    // initialised is left alone.
    FpValueInterval& iv = (*element)[t];
    if (!iv.is_init())
        iv.init(*tm, t);
}

const FpValueInterval& FpIcp::domain(const Term* t) {
    auto it = working_domains.find(t);
    if (it != working_domains.end())
        return it->second;
    get_base_interval(t);
    return (*element)[t];
}

// Copies on first write: the working interval starts from a fresh init and takes over the
// element's current lower and upper bound. Later writes through the returned reference change this
// copy and not the element.
FpValueInterval& FpIcp::get_domain(const Term* t) {
    auto it = working_domains.find(t);
    if (it != working_domains.end())
        return it->second;
    get_base_interval(t);
    FpValueInterval iv;
    iv.init(*tm, t);
    const FpValueInterval& base = (*element)[t];
    iv.lowers.back() = base.lower();
    iv.uppers.back() = base.upper();
    FpValueInterval& w = working_domains[t];
    w = iv;
    return w;
}

void FpIcp::set_lower(const Term* t, const IEEEFloat& v) {
    get_domain(t).lowers.back() = v;
}

void FpIcp::set_upper(const Term* t, const IEEEFloat& v) {
    get_domain(t).uppers.back() = v;
}

// Empty means that lower lies above upper: upper becomes +0 and lower the next value up.
void FpIcp::set_empty(const Term* t) {
    FpValueInterval& iv = get_domain(t);
    IEEEFloat zero(format_of(t), IEEEFloat::RNE);
    iv.uppers.back() = zero;
    zero.packed_next(true);
    iv.lowers.back() = zero;
}

// Narrows only: a term made NaN whose interval excludes NaN becomes empty.
void FpIcp::set_nan(const Term* t, bool nan) {
    // NaN is ordered below minus infinity, so lower tells whether NaN is included, and [NaN, NaN]
    // means NaN alone. Excluding NaN is then a raise of lower to minus infinity; for [NaN, NaN]
    // that leaves upper below lower, which is an empty interval.
    FpValueInterval& iv = get_domain(t);
    if (nan && !iv.lower().is_nan()) {
        set_empty(t);
    } else if (nan) {
        IEEEFloat v(format_of(t), IEEEFloat::RNE);
        v.self_nan();
        iv.lowers.back() = v;
        iv.uppers.back() = v;
    } else if (iv.lower().is_nan()) {
        iv.lowers.back() = IEEEFloat::minus_inf(format_of(t));
    }
}

// --- building projections ----------------------------------------------------

bool ProjConstr_lt(const FpIcp::ProjConstr* p, const FpIcp::ProjConstr* q) {
    // Sorts into three runs: direct operations, then predicates, which have no term, then inverse
    // operations. Within a run the smaller id goes first. The two inverse projections of one
    // binary term compare as equal, so nothing may depend on which of them runs first.
    if (p->inverse != q->inverse)
        return !p->inverse;
    const bool pt = p->data.term != nullptr;
    const bool qt = q->data.term != nullptr;
    if (pt != qt)
        return pt;
    if (pt)
        return p->data.term->get_id() < q->data.term->get_id();
    return p->data.first_arg->get_id() < q->data.first_arg->get_id();
}

void FpIcp::add_projection(TheoryLit key, Projection proj, const ProjData& d, bool inverse) {
    ProjConstr* p = constraint_pool.alloc();
    all_constraints_.push_back(p);
    p->proj = proj;
    p->data = d;
    p->inverse = inverse;
    constraints_by_lit[key].push_back(p);
}

// The key is the literal with its sign, since a negated predicate uses other projections than a
// positive one. A binary predicate gets two projections over the same data; a unary one leaves
// second null and gets one.
void FpIcp::add_predicate_projections(TheoryLit l) {
    const Term* a = l.get_term();
    const bool neg = l.is_negated();
    ProjData d;
    d.lit = l;
    d.first_arg = a->get_child(0);
    Projection first = nullptr;
    Projection second = nullptr;
    switch (tm->get_tag(a->get_symbol())) {
    case SymbolTag::EQ:
        first = neg ? &FpIcp::proj_eq_neg_arg1 : &FpIcp::proj_eq_arg1;
        second = neg ? &FpIcp::proj_eq_neg_arg2 : &FpIcp::proj_eq_arg2;
        break;
    case SymbolTag::FP_EQ:
        first = neg ? &FpIcp::proj_fpeq_neg_arg1 : &FpIcp::proj_fpeq_arg1;
        second = neg ? &FpIcp::proj_fpeq_neg_arg2 : &FpIcp::proj_fpeq_arg2;
        break;
    case SymbolTag::FP_LT:
        first = neg ? &FpIcp::proj_lt_neg_arg1 : &FpIcp::proj_lt_arg1;
        second = neg ? &FpIcp::proj_lt_neg_arg2 : &FpIcp::proj_lt_arg2;
        break;
    case SymbolTag::FP_LE:
        first = neg ? &FpIcp::proj_le_neg_arg1 : &FpIcp::proj_le_arg1;
        second = neg ? &FpIcp::proj_le_neg_arg2 : &FpIcp::proj_le_arg2;
        break;
    case SymbolTag::FP_ISNAN:
        first = neg ? &FpIcp::proj_isnan_neg : &FpIcp::proj_isnan;
        break;
    case SymbolTag::FP_ISINF:
        first = neg ? &FpIcp::proj_isinf_neg : &FpIcp::proj_isinf;
        break;
    case SymbolTag::FP_ISZERO:
        first = neg ? &FpIcp::proj_iszero_neg : &FpIcp::proj_iszero;
        break;
    case SymbolTag::FP_ISSUBNORMAL:
        first = neg ? &FpIcp::proj_issubnormal_neg : &FpIcp::proj_issubnormal;
        break;
    default:
        return;
    }
    if (second)
        d.second_arg = a->get_child(1);
    add_projection(l, first, d, false);
    if (second)
        add_projection(l, second, d, false);
    get_base_interval(d.first_arg);
    if (d.second_arg)
        get_base_interval(d.second_arg);
}

int FpIcp::ProjVisitor::visit(const Term* t, bool before_arguments) {
    // The work is done before the arguments; acting on the later call too would file the
    // projections of a term twice.
    if (!before_arguments)
        return VISIT_CHILDREN;
    if (utils::is_terminal(*icp_.tm, t, false))
        return SKIP_CHILDREN;
    ProjData d;
    d.term = t;
    d.lit = atom_;
    Projection direct = nullptr;
    Projection inv1 = nullptr;
    Projection inv2 = nullptr;
    switch (icp_.tm->get_tag(t->get_symbol())) {
    case SymbolTag::FP_NEG:
        d.first_arg = t->get_child(0);
        direct = &FpIcp::proj_neg_direct;
        inv1 = &FpIcp::proj_neg_inv;
        break;
    case SymbolTag::FP_CAST:
        d.rounding = t->get_child(0);
        d.first_arg = t->get_child(1);
        direct = &FpIcp::proj_cast_direct;
        inv1 = &FpIcp::proj_cast_inv;
        break;
    case SymbolTag::FP_ADD:
        direct = &FpIcp::proj_add_direct;
        inv1 = &FpIcp::proj_add_inv1;
        inv2 = &FpIcp::proj_add_inv2;
        break;
    case SymbolTag::FP_SUB:
        direct = &FpIcp::proj_sub_direct;
        inv1 = &FpIcp::proj_sub_inv1;
        inv2 = &FpIcp::proj_sub_inv2;
        break;
    case SymbolTag::FP_MUL:
        direct = &FpIcp::proj_mul_direct;
        inv1 = &FpIcp::proj_mul_inv1;
        inv2 = &FpIcp::proj_mul_inv2;
        break;
    case SymbolTag::FP_DIV:
        direct = &FpIcp::proj_div_direct;
        inv1 = &FpIcp::proj_div_inv1;
        inv2 = &FpIcp::proj_div_inv2;
        break;
    default:
        // The predicate at the root and other operators get no projection here, but the walk still
        // goes on to their arguments.
        return VISIT_CHILDREN;
    }
    // A binary operation has its rounding mode as child 0 and its operands as children 1 and 2.
    // Negation and conversion leave inv2 null and have filled d already.
    if (inv2) {
        d.rounding = t->get_child(0);
        d.first_arg = t->get_child(1);
        d.second_arg = t->get_child(2);
    }
    icp_.add_projection(atom_, direct, d, false);
    if (use_inverse_) {
        icp_.add_projection(atom_, inv1, d, true);
        if (inv2)
            icp_.add_projection(atom_, inv2, d, true);
    }
    return VISIT_CHILDREN;
}

// Needs element to be set, because building reads base intervals. For a predicate outside the list
// the queue stays empty and propagate then returns true at once.
void FpIcp::init_propagation(TheoryLit l) {
    const TheoryLit a(l.get_term(), false);
    switch (tm->get_tag(a.get_term()->get_symbol())) {
    case SymbolTag::EQ:
    case SymbolTag::FP_EQ:
    case SymbolTag::FP_LT:
    case SymbolTag::FP_LE:
    case SymbolTag::FP_ISNAN:
    case SymbolTag::FP_ISINF:
    case SymbolTag::FP_ISZERO:
    case SymbolTag::FP_ISSUBNORMAL:
        break;
    default:
        queue.clear();
        return;
    }
    bool built = false;
    // insert tells whether the key is new, so a literal seen before adds no duplicates. Operations
    // have their own set, keyed by the atom's term: once l has been handled, its negation builds
    // only predicate projections.
    if (predicates_built_.insert(l).second) {
        add_predicate_projections(l);
        built = true;
    }
    if (operations_built_.insert(a.get_term()).second) {
        ProjVisitor pv(*this, a, use_inverse);
        TermVisitor<ProjVisitor> visitor(&pv, true);
        visitor.visit(a.get_term(), true);
        built = true;
    }
    std::vector<ProjConstr*>& list = constraints_by_lit[a];
    // New projections are appended, so the list must be sorted again before the loops below rely
    // on its runs.
    if (built)
        sortimpl::sort(list.data(), list.size(), ProjConstr_lt);
    queue.clear();
    // Direct operations form the first run, so the loop can stop at the first predicate. For a
    // negated l the list may hold no predicate, and then the inverse test keeps the last run out
    // of this part of the queue.
    for (ProjConstr* p : list) {
        if (!p->data.term)
            break;
        if (!p->inverse)
            queue.push_back(p);
    }
    // The entry for l exists since its predicate was built, so this lookup inserts nothing into
    // the map that list refers into.
    for (ProjConstr* p : constraints_by_lit[l])
        if (!p->data.term)
            queue.push_back(p);
    // Inverse projections come last, so that they start from results already narrowed by the
    // direct and predicate projections of the same pass.
    for (ProjConstr* p : list)
        if (p->inverse)
            queue.push_back(p);
}

// --- running -----------------------------------------------------------------

bool FpIcp::propagate(int pass_limit, bool stop_at_leaf) {
    (*logger)("FPACDCL") << loglevel(3) << "------------------ BEGIN PROPAGATION -------------"
                         << endlog;
    // A pass_limit of 0 means no limit. With a limit the loop may end before a pass without
    // change, and true then says only that no conflict has turned up so far.
    for (int passes = 0; pass_limit == 0 || passes < pass_limit; ++passes) {
        if (queue.empty())
            return true;
        bool changed = false;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            ProjConstr* p = queue[i];
            ++stats_target->attempts;
            // A projection returns the term it narrowed or emptied, or null when it had nothing to
            // add.
            const Term* t = (this->*(p->proj))(p->data);
            if (!t)
                continue;
            ++stats_target->propagations;
            const FpValueInterval& iv = domain(t);
            if (iv.is_init() && iv.is_empty()) {
                queue.clear();
                last_leaf = nullptr;
                chain_length = 0;
                return false;
            }
            if (stop_at_leaf && utils::is_terminal(*tm, t, true)) {
                // The chain spans calls, because an accepted leaf deduction returns at once and
                // keeps the counter. With a limit of 2, deductions in a row on one leaf have
                // lengths 0, 1 and 2 and are accepted; the fourth has length 3 and is over the
                // limit.
                chain_length = t == last_leaf ? chain_length + 1 : 0;
                last_leaf = t;
                if (single_propagation_limit <= 0 || chain_length <= single_propagation_limit) {
                    queue.clear();
                    return true;
                }
                (*logger)("FPACDCL") << loglevel(3) << "Not deducing " << t->to_shallow_str()
                                     << " because detected chain of size " << chain_length
                                     << " (limit is " << single_propagation_limit << ")" << endlog;
                working_domains.erase(t);
            }
            changed = true;
        }
        if (!changed)
            return true;
    }
    return true;
}

namespace {

// The value of a bound literal against e: l_True, l_False or l_Undef.
lbool bound_value(const FpValueElement& e, const FpBoundElement& b) {
    // For the interval [1, 4], a lower bound of 5 is false, 3 is open and 1 is true; upper bounds
    // mirror this. A term without an interval counts as true, so check_sat deduces nothing from
    // the clause and is_unit answers no.
    auto it = e.find(b.get_term());
    if (it == e.end() || !it->second.is_init())
        return l_True;
    const FpValueInterval& iv = it->second;
    if (b.is_lower()) {
        if (packed_lt(iv.upper(), b.value))
            return l_False;
        return packed_lt(iv.lower(), b.value) ? l_Undef : l_True;
    }
    if (packed_lt(b.value, iv.lower()))
        return l_False;
    return packed_lt(b.value, iv.upper()) ? l_Undef : l_True;
}

} // namespace

bool FpIcp::check_sat(FpValueElement& e, const FpConstraint& c, int pass_limit, bool stop_at_leaf) {
    element = &e;
    // The intervals narrowed by the previous call end here; those of this call remain readable
    // after it returns.
    working_domains.clear();
    const auto* clause = dynamic_cast<const FpBoundsConstraint*>(&c);
    if (!clause) {
        init_propagation(static_cast<const FpTLitConstraint&>(c).lit);
        return propagate(pass_limit, stop_at_leaf);
    }
    const FpBoundElement* open = nullptr;
    // Unit propagation: one true bound or two open ones end the search with nothing deduced. Only
    // when exactly one bound is open and the rest are false must that one hold.
    for (const FpBoundElement& b : *clause) {
        const lbool v = bound_value(e, b);
        if (v == l_True)
            return true;
        if (v == l_Undef) {
            if (open)
                return true;
            open = &b;
        }
    }
    // Every bound is false, or the clause has none, so nothing can satisfy it.
    if (!open)
        return false;
    const Term* t = open->get_term();
    if (open->is_lower()) {
        if (packed_lt(domain(t).lower(), open->value))
            set_lower(t, open->value);
    } else if (packed_lt(open->value, domain(t).upper())) {
        set_upper(t, open->value);
    }
    const FpValueInterval& iv = domain(t);
    return !iv.is_init() || !iv.is_empty();
}

bool FpIcp::is_unit(const FpValueElement& e, const FpConstraint* c) const {
    const auto* clause = dynamic_cast<const FpBoundsConstraint*>(c);
    // A constraint that is not a clause of bounds always counts as unit. Clauses are judged by e
    // alone, without the working intervals.
    if (!clause)
        return true;
    int open = 0;
    for (const FpBoundElement& b : *clause) {
        const lbool v = bound_value(e, b);
        if (v == l_True)
            return false;
        if (v == l_Undef && ++open > 1)
            return false;
    }
    return open == 1;
}

} // namespace fp
} // namespace zent
