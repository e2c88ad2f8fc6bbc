// Building the flat model of a parsed model as the model-construction commands do: the flat
// hierarchy handed to the environment, the undo after an error, the warnings, and the mirror of
// the module instances in a hierarchy tree, seen through a hierarchy package that records what
// it is asked.

#include "core/compile/cmp_struct.h"
#include "core/compile/compile_instantiation.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/hrc/hrc_pkg.h"
#include "core/parser/parser.h"
#include "core/parser/smv_parser.h"
#include "tests/core/compile/flatten_env.h"

#include <cstdio>
#include <deque>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A node of the recording hierarchy package.
struct FakeHrcNode {
    // Counts from 1 in order of creation; it is the number after "#" in each recorded line.
    int id;
    FakeHrcNode* parent;
    // Opaque mark set through HrcNode_set_undef. The test with processes and ISA reads it back and
    // expects -1.
    void* undef;
};

// Declared ahead because HrcRecorder holds a pointer to the fixture, while the fixture itself uses
// HrcRecorder.
class FlattenSmvTest;

// What the recording hierarchy package was asked, one line per call.
struct HrcRecorder {
    // A deque, because adding at its end leaves the addresses of the existing elements valid. The
    // handles given out by create() are such addresses, so a container that moves its elements
    // would break every earlier node.
    static std::deque<FakeHrcNode> nodes;
    static std::vector<std::string> calls;
    // The fixture of the running test, set in SetUp and cleared in TearDown. The recording
    // functions capture nothing, so they can reach the fixture's printer only through this
    // pointer.
    static FlattenSmvTest* test;

    // Undoes the cast made in create(). It holds for nodes of this recorder alone; a node of the
    // real package has another layout behind the same handle type.
    static FakeHrcNode* of(HrcNode_ptr node) { return reinterpret_cast<FakeHrcNode*>(node); }
    static HrcNode_ptr create() {
        // The size is read before the node is added, so the first node gets 1 and the second 2.
        nodes.push_back(FakeHrcNode{(int)nodes.size() + 1, nullptr, nullptr});
        return reinterpret_cast<HrcNode_ptr>(&nodes.back());
    }
    // Appends one line such as "#2 name counter". The tests compare these texts literally, so a
    // change of format here means changing their expectations too.
    static void record(HrcNode_ptr node, const std::string& what) {
        calls.push_back("#" + std::to_string(of(node)->id) + " " + what);
    }
    // Defined after the fixture, since it calls a method of a class that is still incomplete here.
    static std::string shown(node_ptr n);
    // A CONS(name, item) shown as "name = item".
    static std::string pair(node_ptr n) { return shown(car(n)) + " = " + shown(cdr(n)); }
    // A list of (parameter . NULL) cells or of values.
    static std::string list(node_ptr n, bool cells) {
        // Keeps the order of the list as it was handed over and gives "[]" for an empty one.
        std::string result;
        for (; n != nullptr; n = cdr(n)) {
            // With cells, each element is itself a pair whose car is the name, hence the second
            // car. The separator is left out as long as nothing has been written.
            result += (result.empty() ? "" : ", ") + shown(cells ? car(car(n)) : car(n));
        }
        return "[" + result + "]";
    }

    static HrcEntryPoints entry_points();
};

std::deque<FakeHrcNode> HrcRecorder::nodes;
std::vector<std::string> HrcRecorder::calls;
FlattenSmvTest* HrcRecorder::test = nullptr;

// Works only inside a member of HrcRecorder with a local table called ep, because the lambda finds
// record and shown by their plain names. For example, the INIT entry records "#1 INIT f".
#define RECORD_EXPR(field, label)                                                                  \
    ep.field = [](HrcNode_ptr n, node_ptr e) { record(n, std::string(label) + " " + shown(e)); }
#define RECORD_PAIR(field, label)                                                                  \
    ep.field = [](HrcNode_ptr n, node_ptr e) { record(n, std::string(label) + " " + pair(e)); }
// A property node: its formula, and its name when it has one.
#define RECORD_PROP(field, label)                                                                  \
    ep.field = [](HrcNode_ptr n, node_ptr p) {                                                     \
        record(n, std::string(label) + " " + shown(car(p)) +                                       \
                      (cdr(p) != nullptr ? " named " + shown(cdr(p)) : ""));                       \
    }

