/*
 * Follows a setting from text or a direct call into a Configuration field and back to text.
 * set_option and load give the setter values at a priority level, set_active_config chooses a
 * named section, and update_config checks the values and writes them to the record. dump goes the
 * other way and passes each field to a printer. Values need registered options, which Handle sets
 * up, while dump works without them. Records are compared through settings, which keeps every
 * digit, or through text_of, which gives the text that load can read.
 */
#include "zentrov/utils/configurationsetter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zent::Configuration;
using zent::ConfigurationSetter;
using zent::OptionParser;

// What a printer received for one key: the operation and the value text.
struct Entry {
    // Names the print overload that was called, which reveals the type the field was dumped as.
    std::string kind;
    std::string text;
};

// Records entries with every digit of a double.
class RecordingPrinter : public ConfigurationSetter::ConfigEntryPrinter {
public:
    // The stream is ignored here and in the other overloads; the entry goes into the members
    // instead.
    void print(std::ostream&, const std::string& key, bool value) const override {
        add(key, "bool", value ? "true" : "false");
    }
    void print(std::ostream&, const std::string& key, int value) const override {
        add(key, "int", std::to_string(value));
    }
    void print(std::ostream&, const std::string& key, unsigned int value) const override {
        add(key, "unsigned", std::to_string(value));
    }
    void print(std::ostream&, const std::string& key, double value) const override {
        std::ostringstream text;
        // With max_digits10 digits the text converts back to exactly the same double, so comparing
        // through strtod loses nothing.
        text.precision(std::numeric_limits<double>::max_digits10);
        text << value;
        add(key, "double", text.str());
    }
    void print(std::ostream&, const std::string& key, const std::string& value) const override {
        add(key, "string", value);
    }

    // Keeps the order of the calls and any repeated key, which the map below can't show. Both
    // members are mutable because the print methods they are filled from are const.
    mutable std::vector<std::string> keys;
    mutable std::map<std::string, Entry> entries;

private:
    void add(const std::string& key, const char* kind, const std::string& text) const {
        keys.push_back(key);
        // A repeated key would replace its earlier entry, so the map's size counts distinct keys.
        entries[key] = Entry{kind, text};
    }
};

std::map<std::string, Entry> settings(const Configuration& c) {
    ConfigurationSetter setter; // dump needs no registered options
    RecordingPrinter printer;
    std::ostringstream ignored;
    setter.dump(c, ignored, printer);
    return printer.entries;
}

// A section name puts a header such as "[saved]" before the entries. With the empty name the text
// starts directly with the first entry.
std::string text_of(const Configuration& c, const std::string& section = "") {
    ConfigurationSetter setter;
    std::ostringstream out;
    setter.dump(c, out, section);
    return out.str();
}

// A setter with the options registered, as the flat API makes it.
struct Handle {
    // Without registration every key would be refused as unknown.
    Handle() { setter.initialize_options(); }
    // Text is loaded at level 2 by default, while the tests call set_option with level 0. The
    // lower number has precedence, so a loaded value doesn't displace one set directly.
    void load(const std::string& text, int level = 2) {
        std::istringstream in(text);
        setter.load(in, level);
    }
    ConfigurationSetter setter;
    // The setter doesn't touch this record until a test passes it to update_config.
    Configuration config;
};

// Catches the option error alone; an exception of another type goes on to the test framework and
// fails the test there.
std::string failure_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const OptionParser::error& e) {
        return e.what();
    }
    return "(no error)";
}

// --- Defaults, key by key ------------------------------------------------------

