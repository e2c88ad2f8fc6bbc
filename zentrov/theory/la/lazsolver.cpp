/*
 * Looks for integer solutions on top of a rational simplex solver by eliminating equalities,
 * branching on fractional values and reading back models. Equality constraints, and pairs of
 * bounds that act as one, go into dioph_, whose refutations become conflict_ and whose solutions
 * serve as substitutions for integer variables. branch_and_bound then tests the simplex values
 * and, on a fractional integer variable, prepares a clause that get_branch_and_bound_clause hands
 * out. A successful integrality test sets model_state_, which tells the model readers where values
 * come from, so they must run after such a test and before a pushed constraint resets it. Data
 * derived from a constraint is cached under its id until retract_constraint drops it.
 */
#include "zentrov/theory/la/lazsolver.h"

#include "zentrov/proof/atomclassifier.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/lazproof.h"
#include "zentrov/theory/la/modelmutation.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/terminationtest.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace zent {
namespace laz {

namespace {

// The position in this table is the index into stats_, so order and length must follow the
// counters: get_stats reads one name for every index below NUM_STATS.
const char* const stat_names[] = {
    "num equational conflicts",
    "num equality elimination + tightening conflicts",
    "num internal branch and bound calls",
    "num internal branch and bound timeouts",
    "num internal branch and bound conflicts",
    "num internal branch and bound branches",
    "num normal branch and bound lemmas",
    "num extended branch and bound lemmas",
};

// Integer variables for the model mutation: eliminated variables count
// only where their values are their own, not read through the substitution;
// artificial ones always.
struct IntVarTest {
    TermManager* mgr;
    la::LinearTermMapper* mapper;
    const DiophantineSystem* dioph;
    bool substituted_values;
    bool operator()(int v) const {
        // Tested before the artificial case, so with the flag set an eliminated artificial
        // variable is refused too.
        if (substituted_values && dioph->has_substitution(v)) {
            return false;
        }
        if (dioph->is_artificial_var(v)) {
            return true;
        }
        const Term* t = mapper->term(v);
        return t && t->get_symbol()->get_output_type() == mgr->get_integer_type();
    }
};

// The expressions in the variables that the model values of the substituted
// ones are read from, so that a simplex model keeps them non-zero.
std::vector<la::Equation> substituted(const DiophantineSystem& dioph,
                                      const std::vector<la::Equation>& eqs) {
    std::vector<la::Equation> out;
    out.reserve(eqs.size());
    for (const la::Equation& e : eqs) {
        la::Equation t;
        QNumber k = e.get_const();
        for (const auto& p : e) {
            // With x = 3t + 1, a term 2x adds 6t to the result and 2 to k. A variable without a
            // model expression is copied unchanged. The constants are gathered in k and added once
            // after the loop.
            Equation def;
            if (!dioph.get_model_value(p.var, def)) {
                t.add_var(p.coeff, p.var);
                continue;
            }
            for (const auto& q : def.eq) {
                t.add_var(p.coeff * q.coeff, q.var);
            }
            k += p.coeff * def.eq.get_const();
        }
        if (sgn(k) != 0) {
            t.add_const(k);
        }
        out.push_back(std::move(t));
    }
    return out;
}

} // namespace

// Mixes the constant with each coefficient and variable in sequence, so the result depends on the
// order of the entries. It reads nothing that the equality test below ignores, which keeps equal
// keys in the same bucket.
std::uint64_t Solver::Equation_hash_eq::operator()(const Equation& e) const {
    std::uint64_t h = e.eq.get_const().hash();
    for (const auto& p : e.eq) {
        h ^= p.coeff.hash() + static_cast<std::uint64_t>(static_cast<std::int64_t>(p.var)) +
             h * 64 + h / 4;
    }
    return h;
}

// Compares entry by entry, so two equations match only if their variables stand in the same order
// with the same coefficients. Scaled or negated copies differ; check_equalities normalises the
// sign before it uses an equation as a key.
bool Solver::Equation_hash_eq::operator()(const Equation& a, const Equation& b) const {
    if (a.eq.size() != b.eq.size() || !(a.eq.get_const() == b.eq.get_const())) {
        return false;
    }
    for (std::size_t i = 0; i < a.eq.size(); ++i) {
        if (a.eq[i].var != b.eq[i].var || !(a.eq[i].coeff == b.eq[i].coeff)) {
            return false;
        }
    }
    return true;
}

// dioph_ and defining_system_ receive the raw pointer held by var_provider_. Members are
// initialised in the order of their declaration, so var_provider_ has to be declared before both
// of them.
Solver::Solver(Configuration::Theory::La* config, TermManager* mgr, Logger* logger,
               la::Solver* solver, la::LinearTermMapper* term_mapper,
               la::ConstraintMapper* constraint_mapper)
    : config_(config), mgr_(mgr), logger_(logger), solver_(solver), term_mapper_(term_mapper),
      constraint_mapper_(constraint_mapper),
      var_provider_(new TermMapperFreshVarProvider(*term_mapper)), termination_test_(nullptr),
      proofs_enabled_(config->parent->parent->proof_generation), conflict_proof_(nullptr),
      proof_set_(false), alpha_(0L), dioph_(var_provider_.get(), true), model_state_(0),
      dioph_changed_(false), processed_upto_(-1), cuts_countdown_(1), cuts_period_(2),
      branch_on_equations_(false), defining_system_(var_provider_.get(), false), cut_gcd_(0L),
      clause_extended_(false), substitution_covers_(false), bb_substituted_(false),
      next_pin_key_(std::numeric_limits<int>::max()), stats_(),
      rng_state_(static_cast<std::uint64_t>(config->parent->parent->random_seed)) {}

Solver::~Solver() {
    if (conflict_proof_) {
        conflict_proof_->unref();
    }
    release_bb_proofs();
    // equations_ owns its values. Entries that record "no equation" hold a null pointer, which
    // delete accepts.
    for (auto& e : equations_) {
        delete e.second;
    }
}

void Solver::set_termination_test(const TerminationTest* test) {
    termination_test_ = test;
    dioph_.set_termination_test(test);
}

// ---- Bookkeeping ------------------------------------------------------------

void Solver::notify_pushed_constraint(int) {
    // The new constraint may be false under the current values, so any integral model found
    // earlier stops counting and the integrality test must run again.
    model_state_ = 0;
    substitution_covers_ = false;
}

void Solver::pop_constraint(int c) {
    substitution_covers_ = false;
    // c's own equation and the pins riding on c lie on top of dioph.
    for (int last = dioph_.get_last_added_equation(); last != 0;
         last = dioph_.get_last_added_equation()) {
        // Equations leave dioph_ from the top only. The loop ends at the first one that is neither
        // c's own nor a pin anchored at c, so constraints have to be popped in the reverse of the
        // order in which they came; a buried equation would otherwise stay behind.
        auto anchor = pin_anchor_.find(last);
        if (last != c && (anchor == pin_anchor_.end() || anchor->second != c)) {
            break;
        }
        dioph_.pop_equation();
        dioph_changed_ = true;
        // The key is put back for reuse, so its partner list must go with it: a later pin under
        // the same key would otherwise drag the old partners into its conflicts.
        if (anchor != pin_anchor_.end()) {
            pin_anchor_.erase(last);
            pin_partner_.erase(last);
            free_pin_keys_.push_back(last);
        }
    }
    const int pushed = static_cast<int>(solver_->constraint_stack_count());
    // Keeps the mark below the current size of the stack. Elsewhere it is set to -1 to start over
    // from the bottom.
    if (processed_upto_ >= pushed) {
        --processed_upto_;
    }
    tightening_cache_.erase(c);
    // While dioph_ still holds an equation under c, a conflict can still name c and needs its
    // partner to be complete, so the entry stays until the equation is gone.
    if (!dioph_.has_equation(c)) {
        pin_partner_.erase(c);
    }
}

// Forgets everything stored under c. This goes further than pop_constraint, which undoes the
// effect of c on the stack and on dioph_ but keeps its linear term and its equation for a later
// push.
void Solver::retract_constraint(int c) {
    auto of = tightened_of_.find(c);
    if (of != tightened_of_.end()) {
        auto forms = tightened_forms_.find(of->second);
        auto lt = linear_terms_.find(c);
        if (forms != tightened_forms_.end() && lt != linear_terms_.end()) {
            // Rebuilds the key under which the tightened form is filed, from the linear term of c.
            // This has to happen before linear_terms_ loses c further down, or the form could no
            // longer be found.
            Equation form;
            form.eq = lt->second.equation;
            form.eq.add_const(lt->second.constant);
            forms->second.erase(form);
        }
        tightened_of_.erase(c);
    }
    tightened_forms_.erase(c);
    auto it = equations_.find(c);
    // Frees the equation for good. Pointers returned by get_equation for c, including those kept
    // in defining_, dangle from here on.
    if (it != equations_.end()) {
        delete it->second;
        equations_.erase(c);
    }
    plain_bb_constraints_.erase(c);
    extended_bb_constraints_.erase(c);
    linear_terms_.erase(c);
    tightening_cache_.erase(c);
    if (c != 0 && sources_.find(c) != sources_.end()) {
        // A tightened constraint goes: no cache entry may name it.
        tightening_cache_.clear();
        processed_upto_ = -1;
        substitution_covers_ = false;
    }
    sources_.erase(c);
    tightening_proof_info_.erase(c);
}

// ---- Caches -----------------------------------------------------------------

const la::LinearTerm& Solver::get_linear_term(int c) {
    // The term is computed on first use and kept until retract_constraint removes it.
    auto it = linear_terms_.find(c);
    if (it != linear_terms_.end()) {
        return it->second;
    }
    la::LinearTerm& lt = linear_terms_[c];
    lt = term_mapper_->linear_term(c);
    return lt;
}

bool Solver::is_int_var(int v) const {
    const Term* t = term_mapper_->term(v);
    return t && t->get_symbol()->get_output_type() == mgr_->get_integer_type();
}

// Returns the integer equation on which the constraint is tight, written as "sum + constant = 0",
// or null when there is none: for a disequality, for a row with a non-integer variable, or for a
// row without variables. The null is cached as well, so the test is not repeated. The result
// belongs to equations_ and must not be deleted by the caller.
const Equation* Solver::get_equation(int c) {
    auto it = equations_.find(c);
    if (it != equations_.end()) {
        return it->second;
    }
    const la::LinearTerm& lt = get_linear_term(c);
    if (lt.op == la::LinearTerm::NE) {
        equations_[c] = nullptr;
        return nullptr;
    }
    std::unique_ptr<Equation> e(new Equation());
    for (const auto& p : lt.equation) {
        // The Diophantine system's artificial variables are integers too:
        // the tightened constraints over them may be defining.
        if (!is_int_var(p.var) && !dioph_.is_artificial_var(p.var)) {
            equations_[c] = nullptr;
            return nullptr;
        }
        e->eq.add_var(p.coeff, p.var);
    }
    if (e->eq.empty()) {
        equations_[c] = nullptr;
        return nullptr;
    }
    // Over integers a strict bound is tight one unit further in: 2x + 3y < 7 is taken as 2x + 3y
    // <= 6. The sign change below moves the constant to the left side, giving 2x + 3y - 6 = 0.
    QNumber k = lt.constant;
    if (lt.op == la::LinearTerm::LT) {
        k -= 1;
    } else if (lt.op == la::LinearTerm::GT) {
        k += 1;
    }
    k.self_neg();
    // Scaled to integral coefficients and constant: the Diophantine
    // reasoning and the tightening need them.
    QNumber d = k.get_den();
    // For x/2 + y/3 <= 1 the common denominator is 6, and the equation becomes 3x + 2y - 6 = 0.
    // Multiplying by a positive number keeps the direction of the bound, which callers still read
    // from the linear term.
    for (const auto& p : e->eq) {
        d = lcm(d, p.coeff.get_den());
    }
    if (!(d == QNumber(1L))) {
        e->eq.mult(d);
        k *= d;
    }
    if (e->eq.has_const()) {
        e->eq.add_const(k);
    } else {
        // The constant is kept even when it is 0.
        la::Equation with_const;
        with_const.add_const(k);
        if (!with_const.has_const()) {
            with_const.add_const(QNumber(0L));
        }
        for (const auto& p : e->eq) {
            with_const.add_var(p.coeff, p.var);
        }
        e->eq = std::move(with_const);
    }
    Equation* raw = e.release();
    equations_[c] = raw;
    return raw;
}

// A constraint that has a literal is judged by the types of the two sides of its atom. One without
// a literal has no atom to look at, so its coefficients, constant and variables are checked
// instead.
bool Solver::constr_is_int(int c) {
    const TheoryLit l = term_mapper_->constraint_to_lit(c);
    const DataType* int_type = mgr_->get_integer_type();
    if (l != tlit_Undef) {
        const Term* atom = l.get_term();
        if (atom->get_arity() < 2) {
            return false;
        }
        return atom->get_child(0)->get_symbol()->get_output_type() == int_type &&
               atom->get_child(1)->get_symbol()->get_output_type() == int_type;
    }
    const la::LinearTerm& lt = get_linear_term(c);
    if (!lt.constant.is_integer()) {
        return false;
    }
    for (const auto& p : lt.equation) {
        if (!p.coeff.is_integer() || !is_int_var(p.var)) {
            return false;
        }
    }
    return true;
}

const Term* Solver::get_term(const QNumber& q) {
    // Numerals recur in almost every clause built here, so each one is made once and looked up
    // afterwards.
    auto it = numerals_.find(q);
    if (it != numerals_.end()) {
        return it->second;
    }
    const Term* t = mgr_->make_number(q);
    numerals_[q] = t;
    return t;
}

// Builds the sum of the variable part only; the constant of eq is left to the caller. The variable
// given as skip is left out, and an empty sum yields the numeral 0 rather than null.
const Term* Solver::sum_term(const la::Equation& eq, int skip) {
    const Term* sum = nullptr;
    for (const auto& p : eq) {
        if (p.var == skip || sgn(p.coeff) == 0) {
            continue;
        }
        const Term* prod = mgr_->make_times(get_term(p.coeff), get_term_for_var(p.var));
        sum = sum ? mgr_->make_plus(sum, prod) : prod;
    }
    return sum ? sum : get_term(QNumber(0L));
}

// A variable that names a row is written out as that row, without the variable itself, which would
// otherwise recurse forever. Rows that mention other row variables are expanded in turn through
// sum_term.
const Term* Solver::get_term_for_var(int v) {
    if (constraint_mapper_->is_equation_var(v)) {
        return sum_term(*constraint_mapper_->get_equation(v), v);
    }
    return term_mapper_->term(v);
}

// ---- Equalities -------------------------------------------------------------

void Solver::record_dioph_conflict() {
    // Both vectors are refilled together, since the proof object below is built from the ids and
    // their coefficients as a pair.
    conflict_.clear();
    conflict_coeffs_.clear();
    dioph_.get_unsat_proof(conflict_, proofs_enabled_ ? &conflict_coeffs_ : nullptr);
    add_pin_partners(conflict_);
    if (proofs_enabled_) {
        if (conflict_proof_) {
            // conflict_proof_ holds a reference of its own, so a proof that nobody collected is
            // released before it is overwritten.
            conflict_proof_->unref();
        }
        conflict_proof_ = new LaZEqSubProof(conflict_, conflict_coeffs_);
        // Tells get_conflict that this conflict already has its proof, so that it does not replace
        // it with a generic one.
        proof_set_ = true;
    }
    ++stats_[EQ_CONFLICTS];
}

void Solver::add_pin_partners(std::vector<int>& ids) const {
    // A partner may itself be a pin key: the list grows as it is read.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto it = pin_partner_.find(ids[i]);
        if (it == pin_partner_.end()) {
            continue;
        }
        for (int other : it->second) {
            if (std::find(ids.begin(), ids.end(), other) == ids.end()) {
                ids.push_back(other);
            }
        }
    }
    // Pin keys are internal ids and no constraints, so they must not reach a caller. They are
    // removed only now, because the loop above needed them to reach the partners behind them.
    if (!pin_anchor_.empty()) {
        ids.erase(
            std::remove_if(ids.begin(), ids.end(),
                           [this](int id) { return pin_anchor_.find(id) != pin_anchor_.end(); }),
            ids.end());
    }
}

