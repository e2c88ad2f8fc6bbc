/*
 * Checks an option handler through its C functions: options of five kinds are registered, then
 * set, reset, read, listed, iterated, copied and turned into generated test text. A value travels
 * as text from the setter through a kind check and then the triggers, and the typed getters turn
 * the stored text into a number or a flag. The fixture gives a test its own handler, but the
 * trigger log, the node package pointer and the compile entry-point table are shared by the whole
 * process. Tests that use them therefore clear or install them first, and the last two are put
 * back afterwards.
 */
#include "core/opt/opts_handler.h"

#include "core/cinit/brannoc_env.h"
#include "quarl/mm.h"
#include "tests/support/captured_file.h"
#include "tests/support/fake_nodes.h"
#include "tests/support/runtime_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using test_support::CapturedFile;
using test_support::FakeNodePackage;
using test_support::RuntimeEnv;

// GoogleTest builds a new fixture object for each test, so options registered in one test are not
// seen in the next. The destructor also runs when an ASSERT leaves the test body early, so the
// handler is still released.
class OptsHandlerTest : public ::testing::Test {
protected:
    OptsHandlerTest() : opts_(OptsHandler_create()) {}
    ~OptsHandlerTest() override { OptsHandler_destroy(opts_); }

    OptsHandler_ptr opts_;
};

struct IntTextCase {
    const char* text;
    bool accepted;
    // Not looked at when accepted is false, because the test then expects the default instead; the
    // zeros in the refused rows are fillers.
    int value; // read back when accepted
};

class OptsHandlerIntTexts : public OptsHandlerTest,
                            public ::testing::WithParamInterface<IntTextCase> {};

// The default 5 equals none of the accepted values in the table, so reading 5 back can only mean
// that the refused text left the option untouched.
TEST_P(OptsHandlerIntTexts, CheckAcceptsWholeNumbersThatFit) {
    const IntTextCase& c = GetParam();
    OptsHandler_register_int_option(opts_, "n", 5, true);
    EXPECT_EQ(OptsHandler_set_option_value(opts_, "n", c.text), c.accepted);
    EXPECT_EQ(OptsHandler_get_int_option_value(opts_, "n"), c.accepted ? c.value : 5);
}

// Leading space and a plus sign are accepted, but anything after the digits, even one space, is
// refused. 2147483648 is one above the int maximum; 4294967297 is 2^32 + 1 and would pass as 1 if
// it were cut to 32 bits; the 20-digit text exceeds 64 bits as well. The minimum is written as
// -2147483647 - 1 because the literal 2147483648 does not fit an int before the minus is applied.
INSTANTIATE_TEST_SUITE_P(Texts, OptsHandlerIntTexts,
                         ::testing::Values(IntTextCase{"", true, 0}, IntTextCase{"-3", true, -3},
                                           IntTextCase{" 7", true, 7}, IntTextCase{"+12", true, 12},
                                           IntTextCase{"2147483647", true, 2147483647},
                                           IntTextCase{"-2147483648", true, -2147483647 - 1},
                                           IntTextCase{"12abc", false, 0},
                                           IntTextCase{"7 ", false, 0},
                                           IntTextCase{"abc", false, 0},
                                           IntTextCase{"2147483648", false, 0},
                                           IntTextCase{"4294967297", false, 0},
                                           IntTextCase{"99999999999999999999", false, 0}));

// A name is unique across kinds: the int and bool registrations fail because "g" exists, and they
// change neither its kind nor its value "a".
TEST_F(OptsHandlerTest, RegistrationRefusesAnExistingName) {
    EXPECT_TRUE(OptsHandler_register_generic_option(opts_, "g", "a", true));
    EXPECT_FALSE(OptsHandler_register_int_option(opts_, "g", 1, true));
    EXPECT_FALSE(OptsHandler_register_bool_option(opts_, "g", true, false));
    EXPECT_TRUE(OptsHandler_is_generic_option(opts_, "g"));
    EXPECT_STREQ(OptsHandler_get_string_option_value(opts_, "g"), "a");
}

