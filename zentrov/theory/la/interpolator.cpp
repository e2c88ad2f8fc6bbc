/*
 * Turns arithmetic refutation proofs into interpolants. Each proof node gets a list of linear
 * forms e, read as 0 <= e, that holds the contribution of its A premises; lists are combined
 * bottom-up and the root list becomes a term. Integer rules add rounding, congruences and branch
 * and bound to this. A second walk, started by split_mixed_proof, rewrites proofs over AB-mixed
 * equalities by cutting these at a common term. Both walks use an explicit stack and share the
 * classifier, the mapper and an arena that owns the equations, so cached lists must be dropped
 * before the arena is.
 */
#include "zentrov/theory/la/interpolator.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/proof/eqitpmap.h"
#include "zentrov/proof/proofmanager.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/lazproof.h"
#include "zentrov/theory/la/solver.h"

#include <iostream>
#include <sstream>
#include <typeinfo>

namespace zent {
namespace la {

using itp::TheoryAtomClassifier;

namespace {

// Construction-time simplification off for the lifetime of the guard.
class NoSimplification {
public:
    explicit NoSimplification(TermManager* mgr)
        : mgr_(mgr), previous_(mgr->is_simplification_enabled()) {
        // The earlier setting was saved in the initializer, so nested guards each restore the
        // state they found, and leaving the scope by a throw restores it too.
        mgr->enable_simplifications(false);
    }
    ~NoSimplification() { mgr_->enable_simplifications(previous_); }

private:
    TermManager* mgr_;
    bool previous_;
};

// Adds k * from to the first argument; add_var drops variables whose sum reaches zero, so the
// result can shrink. The two equations must be different objects, since add_var can insert into or
// erase from the list that is being iterated.
void add_scaled(Equation& to, const QNumber& k, const Equation& from) {
    for (const Equation::VarCoeff& e : from) {
        to.add_var(e.coeff * k, e.var);
    }
    if (from.has_const()) {
        to.add_const(from.get_const() * k);
    }
}

// typeid on the dereferenced pointer reports the dynamic class of the node; a null pointer falls
// back to the name of the base class instead of raising std::bad_typeid.
std::string class_name(const proof::Proof* p) {
    return p ? typeid(*p).name() : typeid(proof::Proof).name();
}

} // namespace

Interpolator::Interpolator(TermManager* term_manager, Solver* /*solver*/,
                           ItpLinearTermMapper* mapper, Mode mode, bool use_floor)
    : term_manager_(term_manager), mapper_(mapper), classifier_(nullptr),
      mode_(mode), use_floor_(use_floor), epsilon_var_(mapper->get_epsilon_var()),
      zero_constraint_(mapper->get_zero_constraint()), zero_proof_(nullptr),
      in_bb_(false), split_mode_(false), eq_map_(nullptr), root_atom_(nullptr), h1_(nullptr),
      h2_(nullptr) {}

// Cached splits hold references to proof nodes, the zero proof among them, so these are given back
// before the member's own reference is dropped.
Interpolator::~Interpolator() {
    clear_split_cache();
    clear_cache();
    if (zero_proof_) {
        zero_proof_->unref();
    }
}

// Built on first use and kept until the destructor; code that stores it takes a further reference
// with ref(). split_hyp recognises it by its address.
LaHyp* Interpolator::get_zero_proof() {
    if (!zero_proof_) {
        zero_proof_ = new LaHyp(zero_constraint_, 0);
    }
    return zero_proof_;
}

// What the classifier has registered for the atom comes first; the fallback classifies the term
// itself and can still answer UNKNOWN, which callers have to handle.
int Interpolator::classify(const Term* t) {
    const int s = classifier_->classify_atom(t);
    return s == UNKNOWN ? classifier_->classify(t, false) : s;
}

// ---- Lists and sums ---------------------------------------------------------

Interpolator::CoeffList* Interpolator::find_in_cache(const proof::Proof* p) {
    auto it = cache_.find(p);
    return it == cache_.end() ? nullptr : &it->second;
}

Interpolator::CoeffList* Interpolator::store_in_cache(const proof::Proof* p) {
    CoeffList& list = cache_[p];
    list.clear();
    return &list;
}

// Lists, tight variables and side conditions hold plain pointers into the arena, so they go before
// the equations they point to. A pointer from new_equation is therefore valid until the next
// clear_cache and no longer.
void Interpolator::clear_cache() {
    cache_.clear();
    tight_vars_.clear();
    side_conditions_.clear();
    while (!arena_.empty()) {
        arena_.pop_back();
    }
}

// Each equation is a heap object of its own, so its address survives growth of arena_. That
// matters because list entries are compared by address, with zero_eq_ and with each other.
const Equation* Interpolator::new_equation(Equation eq) {
    arena_.emplace_back(new Equation(std::move(eq)));
    return arena_.back().get();
}

// Within a branch-and-bound proof, ids recorded by map_laz_bb_tlit take precedence over the
// mapper. lookup_linear_term follows the same order, so that the literal and the linear form of
// one id agree.
TheoryLit Interpolator::lookup_lit(int c) {
    if (in_bb_) {
        auto it = bb_lits_.find(c);
        if (it != bb_lits_.end()) {
            return it->second;
        }
    }
    return mapper_->to_lit(c);
}

LinearTerm Interpolator::lookup_linear_term(int c) {
    if (in_bb_) {
        auto it = bb_lits_.find(c);
        if (it != bb_lits_.end()) {
            return mapper_->make_linear(it->second);
        }
    }
    return mapper_->linear_term(c);
}

// Gives constraint c as a form e with 0 <= e. Upper bounds become k - s and lower bounds s - k; an
// equality can be used either way, and side -1 picks k - s. For 2*x <= 6 the result is 6 - 2*x,
// for x = 4 with side 1 it is x - 4.
const Equation* Interpolator::get_as_rhs(int c, int side) {
    if (c == zero_constraint_) {
        return &zero_eq_;
    }
    const LinearTerm lt = lookup_linear_term(c);
    const bool k_minus_s = lt.op == LinearTerm::LT || lt.op == LinearTerm::LE ||
                           ((lt.op == LinearTerm::EQ || lt.op == LinearTerm::NE) && side == -1);
    Equation e;
    for (const Equation::VarCoeff& v : lt.equation) {
        e.add_var(k_minus_s ? v.coeff.neg() : v.coeff, v.var);
    }
    if (sgn(lt.constant) != 0) {
        e.add_const(k_minus_s ? lt.constant : lt.constant.neg());
    }
    // Strictness is kept as -1 on the epsilon variable: x < 3 becomes 0 <= 3 - x - eps. Later sums
    // add these entries up, so a negative epsilon coefficient at the end marks a strict result.
    if (lt.op == LinearTerm::LT || lt.op == LinearTerm::GT || lt.op == LinearTerm::NE) {
        e.add_var(QNumber(-1L), epsilon_var_);
    }
    return new_equation(std::move(e));
}

// Computes c1*e1 + c2*e2, where a null multiplier stands for 1. The swap moves a zero equation to
// the second place, where it is skipped, and the multipliers have to travel with their equations.
// The operands stay unchanged; the sum is a new arena equation.
const Equation* Interpolator::get_comb(const QNumber* c1, const Equation* e1, const QNumber* c2,
                                       const Equation* e2) {
    if (e1 == &zero_eq_) {
        std::swap(c1, c2);
        std::swap(e1, e2);
    }
    Equation sum = *e1;
    if (c1) {
        sum.mult(*c1);
    }
    if (e2 != &zero_eq_) {
        add_scaled(sum, c2 ? *c2 : LaComb::one, *e2);
    }
    return new_equation(std::move(sum));
}

Interpolator::CoeffList Interpolator::combine_eq_coeff_lists(const CoeffList& first,
                                                             const QNumber* c1,
                                                             const CoeffList& second,
                                                             const QNumber* c2) {
    // Merge, one entry per equation object.
    CoeffList merged;
    // Scales an entry and folds it into one with the same equation object: multipliers 2 and 3 of
    // one hypothesis become a single entry with 5. The test is on addresses, so equal equations
    // that were built separately stay separate.
    auto add = [&merged, this](const Entry& e, const QNumber* scale) {
        if (e.eq == &zero_eq_) {
            return;
        }
        Entry scaled = e;
        if (scale) {
            scaled.coeff = scaled.has_coeff ? scaled.coeff * *scale : *scale;
            scaled.has_coeff = true;
        }
        for (Entry& m : merged) {
            if (m.eq == scaled.eq) {
                const QNumber a = m.has_coeff ? m.coeff : LaComb::one;
                const QNumber b = scaled.has_coeff ? scaled.coeff : LaComb::one;
                m.coeff = a + b;
                m.has_coeff = true;
                return;
            }
        }
        merged.push_back(scaled);
    };
    for (const Entry& e : first) {
        add(e, c1);
    }
    for (const Entry& e : second) {
        add(e, c2);
    }
    // Eliminate the variables that no B hypothesis has, two entries at a time.
    for (bool changed = true; changed;) {
        changed = false;
        // The index is rebuilt after each merge because erase shifts the positions. A round that
        // changes something shortens merged by one, so the loop ends.
        std::unordered_map<int, std::vector<std::size_t>> index;
        for (std::size_t i = 0; i < merged.size(); ++i) {
            for (const Equation::VarCoeff& v : *merged[i].eq) {
                index[v.var].push_back(i);
            }
        }
        for (const auto& occ : index) {
            // Epsilon marks strictness and is no reason to merge, and a variable found in a single
            // entry has no partner to be summed with.
            if (occ.first == epsilon_var_ || occ.second.size() < 2) {
                continue;
            }
            // A variable without a term, or with a term outside b_terms_, is taken as unknown to
            // B. b_terms_ holds what the B hypotheses visited so far have contributed, so the
            // order of the walk influences what is merged here.
            const Term* t = mapper_->to_term(occ.first);
            if (t && b_terms_.find(t) != b_terms_.end()) {
                continue;
            }
            // Positions were collected in ascending order and a variable occurs once per equation,
            // so i < j and erasing j leaves i in place. get_comb has applied both multipliers,
            // hence the replacement entry carries none.
            const std::size_t i = occ.second[0];
            const std::size_t j = occ.second[1];
            const Equation* sum =
                get_comb(merged[i].has_coeff ? &merged[i].coeff : nullptr, merged[i].eq,
                         merged[j].has_coeff ? &merged[j].coeff : nullptr, merged[j].eq);
            merged[i] = Entry{false, QNumber(), sum};
            merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(j));
            changed = true;
            break;
        }
    }
    // Entries with variables come first, constant ones last. An empty outcome gets the zero
    // equation, so a stored list has at least one entry, which build_term_from_eq_list relies on
    // when it reads rest[0].
    CoeffList out;
    for (const Entry& e : merged) {
        if (!e.eq->empty()) {
            out.push_back(e);
        }
    }
    for (const Entry& e : merged) {
        if (e.eq->empty()) {
            out.push_back(e);
        }
    }
    if (out.empty()) {
        out.push_back(Entry{false, QNumber(), &zero_eq_});
    }
    return out;
}

// With relation set this builds 0 <= eq. A negative epsilon coefficient gives not(eq <= 0)
// instead, whatever relation says: x - 3 - eps ends as not(1*x + -3 <= 0), that is x > 3.
// Otherwise an unset relation returns the bare sum.
const Term* Interpolator::build_leq_term(const Equation& eq, bool relation) {
    const Term* sum = nullptr;
    int eps_sign = 0;
    {
        // Products and sums are built unsimplified, so the term mirrors the equation. The scope
        // ends before the relation is put on top, which again follows the earlier setting.
        NoSimplification off(term_manager_);
        for (const Equation::VarCoeff& e : eq) {
            if (e.var == epsilon_var_) {
                eps_sign = sgn(e.coeff);
                continue;
            }
            const Term* t = mapper_->to_term(e.var);
            if (!t) {
                throw error("unknown variable in LA(Z) Equation");
            }
            const Term* prod = term_manager_->make_times(term_manager_->make_number(e.coeff), t);
            sum = sum ? term_manager_->make_plus(sum, prod) : prod;
        }
        if (eq.has_const() && (sum == nullptr || sgn(eq.get_const()) != 0)) {
            const Term* k = term_manager_->make_number(eq.get_const());
            sum = sum ? term_manager_->make_plus(sum, k) : k;
        }
    }
    // Forms without real variables are decided early: 0 <= 0 is true, and if the constant is zero
    // or has the sign of epsilon, that sign decides, so 0 <= -eps and 0 <= -2 - eps are false. A
    // constant of opposite sign, as in 5 - eps, goes on to the general path.
    const bool no_vars = eq.empty() || (eq.size() == 1 && eps_sign != 0);
    const int k_sign = sgn(eq.get_const());
    if (eq.empty() && k_sign == 0) {
        return relation ? term_manager_->make_true() : term_manager_->make_number(0);
    }
    if (no_vars && eps_sign != 0 && (k_sign == 0 || k_sign == eps_sign)) {
        return eps_sign < 0 ? term_manager_->make_false() : term_manager_->make_true();
    }
    if (!sum) {
        sum = term_manager_->make_number(0);
    }
    if (eps_sign < 0) {
        return term_manager_->make_not(term_manager_->make_leq(sum, term_manager_->make_number(0)));
    }
    return relation ? term_manager_->make_leq(term_manager_->make_number(0), sum) : sum;
}

const Term* Interpolator::build_term_from_eq_list(const CoeffList& list) {
    // Conjunctive mode keeps one inequality per entry, which says more than their sum. Entry
    // multipliers are not applied, since 0 <= 3*e and 0 <= e mean the same for a positive factor.
    // Tight variables rule this path out, because they are expanded over one total.
    if (mode_ == CONJUNCTIVE && tight_vars_.size() == 0) {
        const Term* result = term_manager_->make_true();
        for (const Entry& e : list) {
            result = term_manager_->make_and(result, build_leq_term(*e.eq, true));
        }
        return result;
    }
    // Folds the list from the back into one equation, each step taking two entries and pushing
    // their sum without a multiplier. A list of length one skips the loop and keeps its
    // multiplier, which the tight path below applies.
    CoeffList rest = list;
    while (rest.size() > 1) {
        const Entry e2 = rest.back();
        rest.pop_back();
        const Entry e1 = rest.back();
        rest.pop_back();
        rest.push_back(Entry{false, QNumber(),
                             get_comb(e1.has_coeff ? &e1.coeff : nullptr, e1.eq,
                                      e2.has_coeff ? &e2.coeff : nullptr, e2.eq)});
    }
    if (tight_vars_.size() == 0) {
        return build_leq_term(*rest[0].eq, true);
    }
    Equation total = *rest[0].eq;
    if (rest[0].has_coeff) {
        total.mult(rest[0].coeff);
    }
    return build_laz_tight_term(total);
}

Equation Interpolator::build_equation(const CoeffList& list) {
    Equation sum;
    for (const Entry& e : list) {
        add_scaled(sum, e.has_coeff ? e.coeff : LaComb::one, *e.eq);
    }
    return sum;
}

std::string Interpolator::coefflist_to_str(const CoeffList& list) const {
    std::ostringstream out;
    for (const Entry& e : list) {
        out << "{ " << (e.has_coeff ? e.coeff.to_str() : std::string("<NULL>")) << ", "
            << e.eq->to_str(false) << " }";
    }
    return out.str();
}

// Walks the term iteratively and collects each subterm whose top symbol is not interpreted, going
// on into its arguments as well: for uninterpreted f and x, f(x) + 2 gives f(x) and x. The seen
// set keeps shared subterms from being expanded twice.
void Interpolator::collect_vars(const Term* t, hsh::HashSet<const Term*>& out) {
    term_stack_.clear();
    term_stack_.push_back(t);
    hsh::HashSet<const Term*> seen;
    while (!term_stack_.empty()) {
        const Term* u = term_stack_.back();
        term_stack_.pop_back();
        if (!seen.insert(u).second) {
            continue;
        }
        if (!term_manager_->is_interpreted(u->get_symbol())) {
            out.insert(u);
        }
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            term_stack_.push_back(u->get_child(i));
        }
    }
}

