/*
 * Tracks which atoms, clauses and symbols each interpolation group has, and answers on which side
 * of an A/B split an atom, clause or term lies. Registrations come from direct calls or through
 * the clause sink, and while a backtrack point is open they are also logged, so that a pop can
 * undo them in reverse. Choosing the A groups rebuilds the symbol sets and per-variable flags that
 * serve atom queries; a later registration makes the flags stale, and queries then scan the
 * groups. The engine has to be set before terms are looked up.
 */
#include "zentrov/proof/atomclassifier.h"

#include "zentrov/api/dpllclausesink.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"

#include <algorithm>
#include <iostream>
#include <sstream>

namespace zent {
namespace itp {

namespace {

class SymbolCollectorCallback {
public:
    explicit SymbolCollectorCallback(AtomClassifier::SymbolSet* out) : out_(out) {}
    int visit(const Term* t, bool preorder) {
        if (preorder) {
            out_->insert(t->get_symbol());
        }
        return VISIT_CHILDREN;
    }

private:
    AtomClassifier::SymbolSet* out_;
};

} // namespace

// With -1 there is no current group, and registering under a negative group raises until one is
// set.
AtomClassifier::AtomClassifier() : current_group_(-1), sets_built_(false), engine_(nullptr) {}

AtomClassifier::~AtomClassifier() {
    for (const Addition& a : additions_) {
        // A repeated registration holds a reference of its own beside the member's. A clause
        // logged twice for one group has two: this loop releases one and the loop over the groups
        // the other. Forgotten entries have group -1 and were settled earlier.
        if (a.group >= 0 && a.clause && !a.inserted) {
            a.clause->release();
        }
    }
    for (Group& g : groups_) {
        for (dpll::Clause* c : g.clauses) {
            c->release();
        }
    }
}

TermManager* AtomClassifier::term_manager() const {
    return engine_->get_term_manager();
}

bool AtomClassifier::is_interpreted(const Symbol* s) const {
    return term_manager()->is_interpreted(s);
}

int AtomClassifier::new_group_index() {
    groups_.emplace_back();
    return static_cast<int>(groups_.size()) - 1;
}

// Groups are only appended here, never dropped: with 2 groups, asking for id 4 resizes to 5 and
// leaves 2 and 3 empty. Growing may move the groups, so no reference to one may be held across
// this call.
void AtomClassifier::ensure_group(int group) {
    if (static_cast<std::size_t>(group) >= groups_.size()) {
        groups_.resize(static_cast<std::size_t>(group) + 1);
    }
}

int AtomClassifier::group_or_current(int group, const char* what, const std::string& item) const {
    if (group < 0) {
        group = current_group_;
    }
    if (group < 0) {
        error e(std::string("No interpolation group for ") + what + ": ");
        e << item;
        throw Exception(e.get_msg());
    }
    return group;
}

void AtomClassifier::add_atom(int atom, int group) {
    // The formula being converted registers in the current group; the
    // theories name the groups of their atoms.
    const bool placed = group >= 0;
    group = group_or_current(group, "atom", std::to_string(atom));
    ensure_group(group);
    const bool inserted = groups_[static_cast<std::size_t>(group)].atoms.insert(atom).second;
    if (!addition_marks_.empty()) {
        // The log keeps whether symbols were counted at this moment, because an atom can be
        // registered before its variable has a term. Undoing such an entry must not lower counts
        // it never raised.
        additions_.push_back(
            Addition{group, atom, nullptr, inserted, counted_term(atom) != nullptr, placed});
    }
    // Counts rise on every registration, repeated or not, which matches the pop lowering them once
    // per logged entry that counted.
    update_symbols(static_cast<unsigned>(group), atom, true);
    sets_built_ = false;
}

void AtomClassifier::add_atom_to_same_groups(int atom, int other) {
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (groups_[g].atoms.find(other) != groups_[g].atoms.end()) {
            // Passing an explicit group makes this a placement, which a later pop may restore.
            add_atom(atom, static_cast<int>(g));
        }
    }
    sets_built_ = false;
}

void AtomClassifier::add_clause(dpll::Clause* c, int group) {
    // The clause is turned into text only when the call below is bound to raise, so ordinary
    // registrations do not pay for it.
    if (group < 0 && current_group_ < 0) {
        std::ostringstream text;
        text << *c;
        group_or_current(group, "clause", text.str());
    }
    group = group < 0 ? current_group_ : group;
    ensure_group(group);
    // The reference is taken even when the clause is already a member; the inserted flag in the
    // log tells the two cases apart.
    c->acquire();
    const bool inserted = groups_[static_cast<std::size_t>(group)].clauses.insert(c).second;
    if (!addition_marks_.empty()) {
        additions_.push_back(Addition{group, -1, c, inserted, false, false});
    }
    sets_built_ = false;
}

void AtomClassifier::pop_backtrack_point(int kept_vars) {
    if (addition_marks_.empty()) {
        return;
    }
    // Marks are indexes into the log. With marks 0 and 3 and five entries, this pop undoes entries
    // 4 and 3 and leaves 0 to 2 to the outer point.
    const std::size_t mark = addition_marks_.back();
    addition_marks_.pop_back();
    // The cached sides are keyed by variable number, and variables from kept_vars upward do not
    // outlive the pop.
    stray_sides_.clear();
    std::vector<std::pair<int, int>> placements;
    std::vector<int> atoms;
    // Latest first, so that each atom's symbols are uncounted while its
    // variable still has the term they were counted from.
    while (additions_.size() > mark) {
        const Addition a = additions_.back();
        additions_.pop_back();
        // A forgotten entry has nothing left to undo, and its group may have been emptied since.
        if (a.group < 0) {
            continue;
        }
        if (a.atom >= 0 && a.atom < kept_vars) {
            atoms.push_back(a.atom);
            if (a.placed) {
                placements.emplace_back(a.group, a.atom);
            }
        }
        Group& g = groups_[static_cast<std::size_t>(a.group)];
        if (a.clause) {
            // Every registration took a reference; only the first made the
            // clause a member.
            if (a.inserted) {
                g.clauses.erase(a.clause);
            }
            // The release comes after the erase, so the group never holds a pointer to a clause
            // that may be gone.
            a.clause->release();
            continue;
        }
        // remove_atom took back what an atom removed meanwhile counted.
        if (g.atoms.find(a.atom) == g.atoms.end()) {
            continue;
        }
        if (a.counted) {
            update_symbols(static_cast<unsigned>(a.group), a.atom, false);
        }
        if (a.inserted) {
            g.atoms.erase(a.atom);
        }
    }
    // The groups are as they were at the push. A placement returns while its
    // group's symbols still cover the atom; an atom that stays in the engine
    // with no group, as the atoms of popped formulas do, joins the groups
    // that cover it, as a theory places a new atom.
    std::sort(placements.begin(), placements.end());
    // One atom may have been placed in a group several times; without this, each duplicate would
    // raise the symbol counts again.
    placements.erase(std::unique(placements.begin(), placements.end()), placements.end());
    for (const auto& [group, atom] : placements) {
        const Term* t = counted_term(atom);
        if (t && !is_removed(group) &&
            term_is_pure(t, groups_[static_cast<std::size_t>(group)].symbols, false)) {
            // The group already covers the atom's uninterpreted symbols, so one return cannot make
            // another possible and their order does not matter. If an outer backtrack point is
            // open, the return is logged there and undone by its pop.
            add_atom(atom, group);
        }
    }
    std::sort(atoms.begin(), atoms.end());
    atoms.erase(std::unique(atoms.begin(), atoms.end()), atoms.end());
    for (int atom : atoms) {
        const Term* t = counted_term(atom);
        // Guard atoms stay outside the groups, and an atom that still has a group needs no new
        // one.
        if (!t || is_btpoint_atom(atom) || has_atom(atom)) {
            continue;
        }
        for (int group : get_compatible_groups(t, false)) {
            if (!is_removed(group)) {
                add_atom(atom, group);
            }
        }
    }
    sets_built_ = false;
}

void AtomClassifier::forget_additions(int group, const dpll::Clause* c) {
    for (Addition& a : additions_) {
        if (a.group == group && (!c || a.clause == c)) {
            // The reference of a repeated registration is not the member's.
            if (a.clause && !a.inserted) {
                a.clause->release();
            }
            // The entry is blanked rather than erased, because the open backtrack points hold
            // indexes into this log.
            a.group = -1;
        }
    }
}

void AtomClassifier::clear_temporary_atoms() {
    temporary_A_atoms_.clear();
    temporary_B_atoms_.clear();
}

void AtomClassifier::remove_atom(int atom) {
    stray_sides_.erase(atom);
    if (btpoint_atoms_.erase(atom)) {
        return;
    }
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (groups_[g].atoms.erase(atom)) {
            // The symbols are found through the variable's term, so the atom has to be removed
            // while the engine still has that term.
            update_symbols(static_cast<unsigned>(g), atom, false);
        }
    }
}