TEST_F(OptsHandlerTest, KindAndVisibilityQueries) {
    static const Opts_EnumRec colours[] = {{"red", 1}, {"green", 2}};
    OptsHandler_register_generic_option(opts_, "generic", nullptr, true);
    // The user registration takes no visibility argument; the table below expects such an option
    // to be public.
    OptsHandler_register_user_option(opts_, "user", "u");
    OptsHandler_register_int_option(opts_, "int", 0, false);
    OptsHandler_register_enum_option(opts_, "enum", "red", colours, 2, true);
    OptsHandler_register_bool_option(opts_, "bool", false, true);

    struct {
        const char* name;
        Option_Type type;
        bool is_public;
    } rows[] = {{"generic", GENERIC_OPTION, true},
                {"user", USER_OPTION, true},
                {"int", INTEGER_OPTION, false},
                {"enum", ENUM_OPTION, true},
                {"bool", BOOL_OPTION, true}};
    // Each row runs all five kind queries, so a kind must answer true to its own query and false
    // to the other four. The trace adds the option name to a failure message.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(OptsHandler_is_option_registered(opts_, row.name));
        EXPECT_FALSE(OptsHandler_is_option_not_registered(opts_, row.name));
        EXPECT_EQ(OptsHandler_is_option_public(opts_, row.name), row.is_public);
        EXPECT_EQ(OptsHandler_is_generic_option(opts_, row.name), row.type == GENERIC_OPTION);
        EXPECT_EQ(OptsHandler_is_user_option(opts_, row.name), row.type == USER_OPTION);
        EXPECT_EQ(OptsHandler_is_int_option(opts_, row.name), row.type == INTEGER_OPTION);
        EXPECT_EQ(OptsHandler_is_enum_option(opts_, row.name), row.type == ENUM_OPTION);
        EXPECT_EQ(OptsHandler_is_bool_option(opts_, row.name), row.type == BOOL_OPTION);
    }
    // An unknown name makes these queries answer false rather than raise an error.
    EXPECT_TRUE(OptsHandler_is_option_not_registered(opts_, "none"));
    EXPECT_FALSE(OptsHandler_is_option_public(opts_, "none"));
    EXPECT_FALSE(OptsHandler_is_bool_option(opts_, "none"));
}

TEST_F(OptsHandlerTest, EnumerationValuesAndReads) {
    static const Opts_EnumRec colours[] = {{"red", 1}, {"green", 2}, {"blue", 7}};
    // The default is given by name and read back as its number, so "green" reads as 2.
    OptsHandler_register_enum_option(opts_, "colour", "green", colours, 3, true);
    EXPECT_EQ(OptsHandler_get_enum_option_value(opts_, "colour"), 2);
    EXPECT_TRUE(OptsHandler_set_enum_option_value(opts_, "colour", "blue"));
    EXPECT_EQ(OptsHandler_get_enum_option_value(opts_, "colour"), 7);
    EXPECT_EQ(OptsHandler_get_enum_option_default_value(opts_, "colour"), 2);
    // Names compare case-sensitively.
    EXPECT_FALSE(OptsHandler_set_enum_option_value(opts_, "colour", "Blue"));
    // The refused "Blue" leaves the earlier 7 in place; it does not fall back to the default 2.
    EXPECT_EQ(OptsHandler_get_enum_option_value(opts_, "colour"), 7);

    // The call fills in an array and its strings, and the caller owns both. The strings must be
    // freed before the array, since the array holds the only pointers to them. The count is
    // asserted first so that the indexing below stays in range.
    char** values;
    int count;
    OptsHandler_get_enum_option_values(opts_, "colour", &values, &count);
    ASSERT_EQ(count, 3);
    // The value list runs from the last registered value to the first.
    EXPECT_STREQ(values[0], "blue");
    EXPECT_STREQ(values[1], "green");
    EXPECT_STREQ(values[2], "red");
    for (int i = 0; i < count; ++i) {
        MMfree(values[i]);
    }
    MMfree(values);
}

// "zzz" matches no name in the table, so there is no number to read and the getter returns
// OPTS_VALUE_ERROR.
TEST_F(OptsHandlerTest, EnumerationDefaultOutsideItsValuesReadsAsTheErrorValue) {
    static const Opts_EnumRec values[] = {{"a", 0}};
    OptsHandler_register_enum_option(opts_, "e", "zzz", values, 1, true);
    EXPECT_EQ(OptsHandler_get_enum_option_value(opts_, "e"), OPTS_VALUE_ERROR);
}

// The entry point is a plain function pointer and cannot capture a local, so intern_atom reaches
// the test's node package through this pointer. It is valid only while that package lives, and is
// set back to null at the end of the test.
FakeNodePackage* atoms = nullptr;