// ---- The walk ---------------------------------------------------------------

const Term* Interpolator::get_interpolant(itp::TheoryAtomClassifier* classifier, proof::Proof* p) {
    classifier_ = classifier;
    std::unique_ptr<TheoryAtomClassifier> flipped;
    // Dual mode swaps the roles of A and B and negates the outcome: the negation of an interpolant
    // for (B, A) is an interpolant for (A, B).
    if (mode_ == DUAL) {
        flipped.reset(new TheoryAtomClassifier(classifier->flip()));
        classifier_ = flipped.get();
    }
    const Term* result;
    // The flag has to be set before the leaves of a branch-and-bound proof are visited, because
    // their hypotheses name branch constraints that are looked up in bb_lits_.
    if (dynamic_cast<laz::LaZInternalBBProof*>(p)) {
        in_bb_ = true;
        result = do_get_laz_bb_interpolant(p);
    } else {
        in_bb_ = false;
        result = do_get_interpolant(p);
    }
    return mode_ == DUAL ? term_manager_->make_not(result) : result;
}

// The given literals cannot hold together, and the result depends on how many of them are
// A-colourable: none gives true, all give false, one gives that literal itself. Otherwise the
// first B literal is negated; with two A literals out of three, these two imply that negation.
// Shared literals count as A.
const Term* Interpolator::lemma_rule(const std::vector<TheoryLit>& refuted,
                                     const char* mixed_message) {
    std::vector<bool> in_A;
    for (TheoryLit l : refuted) {
        const int s = classify(l.get_term());
        if (TheoryAtomClassifier::is_A_colorable(s)) {
            in_A.push_back(true);
        } else if (TheoryAtomClassifier::is_B_colorable(s)) {
            in_A.push_back(false);
        } else {
            throw error(mixed_message);
        }
    }
    std::size_t count = 0;
    for (bool a : in_A) {
        count += a ? 1 : 0;
    }
    auto term_of = [this](TheoryLit l) {
        return l.is_negated() ? term_manager_->make_not(l.get_term()) : l.get_term();
    };
    if (count == 0) {
        return term_manager_->make_true();
    }
    if (count == refuted.size()) {
        return term_manager_->make_false();
    }
    if (count == 1) {
        for (std::size_t i = 0; i < refuted.size(); ++i) {
            if (in_A[i]) {
                return term_of(refuted[i]);
            }
        }
    }
    for (std::size_t i = 0; i < refuted.size(); ++i) {
        if (!in_A[i]) {
            return term_of(~refuted[i]);
        }
    }
    return term_manager_->make_false();
}

// Lemmas are answered directly. Other rules go through stack_: a node whose premises have no list
// yet stays there and pushes them, and it is handled when it comes to the top again. A LaNeq root
// leaves without a cache entry, and that absence selects the ending that joins two terms.
const Term* Interpolator::do_get_interpolant(proof::Proof* root) {
    // b_terms_ is not covered by clear_cache and is reset separately. A branch-and-bound proof
    // calls this method once per leaf, and a leaf must not see the terms of the one before.
    b_terms_.clear();
    clear_cache();
    stack_.clear();
    if (auto split = dynamic_cast<LaEqSplitLemma*>(root)) {
        const Term* r = lemma_rule(
            {TheoryLit(split->equality, true), TheoryLit(split->leq), TheoryLit(split->geq)},
            "AB-mixed term in LaEqSplitLemma");
        clear_cache();
        return r;
    }
    if (dynamic_cast<laz::LaZEqSubProof*>(root)) {
        const Term* r = get_interpolant_from_laz_eqproof(root);
        clear_cache();
        return r;
    }
    if (dynamic_cast<laz::LaZBBLemma*>(root)) {
        const Term* r = get_interpolant_from_laz_bb_lemma(root);
        clear_cache();
        return r;
    }
    stack_.push_back(root);
    while (!stack_.empty()) {
        proof::Proof* node = stack_.back();
        // A node can be on the stack twice when two parents share it; the list stored by the first
        // visit settles the second.
        if (find_in_cache(node)) {
            stack_.pop_back();
            continue;
        }
        if (auto c = dynamic_cast<LaComb*>(node)) {
            handle_comb(c);
        } else if (auto h = dynamic_cast<LaHyp*>(node)) {
            handle_hyp(h);
        } else if (auto i = dynamic_cast<LaCombImp*>(node)) {
            handle_comb_imp(i);
        } else if (auto n = dynamic_cast<LaNeq*>(node)) {
            handle_neq(n, root);
        } else if (auto f = dynamic_cast<LaFakeHyp*>(node)) {
            handle_fake_hyp(f);
        } else if (dynamic_cast<laz::LaZTighteningProof*>(node)) {
            if (use_floor_) {
                handle_tightproof_floor(node);
            } else {
                handle_tightproof(node);
            }
        } else {
            throw Exception("Unrecognized proof rule: " + class_name(node));
        }
    }
    const Term* result;
    if (const CoeffList* list = find_in_cache(root)) {
        result = build_term_from_eq_list(*list);
    } else {
        // The two premises refute the two strict sides of a disequality. If it belongs to B, both
        // partial interpolants have to hold; if it belongs to A, one of them is enough. A shared
        // atom is tested as B first and so gives the conjunction.
        auto neq = static_cast<LaNeq*>(root);
        const Term* i1 = build_term_from_eq_list(*find_in_cache(neq->first));
        const Term* i2 = build_term_from_eq_list(*find_in_cache(neq->second));
        const TheoryLit lit = lookup_lit(neq->diseq_id);
        if (lit == tlit_Undef) {
            throw error("unmapped neq in a LaNeq rule");
        }
        const int s = classify(lit.get_term());
        if (TheoryAtomClassifier::is_B_colorable(s)) {
            result = term_manager_->make_and(i1, i2);
        } else if (TheoryAtomClassifier::is_A_colorable(s)) {
            result = term_manager_->make_or(i1, i2);
        } else {
            throw error("AB-mixed neq in a LaNeq rule");
        }
    }
    // Tightenings over shared variables have recorded B forms that they rely on. These become
    // premises of the result: with conditions k1 and k2 it reads not(k1 and k2) or result.
    if (!side_conditions_.empty()) {
        const Term* k = term_manager_->make_true();
        for (const Equation* e : side_conditions_) {
            k = term_manager_->make_and(k, build_leq_term(*e, true));
        }
        result = term_manager_->make_or(term_manager_->make_not(k), result);
    }
    clear_cache();
    return result;
}