// Brings dioph_ up to date with the constraint stack and returns false, with conflict_ filled, if
// the equalities have no integer solution. With a model state already set, or with the elimination
// switched off, it returns true without looking at anything.
bool Solver::check_equalities() {
    substitution_covers_ = false;
    if (model_state_ != 0 || !config_->laz_equality_elimination) {
        return true;
    }
    // An inconsistency already present is reported first; the loop below does not run at all once
    // ok is false.
    bool ok = dioph_.check();
    if (!ok) {
        record_dioph_conflict();
    }
    // Integer rows by their equation, sign-normalised: the first constraint
    // bounding each from above and from below.
    hsh::HashMap<Equation, std::pair<int, int>, Equation_hash_eq, Equation_hash_eq> bounded;
    for (auto it = solver_->constraint_stack_begin(); ok && it != solver_->constraint_stack_end();
         ++it) {
        const int c = it->first;
        const la::LinearTerm::Op op = get_linear_term(c).op;
        // Pairs are formed only without proofs, because a partner joins the conflict as a bare id
        // with no coefficient in conflict_coeffs_.
        if (!proofs_enabled_ && (op == la::LinearTerm::LE || op == la::LinearTerm::GE)) {
            // Bounds of one row meeting at one value make an equality; a
            // single variable so fixed is left to the bounds.
            const Equation* e = get_equation(c);
            if (!e || std::distance(e->eq.begin(), e->eq.end()) < 2) {
                continue;
            }
            Equation key = *e;
            bool upper = op == la::LinearTerm::LE;
            // Makes opposite spellings of a row meet under one key. x + y <= 3 gives x + y - 3 as
            // an upper bound; -x - y <= -3 gives -x - y + 3, which is negated to x + y - 3 and
            // becomes a lower bound. Together they force x + y = 3.
            if (sgn(key.eq.begin()->coeff) < 0) {
                key.eq.mult(QNumber(-1L));
                upper = !upper;
            }
            if (!key.eq.has_const()) {
                key.eq.add_const(QNumber(0L));
            }
            std::pair<int, int>& seen = bounded[key];
            int& mine = upper ? seen.first : seen.second;
            const int other = upper ? seen.second : seen.first;
            // A second bound on the same side with the same value adds nothing, so the first one
            // stays. Constraint ids are never 0 in this map; 0 marks a free side.
            if (mine != 0) {
                continue;
            }
            mine = c;
            if (other != 0 && !dioph_.has_equation(c)) {
                dioph_changed_ = true;
                // The equality is filed under c alone although it rests on two bounds. Recording
                // the other one lets add_pin_partners complete the explanation, and it is done
                // before add_equation because a failure there builds the conflict at once.
                pin_partner_[c] = {other};
                if (!dioph_.add_equation(c, key)) {
                    record_dioph_conflict();
                    ok = false;
                }
            }
            continue;
        }
        if (op != la::LinearTerm::EQ) {
            continue;
        }
        const Equation* e = get_equation(c);
        // dioph_ keeps its equations between calls, so only constraints that it does not know yet
        // are added.
        if (e && !dioph_.has_equation(c)) {
            dioph_changed_ = true;
            if (!dioph_.add_equation(c, *e)) {
                record_dioph_conflict();
                ok = false;
            }
        }
    }
    if (ok) {
        ok = dioph_.check();
        if (!ok) {
            record_dioph_conflict();
        }
    }
    // Tightenings depend on the substitutions, so a change to dioph_ makes the cached ones stale.
    // pop_constraint raises the same flag, so the clearing also happens when this call added
    // nothing.
    if (dioph_changed_) {
        processed_upto_ = -1;
        tightening_cache_.clear();
    }
    dioph_changed_ = false;
    return ok;
}

