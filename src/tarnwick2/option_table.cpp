/*
 * Registers the command-line options with their defaults and help texts. Enum options map names to
 * numbers, and the program reads only the number back through get_int_option, so the numbers here
 * must agree with the code that receives them. Registration has to happen before parse_options
 * runs.
 */
#include "src/tarnwick2/program.h"

#include "src/utils/sw_options.h"

void init_options(vostrel::Options& options) {
    options.add_option("version", false, "Print version and quit (default false)");
    options.add_option("help", false, "Print options and quit (default false)");
    // The type of the default decides the kind of option: false makes a bool, 0 an int and -1.0f a
    // float. Since only values below 0.0 mean no limit, 0.0 is itself a limit.
    options.add_option("time_limit", -1.0f,
                       "Set the time limit; < 0.0 for no limit (default -1.0)");
    options.add_option("dump_cfa", false, "Dump the CFA dot file");
    options.add_option("dump_art", false, "Dump the result ART");
    options.add_option("dump_precision", false, "Dump analysis precision (default false)");
    options.add_option("enable_POR", false,
                       "Enable persistent set partial order reduction approach (default "
                       "disabled).");
    options.add_option("enable_sleep_set", false,
                       "Enable the sleep set approach (default disabled).");
    options.add_option("guided_search", false,
                       "Expand the interactions with more synchronised ports first (default "
                       "false)");
    options.add_option("verbosity_level", 0, "Set verbosity level to <arg> (default 0)");
    options.add_option("print_default_setting", false,
                       "Accepted and ignored: no default setting is printed (default false)");

    options.add_enum_option("abstraction_type", 0,
                            "Set the technique used for abstraction.Possible values are:\n"
                            "         {AllSmt, Cartesian, SimpleStructural, LowLevelStructural, "
                            "Hybrid} (default AllSmt)");
    // The number chosen here is passed to the transfer relation as its default abstraction kind.
    options.add_enumerand("abstraction_type", 0, "AllSmt");
    options.add_enumerand("abstraction_type", 1, "Cartesian");
    options.add_enumerand("abstraction_type", 2, "SimpleStructural");
    options.add_enumerand("abstraction_type", 3, "LowLevelStructural");
    options.add_enumerand("abstraction_type", 4, "HYBRID");

    options.add_enum_option("transition_method", 0,
                            "Set the technique used for building the transition relation. "
                            "Possible values are:\n"
                            "         {Simple, Compact} (default Simple)");
    // SSA and LocalSSA are registered although the help text leaves them out, so the parser knows
    // the names and main can refuse them with a message of its own. main accepts just 0 and 1, so
    // its checks must change together with these numbers.
    options.add_enumerand("transition_method", 3, "SSA");
    options.add_enumerand("transition_method", 0, "Simple");
    options.add_enumerand("transition_method", 1, "Compact");
    options.add_enumerand("transition_method", 2, "LocalSSA");

    options.add_enum_option("refinement_heuristics", 1,
                            "Set the heuristics used for doing the abstraction refinement. "
                            "Possible values are :\n"
                            "\t\t{keep_subtree, remove_subtree, restart_tree} (default "
                            "remove_subtree)");
    // The numbers don't follow the order of registration: remove_subtree comes first but is 1,
    // which is also the default.
    options.add_enumerand("refinement_heuristics", 1, "remove_subtree");
    options.add_enumerand("refinement_heuristics", 0, "keep_subtree");
    options.add_enumerand("refinement_heuristics", 2, "restart_tree");

    options.add_enum_option("node_expansion_strategy", 1,
                            "Set the ARF node expansion strategy. Possible values are:\n"
                            "         {BFS, DFS} (default DFS)");
    // The engine receives 0 for BFS and 1 for DFS; the default of 1 therefore searches depth
    // first.
    options.add_enumerand("node_expansion_strategy", 0, "BFS");
    options.add_enumerand("node_expansion_strategy", 1, "DFS");

    options.add_enum_option("system_precision_updating", 1,
                            "Set the heuristics used for updating the system precision. "
                            "Possible values are :\n"
                            "\t{GLOBAL_PREDICATE_ADD, GLOCAL_PREDICATE_ADD}(default "
                            "GLOCAL_PREDICATE_ADD)");
    // Several names may share a number. Here "global" and "GLOBAL_PREDICATE_ADD" both give 0, and
    // "glocal" and "GLOCAL_PREDICATE_ADD" both give 1, so code reading the option can't tell which
    // spelling was used.
    options.add_enumerand("system_precision_updating", 0, "global");
    options.add_enumerand("system_precision_updating", 1, "glocal");
    // The names the help text shows.
    options.add_enumerand("system_precision_updating", 0, "GLOBAL_PREDICATE_ADD");
    options.add_enumerand("system_precision_updating", 1, "GLOCAL_PREDICATE_ADD");

    options.add_enum_option("component_precision_updating", 1,
                            "Set the heuristics used for updating the component precision. "
                            "Possible values are :\n"
                            "\t{GLOBAL_PREDICATES, GLOCAL_PREDICATES, LOCAL_PREDICATES}(default "
                            "GLOBAL_PREDICATES)");
    // The numbering differs from system_precision_updating: "global" is 1 here but 0 there, and
    // "glocal" is 2 here but 1 there. A number read from one option must not be used for the
    // other.
    options.add_enumerand("component_precision_updating", 1, "global");
    options.add_enumerand("component_precision_updating", 2, "glocal");
    options.add_enumerand("component_precision_updating", 0, "local");
    // The long names repeat the numbers of the short ones above, so each pair has to be changed
    // together.
    options.add_enumerand("component_precision_updating", 1, "GLOBAL_PREDICATES");
    options.add_enumerand("component_precision_updating", 2, "GLOCAL_PREDICATES");
    options.add_enumerand("component_precision_updating", 0, "LOCAL_PREDICATES");

    options.add_option("print_values", false,
                       "Accepted and ignored: the counter-example is printed the same either way "
                       "(default false)");
}