void AtomClassifier::remove_group(int group) {
    removed_groups_.insert(group);
    // This has to precede emptying the group: it releases the references of repeated
    // registrations, and the loop below those of the members.
    forget_additions(group, nullptr);
    Group& g = groups_[static_cast<std::size_t>(group)];
    for (dpll::Clause* c : g.clauses) {
        c->release();
    }
    // The slot stays, empty, so that the ids of later groups do not shift. The id passed in must
    // name an existing group.
    g = Group();
    sets_built_ = false;
}

// The first k + 1 groups become A: k = 2 gives 0, 1 and 2, while k = -1 leaves A empty and every
// live group in B.
void AtomClassifier::set_frontier(int k) {
    A_groups_.clear();
    for (int i = 0; i <= k; ++i) {
        A_groups_.insert(i);
    }
    if (k >= 0) {
        ensure_group(k);
    }
    build_symbols_sets();
}

// The ids of A come from the caller and may be negative or past the last group, hence the range
// checks. The B test has none and relies on being given an index into the groups.
bool AtomClassifier::is_live_A(int id) const {
    return id >= 0 && static_cast<std::size_t>(id) < groups_.size() && !is_removed(id) &&
           A_groups_.find(id) != A_groups_.end();
}

bool AtomClassifier::is_live_B(int id) const {
    return !is_removed(id) && A_groups_.find(id) == A_groups_.end();
}

