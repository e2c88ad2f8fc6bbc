/*
 * Keeps linear equations solved for their basic variables and moves them between three places: the
 * equations_ store that owns them, the active rows, and the set-aside rows of eliminated
 * variables. Rows and set-aside entries are pointers into the store, a std::list, so they stay
 * valid as it grows. The first check() loads the stored equations as they are; an equation added
 * after that is first rewritten in terms of the current non-basic variables. Each row change
 * updates columns_ with it, because pivoting and substitution find the affected rows through the
 * columns alone.
 */
#include "zentrov/theory/la/tableau.h"

#include "zentrov/utils/sortimpl.h"

#include <algorithm>

namespace zent {
namespace la {

Tableau::Tableau(int /*verbosity*/) : elim_integral_(true), built_(false) {}

bool Tableau::has_variable(int v) const {
    return is_basic(v) || columns_.find(v) != columns_.end();
}

// The reference points into columns_, so a pivot can change or destroy the set. Finish walking it
// before changing the tableau.
const VarSet& Tableau::basics_of(int v) const {
    auto it = columns_.find(v);
    return it == columns_.end() ? empty_set_ : it->second;
}

std::vector<int> Tableau::get_all_variables() const {
    std::vector<int> vars;
    vars.reserve(rows_.count() + columns_.size());
    for (auto it = rows_.key_begin(); it != rows_.key_end(); ++it) {
        vars.push_back(*it);
    }
    for (const auto& column : columns_) {
        vars.push_back(column.first);
    }
    return vars;
}

// The columns of a row are looked up in a first pass and changed in a second,
// so that the reads of their storage overlap instead of waiting in turn.
void Tableau::add_row(int b, Equation* eq) {
    rows_[b] = eq;
    column_scratch_.clear();
    for (const Equation::VarCoeff& e : *eq) {
        // Entries with ids below 1 stay in the row but get no column, so they are never found as
        // pivot candidates through columns_.
        if (e.var >= 1 && e.var != b) {
            VarSet& column = columns_[e.var];
            column.prefetch_last();
            column_scratch_.emplace_back(e.var, &column);
        }
    }
    for (const auto& column : column_scratch_) {
        column.second->insert(b);
    }
}

void Tableau::erase_from_column(int v, int basic) {
    auto it = columns_.find(v);
    if (it == columns_.end()) {
        return;
    }
    it->second.erase(basic);
    // An emptied column is dropped at once, since has_variable and the variable counts take a
    // column's existence as the variable's presence.
    if (it->second.empty()) {
        columns_.erase(v);
    }
}

// Detaches b's row and returns it still owned by equations_. b must be basic, as the row is read
// without a check.
Equation* Tableau::remove_row(int b) {
    Equation* eq = rows_.get(b);
    column_scratch_.clear();
    for (const Equation::VarCoeff& e : *eq) {
        if (e.var >= 1 && e.var != b) {
            auto it = columns_.find(e.var);
            if (it != columns_.end()) {
                it->second.prefetch_last();
                column_scratch_.emplace_back(e.var, &it->second);
            }
        }
    }
    // Erasing an emptied column frees only its own node.
    for (const auto& column : column_scratch_) {
        column.second->erase(b);
        if (column.second->empty()) {
            columns_.erase(column.first);
        }
    }
    rows_.erase(b);
    return eq;
}

// Replaces v by def in each row that contains v. Without a column no row has v, and nothing is
// done.
void Tableau::substitute_var(int v, const Equation& def) {
    auto kit = columns_.find(v);
    if (kit == columns_.end()) {
        return;
    }
    // Nodes of the map never move, so the column stays valid while others
    // are created. A row joins the columns of the entries it gains and
    // leaves those of the entries that cancel.
    const VarSet& column = kit->second;
    for (int basic : column) {
        cancelled_scratch_.clear();
        added_scratch_.clear();
        entry_scratch_.clear();
        rows_.get(basic)->substitute_var(v, def, &cancelled_scratch_, entry_scratch_,
                                         &added_scratch_);
        for (int y : added_scratch_) {
            if (y >= 1) {
                columns_[y].insert(basic);
            }
        }
        for (int l : cancelled_scratch_) {
            erase_from_column(l, basic);
        }
    }
    // Erased only now because the loop walks this very set; by this point no row mentions v.
    columns_.erase(v);
}

// The leaving row comes out first so that it is not substituted into itself. Then it is solved for
// entering, put into the other rows and added back under its new key. With x = 2y + z and w = y +
// z, pivoting x against y gives y = x/2 - z/2 and w = x/2 + z/2.
void Tableau::pivot(int leaving, int entering) {
    Equation* eq = remove_row(leaving);
    eq->change_basic_var(entering);
    substitute_var(entering, *eq);
    add_row(entering, eq);
}

std::string Tableau::to_str() const {
    std::string s = "ROWS:\n";
    for (auto it = rows_.key_begin(); it != rows_.key_end(); ++it) {
        const Equation* row = rows_.get(*it);
        s += "s: ";
        s += std::to_string(*it);
        s += " <--> ";
        s += row ? row->to_str(false) : " NULL! ";
        s += '\n';
    }
    s += "\nCOLS:\n";
    return s;
}

// v must be eliminated at present. The lookup goes through elim_index_ because eliminated_ may
// also hold older entries for the same variable.
Equation* Tableau::get_eliminated_equation(int v) const {
    return eliminated_[elim_index_.find(v)->second].second;
}

void Tableau::add_equation(const Equation& eq, bool now, std::vector<int>* out) {
    // The copy in the list is the one that rows point to and rewrite in place; the caller's
    // equation is left untouched. With now false it is only stored.
    equations_.push_back(eq);
    if (now) {
        do_add_equation(&equations_.back(), out);
    }
}

bool Tableau::check() {
    if (!built_) {
        build_initial_matrix();
        built_ = true;
    }
    return true;
}

void Tableau::build_initial_matrix() {
    if (!equations_.empty()) {
        int m = 0;
        for (const Equation& eq : equations_) {
            m = std::max(m, eq.get_basic_var());
        }
        rows_.reserve(static_cast<std::size_t>(m) + 1);
    }
    // built_ is still false here, so rows go in without substitution. The stored equations must
    // therefore already be in solved form with respect to one another.
    for (Equation& eq : equations_) {
        do_add_equation(&eq, nullptr);
    }
}

void Tableau::do_add_equation(Equation* eq, std::vector<int>* out) {
    int b = eq->get_basic_var();
    if (built_) {
        std::vector<int> substitute;
        std::vector<int> restore;
        // The variables are collected first, because substitute_var changes the entries being
        // walked. An eliminated one goes in both lists: its row must be active again before it can
        // be substituted.
        for (const Equation::VarCoeff& e : *eq) {
            if (e.var == b) {
                continue;
            }
            if (is_basic(e.var)) {
                substitute.push_back(e.var);
            } else if (is_eliminated(e.var)) {
                substitute.push_back(e.var);
                restore.push_back(e.var);
            }
        }
        // Most recently eliminated first: a set-aside row mentions only
        // variables eliminated after it, so restoring in this order never
        // restores one of the others on the way.
        zent::sort(restore, [this](int a, int c) {
            return elim_index_.find(a)->second > elim_index_.find(c)->second;
        });
        if (out) {
            out->insert(out->end(), restore.begin(), restore.end());
        }
        for (int v : restore) {
            // Tested again because uneliminate recurses through do_add_equation and may already
            // have brought v back.
            if (is_eliminated(v)) {
                uneliminate(v, out);
            }
        }
        // One pass is enough, since active rows mention only non-basic variables besides their
        // own. For a new s = x + y and a row x = 2y - z, the result is s = 3y - z.
        for (int v : substitute) {
            entry_scratch_.clear();
            eq->substitute_var(v, *rows_.get(v), nullptr, entry_scratch_);
        }
    }
    add_row(b, eq);
}

// The row was not updated while set aside, so it may mention variables that have since become
// basic or been eliminated. do_add_equation resolves both before v becomes basic again.
void Tableau::uneliminate(int v, std::vector<int>* out) {
    Equation* eq = get_eliminated_equation(v);
    do_add_equation(eq, out);
    elim_index_.erase(v);
}

// A short row brings fewer entries into the other rows when it is pivoted on. Ties keep the first
// row found; -1 means no row contains v.
int Tableau::shortest_row_with(int v) const {
    int best = -1;
    std::size_t best_size = 0;
    for (int basic : basics_of(v)) {
        std::size_t n = rows_.get(basic)->size();
        if (best < 0 || n < best_size) {
            best = basic;
            best_size = n;
        }
    }
    return best;
}

void Tableau::drop_empty_columns() {
    std::vector<int> empty;
    for (const auto& column : columns_) {
        if (column.second.empty()) {
            empty.push_back(column.first);
        }
    }
    for (int v : empty) {
        columns_.erase(v);
    }
}

void Tableau::eliminate_variables(const VarSet& vars) {
    eliminated_.reserve(eliminated_.size() + vars.size());
    for (int f : vars) {
        if (!is_basic(f)) {
            int row = shortest_row_with(f);
            // A variable in no row has nothing to set aside and is not marked as eliminated.
            if (row < 0) {
                continue;
            }
            pivot(row, f);
        }
        // The index is the slot that emplace_back fills below. Eliminating a variable again
        // overwrites its index, which leaves the earlier entry stale.
        elim_index_[f] = eliminated_.size();
        Equation* eq = remove_row(f);
        eliminated_.emplace_back(f, eq);
        // One fractional coefficient clears the flag for good; restoring the row later does not
        // set it again.
        if (elim_integral_) {
            for (const Equation::VarCoeff& e : *eq) {
                if (!e.coeff.is_integer()) {
                    elim_integral_ = false;
                    break;
                }
            }
        }
    }
    drop_empty_columns();
}

void Tableau::restore_mentioning(int v, std::vector<int>* restored) {
    std::vector<int> holders;
    for (std::size_t i = 0; i < eliminated_.size(); ++i) {
        int y = eliminated_[i].first;
        auto it = elim_index_.find(y);
        // The index tests must come before the pointer is followed: a stale entry's equation may
        // already have been erased by remove_variable. If y was set aside at slot 0, restored and
        // set aside again at slot 4, only slot 4 counts.
        if (it != elim_index_.end() && it->second == i && eliminated_[i].second->find(v) >= 0) {
            holders.push_back(y);
        }
    }
    // Latest eliminated first, and tested again, because restoring one holder can restore others
    // on the way.
    for (auto it = holders.rbegin(); it != holders.rend(); ++it) {
        if (is_eliminated(*it)) {
            if (restored) {
                restored->push_back(*it);
            }
            uneliminate(*it, restored);
        }
    }
}

void Tableau::remove_variable(int v, std::vector<int>* restored, int* left_basis) {
    if (left_basis) {
        *left_basis = -1;
    }
    // Set-aside rows that mention v go back into the tableau first, so that
    // removing v projects it out of them too.
    restore_mentioning(v, restored);
    Equation* eq = nullptr;
    // If v was itself eliminated, its set-aside row contains v, so the step above has already made
    // it basic again.
    if (is_basic(v)) {
        eq = remove_row(v);
    } else {
        int row = shortest_row_with(v);
        if (row >= 0) {
            // Pivoting makes v basic and clears it from the other rows, so dropping its row
            // removes the last mention of it.
            pivot(row, v);
            eq = remove_row(v);
            if (left_basis) {
                *left_basis = row;
            }
        }
    }
    drop_empty_columns();
    if (eq) {
        for (auto it = equations_.end(); it != equations_.begin();) {
            --it;
            // Matched by address, as rows point straight into the list. Erasing destroys the
            // equation, so it has to be out of rows_ by now.
            if (&*it == eq) {
                equations_.erase(it);
                break;
            }
        }
    }
}

} // namespace la
} // namespace zent
