// Linear normal form of arithmetic atoms and the two-way map between terms
// and variable ids, and between literals and constraint ids.
#ifndef ZENTROV_THEORY_LA_LINEARTERM_H
#define ZENTROV_THEORY_LA_LINEARTERM_H

#include "zentrov/terms/term.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/la/equation.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"
#include "zentrov/utils/qnumber.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace zent {
namespace la {

// sum op constant; the sum is sorted by variable id, without zero
// coefficients. A linear term made from a term is LE, EQ, NE or GT before
// integer tightening.
class LinearTerm {
public:
    enum Op : std::int32_t { LT = 0, LE = 1, EQ = 2, NE = 3, GE = 4, GT = 5 };

    // Negation and swapped sides; EQ for any value outside 0 to 5.
    static Op invert_op(int o);
    static Op flip_op(int o);

    LinearTerm() : term(nullptr), negated(false), op(static_cast<Op>(-1)) {}

    // The sum is empty and 0 op constant holds (is_true) or fails
    // (is_false); neither for a relation outside 0 to 5.
    bool is_true() const;
    bool is_false() const;
    std::string to_str() const;

    const Term* term;
    bool negated;
    Op op;
    Equation equation;
    QNumber constant;
};

std::ostream& operator<<(std::ostream& out, const LinearTerm& lt);

class LinearTermMapper {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // The pair of an interface equality, compared by identity.
    struct TEqKey {
        const Term* first;
        const Term* second;
        bool operator==(const TEqKey& o) const { return first == o.first && second == o.second; }
        std::size_t hash() const {
            return static_cast<std::size_t>((std::uint64_t(first->get_id()) << 32) +
                                            std::uint64_t(second->get_id()));
        }
    };

    // Builds the atom of the interface equality a = b. The owner installs
    // the theory manager's maker; until then the plain equality is built
    // with construction-time simplification off.
    using InterfaceEqualityMaker = const Term* (*)(TermManager& mgr, const Term* a, const Term* b);

    explicit LinearTermMapper(TermManager& mgr);
    LinearTermMapper(const LinearTermMapper&) = delete;
    LinearTermMapper& operator=(const LinearTermMapper&) = delete;
    ~LinearTermMapper();

    // The given logger is not owned.
    void set_logger(Logger* logger);
    Logger& get_logger() { return *logger_; }
    TermManager& get_term_manager() { return term_manager_; }
    void set_interface_equality_maker(InterfaceEqualityMaker maker) { interface_equality_ = maker; }

    // Variables.
    int variable(const Term* t, bool lookup_only);
    void set_variable(int v, const Term* t);
    bool is_mapped(const Term* t) const { return term_to_var_.find(t) != term_to_var_.end(); }
    const Term* term(int v) const;
    // Gives back the variables from v on, except those kept.
    void free_vars_upto(int v);
    // Variables up to v stay allocated through free_vars_upto: the fresh
    // variables of the equality substitution outlive the atoms told before.
    void keep_vars_upto(int v) {
        if (v + 1 > kept_) {
            kept_ = v + 1;
        }
    }
    // A variable without a term (a slack of the constraint mapper).
    int new_var() { return next_var_++; }
    // A constraint id without an atom; given back with free_constraint.
    int new_constraint() { return next_constraint_++; }
    int get_next_var() const { return next_var_; }
    int get_next_constraint() const { return next_constraint_; }
    // Variables of products of two non-numeral factors, in creation order.
    const std::vector<int>& get_nonlinear_vars() const { return nonlinear_vars_; }

    // Linear terms of atoms. Throw error for what is not linear arithmetic.
    LinearTerm make_linear(const Term* atom, bool negated);
    // False (and nothing kept) when the atom has a leaf without variable.
    bool get_linear(const Term* atom, LinearTerm& out);
    LinearTerm linear_term(int c);

    // Constraints of atoms and interface equalities.
    int map_term(const Term* atom, bool negated, LinearTerm* out, bool bind_literal);
    void unmap_term(const Term* atom);
    TheoryLit constraint_to_lit(int c) const;
    int lit_to_constraint(TheoryLit l) const;
    void free_constraint(int c);
    int map_teq(const Term* first, const Term* second, LinearTerm* out, bool plain_equality);
    // origin identifies the equality object in the log.
    void unmap_teq(const Term* first, const Term* second, const void* origin);

    // The logger positioned on section "MAPPER" at the level, prefix written.
    Logger& log(int level);

private:
    using TEqMap = hsh::HashMap<TEqKey, int, Hasher>;

    TermManager& term_manager_;
    Logger* logger_;
    bool owns_logger_;
    std::int32_t next_constraint_;
    std::int32_t next_var_;
    std::int32_t kept_;
    hsh::HashMap<const Term*, int> term_to_var_;
    hsh::HashMap<int, const Term*> var_to_term_;
    hsh::HashMap<const Term*, std::pair<int, int>> atom_constraints_;
    TEqMap teq_constraints_;
    std::vector<TheoryLit> constraint_lits_;
    hsh::HashMap<TheoryLit, int> lit_constraints_;
    std::vector<int> nonlinear_vars_;
    InterfaceEqualityMaker interface_equality_;
};

} // namespace la
} // namespace zent

#endif
