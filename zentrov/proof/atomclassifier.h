// Interpolation groups: which engine atoms, clauses and symbols belong to
// which group, and from them the A/B view of one interpolation query.
#ifndef ZENTROV_PROOF_ATOMCLASSIFIER_H
#define ZENTROV_PROOF_ATOMCLASSIFIER_H

#include "zentrov/clause/clause.h"
#include "zentrov/terms/symbol.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zent {

class DpllClauseSink;
class DpllSolver;
class TermManager;

namespace itp {

// Groups are ids counted from 0. A is the set of live groups named by the
// query, B every other live group; a removed group never returns. The A/B
// tables are a snapshot taken by set_A_groups and set_frontier.
class AtomClassifier {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // Copies leave the clause reference counts alone: the classifier takes
    // and releases the references itself.
    struct Group {
        hsh::HashSet<int> atoms;
        hsh::HashSet<dpll::Clause*> clauses;
        hsh::HashMap<const Symbol*, unsigned> symbols;
    };

    using SymbolSet = hsh::HashSet<const Symbol*>;
    using SymbolCounts = hsh::HashMap<const Symbol*, unsigned>;

    AtomClassifier();
    AtomClassifier(const AtomClassifier&) = delete;
    AtomClassifier& operator=(const AtomClassifier&) = delete;
    // Releases the reference held on every clause of every group.
    ~AtomClassifier();

    void set_dpll_solver(DpllSolver* engine) { engine_ = engine; }
    DpllSolver* get_dpll_solver() const { return engine_; }
    void set_current_group(int group) { current_group_ = group; }
    int get_current_group() const { return current_group_; }

    int new_group_index();
    std::size_t num_groups() const { return groups_.size(); }
    // A negative group is the current one.
    void add_atom(int atom, int group);
    void add_atom_to_same_groups(int atom, int other);
    void add_clause(dpll::Clause* c, int group);
    void add_btpoint_atom(int atom) { btpoint_atoms_.insert(atom); }
    bool is_btpoint_atom(int atom) const {
        return btpoint_atoms_.find(atom) != btpoint_atoms_.end();
    }
    const hsh::HashSet<int>& get_btpoint_atoms() const { return btpoint_atoms_; }
    void add_temporary_A_atom(int atom) { temporary_A_atoms_.insert(atom); }
    void add_temporary_B_atom(int atom) { temporary_B_atoms_.insert(atom); }
    void clear_temporary_atoms();
    void remove_atom(int atom);
    void remove_group(int group);
    // A pop takes back every atom and clause that the groups received since
    // the matching push: a group keeps what its formulas below the backtrack
    // point gave it, and stays usable. Of the atoms whose variables outlive
    // the pop (those below kept_vars), one that a theory placed in a group
    // since the push stays there while the group's symbols cover it, and one
    // left in no group joins the groups whose symbols cover it.
    void push_backtrack_point() { addition_marks_.push_back(additions_.size()); }
    void pop_backtrack_point(int kept_vars);
    bool is_removed(int group) const {
        return removed_groups_.find(group) != removed_groups_.end();
    }

    template <class Iter> void set_A_groups(Iter begin, Iter end);
    void set_A_groups(const std::vector<int>& ids) { set_A_groups(ids.begin(), ids.end()); }
    void set_frontier(int k);
    void build_symbols_sets();
    void gc(bool release_clauses);

    // An atom of no group (one that only popped formulas or lemmas had) is
    // of the sides whose symbols cover its term.
    bool atom_is_of_A(int atom) const { return atom_is_of(atom, 1, temporary_A_atoms_, true); }
    bool atom_is_of_B(int atom) const { return atom_is_of(atom, 2, temporary_B_atoms_, false); }
    bool is_of_A(const dpll::Clause* c) const { return clause_is_of(c, true); }
    bool is_of_B(const dpll::Clause* c) const { return clause_is_of(c, false); }
    bool has_atom(int atom) const;
    bool has_atom(const Term* t) const;
    bool has_atom(int atom, int group) const;

    bool symbol_is_common(const Symbol* s, bool strict) const;
    // Every symbol of t (interpreted ones skipped unless strict) is in the
    // set, or is a key of the map.
    template <class Symbols>
    bool term_is_pure(const Term* t, const Symbols& symbols, bool strict) const;
    bool term_is_A_pure(const Term* t) const { return term_is_pure(t, A_symbols_, false); }
    bool term_is_B_pure(const Term* t) const { return term_is_pure(t, B_symbols_, false); }
    bool term_is_AB_mixed(const Term* t) { return !term_is_A_pure(t) && !term_is_B_pure(t); }
    // Mixed when at least two groups fail to cover t's symbols, unless t's
    // variable is an atom of some group.
    bool term_is_mixed(const Term* t);
    // 1 when B-pure, else 0 when A-pure, else 2.
    int get_term_status(const Term* t);
    std::vector<int> get_compatible_groups(const Term* t, bool strict);
    void get_term_symbols(const Term* t, SymbolSet& out) const;
    void update_symbols(unsigned group, int atom, bool add);