// ---- Pseudo-random choices --------------------------------------------------

std::uint64_t Solver::rng_step() {
    rng_state_ = (rng_state_ * 25214903917ULL + 11ULL) & ~(std::uint64_t(1) << 49);
    return rng_state_;
}

unsigned Solver::rng_choice(unsigned n) {
    // The low bits of such a generator repeat with short periods, hence the shift. n must not be
    // 0; both callers return early on an empty list.
    const std::uint32_t r = static_cast<std::uint32_t>(rng_step() >> 16);
    return r % n;
}

bool Solver::rng_coin() {
    return (rng_step() >> 16) & 1;
}

// ---- Branch and bound -------------------------------------------------------

bool Solver::branch_and_bound(const hsh::HashSet<TheoryLit>&, itp::AtomClassifier* classifier) {
    // Eliminated variables may take their values from the equalities only
    // when the substitution check just covered every constraint over them;
    // otherwise their own values must be integral.
    const bool covered = substitution_covers_;
    substitution_covers_ = false;
    if (model_is_integral(!covered)) {
        log(4) << "found integral model" << endlog;
        return true;
    }
    log(4) << "non-integral solution found,"
           << " determining constraints for B&B" << endlog;
    // A refutation of tight inequalities alone combines them into a cut
    // whose coefficients run far beyond the rows': each such cut makes every
    // later pivot dearer, where plain branches over the same rows do as
    // well. Cuts are made of refutations through an equality; the schedule
    // runs on all the same.
    auto is_equality = [this](int c) { return get_linear_term(c).op == la::LinearTerm::EQ; };
    bool try_cuts = false;
    // Counts down only while the mode is on. Starting at 1 with a period of 2, the first, third
    // and fifth arrivals here may try a cut. A counter that is already 0 stays there and turns the
    // attempts off.
    if (config_->laz_cuts_from_proofs_mode != 0 && cuts_countdown_ != 0 && --cuts_countdown_ == 0) {
        cuts_countdown_ = cuts_period_;
        const std::vector<int> stack = stack_constraints();
        try_cuts = std::any_of(stack.begin(), stack.end(), is_equality);
    }
    if (try_cuts) {
        // The steps up to the clause build on each other: the tight constraints are collected,
        // refuted together as integer equations, and the refutation is summed into cut_. The
        // short-circuit keeps good_unsat_proof from asking for a proof that does not exist.
        identify_defining_constraints(*solver_);
        if (defining_constraints_infeasible() && good_unsat_proof() &&
            std::any_of(proof_ids_.begin(), proof_ids_.end(), is_equality)) {
            if (compatible_unsat_proof(classifier)) {
                build_branch_and_bound_clause_from_unsat_proof();
            } else {
                // The classifier found no group that can hold the cut as one term, so the split is
                // made on a single existing constraint instead.
                build_branch_and_bound_clause_from_defining_constraint();
            }
            // The construction from a defining constraint may give up and leave the clause empty;
            // control then falls through to the plain split on a variable.
            if (!pending_clause_.empty()) {
                ++stats_[EXTENDED_BB];
                return true;
            }
        }
    }
    if (branch_on_equations_) {
        // Fractional rows join the variables as things to split on; get_term_for_var later writes
        // such a row out as a sum.
        violated_.insert(violated_.end(), candidate_eqs_.begin(), candidate_eqs_.end());
    }
    build_branch_and_bound_clause_from_var();
    ++stats_[NORMAL_BB];
    return true;
}