void AtomClassifier::build_symbols_sets() {
    A_symbols_.clear();
    B_symbols_.clear();
    stray_sides_.clear();
    // One byte per variable: 1 for A, 2 for B, and 3 for an atom with live groups on both sides.
    // Zero means no live group has it.
    atom_flags_.assign(static_cast<std::size_t>(engine_ ? engine_->num_vars() : 0), 0);
    auto mark = [this](const Group& g, std::uint8_t flag) {
        for (int v : g.atoms) {
            // A group can hold the number of a variable that the engine has yet to make, which
            // lies past the end of the flags.
            if (v >= 0 && static_cast<std::size_t>(v) < atom_flags_.size()) {
                atom_flags_[static_cast<std::size_t>(v)] |= flag;
            }
        }
    };
    for (int id : A_groups_) {
        if (is_live_A(id)) {
            const Group& g = groups_[static_cast<std::size_t>(id)];
            for (const auto& entry : g.symbols) {
                A_symbols_.insert(entry.first);
            }
            mark(g, 1);
        }
    }
    for (std::size_t id = 0; id < groups_.size(); ++id) {
        if (is_live_B(static_cast<int>(id))) {
            const Group& g = groups_[id];
            for (const auto& entry : g.symbols) {
                B_symbols_.insert(entry.first);
            }
            mark(g, 2);
        }
    }
    // Temporary atoms belong to one choice of A and B, so they have to be added after the groups
    // are chosen.
    clear_temporary_atoms();
    sets_built_ = true;
}

void AtomClassifier::gc(bool release_clauses) {
    // The symbol sets are emptied as well, so purity queries need a new choice of groups or a
    // rebuild first.
    sets_built_ = false;
    A_symbols_.clear();
    B_symbols_.clear();
    stray_sides_.clear();
    atom_flags_.clear();
    if (!release_clauses) {
        return;
    }
    std::vector<dpll::Clause*> unused;
    for (Group& g : groups_) {
        unused.clear();
        for (dpll::Clause* c : g.clauses) {
            // A count of 1 means that only this membership holds the clause. One that sits in two
            // groups, or was registered twice, has a higher count and stays.
            if (c->ref_count() == 1) {
                unused.push_back(c);
            }
        }
        // The unused clauses are gathered first, as erasing them during the loop above would
        // disturb the set being iterated.
        for (dpll::Clause* c : unused) {
            // Without this, a later pop would find the logged registration and release the clause
            // a second time.
            forget_additions(static_cast<int>(&g - groups_.data()), c);
            g.clauses.erase(c);
            c->release();
        }
    }
}

