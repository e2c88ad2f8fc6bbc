// Building a model in stages, the stage checks with their messages, and the reports.

#include "tests/core/compile/compile_env.h"

#include "core/compile/FlatHierarchy.h"
#include "core/compile/cmp_struct.h"
#include "core/compile/compile_cmd.h"
#include "core/compile/compile_instantiation.h"
#include "core/parser/parser.h"
#include "core/prop/PropDb.h"
#include "core/set/set.h"
#include "core/utils/node_list.h"
#include "core/utils/output_stream.h"
#include "core/wff/expr_mgr.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Later tests take their expected numbers from this text. The state variables b, e2, e5 and w need
// 1 + 1 + 3 + 8 = 13 bits, and with the frozen f and the input i that makes 15. The property
// database must hold three entries: two invariants and one CTL property. Changing a variable or a
// property here changes those counts.
const char* const kModel = "MODULE main\n"
                           "VAR\n"
                           "  b : boolean;\n"
                           "  e2 : {red, green};\n"
                           "  e5 : {v1, v2, v3, v4, v5};\n"
                           "  w : unsigned word[8];\n"
                           "FROZENVAR\n"
                           "  f : boolean;\n"
                           "IVAR\n"
                           "  i : boolean;\n"
                           "ASSIGN\n"
                           "  init(b) := FALSE;\n"
                           "  next(b) := i;\n"
                           "  next(e2) := b ? red : green;\n"
                           "INVARSPEC b | !b\n"
                           "INVARSPEC e2 = red\n"
                           "SPEC AG (w = w)\n";