// An ASSIGN(variable, expression) shown as "open variable close := expression".
#define RECORD_ASSIGN(field, open, close)                                                          \
    ep.field = [](HrcNode_ptr n, node_ptr a) {                                                     \
        record(n, std::string(open) + shown(car(a)) + (close) + " := " + shown(cdr(a)));           \
    }

// Builds the table the flattener calls through. Entries that create, change or destroy a node add
// a line to the log; the queries get_parent, is_root, get_undef and can_declare_assign answer
// silently, so they do not show up in the expected lists.
HrcEntryPoints HrcRecorder::entry_points() {
    HrcEntryPoints ep{};
    // The extra "create" line marks nodes made by the flattener. A root from install_hrc_root
    // calls create() directly and has no such line.
    ep.HrcNode_create = [](BrannocEnv_ptr) {
        HrcNode_ptr n = create();
        record(n, "create");
        return n;
    };
    ep.HrcNode_set_symbol_table = [](HrcNode_ptr n, SymbTable_ptr) { record(n, "symbol table"); };
    ep.HrcNode_set_name = [](HrcNode_ptr n, node_ptr name) { record(n, "name " + shown(name)); };
    ep.HrcNode_set_lineno = [](HrcNode_ptr n, int line) {
        record(n, "line " + std::to_string(line));
    };
    // The root has no instance name, so null is an expected argument here and is written as
    // "(none)".
    ep.HrcNode_set_instance_name = [](HrcNode_ptr n, node_ptr name) {
        record(n, "instance " + (name == nullptr ? std::string("(none)") : shown(name)));
    };
    ep.HrcNode_set_parent = [](HrcNode_ptr n, HrcNode_ptr parent) {
        // The link is really stored, not just logged, because get_parent and is_root answer from
        // it.
        of(n)->parent = of(parent);
        record(n, "parent #" + std::to_string(of(parent)->id));
    };
    // Logged but not stored: the fake tree knows its parents, not its children.
    ep.HrcNode_add_child_hrc_node = [](HrcNode_ptr n, HrcNode_ptr child) {
        record(n, "child #" + std::to_string(of(child)->id));
    };
    ep.HrcNode_get_parent = [](HrcNode_ptr n) {
        return reinterpret_cast<HrcNode_ptr>(of(n)->parent);
    };
    ep.HrcNode_is_root = [](HrcNode_ptr n) { return of(n)->parent == nullptr; };
    ep.HrcNode_set_undef = [](HrcNode_ptr n, void* undef) {
        of(n)->undef = undef;
        record(n, "undef " + std::to_string((intptr_t)undef));
    };
    ep.HrcNode_get_undef = [](HrcNode_ptr n) { return of(n)->undef; };
    // Nothing is freed. The node stays in the deque, so a test can still read its id and undef
    // mark after the destruction has been logged.
    ep.HrcNode_destroy_recur = [](HrcNode_ptr n) { record(n, "destroyed"); };
    ep.HrcNode_replace_formal_parameters = [](HrcNode_ptr n, node_ptr l) {
        record(n, "formals " + list(l, true));
    };
    ep.HrcNode_replace_actual_parameters = [](HrcNode_ptr n, node_ptr l) {
        record(n, "actuals " + list(l, true));
    };
    RECORD_EXPR(HrcNode_add_trans_expr, "TRANS");
    RECORD_EXPR(HrcNode_add_init_expr, "INIT");
    RECORD_EXPR(HrcNode_add_invar_expr, "INVAR");
    RECORD_EXPR(HrcNode_add_justice_expr, "JUSTICE");
    // The expression is a pair of the two conditions, written as "COMPASSION p, q".
    ep.HrcNode_add_compassion_expr = [](HrcNode_ptr n, node_ptr e) {
        record(n, "COMPASSION " + shown(car(e)) + ", " + shown(cdr(e)));
    };
    RECORD_PROP(HrcNode_add_ctl_property_expr, "CTL");
    RECORD_PROP(HrcNode_add_ltl_property_expr, "LTL");
    RECORD_PROP(HrcNode_add_psl_property_expr, "PSL");
    RECORD_PROP(HrcNode_add_invar_property_expr, "INVARSPEC");
    RECORD_PROP(HrcNode_add_compute_property_expr, "COMPUTE");
    RECORD_PAIR(HrcNode_add_define, "DEFINE");
    // Only the name is logged; the elements of the array are left out of the line.
    ep.HrcNode_add_array_define = [](HrcNode_ptr n, node_ptr e) {
        record(n, "array DEFINE " + shown(car(e)));
    };
    // The constants come as a plain list of values, unlike the parameter lists, so no inner cell
    // is opened.
    ep.HrcNode_add_constants = [](HrcNode_ptr n, node_ptr l) {
        record(n, "constants " + list(l, false));
    };
    RECORD_PAIR(HrcNode_add_state_variable, "VAR");
    RECORD_PAIR(HrcNode_add_frozen_variable, "FROZENVAR");
    RECORD_PAIR(HrcNode_add_input_variable, "IVAR");
    ep.HrcNode_add_frozen_function = [](HrcNode_ptr n, node_ptr e) {
        record(n, "FUN " + shown(car(e)));
    };
    // The three kinds differ in the text around the variable: "next(c) := ...", "init(c) := 0",
    // and plain "h := !go" for the last, whose two pieces are empty.
    RECORD_ASSIGN(HrcNode_add_next_assign_expr, "next(", ")");
    RECORD_ASSIGN(HrcNode_add_init_assign_expr, "init(", ")");
    RECORD_ASSIGN(HrcNode_add_invar_assign_expr, "", "");
    // Allows every assignment, whatever its variable and kind.
    ep.HrcNode_can_declare_assign = [](HrcNode_ptr, node_ptr, int) { return true; };
    return ep;
}

