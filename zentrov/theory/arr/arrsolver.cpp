// The axiom-instantiation engine: its tables and their upkeep, models and
// dumps.
#include "zentrov/theory/arr/arrsolver.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/arr/arrmodelcomputer.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/textfile.h"

#include <sstream>

namespace zent {
namespace arr {

Solver::Solver(Configuration::Theory::Arr* config, TermManager* mgr, euf::Solver* euf)
    : ArrSolverBase(config, 3, 4, 6, 9, 10), mgr_(mgr), euf_(euf), logger_(new Logger()),
      owns_logger_(true), termination_test_(nullptr), consistent_(true), model_computer_(nullptr),
      next_sort_id_(0) {}

Solver::~Solver() {
    if (owns_logger_) {
        delete logger_;
    }
}

// The new logger stays the caller's property and has to outlive its use here; just the one made by
// the constructor is deleted.
void Solver::set_logger(Logger* logger) {
    if (owns_logger_) {
        delete logger_;
    }
    logger_ = logger;
    owns_logger_ = false;
}

bool Solver::is_array(const Term* t, const DataType** index, const DataType** element) const {
    return mgr_->is_array_type(t->get_symbol()->get_output_type(), index, element);
}

// ---- Atoms ------------------------------------------------------------------------

VisitAnswer Solver::ArrTermVisitor::visit(const Term* t, bool previsit) {
    if (previsit) {
        // An if-then-else term is told or removed itself, but its condition and branches are not
        // entered.
        return solver_->mgr_->is_term_ite(t->get_symbol(), nullptr) ? SKIP_CHILDREN
                                                                    : VISIT_CHILDREN;
    }
    // One taken subterm makes the whole atom count as taken. The walk goes on regardless, because
    // every subterm reached keeps its own count in the tables.
    if (mode_ == TELL ? solver_->do_tell_atom(t) : solver_->do_remove_atom(t)) {
        taken = true;
    }
    return VISIT_CHILDREN;
}

bool Solver::tell_atom(const Term* atom) {
    return walk_atom(atom, TELL);
}

bool Solver::remove_atom(const Term* atom) {
    return walk_atom(atom, REMOVE);
}

bool Solver::walk_atom(const Term* atom, ArrVisitMode mode) {
    ArrTermVisitor callback(this, mode);
    // Visiting once means that a subterm occurring several times in the atom is counted once for
    // each call, so removing the same atom takes back exactly one telling. The marks are lent by
    // the term manager and are cleared when the walk ends.
    TermVisitor<ArrTermVisitor> walk(&callback, true, mgr_->get_visit_marks());
    walk.visit(atom, true);
    log_atom(atom, mode, callback.taken);
    return callback.taken;
}

void Solver::log_atom(const Term* atom, ArrVisitMode mode, bool taken) {
    const char* done = mode == TELL ? "taken" : "removed";
    log(level2_, "ARRs") << (mode == TELL ? "tell_atom: " : "remove_atom: ")
                         << outshallowterm{mgr_, atom} << ": " << (taken ? done : "passed")
                         << endlog;
    if (taken) {
        log_data_structures();
    }
}

// ---- Held atoms -------------------------------------------------------------------

VisitAnswer Solver::ArrHoldVisitor::visit(const Term* t, bool previsit) {
    hsh::HashMap<const Term*, Holders>& held = solver_->held_;
    if (previsit) {
        // A held term has already been told together with the subterms below it, so the walk stops
        // here and their counts in the tables stay as they are.
        if (held.find(t) != held.end()) {
            return SKIP_CHILDREN;
        }
        return solver_->mgr_->is_term_ite(t->get_symbol(), nullptr) ? SKIP_CHILDREN
                                                                    : VISIT_CHILDREN;
    }
    // The visitor makes this second call even for terms whose arguments were skipped, so held
    // terms have to be filtered out again.
    if (held.find(t) != held.end()) {
        return VISIT_CHILDREN;
    }
    bool taken = solver_->do_tell_atom(t);
    if (!solver_->mgr_->is_term_ite(t->get_symbol(), nullptr)) {
        for (std::uint64_t p = 0; p < t->get_arity() && !taken; ++p) {
            // The arguments were finished before this term and have entries by now. Those of an
            // if-then-else were not entered and may have none, hence the test above.
            taken = held.find(t->get_child(p))->second.taken;
        }
    }
    // Starts without holders; hold_atom adds them from the list of fresh terms after the walk.
    held.insert({t, Holders{0, taken}});
    fresh.push_back(t);
    return VISIT_CHILDREN;
}

VisitAnswer Solver::ArrReleaseVisitor::visit(const Term* t, bool previsit) {
    hsh::HashMap<const Term*, Holders>& held = solver_->held_;
    auto found = held.find(t);
    // Terms with a count above zero are still needed by another atom or parent and stay, together
    // with what lies below them.
    const bool leaving = found != held.end() && found->second.count == 0;
    if (previsit) {
        return leaving && !solver_->mgr_->is_term_ite(t->get_symbol(), nullptr) ? VISIT_CHILDREN
                                                                                : SKIP_CHILDREN;
    }
    if (leaving) {
        // Runs after the arguments, so the entries go from the leaves up. The entry is erased last
        // because its zero count is what marks the term as leaving.
        solver_->do_remove_atom(t);
        held.erase(t);
    }
    return VISIT_CHILDREN;
}

// A term's count is the number of argument positions in held parents plus the direct holds on it.
// Holding f(a, a) for the first time gives a the count 2 and f(a, a) the count 1; holding it again
// raises just f(a, a) to 2.
bool Solver::hold_atom(const Term* atom) {
    auto known = held_.find(atom);
    if (known == held_.end()) {
        ArrHoldVisitor callback(this);
        TermVisitor<ArrHoldVisitor> walk(&callback, true, mgr_->get_visit_marks());
        walk.visit(atom, true);
        for (const Term* t : callback.fresh) {
            if (!mgr_->is_term_ite(t->get_symbol(), nullptr)) {
                for (std::uint64_t p = 0; p < t->get_arity(); ++p) {
                    ++held_.find(t->get_child(p))->second.count;
                }
            }
        }
        // Looked up again, since the walk has added the entry that was missing before.
        known = held_.find(atom);
    }
    ++known->second.count;
    // Copied now, because drop_holder may erase the entry that known points to.
    const bool taken = known->second.taken;
    if (!taken) {
        // Nothing to take back later: the front keeps no such atom.
        drop_holder(atom);
    }
    log_atom(atom, TELL, taken);
    return taken;
}

// Releasing an atom that is not held changes nothing and answers false, which is also the answer
// for an atom whose telling took nothing.
bool Solver::release_atom(const Term* atom) {
    auto known = held_.find(atom);
    const bool taken = known != held_.end() && known->second.taken;
    if (known != held_.end()) {
        drop_holder(atom);
    }
    log_atom(atom, REMOVE, taken);
    return taken;
}

// The atom has to be held, as its entry is used without a test. While other holders remain, just
// its count changes and nothing below it is touched.
void Solver::drop_holder(const Term* atom) {
    Holders& root = held_.find(atom)->second;
    if (--root.count > 0) {
        return;
    }
    // Counted down from the top first, so that the walk below knows of
    // every term whether it stays.
    std::vector<const Term*> stack{atom};
    while (!stack.empty()) {
        const Term* t = stack.back();
        stack.pop_back();
        if (mgr_->is_term_ite(t->get_symbol(), nullptr)) {
            continue;
        }
        for (std::uint64_t p = 0; p < t->get_arity(); ++p) {
            const Term* c = t->get_child(p);
            // Counts down once for each argument position, mirroring hold_atom. After the last
            // hold on f(a, a), a goes from 2 to 0 and is pushed once, at the step that reaches
            // zero; an argument still used elsewhere stays above zero and is not followed.
            if (--held_.find(c)->second.count == 0) {
                stack.push_back(c);
            }
        }
    }
    // The entries with count zero are still in the table here, and the visitor needs them to tell
    // leaving terms from staying ones.
    ArrReleaseVisitor callback(this);
    TermVisitor<ArrReleaseVisitor> walk(&callback, true, mgr_->get_visit_marks());
    walk.visit(atom, true);
}

// The read of a write at its own index. The term manager may simplify that read to something else,
// in which case null is the answer. Either answer is remembered, so that removing the write takes
// back the same read that telling it added.
const Term* Solver::own_read(const Term* write) {
    auto known = own_reads_.find(write);
    if (known != own_reads_.end()) {
        return known->second;
    }
    const Term* r = mgr_->make_array_read(write, write->get_child(1));
    const Term* own =
        mgr_->is_array_read(r->get_symbol(), nullptr, nullptr) && r->get_child(0) == write
            ? r
            : nullptr;
    own_reads_.insert({write, own});
    return own;
}

bool Solver::do_tell_atom(const Term* t) {
    bool result = false;
    const Symbol* s = t->get_symbol();
    const DataType* index = nullptr;
    const DataType* element = nullptr;
    // Every term of array type is counted here whatever its symbol, so a write or a constant array
    // enters this table and its own one below.
    if (is_array(t, &index, &element)) {
        add_inst(arrays_, t, true);
        ++array_changes_;
        result = true;
        if (config_->enable_nonlinear_strat) {
            record_sort(s->get_output_type(), index, element);
        }
    }
    if (mgr_->is_array_write(s, nullptr, nullptr)) {
        add_inst(writes_, t, true);
        if (config_->auto_wr_lemma) {
            if (const Term* r = own_read(t)) {
                add_read(t, r, true);
            }
        }
        // The base array was told before the write, so its entry is there if it has one. In
        // write(write(K, i, e), j, f) the constant array K maps to itself, and the inner and then
        // the outer write take K over from their base.
        auto base = const_base_.find(t->get_child(0));
        if (base != const_base_.end()) {
            set_const_base(t, base->second);
        }
        return true;
    }
    if (mgr_->is_array_read(s, nullptr, nullptr)) {
        add_read(t->get_child(0), t, true);
        return true;
    }
    if (mgr_->is_array_const(s, nullptr, nullptr)) {
        add_inst(consts_, t, true);
        set_const_base(t, t);
        return true;
    }
    // Constants and interpreted symbols have no table of their own and count as taken just when
    // they are arrays.
    if (t->get_arity() == 0 || !mgr_->is_uninterpreted_function(s)) {
        return result;
    }
    bool over_arrays = false;
    for (std::uint64_t p = 0; p < t->get_arity(); ++p) {
        const Term* x = t->get_child(p);
        if (is_array(x)) {
            auto apps = uf_args_.find(x);
            if (apps == uf_args_.end()) {
                apps = uf_args_.insert({x, ArgPositions()}).first;
            }
            // For each array argument the application is stored with a position. When the same
            // array occurs twice the later position replaces the earlier: f(a, a) ends with
            // position 1 under a.
            auto app = apps->second.find(t);
            if (app == apps->second.end()) {
                apps->second.insert({t, p});
            } else {
                app->second = p;
            }
            over_arrays = true;
        }
    }
    if (over_arrays) {
        // Counted once for each telling however many arguments are arrays, which lets
        // do_remove_atom see when the last telling goes.
        add_inst(uf_apps_, t, true);
        result = true;
    }
    return result;
}

void Solver::set_const_base(const Term* t, const Term* c) {
    // A table grows only when a key is new, so that telling a term again
    // leaves its order as it was.
    auto found = const_base_.find(t);
    if (found == const_base_.end()) {
        const_base_.insert({t, c});
    } else {
        found->second = c;
    }
}

// Undoes one do_tell_atom of the same term. Table entries that carry no count of their own, in
// const_base_ and uf_args_, go when the count they depend on runs out.
bool Solver::do_remove_atom(const Term* t) {
    bool result = false;
    const Symbol* s = t->get_symbol();
    if (mgr_->is_array_write(s, nullptr, nullptr)) {
        const bool last = remove_inst(writes_, t);
        if (config_->auto_wr_lemma) {
            // Takes back the read that telling the write added, which own_read remembers.
            if (const Term* r = own_read(t)) {
                remove_read(t, r);
            }
        }
        if (last) {
            const_base_.erase(t);
        }
        result = true;
    } else if (mgr_->is_array_read(s, nullptr, nullptr)) {
        remove_read(t->get_child(0), t);
        result = true;
    } else if (mgr_->is_array_const(s, nullptr, nullptr)) {
        if (remove_inst(consts_, t)) {
            const_base_.erase(t);
        }
        result = true;
    } else if (t->get_arity() > 0 && mgr_->is_uninterpreted_function(s)) {
        // The entries of an application told in several atoms stay until
        // the last of them goes.
        const bool last = remove_inst(uf_apps_, t);
        for (std::uint64_t p = 0; p < t->get_arity(); ++p) {
            const Term* x = t->get_child(p);
            if (!is_array(x)) {
                continue;
            }
            result = true;
            if (last) {
                ArgPositions& apps = uf_args_[x];
                apps.erase(t);
                // An array that is no longer an argument of any application loses its whole entry,
                // so no empty tables remain behind.
                if (apps.size() == 0) {
                    uf_args_.erase(x);
                }
            }
        }
    }
    // Reached from every branch above, because telling counts an array term here in addition to
    // its own table.
    if (is_array(t)) {
        remove_inst(arrays_, t);
        ++array_changes_;
        if (config_->enable_nonlinear_strat) {
            remove_sort(t);
        }
        return true;
    }
    return result;
}

void Solver::remove_atoms() {
    log(level1_, "ARRs") << "Removing all atoms." << endlog;
    log_data_structures();
    // A copy, since remove_atom erases from writes_ while this loop runs.
    const TermCount writes(writes_);
    std::uint64_t n = 0;
    for (const auto& w : writes) {
        log(level1_, "ARRs") << "remove_write[" << n++ << "]: " << outshallowterm{mgr_, w.first}
                             << endlog;
        remove_atom(w.first);
    }
    log_data_structures();
    // Gathered after the writes are gone, because removing them also takes back reads. The list is
    // complete before the first removal, which changes the tables being read here.
    std::vector<const Term*> reads;
    for (const auto& entry : reads_map_) {
        for (const auto& r : entry.second) {
            reads.push_back(r.first);
        }
    }
    std::uint64_t m = 0;
    for (const Term* r : reads) {
        log(level1_, "ARRs") << "remove_write[" << m++ << "]: " << outshallowterm{mgr_, r}
                             << endlog;
        remove_atom(r);
    }
    log_data_structures();
    log(level1_, "ARRs") << "remove_array: total arrays removed = " << n + m << endlog;
}

// ---- Counting -------------------------------------------------------------------

bool Solver::add_inst(TermCount& table, const Term* t, bool create) {
    auto found = table.find(t);
    if (found != table.end()) {
        ++found->second;
        return true;
    }
    if (!create) {
        return false;
    }
    table.insert({t, 1});
    return true;
}

bool Solver::add_inst(TermCount& table, const Term* t) {
    // A missing term is entered with zero and then counted, so true means first occurrence, unlike
    // in the overload above.
    return table[t]++ == 0;
}

// True just when the last count goes and the entry is erased. An absent term and one that is still
// counted both answer false.
bool Solver::remove_inst(TermCount& table, const Term* t) {
    auto found = table.find(t);
    if (found == table.end()) {
        return false;
    }
    if (found->second > 1) {
        --found->second;
        return false;
    }
    table.erase(t);
    return true;
}

bool Solver::add_read(const Term* array, const Term* read, bool create) {
    bool result;
    bool fresh = false;
    auto found = reads_map_.find(array);
    if (found != reads_map_.end()) {
        // The size shows whether the read is new for this array, which the answer of add_inst does
        // not.
        const std::size_t before = found->second.size();
        result = add_inst(found->second, read, create);
        fresh = found->second.size() > before;
    } else if (create) {
        result = add_inst(reads_map_[array], read);
        fresh = true;
    } else {
        result = false;
    }
    if (fresh) {
        // Done once for each new pair of array and read; a repeated read raises its count and
        // causes no further watching or scanning.
        euf_->watch(read->get_child(1));
        note_row_change(row_scan_.new_read_arrays, array);
    }
    // The index is not declared to the model computer as shared: sharing
    // every index made the solvers of the index types encode it while they
    // search, and the model gets the values of the indices as it does
    // without model generation, checked against the axioms when it is built.
    return result;
}

bool Solver::remove_read(const Term* array, const Term* read) {
    auto found = reads_map_.find(array);
    if (found == reads_map_.end() || !remove_inst(found->second, read)) {
        return false;
    }
    if (found->second.size() != 0) {
        return true;
    }
    // Arrays without reads leave the table, so each array found in it has at least one read.
    reads_map_.erase(array);
    return true;
}

// ---- Checks and models -----------------------------------------------------------

bool Solver::equal_in_model(const Term* a, const Term* b) const {
    const Term* ra = euf_->get_representative(a);
    // A term without a representative is equal to nothing, not even to itself; two missing
    // representatives do not count as a match.
    return ra && ra == euf_->get_representative(b);
}

void Solver::build_model(bool checked) {
    if (!model_computer_) {
        return;
    }
    // A new builder for each model, since the old one keeps its reads and computed values. Without
    // a model computer the previous builder is left in place.
    model_builder_ = std::make_unique<ModelBuilder>(mgr_, model_computer_, euf_);
    for (const auto& entry : reads_map_) {
        for (const auto& r : entry.second) {
            model_builder_->add_read(r.first, r.first->get_child(0));
        }
    }
    // Has to stand between the registered reads and the building: it adds to the same builder, and
    // the classes and values are made from the complete set of reads.
    add_lifted_reads();
    model_builder_->build_model();
    // The checks below compute the values of all terms they look at, so leaving them out leaves
    // the values to be computed when asked for.
    if (!checked) {
        return;
    }
    // A model that breaks an axiom is never handed out.
    for (const auto& w : writes_) {
        if (!model_builder_->holds_write(w.first)) {
            throw Exception("array model does not satisfy a write: " + w.first->to_str());
        }
    }
    for (const auto& c : consts_) {
        if (!model_builder_->holds_const(c.first)) {
            throw Exception("array model does not satisfy a constant array: " +
                            c.first->to_str());
        }
    }
    for (const auto& entry : reads_map_) {
        for (const auto& r : entry.second) {
            if (!model_builder_->holds_read(r.first)) {
                throw Exception("array model does not satisfy a read: " + r.first->to_str());
            }
        }
    }
}

// The read-over-write lemmas lift the reads of a write's class down to its
// base array, but those of the base array up to the write only where the
// nonlinear set asks for it: the model still needs them there, or the
// write's value would not be its base array's value written at one index.
// Each read of the base array's class whose index value differs from the
// write's index value is given to the write's class, up every chain; and
// each read of a write's class is given the same way down to the write's
// base array, so that a read lifted into a class reaches the bases of its
// other writes, where no lemma reads it.
void Solver::add_lifted_reads() {
    auto class_key = [this](const Term* t) {
        const Term* r = euf_->get_representative(t);
        // A term that the equality solver does not know forms a class of its own.
        return r ? r : t;
    };
    // Class -> reads seen there, registered or lifted.
    hsh::HashMap<const Term*, std::vector<const Term*>> reads_of;
    hsh::HashMap<const Term*, TermSet> present;
    for (const auto& entry : reads_map_) {
        const Term* k = class_key(entry.first);
        for (const auto& r : entry.second) {
            // Keeps each read once for each class. As reads and classes are finite and sets just
            // grow, this also makes the loop below come to an end.
            if (present[k].insert(r.first).second) {
                reads_of[k].push_back(r.first);
            }
        }
    }
    bool changed = true;
    // Repeated because a lift can supply a write handled earlier in the same pass. With c =
    // write(b, j, f) visited before b = write(a, i, e), a read of a reaches b in the first pass
    // and c in the second.
    while (changed) {
        changed = false;
        for (const auto& entry : writes_) {
            const Term* w = entry.first;
            const Term* vi = (*model_computer_)(w->get_child(1));
            // Without a value for the write's index it cannot be told which reads lie elsewhere,
            // so the write passes nothing on.
            if (!vi) {
                continue;
            }
            const Term* from = class_key(w->get_child(0));
            const Term* to = class_key(w);
            if (from == to) {
                continue;
            }
            // Gives the reads of one class at other indices than the
            // write's to the other class, under `array`.
            auto lift = [&](const Term* source, const Term* target, const Term* array) {
                auto reads = reads_of.find(source);
                if (reads == reads_of.end()) {
                    return;
                }
                // Copied because adding to the target may insert a new class and move the vector
                // that reads points to.
                const std::vector<const Term*> candidates = reads->second;
                for (const Term* r : candidates) {
                    const Term* vj = (*model_computer_)(r->get_child(1));
                    // At the write's own index the two arrays may differ, so such a read is not
                    // passed on. If b = write(a, i, e) and i has the value 2, a read of a at 5
                    // also serves b, but one at 2 does not.
                    if (!vj || vj == vi || !present[target].insert(r).second) {
                        continue;
                    }
                    reads_of[target].push_back(r);
                    // The builder takes index and element from the read itself, and the array just
                    // selects the class, so a read of one array can be filed under another.
                    model_builder_->add_read(r, array);
                    changed = true;
                }
            };
            lift(from, to, w);
            lift(to, from, w->get_child(0));
        }
    }
}

// Null before the first model has been built.
const Term* Solver::get_model_value(const Term* t) {
    return model_builder_ ? model_builder_->get_value(t) : nullptr;
}

// ---- Dumps -------------------------------------------------------------------------

std::vector<std::pair<std::string, bool>> Solver::data_structure_parts() const {
    // Each part carries a flag that asks the caller to end the line or log entry after it. The
    // other parts bring their own line breaks, which lets the log and the file share one text.
    std::vector<std::pair<std::string, bool>> parts;
    const std::string dashes(32, '-');
    auto text = [this](const Term* t) {
        std::ostringstream out;
        out << outshallowterm{mgr_, t};
        return out.str();
    };
    parts.emplace_back("-------[ Data Structures ]------", true);
    parts.emplace_back("arrays.size = " + std::to_string(arrays_.size()) + "\n", false);
    // A running number in table order, started again for every table; it does not identify a term.
    std::uint64_t i = 0;
    for (const auto& a : arrays_) {
        parts.emplace_back("   arrays[" + std::to_string(i++) + "] = " + text(a.first) + " (" +
                               std::to_string(a.second) + ")\n",
                           false);
    }
    parts.emplace_back("bowtie.size = " + std::to_string(writes_.size()) + "\n", false);
    i = 0;
    for (const auto& w : writes_) {
        parts.emplace_back("   bowtie[" + std::to_string(i++) + "] = " + text(w.first) + " (" +
                               std::to_string(w.second) + ")\n",
                           false);
    }
    parts.emplace_back("reads_map_.size = " + std::to_string(reads_map_.size()) + "\n", false);
    i = 0;
    for (const auto& entry : reads_map_) {
        parts.emplace_back(
            "    reads_map_[" + std::to_string(i++) + "] = " + text(entry.first) + " {", false);
        for (const auto& r : entry.second) {
            parts.emplace_back("\n                  : " + text(r.first) + " (" +
                                   std::to_string(r.second) + ")",
                               false);
        }
        parts.emplace_back("}.size = " + std::to_string(entry.second.size()) + "\n", false);
    }
    parts.emplace_back(dashes, true);
    return parts;
}

Logger& Solver::log_data_structures() {
    // Tested before the parts are built, since the text covers every entry of three tables and
    // this is called on each taken atom.
    if (!config_->debug_data) {
        return *logger_;
    }
    for (const auto& part : data_structure_parts()) {
        log(level1_, "ARRs") << part.first;
        if (part.second) {
            *logger_ << endlog;
        }
    }
    return *logger_;
}

Logger& Solver::log_lemma_structures() {
    // Prints a fixed text and reads no table.
    if (!config_->debug_lemmas) {
        return *logger_;
    }
    log(level1_, "ARRs") << "------[ Lemma Structures ]------" << endlog;
    log(level1_, "ARRs") << "  DISABLED " << endlog;
    log(level1_, "ARRs") << std::string(32, '-') << endlog;
    return *logger_;
}

void Solver::show_structures(std::string filename) {
    std::string text;
    for (const auto& part : data_structure_parts()) {
        text += part.first;
        if (part.second) {
            text += '\n';
        }
    }
    // A file that cannot be written is reported in the log and not thrown, so a failed dump does
    // not interrupt the solver.
    if (!write_text_file(filename, text, 0666)) {
        log(0, "ARRs") << "ERROR, Unable to write to filename:" << filename << endlog;
    }
}

} // namespace arr
} // namespace zent
