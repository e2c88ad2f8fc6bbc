// The front end of the library's command-line tool: its option table, the parsing of a command
// line into the option handler, the usage, the interactive start and the rc files.

#include "core/cinit/cinit.h"

#include "core/cinit/brannoc_env.h"
#include "core/cinit/core_data_private.h"
#include "core/cmd/cmd.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/sat/sat_names.h"
#include "core/utils/assoc.h"
#include "core/utils/logger.h"
#include "core/utils/olist.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/utils.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Column after which a blank breaks the line.
const int kWrapColumn = 69;

// Gives the shared string for a word. Words are compared by pointer throughout this code, in the
// option table, the conflict lists and the list of options met, so a word has to pass through here
// before it is looked up or compared.
string_ptr intern(const char* word) {
    return UStringMgr_find_string(BrannocCore_get_cmd_line_strings(), word);
}

const char* text_of(string_ptr word) {
    return UStringMgr_get_string_text(word);
}

// Yields null for a word that was not registered, which BrannocCore_main reports as an unknown
// option.
CoreCmdLineOpt* lookup(string_ptr word) {
    return (CoreCmdLineOpt*)find_assoc(BrannocCore_get_cmd_line_options(), (node_ptr)word);
}

// Null stays null, because it carries a meaning in the option record: no parameter, or no option
// name.
char* copy_or_null(const char* text) {
    return text != nullptr ? util_strsav(text) : nullptr;
}

// Builds the record of one option and puts it in the table under its interned word. The two public
// functions that call it fill in either check or option_name and pass null for the other, and
// BrannocCore_main picks the way to apply the option by testing check. The texts are copied, so
// callers may pass temporary strings.
void add_option(const char* word, const char* usage, const char* parameter,
                CoreCmdLineOptCheck check, const char* option_name, bool is_public, bool deprecated,
                const char* dependency, const char* conflicts) {
    auto option = (CoreCmdLineOpt*)MMalloc(sizeof(CoreCmdLineOpt));
    option->word = util_strsav(word);
    option->usage = util_strsav(usage);
    option->parameter = copy_or_null(parameter);
    option->check = check;
    option->option_name = copy_or_null(option_name);
    option->deprecated = deprecated;
    option->is_public = is_public;
    // Only the word is kept, so the required option may be registered later: "-bmc_length" names
    // "-bmc" before that one is added.
    option->dependency = dependency != nullptr ? intern(dependency) : nullptr;
    // The list is created even without conflicts; an empty list then stands for none.
    option->conflicts = Olist_create();
    if (conflicts != nullptr) {
        std::istringstream words(conflicts);
        // Extraction splits at white space, so "-thresh -iwls95 -cp" gives three entries. A word
        // named twice is stored once.
        for (std::string w; words >> w;) {
            string_ptr interned = intern(w.c_str());
            if (!Olist_contains(option->conflicts, interned)) {
                Olist_append(option->conflicts, interned);
            }
        }
    }
    hash_ptr table = BrannocCore_get_cmd_line_options();
    string_ptr key = intern(word);
    // Registering a word again replaces its option: the old record is taken out and freed before
    // the new one goes in, so the table holds one record for the word.
    auto old = (CoreCmdLineOpt*)remove_assoc(table, (node_ptr)key);
    if (old != nullptr) {
        core_data_free_option(old);
    }
    insert_assoc(table, (node_ptr)key, (node_ptr)option);
}