bool Solver::get_branch_and_bound_clause(std::vector<const Term*>& out, bool* extended) {
    if (pending_clause_.empty()) {
        return false;
    }
    out = std::move(pending_clause_);
    // A vector that was moved from has no guaranteed content, while the test above relies on
    // emptiness to mean that no clause is waiting.
    pending_clause_.clear();
    if (extended) {
        *extended = clause_extended_;
    }
    return true;
}

// True when the constraint is met exactly by the current simplex values. A variable without a
// value counts as 0. A result of 0 plus an infinitesimal part does not qualify, since the point
// then lies just beside the row.
bool Solver::eval_to_zero(la::Solver& simplex, const Equation& e) {
    la::DNumber v(e.eq.get_const());
    for (const auto& p : e.eq) {
        la::DNumber x;
        if (simplex.get_abstract_value(p.var, x)) {
            v += x * p.coeff;
        }
    }
    return sgn(v.get_r()) == 0 && !v.has_delta();
}

// Collects the constraints that are tight at the current point and derives alpha_, the size limit
// for cut coefficients. Constraints from plain splits take no part; those from extended splits may
// be tight but do not influence alpha_, so the coefficients of earlier cuts cannot loosen the
// limit for later ones.
void Solver::identify_defining_constraints(la::Solver& simplex) {
    defining_system_.reset();
    defining_.clear();
    alpha_ = QNumber(0L);
    long count = 0;
    for (auto it = simplex.constraint_stack_begin(); it != simplex.constraint_stack_end(); ++it) {
        const int c = it->first;
        const Equation* e = get_equation(c);
        if (!e || plain_bb_constraints_.find(c) != plain_bb_constraints_.end()) {
            continue;
        }
        if (extended_bb_constraints_.find(c) == extended_bb_constraints_.end()) {
            ++count;
            for (const auto& p : e->eq) {
                if (cmp(abs(p.coeff), alpha_) > 0) {
                    alpha_ = abs(p.coeff);
                }
            }
        }
        if (eval_to_zero(simplex, *e)) {
            // Borrowed from equations_. The map is emptied and refilled on each run, and its
            // pointers hold only as long as the constraints are not retracted.
            defining_[c] = const_cast<Equation*>(e);
            log(4) << "found defining constraint: " << c << ", eq: " << *e << endlog;
        }
    }
    // With a largest coefficient of 3 over 4 constraints, alpha_ becomes 3 * 400 = 1200. If no
    // constraint counted it is 0, and good_unsat_proof then rejects any cut that has a non-zero
    // coefficient.
    alpha_ *= QNumber(count * 100);
    log(4) << "alpha = " << alpha_ << " (on " << count << " constraints)" << endlog;
}

