// The array front's lemma clauses: the four clause builders, lemma ids and
// the retraction of lemmas.
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/arr/arrsolverinterface.h"

#include <ostream>
#include <string>

namespace zent {

// Engine records become clauses here, and withdrawn clauses release their records. Each builder
// opens a lemma with begin_lemma, which puts an empty clause and its info at the back of
// pending_lemmas_, then fills the clause in place and either closes it with end_lemma or pops it
// as trivially true. Retraction finds the info by id in lemma_infos_, while a pop walks the
// pending list; both pass through forget_lemma, which removes the record from the engine's sets.
// The engine must exist for all of this except where the other engine takes over the retraction.
std::ostream& operator<<(std::ostream& out, const ArrSolverInterface::ArrayLemmaInfo& info) {
    switch (info.kind) {
    case ArrSolverInterface::ArrayLemmaInfo::WRITE:
        return out << "WRITE LEMMA";
    case ArrSolverInterface::ArrayLemmaInfo::READ_OVER_WRITE:
        return out << "READ-OVER-WRITE LEMMA";
    case ArrSolverInterface::ArrayLemmaInfo::EXTENSIONALITY:
        return out << "EXTENSIONALITY LEMMA";
    case ArrSolverInterface::ArrayLemmaInfo::CONST_ARRAY:
        return out << "CONST-ARRAY LEMMA";
    default:
        return out << "UNKNOWN LEMMA";
    }
}

// Looks at the term's symbol alone, not at what the search has assigned: it holds only when an
// equality has been simplified to the constant itself.
bool ArrSolverInterface::is_true(const Term* t) const {
    return t->get_symbol() == term_manager_->get_true_symbol();
}

bool ArrSolverInterface::is_false(const Term* t) const {
    return t->get_symbol() == term_manager_->get_false_symbol();
}

// Write and constant-array lemmas take one id, read-over-write and
// extensionality lemmas the next but one.
template <class Record>
ArrSolverInterface::Clause& ArrSolverInterface::begin_lemma(const Record& record, int flags,
                                                            bool paired_id) {
    // With the counter at 5, a paired lemma gets id 6 and leaves 7, an unpaired one gets id 5 and
    // leaves 6. A lemma popped later does not give its id back.
    const std::uint64_t id = paired_id ? lemma_counter_ + 1 : lemma_counter_;
    lemma_counter_ += paired_id ? 2 : 1;
    pending_lemmas_.emplace_back(Clause(), ArrayLemmaInfo(record, id, flags));
    // The reference points into the vector, so the caller must finish or pop this clause before it
    // begins another lemma.
    return pending_lemmas_.back().first;
}

void ArrSolverInterface::end_lemma(std::uint64_t& added) {
    const std::pair<Clause, ArrayLemmaInfo>& lemma = pending_lemmas_.back();
    log(level2_, "ARR") << "ADDING " << lemma.second << outtlitlist{term_manager_, &lemma.first}
                        << endlog;
    ++added;
}

bool ArrSolverInterface::create_write_lemmas(const std::vector<arr::Solver::WriteLemma>& lemmas,
                                             int flags, arr::Solver::ArrayStats* stats) {
    TermManager& tm = *term_manager_;
    for (const arr::Solver::WriteLemma& l : lemmas) {
        Clause& clause = begin_lemma(l, flags, false);
        // Child 2 is the written value: for w = write(a, i, v) the unit clause says w[i] = v. No
        // record is skipped here, so a non-empty input is enough for the answer.
        const Term* q = tm.make_equal(tm.make_array_read(l.write, l.index), l.write->get_child(2));
        clause.push_back(TheoryLit(q));
        // An atom the engine already holds stays its own, so that its
        // retraction lets the engine go of its terms. Without auto_wr_lemma
        // the engine is told the atom too: its read is the only record of
        // the write's element for the other writes of the class.
        if (config_->auto_wr_lemma && told_atoms_.find(q) == told_atoms_.end()) {
            write_lemma_atoms_.insert(q);
        }
        end_lemma(stats->wr_added);
    }
    return !lemmas.empty();
}

bool ArrSolverInterface::create_row_lemmas(const std::vector<arr::Solver::RoWLemma>& lemmas,
                                           int flags, arr::Solver::ArrayStats* stats) {
    TermManager& tm = *term_manager_;
    bool made = false;
    for (const arr::Solver::RoWLemma& l : lemmas) {
        Clause& clause = begin_lemma(l, flags, true);
        const Term* a = l.write->get_child(0);
        const Term* l1 = tm.make_equal(l.write->get_child(1), l.index);
        // For w = write(a, i, v) and a read index j the clause is i = j or a[j] = w[j].
        const Term* l2 =
            tm.make_equal(tm.make_array_read(a, l.index), tm.make_array_read(l.write, l.index));
        // Either literal being the constant true satisfies the clause. The record stays in the
        // engine's set, which keeps it from being generated again. When i and j are known to
        // differ, the lemma is kept and carries the second equality alone.
        if (!is_false(l1) && (is_true(l1) || is_true(l2))) {
            pending_lemmas_.pop_back();
            continue;
        }
        if (!is_false(l1)) {
            clause.push_back(TheoryLit(l1));
        }
        clause.push_back(TheoryLit(l2));
        end_lemma(stats->row_added);
        made = true;
    }
    return made;
}

bool ArrSolverInterface::ext_lemma_ignored(const arr::Solver::ExtLemma& l) const {
    // A record without disequalities must pass: the engine leaves the list empty for function
    // arguments and for pairs not known to differ, and the loop below would otherwise accept the
    // empty list as all positive.
    if (!config_->enable_ext_polarity || !polarity_checker_ || l.diseqs.empty()) {
        return false;
    }
    for (const Term* d : l.diseqs) {
        if ((*polarity_checker_)(d) != POL_POSITIVE) {
            return false;
        }
    }
    return true;
}

bool ArrSolverInterface::loose_disequality(const Term* atom) const {
    // Without a polarity checker every disequality counts as binding.
    return polarity_checker_ && (*polarity_checker_)(atom) == POL_POSITIVE;
}

bool ArrSolverInterface::create_ext_lemmas(const std::vector<arr::Solver::ExtLemma>& lemmas,
                                           int flags, arr::Solver::ArrayStats* stats) {
    TermManager& tm = *term_manager_;
    bool made = false;
    for (const arr::Solver::ExtLemma& l : lemmas) {
        if (ext_lemma_ignored(l)) {
            log(level2_, "ARR") << "IGNORING Ext LEMMA for: "
                                << "(" << outshallowterm{term_manager_, l.first} << " = "
                                << outshallowterm{term_manager_, l.second}
                                << ") BECAUSE ALL NEQS OCCUR ONLY POSITIVELY" << endlog;
            // Unlike a lemma found trivially true, an ignored record leaves the engine's set, so a
            // later check can offer the pair again. No id has been used yet.
            axiom_solver_->remove_ext_lemma(l);
            continue;
        }
        // Read before begin_lemma advances the counter, so each lemma gets its own index name: at
        // 8 the name ends in 8, the lemma has id 9 and the counter moves to 10.
        const std::uint64_t before = lemma_counter_;
        Clause& clause = begin_lemma(l, flags, true);
        const DataType* index_type = l.first->get_symbol()->get_output_type()->get_component(1);
        const std::string name = "._fresh_read_idx_" + std::to_string(before);
        const Term* k = tm.make_constant(tm.make_symbol(name, index_type));
        const Term* l1 = tm.make_equal(l.first, l.second);
        // The clause is first = second or first[k] != second[k]: arrays that differ must do so at
        // the fresh index k.
        const Term* l2 =
            tm.make_equal(tm.make_array_read(l.first, k), tm.make_array_read(l.second, k));
        // The reads enter the clause negated, so a false equality between them already satisfies
        // it.
        if (is_false(l2)) {
            pending_lemmas_.pop_back();
            continue;
        }
        if (!is_false(l1)) {
            clause.push_back(TheoryLit(l1));
        }
        if (!is_true(l2)) {
            clause.push_back(TheoryLit(l2, true));
        }
        end_lemma(stats->ext_added);
        made = true;
    }
    return made;
}

bool ArrSolverInterface::create_const_lemmas(const std::vector<arr::Solver::ConstLemma>& lemmas,
                                             int flags, arr::Solver::ArrayStats* stats) {
    TermManager& tm = *term_manager_;
    bool made = false;
    for (const arr::Solver::ConstLemma& l : lemmas) {
        Clause& clause = begin_lemma(l, flags, false);
        // The clause says that equal arrays have equal values: for x with a read x[i] and a
        // constant array c over v, x != c or x[i] = v. The values may be arrays too, as in the
        // records that rebase a write chain.
        const Term* l1 = make_interface_equality(term_manager_, l.first, l.second);
        const Term* l2 = tm.make_equal(l.first_value, l.second_value);
        // A true consequent makes the implication hold by itself. Below, a literal that is
        // constantly false is left out of the clause.
        if (is_true(l2)) {
            pending_lemmas_.pop_back();
            continue;
        }
        if (!is_true(l1)) {
            clause.push_back(TheoryLit(l1, true));
        }
        if (!is_false(l2)) {
            clause.push_back(TheoryLit(l2));
        }
        end_lemma(stats->const_added);
        made = true;
    }
    return made;
}

// ---- Retraction --------------------------------------------------------------------------

void ArrSolverInterface::retract_lemma(void* handle) {
    // With this engine axiom_solver_ is null, so the call must end here.
    if (lod_solver_) {
        lod_solver_->retract_lemma(handle);
        return;
    }
    const std::uint64_t id = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
    auto found = lemma_infos_.find(id);
    // An id that is not in the map, such as one already retracted, is passed over.
    if (found != lemma_infos_.end()) {
        log(level2_, "ARR") << "retract_lemma[" << id << "]: " << found->second << endlog;
        // The info is a reference into the map entry, so it has to be used before the entry is
        // erased.
        forget_lemma(found->second);
        lemma_infos_.erase(id);
    }
    axiom_solver_->log_lemma_structures();
}

// The engine may make the lemma's record again.
void ArrSolverInterface::forget_lemma(const ArrayLemmaInfo& info) {
    arr::Solver::ArrayStats& stats = *axiom_solver_->get_stats();
    // The engine's sets know extensionality and constant-array pairs
    // with the smaller id first.
    const bool ordered = info.first->get_id() < info.second->get_id();
    const Term* low = ordered ? info.first : info.second;
    const Term* high = ordered ? info.second : info.first;
    switch (info.kind) {
    case ArrayLemmaInfo::WRITE:
        log(level1_, "ARR") << "rmv(1/0/0/0/0)" << endlog;
        axiom_solver_->remove_write_lemma({info.first, info.second});
        ++stats.wr_removed;
        break;
    case ArrayLemmaInfo::READ_OVER_WRITE:
        log(level1_, "ARR") << "rmv(0/1/0/0/0)" << endlog;
        axiom_solver_->remove_row_lemma({info.first, info.second});
        ++stats.row_removed;
        break;
    case ArrayLemmaInfo::EXTENSIONALITY:
        log(level1_, "ARR") << "rmv(0/0/1/0/0)" << endlog;
        // The list of disequalities stays empty, as in the engine's own set, which stores the
        // record before they are collected.
        axiom_solver_->remove_ext_lemma({low, high, {}});
        ++stats.ext_removed;
        break;
    case ArrayLemmaInfo::CONST_ARRAY:
        log(level1_, "ARR") << "rmv(0/0/0/1/0)" << endlog;
        // The values change places together with their arrays. If first has id 9 and second id 4,
        // the record becomes second, first, second_value, first_value.
        axiom_solver_->remove_const_lemma(
            ordered ? arr::Solver::ConstLemma{low, high, info.first_value, info.second_value}
                    : arr::Solver::ConstLemma{low, high, info.second_value, info.first_value});
        ++stats.const_removed;
        break;
    default:
        break;
    }
}

// Lemmas made in a popped scope and not handed out yet may hold terms whose
// defining constraints left with the scope (the cases of an if-then-else,
// say): they are dropped, and made again by a later check that still
// needs them.
void ArrSolverInterface::drop_pending_lemmas() {
    for (const std::pair<Clause, ArrayLemmaInfo>& lemma : pending_lemmas_) {
        forget_lemma(lemma.second);
        if (lemma.second.kind == ArrayLemmaInfo::WRITE) {
            // A write lemma's clause has exactly one literal, its equality. An atom that has also
            // been told keeps its entry in write_lemma_atoms_.
            const Term* atom = lemma.first.front().get_term();
            if (told_atoms_.find(atom) == told_atoms_.end()) {
                write_lemma_atoms_.erase(atom);
            }
        }
    }
    pending_lemmas_.clear();
}

void ArrSolverInterface::retract_lemmas() {
    // Iterates over a copy because retract_lemma erases entries from lemma_infos_.
    const hsh::HashMap<std::uint64_t, ArrayLemmaInfo> infos(lemma_infos_);
    for (const auto& entry : infos) {
        retract_lemma(reinterpret_cast<void*>(static_cast<std::uintptr_t>(entry.first)));
    }
}

} // namespace zent