node_ptr intern_atom(BrannocEnv_ptr, const char* text) {
    return atoms->atom(text);
}

// The node list keeps registration order, red, green, blue, while the string array from
// OptsHandler_get_enum_option_values is reversed. Code that swaps one for the other must allow for
// this.
TEST_F(OptsHandlerTest, EnumerationValuesAsNodesComeInRegistrationOrder) {
    static const Opts_EnumRec colours[] = {{"red", 1}, {"green", 2}, {"blue", 7}};
    OptsHandler_register_enum_option(opts_, "colour", "green", colours, 3, true);
    OptsHandler_register_generic_option(opts_, "text", "", true);
    FakeNodePackage nodes;
    atoms = &nodes;
    // Must be installed before the list is requested, since the names in the list are made into
    // nodes through this entry.
    EntryPoints_compile().sym_intern = &intern_atom;

    BrannocEnv_ptr env = BrannocEnv_create();
    // Starts at -1 so that a call which failed to write the count would show.
    int count = -1;
    node_ptr list = OptsHandler_get_enum_option_values_as_node(opts_, env, "colour", &count);
    EXPECT_EQ(count, 3);
    std::vector<std::string> names;
    // The list is a chain of CONS cells: left holds the atom with the value name, right the next
    // cell, and null ends the chain.
    for (node_ptr cell = list; cell != nullptr; cell = FakeNodePackage::of(cell).right) {
        EXPECT_EQ(FakeNodePackage::of(cell).type, FakeNodePackage::CONS);
        names.push_back(FakeNodePackage::of(FakeNodePackage::of(cell).left).name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"red", "green", "blue"}));

    // An option of another kind gives a null list, and the count is still written: it goes from 3
    // to 0.
    EXPECT_EQ(OptsHandler_get_enum_option_values_as_node(opts_, env, "text", &count), nullptr);
    EXPECT_EQ(count, 0);
    BrannocEnv_destroy(env);
    // The table outlives this test, so it is returned to its default state; otherwise a later call
    // could reach intern_atom after its node package is gone.
    EntryPoints_compile() = CompileEntryPoints{};
    atoms = nullptr;
}

// The accepted texts are "0" and "1" only, so "true" and "2" are refused like unknown enumeration
// names. The default stays true after the current value becomes false.
TEST_F(OptsHandlerTest, BooleanOptionsAreEnumerationsOfZeroAndOne) {
    OptsHandler_register_bool_option(opts_, "b", true, true);
    EXPECT_TRUE(OptsHandler_get_bool_option_value(opts_, "b"));
    EXPECT_TRUE(OptsHandler_set_option_value(opts_, "b", "0"));
    EXPECT_FALSE(OptsHandler_get_bool_option_value(opts_, "b"));
    EXPECT_TRUE(OptsHandler_get_bool_option_default_value(opts_, "b"));
    EXPECT_FALSE(OptsHandler_set_option_value(opts_, "b", "true"));
    EXPECT_FALSE(OptsHandler_set_option_value(opts_, "b", "2"));
    EXPECT_TRUE(OptsHandler_set_bool_option_value(opts_, "b", true));
    // The representation is a separate string that the caller must free, unlike the pointer from
    // OptsHandler_get_string_option_value.
    char* text = OptsHandler_get_string_representation_option_value(opts_, "b");
    EXPECT_STREQ(text, "1");
    MMfree(text);
}

// The flag is turned into the text "1" or "0" and stored as such with no demand that the option be
// boolean, so an int option reads back 1 or 0.
TEST_F(OptsHandlerTest, SetBoolStoresItsTextWhateverTheKind) {
    OptsHandler_register_int_option(opts_, "n", 5, true);
    EXPECT_TRUE(OptsHandler_set_bool_option_value(opts_, "n", true));
    EXPECT_EQ(OptsHandler_get_int_option_value(opts_, "n"), 1);
    EXPECT_TRUE(OptsHandler_set_bool_option_value(opts_, "n", false));
    EXPECT_EQ(OptsHandler_get_int_option_value(opts_, "n"), 0);
    EXPECT_FALSE(OptsHandler_set_bool_option_value(opts_, "absent", true));
}