void Interpolator::handle_hyp(LaHyp* h) {
    stack_.pop_back();
    const Equation* eq = &zero_eq_;
    // A B hypothesis contributes the zero equation but leaves its terms in b_terms_, which later
    // decides which entries are merged. An A hypothesis contributes its linear form. As B is
    // tested first, a shared atom counts as B here.
    if (h->constraint_id != zero_constraint_) {
        const TheoryLit lit = lookup_lit(h->constraint_id);
        if (lit == tlit_Undef) {
            throw error("unknown constraint in LaHyp");
        }
        const int s = classify(lit.get_term());
        if (TheoryAtomClassifier::is_B_colorable(s)) {
            collect_vars(lit.get_term(), b_terms_);
        } else if (TheoryAtomClassifier::is_A_colorable(s)) {
            eq = get_as_rhs(h->constraint_id, h->side);
        } else {
            throw error("AB-mixed term in LaHyp");
        }
    }
    store_in_cache(h)->push_back(Entry{false, QNumber(), eq});
}

void Interpolator::handle_fake_hyp(LaFakeHyp* h) {
    stack_.pop_back();
    const TheoryLit lit = lookup_lit(h->constraint_id);
    if (lit == tlit_Undef) {
        throw error("unknown constraint in LaFakeHyp");
    }
    const int s = classify(lit.get_term());
    const Equation* eq = &zero_eq_;
    if (TheoryAtomClassifier::is_B_colorable(s)) {
        collect_vars(lit.get_term(), b_terms_);
    } else if (TheoryAtomClassifier::is_A_colorable(s)) {
        // The form is taken from the node and not derived from the constraint id. The cache
        // borrows the pointer, so the proof has to stay alive during the walk.
        eq = h->equation.get();
    } else {
        throw error("AB-mixed term in LaFakeHyp");
    }
    store_in_cache(h)->push_back(Entry{false, QNumber(), eq});
}

void Interpolator::handle_comb(LaComb* c) {
    const CoeffList* first = find_in_cache(c->first);
    const CoeffList* second = find_in_cache(c->second);
    // Both premises need a list before they can be combined. The second one is pushed last and is
    // therefore walked first.
    if (!first || !second) {
        if (!first) {
            stack_.push_back(c->first);
        }
        if (!second) {
            stack_.push_back(c->second);
        }
        return;
    }
    stack_.pop_back();
    // Computed into a local first, because store_in_cache may insert into the map that first and
    // second point into.
    CoeffList combined =
        combine_eq_coeff_lists(*first, c->first_coeff.get(), *second, c->second_coeff.get());
    *store_in_cache(c) = std::move(combined);
}

// The premise derives the implied constraint, so adding the negation of that constraint closes the
// refutation. The node is therefore treated as a hypothesis for the negated literal, summed with
// the list of the premise. For an implied B literal the zero equation is used and its terms are
// recorded.
void Interpolator::handle_comb_imp(LaCombImp* c) {
    const CoeffList* premise = find_in_cache(c->premise);
    if (!premise) {
        stack_.push_back(c->premise);
        return;
    }
    stack_.pop_back();
    const TheoryLit lit = lookup_lit(c->implied_id);
    if (lit == tlit_Undef) {
        throw error("unkonwn constraint in LaCombImp");
    }
    const int s = classify(lit.get_term());
    const Equation* eq = &zero_eq_;
    if (TheoryAtomClassifier::is_B_colorable(s)) {
        collect_vars(lit.get_term(), b_terms_);
    } else if (TheoryAtomClassifier::is_A_colorable(s)) {
        eq = get_as_rhs(mapper_->to_constraint(~lit), c->side);
    } else {
        throw error("AB-mixed term in LaCombImp");
    }
    CoeffList own{Entry{false, QNumber(), eq}};
    CoeffList combined = combine_eq_coeff_lists(own, nullptr, *premise, nullptr);
    *store_in_cache(c) = std::move(combined);
}

void Interpolator::handle_neq(LaNeq* n, proof::Proof* root) {
    if (n != root) {
        // A split below the root would need the case split inside a sum.
        throw error("LaNeq below the root of a proof");
    }
    // No list is stored for the LaNeq itself: its premises keep theirs, and do_get_interpolant
    // joins them as terms once the stack is empty.
    const bool first = find_in_cache(n->first) != nullptr;
    const bool second = find_in_cache(n->second) != nullptr;
    if (first && second) {
        stack_.pop_back();
        return;
    }
    if (!first) {
        stack_.push_back(n->first);
    }
    if (!second) {
        stack_.push_back(n->second);
    }
}

// ---- Integer rules ----------------------------------------------------------

namespace {

// The side of an equality substituted into a tightened bound with multiplier c.
int tightening_premise_side(LinearTerm::Op op, const QNumber& c) {
    // An upper bound enters as k - s, so a positive c needs the premise in that direction too and
    // a negative c needs it reversed, scaled by |c|. With x <= 5, y = 2 and c = -3 the sum is (5 -
    // x) + 3*(y - 2), that is x - 3*y <= -1. A zero c and other operators give 0.
    if (sgn(c) != 0 && op == LinearTerm::LE) {
        return sgn(c) < 0 ? 1 : -1;
    }
    if (sgn(c) != 0 && op == LinearTerm::GE) {
        return sgn(c) < 0 ? -1 : 1;
    }
    return 0;
}

} // namespace

// Rebuilds the sum that a tightening rounds, before the rounding. The last id is the tightened
// bound with factor 1, the earlier ids have one multiplier each. total receives the whole sum,
// a_part and b_part the share of each colour. a_first decides where a shared atom goes, and a null
// b_part also turns off the recording of B terms.
void Interpolator::tightening_sums(proof::Proof* p, Equation& total, Equation& a_part,
                                   Equation* b_part, bool& any_a, bool& any_b, bool a_first,
                                   const char* unknown) {
    auto t = static_cast<laz::LaZTighteningProof*>(p);
    if (t->ids.empty() || t->multipliers.size() + 1 != t->ids.size()) {
        throw error(unknown);
    }
    const int last = t->ids.back();
    auto classify_lit = [&](int id, const Term*& atom) {
        const TheoryLit lit = lookup_lit(id);
        if (lit == tlit_Undef) {
            throw error(unknown);
        }
        atom = lit.get_term();
        const int s = classify(atom);
        const bool a = TheoryAtomClassifier::is_A_colorable(s);
        const bool b = TheoryAtomClassifier::is_B_colorable(s);
        if (!a && !b) {
            throw error("AB-mixed term in LaHyp");
        }
        // 1: A, 2: B.
        return a_first ? (a ? 1 : 2) : (b ? 2 : 1);
    };
    const Term* atom = nullptr;
    const int last_side = classify_lit(last, atom);
    const LinearTerm lt = lookup_linear_term(last);
    const Equation& last_eq = *get_as_rhs(last, 0);
    total = last_eq;
    if (last_side == 1) {
        a_part = last_eq;
        any_a = true;
    } else {
        any_b = true;
        if (b_part) {
            *b_part = last_eq;
            collect_vars(atom, b_terms_);
        }
    }
    for (std::size_t i = 0; i + 1 < t->ids.size(); ++i) {
        const QNumber& c = t->multipliers[i];
        const int side = tightening_premise_side(lt.op, c);
        const int premise_side = classify_lit(t->ids[i], atom);
        const Equation& e = *get_as_rhs(t->ids[i], side);
        // The sign of c has already chosen the direction of the premise through side, so its
        // weight is the absolute value; using c itself would apply the sign twice.
        const QNumber m = abs(c);
        add_scaled(total, m, e);
        if (premise_side == 1) {
            add_scaled(a_part, m, e);
            any_a = true;
        } else {
            any_b = true;
            if (b_part) {
                add_scaled(*b_part, m, e);
                collect_vars(atom, b_terms_);
            }
        }
    }
}

namespace {

// Coefficients divided by k, the constant floor(c0 / k).
Equation tightened(const Equation& e, const QNumber& k) {
    if (sgn(k) == 0) {
        return e;
    }
    Equation out;
    // For 0 <= 7 - 2*x and k = 2 the form becomes 3 - x, as 7/2 rounds down to 3. This keeps the
    // integer solutions when the divided coefficients are integers, because the variable part is
    // then an integer as well.
    const QNumber inv = k.inv();
    for (const Equation::VarCoeff& v : e) {
        out.add_var(v.coeff * inv, v.var);
    }
    const QNumber c = (e.get_const() * inv).floor();
    if (sgn(c) != 0) {
        out.add_const(c);
    }
    return out;
}

} // namespace

// Treats a rounding step by the colours of its premises. Without A premises it contributes
// nothing; without B premises the rounded sum is itself a consequence of A. With both, there is
// either a side condition, if the sums use shared variables alone, or a new variable for the
// amount lost in rounding, which build_laz_tight_term expands later.
void Interpolator::handle_tightproof(proof::Proof* p) {
    stack_.pop_back();
    auto t = static_cast<laz::LaZTighteningProof*>(p);
    Equation total;
    Equation a_part;
    Equation b_part;
    bool any_a = false;
    bool any_b = false;
    tightening_sums(p, total, a_part, &b_part, any_a, any_b, false, "unknown constraint in LaHyp");
    const Equation* entry;
    if (!any_a) {
        entry = &zero_eq_;
    } else if (!any_b) {
        entry = new_equation(tightened(total, t->factor));
    } else {
        // Both sums have to be over shared variables, because total ends up in the interpolant and
        // b_part in one of its conditions.
        bool common = true;
        for (const Equation* e : {&total, &b_part}) {
            for (const Equation::VarCoeff& v : *e) {
                const Term* term = mapper_->to_term(v.var);
                common = common && term &&
                         classifier_->classify(term, false) == TheoryAtomClassifier::AB_COMMON;
            }
        }
        if (common) {
            // A can derive the rounded total as soon as 0 <= b_part is granted; recording b_part
            // here makes do_get_interpolant put that condition in front of the result.
            entry = new_equation(tightened(total, t->factor));
            side_conditions_.push_back(new_equation(b_part));
        } else if (sgn(t->factor) != 0) {
            // r is what rounding takes from the constant: c0 = 7 and k = 3 give 7 - 3*2 = 1. The
            // id of the node serves as the variable for this loss, and a_part is kept with it to
            // tell later which values the loss can take.
            const QNumber& k = t->factor;
            const QNumber c0 = total.get_const();
            const QNumber r = abs(c0 - k * (c0 / k).floor());
            tight_vars_[t->id] = TightVar{r, new_equation(a_part)};
            // The entry is (a_part - t)/k, with t the variable of the node's id. The A share alone
            // need not be divisible by k, so its rounding stays open until t is replaced by
            // values.
            Equation e = a_part;
            e.add_var(QNumber(-1L), t->id);
            e.mult(k.inv());
            entry = new_equation(std::move(e));
        } else {
            // A zero factor means that nothing is divided or rounded, as in tightened, so the A
            // share goes on unchanged.
            entry = new_equation(a_part);
        }
    }
    store_in_cache(p)->push_back(Entry{false, QNumber(), entry});
}