TEST(ConfigurationSetter, DefaultRecordMatchesTheOptionTable) {
    struct Row {
        const char* key;
        const char* kind;
        const char* value;
    };
    // Key, type as dumped, default; in registration order.
    const Row table[] = {
        {"verbosity", "unsigned", "0"},
        {"proof_generation", "bool", "false"},
        {"interpolation", "bool", "false"},
        {"model_generation", "bool", "false"},
        {"bool_model_generation", "bool", "false"},
        {"unsat_core_generation", "int", "0"},
        {"shallow_incrementality", "bool", "false"},
        {"random_seed", "int", "91648253"},
        {"debug.api_call_trace", "int", "0"},
        {"debug.api_call_trace_filename", "string", ""},
        {"debug.api_call_trace_dump_config", "bool", "true"},
        {"debug.dump_theory_lemmas", "bool", "false"},
        {"debug.log_sections", "string", ""},
        {"debug.solver_enabled", "bool", "true"},
        {"printer.bv_number_format", "int", "0"},
        {"printer.fp_number_format", "int", "1"},
        {"preprocessor.free_input_propagation", "bool", "false"},
        {"preprocessor.toplevel_propagation", "bool", "true"},
        {"preprocessor.toplevel_propagation_limit", "int", "0"},
        {"preprocessor.simplification", "int", "1"},
        {"preprocessor.ite_minimization", "bool", "false"},
        {"preprocessor.ite_minimization_call_limit", "int", "150000"},
        {"dpll.restart_strategy", "int", "0"},
        {"dpll.restart_initial", "int", "200"},
        {"dpll.restart_geometric_factor", "double", "1.5"},
        {"dpll.store_tlemmas", "bool", "false"},
        {"dpll.branching_random_frequency", "double", "0.02"},
        {"dpll.branching_initial_phase", "int", "0"},
        {"dpll.branching_cache_phase", "int", "2"},
        {"dpll.branching_random_invalidate_phase_cache", "bool", "false"},
        {"dpll.branching_random_ignore_polarity", "bool", "true"},
        {"dpll.ghost_filtering", "bool", "false"},
        {"dpll.minimize_model", "bool", "false"},
        {"dpll.allsat_minimize_model", "bool", "false"},
        {"dpll.pop_btpoint_reset_var_order", "bool", "true"},
        {"dpll.glucose_var_activity", "bool", "false"},
        {"dpll.glucose_learnt_minimization", "bool", "false"},
        {"dpll.preprocessor.mode", "int", "0"},
        {"dpll.preprocessor.clause_size_limit", "int", "20"},
        {"dpll.preprocessor.subsumption_size_limit", "int", "1000"},
        {"dpll.preprocessor.elimination_grow_limit", "int", "0"},
        {"dpll.preprocessor.elimination_phase", "int", "1"},
        {"dpll.preprocessor.elimination_recent_vars_only", "bool", "false"},
        {"dpll.preprocessor.try_reelimination", "bool", "true"},
        {"dpll.interpolation_mode", "int", "0"},
        {"dpll.proof_simplification", "bool", "false"},
        {"theory.eq_propagation", "bool", "true"},
        {"theory.interface_eq_policy", "int", "2"},
        {"theory.pairwise_interface_eq", "bool", "true"},
        {"theory.pure_literal_filtering", "bool", "false"},
        {"theory.la.enabled", "bool", "true"},
        {"theory.la.split_rat_eq", "bool", "true"},
        {"theory.la.delay_alien", "bool", "false"},
        {"theory.la.pivoting_greedy_threshold", "int", "0"},
        {"theory.la.lazy_expl_threshold", "unsigned", "10"},
        {"theory.la.interpolation_laz_use_floor", "bool", "true"},
        {"theory.la.pure_equality_filtering", "bool", "false"},
        {"theory.la.detect_euf_fragment", "bool", "false"},
        {"theory.la.deduction_enabled", "bool", "true"},
        {"theory.la.laz_equality_elimination", "bool", "true"},
        {"theory.la.laz_internal_branch_and_bound", "bool", "true"},
        {"theory.la.laz_internal_branch_and_bound_limit", "int", "1"},
        {"theory.la.laz_cuts_from_proofs_mode", "int", "2"},
        {"theory.la.laz_enabled", "bool", "true"},
        {"theory.euf.enabled", "bool", "true"},
        {"theory.euf.dyn_ack", "int", "0"},
        {"theory.euf.dyn_ack_threshold", "unsigned", "1"},
        {"theory.euf.dyn_ack_limit", "unsigned", "1000"},
        {"theory.euf.transitivity_lemmas", "bool", "true"},
        {"theory.euf.transitivity_lemmas_threshold", "unsigned", "2"},
        {"theory.euf.transitivity_lemmas_limit", "unsigned", "1000"},
        {"theory.arr.enabled", "bool", "true"},
        {"theory.arr.mode", "int", "0"},
        {"theory.arr.lazy_lemmas", "bool", "true"},
        {"theory.arr.check_on_approx", "bool", "false"},
        {"theory.arr.auto_wr_lemma", "bool", "true"},
        {"theory.arr.enable_wr_lemmas", "bool", "true"},
        {"theory.arr.enable_row_lemmas", "bool", "true"},
        {"theory.arr.enable_ext_lemmas", "bool", "true"},
        {"theory.arr.max_wr_lemmas", "int", "0"},
        {"theory.arr.max_row_lemmas", "int", "0"},
        {"theory.arr.max_ext_lemmas", "int", "0"},
        {"theory.arr.enable_ext_polarity", "bool", "true"},
        {"theory.arr.enable_ext_arg", "bool", "true"},
        {"theory.arr.enable_witness", "bool", "false"},
        {"theory.arr.enable_nonlinear", "bool", "true"},
        {"theory.arr.enable_nonlinear_strat", "bool", "false"},
        {"theory.arr.enable_foreign", "bool", "false"},
        {"theory.arr.permanent_lemma_inst", "bool", "false"},
        {"theory.arr.debug_data", "bool", "false"},
        {"theory.arr.debug_lemmas", "bool", "false"},
        {"theory.arr.debug_filename", "string", ""},
        {"theory.bv.enabled", "bool", "true"},
        {"theory.bv.delay_propagated_eqs", "bool", "true"},
        {"theory.bv.eager", "bool", "true"},
        {"theory.bv.bit_blast_mode", "int", "0"},
        {"theory.bv.interpolation_mode", "int", "0"},
        {"theory.bv.proof_simplification", "bool", "false"},
        {"theory.bv.lazydpll.restart_strategy", "int", "0"},
        {"theory.bv.lazydpll.restart_initial", "int", "200"},
        {"theory.bv.lazydpll.restart_geometric_factor", "double", "1.5"},
        {"theory.bv.lazydpll.branching_random_frequency", "double", "0"},
        {"theory.bv.lazydpll.branching_initial_phase", "int", "0"},
        {"theory.bv.lazydpll.branching_cache_phase", "int", "2"},
        {"theory.bv.lazydpll.branching_random_invalidate_phase_cache", "bool", "false"},
        {"theory.bv.lazydpll.branching_random_ignore_polarity", "bool", "true"},
        {"theory.bv.lazydpll.ghost_filtering", "bool", "false"},
        {"theory.bv.lazydpll.glucose_var_activity", "bool", "false"},
        {"theory.bv.lazydpll.glucose_learnt_minimization", "bool", "false"},
        {"theory.fp.enabled", "bool", "true"},
        {"theory.fp.mode", "int", "1"},
        {"theory.fp.bv_combination_enabled", "bool", "true"},
        {"theory.fp.bit_blast_mode", "int", "2"},
        {"theory.fp.dpll.restart_strategy", "int", "3"},
        {"theory.fp.dpll.restart_initial", "int", "200"},
        {"theory.fp.dpll.restart_geometric_factor", "double", "1.5"},
        {"theory.fp.dpll.branching_random_frequency", "double", "0.01"},
        {"theory.fp.dpll.branching_initial_phase", "int", "0"},
        {"theory.fp.dpll.branching_cache_phase", "int", "1"},
        {"theory.fp.dpll.branching_random_invalidate_phase_cache", "bool", "false"},
        {"theory.fp.dpll.branching_random_ignore_polarity", "bool", "true"},
        {"theory.fp.dpll.ghost_filtering", "bool", "false"},
        {"theory.fp.dpll.glucose_var_activity", "bool", "true"},
        {"theory.fp.dpll.glucose_learnt_minimization", "bool", "true"},
        {"theory.fp.acdcl_conflict_generalization", "int", "2"},
        {"theory.fp.interpolation_mode", "int", "0"},
        {"theory.fp.acdcl_single_propagation_limit", "int", "0"},
        {"theory.fp.acdcl_single_generalization_limit", "int", "0"},
        {"theory.fp.acdcl_generalization_fair", "bool", "true"},
    };
    const Configuration c;
    const auto got = settings(c);
    // The two counts work together with the lookup of each row: a key that is dumped but absent
    // from the table raises the second count, and a key that is no longer dumped fails the lookup.
    ASSERT_EQ(sizeof table / sizeof table[0], 129u);
    EXPECT_EQ(got.size(), 129u);
    for (const Row& row : table) {
        SCOPED_TRACE(row.key);
        auto it = got.find(row.key);
        // Must be an assertion that stops the test, because the iterator is dereferenced next.
        ASSERT_NE(it, got.end());
        EXPECT_EQ(it->second.kind, row.kind);
        // The recorded text can have up to 17 significant digits where the table has a short form,
        // so doubles are compared as numbers.
        if (std::string(row.kind) == "double")
            EXPECT_EQ(std::strtod(it->second.text.c_str(), nullptr),
                      std::strtod(row.value, nullptr));
        else
            EXPECT_EQ(it->second.text, row.value);
    }
}

