// The array front: construction, term classification, atoms, the check with
// the axiom-instantiation engine, lemma delivery, models and statistics.
#include "zentrov/theory/arr/arrsolverinterface.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/eufsolverinterface.h"
#include "zentrov/utils/exception.h"

#include <iostream>
#include <string>

namespace zent {

arr::ArrLemmaProof::~ArrLemmaProof() = default;

// Mode 1 builds the LOD engine and every other mode the axiom engine, so one of the two pointers
// is set and the other stays null. The methods below choose their path by testing these pointers,
// not the mode. Both casts are unchecked, so the equality solver passed in has to be an
// EufSolverInterface.
ArrSolverInterface::ArrSolverInterface(Configuration::Theory::Arr* config,
                                       TermManager* term_manager, TheorySolver* euf)
    : ArrSolverBase(config, 3, 4, 6, 9, 10), TheorySolver(term_manager), mode_(config->mode),
      euf_(euf), lemma_counter_(0) {
    if (mode_ == 1) {
        lod_solver_ = std::make_unique<arr::ArraySolverLOD>(config, term_manager,
                                                            static_cast<EufSolverInterface*>(euf));
        lod_solver_->set_logger(logger_);
    } else {
        axiom_solver_ = std::make_unique<arr::Solver>(
            config, term_manager, static_cast<EufSolverInterface*>(euf)->get_solver());
    }
}

ArrSolverInterface::~ArrSolverInterface() = default;

void ArrSolverInterface::set_logger(Logger* logger) {
    TheorySolver::set_logger(logger);
    if (lod_solver_) {
        lod_solver_->set_logger(logger);
    }
    if (axiom_solver_) {
        axiom_solver_->set_logger(logger);
    }
}

void ArrSolverInterface::set_termination_test(const TerminationTest* test) {
    if (lod_solver_) {
        lod_solver_->set_termination_test(test);
    }
    if (axiom_solver_) {
        axiom_solver_->set_termination_test(test);
    }
}

void ArrSolverInterface::set_model_computer(arr::ModelComputer* computer) {
    // Kept here even when the axiom engine is not given it, because checks_its_model and
    // build_model read it later.
    model_computer_ = computer;
    if (lod_solver_) {
        lod_solver_->set_model_computer(computer);
    }
    if (axiom_solver_ && config_->parent->parent->model_generation) {
        axiom_solver_->set_model_computer(computer);
    }
}

bool ArrSolverInterface::checks_its_model() const {
    // The axiom engine also needs a model computer here: without one and without model generation,
    // build_model builds nothing that could be checked.
    return (lod_solver_ && lod_solver_->has_arrays()) ||
           (axiom_solver_ && model_computer_ && axiom_solver_->has_arrays());
}

bool ArrSolverInterface::checks_reads_in_models() const {
    return lod_solver_ && lod_solver_->has_arrays();
}

// ---- Term classification ----------------------------------------------------------

bool ArrSolverInterface::should_own(const Term* t) const {
    const DataType* args = nullptr;
    // The order of the two tests matters: args is still null unless is_equality has filled it with
    // the sort being compared. An equality between two arrays is owned, one between two array
    // elements of a plain sort is not.
    return term_manager_->is_equality(t->get_symbol(), &args) &&
           term_manager_->is_array_type(args, nullptr, nullptr);
}

// The tests run from special to general and the first that matches decides. An equality is judged
// by the sort it compares, not by its own Boolean sort. Array reads are answered before the last
// test, which would call a read alien whenever its element sort is not an array.
bool ArrSolverInterface::is_alien(const Term* t) {
    const TermManager& tm = *term_manager_;
    const Symbol* s = t->get_symbol();
    const DataType* args = nullptr;
    if (tm.is_equality(s, &args)) {
        return !tm.is_array_type(args, nullptr, nullptr);
    }
    if (tm.is_term_ite(s, nullptr) || tm.is_constant(s)) {
        // This return must come before the last test: a constant of an infinite sort that is not
        // an array is not alien here, but would be there.
        return tm.is_finite_domain_type(s->get_output_type(), nullptr);
    }
    const SymbolTag::tag tag = tm.get_tag(s);
    if (tag == SymbolTag::ARRAY_READ || tag == SymbolTag::ARRAY_WRITE ||
        tag == SymbolTag::ARRAY_CONST) {
        return false;
    }
    return !tm.is_array_type(s->get_type(), nullptr, nullptr);
}

// ---- Atoms ---------------------------------------------------------------------------

std::pair<bool, bool> ArrSolverInterface::tell_atom(const Term* atom) {
    if (lod_solver_) {
        return lod_solver_->tell_atom(atom);
    }
    // The two answers are independent: owned follows from the atom's shape alone, handled from
    // whether the atom is a write-lemma atom or the engine agreed to hold it. An owned atom can
    // thus be unhandled, and it then stays out of told_atoms_, so has_atom denies it.
    const bool owned = should_own(atom);
    bool handled = false;
    if (write_lemma_atoms_.find(atom) != write_lemma_atoms_.end()) {
        told_atoms_.insert(atom);
        handled = true;
    } else if (axiom_solver_->hold_atom(atom)) {
        told_atoms_.insert(atom);
        handled = true;
    }
    log(level1_, "ARR") << "tell_atom: " << outshallowterm{term_manager_, atom} << ": "
                        << (owned ? "owned" : "pass") << (handled ? "/handled" : "") << endlog;
    return {owned, handled};
}

void ArrSolverInterface::retract_atom(const Term* atom) {
    if (lod_solver_) {
        lod_solver_->retract_atom(atom);
        return;
    }
    // An atom that was not handled left nothing to undo. A second retraction of the same atom also
    // ends here, since the first one erased the entry.
    if (told_atoms_.find(atom) == told_atoms_.end()) {
        return;
    }
    // Mirrors tell_atom, which records write-lemma atoms without asking the engine to hold them.
    // The test has to run before the erasures below, which remove the mark it looks for.
    if (write_lemma_atoms_.find(atom) == write_lemma_atoms_.end()) {
        axiom_solver_->release_atom(atom);
    }
    told_atoms_.erase(atom);
    write_lemma_atoms_.erase(atom);
}

bool ArrSolverInterface::has_atom(const Term* atom) const {
    return told_atoms_.find(atom) != told_atoms_.end();
}

// ---- Checks ----------------------------------------------------------------------------

void ArrSolverInterface::new_decision_level() {
    // Only the LOD engine follows levels and assumed literals. The axiom engine is told of neither
    // and works from the equality solver's classes at each check.
    if (lod_solver_) {
        lod_solver_->new_decision_level();
    }
}

void ArrSolverInterface::cancel_until(int level) {
    if (lod_solver_) {
        lod_solver_->cancel_until(level);
    }
}

void ArrSolverInterface::push_backtrack_point() {
    if (lod_solver_) {
        lod_solver_->push_backtrack_point();
    }
}

void ArrSolverInterface::pop_backtrack_point() {
    if (lod_solver_) {
        lod_solver_->pop_backtrack_point();
    } else {
        // Lemmas queued but not yet fetched are dropped with the scope, while cancel_until leaves
        // them in the queue.
        drop_pending_lemmas();
    }
}

bool ArrSolverInterface::assume(TheoryLit lit) {
    if (lod_solver_) {
        lod_solver_->assume(lit);
    }
    // No literal is refused at this point; an inconsistency shows up only in do_check.
    return true;
}

bool ArrSolverInterface::do_check(bool approximate) {
    return lod_solver_ ? lod_solver_->check(approximate) : do_check_normal(approximate);
}

void ArrSolverInterface::get_conflict(std::vector<TheoryLit>& out) {
    if (lod_solver_) {
        lod_solver_->get_conflict(out);
    }
}

bool ArrSolverInterface::has_lemmas() {
    return lod_solver_ ? lod_solver_->has_lemmas() : !pending_lemmas_.empty();
}

// Returns false only when the engine's own check fails. New lemmas still give true, and the caller
// learns of them through has_lemmas. The four main kinds are tried first, then chain lemmas, then
// probe lemmas; the last two run only in a full check for which nothing has been made yet.
bool ArrSolverInterface::do_check_normal(bool approximate) {
    if (approximate && !config_->check_on_approx) {
        log(level2_, "ARR") << "check(" << 1 << "): true" << endlog;
        return true;
    }
    // The equality solver may stand where it explained an implied literal;
    // a query brings it back to the whole assignment before the generators
    // read its classes.
    euf_->equal_in_model(term_manager_->make_true(), term_manager_->make_true());
    if (!axiom_solver_->check()) {
        log(level2_, "ARR") << "check(" << approximate << "): false" << endlog;
        return false;
    }
    std::vector<arr::Solver::WriteLemma> writes;
    std::vector<arr::Solver::ConstLemma> consts;
    std::vector<arr::Solver::RoWLemma> rows;
    std::vector<arr::Solver::ExtLemma> exts;
    const bool lazy = config_->lazy_lemmas;
    // 17 is 1 plus 16, so both settings share the lowest bit and the non-permanent one adds bit
    // 16.
    const int flags = config_->permanent_lemma_inst ? 1 : 17;
    arr::Solver::ArrayStats* stats = axiom_solver_->get_stats();
    // The kinds in their order: whether the kind is asked, its generator and
    // its clause builder.
    const bool asked[4] = {config_->enable_wr_lemmas, true, config_->enable_row_lemmas,
                           !approximate && config_->enable_ext_lemmas};
    // The kind number is an index shared with asked and create: 0 write, 1 const, 2 row, 3 ext. A
    // change to the order has to be made in all three. Each generator fills its own vector, which
    // create later reads.
    auto generate = [&](int kind) {
        switch (kind) {
        case 0:
            return axiom_solver_->generate_write_lemmas(writes);
        case 1:
            return axiom_solver_->generate_const_lemmas(consts);
        case 2:
            return axiom_solver_->generate_row_lemmas(rows);
        default:
            return axiom_solver_->generate_ext_lemmas(
                exts, [this](const arr::Solver::ExtLemma& l) { return ext_lemma_ignored(l); },
                [this](const Term* atom) { return loose_disequality(atom); });
        }
    };
    auto create = [&](int kind) {
        switch (kind) {
        case 0:
            return create_write_lemmas(writes, flags, stats);
        case 1:
            return create_const_lemmas(consts, flags, stats);
        case 2:
            return create_row_lemmas(rows, flags, stats);
        default:
            return create_ext_lemmas(exts, flags, stats);
        }
    };
    bool made = false;
    int next = 0;
    // A lazy round whose records all came out trivial or filtered goes on
    // with the kinds after it, so that a check never ends without lemmas
    // while some kind still has instances.
    while (next < 4 && !made) {
        bool generated = false;
        int kind = next;
        // An eager round runs every asked generator and leaves kind at 4. A lazy one stops at the
        // first kind that yields records: if only rows do, kind is 2, the builders run for 0 to 2,
        // and next becomes 3, so ext is tried if no clause came out.
        for (; kind < 4; ++kind) {
            if (asked[kind] && generate(kind)) {
                generated = true;
                if (lazy) {
                    break;
                }
            }
        }
        if (generated) {
            log(level2_, "ARR") << "gen(" << writes.size() << "/" << rows.size() << "/"
                                << exts.size() << "/" << consts.size() << ")" << endlog;
        }
        // The bound k < 4 is needed because kind is 4 when the scan ran to its end. Builders of
        // kinds that found nothing just see empty vectors.
        for (int k = next; k < 4 && k <= kind; ++k) {
            // The call stands before the || on purpose: with made first, one success would skip
            // the remaining builders, and their records would be lost in the clearing below.
            made = create(k) || made;
        }
        next = kind + 1;
        // Emptied so that records which gave no clause are not built again in a later round.
        writes.clear();
        consts.clear();
        rows.clear();
        exts.clear();
    }
    if (!approximate && !made && axiom_solver_->generate_chain_lemmas(consts)) {
        log(level2_, "ARR") << "gen(0/0/0/" << consts.size() << ")" << endlog;
        // Chain lemmas come as const records, so the vector emptied by the rounds above and the
        // same builder serve them.
        made = create_const_lemmas(consts, flags, stats);
        consts.clear();
    }
    // A pair of arrays over different constant bases that the writes may
    // make equal is not decided here: no answer rests on it.
    if (!approximate && !made && axiom_solver_->generate_probe_lemmas(rows)) {
        made = create_row_lemmas(rows, flags, stats);
        rows.clear();
    }
    // Reached without lemmas in a full check, where returning true would let the assignment stand.
    // If a lemma was made, the search goes on and the pair can be looked at again in a later
    // check.
    if (!approximate && !made && axiom_solver_->has_undecided_pair()) {
        throw Exception("arrays over different constant bases with a small index sort: "
                        "undecided");
    }
    if (made) {
        axiom_solver_->log_lemma_structures();
        log(level1_, "ARR") << "lem(" << stats->wr_added << "/" << stats->row_added << "/"
                            << stats->ext_added << "/" << stats->const_added << ")" << endlog;
    }
    log(level1_, "ARR") << "check(" << approximate << "): true" << endlog;
    return true;
}

// ---- Lemma delivery ----------------------------------------------------------------------

TheorySolver::LemmaResult ArrSolverInterface::get_lemma(std::vector<TheoryLit>& out) {
    if (lod_solver_) {
        return lod_solver_->get_lemma(out);
    }
    // Needs a non-empty queue, so has_lemmas must have answered true. Lemmas leave in reverse
    // order of their queueing.
    std::pair<Clause, ArrayLemmaInfo>& last = pending_lemmas_.back();
    // Copied, not referenced, since the entry is destroyed by the pop below while the info is
    // still used for the result. The copy stored under its id outlives the queue entry.
    const ArrayLemmaInfo info = last.second;
    lemma_infos_[info.id] = info;
    out.swap(last.first);
    pending_lemmas_.pop_back();
    LemmaResult result;
    // The handle is a number carried in a pointer's clothing; it must be cast back, never
    // dereferenced.
    result.handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(info.handle));
    result.flags = arr::lemma_flags(*config_, static_cast<int>(info.flags));
    result.term = info.first;
    return result;
}