// Expresses the rounding as a floor term instead of enumerating the lost amount, so it needs
// neither tight variables nor side conditions. Shared atoms count as A here, and B terms are not
// recorded because no b_part is passed.
void Interpolator::handle_tightproof_floor(proof::Proof* p) {
    stack_.pop_back();
    Equation total;
    Equation a_part;
    bool any_a = false;
    bool any_b = false;
    tightening_sums(p, total, a_part, nullptr, any_a, any_b, true,
                    "unknown constraint in LaZTighteningProof");
    // The divisor is computed from the coefficients of the whole sum and not read from the node's
    // factor; starting at zero makes the first coefficient the first divisor.
    QNumber g;
    for (const Equation::VarCoeff& v : total) {
        g = gcd(g, v.coeff);
    }
    if (sgn(g) == 0) {
        throw error("tightening without variables in LaZTighteningProof");
    }
    NoSimplification off(term_manager_);
    Equation n;
    QNumber l(1L);
    std::vector<std::pair<QNumber, const Term*>> floors;
    for (const Equation::VarCoeff& v : a_part) {
        // A variable local to A occurs in no B premise, so its coefficient in a_part is the one in
        // total and a multiple of g. A shared variable can have parts in both shares; if its
        // quotient is fractional it has to go under the floor.
        const QNumber q = v.coeff / g;
        const Term* term = mapper_->to_term(v.var);
        if (term && TheoryAtomClassifier::is_B_colorable(classifier_->classify(term, false)) &&
            !q.is_integer()) {
            floors.emplace_back(q, term);
            l = lcm(l, q.get_den());
        } else {
            n.add_var(q, v.var);
        }
    }
    if (!floors.empty()) {
        // A fractional constant joins the floor, an integral one stays outside. With quotients 3/2
        // for y and 1/2 for the constant, l is 2 and the term is floor(1/2 * (3*y + 1)); the
        // common denominator gives integer coefficients inside.
        if (a_part.has_const()) {
            const QNumber c = a_part.get_const() / g;
            if (!c.is_integer()) {
                floors.emplace_back(c, nullptr);
                l = lcm(l, c.get_den());
            } else if (sgn(c) != 0) {
                n.add_const(c);
            }
        }
        const Term* u = nullptr;
        for (const auto& f : floors) {
            const Term* num = term_manager_->make_number(f.first * l);
            const Term* part = f.second ? term_manager_->make_times(num, f.second) : num;
            u = u ? term_manager_->make_plus(u, part) : part;
        }
        const Term* w = term_manager_->make_floor(
            term_manager_->make_times(term_manager_->make_number(l.inv()), u));
        // The floor term gets a variable from the mapper, so it can take part in later sums like
        // an ordinary unknown.
        n.add_var(QNumber(1L), mapper_->get_fake_variable(w));
    } else if (a_part.has_const()) {
        // Without a floor term the constant is rounded by itself: 7 with g = 2 gives 3, and a
        // result of 0 is not stored.
        const QNumber c = (a_part.get_const() / g).floor();
        if (sgn(c) != 0) {
            n.add_const(c);
        }
    }
    store_in_cache(p)->push_back(Entry{false, QNumber(), new_equation(std::move(n))});
}

// Describes when a_part = t has an integer solution in the A-local variables, for a value t filled
// in later. The shared part must be congruent to the right side modulo the gcd of the local
// coefficients, or equal to it when there are none. For 3*x + 2*y - 1 with x local, t = 0 asks for
// 2*y congruent to 1 modulo 3.
Interpolator::LaZModEqPattern Interpolator::build_laz_mod_eq_pattern(const Equation& a_part) {
    Equation a = a_part;
    QNumber l(1L);
    for (const Equation::VarCoeff& v : a) {
        l = lcm(l, v.coeff.get_den());
    }
    // Makes the coefficients integral: 1/2*x + 1/3*y has l = 6 and becomes 3*x + 2*y. The value t
    // has to be scaled in the same way, so l is returned as the multiplier.
    if (!(l == QNumber(1L))) {
        a.mult(l);
    }
    // g_all covers shared and local coefficients and serves as a divisibility test on the right
    // side. g_a covers the local ones and stays 0 if there are none, which selects equality
    // instead of a congruence.
    QNumber g_all;
    QNumber g_a;
    const Term* sum = nullptr;
    for (const Equation::VarCoeff& v : a) {
        g_all = gcd(g_all, v.coeff);
        const Term* t = mapper_->to_term(v.var);
        if (!t) {
            throw error("unknown variable in LA(Z) Equation");
        }
        if (TheoryAtomClassifier::is_B_colorable(classifier_->classify(t, false))) {
            const Term* part = term_manager_->make_times(term_manager_->make_number(v.coeff), t);
            sum = sum ? term_manager_->make_plus(sum, part) : part;
        } else {
            g_a = gcd(g_a, v.coeff);
        }
    }
    if (!sum) {
        sum = term_manager_->make_number(0);
    }
    const Symbol* symbol =
        sgn(g_a) != 0 ? term_manager_->make_int_modular_congruence_symbol(g_a)
                      : term_manager_->make_equality_symbol(term_manager_->get_integer_type());
    return LaZModEqPattern{sum, symbol, g_all, a.get_const().neg(), l};
}

// Replaces the tight variables by their possible values and returns a disjunction over the value
// vectors. Each disjunct joins the congruences under which the values occur with the inequality
// that then remains. Bounds 1 and 2 give 2*3 = 6 vectors, so the work grows with the product of
// the ranges.
const Term* Interpolator::build_laz_tight_term(const Equation& e) {
    std::vector<std::pair<int, QNumber>> tight;
    Equation rest;
    for (const Equation::VarCoeff& v : e) {
        if (tight_vars_.find(v.var) != tight_vars_.end()) {
            tight.emplace_back(v.var, v.coeff);
        } else {
            rest.add_var(v.coeff, v.var);
        }
    }
    if (e.has_const()) {
        rest.add_const(e.get_const());
    }
    // The tight variables may have been multiplied or summed away on the way to the root; the form
    // is then an ordinary inequality.
    if (tight.empty()) {
        return build_leq_term(e, true);
    }
    QNumber l(1L);
    for (const Equation::VarCoeff& v : rest) {
        l = lcm(l, v.coeff.get_den());
    }
    QNumber g;
    for (const Equation::VarCoeff& v : rest) {
        g = gcd(g, v.coeff * l);
    }
    // Scales the rest to integer coefficients without a common divisor: 2/3*x + 4/3*y has l = 3
    // and g = 2, and m = 3/2 gives x + 2*y. The tight part is left out here, so the same m has to
    // be applied to it in the bound below.
    const QNumber m = sgn(g) != 0 ? l / g : QNumber(1L);
    rest.mult(m);
    const Term* t_sum = build_leq_term(rest, false);
    QNumber t_value;
    // If the remainder is a plain number, each comparison below is decided at once and gives true
    // or false instead of an atom.
    const bool t_numeral = term_manager_->is_number(t_sum->get_symbol(), &t_value);

    std::vector<LaZModEqPattern> patterns;
    std::vector<QNumber> bounds;
    for (const auto& t : tight) {
        const TightVar& tv = tight_vars_.find(t.first)->second;
        patterns.push_back(build_laz_mod_eq_pattern(*tv.a_part));
        bounds.push_back(tv.bound);
    }
    const std::size_t n = tight.size();
    std::vector<QNumber> values(n);
    const Term* result = nullptr;
    while (true) {
        // The subterm of this vector, if there is one.
        NoSimplification off(term_manager_);
        bool exists = true;
        const Term* conj = nullptr;
        QNumber s;
        for (std::size_t j = 0; j < n && exists; ++j) {
            s += tight[j].second * values[j];
            // A value at its bound adds no congruence. It stands for the largest possible loss,
            // and if the inequality holds even with that subtracted, nothing needs to be known
            // about divisibility.
            if (!(values[j] < bounds[j])) {
                continue;
            }
            const LaZModEqPattern& p = patterns[j];
            // w is the right side of the pattern for this value. If the gcd of the coefficients
            // does not divide it, no integers produce the value and the disjunct is left out: 2*x
            // + 4*y - 1 = 0 has w = 1, which 2 does not divide. A gcd of 0 leaves no variables, so
            // w must be 0.
            const QNumber w = values[j] * p.multiplier + p.rhs;
            if ((sgn(p.gcd) != 0 && !p.gcd.divides(w)) || (sgn(p.gcd) == 0 && sgn(w) != 0)) {
                exists = false;
                break;
            }
            QNumber numeral;
            QNumber modulus;
            if (term_manager_->is_number(p.sum->get_symbol(), &numeral)) {
                if (term_manager_->is_int_modular_congruence(p.symbol, &modulus)) {
                    exists = modulus.divides(numeral + w);
                } else {
                    exists = numeral == w;
                }
                continue;
            }
            const Term* c =
                term_manager_->make_term(p.symbol, {p.sum, term_manager_->make_number(w)});
            conj = conj ? term_manager_->make_and(conj, c) : c;
        }
        if (exists) {
            // 0 <= rest + s is the same as -m*s <= m*rest. With tight coefficient -1/2, value 1
            // and m = 2, s is -1/2 and the bound is 1.
            const QNumber bound = (m * s).neg();
            const Term* rel;
            if (t_numeral) {
                rel = bound <= t_value ? term_manager_->make_true() : term_manager_->make_false();
            } else {
                rel = term_manager_->make_leq(term_manager_->make_number(bound), t_sum);
            }
            const Term* sub = conj ? term_manager_->make_and(conj, rel) : rel;
            result = result ? term_manager_->make_or(result, sub) : sub;
        }
        // Next vector, the last entry turning fastest.
        std::size_t j = n;
        // Entries at their bound go back to 0 and the next one to the left advances, so bounds (1,
        // 2) run through 00, 01, 02, 10, 11 and 12. If j reaches 0, no entry is left to advance
        // and the enumeration is complete.
        while (j > 0 && !(values[j - 1] < bounds[j - 1])) {
            values[j - 1] = QNumber();
            --j;
        }
        if (j == 0) {
            break;
        }
        values[j - 1] += 1L;
    }
    return result ? result : term_manager_->make_false();
}

// Projects the variables without a B colour out of e = 0 over the integers, by taking the shared
// part modulo the gcd of their coefficients. From 3*x + 2*y - 4 = 0 with x local it follows that
// 2*y is congruent to 1 modulo 3, the right side 4 being reduced to 1.
const Term* Interpolator::build_laz_mod_eq_term(const Equation& e) {
    QNumber g;
    const Term* sum = nullptr;
    for (const Equation::VarCoeff& v : e) {
        const Term* t = mapper_->to_term(v.var);
        if (!t) {
            throw error("unknown variable in LA(Z) Equation");
        }
        if (TheoryAtomClassifier::is_B_colorable(classifier_->classify(t, false))) {
            const Term* part = term_manager_->make_times(term_manager_->make_number(v.coeff), t);
            sum = sum ? term_manager_->make_plus(sum, part) : part;
        } else {
            g = gcd(g, v.coeff);
        }
    }
    const QNumber rhs = e.get_const().neg();
    if (sum && sgn(g) != 0) {
        QNumber q;
        QNumber r;
        rhs.divmod(g, q, r);
        return term_manager_->make_int_modular_congruence(g, sum, term_manager_->make_number(r));
    }
    if (sum) {
        return term_manager_->make_equal(sum, term_manager_->make_number(rhs));
    }
    // Without shared terms, divisibility settles the question: 4*x + 6 = 0 has gcd 4, which does
    // not divide 6, so the result is false. If there are no local variables either, the constant
    // itself has to be 0.
    if (sgn(g) == 0) {
        return sgn(e.get_const()) == 0 ? term_manager_->make_true() : term_manager_->make_false();
    }
    return !e.has_const() || g.divides(e.get_const()) ? term_manager_->make_true()
                                                      : term_manager_->make_false();
}