// The failure signal depends on the getter: numeric reads give OPTS_VALUE_ERROR, the raw read
// gives OPTS_VALUE_ERROR_PTR, and string reads give null. Boolean reads have no spare value for
// this and raise an internal error, as the tests at the end show.
TEST_F(OptsHandlerTest, UnregisteredOptionsReadAsTheErrorValue) {
    EXPECT_EQ(OptsHandler_get_int_option_value(opts_, "absent"), OPTS_VALUE_ERROR);
    EXPECT_EQ(OptsHandler_get_enum_option_value(opts_, "absent"), OPTS_VALUE_ERROR);
    EXPECT_EQ(OptsHandler_get_option_value(opts_, "absent"), OPTS_VALUE_ERROR_PTR);
    EXPECT_EQ(OptsHandler_get_string_option_value(opts_, "absent"), nullptr);
    EXPECT_EQ(OptsHandler_get_string_representation_option_value(opts_, "absent"), nullptr);
    EXPECT_FALSE(OptsHandler_set_option_value(opts_, "absent", "x"));
    EXPECT_FALSE(OptsHandler_reset_option_value(opts_, "absent"));
    EXPECT_FALSE(OptsHandler_unregister_option(opts_, "absent"));
}

// A null value is legal for a generic option. The plain string read returns the null itself, while
// the representation gives the four-letter text "NULL", which still has to be freed.
TEST_F(OptsHandlerTest, NullValues) {
    OptsHandler_register_generic_option(opts_, "g", nullptr, true);
    OptsHandler_register_int_option(opts_, "n", 3, true);
    EXPECT_EQ(OptsHandler_get_string_option_value(opts_, "g"), nullptr);
    char* text = OptsHandler_get_string_representation_option_value(opts_, "g");
    EXPECT_STREQ(text, "NULL");
    MMfree(text);
    // Moves the value away from null first, so that the reset has something to undo.
    EXPECT_TRUE(OptsHandler_set_option_value(opts_, "g", "v"));
    // Resetting to a null default leaves the value null.
    EXPECT_TRUE(OptsHandler_reset_option_value(opts_, "g"));
    EXPECT_EQ(OptsHandler_get_string_option_value(opts_, "g"), nullptr);
    // A null text is no number.
    EXPECT_FALSE(OptsHandler_set_option_value(opts_, "n", nullptr));
    EXPECT_EQ(OptsHandler_get_int_option_value(opts_, "n"), 3);
}

// The argument points into the handler's own storage. Releasing the old text before taking the new
// one would leave the handler reading freed memory, so the same pointer must come back with its
// text intact.
TEST_F(OptsHandlerTest, SettingTheCurrentTextObjectKeepsIt) {
    OptsHandler_register_generic_option(opts_, "g", "same", true);
    const char* current = OptsHandler_get_string_option_value(opts_, "g");
    EXPECT_TRUE(OptsHandler_set_option_value(opts_, "g", current));
    EXPECT_EQ(OptsHandler_get_string_option_value(opts_, "g"), current);
    EXPECT_STREQ(current, "same");
}

// Keeps copies of the texts, so a record stays valid after the handler replaces or frees the value
// it passed. The comparison operator lets whole call sequences be checked at once.
struct TriggerCall {
    std::string trigger;
    std::string value;
    Trigger_Action action;
    bool operator==(const TriggerCall& other) const {
        return trigger == other.trigger && value == other.value && action == other.action;
    }
};

// Both triggers append here, and the contents survive from one test to the next, so a test clears
// it just before the calls it wants to observe.
std::vector<TriggerCall> trigger_calls;

// The argument given at registration serves as a label telling which trigger ran. A null value is
// recorded as "(null)" because a std::string cannot be built from a null pointer.
bool accepting_trigger(OptsHandler_ptr, const char*, const char* value, Trigger_Action action,
                       void* arg) {
    trigger_calls.push_back({(const char*)arg, value != nullptr ? value : "(null)", action});
    return true;
}

// Refuses set and reset but lets reads through.
bool refusing_trigger(OptsHandler_ptr, const char*, const char* value, Trigger_Action action,
                      void* arg) {
    trigger_calls.push_back({(const char*)arg, value != nullptr ? value : "(null)", action});
    return action == ACTION_GET;
}

