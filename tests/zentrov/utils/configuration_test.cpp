/*
 * Checks the Configuration record by itself, without the option setter, and then the program's
 * name and version texts. The record nests engine settings, and the nested parts point back to an
 * enclosing part through parent, so copying has to carry the values over while the pointers stay
 * within the destination. expect_references_into states that rule and is applied both to a new
 * record and to a copy whose source is gone.
 */
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/version.h"

#include "zentrov/utils/build_info.h"

#include <gtest/gtest.h>

#include <gmp.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using zent::Configuration;

// Fields that no option sets keep these values (the option-backed ones are
// checked key by key through the setter's dump).
TEST(ZentConfiguration, FixedSettingsOfTheEngines) {
    Configuration c;
    // The main engine and the two inner ones share one type, and these defaults are the same in
    // all three. Defaults that differ between them are in the next test.
    for (const Configuration::Dpll* d :
         {&c.dpll, &c.theory.bv.lazydpll, &c.theory.fp.bv.lazydpll}) {
        EXPECT_EQ(d->var_activity_factor, 1.0526315789473684);
        EXPECT_EQ(d->clause_activity_factor, 1.001001001001001);
        EXPECT_EQ(d->agility_decay, 0.9999);
        EXPECT_EQ(d->agility_high, 0.2);
        EXPECT_EQ(d->agility_low, 0.15);
        EXPECT_EQ(d->reduce_db_factor, 1.6);
        EXPECT_TRUE(d->learnt_minimization);
        EXPECT_TRUE(d->remove_satisfied);
        EXPECT_TRUE(d->minimize_model == false && d->allsat_minimize_model == false);
        EXPECT_TRUE(d->pop_btpoint_reset_var_order);
        EXPECT_EQ(d->interpolation_mode, 0);
        EXPECT_FALSE(d->proof_simplification);
        EXPECT_EQ(d->preprocessor.mode, 0);
        EXPECT_EQ(d->preprocessor.clause_size_limit, 20);
        EXPECT_EQ(d->preprocessor.subsumption_size_limit, 1000);
        EXPECT_EQ(d->preprocessor.elimination_phase, 1);
        EXPECT_TRUE(d->preprocessor.try_reelimination);
    }
    EXPECT_FALSE(c.theory.euf.all_atoms_relevant);
    EXPECT_EQ(c.theory.la.interpolation_mode, 0);
    EXPECT_TRUE(c.theory.fp.bv.enabled);
    EXPECT_TRUE(c.theory.fp.bv.eager);
    EXPECT_EQ(c.theory.fp.bv.bit_blast_mode, 2);
    // The default is a list with one empty string, which differs from an empty list. The size is
    // asserted because the next line indexes the list.
    ASSERT_EQ(c.debug.log_sections.size(), 1u);
    EXPECT_EQ(c.debug.log_sections[0], "");
}

// The inner engines' own defaults; their other fields are checked above and,
// for the option-backed ones, key by key through the setter's dump.
TEST(ZentConfiguration, InnerEngineDefaults) {
    Configuration c;
    // The three engines start with different random frequencies: 0.02, 0.0 and 0.01.
    EXPECT_EQ(c.dpll.branching_random_frequency, 0.02);
    EXPECT_EQ(c.theory.bv.lazydpll.branching_random_frequency, 0.0);
    EXPECT_EQ(c.theory.bv.lazydpll.restart_strategy, 0);
    const Configuration::Dpll& fp = c.theory.fp.bv.lazydpll;
    EXPECT_EQ(fp.branching_random_frequency, 0.01);
    EXPECT_EQ(fp.restart_strategy, 3);
    EXPECT_EQ(fp.branching_cache_phase, 1);
    EXPECT_TRUE(fp.glucose_var_activity);
    EXPECT_TRUE(fp.glucose_learnt_minimization);
}

// Parents are not always the directly enclosing record: fp.bv points to the theory record, not to
// fp, and both lazydpll records point to the whole configuration.
void expect_references_into(const Configuration& c) {
    const Configuration::Theory& t = c.theory;
    EXPECT_EQ(c.preprocessor.parent, &c);
    EXPECT_EQ(c.dpll.parent, &c);
    EXPECT_EQ(c.dpll.preprocessor.parent, &c.dpll);
    EXPECT_EQ(t.parent, &c);
    EXPECT_EQ(t.euf.parent, &t);
    EXPECT_EQ(t.la.parent, &t);
    EXPECT_EQ(t.arr.parent, &t);
    EXPECT_EQ(t.bv.parent, &t);
    EXPECT_EQ(t.fp.parent, &t);
    EXPECT_EQ(t.fp.bv.parent, &t);
    EXPECT_EQ(t.bv.lazydpll.parent, &c);
    EXPECT_EQ(t.bv.lazydpll.preprocessor.parent, &t.bv.lazydpll);
    EXPECT_EQ(t.fp.bv.lazydpll.parent, &c);
    EXPECT_EQ(t.fp.bv.lazydpll.preprocessor.parent, &t.fp.bv.lazydpll);
}

