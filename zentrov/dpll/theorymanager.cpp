// Construction, the hand-over of services, levels and backtrack points, the
// registration of atoms, the assumption of literals and the checks.
#include "zentrov/dpll/theorymanager.h"

#include "zentrov/clause/clause.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/ghostfilter.h"
#include "zentrov/dpll/theoryeqpropagator.h"
#include "zentrov/dpll/theorywithoutsolver.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/arr/arrsolverinterface.h"
#include "zentrov/theory/bv/bvsolverinterface.h"
#include "zentrov/theory/euf/cardinalitychecker.h"
#include "zentrov/theory/euf/eufsolverinterface.h"
#include "zentrov/theory/fp/fpacdclsolver.h"
#include "zentrov/theory/fp/fpbvcombination.h"
#include "zentrov/theory/fp/fpsolverinterface.h"
#include "zentrov/theory/la/lasolverinterface.h"

#include <algorithm>

namespace zent {

using dpll::Lit;
using dpll::lit_sign;
using dpll::lit_var;

TheorySolverFactory::~TheorySolverFactory() = default;

std::unique_ptr<EufSolverInterface>
TheorySolverFactory::make_euf(Configuration::Theory::Euf* config, TermManager* tm) {
    return std::make_unique<EufSolverInterface>(config, tm);
}

std::unique_ptr<LaSolverInterface> TheorySolverFactory::make_la(Configuration::Theory::La* config,
                                                                TermManager* tm) {
    return std::make_unique<LaSolverInterface>(config, tm);
}

std::unique_ptr<BVSolverInterface> TheorySolverFactory::make_bv(Configuration::Theory::Bv* config,
                                                                TermManager* tm, DpllSolver* dpll) {
    return std::make_unique<BVSolverInterface>(config, tm, dpll);
}

std::unique_ptr<FPSolverInterface> TheorySolverFactory::make_fp(Configuration::Theory::Fp* config,
                                                                TermManager* tm, DpllSolver* dpll) {
    return std::make_unique<FPSolverInterface>(config, tm, dpll);
}

std::unique_ptr<ArrSolverInterface>
TheorySolverFactory::make_arr(Configuration::Theory::Arr* config, TermManager* tm,
                              TheorySolver* euf) {
    return std::make_unique<ArrSolverInterface>(config, tm, euf);
}

std::unique_ptr<CardinalityChecker>
TheorySolverFactory::make_cardinality_checker(euf::Solver* solver) {
    return std::make_unique<CardinalityChecker>(solver);
}

std::unique_ptr<FpBvDpllCombination>
TheorySolverFactory::make_fp_bv_combination(TermManager* tm, DpllSolver* dpll, Logger* logger) {
    return std::make_unique<FpBvDpllCombination>(tm, dpll, logger);
}

TheoryManager::TheoryManager(Configuration::Theory* config, TermManager* term_manager,
                             DpllSolver* dpll, TheorySolverFactory* factory)
    : config_(config), term_manager_(term_manager), dpll_(dpll), logger_(new Logger()),
      owns_logger_(true), termination_test_(nullptr), polarity_checker_(nullptr), euf_(nullptr),
      arr_(nullptr), conflict_solver_(-1), implied_cursor_(0), next_lemma_id_(1),
      lemma_source_(nullptr), dump_count_(1), detector_(this), visitor_(&detector_, true),
      scan_suppressed_(false), necessary_ieqs_(0), extra_ieqs_(0), classifier_(nullptr) {
    // The logger is the only member that the unique pointers do not free.
    std::unique_ptr<Logger> own_logger(logger_);
    TheorySolverFactory default_factory;
    TheorySolverFactory& make = factory ? *factory : default_factory;

    std::unique_ptr<EufSolverInterface> euf = make.make_euf(&config->euf, term_manager);
    euf_ = euf.get();
    solvers_.push_back(std::move(euf));
    solvers_.push_back(make.make_la(&config->la, term_manager));
    std::unique_ptr<BVSolverInterface> bv = make.make_bv(&config->bv, term_manager, dpll);
    BVSolverInterface* bv_solver = bv.get();
    solvers_.push_back(std::move(bv));
    std::unique_ptr<FPSolverInterface> fp = make.make_fp(&config->fp, term_manager, dpll);
    FPSolverInterface* fp_solver = fp.get();
    solvers_.push_back(std::move(fp));
    std::unique_ptr<ArrSolverInterface> arr = make.make_arr(&config->arr, term_manager, euf_);
    arr_ = arr.get();
    solvers_.push_back(std::move(arr));

    model_computer_ = std::make_unique<TManagerModelComputer>(this, ARR);
    arr_->set_model_computer(model_computer_.get());

    enabled_ = {config->euf.enabled, config->la.enabled, config->bv.enabled, config->fp.enabled,
                config->arr.enabled};
    if (config->eq_propagation) {
        eq_propagator_ = std::make_unique<TheoryEqPropagator>();
    }
    if (config->arr.enabled) {
        euf_->add_dyn_ack_tag(SymbolTag::ARRAY_READ);
    }
    for (int i = 0; i < NUM_SOLVERS; ++i) {
        stats_.push_back(TSBasicStats{0, 0, 0, 0, 0});
        if (eq_propagator_ && enabled_[i]) {
            solvers_[i]->set_eq_propagator(eq_propagator_.get());
            eq_propagator_->subscribe(solvers_[i].get());
        }
    }
    if ((config->parent->model_generation || config->arr.mode == 1) && enabled_[EUF]) {
        cardinality_ = make.make_cardinality_checker(euf_->get_solver());
        for (int i = LA; i < NUM_SOLVERS; ++i) {
            if (enabled_[i]) {
                cardinality_->add_theory_solver(solvers_[i].get());
            }
        }
    }
    if (config->bv.enabled && config->fp.enabled && config->fp.bv_combination_enabled) {
        fp_bv_combination_ = make.make_fp_bv_combination(term_manager, dpll, logger_);
        bv_solver->set_fp_bv_combination(fp_bv_combination_.get());
        fp_solver->set_fp_bv_combination(fp_bv_combination_.get());
        fp_bv_combination_->set_fp_listener(fp_solver);
        fp_bv_combination_->set_bv_listener(bv_solver);
    }
    own_logger.release();
}

TheoryManager::~TheoryManager() {
    cardinality_.reset();
    for (std::unique_ptr<TheorySolver>& s : solvers_) {
        s.reset();
    }
    eq_propagator_.reset();
    fp_bv_combination_.reset();
    pending_pairs_.reset();
    model_computer_.reset();
    if (owns_logger_) {
        delete logger_;
    }
}

Logger& TheoryManager::log(int level) {
    return (*logger_)("TMANAGER") << loglevel(level) << "TMANAGER - ";
}

void TheoryManager::set_logger(Logger* logger) {
    if (owns_logger_) {
        delete logger_;
    }
    logger_ = logger;
    owns_logger_ = false;
    for (const std::unique_ptr<TheorySolver>& s : solvers_) {
        s->set_logger(logger);
    }
    if (cardinality_) {
        cardinality_->set_logger(logger);
    }
    if (fp_bv_combination_) {
        fp_bv_combination_->set_logger(logger);
    }
}

void TheoryManager::set_termination_test(const TerminationTest* test) {
    termination_test_ = test;
    for (const std::unique_ptr<TheorySolver>& s : solvers_) {
        s->set_termination_test(test);
    }
}

void TheoryManager::set_polarity_checker(PolarityChecker* checker) {
    polarity_checker_ = checker;
    for (const std::unique_ptr<TheorySolver>& s : solvers_) {
        s->set_polarity_checker(checker);
    }
}

void TheoryManager::set_classifier(itp::AtomClassifier* classifier) {
    classifier_ = classifier;
    for (const std::unique_ptr<TheorySolver>& s : solvers_) {
        s->set_classifier(classifier);
    }
}

void TheoryManager::new_decision_level() {
    for (int i = 0; i < NUM_SOLVERS; ++i) {
        if (enabled_[i]) {
            solvers_[i]->new_decision_level();
        }
    }
}

void TheoryManager::cancel_until(int level) {
    // Equalities propagated while backtracking reach the others only after
    // all have backtracked.
    if (eq_propagator_) {
        eq_propagator_->hold();
    }
    for (int i = 0; i < NUM_SOLVERS; ++i) {
        if (enabled_[i]) {
            solvers_[i]->cancel_until(level);
        }
    }
    conflict_solver_ = -1;
    if (eq_propagator_) {
        eq_propagator_->flush();
    }
}

void TheoryManager::push_backtrack_point() {
    for (int i = 0; i < NUM_SOLVERS; ++i) {
        if (enabled_[i]) {
            solvers_[i]->push_backtrack_point();
        }
    }
}

void TheoryManager::pop_backtrack_point() {
    for (int i = 0; i < NUM_SOLVERS; ++i) {
        if (enabled_[i]) {
            solvers_[i]->pop_backtrack_point();
        }
    }
}

namespace {

// Bits of the theories by solver index.
unsigned theory_of_type(const TermManager* tm, const DataType* type) {
    if (tm->is_subtype(type, tm->get_rational_type())) {
        return 1u << TheoryManager::LA;
    }
    if (tm->is_bv_type(type, nullptr)) {
        return 1u << TheoryManager::BV;
    }
    if (tm->is_fp_type(type, nullptr, nullptr) || tm->is_fprounding_type(type)) {
        return 1u << TheoryManager::FP;
    }
    if (tm->is_array_type(type, nullptr, nullptr)) {
        return 1u << TheoryManager::ARR;
    }
    return 0;
}

unsigned theory_of_tag(SymbolTag::tag tag) {
    using namespace SymbolTag;
    if (tag == PLUS || tag == TIMES || tag == FLOOR || tag == LEQ || tag == INT_MOD_CONGR) {
        return 1u << TheoryManager::LA;
    }
    if (tag >= BV_CONCAT && tag <= BV_SEXT) {
        return 1u << TheoryManager::BV;
    }
    if (tag >= ARRAY_READ && tag <= ARRAY_CONST) {
        return 1u << TheoryManager::ARR;
    }
    if (tag >= FP_EQ && tag <= FP_FROM_IEEEBV) {
        return 1u << TheoryManager::FP;
    }
    if (tag >= INT_FROM_UBV && tag <= INT_TO_BV) {
        return (1u << TheoryManager::LA) | (1u << TheoryManager::BV);
    }
    return 0;
}

// Collects the theories that the subterms of an atom need: their operators,
// the numerals by their types (but floats and rounding modes), equalities and
// if-then-else terms by the equality theory and the type of their sides,
// and every array term by the array theory. A subterm's theories, with
// those of its own subterms, are kept in `known`; a known subterm is not
// entered again.
class NeededTheories {
public:
    NeededTheories(const TermManager* tm, hsh::HashMap<const Term*, unsigned>* known)
        : tm_(tm), known_(known) {}

