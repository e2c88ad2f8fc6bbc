/*
 * Runs one model from the command line to a printed result. `main` handles the options, builds the
 * front end from the single input path and starts the expression library; `analyse` then assembles
 * the search, runs it and reports. Both work on one `MainComponents`, where each stage leaves what
 * later stages borrow by reference or raw pointer, so the order of construction matters. The exit
 * code is 0 after help, version, a completed analysis or a reached time limit, and -1 otherwise.
 */
#include "src/orvanth4bip/program.h"

#include "expression_api/manager.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_conc_analysis/art_with_kernel.h"
#include "src/bip_conc_analysis/cex_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_analysis.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_transfer_relation.h"
#include "src/bip_conc_analysis/lazy_abs_with_kernel.h"
#include "src/bip_conc_analysis/pred_abs_refiner_with_kernel.h"
#include "src/bip_kernel_new/bip_kernel_new.h"
#include "src/cfa/cfa_transformer.h"
#include "src/driver/run_steps.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/logger.h"
#include "src/utils/sw_options.h"
#include "src/utils/util.h"

#include <iostream>

using vostrel::Logger;

namespace {

// Builds the analysis, runs the search and writes the reports (steps after the library start).
void analyse(MainComponents& components, const vostrel::Options& options) {
    // Borrowed pointers: the front end keeps owning the automata.
    std::vector<const tarnwick::CFA*> cfas;
    for (const auto& cfa : components.front_end.cfas) {
        cfas.push_back(cfa.get());
    }
    brannoc::Environment& environment = *components.environment;
    // Held by a smart pointer until the search starts, so an exception in the steps between does
    // not leak the initial state.
    std::unique_ptr<tarnwick::ConcPredAbsStateWithKernel> state(
        create_init_state(cfas, environment));

    components.transition_builder =
        std::make_unique<tarnwick::TransitionBuilder>(environment, *components.front_end.scope);
    refuse_floats_where_unheld(components.front_end, options);
    build_every_transition(*components.transition_builder, components.front_end);

    components.analysis =
        std::make_unique<tarnwick::ConcPredAbsWithKernelAnalysis>(*components.transition_builder);
    // The cast is to a reference, so a transfer relation of another class raises `std::bad_cast`
    // instead of yielding null.
    dynamic_cast<tarnwick::ConcPredAbsWithKernelTransferRelation&>(
        *components.analysis->transfer_relation())
        .set_default_kind(options.get_int_option("abstraction_type"));
    // Needs the initial state, and so must come before `state` is released to the search.
    init_precision(*components.analysis, *state);

    components.cex_builder =
        std::make_unique<tarnwick::CExWithKernelBuilder>(*components.transition_builder, 3);
    components.refiner = std::make_unique<tarnwick::PredAbsRefinerWithKernel>(
        *components.transition_builder, 0, options.get_int_option("system_precision_updating"), 1);

    const bool por = options.get_bool_option("enable_POR");
    if (por) {
        Logger::log << "Main: Enable persistent set partial order reduction." << Logger::end;
    }
    const bool sleep = options.get_bool_option("enable_sleep_set");
    if (sleep) {
        Logger::log << "Main: Enable sleep set partial order reduction." << Logger::end;
    }
    // The kernel gets both reduction flags, whereas the engine below is told only about `por`; a
    // change to that option has to reach both.
    components.kernel = std::make_unique<tarnwick::BIPKernelNew>(
        components.front_end.interaction_model.get(),
        components.front_end.interference_relation.get(), por, sleep);

    auto engine = std::make_unique<tarnwick::ConcLazyAbsWithKernel>(
        *components.cex_builder, *components.refiner, *components.kernel);
    engine->set_refinement_heuristics(options.get_int_option("refinement_heuristics"));
    engine->set_node_expansion_strategy(options.get_int_option("node_expansion_strategy"));
    engine->set_interaction_execution(options.get_int_option("interaction_execution"));
    engine->set_por_enabled(por);
    // Taken while `engine` still points to the object. Moving the pointer into `components` leaves
    // the object where it is, so the reference stays valid.
    tarnwick::ConcLazyAbsWithKernel& lazy_abstraction = *engine;
    components.lazy_abstraction = std::move(engine);

    const double search_limit = end_building_deadline();
    Logger::log << "Main: Perform abstract reachability analysis." << Logger::end;
    // A negative value means that no limit is set; 0 is passed on as a limit.
    if (search_limit >= 0.0) {
        lazy_abstraction.set_time_limit(search_limit);
    }

    // The measured CPU time covers the search alone, not the building before it or the reports
    // after it.
    const double start = vostrel::get_cpu_time();
    // `release` gives up the initial state to `reach`, so `state` is null from here on; the
    // returned result is owned by `components`.
    components.result.reset(lazy_abstraction.reach(*components.analysis, state.release()));
    const double analysis_time = vostrel::get_cpu_time() - start;
    tarnwick::ConcCEGARWithKernelResult& result = *components.result;
    // Comes before the dumps and the printing, so that they all report the adjusted result.
    demote_undecided_safe(result);
    write_run_dumps(options, components.file_stem, result, [&components](const std::string& file) {
        dump_precision(file, *components.analysis);
    });
    print_analysis_time(analysis_time);
    print_stat(std::cout, components.result.get(), components.lazy_abstraction.get(),
               components.analysis.get(), components.transition_builder.get());
    print_counterexample_path(options, result);
}

} // namespace

int main(int argc, char** argv) {
    // Declared outside the `try` so that the handlers can still pass it to `quit_gracefully`.
    MainComponents components;
    vostrel::Options& options = vostrel::Options::get_instance();
    init_options(options);
    const int index = options.parse_options(argc, argv);

    // Help and version are answered before the arguments are counted, so they work without an
    // input path.
    if (options.get_bool_option("help")) {
        print_help(std::cout, "orvanth4bip", options);
        return 0;
    }
    if (options.get_bool_option("version")) {
        print_version(std::cout);
        return 0;
    }
    // Exactly one argument must follow the options: with `argc` 4, index 3 leaves one path and is
    // accepted, while index 2 leaves two and prints the usage.
    if (index <= 0 || argc - index != 1) {
        print_usage(std::cerr, argv[0]);
        return -1;
    }

    start_run_log(options);
    start_building_deadline(options);
    try {
        const std::string path = argv[index];
        components.file_stem = file_stem_of(path);
        if (!build_front_end(path, components.file_stem, options.get_bool_option("dump_cfa"),
                             components.front_end)) {
            quit_gracefully(components);
            return -1;
        }
        // Every control location but the entry gets a wait location; the drawing shows the
        // automata before.
        tarnwick::CFATransformer().transform_cfa(components.front_end.cfas);

        install_out_of_memory_hook();
        // The manager is initialized before its environment is fetched, and the flag is set only
        // once that call has returned.
        brannoc::Manager::initialize();
        components.manager_initialized = true;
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
        // Reaching the limit counts as an outcome, not a failure: a fresh result is printed, with
        // null for the components that may not exist yet, and control falls through to the normal
        // exit with 0.
        tarnwick::ConcCEGARWithKernelResult result;
        print_time_limit_outcome("KernelMixedLazyAbs: Timeout.", result, [](const auto& outcome) {
            print_stat(std::cout, &outcome, nullptr, nullptr, nullptr);
        });
    }
    quit_gracefully(components);
    return 0;
}