// One refusal is enough to block a change, yet the remaining triggers still run. "second" was
// added last and runs first, and "first" is called even though the answer is already no.
TEST_F(OptsHandlerTest, TriggersRunMostRecentFirstAndAllRunEvenAfterARefusal) {
    OptsHandler_register_generic_option(opts_, "g", "start", true);
    OptsHandler_add_option_trigger(opts_, "g", accepting_trigger, (void*)"first");
    OptsHandler_add_option_trigger(opts_, "g", refusing_trigger, (void*)"second");
    trigger_calls.clear();

    EXPECT_FALSE(OptsHandler_set_option_value(opts_, "g", "new"));
    EXPECT_FALSE(OptsHandler_reset_option_value(opts_, "g"));
    EXPECT_FALSE(OptsHandler_set_bool_option_value(opts_, "g", true));
    // This read also runs the triggers and adds the two ACTION_GET records that end the expected
    // list, so it has to stay ahead of the comparison.
    EXPECT_STREQ(OptsHandler_get_string_option_value(opts_, "g"), "start");
    // Three refused changes and one read, with two triggers for each, give eight records. A set
    // passes the proposed text, and the boolean set passes "1".
    EXPECT_EQ(trigger_calls, (std::vector<TriggerCall>{{"second", "new", ACTION_SET},
                                                       {"first", "new", ACTION_SET},
                                                       {"second", "start", ACTION_RESET},
                                                       {"first", "start", ACTION_RESET},
                                                       {"second", "1", ACTION_SET},
                                                       {"first", "1", ACTION_SET},
                                                       {"second", "start", ACTION_GET},
                                                       {"first", "start", ACTION_GET}}));

    // Removal finds the trigger by its function, so the second attempt has nothing left to remove
    // and returns false.
    EXPECT_TRUE(OptsHandler_remove_option_trigger(opts_, "g", refusing_trigger));
    EXPECT_FALSE(OptsHandler_remove_option_trigger(opts_, "g", refusing_trigger));
    // With the refusing trigger gone the change goes through. It also makes the value differ from
    // the default "start", so the reset below can show which of the two is passed.
    EXPECT_TRUE(OptsHandler_set_option_value(opts_, "g", "new"));
    EXPECT_STREQ(OptsHandler_get_string_option_value(opts_, "g"), "new");
    // A reset passes the value being replaced.
    trigger_calls.clear();
    EXPECT_TRUE(OptsHandler_reset_option_value(opts_, "g"));
    // Compared before any further read, which would append an ACTION_GET record.
    EXPECT_EQ(trigger_calls, (std::vector<TriggerCall>{{"first", "new", ACTION_RESET}}));
    EXPECT_FALSE(OptsHandler_add_option_trigger(opts_, "absent", accepting_trigger, nullptr));
    EXPECT_FALSE(OptsHandler_remove_option_trigger(opts_, "absent", accepting_trigger));
}

// The kind check comes before the triggers, so a trigger on an int option is not called with text
// such as "x" that is no number.
TEST_F(OptsHandlerTest, ACheckRefusalRunsNoTrigger) {
    OptsHandler_register_int_option(opts_, "n", 1, true);
    OptsHandler_add_option_trigger(opts_, "n", accepting_trigger, (void*)"t");
    trigger_calls.clear();
    EXPECT_FALSE(OptsHandler_set_option_value(opts_, "n", "x"));
    EXPECT_TRUE(trigger_calls.empty());
}

// The 18-character name sets the column width and keeps it after being unregistered. Names come
// out sorted, not in registration order; text is quoted and a null value is printed as a bare
// NULL. The last argument decides whether non-public options are listed too.
TEST_F(OptsHandlerTest, ListingPadsToTheLongestNameEverRegistered) {
    OptsHandler_register_generic_option(opts_, "beta", "b", true);
    OptsHandler_register_generic_option(opts_, "Alpha", nullptr, true);
    OptsHandler_register_generic_option(opts_, "a_rather_long_name", "x", true);
    OptsHandler_register_generic_option(opts_, "hidden", "h", false);
    OptsHandler_unregister_option(opts_, "a_rather_long_name");

    CapturedFile out;
    OptsHandler_print_all_options(opts_, out.get(), false);
    EXPECT_EQ(out.text(), "Alpha                NULL\n"
                          "beta                 \"b\"\n");
    CapturedFile all;
    OptsHandler_print_all_options(opts_, all.get(), true);
    EXPECT_EQ(all.text(), "Alpha                NULL\n"
                          "beta                 \"b\"\n"
                          "hidden               \"h\"\n");
}