    VisitAnswer visit(const Term* t, bool previsit) {
        const bool is_known = known_->find(t) != known_->end();
        if (previsit || is_known) {
            return is_known ? SKIP_CHILDREN : VISIT_CHILDREN;
        }
        unsigned needed = own_theories(t);
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            needed |= known_->find(t->get_child(i))->second;
        }
        known_->insert({t, needed});
        return VISIT_CHILDREN;
    }

private:
    unsigned own_theories(const Term* t) const {
        unsigned needed = 0;
        const Symbol* s = t->get_symbol();
        // An array term needs the array theory wherever it stands: the
        // equality theory alone does not know, for one, how few values an
        // array sort over finite sorts has.
        if (tm_->is_array_type(s->get_output_type(), nullptr, nullptr)) {
            needed |= 1u << TheoryManager::ARR;
        }
        const DataType* type = nullptr;
        if (tm_->is_equality(s, &type) || tm_->is_term_ite(s, &type)) {
            needed |= (1u << TheoryManager::EUF) | theory_of_type(tm_, type);
        } else if (tm_->is_uninterpreted_function(s)) {
            needed |= (1u << TheoryManager::EUF) | finite_sort_theory(s);
        } else if (tm_->is_number(s, nullptr) || tm_->is_fprounding_even(s) ||
                   tm_->is_fprounding_zero(s) || tm_->is_fprounding_plus_inf(s) ||
                   tm_->is_fprounding_minus_inf(s)) {
            // A floating-point numeral or rounding mode is a value by itself
            // (an argument of a function, say): only what computes with it
            // needs the floating-point theory.
            const unsigned theory = theory_of_type(tm_, s->get_output_type());
            needed |= theory == (1u << TheoryManager::FP) ? 0 : theory;
        } else if (!tm_->is_interpreted(s)) {
            needed |= finite_sort_theory(s);
        } else {
            needed |= theory_of_tag(tm_->get_tag(s));
        }
        return needed;
    }
    // An uninterpreted term of a finite sort other than Bool needs that
    // sort's theory: the equality theory alone does not bound the number of
    // its values.
    unsigned finite_sort_theory(const Symbol* s) const {
        const DataType* out = s->get_output_type();
        const bool finite =
            out != tm_->get_bool_type() &&
            (tm_->is_finite_domain_type(out, nullptr) || tm_->is_fp_type(out, nullptr, nullptr));
        return finite ? theory_of_type(tm_, out) : 0;
    }

