/*
 * Gathers the helpers that clear, update and print run figures as plain text. They are templates
 * that rely on field and method names alone, so a statistics type needs no common base class, only
 * the members used here. Counts, totals and maxima are what the structures hold; averages are
 * worked out at print time, so an update never has to keep them in step. A coverage figure starts
 * from its reset, grows with each timed check and is then printed, while the analysis-wide helpers
 * pass the reset or the stream on to the four parts.
 */
#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_SHARED_STAT_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_SHARED_STAT_H

#include <cstdint>
#include <ostream>

#include "src/analysis/conc_program_analysis.h"
#include "src/utils/util.h"

namespace tarnwick {

// Figures of a stop operator: count, total and largest time of its coverage checks.
template <class CoverageStat> void reset_coverage_stat(CoverageStat& stat) {
    stat.num_checks = 0;
    stat.total_check_time = 0;
    // The maximum must restart with the others: a check only ever raises it, so an old peak would
    // otherwise survive into the new figures.
    stat.max_check_time = 0;
}

template <class CoverageStat>
void print_coverage_stat(const CoverageStat& stat, std::ostream& out) {
    // With no checks the average is 0 instead of a division by zero; 4 checks taking 0.5 in total
    // give 0.125.
    const double average =
        stat.num_checks == 0 ? 0 : stat.total_check_time / static_cast<double>(stat.num_checks);
    out << "Stop operator : " << std::endl;
    out << "  Number of coverage checks : " << stat.num_checks << std::endl;
    out << "  Total time for coverage checks : " << stat.total_check_time << "s" << std::endl;
    out << "  Average time for coverage checks : " << average << "s" << std::endl;
    out << "  Max time for coverage checks : " << stat.max_check_time << "s" << std::endl;
}

// One coverage check by the analysis' state order, timed into the figures.
template <class CoverageStat>
bool timed_coverage_check(const ConcProgramAnalysis& pa, const ConcAbstractState& state,
                          const ConcAbstractState& other, CoverageStat& stat) {
    const double start = vostrel::get_cpu_time();
    // The order of the arguments matters: this asks whether `state` lies below `other`, and
    // swapping them would test the opposite coverage.
    const bool covered = pa.domain()->state_order()->subseteq(state, other);
    const double elapsed = vostrel::get_cpu_time() - start;
    // The figures change only after the comparison has returned, so one that ends by an exception
    // adds neither to the count nor to the time.
    ++stat.num_checks;
    stat.total_check_time += elapsed;
    // Checks of 0.2, 0.5 and 0.1 leave a maximum of 0.5 and a total of 0.8.
    if (elapsed > stat.max_check_time) {
        stat.max_check_time = elapsed;
    }
    return covered;
}

// The analysis figures: transfer relation, stop operator, state order, precision.
template <class AnalysisStat> void reset_analysis_stat(AnalysisStat& stat) {
    stat.transfer_relation.reset();
    stat.stop_operator.reset();
    stat.state_order.reset();
    stat.precision.reset();
}

template <class AnalysisStat>
void print_analysis_stat(const AnalysisStat& stat, std::ostream& out) {
    stat.transfer_relation.print(out);
    // Each part prints its own block; the extra line end after it separates it from the next.
    out << std::endl;
    stat.stop_operator.print(out);
    out << std::endl;
    stat.state_order.print(out);
    out << std::endl;
    stat.precision.print(out);
    out << std::endl;
}

// Mean of a total over a count, zero for no count.
inline double average_of(double total, std::uint64_t count) {
    // The zero test comes first because 0.0 / 0.0 would print as a NaN; a total of 3.0 over 4
    // gives 0.75.
    return count == 0 ? 0.0 : total / static_cast<double>(count);
}

// The lazy abstraction figures both engines share: heading, transfers, counterexample
// building, refinements.
template <class LazyAbsStat>
void print_lazy_abs_common(const LazyAbsStat& stat, std::ostream& out) {
    out << "Lazy Abstraction with (or without) POR : " << std::endl;
    out << "  Transfer : " << std::endl;
    out << "    Number of transfers : " << stat.transfer_count << std::endl;
    out << "    Total time for transfers : " << stat.transfer_time << "s" << std::endl;
    // The average is taken from the same pair of fields printed above it, so a run without
    // transfers shows 0 here.
    out << "    Average time for transfer : " << average_of(stat.transfer_time, stat.transfer_count)
        << "s" << std::endl;
    out << "  Counter-example (cex) building : " << std::endl;
    out << "    Number of cex building : " << stat.cex_count << std::endl;
    out << "    Total time for cex building : " << stat.cex_time << "s" << std::endl;
    out << "    Average time for cex building : " << average_of(stat.cex_time, stat.cex_count)
        << "s" << std::endl;
    out << "  Refinments : " << std::endl;
    out << "    Number of refinements : " << stat.refinement_count << std::endl;
    out << "    Total time for refinements : " << stat.refinement_time << "s" << std::endl;
    out << "    Average time for refinements : "
        << average_of(stat.refinement_time, stat.refinement_count) << "s" << std::endl;
}

// State order figures: its own subsumption and solving counts, then the component order's.
template <class StateOrderStat> void reset_state_order_stat(StateOrderStat& stat) {
    stat.num_subsumptions = 0;
    stat.num_solving = 0;
    stat.total_solving_time = 0;
    stat.max_solving_time = 0;
}

template <class StateOrderStat>
void print_state_order_stat(const StateOrderStat& stat, std::ostream& out) {
    out << "State order : " << std::endl;
    out << "  Number of subsumptions : " << stat.num_subsumptions << std::endl;
    out << "  Number of constraint solving : " << stat.num_solving << std::endl;
    out << "  Total time for constraint solving : " << stat.total_solving_time << "s" << std::endl;
    // Divides by the solvings, not the subsumptions: 10 subsumptions with 4 solvings taking 2.0 in
    // total show 0.5.
    out << "  Average time for constraint solving : "
        << average_of(stat.total_solving_time, stat.num_solving) << "s" << std::endl;
    out << "  Max time for constraint solving : " << stat.max_solving_time << "s" << std::endl;
    out << std::endl;
    // The subsumption count sits directly in `component_stat`, while the solving figures are one
    // level deeper and supply their own average, so the zero-count case is theirs to handle.
    const auto& component = stat.component_stat.solving;
    out << "Component state order : " << std::endl;
    out << "  Number of thread subsumptions : " << stat.component_stat.subsumptions << std::endl;
    out << "  Number of constraint solving : " << component.solvings << std::endl;
    out << "  Total time for constraint solving : " << component.total_time << "s" << std::endl;
    out << "  Average time for constraint solving : " << component.average_time() << "s"
        << std::endl;
    out << "  Max time for constraint solving : " << component.max_time << "s" << std::endl;
}

} // namespace tarnwick

#endif