// A file that cannot be opened gives an empty string, so a caller notices it by a search that
// finds nothing.
std::string file_text(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CompileCmdTest : public CompileEnv {
protected:
    // The base class goes first because the options changed here are reached through the opts
    // handle that it fetches.
    void SetUp() override {
        CompileEnv::SetUp();
        // mkdtemp writes the unique name over the X characters, so this must be a writable array,
        // not a pointer to a literal.
        char pattern[] = "/tmp/compile_cmd_test_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
        unset_batch(opts);
        // The static order heuristics need the predicate extractor, which the library lacks.
        set_option("bdd_static_order_heuristics", "none");
    }
    // The flattener is stopped while env still exists, since the base class destroys env in the
    // next step.
    void TearDown() override {
        CompileFlatten_quit_flattener(env);
        CompileEnv::TearDown();
        std::filesystem::remove_all(dir);
    }

    // A failed ASSERT inside this helper returns from the helper alone; the calling test is marked
    // as failed but runs on.
    void read(const std::string& model = kModel) {
        std::string path = dir + "/m.smv";
        // The temporary stream is destroyed at the end of this statement, which closes the file,
        // so the parser finds the complete text.
        std::ofstream(path) << model;
        ASSERT_EQ(0, Parser_read_model(env, path.c_str()));
    }
    void flatten() { ASSERT_EQ(0, CompileFlatten_flatten_smv(env, true, false)); }

    // The messages of every check, in one text (each check's message or "-" when it passed).
    std::string checks(bool forced) {
        // One file collects the messages of the six calls, so they stand in call order without a
        // mark between them. The result is six flags followed by those messages, as in
        // "0;1;1;1;1;1;" and then five texts.
        test_support::CapturedFile out;
        std::string result;
        // Any nonzero status becomes "1;", so the tests tell passing from failing but not one
        // error code from another.
        auto run = [&](int status) { result += status == 0 ? "0;" : "1;"; };
        run(Compile_check_if_flattening_was_built(env, out.get()));
        run(Compile_check_if_encoding_was_built(env, out.get()));
        run(Compile_check_if_flat_model_was_built(env, out.get(), forced));
        run(Compile_check_if_bool_model_was_built(env, out.get(), forced));
        run(Compile_check_if_model_was_built(env, out.get(), forced));
        run(Compile_check_if_model_layer_is_in_bddenc(env, out.get()));
        return result + out.text();
    }

    std::string output(const std::function<void(OStream_ptr)>& write) {
        // The capture has to outlive the stream built on it, because its text is read after the
        // stream is destroyed.
        test_support::CapturedFile out;
        OStream_ptr stream = OStream_create(out.get());
        write(stream);
        OStream_destroy_safe(stream);
        return out.text();
    }

    // Holds the model and the written reports of one test; TearDown deletes it with its contents.
    std::string dir;
};

// These texts are compared in full, including the final newline, because checks() joins the
// messages without separators.
const std::string kRead = "A model must be read before. Use the \"read_model\" command.\n";
const std::string kFlatten =
    "The hierarchy must be flattened before. Use the \"flatten_hierarchy\" command.\n";
const std::string kEncode =
    "The variables must be built before. Use the \"encode_variables\" command.\n";

TEST_F(CompileCmdTest, ChecksBeforeAnythingWasRead) {
    EXPECT_EQ("1;1;1;1;1;1;" + kRead + kRead + kRead + kRead + kRead + kRead, checks(false));
    // With cone of influence on, the unforced flat model check passes, so its flag turns to 0 and
    // five messages remain instead of six. Forcing brings the sixth back.
    set_cone_of_influence(opts);
    // Without force the flat model need not be built; the others still need the encoding.
    EXPECT_EQ("1;1;0;1;1;1;" + kRead + kRead + kRead + kRead + kRead, checks(false));
    EXPECT_EQ("1;1;1;1;1;1;" + kRead + kRead + kRead + kRead + kRead + kRead, checks(true));
}

TEST_F(CompileCmdTest, ChecksFollowTheStages) {
    read();
    // Once a model is read, the same six checks ask for the next stage, flattening, instead of for
    // reading.
    EXPECT_EQ("1;1;1;1;1;1;" + kFlatten + kFlatten + kFlatten + kFlatten + kFlatten + kFlatten,
              checks(false));
    flatten();
    // The flat model check has a message of its own here and does not ask for the encoding, while
    // the other four failing checks do.
    EXPECT_EQ("0;1;1;1;1;1;" + kEncode +
                  "The flat model must be built before (Use the command \"build_flat_model\")\n" +
                  kEncode + kEncode + kEncode,
              checks(false));
    EXPECT_EQ(0, Compile_encode_variables(env, nullptr, false));
    const std::string bool_message =
        "The boolean model must be built before.\n(Use the command \"build_boolean_model\")\n";
    const std::string flat_message =
        "The flat model must be built before (Use the command \"build_flat_model\")\n";
    // Encoding settles the second and the last check together. The three model checks still fail,
    // now each with its own message.
    EXPECT_EQ("0;0;1;1;1;0;" + flat_message + bool_message +
                  "A model must be built before. Use the \"build_model\" command.\n",
              checks(false));
    set_cone_of_influence(opts);
    // Nothing has been built since the previous call: the option alone makes the three unforced
    // model checks pass.
    EXPECT_EQ("0;0;0;0;0;0;", checks(false));
    // Forcing ignores that allowance, and the hints for the boolean and the BDD model now name the
    // -f form of the command.
    EXPECT_EQ("0;0;1;1;1;0;" + flat_message +
                  "The boolean model must be built before.\n(Use the command "
                  "\"build_boolean_model -f\" as Cone Of Influence is enabled.)\n" +
                  "Model construction was delayed due to the use of Cone Of Influence.\nUse the "
                  "command \"build_model -f\" to force the model construction.\n",
              checks(true));
    // The option is switched off again before the models are built, so the last call to checks()
    // runs without it and passes because the models exist.
    unset_cone_of_influence(opts);
    EXPECT_EQ(0, Compile_create_flat_model(env));
    EXPECT_EQ(0, Compile_create_boolean_model(env));
    EXPECT_NE(nullptr, BrannocEnv_get_value(env, ENV_BOOL_FSM));
    // Creating the boolean model also leaves a layer of its own in the symbol table, registered in
    // a separate layer class.
    EXPECT_NE(nullptr, SymbTable_get_layer(st, "determ"));
    EXPECT_TRUE(SymbTable_is_layer_in_class(st, "determ", "Artifacts Class"));
    EXPECT_EQ(0, Compile_build_model(env, -1));
    EXPECT_NE(nullptr, BrannocEnv_get_value(env, ENV_BDD_FSM));
    EXPECT_EQ("0;0;0;0;0;0;", checks(true));
}

TEST_F(CompileCmdTest, BuildingTheBddModelBuildsTheScalarModelFirst) {
    read();
    flatten();
    Compile_encode_variables(env, nullptr, false);
    // The scalar model is absent at this point, so finding it after the next call shows that
    // building the BDD model created it. The flag for the flat model must follow too, since the
    // stage checks would otherwise disagree with what is stored.
    EXPECT_EQ(nullptr, BrannocEnv_get_value(env, ENV_SEXP_FSM));
    EXPECT_EQ(0, Compile_build_model(env, get_partition_method(opts)));
    EXPECT_NE(nullptr, BrannocEnv_get_value(env, ENV_SEXP_FSM));
    EXPECT_NE(nullptr, BrannocEnv_get_value(env, ENV_BDD_FSM));
    EXPECT_TRUE(cmp_struct_get_build_flat_model(cmps));
}

TEST_F(CompileCmdTest, BitCountsAndVariableListing) {
    read();
    flatten();
    const struct {
        const char* name;
        // An enumeration takes the bits needed to number its values: two values fit in 1 bit,
        // while five need 3, because 2 bits reach just four. A word takes its width.
        int bits;
    } cases[] = {{"b", 1}, {"e2", 1}, {"e5", 3}, {"w", 8}, {"f", 1}, {"i", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each variable gets a list of its own, so a wrong size cannot be hidden by another one in
        // a sum.
        NodeList_ptr vars = NodeList_create();
        NodeList_append(vars, find(DOT, nullptr, atom(c.name)));
        EXPECT_EQ(c.bits, Compile_get_bits(st, vars));
        NodeList_destroy(vars);
    }
    std::string listing = output([&](OStream_ptr s) {
        Compile_show_vars(env, false, false, false, true, true, true, s, false);
    });
    EXPECT_NE(std::string::npos, listing.find("Number of Input Variables: 1\n    1: boolean\n"))
        << listing;
    EXPECT_NE(std::string::npos, listing.find("Number of State Variables: 4\n")) << listing;
    EXPECT_NE(std::string::npos, listing.find("Number of Frozen Variables: 1\n")) << listing;
    EXPECT_NE(std::string::npos, listing.find("  e5 : {v1, v2, v3, v4, v5}\n  \n")) << listing;
    EXPECT_NE(std::string::npos, listing.find("  w : unsigned word[8]\n  \n")) << listing;
    // The state share is 1 + 1 + 3 + 8 = 13, for b, e2, e5 and w.
    EXPECT_NE(std::string::npos, listing.find("Number of bits: 15 (1 frozen, 1 input, 13 state)\n"))
        << listing;
    // The first flag reduces the listing to a total. Of the three flags that choose the kinds of
    // variables, the one left on selects the state variables, hence 4 and not 6.
    std::string total = output([&](OStream_ptr s) {
        Compile_show_vars(env, true, false, false, true, false, false, s, false);
    });
    EXPECT_NE(std::string::npos, total.find("Number of all selected variables: 4\n")) << total;
}

TEST_F(CompileCmdTest, DefinesAndPredicates) {
    // The defines carry no declared type, so the listing has to derive it: d joins two booleans,
    // and n adds two unsigned words of width 8.
    read(std::string(kModel) + "DEFINE d := b & f;\n  n := w + 0ud8_1;\n");
    flatten();
    std::string defines = output([&](OStream_ptr s) {
        Compile_show_vars(env, false, true, false, true, true, true, s, false);
    });
    EXPECT_NE(std::string::npos, defines.find("  d : boolean\n")) << defines;
    EXPECT_NE(std::string::npos, defines.find("  n : unsigned word[8]\n")) << defines;
    test_support::CapturedFile out;
    // This printer takes no stream argument, so the output stream of the manager is swapped for a
    // file. release() gives up the ownership held by the capture; the reset hands the file back,
    // and the test closes it.
    StreamMgr_set_output_stream(streams, out.release());
    Compile_print_predicates(env);
    FILE* written = StreamMgr_reset_output_stream(streams);
    StreamMgr_set_output_stream(streams, stdout);
    // The file was being written until now; it must be flushed and rewound before the same handle
    // can be read.
    std::fflush(written);
    std::rewind(written);
    std::string text(4096, '\0');
    // The buffer is cut to the bytes really read, as the comparison below is for the whole text.
    // Output beyond 4096 bytes would be lost.
    text.resize(std::fread(&text[0], 1, text.size(), written));
    std::fclose(written);
    // The only non-Boolean assignment splits into one predicate per value.
    EXPECT_EQ("\nFSM consists of the following Predicates:\nnext(e2) := red\n\nnext(e2) := "
              "green\n\n",
              text);
}

TEST_F(CompileCmdTest, EnumerationsWithinAWidth) {
    std::string values;
    // The same text serves as the declaration and as the expected output, so the separators must
    // match what the printer writes.
    for (int i = 0; i < 30; ++i) {
        values += (i > 0 ? ", " : "") + std::string("value") + std::to_string(i);
    }
    read("MODULE main\nVAR\n  e : {" + values + "};\n");
    flatten();
    node_ptr type =
        Compile_get_var_type(env, SymbTable_get_var_type(st, find(DOT, nullptr, atom("e"))));
    // A limit of 0 means no limit: the 30 values are printed in full.
    std::string whole = output([&](OStream_ptr s) { Compile_print_type(env, s, type, 0); });
    EXPECT_EQ("{" + values + "}\n", whole);
    // Limit 71: value8 passes it (72), so values are hidden from the end until the length is at
    // most 52; the last visible one keeps its ", ".
    std::string limited = output([&](OStream_ptr s) { Compile_print_type(env, s, type, 71); });
    // With its separator a value such as "value0, " takes 8 characters. Seven values make 56,
    // still above 52, and six make 48, so six stay visible and 30 - 6 = 24 are counted as hidden.
    EXPECT_EQ("{value0, value1, value2, value3, value4, value5, (other 24 values)}\n", limited);
    // Asking again gives the same node, so types of this kind can be compared by pointer.
    EXPECT_EQ(type,
              Compile_get_var_type(env, SymbTable_get_var_type(st, find(DOT, nullptr, atom("e")))));
}

TEST_F(CompileCmdTest, RemoveAssignments) {
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    node_ptr p = atom("p");
    node_ptr x1 = find(EQDEF, atom("x"), find(NUMBER, NODE_FROM_INT(1)));
    node_ptr y2 = find(EQDEF, atom("y"), find(NUMBER, NODE_FROM_INT(2)));
    // The assignments sit at two depths and on both sides of p, so the removal has to enter nested
    // conjunctions. The result is p itself, not a conjunction of p with true.
    node_ptr both = find(AND, find(AND, x1, p), y2);
    EXPECT_EQ(p, Compile_remove_assignments(env, both));
    // When no conjunct remains, the result is the constant true and not null; a null input gives
    // the same.
    EXPECT_EQ(ExprMgr_true(exprs), Compile_remove_assignments(env, x1));
    EXPECT_EQ(ExprMgr_true(exprs), Compile_remove_assignments(env, nullptr));
    EXPECT_EQ(p, Compile_remove_assignments(env, p));
}

TEST_F(CompileCmdTest, ConeReports) {
    read();
    flatten();
    auto db = (PropDb_ptr)BrannocEnv_get_value(env, ENV_PROP_DB);
    auto hierarchy = (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY);
    ASSERT_EQ(3, PropDb_get_size(db));
    Set_t cone = Set_MakeSingleton((Set_Element_t)find(DOT, nullptr, atom("b")));
    Set_t one = Set_MakeSingleton((Set_Element_t)PropDb_get_prop_at_index(db, 0));
    // A single property gets the heading "Property" and "has COI"; several are numbered from 1
    // under "Properties" and "share COI".
    std::string single = output([&](OStream_ptr s) { Compile_write_coi_prop(env, cone, one, s); });
    EXPECT_EQ(0u, single.find("Property ")) << single;
    EXPECT_NE(std::string::npos, single.find(" has COI:\n   {\n   b\n   }\n")) << single;
    // The set is copied before a member is added because one and two are released separately at
    // the end.
    Set_t two = Set_AddMember(Set_Copy(one), (Set_Element_t)PropDb_get_prop_at_index(db, 1));
    cone = Set_AddMember(cone, (Set_Element_t)find(DOT, nullptr, atom("e2")));
    std::string shared = output([&](OStream_ptr s) { Compile_write_coi_prop(env, cone, two, s); });
    EXPECT_EQ(0u, shared.find("Properties\n\t1) ")) << shared;
    EXPECT_NE(std::string::npos, shared.find("\n\t2) ")) << shared;
    EXPECT_NE(std::string::npos, shared.find("share COI:\n   {\n   b,\n   e2\n   }\n")) << shared;
    Set_ReleaseSet(one);
    Set_ReleaseSet(two);
    Set_ReleaseSet(cone);
    // The restricted model of the invariants holds them and only the variables of their cone.
    std::string model =
        output([&](OStream_ptr s) { Compile_write_global_coi_fsm(env, hierarchy, Prop_Invar, s); });
    EXPECT_NE(std::string::npos, model.find("MODULE main")) << model;
    EXPECT_NE(std::string::npos, model.find("INVARSPEC")) << model;
    // The search is for "SPEC AG" because plain "SPEC" also occurs inside "INVARSPEC".
    EXPECT_EQ(std::string::npos, model.find("SPEC AG")) << model;
    // The invariants read b and e2, whose assignments lead to i and b but never to e5.
    EXPECT_EQ(std::string::npos, model.find("e5")) << model;
}

TEST_F(CompileCmdTest, GroupsGoToNumberedFiles) {
    // 1,005 invariants with a cone each: files p.0 to p.1004.
    std::string model = "MODULE main\nVAR\n";
    // The variables have no assignments, so none depends on another. Each invariant therefore has
    // a cone of one variable, and no two fall into the same group.
    for (int i = 0; i < 1005; ++i) {
        model += "  v" + std::to_string(i) + " : boolean;\n";
    }
    for (int i = 0; i < 1005; ++i) {
        model += "INVARSPEC v" + std::to_string(i) + "\n";
    }
    // This property is for the failing write at the end: the CTL run needs at least one group
    // before it tries to open a file. It adds no file to the invariant run.
    model += "SPEC AG v0\n";
    read(model);
    flatten();
    auto hierarchy = (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY);
    std::string prefix = dir + "/p";
    EXPECT_EQ(0, Compile_write_properties_coi(env, hierarchy, Prop_Invar, true, prefix.c_str()));
    EXPECT_TRUE(std::filesystem::exists(prefix + ".0"));
    EXPECT_TRUE(std::filesystem::exists(prefix + ".1004"));
    EXPECT_FALSE(std::filesystem::exists(prefix + ".1005"));
    EXPECT_NE(std::string::npos, file_text(prefix + ".1004").find("has COI:"));
    // A file that cannot be opened.
    std::string missing = dir + "/no/such";
    // The directory does not exist, so opening the first group's file fails, and the message names
    // the path with its ".0" suffix.
    EXPECT_EQ(1, Compile_write_properties_coi(env, hierarchy, Prop_Ctl, true, missing.c_str()));
    EXPECT_EQ("Cannot open file '" + missing + ".0' for writing\n", take_errors());
}

TEST_F(CompileCmdTest, BooleanModelFile) {
    read();
    flatten();
    Compile_encode_variables(env, nullptr, false);
    Compile_create_flat_model(env);
    Compile_create_boolean_model(env);
    std::string path = dir + "/bool.smv";
    FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(0, Compile_write_model_flat_bool(env, path.c_str(), out));
    // The file is closed before it is read back, as buffered text may not have reached the disk
    // until then.
    std::fclose(out);
    std::string text = file_text(path);
    EXPECT_NE(std::string::npos, text.find("MODULE main")) << text;
    // On Linux, writes to this device fail for lack of space. Small output can sit in the buffer
    // of the stream without an error, so a status of 1 means the failure was noticed before the
    // caller closes the file.
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(nullptr, full);
    EXPECT_EQ(1, Compile_write_model_flat_bool(env, "/dev/full", full));
    std::fclose(full);
    // Empties the error stream without fixing the wording of the message.
    take_errors();
}

TEST_F(CompileCmdTest, UsageReport) {
    // No model has been read, yet the report succeeds: the general statistics go to the given
    // stream, and the missing BDD model is mentioned on the error stream.
    std::string text = output([&](OStream_ptr s) { EXPECT_EQ(0, Compile_print_usage(env, s)); });
    EXPECT_EQ(0u, text.find(std::string(70, '#') + "\n")) << text;
    EXPECT_NE(std::string::npos, text.find("BDD statistics\n--------------------\nBDD nodes "
                                           "allocated: "))
        << text;
    EXPECT_EQ(std::string("The BddFsm has not been built. Use the command \"go\" to build it.\n"),
              take_errors());
}

} // namespace
