#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_WITH_KERNEL_DOMAIN_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_WITH_KERNEL_DOMAIN_H

#include <cstdint>
#include <iosfwd>

#include "src/analysis/conc_program_analysis.h"
#include "src/analysis/pred_abs_domain.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/utils/stat.h"

namespace tarnwick {

class ConcPredAbsWithKernelStateOrderStat : public vostrel::Stat {
public:
    // The four own counters; not the component record.
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t num_subsumptions = 0;
    std::uint64_t num_solving = 0;
    double total_solving_time = 0;
    double max_solving_time = 0;
    PredAbsStateOrderStat component_stat;
};

// The states of the kernel analysis ordered by coverage; there is no join.
class ConcPredAbsWithKernelDomain : public ConcAbstractDomain {
public:
    // Empty states recognised by their class alone.
    class ConcPredAbsWithKernelTopState : public ConcPredAbsStateWithKernel {
    public:
        ~ConcPredAbsWithKernelTopState() override = default;
    };
    class ConcPredAbsWithKernelBottomState : public ConcPredAbsStateWithKernel {
    public:
        ~ConcPredAbsWithKernelBottomState() override = default;
    };

    class ConcPredAbsWithKernelStateOrder : public ConcAbstractDomain::AbstractStateOrder {
    public:
        explicit ConcPredAbsWithKernelStateOrder(ConcPredAbsWithKernelDomain* domain)
            : AbstractStateOrder(domain) {}
        // True when b covers a: equal kernel states (sleep sets aside: the engine weighs them),
        // a proved entailment of the global regions and every component covered. Other classes
        // raise bad_cast.
        bool subseteq(const ConcAbstractState& a, const ConcAbstractState& b) const override;
        ~ConcPredAbsWithKernelStateOrder() override = default;
        // Refreshes the component record and returns the record.
        const ConcPredAbsWithKernelStateOrderStat& stat() const;

        // A key of what the kernel test of subseteq compares: of two states with keys, one
        // covers the other only when the keys are equal. False, with no key, for the states
        // that test does not decide (top, bottom, no kernel state).
        static bool kernel_key(const ConcAbstractState& state, std::uint64_t& key);
        // Counts calls of subseteq on states whose kernel keys differ, answered false by the
        // kernel test alone.
        void count_kernel_refusals(std::uint64_t calls) const;

    private:
        mutable ConcPredAbsWithKernelStateOrderStat stat_;
    };

    class ConcPredAbsWithKernelJoinOperator : public ConcAbstractDomain::JoinOperator {
    public:
        explicit ConcPredAbsWithKernelJoinOperator(ConcPredAbsWithKernelDomain* domain)
            : JoinOperator(domain) {}
        // The analysis never joins: fails its assertion.
        ConcAbstractState* join(const ConcAbstractState& a,
                                const ConcAbstractState& b) const override;
        ~ConcPredAbsWithKernelJoinOperator() override = default;
    };

    ConcPredAbsWithKernelDomain();
    // New states owned by the caller.
    ConcAbstractState* top() const override;
    ConcAbstractState* bottom() const override;
    ~ConcPredAbsWithKernelDomain() override = default;

    ConcPredAbsWithKernelStateOrder& kernel_state_order() const;

    static bool is_top(const ConcAbstractState& state);
    static bool is_bottom(const ConcAbstractState& state);
};

} // namespace tarnwick

#endif