// The proof combines equalities into one without an integer solution. Those of A are summed with
// their multipliers, and what the sum says about the shared variables, a congruence or an
// equality, is the interpolant. With no A premise the answer is true, with nothing but A premises
// it is false. Shared atoms count as A.
const Term* Interpolator::get_interpolant_from_laz_eqproof(proof::Proof* p) {
    auto eqs = static_cast<laz::LaZEqSubProof*>(p);
    if (eqs->ids.empty()) {
        return term_manager_->make_true();
    }
    QNumber l(1L);
    for (const QNumber& c : eqs->multipliers) {
        l = lcm(l, c.get_den());
    }
    Equation a_sum;
    bool any_a = false;
    bool all_a = true;
    for (std::size_t i = 0; i < eqs->ids.size(); ++i) {
        const QNumber& c = i < eqs->multipliers.size() ? eqs->multipliers[i] : LaComb::one;
        const TheoryLit lit = lookup_lit(eqs->ids[i]);
        if (lit == tlit_Undef) {
            throw error("unknown constraint in LaZEqSubProof");
        }
        if (TheoryAtomClassifier::is_A_colorable(classify(lit.get_term()))) {
            // A negative multiplier is applied as its absolute value times the reversed equality:
            // c = -2 and x = 3 give 2*(3 - x), which equals -2*(x - 3).
            add_scaled(a_sum, abs(c), *get_as_rhs(eqs->ids[i], sgn(c) < 0 ? -1 : 1));
            any_a = true;
        } else {
            all_a = false;
        }
    }
    if (!any_a) {
        return term_manager_->make_true();
    }
    if (all_a) {
        return term_manager_->make_false();
    }
    bool fractional = false;
    for (const Equation::VarCoeff& v : a_sum) {
        fractional = fractional || !v.coeff.is_integer();
    }
    // Multiplying by the common denominator of the multipliers takes out the fractions they
    // brought in, so that the gcd is formed over integers. The sum stands for an equation with 0,
    // so the factor does not change its meaning.
    if (sgn(l) != 0 && fractional) {
        a_sum.mult(l);
    }
    return build_laz_mod_eq_term(a_sum);
}

const Term* Interpolator::get_interpolant_from_laz_bb_lemma(proof::Proof* p) {
    auto lemma = static_cast<laz::LaZBBLemma*>(p);
    // The lemma is a clause, so the negations of its literals are the inconsistent set that
    // lemma_rule expects. The third literal is optional.
    std::vector<TheoryLit> refuted{~lemma->first, ~lemma->second};
    if (lemma->third != tlit_Undef) {
        refuted.push_back(~lemma->third);
    }
    return lemma_rule(refuted, "AB-mixed term in LaZBBLemma");
}

// Gives a branch constraint a literal of its own by building s <= k or k <= s from its linear
// form. Other operators get no entry, and lookups of such ids go on to the mapper.
void Interpolator::map_laz_bb_tlit(int id, const LinearTerm& lt) {
    if (lt.op != LinearTerm::LE && lt.op != LinearTerm::GE) {
        return;
    }
    const Term* sum = term_manager_->make_number(0);
    for (const Equation::VarCoeff& v : lt.equation) {
        sum = term_manager_->make_plus(
            sum, term_manager_->make_times(term_manager_->make_number(v.coeff),
                                           mapper_->to_term(v.var)));
    }
    const Term* k = term_manager_->make_number(lt.constant);
    const Term* atom =
        lt.op == LinearTerm::LE ? term_manager_->make_leq(sum, k) : term_manager_->make_leq(k, sum);
    bb_lits_[id] = TheoryLit(atom);
}

// Walks the tree of case splits with a local stack and hands each leaf to do_get_interpolant. That
// call clears the shared stack and caches, which is why this walk keeps its own stack and stores
// partial results as finished terms.
const Term* Interpolator::do_get_laz_bb_interpolant(proof::Proof* root) {
    std::unordered_map<const proof::Proof*, const Term*> terms;
    std::vector<proof::Proof*> stack{root};
    while (!stack.empty()) {
        proof::Proof* node = stack.back();
        if (terms.count(node)) {
            stack.pop_back();
            continue;
        }
        auto bb = dynamic_cast<laz::LaZInternalBBProof*>(node);
        if (!bb) {
            stack.pop_back();
            terms[node] = do_get_interpolant(node);
            continue;
        }
        auto i1 = terms.find(bb->left);
        auto i2 = terms.find(bb->right);
        if (i1 == terms.end() || i2 == terms.end()) {
            if (i2 == terms.end()) {
                stack.push_back(bb->right);
            }
            if (i1 == terms.end()) {
                stack.push_back(bb->left);
            }
            // The literals of both branches have to be known before the subproofs are walked,
            // since the hypotheses in them can refer to these ids.
            map_laz_bb_tlit(bb->left_id, bb->left_term);
            map_laz_bb_tlit(bb->right_id, bb->right_term);
            continue;
        }
        stack.pop_back();
        const TheoryLit l1 = lookup_lit(bb->left_id);
        const TheoryLit l2 = lookup_lit(bb->right_id);
        int e = l1 == tlit_Undef ? UNKNOWN : classifier_->classify_atom(l1.get_term());
        int f = l2 == tlit_Undef ? UNKNOWN : classifier_->classify_atom(l2.get_term());
        bool conj;
        // As with a disequality, a split that belongs to B joins the partial interpolants with
        // and, one that belongs to A with or. If the classifier knows one of the two atoms, that
        // one decides for both. If it knows neither, the terms are classified; two colours that do
        // not fit together are an error.
        if ((e == UNKNOWN) != (f == UNKNOWN)) {
            conj = TheoryAtomClassifier::is_B_colorable(e == UNKNOWN ? f : e);
        } else {
            if (e == UNKNOWN) {
                e = l1 == tlit_Undef ? UNKNOWN : classifier_->classify(l1.get_term(), false);
                f = l2 == tlit_Undef ? UNKNOWN : classifier_->classify(l2.get_term(), false);
                if (e == UNKNOWN || f == UNKNOWN) {
                    throw error("impossible to classify BB constraint in LaZInternalBBProof");
                }
            }
            if (TheoryAtomClassifier::is_B_colorable(e) &&
                TheoryAtomClassifier::is_B_colorable(f)) {
                conj = true;
            } else if (TheoryAtomClassifier::is_A_colorable(e) &&
                       TheoryAtomClassifier::is_A_colorable(f)) {
                conj = false;
            } else {
                throw error("incompatible BB constraints in LaZInternalBBProof");
            }
        }
        terms[node] = conj ? term_manager_->make_and(i1->second, i2->second)
                           : term_manager_->make_or(i1->second, i2->second);
    }
    // The recorded ids belong to this proof tree; dropping them sends later lookups back to the
    // mapper.
    bb_lits_.clear();
    in_bb_ = false;
    return terms[root];
}

// ---- Splitting mixed proofs -------------------------------------------------

void Interpolator::store_split(const proof::Proof* p, const SplitData& d) {
    // The cache takes over one reference to each proof in d: an existing node is passed through
    // ref() by the caller, a newly built one is handed over as it is. clear_split_cache gives the
    // references back.
    split_cache_[p] = d;
}

void Interpolator::clear_split_cache() {
    for (auto& entry : split_cache_) {
        if (entry.second.first) {
            entry.second.first->unref();
        }
        if (entry.second.second) {
            entry.second.second->unref();
        }
    }
    split_cache_.clear();
}

namespace {

proof::Proof* ref(proof::Proof* p) {
    if (p) {
        ++p->ref_count;
    }
    return p;
}

} // namespace

// Flattens a term with a worklist of subterms and their accumulated factors: 2*(x + 3) leaves x
// and 3 with factor 2 and ends as 2*x + 6. Constants are summed aside and added once, so that a
// total of 0 leaves no constant behind.
Equation Interpolator::do_make_linear_expr(const Term* t) {
    Equation out;
    QNumber constant;
    std::vector<std::pair<const Term*, QNumber>> work{{t, QNumber(1L)}};
    while (!work.empty()) {
        const std::pair<const Term*, QNumber> item = work.back();
        work.pop_back();
        const Term* u = item.first;
        // A term that already maps to a variable is taken as that variable, even if it is a sum or
        // a product, so this comes before the term is taken apart. Id 0 means that there is none.
        const int v = mapper_->to_variable(u, false);
        QNumber value;
        if (v != 0) {
            out.add_var(item.second, v);
            continue;
        }
        const SymbolTag::tag tag = term_manager_->get_tag(u->get_symbol());
        if (tag == SymbolTag::PLUS) {
            work.emplace_back(u->get_child(0), item.second);
            work.emplace_back(u->get_child(1), item.second);
        } else if (tag == SymbolTag::TIMES) {
            if (term_manager_->is_number(u->get_child(0)->get_symbol(), &value)) {
                work.emplace_back(u->get_child(1), item.second * value);
            } else if (term_manager_->is_number(u->get_child(1)->get_symbol(), &value)) {
                work.emplace_back(u->get_child(0), item.second * value);
            }
        } else if (term_manager_->is_number(u->get_symbol(), &value)) {
            constant += item.second * value;
        } else if (const int w = mapper_->to_variable(u, true)) {
            out.add_var(item.second, w);
        }
    }
    if (sgn(constant) != 0) {
        out.add_const(constant);
    }
    return out;
}

// Linearises both sides and tells whether the constraint has the form b - a = k, with k the
// constant of a minus that of b. For a = x and b = y + 1 this is y - x = -1. make_fake_hyp takes
// false to mean the opposite orientation.
bool Interpolator::make_linear_exprs(const Term* a, const Term* b, const LinearTerm& lt,
                                     Equation& la, Equation& lb) {
    la = do_make_linear_expr(a);
    lb = do_make_linear_expr(b);
    Equation sum = lb;
    for (const Equation::VarCoeff& v : la) {
        sum.add_var(v.coeff.neg(), v.var);
    }
    const QNumber k = la.get_const() - lb.get_const();
    if (sum.size() != lt.equation.size() || !(k == lt.constant)) {
        return false;
    }
    // Both lists are sorted by id, so comparing them position by position is enough.
    for (std::size_t i = 0; i < sum.size(); ++i) {
        if (sum[i].var != lt.equation[i].var || !(sum[i].coeff == lt.equation[i].coeff)) {
            return false;
        }
    }
    return true;
}