bool Solver::defining_constraints_infeasible() {
    for (const auto& kv : defining_) {
        if (!defining_system_.add_equation(kv.first, *kv.second)) {
            return false;
        }
    }
    return !defining_system_.check();
}

// Adds up the tight equations with the multipliers of the refutation to get cut_, then decides
// whether the sum is worth a split. It needs a preceding refutation by
// defining_constraints_infeasible, and each proof id has to be a key of defining_, because the
// lookup is not checked.
bool Solver::good_unsat_proof() {
    proof_ids_.clear();
    std::vector<QNumber> mult;
    defining_system_.get_unsat_proof(proof_ids_, &mult);
    log(4) << "defining constraints infeasible, conflict of size " << proof_ids_.size() << endlog;
    cut_ = Equation();
    for (std::size_t i = 0; i < proof_ids_.size(); ++i) {
        const Equation& d = *defining_.find(proof_ids_[i])->second;
        if (i == 0) {
            cut_ = d;
            cut_.eq.mult(mult[0]);
        } else {
            cut_.comb_with(d, mult[i]);
        }
    }
    log(4) << "def_unsat_proof: " << cut_ << endlog;
    cut_gcd_ = QNumber(0L);
    for (const auto& p : cut_.eq) {
        cut_gcd_ = gcd(cut_gcd_, abs(p.coeff));
    }
    // The limit applies to the coefficients after division by their common divisor. With alpha_ at
    // 1200 and a divisor of 2, coefficients up to 2400 pass.
    const QNumber threshold = cut_gcd_ * alpha_;
    log(4) << "threshold: " << threshold << endlog;
    for (const auto& p : cut_.eq) {
        if (cmp(threshold, abs(p.coeff)) < 0) {
            return false;
        }
        // Branching on the sum needs it integral at integer points.
        if (!(p.coeff / cut_gcd_).is_integer()) {
            return false;
        }
    }
    // A cut with no variable carries nothing to branch on.
    return !cut_.eq.empty();
}

bool Solver::compatible_unsat_proof(itp::AtomClassifier* classifier) {
    // Without a classifier there is no grouping to respect, so any cut will do.
    if (!classifier) {
        return true;
    }
    const Term* t = sum_term(cut_.eq, 0);
    return !classifier->get_compatible_groups(t, false).empty();
}

// Both variants of the atom are recorded, so that whichever of them lands on the constraint stack
// is recognised by identify_defining_constraints.
void Solver::map_both(const Term* atom, hsh::HashSet<int>& into) {
    into.insert(term_mapper_->map_term(atom, false, nullptr, true));
    into.insert(term_mapper_->map_term(atom, true, nullptr, true));
}

void Solver::build_branch_and_bound_clause_from_var() {
    log(4) << "building B&B clause from violated int var" << endlog;
    if (violated_.empty()) {
        return;
    }
    // The random pick keeps the search from splitting on the same variable again and again when
    // several are fractional.
    const int v = violated_[rng_choice(static_cast<unsigned>(violated_.size()))];
    const Term* t = get_term_for_var(v);
    log(4) << "found violated var: " << v << ", term: " << outshallowterm{mgr_, t} << endlog;
    QNumber f;
    // A value of 2.5 gives the floor 2 and the clause t <= 2 or 3 <= t: the current value is cut
    // off while each integer remains allowed.
    solver_->get_floor_value(v, f);
    const Term* first = mgr_->make_leq(t, get_term(f));
    const Term* second = mgr_->make_leq(get_term(f + QNumber(1L)), t);
    // Only the order of the two atoms changes, not the meaning of the clause.
    if (rng_coin()) {
        std::swap(first, second);
    }
    pending_clause_ = {first, second};
    log(4) << "B&B clause is: " << outshallowterm{mgr_, first} << " | "
           << outshallowterm{mgr_, second} << endlog;
    clause_extended_ = false;
    for (const Term* atom : pending_clause_) {
        map_both(atom, plain_bb_constraints_);
    }
    violated_.clear();
}

void Solver::build_branch_and_bound_clause_from_unsat_proof() {
    log(4) << "building B&B clause from unsat proof: " << cut_ << endlog;
    // Take 2x + 4y - 3 = 0 with a divisor of 2. Division gives x + 2y - 3/2, the negated constant
    // 3/2 has the floor 1, and the clause reads x + 2y <= 1 or 2 <= x + 2y. An integer sum lies on
    // one side or the other, so no integer point is lost.
    cut_.eq.mult(cut_gcd_.inv());
    const Term* t = sum_term(cut_.eq, 0);
    const QNumber k = cut_.eq.get_const().neg().floor();
    const Term* first = mgr_->make_leq(t, get_term(k));
    const Term* second = mgr_->make_leq(get_term(k + QNumber(1L)), t);
    pending_clause_ = {first, second};
    log(4) << "B&B clause is: " << outshallowterm{mgr_, first} << " | "
           << outshallowterm{mgr_, second} << endlog;
    clause_extended_ = true;
    mark_extended_bb_constraint(first);
    mark_extended_bb_constraint(second);
}