bool AtomClassifier::atom_is_of(int atom, std::uint8_t flag, const hsh::HashSet<int>& temporary,
                                bool of_A) const {
    if (temporary.find(atom) != temporary.end()) {
        return true;
    }
    // A variable made after the last rebuild has no flags: its groups answer.
    if (sets_built_ && atom >= 0 && static_cast<std::size_t>(atom) < atom_flags_.size()) {
        const std::uint8_t flags = atom_flags_[static_cast<std::size_t>(atom)];
        // Membership in a live group outranks purity: an atom flagged 2 is not of A even if A's
        // symbols cover its term. Only flag 0 falls back to the symbols.
        return flags ? (flags & flag) != 0 : (stray_sides(atom) & flag) != 0;
    }
    auto has = [atom](const Group& g) { return g.atoms.find(atom) != g.atoms.end(); };
    if (some_group_of(of_A, has)) {
        return true;
    }
    // The same precedence without flags: the symbols decide only when no live group of the other
    // side has the atom either.
    return !some_group_of(!of_A, has) && (stray_sides(atom) & flag) != 0;
}

std::uint8_t AtomClassifier::stray_sides(int atom) const {
    if (atom < 0 || is_btpoint_atom(atom)) {
        return 0;
    }
    auto it = stray_sides_.find(atom);
    if (it != stray_sides_.end()) {
        return it->second;
    }
    const std::vector<const Term*>& terms = engine_->get_var_terms();
    const Term* t = static_cast<std::size_t>(atom) < terms.size()
                        ? terms[static_cast<std::size_t>(atom)]
                        : nullptr;
    // An atom whose variable has no term is of neither side; one whose symbols both sides cover
    // gets 3. The result holds only for the current symbol sets, so it is dropped whenever they
    // are rebuilt.
    std::uint8_t sides = 0;
    if (t) {
        sides =
            static_cast<std::uint8_t>((term_is_A_pure(t) ? 1 : 0) | (term_is_B_pure(t) ? 2 : 0));
    }
    stray_sides_[atom] = sides;
    return sides;
}

bool AtomClassifier::clause_is_of(const dpll::Clause* c, bool of_A) const {
    // The set stores non-const pointers, so the cast only makes a lookup key; the clause is not
    // changed.
    dpll::Clause* key = const_cast<dpll::Clause*>(c);
    return some_group_of(of_A,
                         [key](const Group& g) { return g.clauses.find(key) != g.clauses.end(); });
}

bool AtomClassifier::has_atom(int atom) const {
    // The engine answers -1 for a term that has no variable.
    if (atom == -1) {
        return false;
    }
    for (const Group& g : groups_) {
        if (g.atoms.find(atom) != g.atoms.end()) {
            return true;
        }
    }
    return false;
}

bool AtomClassifier::has_atom(const Term* t) const {
    return has_atom(engine_->proxy_for_term(t));
}

bool AtomClassifier::has_atom(int atom, int group) const {
    const Group& g = groups_[static_cast<std::size_t>(group)];
    return atom != -1 && g.atoms.find(atom) != g.atoms.end();
}

bool AtomClassifier::symbol_is_common(const Symbol* s, bool strict) const {
    if (!strict && is_interpreted(s)) {
        return true;
    }
    return contains(A_symbols_, s) && contains(B_symbols_, s);
}

bool AtomClassifier::term_is_mixed(const Term* t) {
    const int v = engine_->proxy_for_term(t);
    if (v != -1) {
        for (const Group& g : groups_) {
            if (g.atoms.find(v) != g.atoms.end()) {
                return false;
            }
        }
    }
    int uncovered = 0;
    for (const Group& g : groups_) {
        if (!term_is_pure(t, g.symbols, false) && ++uncovered > 1) {
            return true;
        }
    }
    return false;
}

int AtomClassifier::get_term_status(const Term* t) {
    // B is asked first, so a term that both sides cover yields 1 rather than 0.
    if (term_is_B_pure(t)) {
        return 1;
    }
    return term_is_A_pure(t) ? 0 : 2;
}

// Removed groups are not filtered out. They have no symbols, yet a term made only of interpreted
// symbols is compatible with them unless strict, so callers have to test for removal.
std::vector<int> AtomClassifier::get_compatible_groups(const Term* t, bool strict) {
    std::vector<int> out;
    for (std::size_t id = 0; id < groups_.size(); ++id) {
        if (term_is_pure(t, groups_[id].symbols, strict)) {
            out.push_back(static_cast<int>(id));
        }
    }
    return out;
}

void AtomClassifier::get_term_symbols(const Term* t, SymbolSet& out) const {
    // Symbols are added to what the set already holds. The shared marks mean that two such walks
    // must not overlap, although the method is const.
    SymbolCollectorCallback callback(&out);
    TermVisitor<SymbolCollectorCallback> visitor(&callback, true, &symbol_marks_);
    visitor.visit(t, true);
}