    void debug_dump() const;

private:
    TermManager* term_manager() const;
    bool is_live_A(int id) const;
    bool is_live_B(int id) const;
    bool atom_is_of(int atom, std::uint8_t flag, const hsh::HashSet<int>& temporary,
                    bool of_A) const;
    // The side flags of an atom of no live group, from its term's purity.
    std::uint8_t stray_sides(int atom) const;
    // Whether some live group of A (of B) satisfies the test.
    template <class Test> bool some_group_of(bool of_A, Test test) const {
        for (std::size_t id = 0; id < groups_.size(); ++id) {
            const int g = static_cast<int>(id);
            if ((of_A ? is_live_A(g) : is_live_B(g)) && test(groups_[id])) {
                return true;
            }
        }
        return false;
    }
    bool clause_is_of(const dpll::Clause* c, bool of_A) const;
    // The term whose symbols a registration of the atom counts, or null.
    const Term* counted_term(int atom) const;
    // The registrations of the group's clause (of all its atoms and clauses
    // when null) are no longer taken back by a pop.
    void forget_additions(int group, const dpll::Clause* c);
    // The group a negative id stands for; raises when there is none.
    int group_or_current(int group, const char* what, const std::string& item) const;
    void ensure_group(int group);
    bool is_interpreted(const Symbol* s) const;
    static bool contains(const SymbolSet& set, const Symbol* s) { return set.find(s) != set.end(); }
    static bool contains(const SymbolCounts& map, const Symbol* s) {
        return map.find(s) != map.end();
    }

    std::vector<Group> groups_;
    hsh::HashSet<int> btpoint_atoms_;
    hsh::HashSet<int> temporary_A_atoms_;
    hsh::HashSet<int> temporary_B_atoms_;
    hsh::HashSet<int> A_groups_;
    int current_group_;
    bool sets_built_;
    SymbolSet A_symbols_;
    SymbolSet B_symbols_;
    std::vector<std::uint8_t> atom_flags_;
    mutable std::vector<const Term*> work_stack_;
    // Terms already checked by the current purity walk.
    mutable hsh::HashSet<const Term*> work_seen_;
    // stray_sides of the atoms asked since the symbol sets were built.
    mutable hsh::HashMap<int, std::uint8_t> stray_sides_;
    // Lent to the symbol walks, which leave them clear: no walk pays for a
    // mark vector sized to the largest term id.
    mutable std::vector<bool> symbol_marks_;
    DpllSolver* engine_;
    hsh::HashSet<int> removed_groups_;

    // A registration made while a backtrack point is open.
    struct Addition {
        int group; // -1 once forgotten
        int atom;  // -1 for a clause
        dpll::Clause* clause;
        bool inserted; // the atom or clause was new to the group
        bool counted;  // the atom's symbols were counted
        bool placed;   // a theory named the group of the atom
    };
    std::vector<Addition> additions_;
    // Where each open backtrack point's additions begin.
    std::vector<std::size_t> addition_marks_;
};

template <class Iter> void AtomClassifier::set_A_groups(Iter begin, Iter end) {
    A_groups_.clear();
    int largest = -1;
    bool any = false;
    for (Iter it = begin; it != end; ++it) {
        A_groups_.insert(*it);
        largest = any ? std::max(largest, static_cast<int>(*it)) : static_cast<int>(*it);
        any = true;
    }
    if (any && largest >= 0) {
        ensure_group(largest);
    }
    build_symbols_sets();
}

template <class Symbols>
bool AtomClassifier::term_is_pure(const Term* t, const Symbols& symbols, bool strict) const {
    return walk_distinct_subterms(t, work_stack_, work_seen_, [&](const Term* u) {
        const Symbol* s = u->get_symbol();
        return (strict || !is_interpreted(s)) && !contains(symbols, s) ? STOP_VISIT
                                                                       : VISIT_CHILDREN;
    });
}

// The clause sink of the CNF conversion while clauses are classified: it
// forwards to the engine's sink and registers every literal's atom and every
// clause in the current group.
class AtomClassifierSink {
public:
    AtomClassifierSink(TermManager* mgr, AtomClassifier* classifier, DpllClauseSink* sink)
        : mgr_(mgr), classifier_(classifier), sink_(sink) {}

    void begin_clause(bool definition);
    int create_label(const Term* t);
    void add_literal(const Term* t, bool negated);
    dpll::Clause* end_clause();

private:
    TermManager* mgr_;
    AtomClassifier* classifier_;
    DpllClauseSink* sink_;
};

} // namespace itp
} // namespace zent

#endif
