// Interval constraint propagation over floating-point terms: projections
// narrow the interval of one term of a literal's term graph from the
// intervals of its neighbours.
#ifndef ZENTROV_THEORY_FP_FPICP_H
#define ZENTROV_THEORY_FP_FPICP_H

#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/fp/fpinterval.h"
#include "zentrov/theory/fp/fpintervaldomain.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"
#include "zentrov/utils/memorypool.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace zent {
namespace fp {

// Not made for nested use: element, queue and working_domains are shared by all steps of a
// check_sat call and replaced by the next one. element is borrowed and null at first, so the
// interval accessors and init_propagation need it to be set before they are called.
class FpIcp {
public:
    // propagate raises attempts for each projection it runs and propagations for each one that
    // returned a term, conflicts included.
    struct stats {
        std::uint64_t calls = 0;
        std::uint64_t attempts = 0;
        std::uint64_t propagations = 0;
    };

    struct ProjData {
        // The operation whose result is d.term; null for a predicate, which is how sorting and
        // queueing tell the two kinds apart.
        const Term* term = nullptr;
        const Term* first_arg = nullptr;
        // Null for unary predicates, negation and conversion.
        const Term* second_arg = nullptr;
        // The rounding mode term; null for predicates and negation.
        const Term* rounding = nullptr;
        // The signed literal for a predicate, but the positive atom for an operation.
        TheoryLit lit;
    };

    using Projection = const Term* (FpIcp::*)(const ProjData&);

    // Lives in constraint_pool and holds its own copy of the data, so projections of one term can
    // be changed or released independently.
    struct ProjConstr {
        Projection proj = nullptr;
        ProjData data;
        bool inverse = false;
    };

    // An inverse projection uses two of these: it computes with the opposite operation, such as
    // OP_DIV for a product, but hands OP_MUL to update, which checks the original equation.
    enum operation { OP_ADD = 0, OP_SUB = 1, OP_MUL = 2, OP_DIV = 3 };
    enum specialval {
        SV_NAN = 0,
        SV_PLUS_INF = 1,
        SV_MINUS_INF = 2,
        SV_PLUS_ZERO = 3,
        SV_MINUS_ZERO = 4
    };

    // The propagator walks literals with this visitor to build projections.
    class ProjVisitor {
    public:
        // Keeps a reference to the engine and lives only for one walk inside init_propagation.
        ProjVisitor(FpIcp& icp, TheoryLit a, bool use_inverse)
            : icp_(icp), atom_(a), use_inverse_(use_inverse) {}
        int visit(const Term* t, bool before_arguments);

    private:
        FpIcp& icp_;
        TheoryLit atom_;
        bool use_inverse_;
    };

    // The integer argument is kept but has no effect.
    FpIcp(Logger* logger, FpIntervalDomain& domain, bool use_inverse, int unused);
    // stats_target can point into the object itself and all_constraints_ lists objects to release,
    // so a memberwise copy would share both.
    FpIcp(const FpIcp&) = delete;
    FpIcp& operator=(const FpIcp&) = delete;
    ~FpIcp();

    // A value of 0 or less turns the limit off.
    void set_single_propoagation_limit(int n);
    // get_rounding looks at constant modes first, so a value recorded for such a term has no
    // effect.
    void set_rounding_value(const Term* rm, IEEEFloat::rounding_mode mode);
    IEEEFloat::rounding_mode get_rounding(const Term* rm, bool lower) const;

    // False exactly when a conflict was found.
    bool check_sat(FpValueElement& e, const FpConstraint& c, int pass_limit, bool stop_at_leaf);
    bool is_unit(const FpValueElement& e, const FpConstraint* c) const;
    void init_propagation(TheoryLit l);
    bool propagate(int pass_limit, bool stop_at_leaf);

    // Gives the working interval if t has one, else the element's. It makes no working copy, so
    // reading does not mark t as narrowed.
    const FpValueInterval& domain(const Term* t);
    FpValueInterval& get_domain(const Term* t);
    // Overwrites without comparing. Callers check first that the new value tightens the interval,
    // or a bound could widen again.
    void set_lower(const Term* t, const IEEEFloat& v);
    void set_upper(const Term* t, const IEEEFloat& v);
    void set_empty(const Term* t);
    void set_nan(const Term* t, bool nan);
    void get_base_interval(const Term* t);

    // Arithmetic.
    const Term* proj_add_direct(const ProjData& d);
    const Term* proj_add_inv1(const ProjData& d);
    const Term* proj_add_inv2(const ProjData& d);
    const Term* proj_sub_direct(const ProjData& d);
    const Term* proj_sub_inv1(const ProjData& d);
    const Term* proj_sub_inv2(const ProjData& d);
    const Term* proj_mul_direct(const ProjData& d);
    const Term* proj_mul_inv1(const ProjData& d);
    const Term* proj_mul_inv2(const ProjData& d);
    const Term* proj_div_direct(const ProjData& d);
    const Term* proj_div_inv1(const ProjData& d);
    const Term* proj_div_inv2(const ProjData& d);
    // lower gives the direction in which the known result is stepped, not always the bound that
    // the caller wants; step_first says whether that result is a or b.
    IEEEFloat theta_round(operation op, bool lower, const IEEEFloat& a, const IEEEFloat& b,
                          bool step_first) const;
    static IEEEFloat get_min(const IEEEFloat& a, const IEEEFloat& b);
    // l_True for negative, l_False for positive, l_Undef if both signs or NaN are possible. Zeros
    // count by their sign bit.
    static lbool get_sign(const FpValueInterval& iv);
    // Null means that t already was this single value.
    const Term* check_set_special(const Term* t, specialval k);
    // p is the term to empty on a conflict and may be an argument. assign is passed as true only
    // with p equal to d.term, since the computed value belongs to the result.
    const Term* check_op_conflict(operation op, const Term* p, const ProjData& d, bool assign);

