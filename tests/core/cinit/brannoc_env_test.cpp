/*
 * Checks the environment as a store of pointers, of flags and of hash tables it creates itself.
 * Keys starting with "+" go straight to a slot chosen by their second character, while other keys
 * are looked up by their full text. Values are held as bare pointers, so the tests store addresses
 * of plain integers and compare them. The fixture gives each test a new environment and destroys
 * it afterwards; the flag and death tests create their own.
 */
#include "core/cinit/brannoc_env.h"
#include "core/utils/assoc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class BrannocEnvTest : public ::testing::Test {
protected:
    BrannocEnvTest() : env_(BrannocEnv_create()) {}
    ~BrannocEnvTest() override { BrannocEnv_destroy(env_); }

    BrannocEnv_ptr env_;
    int a_ = 0;
    int b_ = 0;
};

TEST_F(BrannocEnvTest, FastKeysAddressTheSlotOfTheirSecondCharacter) {
    BrannocEnv_set_value(env_, ENV_WFF_PRINTER, &a_);
    // The slot depends on "(" alone, so any text behind it is ignored when reading or removing.
    // Two fast keys that share their second character would share one value.
    EXPECT_EQ(BrannocEnv_get_value(env_, "+("), &a_);
    EXPECT_EQ(BrannocEnv_get_value(env_, "+(anything"), &a_);
    EXPECT_EQ(BrannocEnv_get_value(env_, ENV_WFFPRINT_PRINTER), nullptr);
    BrannocEnv_set_value(env_, "+~", &b_);
    EXPECT_EQ(BrannocEnv_get_value(env_, "+~_last_slot"), &b_);
    EXPECT_EQ(BrannocEnv_remove_value(env_, "+("), &a_);
    EXPECT_FALSE(BrannocEnv_has_value(env_, ENV_WFF_PRINTER));
}

TEST_F(BrannocEnvTest, NullUnderAFastKeyIsNoValue) {
    BrannocEnv_set_value(env_, ENV_NODE_MGR, nullptr);
    // An empty slot and a stored null cannot be told apart, so storing null under a fast key
    // amounts to removing it.
    EXPECT_FALSE(BrannocEnv_has_value(env_, ENV_NODE_MGR));
}

TEST_F(BrannocEnvTest, GeneralKeysAreComparedByText) {
    EXPECT_EQ(BrannocEnv_get_value(env_, "hash_timers"), nullptr);
    EXPECT_FALSE(BrannocEnv_has_value(env_, "hash_timers"));
    EXPECT_EQ(BrannocEnv_remove_value(env_, "hash_timers"), nullptr);

    // Two separate strings with equal text ensure that the lookup compares characters and not
    // addresses.
    std::string first = "preprocessors_list";
    std::string second = "preprocessors_list";
    BrannocEnv_set_value(env_, first.c_str(), &a_);
    EXPECT_EQ(BrannocEnv_get_value(env_, second.c_str()), &a_);
    EXPECT_TRUE(BrannocEnv_has_value(env_, second.c_str()));
    // A prefix of a stored key does not match.
    EXPECT_EQ(BrannocEnv_get_value(env_, "preprocessors"), nullptr);

    // A fast key and a general key with the same text after the "+" do not meet.
    EXPECT_EQ(BrannocEnv_get_value(env_, "+preprocessors_list"), nullptr);
}

TEST_F(BrannocEnvTest, SetOrReplaceReturnsThePreviousValue) {
    // Null is the answer when nothing was stored before, and this holds for general and fast keys
    // alike.
    EXPECT_EQ(BrannocEnv_set_or_replace_value(env_, "key", &a_), nullptr);
    EXPECT_EQ(BrannocEnv_set_or_replace_value(env_, "key", &b_), &a_);
    EXPECT_EQ(BrannocEnv_remove_value(env_, "key"), &b_);
    EXPECT_EQ(BrannocEnv_get_value(env_, "key"), nullptr);
    EXPECT_EQ(BrannocEnv_set_or_replace_value(env_, ENV_LOGGER, &a_), nullptr);
    EXPECT_EQ(BrannocEnv_set_or_replace_value(env_, ENV_LOGGER, &b_), &a_);
}

TEST_F(BrannocEnvTest, ManyGeneralKeysStayDistinct) {
    int values[100];
    for (int i = 0; i < 100; ++i) {
        // The key text is a temporary that ends with this statement, so the environment has to
        // keep its own copy for the lookups below to work.
        BrannocEnv_set_value(env_, ("key" + std::to_string(i)).c_str(), &values[i]);
    }
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(BrannocEnv_get_value(env_, ("key" + std::to_string(i)).c_str()), &values[i]);
    }
}

