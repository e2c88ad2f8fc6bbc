/*
 * Supplies the default behaviour of a theory solver, the equality object that solvers exchange,
 * and the cleanup of combined proofs. The defaults fit together as a solver that takes no atoms,
 * accepts each assumption, implies nothing and has no lemmas. Queries that such a solver can
 * answer neutrally return false, null, -1 or an empty result, while calls that make sense only
 * after a conflict, an implication or a lemma throw. A derived solver that overrides one side of
 * such a pair, say check returning false, must therefore override the other, here get_conflict.
 */
#include "zentrov/dpll/theorysolver.h"

#include "zentrov/terms/termmanager.h"

namespace zent {

TheoryEq::TheoryEq(const Term* a, const Term* b) : lhs(a), rhs(b) {
    // Ordering by id gives a = b and b = a the same form: with ids 7 and 3 the sides are swapped,
    // so lhs has id 3.
    if (b->get_id() < a->get_id()) {
        lhs = b;
        rhs = a;
    }
}

TheoryEq::~TheoryEq() = default;

bool TheoryEq::explain(std::vector<TheoryLit>&, dpll::proof::TheoryProof**) {
    return false;
}

TheoryEq* TheoryEq::new_copy() const {
    return new TheoryEq(lhs, rhs);
}

void TheoryEq::destroy() {
    // Valid only for an object made with new, as new_copy does; the pointer is dead afterwards.
    delete this;
}

std::string TheoryEq::to_str() const {
    return "Teq(= " + lhs->to_str() + " " + rhs->to_str() + ")";
}

TheorySolver::TheorySolver(TermManager* term_manager)
    : term_manager_(term_manager), logger_(new Logger()), owns_logger_(true),
      termination_test_(nullptr), polarity_checker_(nullptr), classifier_(nullptr) {}

TheorySolver::~TheorySolver() {
    if (owns_logger_) {
        delete logger_;
    }
}

const char* TheorySolver::get_name() const {
    return "";
}

bool TheorySolver::is_euf_extension() const {
    return false;
}

void TheorySolver::set_logger(Logger* logger) {
    // Only the solver's initial logger is deleted here. Clearing the flag below keeps later calls
    // and the destructor from deleting a logger that belongs to the caller, which must outlive its
    // use by log().
    if (owns_logger_) {
        delete logger_;
    }
    logger_ = logger;
    owns_logger_ = false;
}

void TheorySolver::set_termination_test(const TerminationTest* test) {
    termination_test_ = test;
}

void TheorySolver::set_eq_propagator(TheoryEqPropagator*) {}

void TheorySolver::set_polarity_checker(const PolarityChecker* checker) {
    polarity_checker_ = checker;
}

std::pair<bool, bool> TheorySolver::tell_atom(const Term*) {
    return {false, false};
}

void TheorySolver::retract_atom(const Term* atom) {
    throw error("can't retract atom: " + atom->to_shallow_str());
}

void TheorySolver::new_decision_level() {}

void TheorySolver::cancel_until(int) {}

void TheorySolver::push_backtrack_point() {}

void TheorySolver::pop_backtrack_point() {}

bool TheorySolver::assume(TheoryLit) {
    return true;
}

bool TheorySolver::assume(TheoryEq*) {
    return true;
}

bool TheorySolver::check(bool) {
    return true;
}

void TheorySolver::get_conflict(std::vector<TheoryLit>&) {
    throw error("can't be in conflict");
}

proof::Proof* TheorySolver::get_conflict_proof() {
    throw error("can't produce proofs");
}

TheoryLit TheorySolver::get_next_implied() {
    return tlit_Undef;
}

bool TheorySolver::get_explanation(TheoryLit, bool, std::vector<TheoryLit>&) {
    throw error("can't explain");
}

proof::Proof* TheorySolver::get_implied_proof(TheoryLit) {
    throw error("can't produce proofs");
}

bool TheorySolver::has_lemmas() {
    return false;
}

TheorySolver::LemmaResult TheorySolver::get_lemma(std::vector<TheoryLit>&) {
    throw error("can't generate lemmas");
}

proof::Proof* TheorySolver::get_lemma_proof(void*) {
    throw error("can't produce proofs");
}

void TheorySolver::retract_lemma(void*) {
    throw error("can't retract lemmas");
}

void TheorySolver::build_model() {}

const Term* TheorySolver::get_model_value(const Term*) {
    // Null lets the theory manager go on to the next solver that may know the term.
    return nullptr;
}

int TheorySolver::get_model_value_hint(const Term*) {
    return -1;
}

void TheorySolver::build_abstract_model() {
    throw error("can't build abstract model");
}

bool TheorySolver::equal_in_model(const Term* a, const Term* b) {
    throw error("can't check equality of " + a->to_shallow_str() + " and " + b->to_shallow_str());
}

void TheorySolver::hold_abstract_model(bool) {}

const void* TheorySolver::held_model_key(const Term*) {
    return nullptr;
}

bool TheorySolver::is_alien(const Term*) {
    // The array solver's model service asks this of enabled solvers whose is_euf_extension is
    // false, so such a solver needs its own answer.
    throw error("can't detect alien terms");
}

void TheorySolver::notify_interface_term(const Term*) {}

void TheorySolver::retract_interface_term(const Term*) {}

bool TheorySolver::is_interesting_interface_equality(const Term*, const Term*) {
    return false;
}

TheorySolver::Stats TheorySolver::get_stats() const {
    return Stats();
}

void TheorySolver::set_classifier(itp::AtomClassifier* classifier) {
    classifier_ = classifier;
}

const Term* TheorySolver::get_theory_interpolant(itp::TheoryAtomClassifier*, proof::Proof*) {
    // get_name is virtual, so the message starts with the name the derived solver reports.
    throw error(std::string(get_name()) + ": interpolation not supported");
}

std::pair<proof::Proof*, proof::Proof*>
TheorySolver::split_mixed_proof(itp::TheoryAtomClassifier*, proof::Proof*, itp::EqItpMap&) {
    throw error(std::string(get_name()) + ": proof splitting not supported");
}

ExternalProof* TheorySolver::get_external_proof(ProofManager*, proof::Proof*) {
    return nullptr;
}

namespace proof {

// Releases what the constructor and add_to_chain took over. Proofs are reference counted and may
// have other holders, so they are only unreferenced; equalities have a single owner and end
// through destroy. Either half of a link may be null.
TheoryCombinationChain::~TheoryCombinationChain() {
    if (root) {
        root->unref();
    }
    for (const auto& link : chain) {
        if (link.first) {
            link.first->destroy();
        }
        if (link.second) {
            link.second->unref();
        }
    }
}

} // namespace proof
} // namespace zent