const Term* AtomClassifier::counted_term(int atom) const {
    if (!engine_ || atom < 0) {
        return nullptr;
    }
    const std::vector<const Term*>& terms = engine_->get_var_terms();
    if (static_cast<std::size_t>(atom) >= terms.size() || !terms[static_cast<std::size_t>(atom)]) {
        return nullptr;
    }
    const Term* t = terms[static_cast<std::size_t>(atom)];
    TermManager* mgr = term_manager();
    const Symbol* s = t->get_symbol();
    // Truth constants and terms headed by one of these connectives count nothing: the variable of
    // a conjunction of p and q brings the symbols of neither into the group.
    if (s->get_output_type() != mgr->get_bool_type() || s == mgr->get_true_symbol() ||
        s == mgr->get_false_symbol() || s == mgr->get_and_symbol() || s == mgr->get_or_symbol() ||
        s == mgr->get_not_symbol() || s == mgr->get_iff_symbol()) {
        return nullptr;
    }
    return t;
}

void AtomClassifier::update_symbols(unsigned group, int atom, bool add) {
    const Term* t = counted_term(atom);
    if (!t) {
        return;
    }
    // Collecting into a set first counts a symbol once per registration, however often it occurs:
    // f(f(x)) adds 1 to f and 1 to x.
    SymbolSet symbols;
    get_term_symbols(t, symbols);
    SymbolCounts& counts = groups_[group].symbols;
    for (const Symbol* sym : symbols) {
        if (add) {
            ++counts[sym];
            continue;
        }
        auto it = counts.find(sym);
        // An entry must vanish at zero, because purity tests look at whether the key is present
        // and not at its count.
        if (it != counts.end() && --it->second == 0) {
            counts.erase(sym);
        }
    }
}

void AtomClassifier::debug_dump() const {
    std::cout << "BEGIN CLASSIFIER DUMP\n";
    std::cout << "A INDICES: ";
    for (int id : A_groups_) {
        std::cout << id << " ";
    }
    std::cout << "\nGROUPS:\n";
    std::vector<int> atoms;
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        atoms.assign(groups_[i].atoms.begin(), groups_[i].atoms.end());
        // Hash order is arbitrary; sorting makes the atom lists of two dumps comparable.
        std::sort(atoms.begin(), atoms.end());
        std::cout << "#" << i << ": ";
        for (int v : atoms) {
            std::cout << v << " ";
        }
        std::cout << "\n";
    }
    std::cout << "END CLASSIFIER DUMP" << std::endl;
}

void AtomClassifierSink::begin_clause(bool definition) {
    sink_->begin_clause(definition);
}

int AtomClassifierSink::create_label(const Term* t) {
    return sink_->create_label(t);
}

void AtomClassifierSink::add_literal(const Term* t, bool negated) {
    const Term* atom = t;
    // The engine's variable belongs to the atom, so nested negations are stripped for the lookup:
    // not not p asks about p. The sink still receives the literal as given.
    while (atom->get_symbol() == mgr_->get_not_symbol()) {
        atom = atom->get_child(0);
    }
    DpllSolver* engine = sink_->get_engine();
    const int group = classifier_->get_current_group();
    const bool is_new = engine->proxy_for_term(atom) == -1;
    if (is_new) {
        // The next variable joins the group before the engine makes it, so
        // that it is a group atom while the theories are told about it.
        classifier_->add_atom(engine->num_vars(), -1);
    }
    const int var = dpll::lit_var(sink_->add_literal(t, negated));
    // The label that guards a formula under shallow incrementality belongs
    // to no group.
    if (classifier_->is_btpoint_atom(var)) {
        return;
    }
    // A new atom is registered again because it may have had no term the first time, so its
    // symbols could not be counted. A known atom already in the group is skipped, which keeps
    // repeated occurrences from raising the counts.
    if (is_new || group < 0 || static_cast<std::size_t>(group) >= classifier_->num_groups() ||
        !classifier_->has_atom(var, group)) {
        classifier_->add_atom(var, -1);
    }
}

dpll::Clause* AtomClassifierSink::end_clause() {
    dpll::Clause* c = sink_->end_clause();
    // The sink may return no clause, and then there is nothing to register.
    if (c) {
        classifier_->add_clause(c, -1);
    }
    return c;
}

} // namespace itp
} // namespace zent