    const TermManager* tm_;
    hsh::HashMap<const Term*, unsigned>* known_;
};

// Collects the Boolean terms that stand as arguments below the root, outside
// if-then-else terms (whose arguments the equality solver does not enter).
// A connective there is refused: no clause would define its value. Subterms
// found to hold no Boolean argument are kept in `clean` and not entered again.
class BooleanArguments {
public:
    BooleanArguments(const TermManager* tm, const Term* root, std::vector<const Term*>* out,
                     hsh::HashSet<const Term*>* clean)
        : tm_(tm), root_(root), out_(out), clean_(clean) {}

    VisitAnswer visit(const Term* t, bool previsit) {
        const Symbol* s = t->get_symbol();
        if (!previsit) {
            // Every argument of t has been visited or was clean already.
            bool clean = t != root_;
            for (std::uint64_t i = 0; clean && i < t->get_arity() && !tm_->is_term_ite(s, nullptr);
                 ++i) {
                clean = clean_->find(t->get_child(i)) != clean_->end();
            }
            if (clean &&
                (tm_->is_term_ite(s, nullptr) || s == tm_->get_true_symbol() ||
                 s == tm_->get_false_symbol() || s->get_output_type() != tm_->get_bool_type())) {
                clean_->insert(t);
            }
            return VISIT_CHILDREN;
        }
        if (tm_->is_term_ite(s, nullptr) || (t != root_ && clean_->find(t) != clean_->end())) {
            return SKIP_CHILDREN;
        }
        if (t == root_ || s->get_output_type() != tm_->get_bool_type()) {
            return VISIT_CHILDREN;
        }
        if (s == tm_->get_and_symbol() || s == tm_->get_or_symbol() || s == tm_->get_not_symbol() ||
            s == tm_->get_iff_symbol()) {
            throw TheoryManager::error("Boolean connective as an argument not supported: ")
                << t->to_shallow_str();
        }
        if (s != tm_->get_true_symbol() && s != tm_->get_false_symbol()) {
            out_->push_back(t);
        }
        return SKIP_CHILDREN;
    }

private:
    const TermManager* tm_;
    const Term* root_;
    std::vector<const Term*>* out_;
    hsh::HashSet<const Term*>* clean_;
};

} // namespace