// The walk is a sequence of init, next until false, then deinit, with its state held in the
// handler. The value may be null, and an int option yields its text, here "3".
TEST_F(OptsHandlerTest, IterationVisitsEveryOptionOnce) {
    OptsHandler_register_generic_option(opts_, "a", "1", true);
    OptsHandler_register_generic_option(opts_, "b", nullptr, false);
    OptsHandler_register_int_option(opts_, "c", 3, true);
    std::vector<std::string> seen;
    Opts_Gen_init(opts_);
    char* name;
    char* value;
    while (Opts_Gen_next(opts_, &name, &value)) {
        seen.push_back(std::string(name) + "=" + (value != nullptr ? value : "null"));
    }
    Opts_Gen_deinit(opts_);
    // Sorting keeps the test independent of the order in which the handler yields its options.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"a=1", "b=null", "c=3"}));
}

// Options missing from the target arrive with kind, visibility, default and current value, while
// "n" exists already and keeps its own registration. Its new value is set through the target's
// triggers, which can refuse it.
TEST_F(OptsHandlerTest, CopyRegistersMissingOptionsThenCopiesDifferingValues) {
    static const Opts_EnumRec values[] = {{"x", 0}, {"y", 1}};
    OptsHandler_register_enum_option(opts_, "e", "x", values, 2, false);
    OptsHandler_set_option_value(opts_, "e", "y");
    OptsHandler_register_user_option(opts_, "u", "user");
    OptsHandler_register_int_option(opts_, "n", 1, true);
    OptsHandler_set_int_option_value(opts_, "n", 9);

    OptsHandler_ptr target = OptsHandler_create();
    OptsHandler_register_int_option(target, "n", 2, true);
    OptsHandler_add_option_trigger(target, "n", refusing_trigger, (void*)"target");
    trigger_calls.clear();
    OptsHandler_copy(opts_, target);

    EXPECT_TRUE(OptsHandler_is_enum_option(target, "e"));
    EXPECT_FALSE(OptsHandler_is_option_public(target, "e"));
    // Current value and default are carried over separately: "y" reads as 1, while the default "x"
    // reads as 0.
    EXPECT_EQ(OptsHandler_get_enum_option_value(target, "e"), 1);
    EXPECT_EQ(OptsHandler_get_enum_option_default_value(target, "e"), 0);
    char** names;
    int count;
    OptsHandler_get_enum_option_values(target, "e", &names, &count);
    ASSERT_EQ(count, 2);
    // The copy lists its values in the same last-to-first order as a directly registered option,
    // so copying does not flip them.
    EXPECT_STREQ(names[0], "y");
    EXPECT_STREQ(names[1], "x");
    MMfree(names[0]);
    MMfree(names[1]);
    MMfree(names);
    EXPECT_TRUE(OptsHandler_is_user_option(target, "u"));
    EXPECT_STREQ(OptsHandler_get_string_option_value(target, "u"), "user");
    // The target's own trigger refused the copied value.
    EXPECT_EQ(OptsHandler_get_int_option_value(target, "n"), 2);
    // Calling front() on an empty vector is undefined, so the test stops here if the trigger did
    // not run.
    ASSERT_FALSE(trigger_calls.empty());
    // Only the first record is compared, because reading "n" just above has added an ACTION_GET
    // record behind it.
    EXPECT_EQ(trigger_calls.front(), (TriggerCall{"target", "9", ACTION_SET}));
    // The fixture owns only opts_, so this second handler is released by hand.
    OptsHandler_destroy(target);
}