// Cuts the hypothesis a = b into one half relating a and t and one relating b and t, directed so
// that t cancels when they are added. Each half gets a constraint id of its own for the matching
// interface equality. The returned nodes are new and belong to the caller.
std::pair<LaFakeHyp*, LaFakeHyp*> Interpolator::make_fake_hyp(const Term* a, const Term* b,
                                                              const Term* t, LaHyp* h,
                                                              const Equation& ea,
                                                              const Equation& eb) {
    const LinearTerm lt = lookup_linear_term(h->constraint_id);
    Equation la;
    Equation lb;
    const bool oriented = make_linear_exprs(a, b, lt, la, lb);
    const int ca =
        mapper_->new_fake_constraint(TheoryLit(make_interface_equality(term_manager_, a, t)));
    const int cb =
        mapper_->new_fake_constraint(TheoryLit(make_interface_equality(term_manager_, b, t)));
    Equation* copy_a = new Equation(oriented ? ea : eb);
    Equation* copy_b = new Equation(oriented ? ea : eb);
    // The orientation and the side can each reverse the direction, and two reversals cancel out.
    // This branch builds a - t and t - b, which add up to a - b; the other one builds t - a and b
    // - t for the sum b - a.
    if ((oriented && h->side < 0) || (!oriented && h->side >= 0)) {
        Equation na = la;
        add_scaled(na, QNumber(-1L), *copy_a);
        *copy_a = std::move(na);
        add_scaled(*copy_b, QNumber(-1L), lb);
    } else {
        add_scaled(*copy_a, QNumber(-1L), la);
        Equation nb = lb;
        add_scaled(nb, QNumber(-1L), *copy_b);
        *copy_b = std::move(nb);
    }
    if (lt.op == LinearTerm::NE) {
        copy_a->add_var(QNumber(-1L), epsilon_var_);
        copy_b->add_var(QNumber(-1L), epsilon_var_);
    }
    return {new LaFakeHyp(ca, h->side, copy_a), new LaFakeHyp(cb, h->side, copy_b)};
}

namespace {

bool same_equation(const Equation& x, const Equation& y) {
    if (x.size() != y.size() || !(x.get_const() == y.get_const())) {
        return false;
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].var != y[i].var || !(x[i].coeff == y[i].coeff)) {
            return false;
        }
    }
    return true;
}

} // namespace

// The sum of the halves may differ from the wanted form by a positive factor. If they add up to x
// - y and 2*x - 2*y is wanted, lambda is 2 and both halves are doubled. On a mismatch both are
// released before the throw, as no cache holds them yet.
void Interpolator::fit_fake_hyps(LaHyp* h, const std::pair<LaFakeHyp*, LaFakeHyp*>& f) {
    const Equation& want = *get_as_rhs(h->constraint_id, h->side);
    Equation sum = *f.first->equation;
    add_scaled(sum, LaComb::one, *f.second->equation);
    QNumber lambda(1L);
    if (!sum.empty()) {
        lambda = want.get_coeff(sum[0].var) / sum[0].coeff;
    } else if (sgn(sum.get_const()) != 0) {
        lambda = want.get_const() / sum.get_const();
    }
    Equation scaled = sum;
    scaled.mult(lambda);
    // A factor of 0 would erase the inequality and a negative one would turn it round, so both are
    // refused along with a sum whose other coefficients do not fit.
    if (sgn(lambda) <= 0 || !same_equation(scaled, want)) {
        f.first->unref();
        f.second->unref();
        throw error("the halves of a split equality do not add up to it");
    }
    f.first->equation->mult(lambda);
    f.second->equation->mult(lambda);
}

// In split mode an entry holds an A proof and a B proof whose equations add up to the hypothesis,
// apart from the root atom, which is handled on its own. Outside split mode first is the rewritten
// proof and second stays null.
void Interpolator::split_hyp(LaHyp* h) {
    stack_.pop_back();
    if (h == zero_proof_) {
        store_split(h, SplitData{ref(h), ref(h), &zero_eq_, &zero_eq_});
        return;
    }
    const TheoryLit lit = lookup_lit(h->constraint_id);
    if (lit == tlit_Undef) {
        throw error("unknown constraint in LaHyp");
    }
    const Term* atom = lit.get_term();
    LaHyp* zero = get_zero_proof();
    // The strict cases of the root equality are the assumptions that split_through_bounds replaces
    // by its own, so they count as zero here. h2_ takes the first one met and h1_ a later one;
    // split_mixed_proof checks that both were found.
    if (split_mode_ && atom == root_atom_) {
        (h2_ ? h1_ : h2_) = h;
        store_split(h, SplitData{ref(zero), ref(zero), &zero_eq_, &zero_eq_});
        return;
    }
    // The map supplies a common term for the equality in c_part, and the cut is made there. One
    // fake variable stands for that term in both halves, so it cancels in their sum.
    if (const itp::EqItpInfo* info = eq_map_->find(atom)) {
        if (lit.is_negated()) {
            throw error("can't handle negated AB-mixed equality");
        }
        Equation e;
        e.add_var(QNumber(1L), mapper_->get_fake_variable(info->c_part));
        const std::pair<LaFakeHyp*, LaFakeHyp*> f =
            make_fake_hyp(info->a_part, info->b_part, info->c_part, h, e, e);
        fit_fake_hyps(h, f);
        if (split_mode_) {
            store_split(
                h, SplitData{f.first, f.second, f.first->equation.get(), f.second->equation.get()});
        } else {
            // Outside split mode the halves are joined again at once: the parents get one proof of
            // the same inequality, now resting on two hypotheses over the common term.
            Equation sum = *f.first->equation;
            add_scaled(sum, LaComb::one, *f.second->equation);
            store_split(h, SplitData{new LaComb(nullptr, f.first, nullptr, f.second, 0, 0, 0),
                                     nullptr, new_equation(std::move(sum)), &zero_eq_});
        }
        return;
    }
    const int s = classify(atom);
    // A hypothesis of one colour goes whole to its side and the zero proof fills the other, so
    // parents can combine both sides without a special case. Shared atoms go to B.
    if (split_mode_) {
        if (TheoryAtomClassifier::is_B_colorable(s)) {
            store_split(
                h, SplitData{ref(zero), ref(h), &zero_eq_, get_as_rhs(h->constraint_id, h->side)});
        } else if (TheoryAtomClassifier::is_A_colorable(s)) {
            store_split(
                h, SplitData{ref(h), ref(zero), get_as_rhs(h->constraint_id, h->side), &zero_eq_});
        } else {
            throw error("AB-mixed term not found in eq_itp map");
        }
    } else if (s != TheoryAtomClassifier::AB_MIXED && s != UNKNOWN) {
        store_split(h,
                    SplitData{ref(h), nullptr, get_as_rhs(h->constraint_id, h->side), &zero_eq_});
    } else {
        throw error("AB-mixed term not found in eq_itp map");
    }
}

void Interpolator::split_fake_hyp(LaFakeHyp* f) {
    stack_.pop_back();
    const TheoryLit lit = lookup_lit(f->constraint_id);
    const int s = lit == tlit_Undef ? UNKNOWN : classify(lit.get_term());
    LaHyp* zero = get_zero_proof();
    // Distributed like a LaHyp, but the equation is borrowed from the node. The reference taken
    // with ref(f) keeps it alive as long as the entry exists.
    if (split_mode_ && TheoryAtomClassifier::is_B_colorable(s)) {
        store_split(f, SplitData{ref(zero), ref(f), &zero_eq_, f->equation.get()});
    } else if (split_mode_ && TheoryAtomClassifier::is_A_colorable(s)) {
        store_split(f, SplitData{ref(f), ref(zero), f->equation.get(), &zero_eq_});
    } else if (!split_mode_ && s != TheoryAtomClassifier::AB_MIXED && s != UNKNOWN) {
        store_split(f, SplitData{ref(f), nullptr, f->equation.get(), &zero_eq_});
    } else {
        throw error("AB-mixed term in a LaFakeHyp");
    }
}

void Interpolator::split_comb(LaComb* c) {
    auto p1 = split_cache_.find(c->first);
    auto p2 = split_cache_.find(c->second);
    if (p1 == split_cache_.end() || p2 == split_cache_.end()) {
        if (p1 == split_cache_.end()) {
            stack_.push_back(c->first);
        }
        if (p2 == split_cache_.end()) {
            stack_.push_back(c->second);
        }
        return;
    }
    stack_.pop_back();
    // A LaComb owns its multipliers, so the A and the B combination each need copies of their own;
    // a null multiplier, which means 1, stays null.
    auto copy = [](const std::unique_ptr<QNumber>& q) { return q ? new QNumber(*q) : nullptr; };
    const SplitData& a = p1->second;
    const SplitData& b = p2->second;
    SplitData d{};
    // Using the same multipliers on both sides preserves the split: c1*a1 + c2*a2 and c1*b1 +
    // c2*b2 together give c1*(a1 + b1) + c2*(a2 + b2).
    d.first = new LaComb(copy(c->first_coeff), ref(a.first), copy(c->second_coeff), ref(b.first), 0,
                         0, 0);
    d.first_eq = get_comb(c->first_coeff.get(), a.first_eq, c->second_coeff.get(), b.first_eq);
    if (split_mode_) {
        d.second = new LaComb(copy(c->first_coeff), ref(a.second), copy(c->second_coeff),
                              ref(b.second), 0, 0, 0);
        d.second_eq =
            get_comb(c->first_coeff.get(), a.second_eq, c->second_coeff.get(), b.second_eq);
    } else {
        d.second_eq = &zero_eq_;
    }
    store_split(c, d);
}

void Interpolator::split_comb_imp(LaCombImp* c) {
    if (split_mode_) {
        throw error("can't split a LaCombImp");
    }
    auto p = split_cache_.find(c->premise);
    if (p == split_cache_.end()) {
        stack_.push_back(c->premise);
        return;
    }
    stack_.pop_back();
    const TheoryLit lit = lookup_lit(c->implied_id);
    // The implied atom must not be one that itself needs cutting at a common term, because the
    // rule is copied with its constraint id unchanged.
    if (lit != tlit_Undef && eq_map_->find(lit.get_term())) {
        throw error("constraint implied by LaCombImp is in the EqItpMap");
    }
    // Both equations can stay zero: this line is reached outside split mode, and there
    // split_through_bounds, which evaluates them, is not called.
    store_split(c, SplitData{new LaCombImp(c->implied_id, c->side, ref(p->second.first)), nullptr,
                             &zero_eq_, &zero_eq_});
}

// Computes the rounded sum of a tightening without regard to colour. Premises get the same
// direction and weight as in tightening_sums, so a change to one of the two has to be made in the
// other.
Equation Interpolator::tightening_result(const laz::LaZTighteningProof* t) {
    if (t->ids.empty() || t->multipliers.size() + 1 != t->ids.size()) {
        throw error("unknown constraint in LaZTighteningProof");
    }
    const int last = t->ids.back();
    const LinearTerm lt = lookup_linear_term(last);
    Equation total = *get_as_rhs(last, 0);
    for (std::size_t i = 0; i + 1 < t->ids.size(); ++i) {
        const QNumber& c = t->multipliers[i];
        add_scaled(total, abs(c), *get_as_rhs(t->ids[i], tightening_premise_side(lt.op, c)));
    }
    return tightened(total, t->factor);
}