unsigned TheoryManager::needed_theories(const Term* atom) {
    NeededTheories needs(term_manager_, &needed_theories_);
    TermVisitor<NeededTheories> walk(&needs, true, &walk_marks_);
    walk.visit(atom, true);
    return needed_theories_.find(atom)->second;
}

const char* TheoryManager::unsupported_theory(unsigned needed, unsigned taken) const {
    for (int i = 0; i < NUM_SOLVERS; ++i) {
        // A floating-point front without an inner solver decides nothing.
        const TheorySolver* s = solvers_[i].get();
        const auto* fp = dynamic_cast<const FPSolverInterface*>(s);
        const bool without_solver =
            dynamic_cast<const TheoryWithoutSolver*>(s) || (fp && !fp->get_inner_solver());
        const bool undecided = ((taken >> i) & 1) == 0 && without_solver;
        // The interval solver has no link to the bit-vector solver: an atom over floats and
        // bit-vectors together would be decided in two unconnected halves.
        const bool unlinked = fp &&
                              dynamic_cast<const fp::FpAcdclSolver*>(fp->get_inner_solver()) &&
                              ((needed >> BV) & 1) != 0;
        const bool refuse = enabled_[i] && ((needed >> i) & 1) != 0 && (undecided || unlinked);
        if (refuse) {
            return solvers_[i]->get_name();
        }
    }
    return nullptr;
}

void TheoryManager::collect_boolean_arguments(const Term* atom, std::vector<const Term*>* out) {
    BooleanArguments collect(term_manager_, atom, out, &without_boolean_arguments_);
    TermVisitor<BooleanArguments> walk(&collect, true, &walk_marks_);
    walk.visit(atom, true);
}