// Swaps the recording hierarchy package in for the duration of one test. SetUp saves the real
// entry points and TearDown puts them back; between the two, a test reads a model, may install a
// root, flattens, and then looks at the environment, the log or the captured output. After a reset
// of the library it has to call refresh before using the fixture's helpers again.
class FlattenSmvTest : public FlattenEnv {
protected:
    void SetUp() override {
        FlattenEnv::SetUp();
        // The flattener makes the layer "model" itself.
        SymbTable_remove_layer(st, layer);
        // The removed layer must not be reached through the fixture any more.
        layer = nullptr;
        // A copy by value, since the next line overwrites the table itself.
        saved_hrc = EntryPoints_hrc();
        EntryPoints_hrc() = HrcRecorder::entry_points();
        // The recording package stands in for the real one and its root.
        Hrc_quit(env);
        // Cleared after Hrc_quit so that nothing logged until then remains and the numbers begin
        // at 1 again. The mirror test relies on its root being "#1".
        HrcRecorder::nodes.clear();
        HrcRecorder::calls.clear();
        HrcRecorder::test = this;
        // The warnings of the flattener go to the output stream; take_output reads them back from
        // there.
        StreamMgr_set_output_stream(streams, output_file.release());
    }
    void TearDown() override {
        CompileFlatten_quit_flattener(env);
        // A recorded root is no hierarchy the package could destroy.
        if (BrannocEnv_has_value(env, ENV_HRC_HIERARCHY)) {
            BrannocEnv_remove_value(env, ENV_HRC_HIERARCHY);
        }
        FlattenEnv::TearDown();
        // Put back after the base fixture has finished, so the recording functions serve until
        // then. The pointer to the fixture goes last because those functions may print nodes
        // through it.
        EntryPoints_hrc() = saved_hrc;
        HrcRecorder::test = nullptr;
    }

public:
    // The root of a hierarchy tree, as the hierarchy package leaves it in the environment.
    HrcNode_ptr install_hrc_root() {
        // Has to run before the flattening, which mirrors the module instances only if it finds a
        // root in the environment.
        HrcNode_ptr root = HrcRecorder::create();
        BrannocEnv_set_value(env, ENV_HRC_HIERARCHY, root);
        return root;
    }
    // The environment's services after a reset of the library, which makes them anew.
    void refresh() {
        // The reset started the real package again, root and entry points; the recording one
        // stands in for it.
        Hrc_quit(env);
        // Comes after Hrc_quit, so the real package is shut down through its own entry points.
        EntryPoints_hrc() = HrcRecorder::entry_points();
        // The fixture caches these services, and the helpers that build, look up and print nodes
        // work through them. A pointer kept from before the reset would refer to the old library,
        // so they are all fetched again.
        nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
        strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
        words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
        st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
        exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
        errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    }
    // Two tests compare the whole text with the expected warnings, so any additional warning would
    // make them fail.
    std::string take_output() { return take_text(StreamMgr_get_output_stream(streams)); }
    FlatHierarchy_ptr flat_hierarchy() {
        // Asks first whether the value is there, which lets a test state its absence as a null
        // result after a failed flattening.
        return BrannocEnv_has_value(env, ENV_FLAT_HIERARCHY)
                   ? (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY)
                   : nullptr;
    }

