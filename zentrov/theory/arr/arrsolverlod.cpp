// The lemmas-on-demand array engine: registration and retraction of terms,
// the trail, forwarding to the equality solver, lemma delivery, models and
// statistics.
#include "zentrov/theory/arr/arrsolverlod.h"

#include "zentrov/terms/symbol.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/arr/arrmodelcomputer.h"
#include "zentrov/theory/arr/arrsolverbase.h"
#include "zentrov/theory/euf/eufsolverinterface.h"
#include "zentrov/utils/exception.h"

#include <ostream>
#include <sstream>

namespace zent {
namespace arr {

namespace {

// Writes "X" for a null term, so callers can print an item whose terms are not all set. A real
// term is followed by its id and a trailing space.
void describe(std::ostream& out, const Term* t) {
    if (!t) {
        out << "X";
        return;
    }
    out << t->to_shallow_str() << " (" << t->get_id() << ") ";
}

} // namespace

std::string ArraySolverLOD::ToCheck::to_str() const {
    std::ostringstream out;
    out << *this;
    return out.str();
}

// An item with three null terms and neither DOWN, UP nor EQ as its kind prints as "[r:X c:X p:X t:
// INIT ]". The default branch catches every other kind, so a newly added one would show as INIT
// until it gets a case here.
std::ostream& operator<<(std::ostream& out, const ArraySolverLOD::ToCheck& item) {
    out << "[r:";
    describe(out, item.r);
    out << " c:";
    describe(out, item.c);
    out << " p:";
    describe(out, item.p);
    out << " t: ";
    switch (item.t) {
    case ArraySolverLOD::ToCheck::DOWN:
        out << "DOWN";
        break;
    case ArraySolverLOD::ToCheck::UP:
        out << "UP";
        break;
    case ArraySolverLOD::ToCheck::EQ:
        out << "EQ";
        break;
    default:
        out << "INIT";
        break;
    }
    return out << " ]";
}

// The solver passed in is used only while the parent configuration has its equality solver
// enabled. Otherwise a private one is built over own_config, and owns_euf then decides both who
// deletes it and whether levels, assumptions and retractions are forwarded to it.
ArraySolverLOD::ArraySolverLOD(Configuration::Theory::Arr* config, TermManager* mgr,
                               EufSolverInterface* euf)
    : config(config), mgr(mgr), model_computer(nullptr), logger(new Logger()), owns_logger(true),
      termination_test(nullptr), num_levels(0), own_config(std::make_unique<Configuration>()),
      euf(euf), owns_euf(false), arr_euf(mgr), next_lemma_id(1), num_write_lemmas(0),
      num_ext_lemmas(0), num_refinement_lemmas(0), num_euf_conflicts(0) {
    if (!config->parent->euf.enabled) {
        // The parameter hides the member of the same name, so this-> is needed for the new solver
        // to reach the member.
        this->euf = new EufSolverInterface(&own_config->theory.euf, mgr);
        owns_euf = true;
    }
}

ArraySolverLOD::~ArraySolverLOD() {
    // Released by hand so that the builder is destroyed while the equality solver and the logger
    // still exist.
    model_builder.reset();
    if (owns_euf) {
        delete euf;
    }
    if (owns_logger) {
        delete logger;
    }
}

// The caller keeps ownership of the logger it passes. Only the logger made by the constructor is
// deleted, and only once, because owns_logger stays false from here on. log() dereferences the
// pointer untested, so it must be non-null and outlive its use here.
void ArraySolverLOD::set_logger(Logger* l) {
    if (owns_logger) {
        delete logger;
    }
    logger = l;
    owns_logger = false;
}

Logger& ArraySolverLOD::log(int level) {
    return (*logger)("ARR") << loglevel(level) << "ARR"
                            << " - ";
}

euf::Solver* ArraySolverLOD::egraph() const {
    return euf->get_solver();
}

bool ArraySolverLOD::is_array_eq(const Term* t) const {
    const DataType* args = nullptr;
    // The order of the two tests matters: args is filled by the equality test and means nothing to
    // the array test before that.
    return mgr->is_equality(t->get_symbol(), &args) && mgr->is_array_type(args, nullptr, nullptr);
}

bool ArraySolverLOD::is_false(const Term* t) const {
    return t->get_symbol() == mgr->get_false_symbol();
}

bool ArraySolverLOD::is_true(const Term* t) const {
    return t->get_symbol() == mgr->get_true_symbol();
}

// ---- Registration ------------------------------------------------------------------

VisitAnswer ArraySolverLOD::ArrTermVisitor::visit(const Term* t, bool previsit) {
    // Terms are handled on the way back up, children before parents. do_tell_array_term depends on
    // this when a write takes over the base constant of the array it writes on.
    if (!previsit) {
        if (mode_ == TELL) {
            // The call stands left of the || on purpose: once changed is true, the other order
            // would short-circuit and leave the remaining terms unregistered.
            changed = solver_->do_tell_array_term(t, atom_) || changed;
        } else {
            solver_->do_remove_array_term(t, atom_);
        }
    }
    // A term-level if-then-else counts as a leaf, so array terms found only inside it are not
    // registered by this walk. Removal uses the same rule and thus reaches the same terms.
    return solver_->mgr->is_term_ite(t->get_symbol(), nullptr) ? SKIP_CHILDREN : VISIT_CHILDREN;
}

// The first result tells whether some term reported a change; the second is true in every case.
std::pair<bool, bool> ArraySolverLOD::tell_atom(const Term* atom) {
    ArrTermVisitor callback(this, TELL, atom);
    TermVisitor<ArrTermVisitor> walk(&callback, true, mgr->get_visit_marks());
    walk.visit(atom, true);
    known_atoms.insert(atom);
    return {callback.changed, true};
}

// The witness index of an array equality, declared on first use.
const Term* ArraySolverLOD::witness_index(const Term* eq, bool create) {
    // The name depends only on the id of the equality, so asking again yields the same constant:
    // an equality with id 7 gets ".array_witness7". With create false the symbol is only looked
    // up, and the result is null if it was never declared.
    const std::string name = ".array_witness" + std::to_string(eq->get_id());
    const DataType* index = nullptr;
    mgr->is_array_type(eq->get_child(0)->get_symbol()->get_output_type(), &index, nullptr);
    const Symbol* s =
        create ? mgr->make_symbol(name, index) : mgr->get_signature()->get_symbol(name.c_str());
    return s ? mgr->make_constant(s) : nullptr;
}

// Enters one term in the tables for its kind and queues the axiom instance it needs. The result
// feeds the changed flag of the visitor; a repeated equality or write gives false, while reads,
// constant arrays and function applications give true even when seen before.
bool ArraySolverLOD::do_tell_array_term(const Term* x, const Term* atom) {
    const Symbol* s = x->get_symbol();
    if (is_array_eq(x)) {
        if (!array_eqs.insert(x).second) {
            return false;
        }
        const Term* k = witness_index(x, true);
        const Term* a = x->get_child(0);
        const Term* b = x->get_child(1);
        const Term* ra = mgr->make_array_read(a, k);
        const Term* rb = mgr->make_array_read(b, k);
        const Term* w = mgr->make_equal(rb, ra);
        // Queued as a pair that get_lemma turns into a clause. For a = b with witness k the pair
        // is (b[k] = a[k], a = b), delivered as "not b[k] = a[k], or a = b": arrays that agree at
        // the witness are equal.
        ext_lemmas.emplace_back(w, x);
        if (model_computer) {
            model_computer->notify(k);
        }
        return true;
    }
    // Nothing is stored for plain array constants and array-valued if-then-else terms, so removal
    // has no case for them.
    if ((mgr->is_constant(s) || mgr->is_term_ite(s, nullptr)) &&
        mgr->is_array_type(s->get_output_type(), nullptr, nullptr)) {
        return true;
    }
    if (mgr->is_array_write(s, nullptr, nullptr)) {
        // The first atom that brings in a write stays its owner, and only retracting that atom
        // removes the write again. The early return also keeps its lemma from being queued twice.
        if (write_atom.find(x) != write_atom.end()) {
            return false;
        }
        write_atom[x] = atom;
        const Term* a = x->get_child(0);
        const Term* i = x->get_child(1);
        writes_on[a].insert(x);
        // The read-over-write axiom at the written index: for x = write(a, i, v) this builds x[i]
        // = v, which get_lemma delivers as a clause of one literal.
        const Term* eq = mgr->make_equal(mgr->make_array_read(x, i), x->get_child(2));
        lemma_write[eq] = x;
        write_lemmas.push_back(TheoryLit(eq));
        if (model_computer) {
            model_computer->notify(i);
        }
        // Hands the constant array at the bottom of a chain of writes upward. With K constant,
        // write(K, i, v) gets K, and a further write on top of that gets K from it in turn.
        auto base = base_const.find(a);
        if (base != base_const.end()) {
            // Read out before base_const[x] inserts, since an insertion may move the table and
            // leave the iterator dangling.
            const Term* c = base->second;
            base_const[x] = c;
        }
        return true;
    }
    if (mgr->is_array_read(s, nullptr, nullptr)) {
        // The lookup creates an empty set for a new read, so size zero marks the first atom that
        // uses it and the index is announced once per registration.
        hsh::HashSet<const Term*>& atoms = read_atoms[x];
        if (atoms.size() == 0 && model_computer) {
            model_computer->notify(x->get_child(1));
        }
        atoms.insert(atom);
        return true;
    }
    if (mgr->is_array_const(s, nullptr, nullptr)) {
        // Counts registrations, so removals must balance them: told by two atoms, the constant
        // stays until the second one is retracted.
        ++const_count[x];
        base_const[x] = x;
        return true;
    }
    if (mgr->is_uninterpreted_function(s) && has_array_argument(x)) {
        function_atoms[x].insert(atom);
        return true;
    }
    return false;
}

bool ArraySolverLOD::has_array_argument(const Term* x) const {
    for (std::uint64_t k = 0; k < x->get_arity(); ++k) {
        if (mgr->is_array_type(x->get_child(k)->get_symbol()->get_output_type(), nullptr,
                               nullptr)) {
            return true;
        }
    }
    return false;
}

// Walks the atom as tell_atom did, undoing the table entries. Lemmas already queued are left
// alone; pop_backtrack_point drops those whose terms are no longer registered.
void ArraySolverLOD::retract_atom(const Term* atom) {
    if (owns_euf) {
        euf->retract_atom(atom);
    }
    ArrTermVisitor callback(this, REMOVE, atom);
    TermVisitor<ArrTermVisitor> walk(&callback, true, mgr->get_visit_marks());
    walk.visit(atom, true);
    known_atoms.erase(atom);
}

void ArraySolverLOD::do_remove_array_term(const Term* x, const Term* atom) {
    const Symbol* s = x->get_symbol();
    if (is_array_eq(x)) {
        if (array_eqs.find(x) == array_eqs.end()) {
            return;
        }
        array_eqs.erase(x);
        return;
    }
    // Applications without an array argument were never entered, so the lookup misses them and
    // nothing happens.
    if (mgr->is_uninterpreted_function(s)) {
        auto found = function_atoms.find(x);
        if (found != function_atoms.end()) {
            found->second.erase(atom);
            if (found->second.size() == 0) {
                function_atoms.erase(x);
            }
        }
        return;
    }
    if (mgr->is_array_write(s, nullptr, nullptr)) {
        auto found = write_atom.find(x);
        // Atoms that merely share the write are ignored here; see the owner recorded in
        // write_atom.
        if (found == write_atom.end() || found->second != atom) {
            return;
        }
        auto on = writes_on.find(x->get_child(0));
        if (on != writes_on.end()) {
            on->second.erase(x);
            // Empty sets are erased, so a key in writes_on means at least one registered write on
            // that array.
            if (on->second.size() == 0) {
                writes_on.erase(x->get_child(0));
            }
        }
        write_atom.erase(x);
        base_const.erase(x);
        return;
    }
    if (mgr->is_array_read(s, nullptr, nullptr)) {
        auto found = read_atoms.find(x);
        if (found == read_atoms.end()) {
            return;
        }
        found->second.erase(atom);
        if (found->second.size() == 0) {
            read_atoms.erase(x);
        }
        return;
    }
    if (mgr->is_array_const(s, nullptr, nullptr)) {
        auto found = const_count.find(x);
        if (found == const_count.end()) {
            return;
        }
        if (--found->second == 0) {
            const_count.erase(x);
            base_const.erase(x);
        }
    }
}

// ---- Trail and backtracking ------------------------------------------------------------

void ArraySolverLOD::new_decision_level() {
    // The undefined literal marks where a level begins. cancel_until counts these markers, so it
    // must never be assumed as a literal.
    trail.push_back(tlit_Undef);
    ++num_levels;
    if (owns_euf) {
        euf->new_decision_level();
    }
}

void ArraySolverLOD::cancel_until(int level) {
    lemma.clear();
    if (owns_euf) {
        euf->cancel_until(level);
    }
    // A negative level, or one that is not below the current level, leaves the trail untouched.
    if (level < 0 || static_cast<std::uint64_t>(level) >= num_levels) {
        return;
    }
    std::uint64_t open = num_levels;
    // Pops through the marker of each level above the target. From level 3 to 1, the trail "M a M
    // b M c" loses c, M, b and M, leaving "M a", so the literals of level 1 survive.
    while (!trail.empty() && open > static_cast<std::uint64_t>(level)) {
        if (trail.back() == tlit_Undef) {
            --open;
        }
        trail.pop_back();
    }
    num_levels = static_cast<std::uint64_t>(level);
}

bool ArraySolverLOD::assume(TheoryLit lit) {
    trail.push_back(lit);
    // The trail takes every literal, but a private equality solver is told only about equalities
    // between arrays.
    if (owns_euf && is_array_eq(lit.get_term())) {
        euf->assume(lit);
    }
    return true;
}

void ArraySolverLOD::get_conflict(std::vector<TheoryLit>& out) {
    euf->get_conflict(out);
}

void ArraySolverLOD::push_backtrack_point() {
    if (owns_euf) {
        euf->push_backtrack_point();
    }
}

// Whether the write that the read side of a write lemma reads from is
// registered: the write the atom was made for, or, for an atom as made, the
// write read at its own index on either side (the element written may be a
// read itself).
bool ArraySolverLOD::write_lemma_registered(const Term* eq) const {
    auto made = lemma_write.find(eq);
    // Removing a write does not clear its lemma_write entry, so finding one is not enough: the
    // write must still be in write_atom.
    if (made != lemma_write.end() && write_atom.find(made->second) != write_atom.end()) {
        return true;
    }
    if (eq->get_arity() != 2) {
        return false;
    }
    for (const Term* read : {eq->get_child(0), eq->get_child(1)}) {
        if (!mgr->is_array_read(read->get_symbol(), nullptr, nullptr)) {
            continue;
        }
        const Term* w = read->get_child(0);
        // For write(a, i, v)[i] = v, the read at i over a write at i matches. Indices are compared
        // by pointer, so only the identical term counts.
        if (mgr->is_array_write(w->get_symbol(), nullptr, nullptr) &&
            w->get_child(1) == read->get_child(1) && write_atom.find(w) != write_atom.end()) {
            return true;
        }
    }
    return false;
}

void ArraySolverLOD::pop_backtrack_point() {
    reads.clear();
    lemma.clear();
    asked_eqs.clear();
    // Made from the reads of the popped scope, they may hold terms whose
    // defining constraints left with it; the next complete check makes
    // those still needed again.
    refinement_lemmas.clear();
    // The filter looks at the tables as they are now. A stale entry is overwritten by the last one
    // and k stays put, because the moved entry is still untested: [A, B, C] with A stale becomes
    // [C, B], and C is checked next.
    for (std::size_t k = 0; k < write_lemmas.size();) {
        if (write_lemma_registered(write_lemmas[k].get_term())) {
            ++k;
        } else {
            write_lemmas[k] = write_lemmas.back();
            write_lemmas.pop_back();
        }
    }
    for (std::size_t k = 0; k < ext_lemmas.size();) {
        if (array_eqs.find(ext_lemmas[k].second) != array_eqs.end()) {
            ++k;
        } else {
            ext_lemmas[k] = ext_lemmas.back();
            ext_lemmas.pop_back();
        }
    }
    if (owns_euf) {
        euf->pop_backtrack_point();
    }
}

// ---- Lemma delivery --------------------------------------------------------------------

bool ArraySolverLOD::has_lemmas() const {
    return !refinement_lemmas.empty() || !write_lemmas.empty() || !ext_lemmas.empty();
}

// Call only while has_lemmas() holds, as the last branch takes the front of refinement_lemmas
// untested. Write lemmas go first, then extensionality lemmas, then refinements. The first two are
// noted in delivered so that retract_lemma can queue them again; refinements are not.
TheorySolver::LemmaResult ArraySolverLOD::get_lemma(std::vector<TheoryLit>& out) {
    out.clear();
    if (!write_lemmas.empty()) {
        const TheoryLit l = write_lemmas.back();
        write_lemmas.pop_back();
        out.push_back(l);
        // The null second term marks a write lemma; retract_lemma tells the two kinds apart by it.
        delivered[next_lemma_id] = {l.get_term(), nullptr};
        ++num_write_lemmas;
        log(4) << "Generate Write Lemma: " << (l.is_negated() ? "!" : "")
               << mgr->to_shallow_str_literal(l.get_term()) << " ==> " << l.get_term()->get_id()
               << " .." << endlog;
    } else if (!ext_lemmas.empty()) {
        const std::pair<const Term*, const Term*> p = ext_lemmas.back();
        ext_lemmas.pop_back();
        delivered[next_lemma_id] = p;
        out.push_back(TheoryLit(p.first, true));
        out.push_back(TheoryLit(p.second));
        ++num_ext_lemmas;
        log(4) << "Generate Ext Lemm: " << outtlitlist{mgr, &out} << " ==> " << p.first->get_id()
               << ", " << p.second->get_id() << " .." << endlog;
    } else {
        // The swap moves the literals out without a copy; out was cleared above, so an empty
        // clause is what gets popped.
        out.swap(refinement_lemmas.front());
        refinement_lemmas.pop_front();
        ++num_refinement_lemmas;
        Logger& l = log(4) << "Generate Refinement Lemma: ";
        for (TheoryLit lit : out) {
            l << (lit.is_negated() ? "!" : "") << mgr->to_shallow_str_literal(lit.get_term())
              << " ";
        }
        l << " .." << endlog;
    }
    TheorySolver::LemmaResult result;
    // The handle is the id itself stored in a pointer, not an address to follow. It equals the key
    // used in delivered because the counter advances only here, and counting from 1 keeps the
    // first handles apart from null.
    result.handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(next_lemma_id++));
    result.flags = lemma_flags(*config, 1);
    result.term = nullptr;
    return result;
}

// Puts a withdrawn lemma back in its queue if its terms are still registered, so it can be
// delivered again. Handles of refinement lemmas, and those already retracted, are not found and do
// nothing.
void ArraySolverLOD::retract_lemma(void* handle) {
    auto found = delivered.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == delivered.end()) {
        return;
    }
    // Copied because erasing the entry ends the life of what found points to.
    const std::pair<const Term*, const Term*> lemma = found->second;
    delivered.erase(found->first);
    if (lemma.second) {
        if (array_eqs.find(lemma.second) != array_eqs.end()) {
            ext_lemmas.push_back(lemma);
        }
        return;
    }
    if (write_lemma_registered(lemma.first)) {
        write_lemmas.push_back(TheoryLit(lemma.first));
    }
}