    // Predicates, negation and conversion.
    const Term* proj_eq_arg1(const ProjData& d);
    const Term* proj_eq_arg2(const ProjData& d);
    const Term* proj_eq_neg_arg1(const ProjData& d);
    const Term* proj_eq_neg_arg2(const ProjData& d);
    const Term* proj_fpeq_arg1(const ProjData& d);
    const Term* proj_fpeq_arg2(const ProjData& d);
    const Term* proj_fpeq_neg_arg1(const ProjData& d);
    const Term* proj_fpeq_neg_arg2(const ProjData& d);
    const Term* proj_lt_arg1(const ProjData& d);
    const Term* proj_lt_arg2(const ProjData& d);
    const Term* proj_lt_neg_arg1(const ProjData& d);
    const Term* proj_lt_neg_arg2(const ProjData& d);
    const Term* proj_le_arg1(const ProjData& d);
    const Term* proj_le_arg2(const ProjData& d);
    const Term* proj_le_neg_arg1(const ProjData& d);
    const Term* proj_le_neg_arg2(const ProjData& d);
    const Term* proj_isnan(const ProjData& d);
    const Term* proj_isnan_neg(const ProjData& d);
    const Term* proj_isinf(const ProjData& d);
    const Term* proj_isinf_neg(const ProjData& d);
    const Term* proj_iszero(const ProjData& d);
    const Term* proj_iszero_neg(const ProjData& d);
    const Term* proj_issubnormal(const ProjData& d);
    const Term* proj_issubnormal_neg(const ProjData& d);
    const Term* proj_neg_direct(const ProjData& d);
    const Term* proj_neg_inv(const ProjData& d);
    const Term* proj_cast_direct(const ProjData& d);
    const Term* proj_cast_inv(const ProjData& d);
    const Term* do_proj_le_arg1(const ProjData& d, bool allow);
    const Term* do_proj_le_arg2(const ProjData& d, bool allow);
    const Term* do_proj_lt_arg1(const ProjData& d, bool allow);
    const Term* do_proj_lt_arg2(const ProjData& d, bool allow);
    const Term* check_neg_conflict(const Term* p, const ProjData& d, bool assign);
    const Term* check_cast_conflict(const Term* p, const ProjData& d, bool assign);

    Logger* logger;
    FpIntervalDomain& fp_domain;
    TermManager* tm;
    bool use_inverse;
    int unused_parameter;
    FpValueElement* element;
    // Holds just the terms written since the last check_sat began.
    hsh::HashMap<const Term*, FpValueInterval> working_domains;
    // Operations are filed under the positive atom, so both signs of a literal share them;
    // predicates are filed under the signed literal.
    hsh::HashMap<TheoryLit, std::vector<ProjConstr*>> constraints_by_lit;
    // Borrowed pointers in running order, rebuilt by init_propagation.
    std::deque<ProjConstr*> queue;
    ObjectPool<ProjConstr> constraint_pool;
    hsh::HashMap<const Term*, IEEEFloat::rounding_mode> rounding_values;
    int single_propagation_limit;
    // Compared by address only, to see whether the next leaf deduction continues the chain.
    const Term* last_leaf;
    int chain_length;
    stats own_stats;
    // Starts at own_stats; pointing it elsewhere makes propagate count there instead.
    stats* stats_target;

private:
    void add_projection(TheoryLit key, Projection proj, const ProjData& d, bool inverse);
    void add_predicate_projections(TheoryLit l);
    // Narrows t to [L, U] (NaN candidates skipped) and reports the change.
    const Term* update(operation op, const Term* t, const IEEEFloat& L, const IEEEFloat& U,
                       const ProjData& d, bool assign);
    const Term* arith_direct(operation op, const ProjData& d);
    IEEEFloat::format format_of(const Term* t) const;
    bool both_not_nan(const ProjData& d);
    bool order_nan_rules(const Term* t, const Term* o, bool allow, const Term** result);
    const Term* order_upper(const ProjData& d, bool allow, bool strict);
    const Term* order_lower(const ProjData& d, bool allow, bool strict);

    std::vector<ProjConstr*> all_constraints_;
    // Keyed by signed literal, while operations_built_ is keyed by the atom's term, so the
    // negation of a known literal adds no operations.
    hsh::HashSet<TheoryLit> predicates_built_;
    hsh::HashSet<const Term*> operations_built_;
};

// The order in which a literal's projections run.
bool ProjConstr_lt(const FpIcp::ProjConstr* p, const FpIcp::ProjConstr* q);

} // namespace fp
} // namespace zent

#endif