// One row per state a flag can be in, with the expected answer of each function. Reading gives
// false both for an absent flag and for one set to false; has_flag is what separates them. Removal
// returns the old value, so false there does not mean that the flag was absent.
struct FlagCase {
    const char* name;
    bool stored;        // the flag is set at all
    bool value;         // its value when set
    bool get;           // BrannocEnv_get_flag
    bool has;           // BrannocEnv_has_flag
    bool remove_result; // BrannocEnv_remove_flag
};

class BrannocEnvFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(BrannocEnvFlags, AbsentFalseAndTrueFlagsDiffer) {
    const FlagCase& c = GetParam();
    BrannocEnv_ptr env = BrannocEnv_create();
    // Another flag is set first, so the absent case is looked up among existing flags. The
    // situation before any flag has its own test further down.
    BrannocEnv_set_flag(env, "other", true);
    if (c.stored) {
        BrannocEnv_set_flag(env, c.name, c.value);
    }
    EXPECT_EQ(BrannocEnv_get_flag(env, c.name), c.get);
    EXPECT_EQ(BrannocEnv_has_flag(env, c.name), c.has);
    EXPECT_EQ(BrannocEnv_remove_flag(env, c.name), c.remove_result);
    EXPECT_FALSE(BrannocEnv_has_flag(env, c.name));
    BrannocEnv_destroy(env);
}

INSTANTIATE_TEST_SUITE_P(Flags, BrannocEnvFlags,
                         ::testing::Values(FlagCase{"absent", false, false, false, false, false},
                                           FlagCase{"false_flag", true, false, false, true, false},
                                           FlagCase{"true_flag", true, true, true, true, true}));

TEST(BrannocEnvFlagsBeforeAny, ReadingOrRemovingBeforeAnyFlagIsFalse) {
    BrannocEnv_ptr env = BrannocEnv_create();
    EXPECT_FALSE(BrannocEnv_get_flag(env, "_brannoc_core_init_"));
    EXPECT_FALSE(BrannocEnv_has_flag(env, "_brannoc_core_init_"));
    EXPECT_FALSE(BrannocEnv_remove_flag(env, "_brannoc_core_init_"));
    BrannocEnv_destroy(env);
}

TEST_F(BrannocEnvTest, HandledHashIsCreatedOnceAndFreedWithTheEnvironment) {
    hash_ptr table = BrannocEnv_get_handled_hash_ptr(env_, "ewnh");
    ASSERT_NE(table, nullptr);
    // The first request creates the table and stores it under the key as an ordinary value; later
    // requests return the same one with its entries.
    EXPECT_EQ(BrannocEnv_get_handled_hash_ptr(env_, "ewnh"), table);
    EXPECT_EQ(BrannocEnv_get_value(env_, "ewnh"), table);
    insert_assoc(table, (node_ptr)&a_, (node_ptr)&b_);
    EXPECT_EQ(find_assoc(BrannocEnv_get_handled_hash_ptr(env_, "ewnh"), (node_ptr)&a_),
              (node_ptr)&b_);
    // Removing the key leaves the table to the environment, which frees it (leak-checked).
    EXPECT_EQ(BrannocEnv_remove_value(env_, "ewnh"), table);
    // Once the key is removed, the next request finds nothing and makes another table, although
    // the first is still alive.
    hash_ptr second = BrannocEnv_get_handled_hash_ptr(env_, "ewnh");
    EXPECT_NE(second, nullptr);
}

TEST_F(BrannocEnvTest, HandledHashAnswersAnExistingValueUnchanged) {
    BrannocEnv_set_value(env_, "___structural_NNF_hash___", &a_);
    // Whatever is stored under the key is returned as a hash without a check of its kind. The
    // address here is compared and not used as a table.
    EXPECT_EQ(BrannocEnv_get_handled_hash_ptr(env_, "___structural_NNF_hash___"), (hash_ptr)&a_);
}

TEST(BrannocEnvDeathTest, FastKeyWithoutASlotCharacterIsRefused) {
    // A fast key needs a valid second character; "+" has none and a blank is not accepted. The
    // process ends with status 4 inside the call, and the static pointer still refers to the
    // environment at that moment.
    EXPECT_EXIT(
        {
            static BrannocEnv_ptr env = BrannocEnv_create();
            BrannocEnv_get_value(env, "+");
        },
        ::testing::ExitedWithCode(4), "reached invalid code");
    EXPECT_EXIT(
        {
            static BrannocEnv_ptr env = BrannocEnv_create();
            BrannocEnv_set_value(env, "+ blank", env);
        },
        ::testing::ExitedWithCode(4), "reached invalid code");
}

} // namespace