// Picks a tight inequality and splits it into "holds exactly" and "holds with room to spare". It
// returns without a clause if there is nothing to split, leaving violated_ untouched for the
// fallback in branch_and_bound.
void Solver::build_branch_and_bound_clause_from_defining_constraint() {
    log(4) << "building extended B&B clause from defining constraint" << endlog;
    std::vector<int> candidates;
    for (const auto& kv : defining_) {
        if (get_linear_term(kv.first).op != la::LinearTerm::EQ) {
            candidates.push_back(kv.first);
        }
    }
    if (candidates.empty()) {
        // Only equalities: nothing to branch on here; the caller falls back
        // to the plain clause.
        return;
    }
    const int c = candidates[rng_choice(static_cast<unsigned>(candidates.size()))];
    const la::LinearTerm lt = get_linear_term(c);
    const TheoryLit lit = term_mapper_->constraint_to_lit(c);
    // The clause must contain the negation of the constraint, which needs a literal to negate.
    if (lit == tlit_Undef) {
        return;
    }
    const Term* t = get_term(QNumber(0L));
    for (const auto& p : lt.equation) {
        t = mgr_->make_plus(t, mgr_->make_times(get_term(p.coeff), get_term_for_var(p.var)));
    }
    QNumber k = lt.constant;
    bool upper = true;
    // Strict bounds are moved to the nearest integer, as in get_equation. For 2x + y < 7, k is 6
    // and k2 is 5, so the clause says: not c, or 2x + y = 6, or 2x + y <= 5.
    switch (lt.op) {
    case la::LinearTerm::LT:
        k -= 1;
        upper = true;
        break;
    case la::LinearTerm::LE:
        upper = true;
        break;
    case la::LinearTerm::GT:
        k += 1;
        upper = false;
        break;
    default:
        upper = false;
        break;
    }
    const QNumber k2 = upper ? k - QNumber(1L) : k + QNumber(1L);
    const Term* eq = mgr_->make_equal(t, get_term(k));
    const Term* bound = upper ? mgr_->make_leq(t, get_term(k2)) : mgr_->make_leq(get_term(k2), t);
    // The split is valid only where c holds. This literal satisfies the clause in branches where c
    // is false.
    const Term* not_c = lit.is_negated() ? lit.get_term() : mgr_->make_not(lit.get_term());
    pending_clause_ = {not_c, eq, bound};
    log(4) << "B&B clause is: " << outshallowterm{mgr_, not_c} << " | " << outshallowterm{mgr_, eq}
           << " | " << outshallowterm{mgr_, bound} << endlog;
    clause_extended_ = true;
    mark_extended_bb_constraint(eq);
    mark_extended_bb_constraint(bound);
    violated_.clear();
}

void Solver::mark_extended_bb_constraint(const Term* atom) {
    // An atom that already has a constraint keeps its standing: it may come from the input, and
    // then its coefficients should go on counting towards alpha_.
    if (term_mapper_->is_mapped(atom)) {
        return;
    }
    map_both(atom, extended_bb_constraints_);
}

// A row can be split on only if its integrality follows from its variables, so each one apart from
// v itself has to be a genuine integer variable.
bool Solver::equation_is_good_for_bb(int v) {
    const la::Equation* e = constraint_mapper_->get_equation(v);
    for (const auto& p : *e) {
        if (p.var != v && (dioph_.is_artificial_var(p.var) || !is_int_var(p.var))) {
            return false;
        }
    }
    return true;
}

bool Solver::var_is_good_for_bb(int v) {
    if (constraint_mapper_->is_equation_var(v)) {
        for (const auto& p : *constraint_mapper_->get_equation(v)) {
            if (p.var != v && dioph_.is_artificial_var(p.var)) {
                return false;
            }
        }
        return true;
    }
    return !dioph_.is_artificial_var(v);
}

// ---- Integrality and models -------------------------------------------------

bool Solver::model_is_integral() {
    // A model of the internal search that still holds stays: the equalities
    // with other theories may have been agreed on it.
    if (bb_model_holds()) {
        // State 3 means that values come from the internal search, through bb_model_value.
        model_state_ = 3;
        return true;
    }
    // Integral committed values make integral set-aside rows integral too.
    if (solver_->is_beta_integral() && solver_->get_tableau().is_elim_integral()) {
        model_state_ = 2;
        return true;
    }
    return model_is_integral(true);
}

// With full set, each integer variable needs an integral value of its own in the simplex.
// Otherwise variables with a substitution are passed over, because their values will be computed
// from the remaining ones. On failure violated_ lists what to split on and model_state_ stays 0.
bool Solver::model_is_integral(bool full) {
    if (!full && model_state_ != 0) {
        return true;
    }
    model_state_ = 0;
    violated_.clear();
    candidate_eqs_.clear();
    bool artificial = false;
    auto examine = [&](int v) {
        if (!full && dioph_.has_substitution(v)) {
            return;
        }
        la::DNumber value;
        // A variable without a value cannot violate anything and is passed over.
        if (!solver_->get_abstract_value(v, value) || integral(value)) {
            return;
        }
        // Artificial variables have no term to split on, so a fractional one is only noted here
        // and dealt with after the scan.
        if (dioph_.is_artificial_var(v)) {
            artificial = true;
        } else if (is_int_var(v)) {
            violated_.push_back(v);
        }
    };
    const std::vector<int>& constrained = constraint_mapper_->get_all_vars();
    for (int v : constrained) {
        examine(v);
    }
    // An interface term without a constraint keeps whatever value its
    // variable had, possibly from a constraint since retracted.
    hsh::HashSet<int> seen;
    for (int v : constrained) {
        seen.insert(v);
    }
    for (int v : solver_->get_mutation_vars()) {
        if (seen.find(v) == seen.end()) {
            examine(v);
        }
    }
    if (full) {
        if (!violated_.empty()) {
            return false;
        }
        // The simplex values can be used directly, with no detour through the substitutions.
        model_state_ = 2;
        return true;
    }
    for (int v : constraint_mapper_->get_all_equation_vars()) {
        la::DNumber value;
        if (solver_->get_abstract_value(v, value) && equation_is_good_for_bb(v) &&
            !integral(value)) {
            (*logger_)("LAZ") << loglevel(3) << "LAZ - "
                              << "CANDIDATE EQUATION: " << v << endlog;
            candidate_eqs_.push_back(v);
        }
    }
    if (!violated_.empty()) {
        return false;
    }
    if (artificial) {
        // A fractional artificial variable would spoil the values computed from it, so the
        // substitutions cannot be used. The simplex values may still be integral by themselves:
        // all constrained integer variables are looked at again, this time including the
        // substituted ones.
        model_state_ = 2;
        for (int v : constraint_mapper_->get_all_vars()) {
            la::DNumber value;
            if (solver_->get_abstract_value(v, value) && is_int_var(v) && !integral(value) &&
                !dioph_.is_artificial_var(v)) {
                violated_.push_back(v);
            }
        }
        if (!violated_.empty()) {
            // The state was set in advance and has to be withdrawn, or the model readers would
            // accept a fractional model.
            model_state_ = 0;
            return false;
        }
        return true;
    }
    // State 1: variables with a substitution take their value from dioph_, the others from the
    // simplex.
    model_state_ = 1;
    return true;
}