void TheoryManager::tell_atom(const Term* atom, int var) {
    const std::size_t index = static_cast<std::size_t>(var);
    if (index >= non_theory_vars_.size()) {
        const std::size_t n = std::max(2 * non_theory_vars_.size(), index + 1);
        non_theory_vars_.resize(n, true);
        var_solvers_.resize(n, 0);
    }
    const Symbol* s = atom ? atom->get_symbol() : nullptr;
    const TermManager& tm = *term_manager_;
    const bool theory_atom =
        s && s->get_arity() > 0 && s->get_output_type() == tm.get_bool_type() &&
        s != tm.get_true_symbol() && s != tm.get_false_symbol() && s != tm.get_and_symbol() &&
        s != tm.get_or_symbol() && s != tm.get_not_symbol() && s != tm.get_iff_symbol();
    non_theory_vars_[index] = true;
    var_solvers_[index] = 0;
    if (!theory_atom) {
        return;
    }
    std::vector<const Term*> boolean_args;
    if (enabled_[EUF]) {
        collect_boolean_arguments(atom, &boolean_args);
    }
    // An atom that no solver decides is refused before any solver sees it: a
    // solver that bit-blasts it changes its engine at once.
    const unsigned needed = needed_theories(atom);
    if (const char* name = unsupported_theory(needed, 0)) {
        throw error(std::string("theory not supported yet: ") + name);
    }
    // The terms a solver shares while it takes the atom (the witness index
    // of an array equality, say) are undone with the atom.
    undo_.push_back(TCombUndoFrame::atom_told(var));
    unsigned taken = 0;
    try {
        for (int i = 0; i < NUM_SOLVERS; ++i) {
            if (enabled_[i] && solvers_[i]->tell_atom(atom).second) {
                taken |= 1u << i;
            }
        }
    } catch (...) {
        undo_theory_combination_info(atom, var);
        throw;
    }
    if (const char* name = unsupported_theory(needed, taken)) {
        // Refused: the atom is withdrawn from the solvers that took it and
        // never becomes a plain Boolean.
        for (int i = 0; i < NUM_SOLVERS; ++i) {
            if ((taken >> i) & 1) {
                solvers_[i]->retract_atom(atom);
            }
        }
        undo_theory_combination_info(atom, var);
        throw error(std::string("theory not supported yet: ") + name);
    }
    non_theory_vars_[index] = false;
    var_solvers_[index] = static_cast<std::uint8_t>(taken);
    if (!scan_suppressed_ && no_scan_vars_.find(var) == no_scan_vars_.end()) {
        update_interface_terms(atom);
    } else {
        record_term_groups(atom);
    }
    if (!boolean_args.empty()) {
        tell_boolean_arguments(boolean_args);
    }
}

void TheoryManager::tell_boolean_arguments(const std::vector<const Term*>& args) {
    for (const Term* t : args) {
        // An atom not seen yet is told here like any other; the model reads
        // the argument's value from the engine, as for an atom of the problem.
        int v = -1;
        dpll_->make_proxy(t, v);
        if (!boolean_arg_vars_.insert(v).second) {
            continue;
        }
        dpll_->set_problem_var(v, true);
        const std::size_t index = static_cast<std::size_t>(v);
        if ((var_solvers_[index] >> EUF) & 1) {
            continue;
        }
        // A Boolean constant, or an atom of another theory: the equality
        // solver receives its literals from now on, and the one already
        // assigned is told again.
        if (non_theory_vars_[index]) {
            euf_->tell_atom(t);
            non_theory_vars_[index] = false;
        }
        var_solvers_[index] = static_cast<std::uint8_t>(var_solvers_[index] | (1u << EUF));
        dpll_->set_frozen(v, true);
        const int position = dpll_->trail_position(v);
        if (position >= 0) {
            dpll_->retell_theories_from(static_cast<std::uint64_t>(position));
        }
    }
}

void TheoryManager::retract_atom(const Term* atom, int var) {
    const std::size_t index = static_cast<std::size_t>(var);
    while (non_theory_vars_.size() > index + 1) {
        non_theory_vars_.pop_back();
        var_solvers_.pop_back();
    }
    if (index < non_theory_vars_.size()) {
        if (!non_theory_vars_[index]) {
            if (enabled_[EUF]) {
                euf_->retract_atom(atom);
            }
            for (int i = LA; i < NUM_SOLVERS; ++i) {
                if ((var_solvers_[index] >> i) & 1) {
                    solvers_[i]->retract_atom(atom);
                }
            }
            // A Boolean constant told as an argument has no frames.
            if (atom->get_arity() > 0) {
                undo_theory_combination_info(atom, var);
            }
        }
        boolean_arg_vars_.erase(var);
        non_theory_vars_.pop_back();
        var_solvers_.pop_back();
    }
    pending_pairs_.reset();
}

