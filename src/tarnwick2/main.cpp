/*
 * Runs one analysis from the command line to the printed result. `main` reads the options, builds
 * the front end from the model file, starts the expression library and hands over to `analyse`,
 * which builds the transition builder, analysis, refiner and engine, in that order, and runs the
 * search. MainComponents owns the long-lived parts and is passed to quit_gracefully once the run
 * has started. Bad usage, a refused model and exhausted memory end with -1; a finished search and
 * a reached time limit both end with 0.
 */
#include "src/tarnwick2/program.h"

#include "expression_api/manager.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_conc_analysis/cex.h"
#include "src/bip_conc_analysis/cex_builder.h"
#include "src/bip_conc_analysis/conc_lazy_abs.h"
#include "src/bip_conc_analysis/conc_pred_abs_analysis.h"
#include "src/bip_conc_analysis/conc_pred_abs_state.h"
#include "src/bip_conc_analysis/conc_pred_abs_transfer_relation.h"
#include "src/bip_conc_analysis/pred_abs_refiner.h"
#include "src/driver/run_steps.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/logger.h"
#include "src/utils/sw_options.h"
#include "src/utils/util.h"

#include <iostream>

using vostrel::Logger;

namespace {

// The transition methods that have a transition builder in this program.
bool has_transition_builder(int method) {
    return method == 0 || method == 1;
}

// Meant for the methods that has_transition_builder refuses: 3 gives SSA, and every other number,
// 0 and 1 included, gives LocalSSA.
const char* transition_method_name(int method) {
    return method == 3 ? "SSA" : "LocalSSA";
}

// Builds the analysis, runs the search and writes the reports (steps after the front end).
void analyse(MainComponents& components, const vostrel::Options& options) {
    // These are borrowed pointers; the front end keeps owning the CFAs.
    std::vector<const tarnwick::CFA*> cfas;
    for (const auto& cfa : components.front_end.cfas) {
        cfas.push_back(cfa.get());
    }
    brannoc::Environment& environment = *components.environment;
    tarnwick::ConcPredAbsState* initial_state = create_init_state(cfas, environment);
    // Frees the initial state if a step before the search throws.
    std::unique_ptr<tarnwick::ConcPredAbsState> state_owner(initial_state);

    // Simple and Compact share the one transition builder.
    components.transition_builder =
        std::make_unique<tarnwick::TransitionBuilder>(environment, *components.front_end.scope);
    refuse_floats_where_unheld(components.front_end, options);
    build_every_transition(*components.transition_builder, components.front_end);

    components.analysis =
        std::make_unique<tarnwick::ConcPredAbsAnalysis>(*components.transition_builder);
    // The cast is to a reference, so a transfer relation of another class raises std::bad_cast
    // instead of giving a null.
    dynamic_cast<tarnwick::ConcPredAbsTransferRelation&>(*components.analysis->transfer_relation())
        .set_default_kind(options.get_int_option("abstraction_type"));
    init_precision(*components.analysis, *initial_state);

    components.cex_builder =
        std::make_unique<tarnwick::CExBuilder>(*components.transition_builder, 3);
    components.refiner = std::make_unique<tarnwick::PredAbsRefiner>(
        *components.transition_builder, 0, options.get_int_option("system_precision_updating"), 1);

    // The engine is given references to the counterexample builder and the refiner, so both must
    // exist before it and are kept in `components` beside it.
    components.engine = std::make_unique<tarnwick::ConcLazyAbs>(
        *components.cex_builder, *components.refiner, *components.front_end.interaction_model,
        *components.front_end.interference_relation);
    tarnwick::ConcLazyAbs& engine = *components.engine;
    // The enum options arrive as the plain numbers registered in init_options, so a renumbering
    // there changes what the engine is told here.
    engine.set_refinement_heuristics(options.get_int_option("refinement_heuristics"));
    engine.set_node_expansion_strategy(options.get_int_option("node_expansion_strategy"));
    if (options.get_bool_option("enable_POR")) {
        Logger::log << "Main: Enable persistent set partial order reduction." << Logger::end;
        engine.set_por_enabled(true);
    }
    if (options.get_bool_option("enable_sleep_set")) {
        Logger::log << "Main: Enable sleep set partial order reduction." << Logger::end;
        engine.set_sleep_sets_enabled(true);
    }

    // Ends the deadline for building that main started. A negative result sets no limit on the
    // engine, while 0.0 is still passed on as a limit.
    const double search_limit = end_building_deadline();
    Logger::log << "Main: Perform abstract reachability analysis." << Logger::end;
    if (search_limit >= 0.0) {
        engine.set_time_limit(search_limit);
    }
    if (options.get_bool_option("guided_search")) {
        Logger::log << "Main: Enable property guided search." << Logger::end;
        engine.set_guided_search(true);
    }

    // Only the search is timed; building the transitions happened earlier and is not part of this
    // figure.
    const double start = vostrel::get_cpu_time();
    // The engine takes the initial state over here, so `state_owner` must not free it any more.
    components.result.reset(engine.reach(*components.analysis, state_owner.release()));
    const double analysis_time = vostrel::get_cpu_time() - start;
    tarnwick::ConcCEGARResult& result = *components.result;
    // This may change the result, so it has to come before the dumps and the printed statistics
    // that report it.
    demote_undecided_safe(result);
    write_run_dumps(options, components.stem, result, [&components](const std::string& file) {
        dump_precision(file, *components.analysis);
    });
    print_analysis_time(analysis_time);
    print_stat(std::cout, components.result.get(), components.engine.get(),
               components.analysis.get());
    print_counterexample_path(options, result);
}

} // namespace