// A tightening rounds one sum, which cannot be cut into an A sum and a B sum: with premises of
// one colour it goes whole to that side of a split; outside a split it stays as it is, and the
// interpolation of the rewritten proof handles its premises of both colours.
void Interpolator::split_tightening(laz::LaZTighteningProof* t) {
    stack_.pop_back();
    bool all_a = true;
    bool all_b = true;
    for (int id : t->ids) {
        const TheoryLit lit = lookup_lit(id);
        if (lit == tlit_Undef) {
            throw error("unknown constraint in LaZTighteningProof");
        }
        const Term* atom = lit.get_term();
        const int s = classify(atom);
        // A premise that is mixed, mapped to a common term or equal to the root atom would have to
        // be cut, which a rounded sum does not allow, so it is refused before anything is stored.
        if ((split_mode_ && atom == root_atom_) || eq_map_->find(atom) ||
            s == TheoryAtomClassifier::AB_MIXED || s == UNKNOWN) {
            throw error("AB-mixed term in LaZTighteningProof");
        }
        all_a = all_a && TheoryAtomClassifier::is_A_colorable(s);
        all_b = all_b && TheoryAtomClassifier::is_B_colorable(s);
    }
    const Equation* eq = new_equation(tightening_result(t));
    if (!split_mode_) {
        store_split(t, SplitData{ref(t), nullptr, eq, &zero_eq_});
        return;
    }
    LaHyp* zero = get_zero_proof();
    // If the premises are shared atoms throughout, both flags hold and the tightening goes to B,
    // as shared hypotheses do.
    if (all_b) {
        store_split(t, SplitData{ref(zero), ref(t), &zero_eq_, eq});
    } else if (all_a) {
        store_split(t, SplitData{ref(t), ref(zero), eq, &zero_eq_});
    } else {
        throw error("can't split a LaZTighteningProof over A and B constraints");
    }
}

// Returns one rewritten proof and null if the root is not an AB-mixed disequality, and otherwise
// an A proof and a B proof that meet in a common term. The results carry references of their own.
// As in do_get_interpolant, a node stays on the stack until its premises have an entry.
std::pair<proof::Proof*, proof::Proof*>
Interpolator::split_mixed_proof(itp::TheoryAtomClassifier* classifier, LaProof* root,
                                itp::EqItpMap& map) {
    classifier_ = classifier;
    eq_map_ = &map;
    clear_cache();
    clear_split_cache();
    stack_.clear();
    split_mode_ = false;
    root_atom_ = nullptr;
    h1_ = h2_ = nullptr;
    // Runs on return as well as on a throw. Cached proofs are therefore returned through ref(),
    // which takes effect before the cache gives up its own references.
    struct Cleanup {
        Interpolator* self;
        ~Cleanup() {
            self->clear_split_cache();
            self->clear_cache();
        }
    } cleanup{this};

    LaNeq* neq = dynamic_cast<LaNeq*>(root);
    if (neq) {
        const TheoryLit lit = lookup_lit(neq->diseq_id);
        root_atom_ = lit.get_term();
        const int s = lit == tlit_Undef ? UNKNOWN : classify(root_atom_);
        if (s == UNKNOWN) {
            throw error("atom unknown to the classifier");
        }
        // The root alone decides on split mode. Its atom has to be an equality then, since it is
        // replaced by one equality with the common term on each side.
        split_mode_ = s == TheoryAtomClassifier::AB_MIXED;
        if (split_mode_ && !term_manager_->is_equality(root_atom_->get_symbol(), nullptr)) {
            throw error("Only AB-mixed equalities can be split");
        }
        // A colour found through the term alone is registered for the atom, so that later calls of
        // classify_atom know it.
        if (!split_mode_ && classifier_->classify_atom(root_atom_) == UNKNOWN) {
            if (TheoryAtomClassifier::is_B_colorable(s)) {
                classifier_->add_B_atom(root_atom_);
            } else {
                classifier_->add_A_atom(root_atom_);
            }
        }
        stack_.push_back(neq->first);
        stack_.push_back(neq->second);
    } else {
        stack_.push_back(root);
    }
    while (!stack_.empty()) {
        proof::Proof* node = stack_.back();
        if (split_cache_.count(node)) {
            stack_.pop_back();
            continue;
        }
        if (auto c = dynamic_cast<LaComb*>(node)) {
            split_comb(c);
        } else if (auto h = dynamic_cast<LaHyp*>(node)) {
            split_hyp(h);
        } else if (auto f = dynamic_cast<LaFakeHyp*>(node)) {
            split_fake_hyp(f);
        } else if (auto i = dynamic_cast<LaCombImp*>(node)) {
            split_comb_imp(i);
        } else if (auto t = dynamic_cast<laz::LaZTighteningProof*>(node)) {
            split_tightening(t);
        } else {
            throw error("Unexpected proof rule to split: " + class_name(node));
        }
    }
    if (!split_mode_) {
        if (neq) {
            return {new LaNeq(neq->diseq_id, ref(split_cache_[neq->first].first),
                              ref(split_cache_[neq->second].first)),
                    nullptr};
        }
        return {ref(split_cache_[root].first), nullptr};
    }
    if (!h1_ || !h2_) {
        throw error("AB-mixed term not found in eq_itp map");
    }
    return split_through_bounds(neq, map);
}

// Writes x as mu * la + rest, with no A-local variable left in rest. mu is taken from the first
// local variable of la, and the last loop rejects an x whose other local variables do not follow
// the same ratio. With la = a + 1 and x = 2*a - 4, mu is 2 and rest is -6.
bool Interpolator::split_off_local(const Equation& x, const Equation& la, QNumber& mu,
                                   Equation& rest) {
    auto local = [this](int v) {
        if (v == epsilon_var_) {
            return false;
        }
        // A variable without a term counts as local, so it cannot get into the common term, for
        // which build_sum_term needs a term per variable.
        const Term* t = mapper_->to_term(v);
        return !t || !TheoryAtomClassifier::is_B_colorable(classifier_->classify(t, false));
    };
    bool found = false;
    for (const Equation::VarCoeff& e : la) {
        if (local(e.var)) {
            mu = x.get_coeff(e.var) / e.coeff;
            found = true;
            break;
        }
    }
    // With mu = 0 the sum says nothing about the local part and gives no bound on it.
    if (!found || sgn(mu) == 0) {
        return false;
    }
    rest = x;
    add_scaled(rest, mu.neg(), la);
    for (const Equation::VarCoeff& e : rest) {
        if (local(e.var)) {
            return false;
        }
    }
    return true;
}

// Turns a form into a plain sum, leaving out epsilon and factors of 1; a form without variables
// gives its constant, which can be 0. Unlike build_leq_term it makes no relation and leaves the
// simplification setting alone.
const Term* Interpolator::build_sum_term(const Equation& e) {
    TermManager* tm = term_manager_;
    const Term* sum = nullptr;
    for (const Equation::VarCoeff& v : e) {
        if (v.var == epsilon_var_) {
            continue;
        }
        const Term* t = mapper_->to_term(v.var);
        if (!t) {
            throw error("unknown variable in LA(Z) Equation");
        }
        const Term* prod = v.coeff == 1L ? t : tm->make_times(tm->make_number(v.coeff), t);
        sum = sum ? tm->make_plus(sum, prod) : prod;
    }
    if (sgn(e.get_const()) != 0 || !sum) {
        const Term* k = tm->make_number(e.get_const());
        sum = sum ? tm->make_plus(sum, k) : k;
    }
    return sum;
}

// The premises of the split disequality a != b (a local to A, b local to B)
// refute a < b and a > b. Their A sums bound a from below and from above by
// shared sums, X_L = mu_L * (a - t) and X_U = mu_U * (a - u) with mu_L > 0 >
// mu_U, and their B sums bound b the other way round, Y_L ~ t - b and Y_U ~
// b - u. The common term is t. The A side refutes a != t: a < t by X_L, and
// a > t by X_U and the shared fact u <= t that B gives (Y_L + Y_U); its
// interpolant is t < u. The B side refutes b != t: b > t by Y_L, and b < t by
// Y_U and the shared fact t <= u that A gives (X_L + X_U); its interpolant is
// t <= u. Every branch is checked to be a contradiction before it is used.
std::pair<proof::Proof*, proof::Proof*> Interpolator::split_through_bounds(LaNeq* neq,
                                                                           itp::EqItpMap& map) {
    const Term* x = root_atom_->get_child(0);
    const Term* y = root_atom_->get_child(1);
    const bool y_in_B = TheoryAtomClassifier::is_B_colorable(classify(y));
    const Term* a = y_in_B ? x : y;
    const Term* b = y_in_B ? y : x;
    const SplitData& e1 = split_cache_[neq->first];
    const SplitData& e2 = split_cache_[neq->second];
    const Equation la = do_make_linear_expr(a);
    const Equation lb = do_make_linear_expr(b);
    QNumber mu1;
    QNumber mu2;
    Equation rest1;
    Equation rest2;
    // Both A sums have to bound a, and from opposite sides, or one of t and u is missing; hence
    // the signs of mu1 and mu2 must differ.
    if (!split_off_local(*e1.first_eq, la, mu1, rest1) ||
        !split_off_local(*e2.first_eq, la, mu2, rest2) || sgn(mu1) == sgn(mu2)) {
        throw error("no common term to split an AB-mixed equality through");
    }
    // A positive mu makes the sum a lower bound on a. k_low is 1/mu_L and k_up is -1/mu_U, both
    // positive, so scaling by them keeps the direction of the inequalities. With la = a and X_L =
    // 2*a - 6, mu_L is 2, k_low is 1/2 and t becomes 3.
    const bool first_low = sgn(mu1) > 0;
    const SplitData& low = first_low ? e1 : e2;
    const SplitData& up = first_low ? e2 : e1;
    const QNumber k_low = (first_low ? mu1 : mu2).inv();
    const QNumber k_up = (first_low ? mu2 : mu1).inv().neg();
    // t = -rest_L / mu_L, without its strictness.
    Equation t_lin = first_low ? rest1 : rest2;
    t_lin.mult(k_low.neg());
    // Adding the negated coefficient removes epsilon from t, which has to be an ordinary term;
    // strict_gap brings in the strictness of the branches.
    t_lin.add_var(t_lin.get_coeff(epsilon_var_).neg(), epsilon_var_);
    const Term* t = build_sum_term(t_lin);

    // Strict difference of two sums: from - to - eps.
    auto strict_gap = [this](const Equation& from, const Equation& to) {
        Equation* e = new Equation(from);
        add_scaled(*e, QNumber(-1L), to);
        e->add_var(QNumber(-1L), epsilon_var_);
        return e;
    };
    struct Part {
        QNumber k;
        proof::Proof* p;
        const Equation* eq;
    };
    // A branch: the fake hypothesis over constraint c with equation h, plus
    // the weighted parts; checked to sum to a contradiction.
    auto branch = [&](int c, Equation* h, std::vector<Part> parts) -> proof::Proof* {
        Equation total = *h;
        for (const Part& part : parts) {
            add_scaled(total, part.k, *part.eq);
        }
        // A contradiction has no variable left except epsilon, and a negative constant, or a zero
        // constant with negative epsilon. With t = 3 the first branch adds 3 - a - eps and
        // 1/2*(2*a - 6), which leaves -eps.
        bool contradiction = sgn(total.get_const()) < 0 || (sgn(total.get_const()) == 0 &&
                                                            sgn(total.get_coeff(epsilon_var_)) < 0);
        for (const Equation::VarCoeff& v : total) {
            contradiction = contradiction && v.var == epsilon_var_;
        }
        if (!contradiction) {
            // No proof node owns h yet, so it is freed by hand; once the test has passed, the
            // LaFakeHyp takes it over.
            delete h;
            throw error("no common term to split an AB-mixed equality through");
        }
        proof::Proof* acc = new LaFakeHyp(c, 0, h);
        for (const Part& part : parts) {
            // The part stays in split_cache_, which drops its reference at the end, so the new
            // combination needs one of its own.
            acc = new LaComb(nullptr, acc, new QNumber(part.k), ref(part.p), 0, 0, 0);
        }
        return acc;
    };
    const int ca =
        mapper_->new_fake_constraint(TheoryLit(make_interface_equality(term_manager_, a, t)));
    const int cb =
        mapper_->new_fake_constraint(TheoryLit(make_interface_equality(term_manager_, b, t)));
    const Part x_low{k_low, low.first, low.first_eq};
    const Part x_up{k_up, up.first, up.first_eq};
    const Part y_low{k_low, low.second, low.second_eq};
    const Part y_up{k_up, up.second, up.second_eq};
    proof::Proof* a1 = branch(ca, strict_gap(t_lin, la), {x_low});
    proof::Proof* a2 = nullptr;
    proof::Proof* b1 = nullptr;
    proof::Proof* b2 = nullptr;
    try {
        a2 = branch(ca, strict_gap(la, t_lin), {x_up, y_low, y_up});
        b1 = branch(cb, strict_gap(lb, t_lin), {y_low});
        b2 = branch(cb, strict_gap(t_lin, lb), {x_low, x_up, y_up});
    } catch (...) {
        // Branches finished before the failing one have no other owner yet and are released here.
        // b2 is not listed because it is the last to be built.
        for (proof::Proof* p : {a1, a2, b1}) {
            if (p) {
                p->unref();
            }
        }
        throw;
    }
    // Map and classifier are updated after the four branches have been checked, so a failed split
    // leaves no entry in them. The new entry lets split_hyp cut the same equality at t in other
    // proofs.
    itp::EqItpInfo info;
    info.a_part = a;
    info.b_part = b;
    info.c_part = t;
    map.insert(root_atom_, info);
    classifier_->add_A_atom(make_interface_equality(term_manager_, a, t));
    classifier_->add_B_atom(make_interface_equality(term_manager_, b, t));
    return {new LaNeq(ca, a1, a2), new LaNeq(cb, b1, b2)};
}