TEST(ConfigurationSetter, RegistersEveryOptionInItsGroup) {
    Handle h;
    const OptionParser& p = h.setter.parser();
    // Maps the number of a group, counted from 1 in printed order, to the number of options listed
    // under it.
    std::map<int, int> per_group;
    // Slots 0, 1, 3 and 4 count BOOL, INT, FLOAT and STR. Their expected totals 71, 49, 6 and 3
    // add up to 129, so options dumped as unsigned are listed as INT as well.
    int types[6] = {0, 0, 0, 0, 0, 0};
    // Handle has registered the options already. A second registration that took effect would
    // double the counts below.
    h.setter.initialize_options(); // adds nothing the second time
    for (const char* key : {"verbosity", "theory.fp.acdcl_generalization_fair"}) {
        zent::OptionType type;
        EXPECT_TRUE(p.has_option(key, &type));
    }
    std::ostringstream help;
    // Indented layout: group names at the margin, heads after one blank,
    // help lines after ten.
    p.print_help(help, "", zent::OPT_ORDER_GROUP, zent::OPT_PRINT_INDENTED);
    std::istringstream lines(help.str());
    std::string line;
    std::vector<std::string> groups;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        if (line[0] != ' ') {
            groups.push_back(line);
            continue;
        }
        // Option heads start with one blank and a minus. Help lines start with more blanks and are
        // skipped, so a minus inside a help text isn't counted as an option.
        if (line.compare(0, 2, " -") != 0)
            continue;
        // The number of headings read so far is the number of the current group, so options before
        // the first heading would be counted under 0 and fail the comparison.
        ++per_group[static_cast<int>(groups.size())];
        if (line.find("=BOOL") != std::string::npos)
            ++types[0];
        else if (line.find("=INT") != std::string::npos)
            ++types[1];
        else if (line.find("=FLOAT") != std::string::npos)
            ++types[3];
        else if (line.find("=STR") != std::string::npos)
            ++types[4];
    }
    EXPECT_EQ(groups, (std::vector<std::string>{
                          "General options:", "Debug options:", "Printer options:",
                          "Preprocessor options:", "DPLL options:", "Theory options:"}));
    // 8 + 6 + 2 + 6 + 24 + 83 = 129, the full number of options.
    EXPECT_EQ(per_group, (std::map<int, int>{{1, 8}, {2, 6}, {3, 2}, {4, 6}, {5, 24}, {6, 83}}));
    EXPECT_EQ(types[0], 71);
    EXPECT_EQ(types[1], 49);
    EXPECT_EQ(types[3], 6);
    EXPECT_EQ(types[4], 3);

    // The inner engines' help texts refer to the main engine's option by name and add which engine
    // it is for.
    EXPECT_EQ(p.get_option_help("theory.fp.dpll.ghost_filtering"),
              "\"dpll.ghost_filtering\" option for the inner DPLL solver used by FP.");
    EXPECT_EQ(p.get_option_help("theory.bv.lazydpll.restart_initial"),
              "\"dpll.restart_initial\" option for the inner DPLL solver used by BV in lazy mode.");
    EXPECT_EQ(p.get_option_help("verbosity"), "Set the vebosity level.");
    EXPECT_EQ(p.get_option_help("theory.la.pivoting_greedy_threshold"),
              "Threshold for switching from a \"greedy\" pivoting strategy to the Bland's rule in "
              "the Simplex. A value of 0 means to use a value proportional to the number of "
              "problem variables.");
    EXPECT_EQ(p.get_option_help("debug.api_call_trace"),
              "Enable API call tracing facility. Possible values are:\n- 0 : turn off tracing\n- "
              "1 : trace as an SMT-LIB v2 script (with global declarations)\n- 2 : trace as a C "
              "source file\n- 3 : trace as an SMT-LIB v2 script (with scoped declarations)");
    // Registration order is the table order.
    std::ostringstream added;
    // The same layout without grouping, to read the order of registration from the option heads.
    p.print_help(added, "", zent::OPT_ORDER_ADDED, zent::OPT_PRINT_INDENTED);
    std::istringstream heads(added.str());
    std::vector<std::string> order;
    while (std::getline(heads, line)) {
        // Takes the text between the leading " -" and the equals sign, so " -random_seed=INT"
        // gives "random_seed".
        if (line.compare(0, 2, " -") == 0)
            order.push_back(line.substr(2, line.find('=') - 2));
    }
    ASSERT_EQ(order.size(), 129u);
    // Indexes start at 0, so this is the eighth row of the table above.
    EXPECT_EQ(order[7], "random_seed");
    EXPECT_EQ(order[110], "theory.fp.mode");
    EXPECT_EQ(order[128], "theory.fp.acdcl_generalization_fair");
}

