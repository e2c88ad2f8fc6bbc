/*
 * Decides conjunctions of floating-point and rounding-mode literals by interval search, with a
 * small equality solver for symbolic rounding modes. Told atoms are scanned for symbolic
 * roundings, which queue case-split lemmas, and for bit-vector conversions, which the search
 * refuses. Assumed literals collect in one trail with level markers; a non-approximate check
 * rebuilds the search objects from that trail, settles the rounding equalities first and then runs
 * the search. The outcome is left in the model, or in the conflict literals and conflict proof,
 * which the getters read afterwards. The last result is cached until the trail changes. Proofs can
 * also be exported or turned into interpolants.
 */
#include "zentrov/theory/fp/fpacdclsolver.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/proof/proofmanager.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/theory/euf/eqproof.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/theory/fp/fpboundstrail.h"
#include "zentrov/theory/fp/fpintervaldeduction.h"
#include "zentrov/theory/fp/fpintervalinterpolator.h"
#include "zentrov/theory/fp/fpintervalproof.h"
#include "zentrov/theory/fp/fpintervalsearch.h"
#include "zentrov/theory/fp/fptermhelpers.h"
#include "zentrov/utils/sortimpl.h"

#include <iomanip>
#include <sstream>

namespace zent {
namespace fp {

namespace {

// Yields 0 to 3 for the four constant modes and 4 for anything else, so callers test for less than
// 4 to mean constant. The numbers are later cast to IEEEFloat::rounding_mode, so their order has
// to agree with that enumeration.
int to_concrete_rounding(TermManager* tm, const Term* t) {
    const Symbol* s = t->get_symbol();
    if (tm->is_fprounding_even(s))
        return 0;
    if (tm->is_fprounding_zero(s))
        return 1;
    if (tm->is_fprounding_plus_inf(s))
        return 2;
    if (tm->is_fprounding_minus_inf(s))
        return 3;
    return 4;
}

// Binds the generic search engine to the floating-point interval classes. It has no state of its
// own; holds_completely is the one piece of logic the engine takes from here.
struct FpAcdclTraits {
    using Element = const FpBoundElement*;
    using MutableElement = FpBoundElement;
    using Lit = TheoryLit;
    using Constraint = FpConstraint;
    using Domain = FpIntervalDomain;
    using Trail = FpBoundsTrail;
    using Deduction = FpIntervalDeductionManager;
    using Dependencies = FpIntervalConstraintDepManager;
    using Decider = FpIntervalDecisionHeuristic;
    using Abduction = FpIntervalAbductionManager;
    using Chooser = FpIntervalChoiceHeuristic;
    using ProofManager = FpIntervalProofManager;