// Makes the values concrete such that none of the given expressions becomes 0. How that is done
// depends on model_state_: the simplex can still choose values in states 1 and 2, while in state 3
// they are settled and can only be checked.
void Solver::build_model(const std::vector<la::Equation>& eqs) {
    switch (model_state_) {
    case 0:
        throw Exception("unexpected call to laz::Solver::build_model()");
    case 1:
        // Must come first, since substituted reads its expressions from the model that dioph_
        // builds here.
        dioph_.build_model();
        solver_->build_model(substituted(dioph_, eqs));
        break;
    case 3:
        // Settled when the internal search found it; the interface
        // equalities were decided on these values.
        for (const la::Equation& e : eqs) {
            QNumber sum = e.get_const();
            for (const auto& p : e) {
                QNumber x;
                if (bb_model_value(p.var, x)) {
                    sum += p.coeff * x;
                }
            }
            if (sgn(sum) == 0) {
                throw Exception("build_model: a disequality fails in the integral model");
            }
        }
        break;
    // State 2: the simplex holds the values of all variables, so the expressions go to it as they
    // are.
    default:
        solver_->build_model(eqs);
        break;
    }
}

bool Solver::bb_value(la::Solver& s, int x, QNumber& out, bool use_fixed) {
    if (use_fixed) {
        auto it = fixed_values_.find(x);
        if (it != fixed_values_.end()) {
            out = it->second;
            return true;
        }
    }
    return s.get_value(x, out);
}

// Gives values to the variables recorded in one_sided_, whose rows bound them from one side. The
// sign of the recorded number tells the side: positive for a bound from above, negative for one
// from below.
void Solver::fix_one_sided() {
    fixed_values_.clear();
    for (auto rec = one_sided_.rbegin(); rec != one_sided_.rend(); ++rec) {
        // Records are visited from last to first, because the rows of an earlier one may contain
        // variables of a later one; bb_value then finds those already in fixed_values_.
        const int w = rec->first;
        const int v = std::abs(w);
        bool have = false;
        QNumber best;
        for (int c : rec->second) {
            const la::LinearTerm& lt = get_linear_term(c);
            // Each row is brought to the form a * v + sum <= 0. A row that uses >= is negated for
            // this, which is why sum changes sign below while a is taken as an absolute value.
            QNumber sum = lt.constant.neg();
            QNumber av(0L);
            for (const auto& p : lt.equation) {
                if (p.var == v) {
                    av = p.coeff;
                    continue;
                }
                QNumber x;
                if (bb_value(*bb_solver_, p.var, x, true)) {
                    sum += p.coeff * x;
                }
            }
            if (lt.op == la::LinearTerm::GE) {
                sum.self_neg();
            }
            const QNumber a = abs(av);
            QNumber candidate;
            if (w > 0) {
                // For 2x + y <= 7 with y = 2, sum is -5, and 5/2 rounds down to 2. The smallest
                // result over all rows satisfies each of them.
                candidate = (sum.neg() / a).floor();
                if (!have || cmp(candidate, best) < 0) {
                    best = candidate;
                }
            } else {
                // For -2x + y <= -3 with y = 2, sum is 5, and 5/2 rounds down to 2, plus 1 gives
                // 3. An exact quotient also moves up by one, which still meets the bound. The
                // largest result over all rows wins.
                candidate = (sum / a).floor() + QNumber(1L);
                if (!have || cmp(candidate, best) > 0) {
                    best = candidate;
                }
            }
            have = true;
        }
        fixed_values_[v] = best;
    }
}

bool Solver::get_model_value(int v, QNumber& out) {
    if (model_state_ == 0) {
        throw Exception("unexpected call to laz::Solver::get_model_value()");
    }
    if (model_state_ == 2) {
        return solver_->get_value(v, out);
    }
    if (model_state_ == 3) {
        if (!bb_model_value(v, out)) {
            return false;
        }
        if (is_int_var(v) && !out.is_integer()) {
            throw Exception("non-integer model value");
        }
        return true;
    }
    Equation eq;
    // State 1: the value is the constant of the expression plus its variables as the simplex sees
    // them, where a variable without a value counts as 0. The exception guards the promise that
    // integer variables get integers.
    if (dioph_.get_model_value(v, eq)) {
        out = eq.eq.get_const();
        for (const auto& p : eq.eq) {
            QNumber x;
            if (solver_->get_value(p.var, x)) {
                out += p.coeff * x;
            }
        }
        if (is_int_var(v) && !out.is_integer()) {
            throw Exception("non-integer model value");
        }
        return true;
    }
    return solver_->get_value(v, out);
}

// Freezes the model of the internal search. fix_one_sided reads values from bb_solver_, so that
// model is built first, and bb_values_ is emptied before anything is read because bb_model_value
// trusts its entries without checking them.
void Solver::settle_bb_model() {
    dioph_.build_model();
    bb_solver_->build_model({});
    fix_one_sided();
    bb_values_.clear();
    bb_model_settled_ = true;
    QNumber x;
    // The calls are made for their side effect: each value found is stored, so later reads return
    // the same number.
    for (int v : constraint_mapper_->get_all_vars()) {
        bb_model_value(v, x);
    }
    for (int v : solver_->get_mutation_vars()) {
        bb_model_value(v, x);
    }
}