TEST(ConfigurationSetter, DumpOrder) {
    ConfigurationSetter setter;
    RecordingPrinter printer;
    std::ostringstream ignored;
    setter.dump(Configuration(), ignored, printer);
    // Stops the test if the size is wrong, since the checks below index up to 128.
    ASSERT_EQ(printer.keys.size(), 129u);
    // Positions 1-37, 45-46, 38-44, 47-50, 65-71, 51-64, 93-109, 72-92, 110-129.
    EXPECT_EQ(printer.keys[36], "dpll.glucose_learnt_minimization");
    // The positions above count from 1 and the indexes from 0. Position 45 of the registration
    // order is dumped as number 38, at index 37, ahead of the nested preprocessor settings.
    EXPECT_EQ(printer.keys[37], "dpll.interpolation_mode");
    EXPECT_EQ(printer.keys[39], "dpll.preprocessor.mode");
    EXPECT_EQ(printer.keys[46], "theory.eq_propagation");
    // Position 65 lands here: the euf settings are dumped before the la settings, although they
    // are registered after them.
    EXPECT_EQ(printer.keys[50], "theory.euf.enabled");
    EXPECT_EQ(printer.keys[57], "theory.la.enabled");
    EXPECT_EQ(printer.keys[71], "theory.bv.enabled");
    EXPECT_EQ(printer.keys[88], "theory.arr.enabled");
    EXPECT_EQ(printer.keys[109], "theory.fp.enabled");
    EXPECT_EQ(printer.keys[128], "theory.fp.acdcl_generalization_fair");
}

// --- Text round trip -----------------------------------------------------------

// Every setting equal; FLOAT settings come back through the registry's
// single precision, so they are compared as floats.
void expect_same_settings(const Configuration& a, const Configuration& b) {
    const auto sa = settings(a), sb = settings(b);
    for (const auto& entry : sa) {
        SCOPED_TRACE(entry.first);
        // at throws if the second record lacks the key, so a missing entry can't pass as an empty
        // one.
        const Entry& other = sb.at(entry.first);
        EXPECT_EQ(entry.second.kind, other.kind);
        if (entry.second.kind == "double")
            EXPECT_EQ(static_cast<float>(std::strtod(entry.second.text.c_str(), nullptr)),
                      static_cast<float>(std::strtod(other.text.c_str(), nullptr)));
        else
            EXPECT_EQ(entry.second.text, other.text);
    }
}

TEST(ConfigurationSetter, DefaultTextReadsBackToTheSameRecord) {
    const Configuration original;
    // No section name, so the entries belong to the default section and need no active name when
    // they are read back.
    const std::string text = text_of(original);
    Handle h;
    h.load(text);
    h.setter.update_config(h.config);
    expect_same_settings(original, h.config);
    // Holds although one field has changed slightly: at the six digits of the text form,
    // 0.01999999955 is written as 0.02 again.
    EXPECT_EQ(text_of(h.config), text);
    // The empty text after the equals sign is read as one empty section name, which equals the
    // default of the record.
    EXPECT_EQ(h.config.debug.log_sections, std::vector<std::string>{""});
    // The one single-precision difference the text form has.
    EXPECT_EQ(h.config.dpll.branching_random_frequency, 0.019999999552965164);
}

TEST(ConfigurationSetter, ChangedTextReadsBackToTheSameRecord) {
    Handle first;
    // The FLOAT values 2.25 and 0.125 are exact in binary, so single precision doesn't alter them.
    // The file name holds a hash and an equals sign to show that both survive in a value, and
    // 2147483647 is the largest 32-bit signed number, given to an unsigned field.
    const std::pair<const char*, const char*> changes[] = {
        {"verbosity", "3"},
        {"interpolation", "true"},
        {"debug.api_call_trace_filename", "trace # with = signs.smt2"},
        {"debug.log_sections", "ALL"},
        {"dpll.restart_geometric_factor", "2.25"},
        {"theory.fp.dpll.branching_random_frequency", "0.125"},
        {"theory.arr.debug_filename", "arr.log"},
        {"theory.euf.dyn_ack_limit", "2147483647"},
        {"random_seed", "12345"},
        {"theory.fp.bit_blast_mode", "0"},
        {"theory.bv.lazydpll.glucose_var_activity", "true"},
    };
    for (const auto& change : changes)
        first.setter.set_option(change.first, change.second, 0);
    first.setter.update_config(first.config);
    // ALL is stored as an empty list and dumped as ALL again. That keeps it apart from the empty
    // text, which stands for a list with one empty string.
    EXPECT_TRUE(first.config.debug.log_sections.empty());

    const std::string text = text_of(first.config, "saved");
    EXPECT_EQ(text.substr(0, 8), "[saved]\n");
    EXPECT_NE(text.find("debug.log_sections = ALL\n"), std::string::npos);
    Handle second;
    second.load(text);
    // The entries were saved under a named section, so without this call update_config would leave
    // the second record at its defaults.
    second.setter.set_active_config("saved");
    second.setter.update_config(second.config);
    expect_same_settings(first.config, second.config);
    EXPECT_TRUE(second.config.debug.log_sections.empty());
    EXPECT_EQ(second.config.theory.fp.bv.bit_blast_mode, 0);
    // Dumping the second record again gives the same text, so nothing drifts from one round to the
    // next.
    EXPECT_EQ(text_of(second.config, "saved"), text);
}

