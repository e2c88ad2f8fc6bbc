// The flat model that print_model writes for a hierarchy built through the API, and its failure
// on a stream that cannot take the text.

#include "expression_api/expression_builder.h"
#include "tests/expression_api/api_env.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using brannoc::Expression;
using brannoc::ExpressionBuilder;
using Owned = std::unique_ptr<Expression>;

// Gives each test two integer variables and a temporary directory of its own. write_example builds
// the same model whatever the target path, so the tests differ only in whether that path can take
// the text.
class ModelDumpTest : public ApiEnv {
protected:
    void SetUp() override {
        ApiEnv::SetUp();
        declare_integer("x");
        declare_integer("y");
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal. If it fails, the ASSERT leaves SetUp with the directory member
        // still empty.
        char name[] = "/tmp/model_dump_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory = name;
    }
    void TearDown() override {
        // rmdir removes only an empty directory, so the model file goes first; a test that writes
        // another file there must have it removed here too. When no model was written, remove
        // fails harmlessly and its result is ignored.
        std::remove((directory + "/model.smv").c_str());
        rmdir(directory.c_str());
        ApiEnv::TearDown();
    }
    const ExpressionBuilder& builder() const { return ExpressionBuilder::get_instance(); }
    Owned scalar(const std::string& name) { return handle(var(name)); }
    Owned number(const char* text) { return Owned(builder().expression_number(*api, text)); }

    // INIT x = 0, TRANS next(x) = x + 1, next(y) := x and the invariant y <= x, written to the
    // file.
    bool write_example(const std::string& file) {
        Owned x = scalar("x"), y = scalar("y"), zero = number("0"), one = number("1");
        Owned init(builder().expression_equal(*api, *x, *zero));
        Owned next_x(builder().expression_next(*api, *x));
        Owned step(builder().expression_plus(*api, *x, *one));
        Owned trans(builder().expression_equal(*api, *next_x, *step));
        Owned next_y(builder().expression_next(*api, *y));
        Owned invariant(builder().expression_le(*api, *y, *x));
        // The map and the set hold raw pointers, so the Owned locals above must live until
        // print_model returns. The key is the assigned side, next(y), and the value is x.
        ExpressionBuilder::ExpressionMap assignments{{next_y.get(), x.get()}};
        std::set<const Expression*> invariants{invariant.get()};
        return builder().print_model(*api, init.get(), trans.get(), assignments, invariants, file);
    }

    static std::string read(const std::string& file) {
        // A file that cannot be opened gives an empty string, which then shows up as a mismatch in
        // the caller's comparison.
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string directory;
};

TEST_F(ModelDumpTest, ExampleModelLayout) {
    std::string file = directory + "/model.smv";
    ASSERT_TRUE(write_example(file)) << errors_text();
    // The whole text is compared, so blank lines and spacing count, and so do the section headings
    // that have nothing under them, such as the one for frozen variables. The assignment map ends
    // up under ASSIGN, the transition under TRANS and the invariant as an INVARSPEC.
    EXPECT_EQ(read(file), "-- Flattened FSM model generated from stdin\n"
                          "-- Dumped layers are: brannocapi_layer_1 \n"
                          "\n"
                          "MODULE main\n"
                          "-- Input variables from layer 'brannocapi_layer_1'\n"
                          "-- State variables from layer 'brannocapi_layer_1'\n"
                          "VAR\n"
                          "x : integer;\n"
                          "y : integer;\n"
                          "\n"
                          "-- Frozen variables from layer 'brannocapi_layer_1'\n"
                          "-- Functions from layer 'brannocapi_layer_1'\n"
                          "-- Defines from layer 'brannocapi_layer_1'\n"
                          "-- Assignments from layer 'brannocapi_layer_1'\n"
                          "ASSIGN\n"
                          "next(y) := x;\n"
                          "\n"
                          "\n"
                          "INIT\n"
                          " x = 0\n"
                          "\n"
                          "\n"
                          "TRANS\n"
                          " next(x) = x + 1\n"
                          "\n"
                          "\n"
                          "INVARSPEC\n"
                          " y <= x;\n"
                          "\n"
                          "\n");
}

// A full device takes nothing: the writer's error makes print_model fail.
TEST_F(ModelDumpTest, FullDeviceIsAFailure) {
    // On Linux /dev/full can be opened for writing, but writes to it fail for lack of space.
    // Checking access first keeps a system without the device from passing as the write failure
    // meant here. Text this short may stay in a buffer, so the error can surface as late as the
    // flush or close.
    ASSERT_EQ(0, access("/dev/full", W_OK));
    EXPECT_FALSE(write_example("/dev/full"));
    // The message must name the target path, which tells this failure from other errors that would
    // also give false.
    EXPECT_NE(errors_text().find("could not be written to \"/dev/full\""), std::string::npos)
        << errors_text();
}

} // namespace