TEST(ZentConfiguration, BackReferencesPointIntoTheRecord) {
    Configuration c;
    expect_references_into(c);
}

TEST(ZentConfiguration, CopyIsIndependentOfTheSource) {
    // Held on the heap so that it can be destroyed before the copy is examined.
    auto source = std::make_unique<Configuration>();
    source->random_seed = 7;
    source->debug.api_call_trace_filename = "trace.smt2";
    source->debug.log_sections = {"a", "b"};
    source->theory.arr.debug_filename = "arr.log";
    source->theory.fp.bv.lazydpll.restart_initial = 99;
    source->dpll.preprocessor.elimination_phase = 4;

    Configuration dest;
    source->copy_to(&dest);
    // Changes made after the copy must not reach dest, which keeps two sections and the seed 7.
    source->debug.log_sections.push_back("c");
    source->random_seed = 8;
    // From here on, a string, list or parent that still referred to the source would be dangling.
    source.reset();

    expect_references_into(dest);
    EXPECT_EQ(dest.random_seed, 7);
    EXPECT_EQ(dest.debug.api_call_trace_filename, "trace.smt2");
    EXPECT_EQ(dest.debug.log_sections, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(dest.theory.arr.debug_filename, "arr.log");
    EXPECT_EQ(dest.theory.fp.bv.lazydpll.restart_initial, 99);
    EXPECT_EQ(dest.dpll.preprocessor.elimination_phase, 4);
}

TEST(ZentConfiguration, EngineCopyKeepsTheDestinationsParent) {
    Configuration main_config, private_config;
    main_config.theory.bv.lazydpll.restart_initial = 31;
    main_config.theory.bv.lazydpll.preprocessor.mode = 2;
    // Copies an inner engine's settings into the main engine slot of another configuration. The
    // values change, and the parent pointers keep their old targets.
    main_config.theory.bv.lazydpll.copy_to(&private_config.dpll);
    EXPECT_EQ(private_config.dpll.parent, &private_config);
    EXPECT_EQ(private_config.dpll.preprocessor.parent, &private_config.dpll);
    EXPECT_EQ(private_config.dpll.restart_initial, 31);
    EXPECT_EQ(private_config.dpll.preprocessor.mode, 2);
    // The source's 0.0 has replaced the main engine's default of 0.02.
    EXPECT_EQ(private_config.dpll.branching_random_frequency, 0.0);
}

TEST(ZentVersion, NameAndVersionLine) {
    EXPECT_EQ(zent::program_name(), "Zentrov");
    const std::string line = zent::program_version();
    const std::string prefix = std::string("Zentrov version ") + TARNWICK_REVISION + " (";
    EXPECT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
    EXPECT_NE(line.find(std::string(", gmp ") + gmp_version + ", "), std::string::npos) << line;
    // Date, time and compiler pieces: "Mmm dd yyyy hh:mm:ss", "<name> x.y.z".
    char month[4] = "";
    // The time parts start at -1, because 0 is a valid hour, minute and second.
    int day = 0, year = 0, hour = -1, minute = -1, second = -1, consumed = 0;
    // Six conversions are expected, as %n stores a position and isn't counted in the result.
    ASSERT_EQ(std::sscanf(line.c_str() + prefix.size(), "%3s %2d %4d %2d:%2d:%2d%n", month, &day,
                          &year, &hour, &minute, &second, &consumed),
              6)
        << line;
    EXPECT_NE(std::strstr("JanFebMarAprMayJunJulAugSepOctNovDec", month), nullptr);
    // Seconds may reach 60, which leaves room for a leap second.
    EXPECT_TRUE(day >= 1 && day <= 31 && year >= 2000 && hour >= 0 && hour < 24 && minute >= 0 &&
                minute < 60 && second >= 0 && second < 61)
        << line;
    // The day takes two columns and is padded with a blank: 7 gives ' ' and 17 gives '1' at offset
    // 4, just after the month and its blank.
    EXPECT_EQ(line[prefix.size() + 4], day < 10 ? ' ' : char('0' + day / 10));
    // The ending ", 64-bit)" has 9 characters. Searching backwards from size - 10 passes over its
    // comma and finds the one before the compiler name; adding 2 skips that comma and blank.
    const std::string compiler = line.substr(line.rfind(", ", line.size() - 10) + 2);
    int major = -1, minor = -1, patch = -1;
    char name[16] = "";
    // The width 15 leaves room for the terminating null in name.
    EXPECT_EQ(std::sscanf(compiler.c_str(), "%15s %d.%d.%d, 64-bit)", name, &major, &minor, &patch),
              4)
        << compiler;
    EXPECT_EQ(line.substr(line.size() - 9), ", 64-bit)");
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_FALSE(zent::program_authors().empty());
    EXPECT_NE(zent::program_license().find('\n'), std::string::npos);
}

} // namespace