TEST(ConfigurationSetter, DumpWritesTextForm) {
    Configuration c;
    // The items are joined by bare commas. The blank before b is part of the item, and the empty
    // last item leaves a trailing comma: "a, b,".
    c.debug.log_sections = {"a", " b", ""};
    std::ostringstream out;
    ConfigurationSetter().dump(c, out, std::string());
    const std::string text = out.str();
    EXPECT_EQ(text.substr(0, 14), "verbosity = 0\n");
    EXPECT_NE(text.find("\ndebug.log_sections = a, b,\n"), std::string::npos);
    EXPECT_NE(text.find("\ndpll.restart_geometric_factor = 1.5\n"), std::string::npos);
    EXPECT_NE(text.find("\ndpll.branching_random_frequency = 0.02\n"), std::string::npos);
    EXPECT_NE(text.find("\ntheory.bv.lazydpll.branching_random_frequency = 0\n"),
              std::string::npos);
    EXPECT_NE(text.find("\ntheory.arr.debug_filename = \n"), std::string::npos);
    // dump turns on boolalpha in the caller's stream and leaves it on, so a bool written to that
    // stream afterwards appears as a word.
    EXPECT_TRUE(out.flags() & std::ios::boolalpha);
    // One line for each option and no header line, as the section name is empty.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 129);
}

// --- Every message, as one table -----------------------------------------------