TEST_F(OptsHandlerTest, GeneratedSetAndUnsetChecks) {
    static const Opts_EnumRec values[] = {{"lo", 0}, {"hi", 1}};
    OptsHandler_register_bool_option(opts_, "flag", false, true);
    OptsHandler_register_enum_option(opts_, "level", "lo", values, 2, true);
    OptsHandler_register_int_option(opts_, "count", 1, true);
    OptsHandler_register_generic_option(opts_, "text", "", true);
    OptsHandler_register_user_option(opts_, "mine", "v");
    OptsHandler_register_generic_option(opts_, "secret", "", false);
    // This name gets its own list of test values, unlike "count", which is also an int option.
    OptsHandler_register_int_option(opts_, "output_word_format", 10, true);

    // The generated text follows the handler's iteration order, so the expected text is assembled
    // from names collected by the same walk.
    std::vector<std::string> names;
    Opts_Gen_init(opts_);
    char* name;
    char* value;
    while (Opts_Gen_next(opts_, &name, &value)) {
        names.push_back(name);
    }
    Opts_Gen_deinit(opts_);

    auto expected_lines = [](const std::string& option, bool unset) -> std::string {
        // For unset, each public option gives one passing line without a value, whatever its kind;
        // the non-public "secret" gives none.
        if (unset) {
            return option == "secret" ? "" : " {" + option + ", PASS[]}\n|";
        }
        if (option == "flag") {
            return " {flag, PASS[]}\n| {flag 1, PASS[]}\n| {flag 0, PASS[]}\n| {flag 2, "
                   "FAIL[]}\n|";
        }
        // The enumeration values run from last to first here too, followed by one invalid name
        // that must fail.
        if (option == "level") {
            return " {level hi, PASS[]}\n| {level lo, PASS[]}\n| {level __i_am_not_valid__, "
                   "FAIL[]}\n|";
        }
        if (option == "count") {
            return " {count 1, PASS[]}\n| {count 2, PASS[]}\n| {count 3, PASS[]}\n| {count NaN, "
                   "FAIL[]}\n|";
        }
        if (option == "text") {
            return " {text \"\", PASS[]}\n| {text \"custom_string\", PASS[]}\n|";
        }
        // Bases 2, 8, 10 and 16 must pass and 1 and 7 must fail, in place of the 1, 2, 3 and NaN
        // used for other int options.
        if (option == "output_word_format") {
            return " {output_word_format 2, PASS[]}\n| {output_word_format 8, PASS[]}\n| "
                   "{output_word_format 10, PASS[]}\n| {output_word_format 16, PASS[]}\n| "
                   "{output_word_format 1, FAIL[]}\n| {output_word_format 7, FAIL[]}\n|";
        }
        // Reached for "mine" and "secret": user options and non-public options get no set lines.
        // "mine" does get an unset line above.
        return "";
    };
    for (bool unset : {false, true}) {
        std::string command = unset ? "unset" : "set";
        // A fixed header comes first, with a "-h" case that must fail with the usage text. Each
        // later entry begins with a space and ends with a newline and a bar, so the pieces join
        // without extra separators.
        std::string expected = "COMMAND " + command +
                               "\nMODELS nomodelneeded\nOPTS {\"-h\", "
                               "FAIL[usage: " +
                               command + "]}\nOPTS ";
        for (const std::string& option : names) {
            expected += expected_lines(option, unset);
        }
        CapturedFile out;
        OptsHandler_generate_test(opts_, out.get(), unset);
        EXPECT_EQ(out.text(), expected);
    }
}

using OptsHandlerDeathTest = ::testing::Test;

// The error ends the process with status 1, so EXPECT_EXIT runs it in a child process and matches
// what that writes to stderr. The first pattern is anchored and covers the message through to the
// bug-report line.
TEST_F(OptsHandlerDeathTest, ReadingAnUnregisteredBooleanIsAnInternalError) {
    EXPECT_EXIT(
        {
            RuntimeEnv runtime(false);
            OptsHandler_get_bool_option_value(runtime.opts(), "forward_serch");
        },
        ::testing::ExitedWithCode(1),
        "^\n\n\\*\\*\\* internal error \\*\\*\\* \nOptsHandler_get_bool_option_value: option "
        "\"forward_serch\" is not registered\nPlease report bugs to <bugs@example\\.org>\n");
    // The default-value getter fails the same way under its own name, here on a bare handler
    // created without a RuntimeEnv.
    EXPECT_EXIT(
        {
            OptsHandler_ptr opts = OptsHandler_create();
            OptsHandler_get_bool_option_default_value(opts, "absent");
        },
        ::testing::ExitedWithCode(1),
        "internal error \\*\\*\\* \nOptsHandler_get_bool_option_default_value: option "
        "\"absent\" is not registered");
}

// With a jump target registered, the same error arrives as a BrannocError that can be caught, and
// the process goes on. The value starts at -1, so a call that returned normally would not pass as
// the expected 2.
TEST(OptsHandlerWithHandler, UnregisteredBooleanReachesTheErrorHandler) {
    RuntimeEnv runtime;
    ErrorMgr_new_long_jmp(runtime.errmgr());
    int value = -1;
    try {
        OptsHandler_get_bool_option_value(runtime.opts(), "no_such_option");
        // Reached only if the getter returns, in which case the registered target has to be
        // withdrawn before leaving the try block.
        ErrorMgr_cancel_long_jmp(runtime.errmgr());
    } catch (const BrannocError& error) {
        value = error.value();
    }
    EXPECT_EQ(value, 2);
}

} // namespace