bool TheoryManager::filtered(Lit lit, const Term* atom) const {
    const int v = lit_var(lit);
    // Congruence needs both truth values of an argument.
    if (boolean_arg_vars_.find(v) != boolean_arg_vars_.end()) {
        return false;
    }
    const dpll::Clause* reason = dpll_->reason(v);
    if (dpll_->get_config()->ghost_filtering && reason && reason->learnt() &&
        dpll_->get_ghost_filter()->is_ghost(lit, true)) {
        return true;
    }
    if (config_->pure_literal_filtering) {
        const Polarity p = (*polarity_checker_)(atom);
        return (p == POL_NEGATIVE && !lit_sign(lit)) || (p == POL_POSITIVE && lit_sign(lit));
    }
    return false;
}

void TheoryManager::do_assume(Lit lit, bool filter) {
    const TheoryLit l = to_tlit(lit);
    const int v = lit_var(lit);
    if (filter && dpll_->level(v) > 0 && filtered(lit, l.get_term())) {
        log(2) << "filtering out " << outtlit{term_manager_, l} << endlog;
        return;
    }
    const unsigned set = var_solvers_[static_cast<std::size_t>(v)];
    for (int i = 0; i < NUM_SOLVERS && conflict_solver_ == -1; ++i) {
        if (((set >> i) & 1) && !solvers_[i]->assume(l)) {
            ++stats_[i].conflicts;
            conflict_solver_ = i;
        }
    }
}

void TheoryManager::check(bool approximate) {
    for (int i = 0; i < NUM_SOLVERS && conflict_solver_ == -1; ++i) {
        if (!enabled_[i]) {
            continue;
        }
        ++stats_[i].total_calls;
        if (!approximate) {
            ++stats_[i].complete_calls;
        }
        if (!solvers_[i]->check(approximate)) {
            ++stats_[i].conflicts;
            conflict_solver_ = i;
        }
    }
    implied_cursor_ = 0;
}

// Without interface equalities, solvers that each took atoms of the problem
// (arrays and indices, say) were never reconciled, even when no shared term
// was recorded.
bool TheoryManager::combination_skipped() const {
    if (!enabled_[EUF] || config_->interface_eq_policy != 3) {
        return false;
    }
    if (!interface_terms_.empty()) {
        return true;
    }
    unsigned used = 0;
    for (std::size_t v = 0; v < var_solvers_.size(); ++v) {
        if (!non_theory_vars_[v]) {
            used |= var_solvers_[v];
        }
    }
    return (used & (used - 1)) != 0;
}

int TheoryManager::boolean_model_found() {
    if (termination_test_) {
        (*termination_test_)();
    }
    bool done = false;
    undecided_ieqs_ = false;
    const int level = generate_interface_equalities(&done);
    if (level < 0) {
        model_computer_->set_need_compute(true);
    }
    // An interface equality the search has still to decide, or an array
    // lemma, leaves no model to build yet.
    if (done || undecided_ieqs_ || !enabled_[EUF] || !config_->parent->model_generation ||
        (level < 0 && !arrays_hold_in_new_models())) {
        return level;
    }
    log(2) << "checking cardinality..." << endlog;
    do_build_model();
    // Without a checker (none is made unless the equality solver is on) there
    // is nothing to find.
    const bool found = cardinality_ && cardinality_->check();
    log(2) << (found ? "    FOUND" : "    no violation") << endlog;
    return level;
}

// The abstract models were built again, and the next model is built from
// them: an array engine that checked its reads against the models before
// checks them against these. False when it made a lemma.
bool TheoryManager::arrays_hold_in_new_models() {
    if (!enabled_[ARR] || !arr_->checks_reads_in_models()) {
        return true;
    }
    // Lemmas of another solver come first; the models follow them.
    for (int i = 0; i < NUM_SOLVERS; ++i) {
        if (i != ARR && enabled_[i] && solvers_[i]->has_lemmas()) {
            return false;
        }
    }
    ++stats_[ARR].total_calls;
    ++stats_[ARR].complete_calls;
    return solvers_[ARR]->check(false) && !solvers_[ARR]->has_lemmas();
}

int TheoryManager::models_found_again(bool* added) {
    if (termination_test_) {
        (*termination_test_)();
    }
    undecided_ieqs_ = false;
    const int level = generate_interface_equalities(added);
    *added = *added || undecided_ieqs_;
    if (level < 0) {
        model_computer_->set_need_compute(true);
        *added = *added || !arrays_hold_in_new_models();
    }
    return level;
}

} // namespace zent