// Fills each %s from left to right with the next argument. Other percent signs are copied, a %s
// left without an argument stays in the text, and surplus arguments are ignored. Inserted text is
// not scanned again, so a %s inside an argument is harmless.
std::string format(const char* fmt, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    for (const char* p = fmt; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's' && next < args.size()) {
            out += args[next++];
            // Skips the "s"; the loop's own increment has stepped over the percent sign's place.
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// Check functions.

bool set_pre(OptsHandler_ptr opts, const char* list, BrannocEnv_ptr env) {
    (void)env;
    // The new list goes in front of what earlier options left: with "b" already set, giving "a"
    // makes it "a b".
    const char* current = get_pp_list(opts);
    std::string value = list;
    if (current != nullptr && current[0] != '\0') {
        value += std::string(" ") + current;
    }
    return OptsHandler_set_option_value(opts, "pp_list", value.c_str());
}

// Refused, as -pre is, when the list would name a preprocessor that is not found: the option is
// never taken without being carried out.
bool set_cpp(OptsHandler_ptr opts, const char* parameter, BrannocEnv_ptr env) {
    (void)parameter;
    (void)env;
    // Puts "cpp" in front of the current list in the same way, so "-pre m4 -cpp" leads to "cpp
    // m4".
    const char* current = get_pp_list(opts);
    std::string value = "cpp";
    if (current != nullptr && current[0] != '\0') {
        value += std::string(" ") + current;
    }
    return OptsHandler_set_option_value(opts, "pp_list", value.c_str());
}

// The preprocessors of the list whose programs are found here, separated by blanks; *all tells
// whether that is every one of them.
std::string found_preprocessors(OptsHandler_ptr opts, BrannocEnv_ptr env, bool* all) {
    // Both lists are released here, so the text is copied into a string first.
    char* names = get_preprocessor_names(env);
    char* found = remove_non_existant_pps(opts, names, env);
    // The comparison that follows expects a blank after the last name in names and none in the
    // found text: "cpp m4 " against "cpp m4" counts as all found, against "cpp" it does not.
    std::string text = found != nullptr ? found : "";
    *all = text + " " == names;
    MMfree(found);
    MMfree(names);
    return text;
}

// The note of -pre or -cpp when a preprocessor it names is not found here; empty otherwise.
std::string preprocessor_note(const char* word, const std::string& found, bool all) {
    // The blanks put around both sides make this a search for a whole word, so a name that merely
    // contains "cpp" does not match.
    const bool cpp_found = (" " + found + " ").find(" cpp ") != std::string::npos;
    if (std::strcmp(word, "-cpp") == 0 && !cpp_found) {
        return "NOTE: no cpp preprocessor is found, so the option is refused";
    }
    // From here on the note concerns "-pre" alone, and only if something is absent.
    if (std::strcmp(word, "-pre") != 0 || all) {
        return "";
    }
    if (found.empty()) {
        return "NOTE: no preprocessor is found, so the option is refused";
    }
    return "NOTE: only these preprocessors are found: " + found;
}

// Accepts exactly "on" and "off". Anything else, null or "ON" included, gives false, which
// BrannocCore_main turns into an error and status -1.
bool check_on_off(OptsHandler_ptr opts, const char* option, const char* parameter) {
    if (parameter != nullptr && std::strcmp(parameter, "on") == 0) {
        return OptsHandler_set_bool_option_value(opts, option, true);
    }
    if (parameter != nullptr && std::strcmp(parameter, "off") == 0) {
        return OptsHandler_set_bool_option_value(opts, option, false);
    }
    return false;
}

bool check_sin(OptsHandler_ptr opts, const char* parameter, BrannocEnv_ptr env) {
    (void)env;
    return check_on_off(opts, "sexp_inlining", parameter);
}

bool check_rbc(OptsHandler_ptr opts, const char* parameter, BrannocEnv_ptr env) {
    (void)env;
    return check_on_off(opts, "rbc_inlining", parameter);
}

bool set_mono(OptsHandler_ptr opts, const char* parameter, BrannocEnv_ptr env) {
    (void)parameter;
    (void)env;
    return OptsHandler_set_option_value(opts, OPT_PARTITION_METHOD, "Monolithic");
}

// Serves both "-thresh" and "-cp". The threshold is set only if the method was accepted. If the
// threshold is then refused, the method stays changed, but the command line ends with an error
// anyway.
bool set_thresh(OptsHandler_ptr opts, const char* parameter, BrannocEnv_ptr env) {
    (void)env;
    return OptsHandler_set_option_value(opts, OPT_PARTITION_METHOD, "Threshold") &&
           OptsHandler_set_option_value(opts, "conj_part_threshold", parameter);
}

// Works like set_thresh, with the parameter going to the cluster size.
bool set_iwls95(OptsHandler_ptr opts, const char* parameter, BrannocEnv_ptr env) {
    (void)env;
    return OptsHandler_set_option_value(opts, OPT_PARTITION_METHOD, "Iwls95CP") &&
           OptsHandler_set_option_value(opts, "image_cluster_size", parameter);
}

// Succeeds without changing anything. What "-f" still does is take part in the conflict with "-df"
// and draw the warning for deprecated options.
bool set_fs(OptsHandler_ptr opts, const char* parameter, BrannocEnv_ptr env) {
    (void)opts;
    (void)parameter;
    (void)env;
    return true;
}

// The false result makes BrannocCore_main stop with status -1 after this warning, so the option is
// recognised but cannot be used.
bool set_dp(OptsHandler_ptr opts, const char* parameter, BrannocEnv_ptr env) {
    (void)opts;
    (void)parameter;
    StreamMgr_print_error((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER),
                          "WARNING: Disjunctive partitioning is no longer supported.\n");
    return false;
}

// The table's own order means nothing to a reader, so the options are collected and sorted for the
// usage text. The pointers still belong to the table.
std::vector<CoreCmdLineOpt*> public_options_sorted() {
    std::vector<CoreCmdLineOpt*> options;
    hash_ptr table = BrannocCore_get_cmd_line_options();
    // The callback captures nothing and receives the vector through its last argument.
    assoc_foreach(
        table,
        [](void* key, void* value, void* arg) -> assoc_retval {
            (void)key;
            auto option = (CoreCmdLineOpt*)value;
            if (option->is_public) {
                ((std::vector<CoreCmdLineOpt*>*)arg)->push_back(option);
            }
            return ASSOC_CONTINUE;
        },
        &options);
    std::sort(options.begin(), options.end(), [](CoreCmdLineOpt* a, CoreCmdLineOpt* b) {
        // Case is ignored, so that "-AG" is placed by its letters among the lower-case words.
        return strcasecmp(a->word, b->word) < 0;
    });
    return options;
}

// Puts a blank after each word, the last one too: two words give "-f -df " and a count of 2. The
// callers use the count to choose between "option" and "options".
std::string words_with_blanks(Olist_ptr words, int* count) {
    std::string out;
    *count = 0;
    for (Oiter i = Olist_first(words); !Oiter_is_end(i); i = Oiter_next(i)) {
        out += text_of((string_ptr)Oiter_element(i));
        out += " ";
        ++*count;
    }
    return out;
}

// Everything goes to the error stream. Options given before "-h" have already taken effect, so a
// preceding "-quiet" suppresses the banner.
void print_usage(BrannocEnv_ptr env) {
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    FILE* err = StreamMgr_get_error_stream(streams);
    std::vector<CoreCmdLineOpt*> options = public_options_sorted();
    bool all_found = false;
    // The search for preprocessors is done once, ahead of the loop, and its result is reused for
    // each option.
    const std::string found = found_preprocessors(opts, env, &all_found);
    BrannocCoreBannerFun banner = BrannocCore_get_banner_print_fun();
    if (!opt_get_quiet_mode(opts) && banner != nullptr) {
        banner(err);
    }
    std::fprintf(err, "Usage:  %s [-h | -help] [options]* [input_file]\n",
                 BrannocCore_get_tool_name());
    std::fprintf(err, "   -h | -help\n");
    CInit_print_wrapped(err, "prints out current message", 6);
    for (CoreCmdLineOpt* option : options) {
        // An option's heading is its word with its parameter's name, as in "-bmc_length k",
        // indented by 3; the usage and the notes follow at 6.
        std::string head = option->word;
        if (option->parameter != nullptr) {
            head += std::string(" ") + option->parameter;
        }
        CInit_print_wrapped(err, head.c_str(), 3);
        CInit_print_wrapped(err, option->usage, 6);
        if (option->dependency != nullptr) {
            std::string note =
                format("NOTE: Requires option \"%s\"", {text_of(option->dependency)});
            CInit_print_wrapped(err, note.c_str(), 6);
        }
        if (option->conflicts != nullptr && !Olist_is_empty(option->conflicts)) {
            int count = 0;
            std::string words = words_with_blanks(option->conflicts, &count);
            std::string note =
                format("NOTE: Incompatible with option%s %s", {count >= 2 ? "s" : "", words});
            CInit_print_wrapped(err, note.c_str(), 6);
        }
        if (option->deprecated) {
            std::string note = format("WARNING: option \"%s\" is deprecated", {option->word});
            CInit_print_wrapped(err, note.c_str(), 6);
        }
        const std::string found_note = preprocessor_note(option->word, found, all_found);
        if (!found_note.empty()) {
            CInit_print_wrapped(err, found_note.c_str(), 6);
        }
    }
    std::fprintf(err, "   input-file\n");
    CInit_print_wrapped(err, "the file both the model and the spec were read from", 6);
}

// True when stat succeeds, for a directory as well as for a regular file. The info is filled in
// only then, so callers must test the result before reading it.
bool is_file(const char* path, struct stat* info) {
    return stat(path, info) == 0;
}

// Runs the command line once more while its result is not negative. Without a "source" command
// no result can become negative: the one report of the unknown command ends the loop with -1.
int run_until_negative(BrannocEnv_ptr env, const char* line, int result) {
    if (!Cmd_CommandDefined(env, "source")) {
        return -1;
    }
    // A result that is negative on entry is returned without running the line at all.
    while (result >= 0) {
        result = Cmd_CommandExecute(env, line);
    }
    return result;
}

// The command is executed before the test, so an unknown "source" still gets its one report; the
// -1 then keeps the caller from entering the loop.
int source(BrannocEnv_ptr env, const std::string& line) {
    int result = Cmd_CommandExecute(env, line.c_str());
    if (!Cmd_CommandDefined(env, "source")) {
        return -1;
    }
    return result;
}

} // namespace

// Prints the text with each line indented and broken at blanks, so a word is never split. The
// counted column is the indent plus the non-blank characters of the line; blanks do not add to it.
// With an indent of 6, the first blank after 64 such characters ends the line.
void CInit_print_wrapped(FILE* file, const char* text, int indent) {
    std::string blanks((size_t)indent, ' ');
    std::fputs(blanks.c_str(), file);
    int column = indent;
    int written = 0;
    bool pending_indent = false;
    // The indent of a new line is held back until a character is really printed, so a break
    // followed by nothing leaves no stray blanks.
    auto emit = [&](char c) {
        if (pending_indent) {
            std::fputs(blanks.c_str(), file);
            column = indent;
            pending_indent = false;
        }
        std::fputc(c, file);
    };
    // The column is set to 0 only until emit writes the held-back indent and counts it.
    auto line_break = [&] {
        std::fputc('\n', file);
        column = 0;
        written = 0;
        pending_indent = true;
    };
    size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        // At the last character this reads the terminating zero, which the tests below use as the
        // end mark.
        char next = text[i + 1];
        if (c == '\n') {
            // Only the last newline of a run breaks the line, so several in a row count as one,
            // and a newline at the very end causes no break here.
            if (next != '\n' && next != '\0') {
                line_break();
            }
        } else if (c == ' ') {
            // Only the last blank of a run is printed, and blanks at the start of a line or at the
            // end of the text are dropped.
            if (next != ' ' && next != '\0' && written > 0) {
                emit(' ');
                // The test comes after the blank is printed, so the broken line keeps that blank
                // at its end.
                if (column > kWrapColumn) {
                    line_break();
                }
            }
        } else {
            emit(c);
            ++column;
            ++written;
        }
    }
    // The length is tested first so that text[length - 1] is not read for an empty text, which
    // comes out as the indent and a newline.
    if (length == 0 || text[length - 1] != '\n') {
        std::fputc('\n', file);
    }
}

