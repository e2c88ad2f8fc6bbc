// Precision steps that both verifier programs run around the search.
#ifndef TARNWICK_DRIVER_PRECISION_STEPS_H
#define TARNWICK_DRIVER_PRECISION_STEPS_H

#include <cstdint>
#include <ostream>
#include <string>

#include "src/analysis/conc_program_analysis.h"
#include "src/analysis/pred_abs_precision.h"
#include "src/bip_conc_analysis/conc_pred_abs_precision.h"
#include "src/driver/driver.h"
#include "src/utils/sw_options.h"

// Gives every component of the initial state a precision of its own, with the predicate use
// of the "component_precision_updating" option.
template <class InitialState>
void add_component_precisions(tarnwick::ConcProgramAnalysis& analysis,
                              const InitialState& initial_state) {
    tarnwick::ConcPredAbsPrecision& precision =
        dynamic_cast<tarnwick::ConcPredAbsPrecision&>(*analysis.precision());
    const int use = vostrel::Options::get_instance().get_int_option("component_precision_updating");
    for (const auto& entry : initial_state.thread_states()) {
        auto* component = new tarnwick::PredAbsPrecision();
        component->set_predicate_use_kind(static_cast<std::int32_t>(use));
        precision.add_thread_precision(*entry.first, component);
    }
}

// Writes the analysis' precision into the dump file.
inline void dump_analysis_precision(const std::string& file,
                                    const tarnwick::ConcProgramAnalysis& analysis) {
    const tarnwick::ConcPredAbsPrecision& precision =
        dynamic_cast<const tarnwick::ConcPredAbsPrecision&>(*analysis.precision());
    write_dump_file(file, [&precision](std::ostream& out) { out << precision; });
}

#endif