proof::Proof* ArrSolverInterface::get_lemma_proof(void*) {
    // Every array lemma gets the same kind of proof object, whatever its handle. It is allocated
    // here and no pointer to it is kept.
    return new arr::ArrLemmaProof();
}

// ---- Models ---------------------------------------------------------------------------------

void ArrSolverInterface::build_model() {
    // A model marked unreconciled is still built when models are asked for, but without the check.
    // Without model generation the check is the sole purpose, so the axiom engine then builds
    // nothing.
    const bool checked = !unreconciled_;
    if (lod_solver_) {
        lod_solver_->build_model(checked);
    }
    if (axiom_solver_ && config_->parent->parent->model_generation) {
        axiom_solver_->build_model(checked);
    } else if (axiom_solver_ && model_computer_ && checked) {
        // Without model generation the engine searches without the model
        // computer, which would change its extensionality pass, and gets it
        // only to check its model against the axioms.
        axiom_solver_->set_model_computer(model_computer_);
        try {
            axiom_solver_->build_model();
        } catch (...) {
            // The loan has to end on a failed check too, or the engine would keep the computer
            // during later searches.
            axiom_solver_->set_model_computer(nullptr);
            throw;
        }
        axiom_solver_->set_model_computer(nullptr);
    }
}

const Term* ArrSolverInterface::get_model_value(const Term* t) {
    if (lod_solver_) {
        return lod_solver_->get_model_value(t);
    }
    // Without model generation the model is built for its check alone.
    return axiom_solver_ && config_->parent->parent->model_generation
               ? axiom_solver_->get_model_value(t)
               : nullptr;
}