// Registers an option that BrannocCore_main applies by itself: a boolean one named by option_name
// is set to the opposite of its default, another one gets the parameter as its value.
void BrannocCore_add_env_command_line_option(const char* word, const char* usage,
                                             const char* parameter, const char* option_name,
                                             bool is_public, bool deprecated,
                                             const char* dependency, const char* conflicts) {
    add_option(word, usage, parameter, nullptr, option_name, is_public, deprecated, dependency,
               conflicts);
}

// Registers an option that is applied by a function. The function receives the parameter, or null
// if the option has none, and returns false to refuse it.
void BrannocCore_add_command_line_option(const char* word, const char* usage, const char* parameter,
                                         BrannocCoreCmdLineCheck check, bool is_public,
                                         bool deprecated, const char* dependency,
                                         const char* conflicts) {
    add_option(word, usage, parameter, check, nullptr, is_public, deprecated, dependency,
               conflicts);
}

// Fills the option table, so it has to run before BrannocCore_main parses a command line. The tool
// data should be set by then too, since the usage of "-s" quotes the library directory, whose
// lookup starts from the tool's name.
void BrannocCore_init_cmd_options(BrannocEnv_ptr env) {
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    // The mode of the batch run; no package registers it.
    if (!OptsHandler_is_option_registered(opts, "bmc_mode")) {
        // The default is false, so "-bmc", which sets the opposite of the default, switches the
        // mode on.
        OptsHandler_register_bool_option(opts, "bmc_mode", false, true);
    }
    char* library = CInit_BrannocObtainLibrary();
    const char* rc = BrannocCore_get_tool_rc_file_name();
    // A std::string must not be built from a null pointer, so an absent name becomes an empty one.
    std::string rc_name = rc != nullptr ? rc : "";
    std::string text;

    text =
        format("does not read any initialization file (%s/master%s, ~/%s) (default in batch mode)",
               {library, rc_name, rc_name});
    // The text has been copied into the usage by now, so the directory can be released.
    MMfree(library);
    BrannocCore_add_env_command_line_option("-s", text.c_str(), nullptr, "ignore_init_file", true,
                                            false, nullptr, nullptr);
    // The option behind this word has the opposite sense. Since a flag sets a boolean to the
    // opposite of its default, the word does what its usage says only while use_ansi_c_div_op is
    // true by default. The same holds for "-df", "-noaffinity", "-dcx" and the "-disable_" words
    // tied to an option that enables something.
    BrannocCore_add_env_command_line_option(
        "-old_div_op",
        "enables the old semantics of \"/\" and \"mod\" operations instead of ANSI C semantics",
        nullptr, "use_ansi_c_div_op", true, false, nullptr, nullptr);
    BrannocCore_add_env_command_line_option(
        "-m", "sets the variable ordering method to \"method\". Reordering will be activated",
        "method", "reorder_method", true, false, nullptr, nullptr);
    text = format("sets the algorthim used for BDD-based language emptiness of Buchi fair "
                  "transition systems (default is %s). The available algorthims are: %s, %s",
                  {"EL_bwd", "EL_fwd", "EL_bwd"});
    BrannocCore_add_env_command_line_option("-ojeba", text.c_str(), "str",
                                            "oreg_justice_emptiness_bdd_algorithm", true, false,
                                            nullptr, nullptr);
    std::string pre_note;
    if (get_preprocessors_num(env) > 0) {
        char* names = get_preprocessor_names(env);
        pre_note = format("The available preprocessors are: %s", {names});
        MMfree(names);
    } else {
        pre_note = "Warning: there are no available preprocessors";
    }
    // The newline before the note makes CInit_print_wrapped start it on a line of its own.
    text = format("defines a space-separated list of pre-processors to run (in the order given) "
                  "on the input file. The list must be in double quotes if there is more than "
                  "one pre-processor named.\n%s",
                  {pre_note});
    BrannocCore_add_command_line_option("-pre", text.c_str(), "pp_list", set_pre, true, false,
                                        nullptr, nullptr);
    char* solvers = Sat_GetAvailableSolversString();
    text = format("sets the sat_solver variable, used by BMC. The available SAT solvers are: %s",
                  {solvers});
    MMfree(solvers);
    BrannocCore_add_env_command_line_option("-sat_solver", text.c_str(), "str", "sat_solver", true,
                                            false, nullptr, nullptr);
    BrannocCore_add_command_line_option("-sin",
                                        "enables (on) or disables sexp inlining (default is off)",
                                        "on|off", check_sin, true, false, nullptr, nullptr);
    BrannocCore_add_command_line_option("-rin",
                                        "enables (on) or disables rbc inlining (default is on)",
                                        "on|off", check_rbc, true, false, nullptr, nullptr);
    // The four partitioning words "-mono", "-iwls95", "-thresh" and "-cp" each list the other
    // three, so a clash is found whichever comes first on the command line. A further method has
    // to be added to all of these lists.
    BrannocCore_add_command_line_option("-mono", "enables monolithic transition relation", nullptr,
                                        set_mono, true, false, nullptr, "-thresh -iwls95 -cp");
    BrannocCore_add_command_line_option("-iwls95",
                                        "enables Iwls95 conjunctive partitioning and sets", "cp_t",
                                        set_iwls95, true, false, nullptr, "-thresh -mono -cp");
    const char* thresh = "conjunctive partitioning with threshold of each partition set to "
                         "\"cp_t\" (DEFAULT, with cp_t=1000)";
    BrannocCore_add_command_line_option("-thresh", thresh, "cp_t", set_thresh, true, false, nullptr,
                                        "-iwls95 -mono -cp");
    text = std::string(thresh) + ". Use -thresh instead of this.";
    // Shares the check function of "-thresh" and behaves the same, except that using it prints the
    // deprecation warning.
    BrannocCore_add_command_line_option("-cp", text.c_str(), "cp_t", set_thresh, true, true,
                                        nullptr, "-iwls95 -mono -thresh");
    BrannocCore_add_command_line_option(
        "-cpp",
        "runs preprocessor on SMV files before any specified with -pre. Environment variable "
        "'CPP' can be used to specify a different preprocessor. ",
        nullptr, set_cpp, true, true, nullptr, nullptr);
    BrannocCore_add_env_command_line_option("-r", "enables printing of reachable states", nullptr,
                                            "print_reachable", true, false, nullptr, nullptr);
    BrannocCore_add_command_line_option("-f",
                                        "computes the reachable states (forward search) (default)",
                                        nullptr, set_fs, true, true, nullptr, "-df");
    BrannocCore_add_env_command_line_option("-df", "disables the computation of reachable states",
                                            nullptr, "forward_search", true, false, nullptr, "-f");
    // An option that is not public is left out of the usage but still parsed, so the user gets the
    // warning of set_dp instead of a report of an unknown option.
    BrannocCore_add_command_line_option("-dp", "UNSUPPORTED", nullptr, set_dp, false, true, nullptr,
                                        nullptr);
    // Covers the options that are public and have no dependency, no conflict and no deprecation,
    // so that one loop can register them. An option that needs any of those has to be added by a
    // call of its own.
    struct EnvOption {
        const char* word;
        const char* parameter;
        const char* option;
        const char* usage;
    };
    const EnvOption plain[] = {
        {"-old", nullptr, "backward_compatibility",
         "keeps backward compatibility with older versions of Brannoc"},
        {"-ctt", nullptr, "check_fsm",
         "enables checking for the totality of the transition relation"},
        {"-lp", nullptr, "list_properties", "lists all properties in SMV model"},
        {"-n", "idx", "prop_no", "specifies which property of SMV model should be checked"},
        {"-is", nullptr, "ignore_spec", "does not check SPEC"},
        {"-ic", nullptr, "ignore_compute", "does not check COMPUTE"},
        {"-ils", nullptr, "ignore_ltlspec", "does not check LTLSPEC"},
        {"-ips", nullptr, "ignore_pslspec", "does not check PSLSPEC"},
        {"-ii", nullptr, "ignore_invar", "does not check INVARSPEC"},
        {"-flt", nullptr, "ltl_tableau_forward_search",
         "computes the reachable states also for the LTL Tableau"},
        {"-i", "iv_file", "input_order_file", "reads order of variables from file \"iv_file\""},
        {"-t", "tv_file", "trans_order_file",
         "reads order of vars for clustering from file \"tv_file\""},
        {"-AG", nullptr, "ag_only_search", "enables AG only search"},
        {"-reorder", nullptr, "enable_reorder", "enables reordering of variables before exiting"},
        {"-dynamic", nullptr, "dynamic_reorder", "enables dynamic reordering of variables"},
        {"-disable_sexp2bdd_caching", nullptr, "enable_sexp2bdd_caching",
         "disables caching of expressionsevaluation to BDD"},
        {"-bdd_soh", "heuristics", "bdd_static_order_heuristics",
         "sets the static variable ordering heuristics to \"heuristics\""},
        {"-coi", nullptr, "cone_of_influence", "enables cone of influence reduction"},
        {"-noaffinity", nullptr, "affinity", "disables affinity clustering"},
        {"-iwl95preorder", nullptr, "iwls95preorder", "enables iwls95 preordering"},
        {"-ofm", "fn_file", "output_flatten_model_file",
         "prints flattened model to file \"fn_file\""},
        {"-disable_daggifier", nullptr, "daggifier_enabled",
         "disables the SMV model dumper daggifier"},
        {"-obm", "bn_file", "output_boolean_model_file",
         "prints boolean model to file \"bn_file\""},
    };
    for (const EnvOption& o : plain) {
        BrannocCore_add_env_command_line_option(o.word, o.usage, o.parameter, o.option, true, false,
                                                nullptr, nullptr);
    }
    // The order is written by the reordering before exiting, and only then.
    BrannocCore_add_env_command_line_option("-o", "prints order of variablesto file \"ov_file\"",
                                            "ov_file", "output_order_file", true, false, "-reorder",
                                            nullptr);
    // Depends on "-bmc", so giving a length without that word is reported and the command line
    // fails.
    BrannocCore_add_env_command_line_option("-bmc_length", "sets bmc_length variable, used by BMC",
                                            "k", "bmc_length", true, false, "-bmc", nullptr);
    BrannocCore_add_env_command_line_option("-bmc", "enables BMC instead of BDD model checking",
                                            nullptr, "bmc_mode", true, false, nullptr, nullptr);
    // The interactive mode and the command scripts need a command interpreter with a "source"
    // command, which this tool does not have: they are not listed.
    BrannocCore_add_env_command_line_option("-int", "enables interactive mode", nullptr, "batch",
                                            false, false, nullptr, nullptr);
    BrannocCore_add_env_command_line_option("-dcx", "disables computation of counter-examples",
                                            nullptr, "counter_examples", true, false, nullptr,
                                            nullptr);
    // Sets the same option as "-source", so each names the other as a conflict and only one script
    // can be given.
    BrannocCore_add_env_command_line_option("-load", "executes Brannoc commands from file",
                                            "sc_file", "script_file", false, true, nullptr,
                                            "-source");
    BrannocCore_add_env_command_line_option("-source", "executes Brannoc commands from file",
                                            "sc_file", "script_file", false, false, nullptr,
                                            "-load");
    BrannocCore_add_env_command_line_option("-quiet", "Quiet mode", nullptr, "quiet_mode", false,
                                            false, nullptr, nullptr);
    BrannocCore_add_env_command_line_option("-v", "sets verbose level to \"vl\"", "vl",
                                            "verbose_level", true, false, nullptr, nullptr);
    BrannocCore_add_env_command_line_option(
        "-disable_syntactic_checks",
        "Skips some correctness checks over the input model. Warning: when using this option, "
        "the input model MUST be correct, otherwise the tool may crash",
        nullptr, "disable_syntactic_checks", true, false, nullptr, nullptr);
    BrannocCore_add_env_command_line_option(
        "-keep_single_value_vars",
        "Does not convert variables that have only one single possible value into constant "
        "DEFINEs",
        nullptr, "keep_single_value_vars", true, false, nullptr, nullptr);
}

