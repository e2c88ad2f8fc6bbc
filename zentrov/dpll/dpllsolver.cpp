// Construction, destruction, logging, statistics and the watch lists.
#include "zentrov/dpll/dpllsolver.h"

#include "zentrov/dpll/dpllpreprocessor.h"
#include "zentrov/dpll/ghostfilter.h"
#include "zentrov/proof/proof.h"
#include "zentrov/terms/termmanager.h"

namespace zent {

using dpll::Clause;
using dpll::Lit;
using dpll::lit_neg;
using dpll::lit_var;

// Builds and tears down the engine, hands out its log lines and keeps the watch lists that tie
// clauses to literals. A clause takes its id from new_clause, enters the lists through
// attach_clause and leaves them through detach_clause, which releases no reference. Both work on
// the literals in positions 0 and 1, so these must be the same two at detaching as the lists hold.
// The literal totals follow the same pair of calls.
bool DpllSolver::VarFilter::operator()(int v) const {
    return solver->assigns_[v].is_undef() && solver->decision_[v] != 0;
}

DpllSolver::DpllSolver(Configuration::Dpll* config, TermManager* tm)
    : config_(config), reduce_base_(20000), reduce_inc_(500), reduce_round_(1),
      reduce_fraction_(0.5), max_learnts_(0), max_learnts_growth_(1.1),
      restart_strategy_(config->restart_strategy), restart_limit_(0), luby_index_(0), luby_unit_(0),
      agility_(0), lbd_queue_{ReallocVector<unsigned>(), 0, 0, 0, 0, 0}, stats_(),
      clauses_literals_(0), learnts_literals_(0), max_literals_(0), tot_literals_(0),
      learnt_tlemmas_(0), solve_conflicts_(0), solve_propagations_(0), solve_decisions_(0),
      unsat_level_(-1), cla_inc_(1.0), var_inc_(1.0), qhead_(0), simp_db_assigns_(-1),
      simp_db_props_(0), order_heap_(VarOrderLt{&activity_}),
      rng_state_(static_cast<std::uint32_t>(config->parent->random_seed)),
      simplify_originals_(false), next_clause_id_(0), proof_logging_(false), learnt_proof_(nullptr),
      unsat_proof_(nullptr), unsat_proof_simplified_(false),
      theory_manager_(nullptr), theory_head_stack_{0}, theory_head_(0), term_manager_(tm),
      logger_(nullptr), owns_logger_(false), termination_test_(nullptr), solved_since_push_(false),
      lazy_reason_(nullptr), allsat_mode_(false), allsat_count_(0), allsat_hook_(nullptr),
      ghost_filter_(nullptr), preprocessor_(nullptr), preprocessed_(false), limited_(false),
      restart_requested_(false), conflict_budget_(0), decision_budget_(0), propagation_budget_(0),
      removed_clauses_(nullptr) {
    // Checked before anything is allocated, so this throw has nothing to free.
    if (config->preprocessor.mode != 0 && config->parent->proof_generation) {
        throw Exception("proof generation is not compatible with SAT-level preprocessing");
    }
    logger_ = new Logger();
    owns_logger_ = true;
    log_section_ = "DPLL";
    // A constructor that throws gets no destructor call, so the handler frees what was built so
    // far. Both pointers start as null, which makes deleting one not yet reached harmless.
    try {
        if (config->ghost_filtering || config->allsat_minimize_model || config->minimize_model) {
            ghost_filter_ = new dpll::GhostFilter(this);
        }
        if (config->preprocessor.mode != 0) {
            preprocessor_ = new DpllPreprocessor(&config->preprocessor, *this);
        } else {
            simplify_originals_ = config->remove_satisfied;
        }
        // Comes after the preprocessor is made, because has_preprocessor() is passed on to the
        // clause's construction.
        lazy_reason_ = dpll::Clause_new(has_preprocessor(), -1, nullptr, 0, false, false);
    } catch (...) {
        delete preprocessor_;
        delete ghost_filter_;
        delete logger_;
        throw;
    }
    set_proof_logging(config->parent->proof_generation);
}

// Each clause list, the last refutation and each entry of proofs_ give up one reference here. A
// logger given through set_logger is left alone.
DpllSolver::~DpllSolver() {
    delete preprocessor_;
    for (Clause* c : stored_tlemmas_) {
        c->release();
    }
    for (Clause* c : learnts_) {
        c->release();
    }
    for (Clause* c : clauses_) {
        c->release();
    }
    for (Clause* c : proof_only_clauses_) {
        c->release();
    }
    if (unsat_proof_) {
        unsat_proof_->unref();
    }
    for (auto& entry : proofs_) {
        entry.second->unref();
    }
    lazy_reason_->release();
    delete ghost_filter_;
    if (owns_logger_) {
        delete logger_;
    }
    watches_.do_clear(true);
    lbd_queue_.buffer.do_clear(true);
}

// From here on the caller must keep the logger alive for as long as the engine logs.
void DpllSolver::set_logger(Logger* logger, const std::string& section, const std::string& prefix) {
    if (owns_logger_) {
        delete logger_;
    }
    logger_ = logger;
    owns_logger_ = false;
    log_section_ = section;
    log_prefix_ = prefix;
}

Logger& DpllSolver::log(int level, bool with_prefix) {
    Logger& l = (*logger_)(log_section_.c_str());
    l << loglevel(level);
    if (with_prefix && !log_prefix_.empty()) {
        l << log_prefix_;
    }
    return l;
}

DpllSolver::Stats DpllSolver::get_stats() const {
    return stats_;
}

Clause* DpllSolver::new_clause(const std::vector<Lit>& lits, bool learnt, bool theory_lemma) {
    return dpll::Clause_new(has_preprocessor(), next_clause_id_++, lits, learnt, theory_lemma);
}

// Tells whether c is the reason of an assignment. The reason entry counts only while its literal
// is true, except under proof logging, where the entry alone is enough. A binary clause may have
// implied either literal: for (a b) as the reason of a true b, the first test misses and the
// second one locks it.
bool DpllSolver::locked(const Clause* c) const {
    const Clause& cl = *c;
    // An empty clause, such as lazy_reason_, has no cl[0] to read.
    if (cl.size() == 0) {
        return false;
    }
    if (reason_[lit_var(cl[0])] == c) {
        return proof_logging_ || value(cl[0]) == l_True;
    }
    if (cl.size() == 2 && reason_[lit_var(cl[1])] == c) {
        return proof_logging_ || value(cl[1]) == l_True;
    }
    return false;
}

// Needs at least two literals. Each watcher sits under the negation of its literal, the list to
// visit once that literal is false, and carries the other watched literal as blocker.
void DpllSolver::attach_clause(Clause* c) {
    Clause& cl = *c;
    watches_[lit_neg(cl[0])].push_back(Watch(cl[1], c));
    watches_[lit_neg(cl[1])].push_back(Watch(cl[0], c));
    if (cl.learnt()) {
        learnts_literals_ += cl.size();
    } else {
        clauses_literals_ += cl.size();
    }
}

namespace {

// Removes the first watcher of c, keeping the order of the others.
void remove_watch(ReallocVector<DpllSolver::Watch>& ws, const Clause* c) {
    // The list must contain c, as the scan stops only there. From [a, c, b], i becomes 1, b moves
    // into slot 1 and the pop leaves [a, b].
    std::uint64_t i = 0;
    while (ws[i].clause() != c) {
        ++i;
    }
    for (; i + 1 < ws.size(); ++i) {
        ws[i] = ws[i + 1];
    }
    ws.pop_back();
}

} // namespace

void DpllSolver::detach_clause(Clause* c) {
    // Hints are keyed by address, so one left behind could be taken for that of a later clause at
    // the same address.
    if (!scan_hints_.empty()) {
        scan_hints_.erase(c);
    }
    Clause& cl = *c;
    remove_watch(watches_[lit_neg(cl[0])], c);
    remove_watch(watches_[lit_neg(cl[1])], c);
    if (cl.learnt()) {
        learnts_literals_ -= cl.size();
        if (cl.theory_lemma()) {
            --learnt_tlemmas_;
        }
    } else {
        clauses_literals_ -= cl.size();
    }
}

// Leaves out variables already queued, and takes in assigned ones too, as only the decision flag
// is tested.
void DpllSolver::insert_var_order(int v) {
    if (!order_heap_.in_heap(v) && decision_[v] != 0) {
        order_heap_.insert(v);
    }
}

} // namespace zent