// ---- Export and diagnostics -------------------------------------------------

ExternalProof* Interpolator::get_external_proof(ProofManager* pm, proof::Proof* root) {
    // Exports the proof bottom-up into records cached by the ProofManager and returns the record
    // of the root, or null as soon as some part cannot be expressed. A node is looked at again
    // until its premises have records, so children exist before their parent is built.
    in_bb_ = dynamic_cast<laz::LaZInternalBBProof*>(root) != nullptr;
    TermManager* tm = term_manager_;
    auto lit_term = [&](TheoryLit l) -> const Term* {
        if (l == tlit_Undef) {
            return nullptr;
        }
        return l.is_negated() ? tm->make_not(l.get_term()) : l.get_term();
    };
    auto number = [&](const QNumber& n) { return pm->get_term_proof(tm->make_number(n)); };
    std::vector<proof::Proof*> stack{root};
    std::vector<ExternalProof*> children;
    while (!stack.empty()) {
        proof::Proof* p = stack.back();
        if (!p) {
            return nullptr;
        }
        if (pm->find_in_cache(p)) {
            stack.pop_back();
            continue;
        }
        // Pushes the premises without a record; true when all have one.
        auto ready = [&](std::initializer_list<proof::Proof*> premises) {
            bool all = true;
            for (proof::Proof* q : premises) {
                // A null premise is pushed as well: when it reaches the top of the stack, the
                // export ends with null.
                if (!q || !pm->find_in_cache(q)) {
                    stack.push_back(q);
                    all = false;
                }
            }
            return all;
        };
        children.clear();
        const char* rule;
        if (auto h = dynamic_cast<LaHyp*>(p)) {
            const Term* t = lit_term(lookup_lit(h->constraint_id));
            if (!t) {
                return nullptr;
            }
            if (h->side == 0) {
                rule = "la-hyp";
            } else {
                rule = "la-hyp-eq";
                children.push_back(number(QNumber(h->side)));
            }
            children.push_back(pm->get_term_proof(t));
        } else if (auto c = dynamic_cast<LaComb*>(p)) {
            if (!ready({c->first, c->second})) {
                continue;
            }
            rule = "la-comb";
            children = {number(c->get_first_coeff()), pm->find_in_cache(c->first),
                        number(c->get_second_coeff()), pm->find_in_cache(c->second)};
        } else if (auto i = dynamic_cast<LaCombImp*>(p)) {
            if (!ready({i->premise})) {
                continue;
            }
            const Term* t = lit_term(lookup_lit(i->implied_id));
            if (!t) {
                return nullptr;
            }
            ExternalProof* neg = pm->get_term_proof(tm->make_not(t));
            // A LaCombImp is exported without a rule name of its own: it is written as a
            // combination of the negated implied literal, taken as a hypothesis, and the premise,
            // each with factor 1.
            ExternalProof* x;
            if (i->side == 0) {
                x = pm->new_ExternalProof("la-hyp", 1, &neg);
            } else {
                ExternalProof* xs[2] = {number(QNumber(-i->side)), neg};
                x = pm->new_ExternalProof("la-hyp-eq", 2, xs);
            }
            rule = "la-comb";
            children = {number(QNumber(1)), x, number(QNumber(1)), pm->find_in_cache(i->premise)};
        } else if (auto n = dynamic_cast<LaNeq*>(p)) {
            if (!ready({n->first, n->second})) {
                continue;
            }
            const Term* t = lit_term(lookup_lit(n->diseq_id));
            if (!t) {
                return nullptr;
            }
            rule = "la-neq";
            children = {pm->get_term_proof(t), pm->find_in_cache(n->first),
                        pm->find_in_cache(n->second)};
        } else if (auto e = dynamic_cast<LaEqSplitLemma*>(p)) {
            rule = "la-spliteq";
            children = {pm->get_term_proof(e->equality), pm->get_term_proof(e->leq),
                        pm->get_term_proof(e->geq)};
        } else if (auto u = dynamic_cast<LaUnitLemma*>(p)) {
            const Term* t = lit_term(u->lit);
            if (!t) {
                return nullptr;
            }
            rule = "la-unit";
            children.push_back(pm->get_term_proof(t));
        } else if (auto bb = dynamic_cast<laz::LaZInternalBBProof*>(p)) {
            // Recorded before the premises are visited, because hypotheses below this node find
            // their literals through bb_lits_.
            map_laz_bb_tlit(bb->left_id, bb->left_term);
            map_laz_bb_tlit(bb->right_id, bb->right_term);
            if (!ready({bb->left, bb->right})) {
                continue;
            }
            const Term* l = lit_term(lookup_lit(bb->left_id));
            const Term* r = lit_term(lookup_lit(bb->right_id));
            if (!l || !r) {
                return nullptr;
            }
            rule = "la-branch-and-bound";
            children = {pm->get_term_proof(l), pm->find_in_cache(bb->left), pm->get_term_proof(r),
                        pm->find_in_cache(bb->right)};
        } else if (auto lemma = dynamic_cast<laz::LaZBBLemma*>(p)) {
            const Term* first = lit_term(lemma->first);
            const Term* second = lit_term(lemma->second);
            if (!first || !second) {
                return nullptr;
            }
            rule = "la-branch-and-bound-lemma";
            children = {pm->get_term_proof(first), pm->get_term_proof(second)};
            if (const Term* third = lit_term(lemma->third)) {
                children.push_back(pm->get_term_proof(third));
            }
        } else if (auto d = dynamic_cast<laz::LaZEqSubProof*>(p)) {
            rule = "la-dioph";
            for (std::size_t k = 0; k < d->ids.size(); ++k) {
                const Term* t = lit_term(lookup_lit(d->ids[k]));
                // An equality without a multiplier ends the export, whereas
                // get_interpolant_from_laz_eqproof counts a missing one as 1.
                if (!t || k >= d->multipliers.size()) {
                    return nullptr;
                }
                children.push_back(number(d->multipliers[k]));
                children.push_back(pm->get_term_proof(t));
            }
        } else if (auto tp = dynamic_cast<laz::LaZTighteningProof*>(p)) {
            rule = "la-tight";
            children.push_back(number(tp->factor));
            for (std::size_t k = 0; k < tp->ids.size(); ++k) {
                const Term* t = lit_term(lookup_lit(tp->ids[k]));
                if (!t) {
                    return nullptr;
                }
                // The tightened constraint itself enters with coefficient 1.
                children.push_back(
                    number(k < tp->multipliers.size() ? tp->multipliers[k] : QNumber(1)));
                children.push_back(pm->get_term_proof(t));
            }
        } else {
            return nullptr;
        }
        stack.pop_back();
        pm->store_in_cache(p, pm->new_ExternalProof(rule, children.size(), children.data()));
    }
    return pm->find_in_cache(root);
}

// Prints the proof as a tree with two spaces of indentation per level, without recursion. The
// second premise is pushed first so that the first is printed before it. Nothing marks visited
// nodes, so a shared subproof is printed at each place where it is used.
void Interpolator::debug_dump(LaProof* root) {
    std::vector<std::pair<const proof::Proof*, int>> work{{root, 0}};
    while (!work.empty()) {
        const proof::Proof* p = work.back().first;
        const int depth = work.back().second;
        work.pop_back();
        std::cout << std::string(static_cast<std::size_t>(depth) * 2, ' ');
        if (auto h = dynamic_cast<const LaHyp*>(p)) {
            std::cout << "(LAHYP: " << h->constraint_id << " " << h->side << ")\n";
        } else if (auto c = dynamic_cast<const LaComb*>(p)) {
            std::cout << "(LACOMB: " << c->get_first_coeff().to_str() << " "
                      << c->get_second_coeff().to_str() << ")\n";
            work.emplace_back(c->second, depth + 1);
            work.emplace_back(c->first, depth + 1);
        } else if (auto t = dynamic_cast<const laz::LaZTighteningProof*>(p)) {
            std::cout << "(LATIGHTHYP: " << t->id << " " << t->factor.to_str() << ")\n";
        } else if (auto i = dynamic_cast<const LaCombImp*>(p)) {
            std::cout << "(LACOMBIMP: " << i->implied_id << " " << i->side << ")\n";
            work.emplace_back(i->premise, depth + 1);
        } else if (auto n = dynamic_cast<const LaNeq*>(p)) {
            std::cout << "(LANEQ: " << n->diseq_id << ")\n";
            work.emplace_back(n->second, depth + 1);
            work.emplace_back(n->first, depth + 1);
        } else if (auto f = dynamic_cast<const LaFakeHyp*>(p)) {
            std::cout << "(LAFAKEHYP: " << f->constraint_id << " " << f->side << " "
                      << f->equation->to_str(false) << ")\n";
        } else {
            std::cout << "(UNKNOWN: " << class_name(p) << ")\n";
        }
    }
}

} // namespace la
} // namespace zent