// Parses the arguments, checks how they go together and then runs in batch or interactive mode.
// *status is 2 after the help, -1 after an error and 0 otherwise. The result is true except when
// an interactive session ends with -4, so callers have to look at both. argv[0] must exist.
bool BrannocCore_main(BrannocEnv_ptr env, int argc, const char** argv, int* status) {
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    *status = 0;
    OptsHandler_set_option_value(opts, OPT_PROGRAM_PATH, argv[0]);
    std::vector<string_ptr> met;
    bool failed = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Arguments take effect in turn, so a faulty option before "-h" ends the parsing before
        // the help is reached.
        if (std::strcmp(arg, "-help") == 0 || std::strcmp(arg, "-h") == 0) {
            print_usage(env);
            *status = 2;
            return true;
        }
        // Only the last argument can be the input file, and only without a leading dash. A plain
        // word earlier on is looked up as an option and reported as unknown.
        if (i == argc - 1 && arg[0] != '-') {
            OptsHandler_set_option_value(opts, OPT_INPUT_FILE, arg);
            break;
        }
        string_ptr word = intern(arg);
        // Comparing pointers is enough because the words are interned.
        if (std::find(met.begin(), met.end(), word) != met.end()) {
            StreamMgr_print_error(streams,
                                  "Warning: Option \"%s\" given more than once.\n"
                                  "Warning: Only the first occurrence will be taken into account\n",
                                  arg);
            continue;
        }
        CoreCmdLineOpt* option = lookup(word);
        if (option == nullptr) {
            StreamMgr_print_error(streams, "The command line option \"%s\" is unknown\n", arg);
            *status = -1;
            return true;
        }
        // Remembered in the order given; the checks of conflicts and dependencies after the loop
        // work on this list.
        met.push_back(word);
        const char* parameter = nullptr;
        if (option->parameter != nullptr) {
            if (i + 1 >= argc) {
                StreamMgr_print_error(
                    streams, "The \"%s\" command line option requires an argument.\n", arg);
                *status = -1;
                return true;
            }
            // The next argument is taken whatever it looks like, even with a leading dash. In a
            // command line ending in "-n 3" the 3 is used up here and is not mistaken for the
            // input file.
            parameter = argv[++i];
        }
        if (option->check == nullptr) {
            const char* name = option->option_name;
            if (OptsHandler_is_bool_option(opts, name)) {
                // The value comes from the default, not from the current setting, so the outcome
                // does not depend on what was set before.
                bool value = !OptsHandler_get_bool_option_default_value(opts, name);
                if (!OptsHandler_set_bool_option_value(opts, name, value)) {
                    StreamMgr_print_error(streams, "An error occurred with option \"%s\"\n", arg);
                    // This failure does not stop the parsing, so problems with later arguments are
                    // reported as well; the call ends after the loop.
                    failed = true;
                }
            } else if (!OptsHandler_set_option_value(opts, name, parameter)) {
                StreamMgr_print_error(streams, "Cannot set value \"%s\" to option \"%s\"\n",
                                      parameter != nullptr ? parameter : "", arg);
                *status = -1;
                return true;
            }
        } else if (!option->check(opts, parameter, env)) {
            if (parameter != nullptr) {
                StreamMgr_print_error(streams, "Cannot set value \"%s\" to option \"%s\"\n",
                                      parameter, arg);
            } else {
                StreamMgr_print_error(streams, "Cannot use option \"%s\"\n", arg);
            }
            *status = -1;
            return true;
        }
        // The option has taken effect by now; the warning changes nothing about that.
        if (option->deprecated) {
            StreamMgr_print_error(streams, "Warning: %s is deprecated\n", arg);
        }
    }
    if (failed) {
        *status = -1;
        return true;
    }

    // Holds the words already named in a conflict message. With "-mono -thresh" the message for
    // "-mono" names "-thresh", which is then skipped when its turn comes, so the clash is reported
    // once.
    std::vector<string_ptr> reported;
    FILE* err = StreamMgr_get_error_stream(streams);
    for (string_ptr word : met) {
        CoreCmdLineOpt* option = lookup(word);
        if (option->conflicts != nullptr && !Olist_is_empty(option->conflicts) &&
            std::find(reported.begin(), reported.end(), word) == reported.end()) {
            Olist_ptr found = Olist_create();
            for (Oiter c = Olist_first(option->conflicts); !Oiter_is_end(c); c = Oiter_next(c)) {
                auto other = (string_ptr)Oiter_element(c);
                // Only conflicting words that were really given are gathered, so the message does
                // not list the others.
                if (std::find(met.begin(), met.end(), other) != met.end()) {
                    Olist_append(found, other);
                    reported.push_back(other);
                }
            }
            if (!Olist_is_empty(found)) {
                int count = 0;
                std::string words = words_with_blanks(found, &count);
                std::string message = format("Option %s cannot be used with option%s %s",
                                             {option->word, count >= 2 ? "s" : "", words});
                std::fflush(err);
                CInit_print_wrapped(err, message.c_str(), 0);
                *status = -1;
            }
            Olist_destroy(found);
        }
        // The required option may stand anywhere on the command line, before or after this one.
        if (option->dependency != nullptr &&
            std::find(met.begin(), met.end(), option->dependency) == met.end()) {
            StreamMgr_print_error(streams, "Option \"%s\" requires option \"%s\"\n", option->word,
                                  text_of(option->dependency));
            *status = -1;
        }
    }
    // Conflicts and dependencies set the status without returning, so the user sees all of them
    // before the call ends here.
    if (*status == -1) {
        return true;
    }

    BrannocCoreBannerFun banner = BrannocCore_get_banner_print_fun();
    if (opt_batch(opts)) {
        if (!opt_get_quiet_mode(opts) && banner != nullptr) {
            banner(StreamMgr_get_output_stream(streams));
        }
        if (opt_verbose_level_gt(opts, 0)) {
            Logger_log((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER),
                       "Starting the batch interaction.\n");
        }
        BrannocCoreBatchFun batch = BrannocCore_get_batch_fun();
        if (batch != nullptr) {
            // cinitBatchMain exits by itself when a step fails, so with it coming back here means
            // that the run succeeded.
            batch(env);
        }
        *status = 0;
        return true;
    }

    if (!opt_get_quiet_mode(opts) && banner != nullptr) {
        banner(StreamMgr_get_output_stream(streams));
    }
    // The initialization files come before the script and the prompt, so their commands are in
    // effect for both. The result is not looked at: absent files are no error.
    if (!opt_ignore_init_file(opts)) {
        CInit_BrannocrcSource(env);
    }
    int result = 0;
    const char* script = get_script_file(opts);
    if (script != nullptr) {
        struct stat info;
        // A script that cannot be found ends the call with -1 before any command is taken from it.
        if (!is_file(script, &info)) {
            StreamMgr_print_error(streams, "No such file or directory. Exiting...\n");
            *status = -1;
            return true;
        }
        result = source(env, std::string("source ") + script);
        // A script that ends with a negative result also ends the session; otherwise reading goes
        // on as if no script had been given.
        if (result >= 0) {
            result = run_until_negative(env, "source -ip -", 0);
        }
    } else {
        result = source(env, "source -ip -");
        if (result >= 0) {
            result = run_until_negative(env, "source -ip -", result);
        }
    }
    *status = (result == -3 || result == -5 || result == -1) ? -1 : 0;
    // Results -1, -3 and -5 give status -1, and others give 0. -4 also has status 0 and is told
    // apart only by the false returned here.
    return result != -4;
}