    // Whether c holds once every leaf has a single value: a clause by its
    // bounds, a literal by evaluating its atom exactly (propagation alone
    // can leave it undecided, for example between -0 and +0).
    static bool holds_completely(Deduction& deduction, Trail& trail, const Constraint* c);
};

// The exact value of an FP term under single-valued leaves; false when it
// cannot be told.
bool exact_value(FpIntervalDeductionManager& deduction, FpBoundsTrail& trail, const Term* t,
                 IEEEFloat& out) {
    TermManager* tm = trail.tm;
    unsigned long e = 0;
    unsigned long s = 0;
    // Anything that is not of floating-point type stops here, so e and s are valid in all code
    // below, including the target format of a cast.
    if (!tm->is_fp_type(t->get_symbol()->get_output_type(), &e, &s))
        return false;
    QNumber bits;
    if (tm->is_number(t->get_symbol(), &bits)) {
        out = IEEEFloat::from_bits(bits, IEEEFloat::format(e, s));
        return true;
    }
    // A leaf counts only when its interval is initialised and has shrunk to one value; the lower
    // bound is then the value itself. An unknown or wider interval makes the whole enclosing
    // evaluation fail.
    if (utils::is_terminal(*tm, t, true)) {
        auto it = trail.values.find(t);
        if (it == trail.values.end() || !it->second.is_init() || !it->second.singleton())
            return false;
        out = it->second.lower();
        return true;
    }
    // Resolves a rounding argument to a number. Constants answer directly; a symbolic mode is
    // known only if complete_check found a positive equality fixing it and passed it to the
    // deduction manager. Otherwise evaluation fails rather than assuming a default mode.
    auto mode_of = [&](const Term* rm, unsigned& mode) {
        const int m = to_concrete_rounding(tm, rm);
        if (m < 4) {
            mode = static_cast<unsigned>(m);
            return true;
        }
        auto it = deduction.icp.rounding_values.find(rm);
        if (it == deduction.icp.rounding_values.end())
            return false;
        mode = it->second;
        return true;
    };
    unsigned mode = 0;
    switch (tm->get_tag(t->get_symbol())) {
    case SymbolTag::FP_NEG:
        if (!exact_value(deduction, trail, t->get_child(0), out))
            return false;
        out.self_neg();
        return true;
    // Child 0 is the rounding mode and child 1 the value. The mode is stored in out before
    // set_format, which takes no mode argument, and the target format comes from the type of t,
    // not from the operand.
    case SymbolTag::FP_CAST:
        if (!mode_of(t->get_child(0), mode) || !exact_value(deduction, trail, t->get_child(1), out))
            return false;
        out.rm = mode;
        out.set_format(IEEEFloat::format(e, s));
        return true;
    case SymbolTag::FP_ADD:
    case SymbolTag::FP_SUB:
    case SymbolTag::FP_MUL:
    // The left operand is evaluated straight into out, which then serves as the accumulator. Its
    // rm field must be set after that evaluation, because the recursive call overwrites out as a
    // whole.
    case SymbolTag::FP_DIV: {
        IEEEFloat b;
        if (!mode_of(t->get_child(0), mode) ||
            !exact_value(deduction, trail, t->get_child(1), out) ||
            !exact_value(deduction, trail, t->get_child(2), b))
            return false;
        out.rm = mode;
        const SymbolTag::tag tag = tm->get_tag(t->get_symbol());
        if (tag == SymbolTag::FP_ADD)
            out += b;
        else if (tag == SymbolTag::FP_SUB)
            out -= b;
        else if (tag == SymbolTag::FP_MUL)
            out *= b;
        else
            out /= b;
        return true;
    }
    // Operators without an exact rule here report failure, which makes holds_completely fall back
    // to the interval check.
    default:
        return false;
    }
}

bool FpAcdclTraits::holds_completely(Deduction& deduction, Trail& trail, const Constraint* c) {
    // Constraints that are not plain theory literals, such as learnt clauses over bounds, are
    // judged by their intervals alone.
    const auto* lc = dynamic_cast<const FpTLitConstraint*>(c);
    if (!lc)
        return deduction.icp.check_sat(trail.values, *c, 0, false);
    TermManager* tm = trail.tm;
    const Term* atom = lc->lit.get_term();
    IEEEFloat a;
    IEEEFloat b;
    bool value = false;
    const SymbolTag::tag tag = tm->get_tag(atom->get_symbol());
    switch (tag) {
    case SymbolTag::FP_ISNAN:
    case SymbolTag::FP_ISINF:
    case SymbolTag::FP_ISZERO:
    case SymbolTag::FP_ISSUBNORMAL:
        // If an operand has no exact value, the interval check gives the answer instead of a guess
        // from the partial evaluation.
        if (!exact_value(deduction, trail, atom->get_child(0), a))
            return deduction.icp.check_sat(trail.values, *c, 0, false);
        value = tag == SymbolTag::FP_ISNAN    ? a.is_nan()
                : tag == SymbolTag::FP_ISINF  ? a.is_inf()
                : tag == SymbolTag::FP_ISZERO ? a.is_zero()
                                              : a.is_subnormal();
        break;
    case SymbolTag::EQ:
    case SymbolTag::FP_EQ:
    case SymbolTag::FP_LT:
    case SymbolTag::FP_LE:
        if (!exact_value(deduction, trail, atom->get_child(0), a) ||
            !exact_value(deduction, trail, atom->get_child(1), b))
            return deduction.icp.check_sat(trail.values, *c, 0, false);
        // EQ and FP_EQ need different comparisons: in SMT-LIB, -0 and +0 are distinct under plain
        // equality but equal under fp.eq, while NaN equals itself only under plain equality.
        value = tag == SymbolTag::EQ      ? packed_eq(a, b)
                : tag == SymbolTag::FP_EQ ? a == b
                : tag == SymbolTag::FP_LT ? a < b
                                          : a <= b;
        break;
    default:
        return deduction.icp.check_sat(trail.values, *c, 0, false);
    }
    // The atom's truth value is turned into the literal's. With a = 1 and b = 2, a < b is true:
    // the positive literal gives true != false, so it holds, and the negated one gives true !=
    // true, so it fails.
    return value != lc->lit.is_negated();
}

using Engine = acdcl::Acdcl<FpAcdclTraits>;

// Literals fed to the engine: equalities first, comparisons late, negated
// equalities last; equal ranks by index.
class AcdclConstr_lt {
public:
    explicit AcdclConstr_lt(TermManager* tm) : tm_(tm) {}
    // Falling back on the index makes this a strict total order over the input, so the order in
    // which constraints reach the engine is reproducible. For instance, a negated equality at
    // index 0, a less-than at index 1 and an equality at index 2 are fed as index 2, 1, 0, by
    // ranks 1, 10 and 1000.
    bool operator()(const std::pair<TheoryLit, std::size_t>& a,
                    const std::pair<TheoryLit, std::size_t>& b) const {
        const int ra = rank(a.first);
        const int rb = rank(b.first);
        if (ra != rb)
            return ra < rb;
        return a.second < b.second;
    }
    int rank(TheoryLit l) const {
        const bool neg = l.is_negated();
        switch (tm_->get_tag(l.get_term()->get_symbol())) {
        case SymbolTag::EQ:
            return neg ? 1000 : 1;
        case SymbolTag::FP_EQ:
            return neg ? 1000 : 2;
        case SymbolTag::FP_ISNAN:
            // The polarity preference flips between predicates: for NaN tests the negated literal
            // goes first (3 before 4), while for the infinity, zero and subnormal tests the
            // positive one does (5 before 6).
            return neg ? 3 : 4;
        case SymbolTag::FP_ISINF:
        case SymbolTag::FP_ISZERO:
        case SymbolTag::FP_ISSUBNORMAL:
            return neg ? 6 : 5;
        case SymbolTag::FP_LT:
        case SymbolTag::FP_LE:
            return neg ? 11 : 10;
        default:
            return 1000;
        }
    }

private:
    TermManager* tm_;
};

// Gathers the terms of rounding-mode type that are not one of the four constants. Each goes both
// into the solver-wide set, which decides whether the equality solver is needed, and into a list
// for the atom being visited.
class SymbolicRoundingVisitor {
public:
    SymbolicRoundingVisitor(TermManager* tm, hsh::HashSet<const Term*>& all,
                            std::vector<const Term*>& found)
        : tm_(tm), all_(all), found_(found) {}
    int visit(const Term* t, bool before_arguments) {
        // Terms are recorded on the way back up, so the first visit only asks for the children.
        if (before_arguments)
            return VISIT_CHILDREN;
        if (tm_->is_fprounding_type(t->get_symbol()->get_output_type()) &&
            to_concrete_rounding(tm_, t) == 4) {
            all_.insert(t);
            found_.push_back(t);
        }
        return VISIT_CHILDREN;
    }

private:
    TermManager* tm_;
    hsh::HashSet<const Term*>& all_;
    std::vector<const Term*>& found_;
};

// Finds a conversion from a bit-vector whose argument is not a numeral: the
// interval search has no projection tying it to its argument.
class ConversionFinder {
public:
    explicit ConversionFinder(TermManager* tm) : tm_(tm), found(false) {}
    int visit(const Term* t, bool before_arguments) {
        // Once a conversion has been found the answer cannot change, so the remaining terms are
        // skipped.
        if (!before_arguments || found)
            return SKIP_CHILDREN;
        switch (tm_->get_tag(t->get_symbol())) {
        case SymbolTag::FP_FROM_SBV:
        case SymbolTag::FP_FROM_UBV:
        case SymbolTag::FP_FROM_IEEEBV: {
            // The bit-vector is the last child, whichever of the three conversions this is and
            // whether or not a rounding mode comes before it. A numeral argument is accepted,
            // since its value is fixed.
            const Term* arg = t->get_child(t->get_arity() - 1);
            if (!tm_->is_number(arg->get_symbol(), nullptr))
                found = true;
            return SKIP_CHILDREN;
        }
        default:
            return VISIT_CHILDREN;
        }
    }

private:
    TermManager* tm_;

public:
    bool found;
};

// The option lives two levels above the floating-point settings; a configuration not attached to
// such parents counts as proofs off.
bool proof_generation_on(const Configuration::Theory::Fp* config) {
    return config->parent && config->parent->parent && config->parent->parent->proof_generation;
}

} // namespace

// Starts with a logger of its own, which set_logger may replace. The rounding solver and the
// interpolator stay null until first needed, since many problems have no symbolic rounding and ask
// for no interpolant.
FpAcdclSolver::FpAcdclSolver(Configuration::Theory::Fp* config, TermManager* tm)
    : TheorySolver(tm), config(config), logger(new Logger()), owns_logger(true), level(0),
      last_result(l_Undef), conflict_proof(nullptr), dec_deps(tm), rounding_solver(nullptr),
      interpolator(nullptr), rounding_checkpoint_(false) {}

FpAcdclSolver::~FpAcdclSolver() {
    delete rounding_solver;
    delete interpolator;
    if (owns_logger)
        delete logger;
    if (conflict_proof)
        conflict_proof->unref();
}

Logger& FpAcdclSolver::log(int lvl) {
    return (*logger)("FP") << loglevel(lvl) << "FP - ";
}

// The new logger is borrowed: clearing owns_logger keeps the destructor from deleting it, so it
// has to outlive this solver.
void FpAcdclSolver::set_logger(Logger* l) {
    if (owns_logger)
        delete logger;
    logger = l;
    owns_logger = false;
}

void FpAcdclSolver::set_termination_test(const TerminationTest* test) {
    TheorySolver::set_termination_test(test);
}

// Takes floating-point predicates, and equalities only when their sides are floating-point or
// rounding-mode terms; other atoms are turned down before any state is touched.
std::pair<bool, bool> FpAcdclSolver::tell_atom(const Term* atom) {
    TermManager* tm = term_manager_;
    bool accepted = false;
    switch (tm->get_tag(atom->get_symbol())) {
    case SymbolTag::FP_EQ:
    case SymbolTag::FP_LT:
    case SymbolTag::FP_LE:
    case SymbolTag::FP_ISNAN:
    case SymbolTag::FP_ISINF:
    case SymbolTag::FP_ISZERO:
    case SymbolTag::FP_ISSUBNORMAL:
        accepted = true;
        break;
    case SymbolTag::EQ: {
        const DataType* type = atom->get_child(0)->get_symbol()->get_output_type();
        accepted = tm->is_fp_type(type, nullptr, nullptr) || tm->is_fprounding_type(type);
        break;
    }
    default:
        break;
    }
    if (!accepted)
        return {false, false};
    collect_symbolic_roundings(atom);
    dec_deps.tell_atom(atom);
    ConversionFinder cf(tm);
    TermVisitor<ConversionFinder> visitor(&cf, true);
    visitor.visit(atom, true);
    // A conversion atom is accepted here and only remembered. The error is raised in
    // complete_check if the atom is really assumed, so a problem that merely mentions it can still
    // be solved.
    if (cf.found)
        conversion_atoms_.insert(atom);
    return {true, true};
}

void FpAcdclSolver::new_decision_level() {
    // The undefined literal marks where the level begins. Loops over assumed therefore have to
    // skip it, and cancel_until uses it to know where to stop.
    assumed.push_back(tlit_Undef);
    ++level;
}

// Pops literals down to one marker for each level removed. With assumed = a, mark, b, mark, c at
// level 2, cancel_until(1) drops c and the second mark, leaving a, mark, b.
void FpAcdclSolver::cancel_until(int n) {
    // A negative n turns into a huge unsigned number here, so the loop below does not run and
    // nothing is cancelled.
    const std::uint64_t target = static_cast<std::uint64_t>(static_cast<std::int64_t>(n));
    while (level > target) {
        while (!assumed.empty()) {
            const TheoryLit l = assumed.back();
            assumed.pop_back();
            if (l == tlit_Undef)
                break;
            // The cached result is dropped only when a real literal goes. Removing an empty level
            // leaves the same set of assumptions, for which the old result still stands.
            last_result = l_Undef;
            conflict_lits.clear();
        }
        --level;
    }
}

void FpAcdclSolver::push_backtrack_point() {
    // Remembers how many lemmas had been handed out, so that pop_backtrack_point can tell which
    // ones came later.
    lemma_marks_.push_back(lemmas_given_.size());
}

void FpAcdclSolver::pop_backtrack_point() {
    if (lemma_marks_.empty())
        return;
    const std::size_t mark = lemma_marks_.back();
    lemma_marks_.pop_back();
    // Lemmas handed out since the mark are queued again, so has_lemmas offers them anew after
    // backtracking. With three lemmas given and a mark of 2, the third returns to the queue and
    // the list shrinks to two.
    pending_lemmas.insert(pending_lemmas.end(), lemmas_given_.begin() + mark, lemmas_given_.end());
    lemmas_given_.resize(mark);
}

// Only records the literal and invalidates the cached result; consistency is examined when check
// is called.
bool FpAcdclSolver::assume(TheoryLit lit) {
    assumed.push_back(lit);
    last_result = l_Undef;
    return true;
}

// Equalities passed as objects are accepted without being recorded, so they have no influence on
// check.
bool FpAcdclSolver::assume(TheoryEq*) {
    return true;
}

bool FpAcdclSolver::check(bool approximate) {
    // Approximate checks do no work: the search is run only for the final check, and true here
    // means merely that no conflict is reported.
    if (approximate)
        return true;
    if (last_result != l_Undef)
        return last_result == l_True;
    try {
        return complete_check();
    } catch (...) {
        // An exception may leave complete_check between opening the rounding checkpoint and
        // closing it. Without this backtrack the equalities of the aborted check would stay in the
        // rounding solver and mix with those of the next one.
        if (rounding_checkpoint_) {
            rounding_solver->backtrack(1);
            rounding_checkpoint_ = false;
        }
        throw;
    }
}

bool FpAcdclSolver::complete_check() {
    TermManager* tm = term_manager_;
    // Literals the interval search cannot decide.
    for (TheoryLit lit : assumed) {
        if (lit == tlit_Undef)
            continue;
        // The search treats such a conversion as unconstrained by its argument, so a satisfiable
        // answer could be wrong; raising an error is preferred to that.
        if (conversion_atoms_.find(lit.get_term()) != conversion_atoms_.end())
            unimplemented();
        const Term* atom = lit.get_term();
        if (tm->is_equality(atom->get_symbol(), nullptr) &&
            tm->is_fprounding_type(atom->get_child(0)->get_symbol()->get_output_type())) {
            const int m0 = to_concrete_rounding(tm, atom->get_child(0));
            const int m1 = to_concrete_rounding(tm, atom->get_child(1));
            // Two constants: the literal is true or false by itself.
            if (m0 < 4 && m1 < 4 && (m0 == m1) == lit.is_negated()) {
                model.clear();
                conflict_lits.assign(1, lit);
                // The literal is its own refutation: no interval proof.
                if (conflict_proof) {
                    conflict_proof->unref();
                    conflict_proof = nullptr;
                }
                if (logs(2))
                    log(2) << "constant rounding literal is false" << endlog;
                return false;
            }
        }
    }

    // The generalization setting steers several switches: 0 makes the engine learn from decisions
    // only, 2 and 3 pass 1 instead of 0 as the third abduction argument, and 3 alone turns its
    // fifth argument off.
    const int g = config->acdcl_conflict_generalization;
    FpIntervalDomain domain(tm);
    FpBoundsTrail trail(domain);
    FpIntervalDeductionManager deduction(logger, domain, config->acdcl_single_propagation_limit);
    FpIntervalAbductionManager abduction(logger, domain, (g == 2 || g == 3) ? 1 : 0, false, g != 3,
                                         config->acdcl_single_generalization_limit,
                                         !config->acdcl_generalization_fair);
    FpIntervalConstraintDepManager dependencies(tm, domain);
    FpIntervalDecisionHeuristic decider(domain, trail, dec_deps);
    FpIntervalChoiceHeuristic chooser(domain, trail);
    deduction.set_stats(icp_stats);
    abduction.set_stats(abduction_stats);
    Engine engine(logger, domain, deduction, trail, dependencies, decider, abduction, chooser,
                  &cdcl_stats);
    FpIntervalProofManager proofs(tm, &domain);
    if (proof_generation_on(config))
        engine.proof_manager = &proofs;
    if (g == 0)
        engine.decisions_only = true;
    engine.termination_test = termination_test_;
    init_rounding_solver_if_needed();

    // These maps describe one check only and are rebuilt from the current trail, since literals
    // may have been retracted since the last call.
    rounding_lit.clear();
    dec_deps.active_lits.clear();
    std::vector<std::pair<TheoryLit, std::size_t>> lits;
    for (std::size_t i = 0; i < assumed.size(); ++i) {
        const TheoryLit lit = assumed[i];
        if (lit == tlit_Undef)
            continue;
        const Term* r = nullptr;
        IEEEFloat::rounding_mode m = IEEEFloat::RNE;
        // Rounding equalities go to the equality solver and never to the interval engine, hence
        // the continue at the end of this block.
        if (is_rounding_eq(lit, &r, &m)) {
            const Term* atom = lit.get_term();
            // Two constants were settled above; a true one says nothing.
            if (to_concrete_rounding(tm, atom->get_child(0)) < 4 &&
                to_concrete_rounding(tm, atom->get_child(1)) < 4)
                continue;
            add_rounding_eq(lit);
            // Only a positive equality between a symbolic mode and a constant fixes the mode.
            // Deduction and abduction must both be given the same value, and the literal is kept
            // so that a conflict relying on that mode can cite it.
            if (!lit.is_negated() && r && static_cast<unsigned>(m) < 4) {
                deduction.set_rounding_value(r, m);
                abduction.set_rounding_value(r, m);
                rounding_lit[r] = lit;
            }
            continue;
        }
        dec_deps.active_lits.insert(lit);
        // The position in the trail travels with the literal as the tie-breaker for sorting.
        lits.emplace_back(lit, i);
    }
    if (!lits.empty())
        sortimpl::sort(lits.data(), lits.size(), AcdclConstr_lt(tm));
    for (const auto& entry : lits) {
        auto* c = new FpTLitConstraint(entry.first);
        // Each input becomes a leaf of the engine's internal proof; these leaves are what conflict
        // extraction looks for after an unsatisfiable search.
        engine.do_add_constraint(c, Engine::InternalProof::make_leaf(c), engine.constraints);
    }
    // Has to come after active_lits is filled and before the search, because the decision
    // heuristic works from dec_deps.
    dec_deps.compute_order();

    // Runs before the costly search, since contradictory rounding modes refute the assumptions by
    // themselves. It also closes the checkpoint on either outcome, so the search never runs with
    // one open.
    if (!check_rounding_eqs())
        return false;

    if (engine.search() == Engine::SATISFIABLE) {
        model.clear();
        // Only leaves that are not numerals are stored, each represented by its lower bound;
        // get_model_value computes compound terms from them on request.
        for (const auto& entry : trail.values) {
            const Term* t = entry.first;
            if (!entry.second.is_init() || !is_terminal(tm, t) ||
                tm->is_number(t->get_symbol(), nullptr))
                continue;
            model[t] = entry.second.lower();
        }
        last_result = l_True;
        return true;
    }

    model.clear();
    conflict_lits.clear();
    rounding_conflict_lits.clear();
    std::vector<const FpConstraint*> inputs;
    // With a root proof, only the inputs reachable from it enter the conflict, which can be far
    // fewer than all assumptions. The visited set keeps shared subproofs from being expanded
    // again.
    if (engine.root_proof) {
        hsh::HashSet<const Engine::InternalProof*> visited;
        std::vector<const Engine::InternalProof*> stack{engine.root_proof};
        while (!stack.empty()) {
            const Engine::InternalProof* p = stack.back();
            stack.pop_back();
            if (visited.find(p) != visited.end())
                continue;
            visited.insert(p);
            if (p->is_leaf()) {
                inputs.push_back(p->constraint());
                continue;
            }
            for (const Engine::InternalProof* k : p->children())
                stack.push_back(k);
        }
    } else {
        // Without a root proof there is no record of what was used, so every input constraint goes
        // into the conflict, which is correct but less precise.
        for (FpConstraint* c : engine.constraints) {
            auto it = engine.proof_of.find(c);
            if (it != engine.proof_of.end() && it->second && it->second->is_leaf())
                inputs.push_back(c);
        }
    }
    for (const FpConstraint* c : inputs) {
        // The cast relies on leaves being made from FpTLitConstraint objects, as in the loop that
        // adds the inputs.
        const TheoryLit lit = static_cast<const FpTLitConstraint*>(c)->lit;
        conflict_lits.push_back(lit);
        auto it = rounding_of_atom.find(lit.get_term());
        if (it == rounding_of_atom.end())
            continue;
        // The search used the fixed mode as a given, so the literal fixing it must join the
        // conflict. If an atom over add(r, x, y) is refuted under r = RTZ, then without that
        // equality the conflict would wrongly exclude the other modes too.
        for (const Term* r : it->second) {
            auto rl = rounding_lit.find(r);
            if (rl != rounding_lit.end())
                rounding_conflict_lits.push_back(rl->second);
        }
    }
    conflict_lits.insert(conflict_lits.end(), rounding_conflict_lits.begin(),
                         rounding_conflict_lits.end());
    last_result = l_False;
    if (proof_generation_on(config)) {
        if (conflict_proof)
            conflict_proof->unref();
        FpIntervalProof* unsat = proofs.get_unsat_proof();
        // None when the search learnt from decisions only.
        if (unsat)
            ++unsat->ref_count;
        conflict_proof = unsat;
        // The interval proof holds only under the fixed modes, so it is wrapped together with the
        // equalities it depends on.
        if (unsat && !rounding_conflict_lits.empty()) {
            std::vector<const Term*> eqs;
            for (TheoryLit l : rounding_conflict_lits)
                eqs.push_back(l.get_term());
            conflict_proof = new FpIntervalSymbolicRounding(unsat, std::move(eqs));
        }
    }
    return false;
}

void FpAcdclSolver::get_conflict(std::vector<TheoryLit>& out) {
    out = conflict_lits;
    if (logs(2)) {
        Logger& l = log(2) << "conflict: ";
        for (TheoryLit lit : conflict_lits)
            l << (lit.is_negated() ? "!" : "")
              << term_manager_->to_shallow_str_literal(lit.get_term()) << " ";
        l << endlog;
    }
}

// Hands the proof over and forgets it: a second call returns null, and the destructor no longer
// releases it.
proof::Proof* FpAcdclSolver::get_conflict_proof() {
    proof::Proof* p = conflict_proof;
    conflict_proof = nullptr;
    return p;
}

bool FpAcdclSolver::has_lemmas() {
    return !pending_lemmas.empty();
}

// Requires a pending lemma, so has_lemmas must be asked first. The clause says that r is one of
// the four modes; its literals are appended to out without clearing it.
TheorySolver::LemmaResult FpAcdclSolver::get_lemma(std::vector<TheoryLit>& out) {
    TermManager* tm = term_manager_;
    const Term* r = pending_lemmas.back();
    pending_lemmas.pop_back();
    // With no mark open, there is nothing to backtrack to and the lemma need not be remembered.
    if (!lemma_marks_.empty())
        lemmas_given_.push_back(r);
    out.push_back(TheoryLit(tm->make_equal(r, tm->make_fprounding_even())));
    out.push_back(TheoryLit(tm->make_equal(r, tm->make_fprounding_zero())));
    out.push_back(TheoryLit(tm->make_equal(r, tm->make_fprounding_plus_inf())));
    out.push_back(TheoryLit(tm->make_equal(r, tm->make_fprounding_minus_inf())));
    LemmaResult result;
    // The handle is the rounding term itself, which get_lemma_proof casts back to build the
    // matching proof.
    result.handle = const_cast<Term*>(r);
    result.flags = 41;
    result.term = nullptr;
    return result;
}

proof::Proof* FpAcdclSolver::get_lemma_proof(void* handle) {
    return new FpRoundingLemma(static_cast<const Term*>(handle));
}

void FpAcdclSolver::retract_lemma(void*) {}

void FpAcdclSolver::build_model() {}

void FpAcdclSolver::build_abstract_model() {}

// Leaves come from the stored model and other floating-point terms are evaluated from it. Terms of
// other types, rounding modes included, get null unless the model holds them.
const Term* FpAcdclSolver::get_model_value(const Term* t) {
    TermManager* tm = term_manager_;
    auto it = model.find(t);
    if (it != model.end()) {
        const IEEEFloat& v = it->second;
        return tm->make_fp_bits_number(v.get_bits(), v.get_format().e, v.get_format().s);
    }
    if (tm->is_fp_type(t->get_symbol()->get_output_type(), nullptr, nullptr))
        return evaluate_with_model(tm, model, t);
    return nullptr;
}

bool FpAcdclSolver::equal_in_model(const Term* a, const Term* b) {
    const Term* va = get_model_value(a);
    // Values are compared by pointer, which relies on the term manager giving one shared term for
    // each number. An unknown value is not equal to anything, not even another unknown.
    return va != nullptr && va == get_model_value(b);
}

bool FpAcdclSolver::is_alien(const Term* t) {
    return fp::is_alien(term_manager_, t);
}

// A numeral shared with another theory is its own value: only other terms
// would need equalities the interval search can't give. A rounding mode
// shared (the argument of a function) is one of the four modes by its
// lemma, whose equalities the equality solver sees too.
void FpAcdclSolver::notify_interface_term(const Term* t) {
    const DataType* type = t->get_symbol()->get_output_type();
    if (term_manager_->is_fp_type(type, nullptr, nullptr) &&
        !term_manager_->is_number(t->get_symbol(), nullptr))
        unimplemented();
    // The term is registered under itself as if it were an atom, which is why
    // retract_interface_term can undo it through retract_atom.
    if (term_manager_->is_fprounding_type(type))
        collect_symbolic_roundings(t);
}

void FpAcdclSolver::retract_interface_term(const Term* t) {
    const DataType* type = t->get_symbol()->get_output_type();
    if (term_manager_->is_fp_type(type, nullptr, nullptr) &&
        !term_manager_->is_number(t->get_symbol(), nullptr))
        unimplemented();
    if (term_manager_->is_fprounding_type(type))
        retract_atom(t);
}

TheorySolver::Stats FpAcdclSolver::get_stats() const {
    Stats out;
    std::ostringstream buf;
    auto add = [&](const char* name, std::uint64_t value) {
        // The stream is shared by all entries, so it has to be emptied before each number.
        buf.str("");
        buf << value;
        out.emplace_back(name, buf.str());
    };
    add("acdcl decisions", cdcl_stats.decisions);
    add("acdcl conflicts", cdcl_stats.conflicts);
    add("acdcl propagations", cdcl_stats.propagations);
    add("acdcl learnts", cdcl_stats.learnts);
    add("acdcl restarts", cdcl_stats.restarts);
    add("interval propagation calls", icp_stats.calls);
    add("interval propagation attempts", icp_stats.attempts);
    add("interval propagations", icp_stats.propagations);
    add("conflict generalization calls", abduction_stats.calls);
    add("conflict search generalization attempts", abduction_stats.search_attempts);
    add("conflict search generalizations", abduction_stats.search_generalizations);
    add("conflict syntactic generalizations", abduction_stats.syntactic_generalizations);
    buf.str("");
    buf << std::fixed << std::setprecision(3) << abduction_stats.time;
    out.emplace_back("conflict generalization time", buf.str());
    return out;
}

// Translates the proof bottom-up with an explicit stack instead of recursion, so deep proofs do
// not exhaust the call stack. A step is built once all its premises are in the cache; shared
// premises are therefore translated once.
ExternalProof* FpAcdclSolver::get_external_proof(ProofManager* pm, proof::Proof* root) {
    TermManager* tm = term_manager_;
    auto term_proof = [&](TheoryLit l) {
        const Term* t = l.get_term();
        return pm->get_term_proof(l.is_negated() ? tm->make_not(t) : t);
    };
    std::vector<proof::Proof*> stack{root};
    std::vector<ExternalProof*> children;
    while (!stack.empty()) {
        proof::Proof* p = stack.back();
        if (pm->find_in_cache(p)) {
            stack.pop_back();
            continue;
        }
        if (!p)
            break;
        children.clear();
        const char* rule = nullptr;
        bool missing = false;
        // A premise's step, or the premise pushed for a later visit.
        auto premise = [&](proof::Proof* q) {
            // An uncached premise puts a null in children, but that list is never used: missing
            // sends the loop on to the premise, and the list is rebuilt when the parent comes up
            // again.
            ExternalProof* e = pm->find_in_cache(q);
            if (!e) {
                stack.push_back(q);
                missing = true;
            }
            children.push_back(e);
        };
        if (auto* h = dynamic_cast<FpIntervalHyp*>(p)) {
            rule = "fp-hyp";
            children.push_back(term_proof(h->lit));
        } else if (auto* l = dynamic_cast<FpIntervalLemma*>(p)) {
            rule = "fp-icp-lemma";
            for (const FpBoundLit& b : l->lits)
                children.push_back(term_proof(b.to_lit(tm)));
        } else if (auto* r = dynamic_cast<FpIntervalRes*>(p)) {
            rule = "fp-acdcl-res";
            premise(r->first);
            for (const auto& step : r->chain) {
                // Only the unused pivot of a chain's start may be undefined.
                if (step.first == boundlit_Undef)
                    return nullptr;
                children.push_back(term_proof(step.first.to_lit(tm)));
                premise(step.second);
            }
        } else if (auto* rl = dynamic_cast<FpRoundingLemma*>(p)) {
            rule = "fp-rounding-lemma";
            children.push_back(pm->get_term_proof(rl->rounding_var));
        } else if (auto* sr = dynamic_cast<FpIntervalSymbolicRounding*>(p)) {
            rule = "fp-rounding-proof";
            premise(sr->inner);
            for (const Term* eq : sr->rounding_eqs)
                children.push_back(pm->get_term_proof(eq));
        } else if (dynamic_cast<FpRoundingEqProof*>(p)) {
            rule = "fp-rounding-eqproof";
        } else {
            break;
        }
        // The parent stays on the stack beneath its premises and is tried again after they are
        // done.
        if (missing)
            continue;
        stack.pop_back();
        pm->store_in_cache(p, pm->new_ExternalProof(rule, children.size(), children.data()));
    }
    return pm->find_in_cache(root);
}

const Term* FpAcdclSolver::get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                                  proof::Proof* p) {
    auto* proof = dynamic_cast<FpIntervalProof*>(p);
    if (!proof)
        throw error("fp: not a proof of this solver");
    if (!interpolator) {
        const int mode = config->interpolation_mode;
        // Built on the first request and then kept, so the interpolation mode is read once and
        // later changes to the setting have no effect.
        interpolator = new FpIntervalInterpolator(term_manager_, mode % 2 == 0,
                                                  interpolation_algorithm_of_mode(mode));
    }
    return interpolator->get_interpolant(classifier, proof);
}

std::pair<proof::Proof*, proof::Proof*>
FpAcdclSolver::split_mixed_proof(itp::TheoryAtomClassifier*, proof::Proof*, itp::EqItpMap&) {
    unimplemented();
}

void FpAcdclSolver::set_fp_bv_combination(FpBvCombination*) {
    unimplemented();
}

void FpAcdclSolver::fp_bv_comb_notify_tell(const Term*) {
    unimplemented();
}

void FpAcdclSolver::fp_bv_comb_get_bits_value(const Term*, std::vector<lbool>&) {
    unimplemented();
}

// Always throws, so callers with a return type need no value after it.
void FpAcdclSolver::unimplemented() {
    throw error("unimplemented");
}

// ---- Rounding modes ---------------------------------------------------------

void FpAcdclSolver::collect_symbolic_roundings(const Term* atom) {
    rounding_scratch.clear();
    SymbolicRoundingVisitor cb(term_manager_, symbolic_roundings, rounding_scratch);
    TermVisitor<SymbolicRoundingVisitor> visitor(&cb, true);
    visitor.visit(atom, true);
    if (rounding_scratch.empty())
        return;
    // Lets a conflict on this atom find the rounding modes it depends on. Atoms with only constant
    // modes have no entry, which complete_check treats as nothing to add.
    rounding_of_atom[atom] = rounding_scratch;
    pending_lemmas.insert(pending_lemmas.end(), rounding_scratch.begin(), rounding_scratch.end());
}

void FpAcdclSolver::retract_atom(const Term* atom) {
    auto it = rounding_of_atom.find(atom);
    if (it == rounding_of_atom.end())
        return;
    for (const Term* r : it->second)
        symbolic_roundings.erase(r);
    rounding_of_atom.erase(atom);
}

// Returns true for every equality between rounding modes, but fills in a term and mode only when
// exactly one side is constant. RTZ = r gives r with mode 1, on whichever side r stands; r = q
// gives null and 4, which callers must test for.
bool FpAcdclSolver::is_rounding_eq(TheoryLit lit, const Term** term,
                                   IEEEFloat::rounding_mode* mode) const {
    const Term* atom = lit.get_term();
    if (!term_manager_->is_equality(atom->get_symbol(), nullptr) ||
        !term_manager_->is_fprounding_type(atom->get_child(0)->get_symbol()->get_output_type()))
        return false;
    const int m0 = to_concrete_rounding(term_manager_, atom->get_child(0));
    const int m1 = to_concrete_rounding(term_manager_, atom->get_child(1));
    if ((m0 < 4) != (m1 < 4)) {
        *term = m0 < 4 ? atom->get_child(1) : atom->get_child(0);
        *mode = static_cast<IEEEFloat::rounding_mode>(m0 < 4 ? m0 : m1);
    } else {
        *term = nullptr;
        *mode = static_cast<IEEEFloat::rounding_mode>(4);
    }
    return true;
}

// Without symbolic modes the equality solver is not even created.
void FpAcdclSolver::init_rounding_solver_if_needed() {
    if (!symbolic_roundings.empty())
        open_rounding_check();
}

void FpAcdclSolver::open_rounding_check() {
    if (!rounding_solver) {
        TermManager* tm = term_manager_;
        rounding_solver = new euf::Solver(tm);
        if (proof_generation_on(config))
            rounding_solver->set_proof_generation(true);
        const Term* c[4] = {tm->make_fprounding_even(), tm->make_fprounding_zero(),
                            tm->make_fprounding_plus_inf(), tm->make_fprounding_minus_inf()};
        // States that the four modes differ pairwise, six disequalities in all. They are pushed
        // before the checkpoint, so the backtrack after each check leaves them in place and they
        // are needed only once.
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j) {
                const Term* e = make_interface_equality(tm, c[i], c[j]);
                rounding_solver->tell_atom(e);
                rounding_solver->push_constraint(e, false);
            }
    }
    rounding_solver->push_checkpoint();
    // The flag mirrors the open checkpoint, so that exactly one backtrack matches each push, on
    // the normal path as well as after an exception.
    rounding_checkpoint_ = true;
}