    test_support::CapturedFile output_file;
    // The real entry points while the recording ones are in use.
    HrcEntryPoints saved_hrc{};
};

std::string HrcRecorder::shown(node_ptr n) {
    return test->shown(n);
}

const char* const counter_model = "MODULE counter(limit, enable)\n"
                                  "VAR c : 0..3;\n"
                                  "DEFINE full := c = limit;\n"
                                  "ASSIGN init(c) := 0;\n"
                                  "  next(c) := case enable & !full : c + 1; TRUE : c; esac;\n"
                                  "MODULE main\n"
                                  "CONSTANTS idle, busy;\n"
                                  "VAR go : boolean; h : boolean; m : counter(2, go); k : {one};\n"
                                  "IVAR i : boolean;\n"
                                  "FROZENVAR f : boolean;\n"
                                  "DEFINE both := go & f;\n"
                                  "ASSIGN h := !go;\n"
                                  "INIT f\n"
                                  "INVAR m.c != 3\n"
                                  "TRANS next(f) = f\n"
                                  "JUSTICE m.full\n"
                                  "SPEC AG m.c <= 2\n"
                                  "LTLSPEC NAME live := G F m.full\n"
                                  "INVARSPEC m.c < 3\n";

TEST_F(FlattenSmvTest, AModelBecomesTheEnvironmentsFlatHierarchy) {
    ASSERT_TRUE(read_model(counter_model));
    ASSERT_EQ(0, CompileFlatten_flatten_smv(env, true, false)) << take_errors();
    FlatHierarchy_ptr h = flat_hierarchy();
    ASSERT_NE(nullptr, h);
    SymbLayer_ptr model = SymbTable_get_layer(st, "model");
    ASSERT_NE(nullptr, model);
    EXPECT_STREQ("Model Class", SymbTable_get_default_layers_class_name(st));
    // The variable c of the instance m is declared under its full name, in the layer that the
    // flattener made.
    EXPECT_TRUE(SymbLayer_is_symbol_in_layer(model, qname("m.c")));
    EXPECT_TRUE(SymbTable_is_symbol_input_var(st, qname("i")));
    EXPECT_TRUE(SymbTable_is_symbol_frozen_var(st, qname("f")));
    // A variable with one possible value, {one}, is turned into a DEFINE for that value.
    EXPECT_TRUE(SymbTable_is_symbol_define(st, qname("k")));
    // Assignments are looked up by their left-hand side: plain h for the current value, a NEXT
    // node over m.c for the next one.
    EXPECT_EQ("!go", shown(FlatHierarchy_lookup_assign(h, qname("h"))));
    // The parameter enable has become the actual go, but full stays as the name m.full: parameters
    // are replaced, DEFINEs are kept.
    EXPECT_EQ("case (go & !m.full) : m.c + 1; TRUE : m.c; esac",
              shown(FlatHierarchy_lookup_assign(h, find(NEXT, qname("m.c")))));
    EXPECT_EQ("m.c != 3", shown(FlatHierarchy_get_invar(h)));
    EXPECT_EQ(1, cmp_struct_get_hrc_built(cmps));
    EXPECT_EQ(1, cmp_struct_get_flatten_hrc(cmps));
    // Without a hierarchy root nothing is mirrored.
    EXPECT_TRUE(HrcRecorder::calls.empty());
    EXPECT_EQ("", take_output());
}