// ---- Models and statistics ----------------------------------------------------------------

void ArraySolverLOD::build_model(bool checked) {
    if (!model_builder) {
        return;
    }
    model_builder->build_model();
    if (!checked) {
        return;
    }
    // A model that breaks an axiom is never handed out.
    for (const auto& w : write_atom) {
        if (!model_builder->holds_write(w.first)) {
            throw Exception("array model does not satisfy a write: " + w.first->to_str());
        }
    }
    for (const auto& r : read_atoms) {
        if (!model_builder->holds_read(r.first)) {
            throw Exception("array model does not satisfy a read: " + r.first->to_str());
        }
    }
}

const Term* ArraySolverLOD::get_model_value(const Term* t) {
    return model_builder ? model_builder->get_value(t) : nullptr;
}

// The lemma counters grow on delivery, not on creation, so a lemma that is retracted and delivered
// again counts twice.
TheorySolver::Stats ArraySolverLOD::get_stats() const {
    return {{"write lemmas added", std::to_string(num_write_lemmas)},
            {"ext lemmas added", std::to_string(num_ext_lemmas)},
            {"refinement lemmas added", std::to_string(num_refinement_lemmas)},
            {"euf conflicts", std::to_string(num_euf_conflicts)}};
}

} // namespace arr
} // namespace zent