// Runs the master file of the library directory, then the one in the home directory, then the one
// in the current directory, so that later files can build on earlier ones. Returns true when no
// command succeeded, which includes the case that no file exists.
bool CInit_BrannocrcSource(BrannocEnv_ptr env) {
    const char* rc_name = BrannocCore_get_tool_rc_file_name();
    bool all_failed = true;
    // Only files that exist are sourced; an absent one counts as a failed command.
    auto run = [&](const std::string& path, const std::string& command_path) {
        struct stat info;
        if (!is_file(path.c_str(), &info)) {
            return;
        }
        // The existence test uses the expanded path, while the command gets the path as written,
        // so the home file is passed on in its "~/" form.
        std::string line = "source -s " + command_path;
        if (Cmd_CommandExecute(env, line.c_str()) == 0) {
            all_failed = false;
        }
    };
    char* library = CInit_BrannocObtainLibrary();
    std::string master = std::string(library) + "/master" + rc_name;
    MMfree(library);
    run(master, master);
    std::string home_name = std::string("~/") + rc_name;
    // stat does not know about "~", so the name has to be expanded before the file can be tested.
    char* home = Utils_util_tilde_expand(home_name.c_str());
    std::string home_path = home;
    MMfree(home);
    struct stat home_info;
    struct stat here_info;
    bool home_exists = is_file(home_path.c_str(), &home_info);
    bool here_exists = is_file(rc_name, &here_info);
    // Inode numbers are unique only within one device, so both numbers must agree. They do when
    // the tool is started in the home directory, and the file is then run once, not twice. The
    // existence tests come first because info is unset for an absent file.
    if (home_exists && here_exists && home_info.st_ino == here_info.st_ino &&
        home_info.st_dev == here_info.st_dev) {
        run(home_path, home_name);
    } else {
        if (home_exists) {
            run(home_path, home_name);
        }
        if (here_exists) {
            run(rc_name, rc_name);
        }
    }
    return all_failed;
}