// Two PSL properties among the model's sections, one named and in a context, one written
// right behind its keyword: both are read, flattened into the hierarchy and type-checked.
TEST_F(FlattenSmvTest, PslPropertiesAreFlattenedAndTypeChecked) {
    // The first property is read in the context of m, so its x is m.x. The second has no space
    // after the keyword and is followed by DEFINE right after the semicolon, so the reader must
    // find both ends of the PSL text without help from blanks.
    ASSERT_TRUE(read_model("MODULE cell\n"
                           "VAR x : boolean;\n"
                           "ASSIGN next(x) := !x;\n"
                           "MODULE main\n"
                           "VAR go : boolean; m : cell;\n"
                           "PSLSPEC NAME flip := always (x -> next !x) IN m;\n"
                           "INVARSPEC go | !go\n"
                           "PSLSPEC{go} |-> {m.x};DEFINE both := go & m.x;\n"));
    ASSERT_EQ(0, CompileFlatten_flatten_smv(env, true, false)) << take_errors();
    FlatHierarchy_ptr h = flat_hierarchy();
    ASSERT_NE(nullptr, h);
    // Shows that the section written directly behind the second property was read as well.
    EXPECT_TRUE(SymbTable_is_symbol_define(st, qname("both")));
    TypeChecker_ptr checker = SymbTable_get_type_checker(st);
    int count = 0;
    for (node_ptr list = FlatHierarchy_get_pslspec(h); list != nullptr; list = cdr(list)) {
        ASSERT_EQ(PSLSPEC, node_get_type(car(list)));
        EXPECT_TRUE(TypeChecker_is_specification_wellformed(checker, car(list))) << take_errors();
        ++count;
    }
    // Without this count an empty list would pass, as the loop would then check nothing.
    EXPECT_EQ(2, count);
}

