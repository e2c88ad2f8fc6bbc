/*
 * Checks the process-wide set of named, typed options: which ones it starts with, how type tests
 * and typed reads answer, and what registering, updating and releasing do to it. The tests share
 * that one set through a static accessor, so the fixture releases it before and after each test
 * and the next access builds the defaults again. Reading an unknown name or the wrong type ends
 * the process, which is why those reads run as death tests.
 */
#include "expression_api/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using brannoc::Options;

class ApiOptionsTest : public ::testing::Test {
protected:
    // Releasing on both sides means a test neither sees values left by earlier code in the process
    // nor leaves its own behind.
    void SetUp() override { Options::release_options(); }
    void TearDown() override { Options::release_options(); }
};

struct BoolDefault {
    const char* name;
    bool value;
};

// hybrid_threshold is missing here because it is an integer; with these fourteen entries it makes
// up the fifteen names counted below.
const std::vector<BoolDefault> bool_defaults = {
    {"structural_analysis_conjunct_analysis", false},
    {"structural_analysis_inlining", false},
    {"structural_analysis_generate_bdds", true},
    {"structural_analysis_use_hybrid_quantification", false},
    {"low_level_structural_analysis_generate_dnf", false},
    {"low_level_structural_analysis_enable_dagostino_optimization", true},
    {"low_level_structural_analysis_left_conjunct_before_right", false},
    {"simple_structural_analysis_preassert_conjuncts", true},
    {"simple_structural_analysis_enable_incrementality", true},
    {"hybrid_backjumping", true},
    {"hybrid_use_threshold", false},
    {"hybrid_cs_opt", true},
    {"bdd_encoding_word_bits", true},
    {"use_uf", true},
};

TEST_F(ApiOptionsTest, FreshSetHoldsTheFifteenOptionsWithTheirDefaults) {
    const Options& options = Options::get_instance();
    for (const BoolDefault& option : bool_defaults) {
        SCOPED_TRACE(option.name);
        EXPECT_TRUE(options.has_option(option.name));
        EXPECT_TRUE(options.is_option_bool(option.name));
        EXPECT_FALSE(options.is_option_int(option.name));
        EXPECT_EQ(options.get_bool_option(option.name), option.value);
    }
    EXPECT_TRUE(options.is_option_int("hybrid_threshold"));
    EXPECT_FALSE(options.is_option_bool("hybrid_threshold"));
    EXPECT_EQ(options.get_int_option("hybrid_threshold"), 2);

    std::vector<std::string> names;
    for (const auto& entry : options) {
        names.push_back(entry.first);
    }
    // The count rules out options beyond those checked above, so a new default needs a change both
    // in the table and here.
    EXPECT_EQ(names.size(), 15u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(ApiOptionsTest, TypeTestsAnswerFalseForOtherTypesAndUnknownNames) {
    const Options& options = Options::get_instance();
    // The defaults are bools and one int, so the other four type tests must fail for each of them.
    for (const auto& entry : options) {
        SCOPED_TRACE(entry.first);
        EXPECT_FALSE(options.is_option_unsigned(entry.first));
        EXPECT_FALSE(options.is_option_float(entry.first));
        EXPECT_FALSE(options.is_option_string(entry.first));
        EXPECT_FALSE(options.is_option_enum(entry.first));
    }
    EXPECT_FALSE(options.has_option("no_such_option"));
    EXPECT_FALSE(options.is_option_bool("no_such_option"));
    EXPECT_FALSE(options.is_option_int("no_such_option"));
}

TEST_F(ApiOptionsTest, RegisteringAgainReplacesTypeAndValue) {
    Options& options = Options::get_instance();
    options.add_option("hybrid_threshold", 2.5f);
    EXPECT_TRUE(options.is_option_float("hybrid_threshold"));
    EXPECT_FALSE(options.is_option_int("hybrid_threshold"));
    EXPECT_EQ(options.get_float_option("hybrid_threshold"), 2.5f);

    // A char pointer converts to bool more readily than to std::string, so this checks that a
    // literal is registered as text and not as a truth value.
    options.add_option("extra_text", "abc");
    EXPECT_TRUE(options.is_option_string("extra_text"));
    EXPECT_EQ(options.get_string_option("extra_text"), "abc");
    options.add_option("extra_count", 7u);
    EXPECT_TRUE(options.is_option_unsigned("extra_count"));
    EXPECT_EQ(options.get_unsigned_option("extra_count"), 7u);
}

TEST_F(ApiOptionsTest, UpdatingAValueKeepsTheRegisteredType) {
    Options& options = Options::get_instance();
    options.update_option("use_uf", false);
    EXPECT_FALSE(options.get_bool_option("use_uf"));
    EXPECT_TRUE(options.is_option_bool("use_uf"));
    // The typed accessor gives a reference into the set, so assigning through it changes the
    // stored value without registering the option again.
    options.get_option<int>("hybrid_threshold") = 9;
    EXPECT_EQ(options.get_int_option("hybrid_threshold"), 9);
}

TEST_F(ApiOptionsTest, ReleasedSetComesBackWithItsDefaults) {
    Options::get_instance().update_option("use_uf", false);
    Options::release_options();
    EXPECT_TRUE(Options::get_instance().get_bool_option("use_uf"));
}

TEST_F(ApiOptionsTest, ReadingAnUnknownNameOrAnotherTypeStopsTheProgram) {
    // EXPECT_DEATH runs the read in a child process and matches the pattern against its stderr, so
    // this process goes on.
    EXPECT_DEATH(Options::get_instance().get_bool_option("no_such_option"),
                 "option no_such_option has no value");
    EXPECT_DEATH(Options::get_instance().get_int_option("use_uf"),
                 "option use_uf read as a type it does not hold");
}

} // namespace
