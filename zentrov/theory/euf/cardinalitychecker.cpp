/*
 * Keeps the number of equality classes of a finite sort within the number of values the sort has.
 * check counts the classes, then tries to merge them in a temporary checkpoint by equating
 * representatives with the values other theories give; when the e-graph finds a conflict, it
 * queues clauses for get_lemma instead. The equalities of a successful repair wait in model_eqs_,
 * with model_fixed_ set. begin_build_model asserts them under a checkpoint that stays open until
 * end_build_model, so the two calls must come as a pair.
 */
#include "zentrov/theory/euf/cardinalitychecker.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/eufsolver.h"

#include <string>

namespace zent {

namespace {

// Keep-told off and no equality propagator while the checker works on the
// e-graph it shares; both come back on every exit.
class QuietEgraph {
public:
    // The old settings are read in the initializer list, before the body changes them. With
    // no_propagator false the propagator stays in place, as end_build_model wants when it
    // backtracks.
    explicit QuietEgraph(euf::Solver* s, bool no_propagator = true)
        : s_(s), keep_told_(s->get_backtrack_keep_told()), propagator_(s->get_eq_propagator()) {
        s_->set_backtrack_keep_told(false);
        if (no_propagator) {
            s_->set_eq_propagator(nullptr);
        }
    }
    ~QuietEgraph() {
        s_->set_backtrack_keep_told(keep_told_);
        s_->set_eq_propagator(propagator_);
    }
    QuietEgraph(const QuietEgraph&) = delete;
    QuietEgraph& operator=(const QuietEgraph&) = delete;

private:
    euf::Solver* s_;
    bool keep_told_;
    euf::EqPropagator* propagator_;
};

void assert_equality(euf::Solver* s, const Term* e) {
    if (!s->has_node(e)) {
        s->tell_atom(e);
    }
    s->push_constraint(e, true);
}

} // namespace

bool CardinalityChecker::OccMap_hash_eq::operator()(const DataType* a, const DataType* b) const {
    if (a->is_simple() != b->is_simple()) {
        return false;
    }
    if (a->is_simple()) {
        return a->hash() == b->hash();
    }
    if (a->get_num_components() != b->get_num_components()) {
        return false;
    }
    for (std::uint64_t i = 0; i < a->get_num_components(); ++i) {
        if (!(*this)(a->get_component(i), b->get_component(i))) {
            return false;
        }
    }
    return true;
}

CardinalityChecker::CardinalityChecker(euf::Solver* solver)
    : solver_(solver), term_manager_(solver ? solver->get_term_manager() : nullptr),
      logger_(new Logger()), owns_logger_(true), instantiation_bound_(INSTANTIATION_BOUND),
      model_fixed_(false) {}

CardinalityChecker::~CardinalityChecker() {
    if (owns_logger_) {
        delete logger_;
    }
}

// The own logger goes at the first call; from then on owns_logger_ is false, and neither a later
// call nor the destructor deletes a logger that was passed in.
void CardinalityChecker::set_logger(Logger* logger) {
    if (owns_logger_) {
        delete logger_;
    }
    logger_ = logger;
    owns_logger_ = false;
}

Logger& CardinalityChecker::log(int level) {
    return (*logger_)("CARDINALITY") << loglevel(level);
}

// Solvers are asked in the order they were added, so an earlier one wins. Getting t itself back
// means there is nothing to equate, which do_check_fix_euf_model tests by pointer.
const Term* CardinalityChecker::get_value(const Term* t) {
    for (TheorySolver* s : solvers_) {
        if (const Term* v = s->get_model_value(t)) {
            return v;
        }
    }
    return t;
}

bool CardinalityChecker::cardinality(const DataType* sort, QNumber& card) const {
    return term_manager_->is_finite_domain_type(sort, &card);
}

// Strict, so a full sort passes: two-bit vectors have 4 values, and 4 classes fit while 5 do not.
// The result of cardinality is not looked at, so the sort must be finite, as those from
// count_classes are.
bool CardinalityChecker::violated(const DataType* sort, std::uint64_t count, QNumber& card) const {
    cardinality(sort, card);
    return card < QNumber(static_cast<long>(count));
}

bool CardinalityChecker::is_value(const Term* t) const {
    const Symbol* s = t->get_symbol();
    const TermManager& tm = *term_manager_;
    return tm.is_number(s, nullptr) || tm.is_fprounding_even(s) || tm.is_fprounding_zero(s) ||
           tm.is_fprounding_plus_inf(s) || tm.is_fprounding_minus_inf(s);
}

void CardinalityChecker::count_classes(std::vector<const Term*>& reps, OccMap& occurrences) {
    solver_->get_all_representatives(reps);
    for (const Term* r : reps) {
        const DataType* sort = sort_of(r);
        // Bool is left out, so its classes never lead to a repair or a lemma.
        if (sort == term_manager_->get_bool_type() ||
            !term_manager_->is_finite_domain_type(sort, nullptr)) {
            continue;
        }
        ++occurrences[sort];
    }
}

bool CardinalityChecker::check() {
    std::vector<const Term*> reps;
    OccMap occurrences;
    count_classes(reps, occurrences);
    log(2) << "Number of representants = " << reps.size() << endlog;
    if (!do_check_fix_euf_model(reps, occurrences)) {
        return do_check_generate_lemmas(reps, occurrences);
    }
    return false;
}

// Works on all violated sorts in one checkpoint, so the equalities for one sort are checked
// together with those of the sorts before it. With no violated sort it succeeds with an empty
// list. On failure model_fixed_ is false and model_eqs_ is as it was.
bool CardinalityChecker::do_check_fix_euf_model(const std::vector<const Term*>& reps,
                                                const OccMap& occurrences) {
    model_fixed_ = false;
    QuietEgraph quiet(solver_);
    std::vector<const Term*> equalities;
    bool opened = false;
    for (const auto& [sort, count] : occurrences) {
        log(2) << "MAXCARD[" << sort << "] = " << count << endlog;
        QNumber card;
        if (!violated(sort, count, card)) {
            continue;
        }
        log(2) << "   Spells trouble" << endlog;
        if (!opened) {
            solver_->push_checkpoint();
            opened = true;
        }
        for (const Term* r : reps) {
            if (sort_of(r) != sort) {
                continue;
            }
            const Term* v = get_value(r);
            if (v == r) {
                continue;
            }
            const Term* e = make_interface_equality(term_manager_, r, v);
            equalities.push_back(e);
            assert_equality(solver_, e);
        }
        if (!solver_->check()) {
            solver_->backtrack(1);
            return false;
        }
    }
    // Success is a trial as well: the merges are undone and the equalities kept for
    // begin_build_model.
    if (opened) {
        solver_->backtrack(1);
    }
    model_eqs_ = equalities;
    model_fixed_ = true;
    return true;
}

// Picks one of two clause forms per violated sort: a split of each class over the values when
// there are fewer than instantiation_bound_ of them, else one clause over pairs of classes. With
// the bound at 256, 7-bit vectors (128 values) are split and 8-bit ones (256) are not. The result
// tells whether this call added a clause, not whether the queue holds one.
bool CardinalityChecker::do_check_generate_lemmas(const std::vector<const Term*>& reps,
                                                  const OccMap& occurrences) {
    TermManager& tm = *term_manager_;
    bool result = false;
    for (const auto& [sort, count] : occurrences) {
        log(2) << "MAXCARD[" << sort << "] = " << count << endlog;
        QNumber card;
        if (violated(sort, count, card)) {
            log(2) << "   Spells trouble" << endlog;
            std::vector<const Term*> numbers;
            if (card < QNumber(static_cast<long>(instantiation_bound_))) {
                log(2) << "Special case" << endlog;
                create_numbers(sort, std::stoull(card.to_str()), numbers);
            }
            if (!numbers.empty()) {
                // Forced instantiation: every class takes one of the values.
                for (const Term* r : reps) {
                    // A value needs no split, and instantiated_ lasts across checks, so a term is
                    // split once.
                    if (sort_of(r) != sort || is_value(r) ||
                        instantiated_.find(r) != instantiated_.end()) {
                        continue;
                    }
                    instantiated_.insert(r);
                    log(2) << "forcing instantiation of " << r->to_shallow_str() << endlog;
                    std::vector<TheoryLit> clause;
                    bool trivial = false;
                    for (const Term* k : numbers) {
                        // For a two-bit r the clause reads r = 0 or r = 1 or r = 2 or r = 3. An
                        // equality that folds to true makes the clause useless; one that folds to
                        // false adds nothing to it.
                        const Term* e = tm.make_equal(r, k);
                        if (e == tm.make_true()) {
                            trivial = true;
                            break;
                        }
                        if (e != tm.make_false()) {
                            clause.push_back(TheoryLit(e));
                        }
                    }
                    if (!trivial && !clause.empty()) {
                        lemmas_.push_back(std::move(clause));
                        result = true;
                    }
                }
            } else {
                // Pigeonhole: two of the classes are equal. Also for a
                // finite sort without values to instantiate with, whose
                // clause would otherwise be empty.
                std::vector<const Term*> members;
                for (const Term* r : reps) {
                    if (sort_of(r) == sort) {
                        members.push_back(r);
                    }
                }
                std::vector<TheoryLit> clause;
                bool trivial = false;
                Logger& line = log(2) << "   Clause [ ";
                // Takes each pair once, i before j: 5 members give 10 equalities, fewer when some
                // fold to false. The break leaves just the inner loop; the test of trivial in the
                // outer one ends the search.
                for (std::size_t i = 0; i + 1 < members.size() && !trivial; ++i) {
                    for (std::size_t j = i + 1; j < members.size(); ++j) {
                        const Term* e = tm.make_equal(members[i], members[j]);
                        if (e == tm.make_true()) {
                            trivial = true;
                            break;
                        }
                        if (e != tm.make_false()) {
                            line << e->get_id() << " ";
                            clause.push_back(TheoryLit(e));
                        }
                    }
                }
                line << "] " << clause.size() << endlog;
                if (!trivial && !clause.empty()) {
                    lemmas_.push_back(std::move(clause));
                    result = true;
                }
            }
        }
        log(2) << "Added " << lemmas_.size() << " clauses" << endlog;
    }
    return result;
}

// Appends to out. For bit-vectors n = 4 gives 0 to 3, while the rounding modes come as a fixed set
// whatever n is. Another sort leaves out unchanged, which sends do_check_generate_lemmas to the
// clause over pairs.
void CardinalityChecker::create_numbers(const DataType* sort, std::uint64_t n,
                                        std::vector<const Term*>& out) {
    TermManager& tm = *term_manager_;
    out.reserve(out.size() + n);
    unsigned long width = 0;
    if (tm.is_bv_type(sort, &width)) {
        for (std::uint64_t i = 0; i < n; ++i) {
            out.push_back(tm.make_bv_number(QNumber(static_cast<long>(i)), width));
        }
    } else if (tm.is_fprounding_type(sort)) {
        out.push_back(tm.make_fprounding_even());
        out.push_back(tm.make_fprounding_zero());
        out.push_back(tm.make_fprounding_plus_inf());
        out.push_back(tm.make_fprounding_minus_inf());
    }
}

void CardinalityChecker::begin_build_model() {
    if (!model_fixed_) {
        return;
    }
    // A solver that searched again since the check (a final check after the
    // Boolean model was found) may give other values: the repair is made
    // again from the values the model is built from, when they allow one.
    if (!model_eqs_.empty()) {
        std::vector<const Term*> reps;
        OccMap occurrences;
        count_classes(reps, occurrences);
        std::vector<const Term*> earlier = model_eqs_;
        // A retry that succeeds replaces model_eqs_. One that fails has set model_fixed_ to false;
        // the flag is set again so that end_build_model still pops the checkpoint opened below.
        if (!do_check_fix_euf_model(reps, occurrences)) {
            model_eqs_.swap(earlier);
            model_fixed_ = true;
        }
    }
    solver_->push_checkpoint();
    QuietEgraph quiet(solver_);
    for (const Term* e : model_eqs_) {
        assert_equality(solver_, e);
    }
    model_eqs_.clear();
}

void CardinalityChecker::end_build_model() {
    QuietEgraph quiet(solver_, false);
    if (model_fixed_) {
        // Pops the checkpoint of begin_build_model, which opens one under the same flag; hence the
        // flag is cleared only afterwards.
        solver_->backtrack(1);
    }
    model_fixed_ = false;
    model_eqs_.clear();
}

// Ask has_lemmas first, as an empty queue throws. What out held before is dropped.
TheorySolver::LemmaResult CardinalityChecker::get_lemma(std::vector<TheoryLit>& out) {
    if (lemmas_.empty()) {
        throw error("no cardinality lemma is queued");
    }
    out.clear();
    out.swap(lemmas_.front());
    lemmas_.pop_front();
    return TheorySolver::LemmaResult{
        nullptr, TheorySolver::LEMMA_GHOST_TRACKED | TheorySolver::LEMMA_NO_SCAN, nullptr};
}

proof::Proof* CardinalityChecker::get_lemma_proof(void*) {
    return new proof::Proof();
}

// Nothing to undo, as the lemmas carry no handle; instantiated_ keeps its terms, so a retraction
// brings no second split.
void CardinalityChecker::retract_lemma(void*) {}

const Term* CardinalityChecker::get_theory_interpolant(itp::TheoryAtomClassifier*, proof::Proof*) {
    throw error("interpolation not supported for cardinality constraints");
}

} // namespace zent