TEST(ConfigurationSetter, EveryParserAndSetterMessage) {
    struct Row {
        const char* what;
        std::function<void()> call;
        std::string text;
    };
    // For values that are well formed but out of range: set_option accepts them and update_config
    // refuses them. The key and value pointers are kept in the returned function, so the arguments
    // must outlive it, as string literals do.
    auto update_with = [](const char* key, const char* value) {
        return [key, value] {
            Handle h;
            h.setter.set_option(key, value, 0);
            h.setter.update_config(h.config);
        };
    };
    // Doesn't call update_config, because a malformed header must fail during loading itself.
    auto load_text = [](const char* text) {
        return [text] {
            Handle h;
            h.load(text);
        };
    };
    // A small parser of its own, so that the parser's messages are tested apart from the setter.
    // With OPT_BOOL_VALUE a Boolean option needs an explicit value, and "-flag_b" alone is an
    // error.
    OptionParser parser(zent::OPT_BOOL_VALUE);
    parser.add_option("count", zent::OPT_UINT, "");
    parser.add_option("flag_b", zent::OPT_BOOL, "");
    // The parser is captured by reference and must outlive the table, while each call builds its
    // own argument array with the program name first.
    auto command_line = [&parser](const char* arg) {
        return [&parser, arg] {
            const char* argv[] = {"prog", arg};
            std::vector<std::string> rest;
            parser.parse_args(2, argv, rest, 0);
        };
    };
    // Targets for split_option in the empty-argument row; their contents are not checked.
    std::string n, v, pre;
    // 4294967297 is 2^32 + 1 and would become 1 if it were cut to 32 bits, so the parser has to
    // refuse it. 1.0000001 in single precision is still above 1 and is refused, but six digits
    // print it as 1. For headers, blanks around the line are removed before it is quoted, while
    // blanks inside the brackets stay in the message.
    const Row rows[] = {
        // the option parser
        {"unknown key", [&] { parser.parse_option("nope", "1", 0); },
         "unknown option: nope, value: 1"},
        {"bad value", [&] { parser.parse_option("count", "1.5", 0); },
         "bad value for option: count, value: 1.5"},
        {"number beyond the field", [&] { parser.parse_option("count", "4294967297", 0); },
         "bad value for option: count, value: 4294967297"},
        {"unknown name on a command line", command_line("-nope=3"),
         "unknown option: nope, value: 3, command-line: -nope=3"},
        {"Boolean without a value", command_line("-flag_b"),
         "bad option format: flag_b, value: , command-line: -flag_b"},
        {"bad value on a command line", command_line("-count=x"),
         "bad option format: count, value: x, command-line: -count=x"},
        {"lone minus", command_line("-"), "unknown option: , value: , command-line: -"},
        {"empty argument", [&] { parser.split_option("", &n, &v, &pre); },
         "bad option format: , value: "},
        // the setter
        {"set_option, unknown key", [] { Handle().setter.set_option("nope", "1", 0); },
         "unknown option: nope, value: 1"},
        {"set_option, INT with a sign", [] { Handle().setter.set_option("verbosity", "-1", 0); },
         "bad value for option: verbosity, value: -1"},
        {"set_option, FLOAT with an exponent",
         [] { Handle().setter.set_option("dpll.restart_geometric_factor", "1e3", 0); },
         "bad value for option: dpll.restart_geometric_factor, value: 1e3"},
        {"set_option, BOOL in capitals",
         [] { Handle().setter.set_option("interpolation", "TRUE", 0); },
         "bad value for option: interpolation, value: TRUE"},
        {"unknown key from text",
         [] {
             Handle h;
             // Loading takes any key without complaint. The unknown name is found when
             // update_config applies the entry.
             h.load("no.such.option = 1");
             h.setter.update_config(h.config);
         },
         "unknown option: no.such.option, value: 1"},
        {"empty key from text",
         [] {
             Handle h;
             // The key is empty, not missing: the line is kept as an entry and fails by its name
             // like any other unknown key.
             h.load("= 1");
             h.setter.update_config(h.config);
         },
         "unknown option: , value: 1"},
        {"range 0 to 2", update_with("unsat_core_generation", "3"),
         "invalid value for option unsat_core_generation: unsat_core_generation, value: 3"},
        {"not 0", update_with("random_seed", "0"),
         "invalid value for option random_seed: random_seed, value: 0"},
        {"at least 1: a later modulus", update_with("dpll.preprocessor.elimination_phase", "0"),
         "invalid value for option dpll.preprocessor.elimination_phase: "
         "dpll.preprocessor.elimination_phase, value: 0"},
        {"0 or 1", update_with("theory.arr.mode", "2"),
         "invalid value for option theory.arr.mode: theory.arr.mode, value: 2"},
        {"FLOAT at most 1", update_with("dpll.branching_random_frequency", "1.5"),
         "invalid value for option dpll.branching_random_frequency: "
         "dpll.branching_random_frequency, value: 1.5"},
        {"FLOAT value with 6 digits",
         update_with("theory.fp.dpll.branching_random_frequency", "1.0000001"),
         "invalid value for option theory.fp.dpll.branching_random_frequency: "
         "theory.fp.dpll.branching_random_frequency, value: 1"},
        {"header alone", load_text("["), "bad format of configuration file: [, value: "},
        {"header not closed", load_text("  [abc  "),
         "bad format of configuration file: [abc, value: "},
        {"header empty", load_text("[  ]"), "bad format of configuration file: [  ], value: "},
        {"comma at the end", load_text("[a,]"), "bad format of configuration file: [a,], value: "},
        {"two commas", load_text("[a,,b]"), "bad format of configuration file: [a,,b], value: "},
        {"comma at the start", load_text("[ , a]"),
         "bad format of configuration file: [ , a], value: "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(failure_of(r.call), r.text);
    }
}

// --- update_config ----------------------------------------------------------------

TEST(ConfigurationSetter, RefusedValueKeepsTheFieldAndEarlierOptions) {
    // The order in which update_config stores values isn't the order of registration:
    // debug.api_call_trace is registered after unsat_core_generation and is nevertheless stored
    // before the refusal.
    Handle h;
    h.setter.set_option("debug.api_call_trace", "2", 0);
    h.setter.set_option("unsat_core_generation", "3", 0);
    h.setter.set_option("theory.arr.mode", "1", 0);
    // Differs from both the refused 3 and the default 0, so the check below can tell an untouched
    // field from one that was reset.
    h.config.unsat_core_generation = 1;
    EXPECT_THROW(h.setter.update_config(h.config), OptionParser::error);
    EXPECT_EQ(h.config.debug.api_call_trace, 2);  // read earlier: stored
    EXPECT_EQ(h.config.unsat_core_generation, 1); // refused: unchanged
    EXPECT_EQ(h.config.theory.arr.mode, 0);       // read later: not reached
    // The handle stays usable.
    h.setter.set_option("unsat_core_generation", "0", 0);
    // The new value replaces the refused one at the same level. theory.arr.mode was set before the
    // failure, is still held by the setter and gets stored this time.
    h.setter.update_config(h.config);
    EXPECT_EQ(h.config.theory.arr.mode, 1);

    Handle f;
    f.setter.set_option("dpll.branching_random_frequency", "1.5", 0);
    EXPECT_THROW(f.setter.update_config(f.config), OptionParser::error);
    // An exact comparison with the double 0.02. A value that had passed through single precision
    // would fail it, so the field was not written at all.
    EXPECT_EQ(f.config.dpll.branching_random_frequency, 0.02);
}

TEST(ConfigurationSetter, CrossEffects) {
    struct Case {
        const char* what;
        // Set one after the other at the same level, each with its own key. The final result also
        // depends on how update_config lets one option affect the fields of another.
        std::vector<std::pair<const char*, const char*>> options;
        std::function<void(const Configuration&)> check;
    };
    // Two kinds of rule appear here. Some implied values override an explicit one, as
    // interpolation does with top-level propagation; others give way to it, as in the
    // store_tlemmas cases.
    const Case cases[] = {
        {"interpolation implies proofs, no top-level propagation",
         {{"interpolation", "true"}, {"preprocessor.toplevel_propagation", "true"}},
         [](const Configuration& c) {
             EXPECT_TRUE(c.proof_generation);
             // Off in spite of the explicit "true" in the list, because interpolation takes
             // precedence.
             EXPECT_FALSE(c.preprocessor.toplevel_propagation);
         }},
        {"unsat cores by lemma lifting, tlemmas set later",
         {{"unsat_core_generation", "2"}, {"dpll.store_tlemmas", "false"}},
         [](const Configuration& c) {
             // Unsat core mode 2 alone turns this on, as the next case shows, but an explicit
             // setting is applied afterwards and wins.
             EXPECT_FALSE(c.dpll.store_tlemmas);
             EXPECT_FALSE(c.preprocessor.toplevel_propagation);
         }},
        {"unsat cores by lemma lifting alone",
         {{"unsat_core_generation", "2"}},
         [](const Configuration& c) { EXPECT_TRUE(c.dpll.store_tlemmas); }},
        {"proof-based unsat cores win over proofs off",
         {{"unsat_core_generation", "1"}, {"proof_generation", "false"}},
         [](const Configuration& c) { EXPECT_TRUE(c.proof_generation); }},
        {"stratified nonlinear implies nonlinear",
         {{"theory.arr.enable_nonlinear", "false"}, {"theory.arr.enable_nonlinear_strat", "true"}},
         [](const Configuration& c) {
             // The first option asked for false. Turning on the stratified variant forces the
             // plain one on as well.
             EXPECT_TRUE(c.theory.arr.enable_nonlinear);
             EXPECT_TRUE(c.theory.arr.enable_nonlinear_strat);
         }},
        {"stratified off clears only itself",
         {{"theory.arr.enable_nonlinear_strat", "false"}},
         [](const Configuration& c) { EXPECT_TRUE(c.theory.arr.enable_nonlinear); }},
        {"log sections: ALL",
         {{"debug.log_sections", "ALL"}},
         [](const Configuration& c) { EXPECT_TRUE(c.debug.log_sections.empty()); }},
        {"log sections: blanks kept",
         {{"debug.log_sections", "a, b"}},
         [](const Configuration& c) {
             // The text is split at the comma alone, so the blank after it becomes part of the
             // second name.
             EXPECT_EQ(c.debug.log_sections, (std::vector<std::string>{"a", " b"}));
         }},
        {"log sections: empty text",
         {{"debug.log_sections", ""}},
         [](const Configuration& c) {
             EXPECT_EQ(c.debug.log_sections, std::vector<std::string>{""});
         }},
        {"no limit",
         {{"preprocessor.ite_minimization_call_limit", "0"}},
         [](const Configuration& c) { EXPECT_EQ(c.preprocessor.ite_minimization_call_limit, 0); }},
        {"single precision",
         {{"dpll.branching_random_frequency", "0.02"}},
         [](const Configuration& c) {
             // The nearest single-precision number to 0.02, widened to double: FLOAT options are
             // held as float between set_option and update_config.
             EXPECT_EQ(c.dpll.branching_random_frequency, 0.019999999552965164);
         }},
        {"FLOAT text forms",
         {{"dpll.restart_geometric_factor", "2."},
          {"theory.bv.lazydpll.restart_geometric_factor", ".5"},
          {"theory.fp.dpll.restart_geometric_factor", "3"}},
         [](const Configuration& c) {
             // Digits may be missing on either side of the point, and a whole number needs no
             // point. These three values are exact in single precision.
             EXPECT_EQ(c.dpll.restart_geometric_factor, 2.0);
             EXPECT_EQ(c.theory.bv.lazydpll.restart_geometric_factor, 0.5);
             EXPECT_EQ(c.theory.fp.bv.lazydpll.restart_geometric_factor, 3.0);
         }},
        {"empty file names",
         {{"debug.api_call_trace_filename", ""}, {"theory.arr.debug_filename", ""}},
         [](const Configuration& c) { EXPECT_EQ(c.theory.arr.debug_filename, ""); }},
        {"inner engines",
         {{"theory.fp.dpll.restart_initial", "7"},
          {"theory.bv.lazydpll.restart_initial", "9"},
          {"theory.fp.bit_blast_mode", "1"}},
         [](const Configuration& c) {
             // Options under theory.fp.dpll are stored in theory.fp.bv.lazydpll, so option names
             // and field names differ here.
             EXPECT_EQ(c.theory.fp.bv.lazydpll.restart_initial, 7);
             EXPECT_EQ(c.theory.bv.lazydpll.restart_initial, 9);
             // The main engine keeps its default although both inner engines were given a value of
             // the same name.
             EXPECT_EQ(c.dpll.restart_initial, 200);
             EXPECT_EQ(c.theory.fp.bv.bit_blast_mode, 1);
             EXPECT_EQ(c.theory.bv.bit_blast_mode, 0);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new setter and record for each case, so that options from one case can't affect the
        // next.
        Handle h;
        for (const auto& option : k.options)
            h.setter.set_option(option.first, option.second, 0);
        h.setter.update_config(h.config);
        k.check(h.config);
    }
}

TEST(ConfigurationSetter, NothingSetLeavesTheRecordAlone) {
    Handle h;
    // Values other than the defaults, so that a setter that wrote its registered defaults for
    // unset options would be noticed.
    h.config.random_seed = 42;
    h.config.debug.log_sections = {"x"};
    const std::string before = text_of(h.config);
    // Options without a value are skipped, which lets a caller prepare the record by hand and then
    // apply only what was set.
    h.setter.update_config(h.config);
    EXPECT_EQ(text_of(h.config), before);
}

TEST(ConfigurationSetter, PriorityLevels) {
    // The API's value outranks the text's, although the text is applied later.
    Handle h;
    // Level 0, against level 2 for the text below.
    h.setter.set_option("random_seed", "5", 0);
    h.load("random_seed = 7\nverbosity = 2\n");
    h.setter.update_config(h.config);
    EXPECT_EQ(h.config.random_seed, 5);
    // Nothing was set for this key at a stronger level, so the value from the text is used.
    EXPECT_EQ(h.config.verbosity, 2u);
    // Updating again changes nothing; between equal levels the later wins.
    h.load("verbosity = 4");
    // Both texts were loaded at level 2, so the 4 replaces the 2 from before.
    h.setter.update_config(h.config);
    EXPECT_EQ(h.config.verbosity, 4u);
    // The built-in text is weaker still.
    Handle d;
    d.setter.load_default();
    // No section has this name, which must be harmless: the built-in entries are applied anyway.
    d.setter.set_active_config("any name");
    d.setter.update_config(d.config);
    // Compared as text, in which the single-precision form of 0.02 prints like the default.
    EXPECT_EQ(text_of(d.config), text_of(Configuration()));
}

// --- Configuration text ---------------------------------------------------------

TEST(ConfigurationText, SectionsAndEntries) {
    struct Case {
        const char* what;
        const char* text;
        // The empty string here means that only the default section is applied.
        const char* active;
        std::function<void(const Configuration&)> check;
    };
    // Entries before the first header belong to the default section, as do those under a header
    // that names default alone. A list of names behaves differently: default in a list creates an
    // ordinary section of that name, which is reached only as the active one. A hash starts a
    // comment only at the start of a line, after any blanks.
    const Case cases[] = {
        {"default by name, blanks inside", "[ default ]\nrandom_seed = 3", "",
         [](const Configuration& c) { EXPECT_EQ(c.random_seed, 3); }},
        {"a list naming default names a section called default", "[default, x]\nrandom_seed = 3",
         "", [](const Configuration& c) { EXPECT_EQ(c.random_seed, 91648253); }},
        {"...which the active name reaches", "[default, x]\nrandom_seed = 3", "default",
         [](const Configuration& c) { EXPECT_EQ(c.random_seed, 3); }},
        {"entries of a list go to every section", "[a, b]\nrandom_seed = 3\n[a]\nverbosity = 1",
         "b",
         [](const Configuration& c) {
             EXPECT_EQ(c.random_seed, 3);
             // Section b got the seed from the shared header, but the verbosity was set under the
             // later header for a alone and stays at its default.
             EXPECT_EQ(c.verbosity, 0u);
         }},
        {"a header naming one section ends the list", "[a, b]\nrandom_seed = 3\n[a]\nverbosity = 1",
         "a",
         [](const Configuration& c) {
             EXPECT_EQ(c.random_seed, 3);
             // Section a appears twice, and the entries of both parts are combined.
             EXPECT_EQ(c.verbosity, 1u);
         }},
        {"named sections apply only when active", "verbosity = 1\n[x]\nverbosity = 2", "",
         [](const Configuration& c) { EXPECT_EQ(c.verbosity, 1u); }},
        {"the active section comes after the default one",
         "[x]\nverbosity = 2\n[default]\nverbosity = 1", "x",
         [](const Configuration& c) { EXPECT_EQ(c.verbosity, 2u); }},
        {"an active name without a section applies nothing more", "verbosity = 1", "missing",
         [](const Configuration& c) { EXPECT_EQ(c.verbosity, 1u); }},
        {"comments, blanks, carriage returns",
         "  # comment = 1\r\n\r\n\tverbosity\t=  3 \r\n#[x]\n", "",
         [](const Configuration& c) { EXPECT_EQ(c.verbosity, 3u); }},
        {"the value keeps hashes and further equals signs", "theory.arr.debug_filename =  a#b=c  ",
         "", [](const Configuration& c) { EXPECT_EQ(c.theory.arr.debug_filename, "a#b=c"); }},
        {"a key without equals sign has the empty value", "debug.api_call_trace_filename", "",
         [](const Configuration& c) { EXPECT_EQ(c.debug.api_call_trace_filename, ""); }},
        {"the later of repeated keys wins", "verbosity = 1\nverbosity = 2", "",
         [](const Configuration& c) { EXPECT_EQ(c.verbosity, 2u); }},
        {"no final line feed", "verbosity = 6", "",
         [](const Configuration& c) { EXPECT_EQ(c.verbosity, 6u); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Handle h;
        // Preset so that the case with a key and no equals sign proves something: the field must
        // change from "before" to the empty text, while an ignored line would leave it.
        h.config.debug.api_call_trace_filename = "before";
        h.load(k.text);
        // The name can be chosen after loading, because sections are kept in the setter until
        // update_config applies them.
        h.setter.set_active_config(k.active);
        h.setter.update_config(h.config);
        k.check(h.config);
    }
}

TEST(ConfigurationText, LoadingTwiceGivesTheSameSettings) {
    Handle once, twice;
    const char* text = "verbosity = 2\n[s]\nrandom_seed = 4\n";
    once.load(text);
    twice.load(text);
    // The second load adds the same entries again. As the later of two equal keys wins, repeated
    // entries can't change the result, in the default section or in s.
    twice.load(text);
    once.setter.set_active_config("s");
    twice.setter.set_active_config("s");
    once.setter.update_config(once.config);
    twice.setter.update_config(twice.config);
    EXPECT_EQ(text_of(twice.config), text_of(once.config));
    // Makes sure that the section was really applied, since two records left at their defaults
    // would also compare equal.
    EXPECT_EQ(twice.config.random_seed, 4);
}

TEST(ConfigurationText, EntriesBeforeAFormatErrorStay) {
    Handle h;
    // Lines are handled one at a time: the first entry is stored, the unclosed header throws, and
    // the seed on the third line is never read.
    EXPECT_THROW(h.load("verbosity = 5\n[broken\nrandom_seed = 2\n"), OptionParser::error);
    // The setter can still be used after the failed load and applies what was stored before the
    // error.
    h.setter.update_config(h.config);
    EXPECT_EQ(h.config.verbosity, 5u);
    EXPECT_EQ(h.config.random_seed, 91648253);
}

TEST(ConfigurationText, BadEntriesFailWhenApplied) {
    Handle h;
    // Loading splits lines into keys and values but doesn't check a value against its option's
    // type. A caller therefore has to expect errors from update_config too, even after a load that
    // succeeded.
    EXPECT_NO_THROW(h.load("verbosity = lots\n"));
    EXPECT_THROW(h.setter.update_config(h.config), OptionParser::error);
}

} // namespace