TEST_F(FlattenSmvTest, AFailedInstantiationResetsTheLibraryAndAnswersOne) {
    // The rows fail at different points: a module that contains itself, two modules with one name,
    // and an integer assigned to a boolean variable.
    struct Row {
        const char* model;
        const char* message;
    } rows[] = {
        {"MODULE m VAR x : m; MODULE main VAR y : m;", "module \"m\" is recursively defined"},
        // Two modules of one name: reported like any other error of the model.
        {"MODULE main VAR x : boolean; MODULE main VAR y : boolean;",
         "multiple declaration of identifier: main"},
        {"MODULE main VAR x : boolean; ASSIGN next(x) := 3;", "Type System Violation detected"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(read_model(row.model));
        // Drops whatever reading the model has written, so the text taken below comes from the
        // flattening alone.
        take_errors();
        EXPECT_EQ(1, CompileFlatten_flatten_smv(env, false, false)) << row.model;
        std::string reported = take_errors();
        EXPECT_NE(std::string::npos, reported.find(row.message)) << row.model << "\n" << reported;
        // The failed call has reset the library by itself, so the cached services are fetched
        // again before anything is asked of them.
        refresh();
        // Nothing of the half-built model is left: no hierarchy, no layer and no sign of an
        // initialised flattener.
        EXPECT_EQ(nullptr, flat_hierarchy());
        EXPECT_EQ(nullptr, SymbTable_get_layer(st, "model"));
        EXPECT_FALSE(BrannocEnv_has_value(env, COMPILE_FLATTENER_INITIALIZED));
        // The library still works: the next model flattens.
        ASSERT_TRUE(read_model("MODULE main VAR x : boolean; ASSIGN next(x) := !x;"));
        EXPECT_EQ(0, CompileFlatten_flatten_smv(env, false, false));
        ASSERT_NE(nullptr, flat_hierarchy());
        // A successful flattening leaves its model in place, so the next row needs an explicit
        // reset.
        BrannocCore_reset(env);
        refresh();
    }
}

TEST_F(FlattenSmvTest, CompassionWarnsOnTheOutputStream) {
    ASSERT_TRUE(read_model("MODULE main VAR p : boolean; q : boolean;\n"
                           "COMPASSION (p, q)\n"));
    ASSERT_EQ(0, CompileFlatten_flatten_smv(env, false, false));
    EXPECT_EQ("WARNING *** The model contains COMPASSION declarations.        ***\n"
              "WARNING *** Full fairness is not yet fully supported in Brannoc. ***\n"
              "WARNING *** Currently, COMPASSION declarations are only        ***\n"
              "WARNING *** supported for BDD-based LTL Model Checking.         ***\n"
              "WARNING *** Results of CTL Model Checking and of Bounded       ***\n"
              "WARNING *** Model Checking may be wrong.                       ***\n",
              take_output());
    // Each element of the list is a pair, with p in its car and q in its cdr.
    node_ptr compassion = FlatHierarchy_get_compassion(flat_hierarchy());
    ASSERT_NE(nullptr, compassion);
    EXPECT_EQ("p", shown(car(car(compassion))));
    EXPECT_EQ("q", shown(cdr(car(compassion))));
}

// Each row is a declaration with its expected outcome. The refused rows show that a range is no
// valid return type, though integer is one, and that an enumeration is no valid argument type.
TEST_F(FlattenSmvTest, FunctionTypes) {
    struct Row {
        const char* declaration;
        const char* message; // null: declared
    } rows[] = {
        {"f : boolean * unsigned word[3] -> integer;", nullptr},
        {"f : real -> signed word[2];", nullptr},
        {"f : boolean -> 0..3;",
         "Declaration of function 'f':\nError: Currently allowed return types are boolean, "
         "integer, real and (un)signed words\n"},
        {"f : boolean * {a, b} -> boolean;",
         "Declaration of function 'f':\nError: Currently allowed arguments types are boolean, "
         "integer, real and (un)signed words\n"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(read_model(std::string("MODULE main VAR x : boolean; FUN ") + row.declaration));
        take_errors();
        int status = CompileFlatten_flatten_smv(env, false, false);
        std::string reported = take_errors();
        // Needed before st is used below: if the flattening failed, the library was reset and the
        // old symbol table is gone. The error text is taken before this.
        refresh();
        if (row.message == nullptr) {
            EXPECT_EQ(0, status) << row.declaration << "\n" << reported;
            EXPECT_TRUE(SymbTable_is_symbol_function(st, qname("f"))) << row.declaration;
        } else {
            EXPECT_EQ(1, status) << row.declaration;
            EXPECT_NE(std::string::npos, reported.find(row.message)) << row.declaration << "\n"
                                                                     << reported;
        }
        BrannocCore_reset(env);
        refresh();
    }
}

// A call's arguments meet the declared argument types in the order both are written.
TEST_F(FlattenSmvTest, CallArgumentsMeetTheDeclaredTypesInWrittenOrder) {
    // All argument types of one function differ, so any exchange of two arguments is a type error.
    // For h, one row exchanges the first two arguments and another the last two. Each result is
    // compared with a variable of the return type, which leaves the order of the arguments as the
    // one possible cause of a failure.
    struct Row {
        const char* constraint;
        bool well_typed;
    } rows[] = {
        {"INVAR g(b, x) = x", true},     {"INVAR g(x, b) = x", false},
        {"INVAR h(w, b, v) = w", true},  {"INVAR h(b, w, v) = w", false},
        {"INVAR h(w, v, b) = w", false},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(read_model(std::string("MODULE main VAR b : boolean; x : integer;\n"
                                           "  w : unsigned word[3]; v : signed word[2];\n"
                                           "FUN g : boolean * integer -> integer;\n"
                                           "  h : unsigned word[3] * boolean * signed word[2] "
                                           "-> unsigned word[3];\n") +
                               row.constraint));
        take_errors();
        int status = CompileFlatten_flatten_smv(env, false, false);
        std::string reported = take_errors();
        EXPECT_EQ(row.well_typed ? 0 : 1, status) << row.constraint << "\n" << reported;
        // Runs after both outcomes, so each row starts from a fresh library.
        BrannocCore_reset(env);
        refresh();
    }
}

TEST_F(FlattenSmvTest, TheModuleInstancesAreMirroredInTheHierarchyTree) {
    ASSERT_TRUE(read_model(counter_model));
    // The first node made in this test, hence "#1" throughout the list below.
    install_hrc_root();
    ASSERT_EQ(0, CompileFlatten_flatten_smv(env, false, false)) << take_errors();
    // The order is part of the expectation. Node 2 is created where the declaration of m is
    // reached, after go and h, and is filled completely before k follows. Parameter lists and
    // constants come in reverse of the written order, but formals and actuals agree with each
    // other: enable with go, limit with 2. Expressions keep the names of their module, such as c
    // and limit, where the flat hierarchy has m.c and 2.
    std::vector<std::string> expected = {
        "#1 symbol table",
        "#1 line 6",
        "#1 name main",
        "#1 instance (none)",
        "#1 formals []",
        "#1 actuals []",
        "#1 DEFINE both = (go & f)",
        "#1 constants [busy, idle]",
        "#1 VAR go = boolean",
        "#1 VAR h = boolean",
        "#2 create",
        "#2 symbol table",
        "#2 name counter",
        "#2 line 1",
        "#2 instance m",
        "#2 parent #1",
        "#1 child #2",
        "#2 formals [enable, limit]",
        "#2 actuals [go, 2]",
        "#2 DEFINE full = c = limit",
        "#2 VAR c = 0 .. 3",
        "#2 init(c) := 0",
        "#2 next(c) := case (enable & !full) : c + 1; TRUE : c; esac",
        "#1 constants [one]",
        "#1 DEFINE k = one",
        "#1 IVAR i = boolean",
        "#1 FROZENVAR f = boolean",
        "#1 h := !go",
        "#1 INIT f",
        "#1 INVAR m.c != 3",
        "#1 TRANS next(f) = f",
        "#1 JUSTICE m.full",
        "#1 CTL AG m.c <= 2",
        "#1 LTL  G ( F m.full) named live",
        "#1 INVARSPEC m.c < 3",
    };
    // Compares the complete log, so a missing, additional or moved call fails the test.
    EXPECT_EQ(expected, HrcRecorder::calls);
    // A usable tree stays in the environment.
    EXPECT_TRUE(BrannocEnv_has_value(env, ENV_HRC_HIERARCHY));
    EXPECT_EQ("", take_output());
}

// The tree cannot represent processes or ISA, so the flattener warns, marks the root, destroys it
// and takes it out of the environment, yet still succeeds.
TEST_F(FlattenSmvTest, ProcessesAndIsaMakeTheHierarchyTreeUnusable) {
    const char* models[] = {
        "MODULE p(x) ASSIGN next(x) := !x;\n"
        "MODULE main VAR x : boolean; a : process p(x); b : process p(x);\n",
        "MODULE base VAR y : boolean;\n"
        "MODULE main VAR x : boolean; ISA base\n",
    };
    for (const char* model : models) {
        ASSERT_TRUE(read_model(model));
        // Clears the log but not the nodes, so the second root has a higher number. The check
        // below therefore takes the number from the root itself.
        HrcRecorder::calls.clear();
        HrcNode_ptr root = install_hrc_root();
        ASSERT_EQ(0, CompileFlatten_flatten_smv(env, false, false)) << model;
        EXPECT_EQ("WARNING *** The model contains PROCESSes or ISAs. ***\n"
                  "WARNING *** The HRC hierarchy will not be usable. ***\n",
                  take_output())
            << model;
        // Readable after the destruction because the recording package frees nothing.
        EXPECT_EQ((void*)(intptr_t)-1, HrcRecorder::of(root)->undef);
        // Must stop the test here if the log is empty, since back() on an empty vector is
        // undefined.
        ASSERT_FALSE(HrcRecorder::calls.empty());
        // The destruction is the very last call: the tree is not touched afterwards.
        EXPECT_EQ("#" + std::to_string(HrcRecorder::of(root)->id) + " destroyed",
                  HrcRecorder::calls.back())
            << model;
        EXPECT_FALSE(BrannocEnv_has_value(env, ENV_HRC_HIERARCHY)) << model;
        BrannocCore_reset(env);
        refresh();
    }
}

} // namespace
