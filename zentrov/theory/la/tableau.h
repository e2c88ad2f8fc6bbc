// The simplex tableau in solved form: rows by basic variable, columns by
// non-basic variable, the store of told equations and the variables set
// aside with their rows before the search.
#ifndef ZENTROV_THEORY_LA_TABLEAU_H
#define ZENTROV_THEORY_LA_TABLEAU_H

#include "zentrov/theory/la/equation.h"
#include "zentrov/theory/la/varcontainers.h"
#include "zentrov/utils/hashmap.h"

#include <cstddef>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace zent {
namespace la {

// Every row holds its basic variable with coefficient -1 and otherwise only
// non-basic variables; columns[v] holds exactly the basic variables of the
// rows that contain the non-basic v. An eliminated variable is in no row and
// has no column; its set-aside row is over variables that were non-basic
// when it was eliminated.
class Tableau {
public:
    using ColumnMap = hsh::HashMap<int, VarSet>;

    explicit Tableau(int verbosity);
    Tableau(const Tableau&) = delete;
    Tableau& operator=(const Tableau&) = delete;

    bool is_basic(int v) const { return rows_.contains(v); }
    bool has_variable(int v) const;
    // The row of a basic variable.
    Equation* get_row(int b) const { return rows_.get(b); }
    // The basic variables whose rows contain v (empty for a variable without
    // column).
    const VarSet& basics_of(int v) const;
    VarSet::iterator basics_of_begin(int v) const { return basics_of(v).begin(); }
    VarSet::iterator basics_of_end(int v) const { return basics_of(v).end(); }
    std::size_t get_num_rows() const { return rows_.count(); }
    std::size_t get_num_variables() const { return rows_.count() + columns_.size(); }
    // The basic variables ascending, then the column keys in table order.
    std::vector<int> get_all_variables() const;
    VarMap<Equation*, true, true>::KeyIterator basic_begin() const { return rows_.key_begin(); }
    VarMap<Equation*, true, true>::KeyIterator basic_end() const { return rows_.key_end(); }

    void add_row(int b, Equation* eq);
    Equation* remove_row(int b);
    void substitute_var(int v, const Equation& def);
    void pivot(int leaving, int entering);

    std::string to_str() const;
    bool assert_valid() const { return true; }

    // Equation store and elimination.
    bool is_eliminated(int v) const { return elim_index_.find(v) != elim_index_.end(); }
    Equation* get_eliminated_equation(int v) const;
    // Elimination order; entries stay after their variable is restored.
    const std::vector<std::pair<int, Equation*>>& get_eliminated() const { return eliminated_; }
    bool is_elim_integral() const { return elim_integral_; }
    void add_equation(const Equation& eq, bool now, std::vector<int>* out);
    bool check();
    void build_initial_matrix();
    void do_add_equation(Equation* eq, std::vector<int>* out);
    void uneliminate(int v, std::vector<int>* out);
    void eliminate_variables(const VarSet& vars);
    // Removes v with one row for good. Every still-eliminated variable whose
    // set-aside row mentions v is restored first (appended to restored), so
    // that v leaves no trace that a later variable of the same id could
    // inherit. left_basis receives the variable that the removal pivoted out
    // of the basis, or -1.
    void remove_variable(int v, std::vector<int>* restored = nullptr, int* left_basis = nullptr);
    // Restores every still-eliminated variable whose set-aside row mentions
    // v (the first step of remove_variable), appending them to restored.
    void restore_mentioning(int v, std::vector<int>* restored);

private:
    // The row of fewest entries among those that contain v, or -1.
    int shortest_row_with(int v) const;
    void drop_empty_columns();
    void erase_from_column(int v, int basic);

    VarMap<Equation*, true, true> rows_;
    ColumnMap columns_;
    std::vector<std::pair<int, Equation*>> eliminated_;
    hsh::HashMap<int, std::size_t> elim_index_;
    bool elim_integral_;
    std::list<Equation> equations_;
    bool built_;
    std::vector<int> cancelled_scratch_;
    std::vector<int> added_scratch_;
    std::vector<Equation::VarCoeff> entry_scratch_;
    // The columns of the row being added or removed, with their variables.
    std::vector<std::pair<int, VarSet*>> column_scratch_;
    VarSet empty_set_;
};

} // namespace la
} // namespace zent

#endif