int main(int argc, char** argv) {
    // Declared outside the try block so that the handlers below can still pass it to
    // quit_gracefully.
    MainComponents components;
    vostrel::Options& options = vostrel::Options::get_instance();
    init_options(options);
    const int index = options.parse_options(argc, argv);

    // Help and version are answered before the argument check, so they work without a model file.
    if (options.get_bool_option("help")) {
        print_help(std::cout, "tarnwick2", options);
        return 0;
    }
    if (options.get_bool_option("version")) {
        print_version(std::cout);
        return 0;
    }
    // Exactly one argument must remain after the options. With argc 3 and index 2 there is one,
    // the model file; with argc 4 and index 2 there are two, and the usage is printed.
    if (index <= 0 || argc - index != 1) {
        print_usage(std::cerr, argv[0]);
        return -1;
    }
    const int transition_method = options.get_int_option("transition_method");
    // Refused before the log and the deadline are started, so there is nothing to shut down and a
    // plain return is enough.
    if (!has_transition_builder(transition_method)) {
        std::cerr << argv[0] << ": transition method " << transition_method_name(transition_method)
                  << " is not supported; use Simple or Compact." << std::endl;
        return -1;
    }

    start_run_log(options);
    // Started ahead of the front end, so parsing the model counts against the deadline as well.
    start_building_deadline(options);
    try {
        const std::string path = argv[index];
        components.stem = file_stem_of(path);
        if (!build_front_end(path, components.stem, options.get_bool_option("dump_cfa"),
                             components.front_end)) {
            quit_gracefully(components);
            return -1;
        }

        install_out_of_memory_hook();
        brannoc::Manager::initialize();
        // Set only once initialize has returned; if that call throws, this line is not reached.
        components.library_started = true;
        components.environment = brannoc::Manager::environment();
        if (!run_reporting_errors(components.environment, path,
                                  [&components, &options] { analyse(components, options); })) {
            quit_gracefully(components);
            return -1;
        }
    } catch (const std::bad_alloc& failure) {
        report_out_of_memory(failure);
        quit_gracefully(components);
        return -1;
    } catch (const vostrel::TimeLimitReached&) {
        // A reached time limit counts as an outcome, not an error: an UNKNOWN result is printed,
        // with null for the engine and the analysis, and control goes on to the normal exit with
        // 0.
        tarnwick::ConcCEGARResult result(nullptr, tarnwick::ConcCEGARResult::UNKNOWN, nullptr,
                                         false);
        print_time_limit_outcome("LazyAbs: Timeout.", result, [](const auto& outcome) {
            print_stat(std::cout, &outcome, nullptr, nullptr);
        });
    }
    quit_gracefully(components);
    return 0;
}