bool ArrSolverInterface::equal_in_model(const Term* a, const Term* b) {
    return axiom_solver_ && axiom_solver_->equal_in_model(a, b);
}

// ---- Statistics -------------------------------------------------------------------------------

TheorySolver::Stats ArrSolverInterface::get_stats() const {
    if (lod_solver_) {
        return lod_solver_->get_stats();
    }
    Stats stats;
    const arr::Solver::ArrayStats& s = *axiom_solver_->get_stats();
    // Values are turned into decimal text, and the order of the calls is the order of the list.
    auto add = [&stats](const char* name, std::uint64_t value) {
        stats.emplace_back(name, std::to_string(value));
    };
    add("write lemmas added", s.wr_added);
    add("row lemmas added", s.row_added);
    add("ext lemmas added", s.ext_added);
    add("const lemmas added", s.const_added);
    add("write lemmas removed", s.wr_removed);
    add("row lemmas removed", s.row_removed);
    add("ext lemmas removed", s.ext_removed);
    add("const lemmas removed", s.const_removed);
    // Each optional pair appears only with its setting on, so the length of the list varies and
    // entries should be found by name, not by position.
    if (config_->enable_witness) {
        add("wit execs", s.wit_execs);
        add("wit impact", s.wit_impact);
    }
    if (config_->enable_nonlinear) {
        add("nonlinear execs", s.nonlinear_execs);
        add("nonlinear impact", s.nonlinear_impact);
    }
    if (config_->enable_ext_arg) {
        add("ext_arg execs", s.ext_arg_execs);
        add("ext_arg impact", s.ext_arg_impact);
    }
    if (config_->enable_foreign) {
        add("foreign execs", s.foreign_execs);
        add("foreign impact", s.foreign_impact);
    }
    add("row type 1 added", s.row_type1_added);
    add("row type 2 added", s.row_type2_added);
    // Asking for statistics has a side effect when a debug file is named: the engine's structures
    // are written out on each call, with a notice on the error stream.
    if (!config_->debug_filename.empty()) {
        std::cerr << "Write array data structures to file: " << config_->debug_filename << "."
                  << std::endl;
        axiom_solver_->show_structures(config_->debug_filename);
    }
    return stats;
}

} // namespace zent