// Tries the sources in a fixed order: values already stored, the substitutions, the one-sided
// variables, the internal simplex, and finally the row that defines the variable. A value is
// stored once found; a failure is not, so a later call may still succeed.
bool Solver::bb_model_value(int v, QNumber& out) {
    auto known = bb_values_.find(v);
    if (known != bb_values_.end()) {
        out = known->second;
        return true;
    }
    Equation eq;
    if (bb_substituted_ && dioph_.get_model_value(v, eq)) {
        out = eq.eq.get_const();
        for (const auto& p : eq.eq) {
            QNumber x;
            if (bb_value(*bb_solver_, p.var, x, true)) {
                out += p.coeff * x;
            }
        }
    } else if (auto fixed = fixed_values_.find(v); fixed != fixed_values_.end()) {
        out = fixed->second;
    } else if (!bb_solver_->get_value(v, out)) {
        // A slack, or a variable the simplex eliminated, of a row the
        // internal problem left out takes the value of its row.
        const la::Tableau& tableau = solver_->get_tableau();
        const la::Equation* row = constraint_mapper_->is_equation_var(v)
                                      ? constraint_mapper_->get_equation(v)
                                      : (tableau.is_eliminated(v) ? tableau.get_eliminated_equation(v)
                                                                  : nullptr);
        if (row) {
            if (!bb_row_value(v, *row, out)) {
                return false;
            }
        } else if (tableau.has_variable(v)) {
            // Known to the outer simplex but bound by no row here, so 0 serves as its value.
            out = QNumber(0L);
        } else {
            return false;
        }
    }
    bb_values_[v] = out;
    return true;
}

bool Solver::bb_row_value(int v, const la::Equation& row, QNumber& out) {
    // Rows can refer to each other, and bb_model_value calls back into this method. Meeting v
    // again while it is being computed means a cycle, which ends here with "no value" instead of
    // endless recursion.
    if (!bb_rows_in_progress_.insert(v).second) {
        return false;
    }
    QNumber own(0L);
    QNumber sum = row.get_const();
    bool known = true;
    for (const auto& p : row) {
        if (p.var == v) {
            own = p.coeff;
            continue;
        }
        QNumber x;
        if (!bb_model_value(p.var, x)) {
            known = false;
            break;
        }
        sum += p.coeff * x;
    }
    // Removed before either return below, or v would look like part of a cycle for ever after.
    bb_rows_in_progress_.erase(v);
    if (!known || sgn(own) == 0) {
        return false;
    }
    // The row says own * v + sum = 0. For x + y - s = 0 with x = 2 and y = 3, own is -1 and sum is
    // 5, so s becomes 5.
    out = (sum / own).neg();
    return true;
}

// The counterpart of get_model_value that works before concrete values are chosen: infinitesimal
// parts are kept. Values of the internal search are plain rationals and are simply wrapped.
bool Solver::get_abstract_model_value(int v, la::DNumber& out) {
    if (model_state_ == 3) {
        QNumber q;
        if (!bb_model_value(v, q)) {
            return false;
        }
        out = la::DNumber(q);
        return true;
    }
    la::Solver& s = *solver_;
    if (model_state_ == 2) {
        return s.get_abstract_value(v, out);
    }
    Equation eq;
    if (dioph_.get_model_value(v, eq)) {
        out = la::DNumber(eq.eq.get_const());
        for (const auto& p : eq.eq) {
            la::DNumber x;
            if (s.get_abstract_value(p.var, x)) {
                out += x * p.coeff;
            }
        }
        return true;
    }
    return s.get_abstract_value(v, out);
}

// A variable without a value is equal to nothing, not even to itself.
bool Solver::equal_in_model(int a, int b) {
    la::DNumber va, vb;
    return get_abstract_model_value(a, va) && get_abstract_model_value(b, vb) &&
           la::cmp(va, vb) == 0;
}

// Registers the variables of the given terms for mutation and, in state 2, lets the simplex move
// their values. model_is_integral also examines the registered variables, so registration has an
// effect beyond this call.
void Solver::build_abstract_model(const hsh::HashSet<const Term*>& terms) {
    if (model_state_ == 0) {
        throw Exception("unexpected call to laz::Solver::build_abstract_model()");
    }
    const bool use_subst = model_state_ == 1 || (model_state_ == 3 && bb_substituted_);
    if (model_state_ == 1) {
        dioph_.build_model();
    }
    la::VarSet& vars = solver_->get_mutation_vars();
    for (const Term* t : terms) {
        const int v = term_mapper_->variable(t, true);
        if (v == 0) {
            continue;
        }
        Equation eq;
        if (use_subst && dioph_.has_substitution(v) && dioph_.get_model_value(v, eq)) {
            // Changing a substituted variable directly would part it from its expression, so the
            // variables it is computed from are registered in its place.
            vars.erase(v);
            for (const auto& p : eq.eq) {
                vars.insert(p.var);
            }
        } else {
            vars.insert(v);
        }
    }
    // The substituted constraints that the values of state 1 satisfy are no
    // longer in the simplex: a move there could break them. The values of
    // state 3 were settled when the internal search found them.
    if (model_state_ != 2) {
        return;
    }
    if (!solver_->get_mutation_vars().empty()) {
        // Only state 2 gets here, so use_subst is false and the test treats eliminated integer
        // variables like any others: their own values are in use and have to stay integral.
        solver_->do_model_mutation(IntVarTest{mgr_, term_mapper_, &dioph_, use_subst});
    }
}

// ---- Conflicts and statistics -----------------------------------------------

bool Solver::get_conflict(std::vector<int>& out) {
    // An empty conflict_ means that there is none. Handing it out empties it, so each conflict is
    // delivered once.
    if (conflict_.empty()) {
        return false;
    }
    out = std::move(conflict_);
    conflict_.clear();
    // Conflicts recorded by record_dioph_conflict bring their own proof; any other gets one built
    // from the ids alone.
    if (proofs_enabled_ && !proof_set_) {
        if (conflict_proof_) {
            conflict_proof_->unref();
        }
        conflict_proof_ = new LaZConflict(out);
    }
    return true;
}

// Passes the reference to the caller, who has to release it. A second call returns null until
// another conflict has been recorded, and clearing proof_set_ lets the next conflict choose its
// own kind of proof.
proof::Proof* Solver::get_conflict_proof() {
    proof::Proof* p = conflict_proof_;
    conflict_proof_ = nullptr;
    proof_set_ = false;
    return p;
}

void Solver::get_stats(Stats& out) const {
    for (int i = 0; i < NUM_STATS; ++i) {
        out.emplace_back(stat_names[i], std::to_string(stats_[i]));
    }
}

} // namespace laz
} // namespace zent