void FpAcdclSolver::add_rounding_eq(TheoryLit lit) {
    // Also when no told atom holds a symbolic rounding any more.
    if (!rounding_checkpoint_)
        open_rounding_check();
    const Term* atom = lit.get_term();
    // The solver lives on between checks, so an atom it already knows is not told again.
    if (!rounding_solver->has_node(atom))
        rounding_solver->tell_atom(atom);
    rounding_solver->push_constraint(atom, !lit.is_negated());
}

bool FpAcdclSolver::check_rounding_eqs() {
    if (!rounding_checkpoint_)
        return true;
    const bool ok = rounding_solver->check();
    if (!ok) {
        std::vector<const Term*> atoms;
        bool negated = false;
        euf::EqProof* eq_proof = rounding_solver->get_conflict(atoms, negated);
        model.clear();
        conflict_lits.clear();
        for (std::size_t i = 0; i < atoms.size(); ++i) {
            const Term* a = atoms[i];
            // Equalities between two constants are the built-in disequalities, not assumptions,
            // and must not appear in the conflict. Assuming r = RNE and r = RTZ clashes through
            // RNE != RTZ, yet only the first two are reported.
            if (to_concrete_rounding(term_manager_, a->get_child(0)) < 4 &&
                to_concrete_rounding(term_manager_, a->get_child(1)) < 4)
                continue;
            // The negated flag concerns the first atom alone. Testing the index in atoms, not the
            // position in conflict_lits, keeps the sign right even when that first atom is skipped
            // above.
            conflict_lits.push_back(TheoryLit(a, i == 0 && negated));
        }
        if (proof_generation_on(config)) {
            if (conflict_proof)
                conflict_proof->unref();
            conflict_proof = eq_proof ? new FpRoundingEqProof(rounding_solver, eq_proof) : nullptr;
        } else if (eq_proof) {
            eq_proof->unref();
        }
    }
    // Done on success too: the equalities belong to this check only, and the next one pushes its
    // own from the trail.
    rounding_solver->backtrack(1);
    rounding_checkpoint_ = false;
    return ok;
}

} // namespace fp
} // namespace zent
