// Flattening the module hierarchy: the flat model it gives against the compiler's own
// flattening of the same model text, on fixtures and on generated models; property names, array
// defines, processes and the prefix utilities.

#include "core/fsm/sexp/SexpFsm.h"
#include "core/hrc/HrcFlattener.h"
#include "core/hrc/hrc_prefix_utils.h"
#include "core/node/node_types.h"
#include "tests/core/hrc/hrc_env.h"

#include <random>
#include <string>
#include <vector>

namespace {

// Compares two routes from one model text: the compiler's flattening, which load() leaves in the
// environment, and HrcToFlatHierarchy run on the hierarchy that the same load filled. Both go
// through describe(), so they are compared line by line and without regard to order.
class HrcFlattenerTest : public HrcEnv {
public:
    // The description of the hierarchy flattened into a table of its own.
    std::vector<std::string> describe_hierarchy() {
        // A table of its own keeps these symbols apart from the same names, which the compiler has
        // already declared in the environment's table.
        SymbTable_ptr table = SymbTable_create(env);
        FlatHierarchy_ptr h = nullptr;
        std::string error = error_of([&] { h = HrcToFlatHierarchy(env, root(), table, nullptr); });
        // error_of answers "no error" when nothing was raised. After an error h is still null, and
        // the empty description fails the comparison in expect_alike().
        EXPECT_EQ("no error", error);
        std::vector<std::string> lines;
        if (h != nullptr) {
            // The flattener makes the layer "model" in this table too. The lines have to be taken
            // before the hierarchy and the table are destroyed.
            lines = describe(table, SymbTable_get_layer(table, "model"), h);
            FlatHierarchy_destroy(h);
        }
        SymbTable_destroy(table);
        return lines;
    }

    // Both flattenings of the model agree.
    void expect_alike(const std::string& model) {
        ASSERT_TRUE(load(model));
        std::vector<std::string> compiled = describe_compiled();
        // Two empty descriptions would agree as well, so an empty one counts as a failure.
        EXPECT_FALSE(compiled.empty());
        EXPECT_EQ(compiled, describe_hierarchy()) << model;
        // Callers run many models in one test; each has to start from an environment without the
        // symbols of the one before.
        BrannocCore_reset(env);
        refresh();
    }
};

// Models of up to four modules besides main, each instantiating only modules of higher number,
// with parameters, every kind of symbol, assignments, constraints, fairness and properties.
class ModelGenerator {
public:
    // The seed is the only source of variation, so a failing seed gives its model again with the
    // same build. Another standard library may draw other numbers from the same seed.
    explicit ModelGenerator(unsigned seed) : random_(seed) {}

    std::string model() {
        int modules = pick(0, 4);
        std::string text;
        // The highest number comes first: a module instantiates only higher ones, and their
        // parameter counts must be recorded before an instance of them is written. With three
        // modules the order is M2, M1, M0, main.
        for (int m = modules - 1; m >= 0; --m) {
            text += module("M" + std::to_string(m), m, modules, pick(0, 2));
        }
        // main takes the number -1, so each numbered module is a possible child, and it has no
        // parameters.
        text += module("main", -1, modules, 0);
        return text;
    }

private:
    // Both ends are included, and low must not exceed high.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // A Boolean expression over the names; next() of state variables when allowed.
    std::string boolean(const std::vector<std::string>& names, int depth, bool with_next) {
        // At depth 0 only the choices 0 to 2 remain, which call no further expression, so the
        // recursion ends. Depth 2 allows at most two operators around a leaf.
        int choice = pick(0, depth > 0 ? 6 : 2);
        // names must not be empty, as the range would then run from 0 to -1.
        const std::string& name = names[pick(0, (int)names.size() - 1)];
        switch (choice) {
        case 0:
            return name;
        case 1:
            return with_next ? "next(b0)" : "!" + name;
        case 2:
            // These leaves use n and e without being given them, which works because each
            // generated module declares both.
            return pick(0, 1) != 0 ? "n < " + std::to_string(pick(0, 3)) : "e = lo";
        case 3:
            return "(" + boolean(names, depth - 1, with_next) + " & " +
                   boolean(names, depth - 1, with_next) + ")";
        case 4:
            return "(" + boolean(names, depth - 1, with_next) + " | " +
                   boolean(names, depth - 1, with_next) + ")";
        case 5:
            return "(" + boolean(names, depth - 1, with_next) + " -> " +
                   boolean(names, depth - 1, with_next) + ")";
        default:
            return "!(" + boolean(names, depth - 1, with_next) + ")";
        }
    }

    std::string module(const std::string& name, int number, int modules, int parameters) {
        // Input variables stand only where the model language allows them: in TRANS, next()
        // assignments, fairness conditions and properties.
        std::vector<std::string> names = {"b0", "b1", "f0", "d0"};
        std::string header = "MODULE " + name;
        // Two parameters give "MODULE M1(p0, p1)". The formal names also join the list, so
        // expressions in the body can use them.
        for (int p = 0; p < parameters; ++p) {
            header += (p == 0 ? "(" : ", ") + std::string("p") + std::to_string(p);
            names.push_back("p" + std::to_string(p));
        }
        header += parameters > 0 ? ")\n" : "\n";
        // Copied after the parameters were added, so both lists hold them and differ only in i0.
        std::vector<std::string> with_input = names;
        with_input.push_back("i0");
        std::string text = header;
        text += "VAR b0 : boolean; b1 : boolean; n : 0..3; e : {lo, hi};\n";
        // The module with the highest number has no possible child, and the test also keeps the
        // range of the pick below valid. Since a child's number is always higher than its
        // parent's, no module can contain itself.
        int instances = number + 1 < modules ? pick(0, 2) : 0;
        for (int i = 0; i < instances; ++i) {
            int child = pick(number + 1, modules - 1);
            // Each generated module takes the number of parameters its number gives.
            int wanted = child_parameters_[child];
            text += "VAR c" + std::to_string(i) + " : M" + std::to_string(child);
            // An actual is written for each formal parameter of the child. It is an expression
            // over this module's names, without inputs and without next().
            for (int p = 0; p < wanted; ++p) {
                text += (p == 0 ? "(" : ", ") + boolean(names, 1, false);
            }
            text += wanted > 0 ? ");\n" : ";\n";
        }
        text += "IVAR i0 : boolean;\nFROZENVAR f0 : boolean;\n";
        // The names are given one by one to leave out d0, which would otherwise be defined through
        // itself.
        text += "DEFINE d0 := " + boolean({"b0", "b1", "f0"}, 2, false) + ";\n";
        if (pick(0, 1) != 0) {
            text += "DEFINE a0 := [[b0, b1], [f0, TRUE]];\n";
        }
        // One of three forms is chosen, so b1 never has a plain assignment together with init or
        // next, which SMV forbids.
        switch (pick(0, 2)) {
        case 0:
            text += "ASSIGN init(b1) := " + boolean({"f0"}, 1, false) +
                    "; next(b1) := " + boolean(with_input, 2, false) + ";\n";
            break;
        case 1:
            // Neither b1 nor d0 may appear on the right: d0 can be defined through b1, and either
            // would make the assignment circular.
            text += "ASSIGN b1 := " + boolean({"b0", "f0"}, 1, false) + ";\n";
            break;
        default:
            // The guard keeps n in its range 0..3: 2 goes to 3, and 3 falls through to the second
            // branch and returns to 0.
            text += "ASSIGN next(n) := case n < 3 : n + 1; TRUE : 0; esac;\n";
        }
        for (int k = pick(0, 2); k > 0; --k) {
            text += "INIT " + boolean(names, 2, false) + "\n";
        }
        for (int k = pick(0, 2); k > 0; --k) {
            text += "INVAR " + boolean({"b0", "f0", "d0"}, 2, false) + "\n";
        }
        for (int k = pick(0, 2); k > 0; --k) {
            // The one section whose expressions may contain next(b0); the other calls pass false.
            text += "TRANS " + boolean(with_input, 2, true) + "\n";
        }
        if (pick(0, 1) != 0) {
            text += "JUSTICE " + boolean(with_input, 1, false) + "\n";
        }
        if (pick(0, 2) == 0) {
            text += "COMPASSION (" + boolean(names, 1, false) + ", " + boolean(names, 1, false) +
                    ")\n";
        }
        for (int k = pick(0, 3); k > 0; --k) {
            std::string f = boolean(with_input, 2, false);
            // k counts down, so two properties of a module get the labels q2 and q1. Labels within
            // a module differ, while other modules may use the same ones, since names clash only
            // within an instance.
            std::string label = "q" + std::to_string(k);
            switch (pick(0, 2)) {
            case 0:
                // The property database refuses CTL properties over inputs.
                text += "CTLSPEC " + (pick(0, 1) != 0 ? "NAME " + label + " := " : "") + "AG " +
                        boolean(names, 2, false) + "\n";
                break;
            case 1:
                text += "LTLSPEC " + (pick(0, 1) != 0 ? "NAME " + label + " := " : "") + "G " +
                        f + "\n";
                break;
            default:
                text += "INVARSPEC " + (pick(0, 1) != 0 ? "NAME " + label + " := " : "") + f +
                        "\n";
            }
        }
        // main is left out, as no module instantiates it and its number -1 is not an index of the
        // array.
        if (number >= 0) {
            child_parameters_[number] = parameters;
        }
        return text;
    }

    std::mt19937 random_;
    // One entry for each module number from 0 to 3, which ties its size to the upper bound 4 in
    // model().
    int child_parameters_[4] = {0, 0, 0, 0};
};

// The null entry stands for the fixture in the data file, which can be read only at run time; the
// test puts its text in that place.
const char* const fixture_without_errors[] = {
    // The dump fixture without its syntax error.
    nullptr,
    "MODULE m VAR v : boolean; LTLSPEC NAME p := G v\n"
    "MODULE main VAR a : m; b : m;\n",
    "MODULE main VAR x : boolean; f : boolean;\n"
    "DEFINE arr := [[x, f], [TRUE, x]];\n"
    "FUN g : boolean * integer -> boolean;\n"
    "CONSTANTS idle, busy;\n"
    "INVAR g(x, 3) | arr[1][0]\n",
};

TEST_F(HrcFlattenerTest, FixturesFlattenAsTheCompilerFlattensThem) {
    std::string hierarchy = data_file("hierarchy.smv");
    hierarchy = hierarchy.substr(0, hierarchy.find("VAR bad"));
    for (const char* model : fixture_without_errors) {
        expect_alike(model != nullptr ? model : hierarchy);
    }
}

TEST_F(HrcFlattenerTest, GeneratedModelsFlattenAsTheCompilerFlattensThem) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        ModelGenerator generator(seed);
        std::string model = generator.model();
        // Adds the seed to the message of a check that fails in this round, so the model can be
        // generated again.
        SCOPED_TRACE("seed " + std::to_string(seed));
        expect_alike(model);
    }
}

TEST_F(HrcFlattenerTest, ArrayDefinesAreDeclaredFromIndexZero) {
    // arr := [[x, x], [TRUE, x]], as a hierarchy node holds it.
    HrcNode_ptr top = root();
    HrcNode_set_name(top, atom("main"));
    HrcNode_add_state_variable(top, NodeMgr_cons(nodes, atom("x"), find(BOOLEAN)));
    // A row is an ARRAY_DEF over its elements, and the whole array is an ARRAY_DEF over its rows,
    // first row first; this is row 1.
    node_ptr inner = NodeMgr_new_node(nodes, ARRAY_DEF, list({find(TRUE), atom("x")}), nullptr);
    node_ptr first = NodeMgr_new_node(nodes, ARRAY_DEF, list({atom("x"), atom("x")}), nullptr);
    HrcNode_add_array_define(
        top, NodeMgr_cons(nodes, atom("arr"),
                          NodeMgr_new_node(nodes, ARRAY_DEF, list({first, inner}), nullptr)));
    SymbTable_ptr table = SymbTable_create(env);
    FlatHierarchy_ptr h = nullptr;
    EXPECT_EQ("no error", error_of([&] { h = HrcToFlatHierarchy(env, top, table, nullptr); }));
    node_ptr arr = name("arr");
    // The array and its rows must be array defines, while elements such as arr[1][0] must be plain
    // defines. With two rows the valid indices are 0 and 1, so arr[2] must stay undeclared;
    // counting from one would declare it.
    node_ptr second = find(ARRAY, arr, num(1));
    EXPECT_TRUE(SymbTable_is_symbol_array_define(table, arr));
    EXPECT_TRUE(SymbTable_is_symbol_array_define(table, find(ARRAY, arr, num(0))));
    EXPECT_TRUE(SymbTable_is_symbol_array_define(table, second));
    EXPECT_TRUE(SymbTable_is_symbol_define(table, find(ARRAY, second, num(0))));
    EXPECT_TRUE(SymbTable_is_symbol_define(table, find(ARRAY, second, num(1))));
    EXPECT_FALSE(SymbTable_is_symbol_declared(table, find(ARRAY, arr, num(2))));
    if (h != nullptr) {
        FlatHierarchy_destroy(h);
    }
    SymbTable_destroy(table);
}

TEST_F(HrcFlattenerTest, PropertiesComeInDeclarationOrderAndNamesClashOnlyWithinAnInstance) {
    ASSERT_TRUE(load("MODULE m VAR v : boolean; LTLSPEC NAME q1 := G v\n"
                     "MODULE main VAR a : m; x : boolean;\n"
                     "LTLSPEC NAME p1 := G x\nLTLSPEC NAME p2 := F x\n"));
    SymbTable_ptr table = SymbTable_create(env);
    FlatHierarchy_ptr h = HrcToFlatHierarchy(env, root(), table, nullptr);
    std::vector<std::string> names;
    for (node_ptr l = FlatHierarchy_get_ltlspec(h); l != nullptr; l = cdr(l)) {
        names.push_back(shown(cdr(car(l))));
    }
    // The properties of main come before those of its instance a, and the instance's name is put
    // before q1.
    EXPECT_EQ((std::vector<std::string>{"p1", "p2", "a.q1"}), names);
    FlatHierarchy_destroy(h);
    SymbTable_destroy(table);

    // The same name twice in one module.
    HrcNode_add_ltl_property_expr(root(), find(LTLSPEC, name("x"), atom("p1")));
    table = SymbTable_create(env);
    // The error leaves h with its former value, a hierarchy already destroyed, so from here only
    // the table is released.
    std::string error = error_of([&] { h = HrcToFlatHierarchy(env, root(), table, nullptr); });
    EXPECT_NE(std::string::npos, error.find("Property named p1 already declared")) << error;
    SymbTable_destroy(table);
}

TEST_F(HrcFlattenerTest, AProcessVariableIsReportedAndRaised) {
    HrcNode_ptr top = root();
    HrcNode_set_name(top, atom("main"));
    // The node is built directly with a process as the type of p. The flattening has to refuse it
    // with an error and not declare p as an ordinary variable.
    HrcNode_add_state_variable(
        top, NodeMgr_cons(nodes, atom("p"), find(PROCESS, find(MODTYPE, atom("m"), nullptr))));
    SymbTable_ptr table = SymbTable_create(env);
    std::string error = error_of([&] { HrcToFlatHierarchy(env, top, table, nullptr); });
    EXPECT_NE(std::string::npos,
              error.find("Processes are not yet supported by the HRC hierarchy"))
        << error;
    SymbTable_destroy(table);
}

TEST_F(HrcFlattenerTest, TheSexpMachineOwnsItsCopy) {
    ASSERT_TRUE(load("MODULE main VAR x : boolean; ASSIGN next(x) := !x;\n"));
    SymbTable_ptr table = SymbTable_create(env);
    // The machine keeps a flat hierarchy of its own, and the test is handed none to destroy. The
    // table is released only after the machine.
    SexpFsm_ptr fsm = HrcToSexpFsm(env, root(), table, nullptr);
    ASSERT_NE(nullptr, fsm);
    EXPECT_NE(nullptr, SexpFsm_get_hierarchy(fsm));
    SexpFsm_destroy(fsm);
    SymbTable_destroy(table);
}

TEST_F(HrcFlattenerTest, PrefixUtilities) {
    node_ptr x = name("x");
    // A dotted name nests to the left: x.y.z is a DOT of x.y and z, so its contexts are found by
    // going down the left side.
    node_ptr xy = find(DOT, x, atom("y"));
    node_ptr xyz = find(DOT, xy, atom("z"));
    // A name is a prefix of itself, and the null context is a prefix of any name. y is none of
    // x.y.z, because a prefix has to start at the outermost name.
    EXPECT_TRUE(hrc_prefix_utils_is_subprefix(x, xyz));
    EXPECT_TRUE(hrc_prefix_utils_is_subprefix(xyz, xyz));
    EXPECT_TRUE(hrc_prefix_utils_is_subprefix(nullptr, xyz));
    EXPECT_FALSE(hrc_prefix_utils_is_subprefix(name("y"), xyz));

    Set_t symbols = Set_MakeEmpty();
    // Adding returns the set to go on with, so the result has to be assigned back.
    symbols = Set_AddMember(symbols, (Set_Element_t)x);
    symbols = Set_AddMember(symbols, (Set_Element_t)xy);
    symbols = Set_AddMember(symbols, (Set_Element_t)xyz);
    // Unlike the test for a prefix, this leaves out the prefix itself: of x, x.y and x.y.z the
    // last two remain. A null prefix keeps all three.
    Set_t with_x = hrc_prefix_utils_get_prefix_symbols(symbols, x);
    EXPECT_EQ(2, Set_GiveCardinality(with_x));
    EXPECT_FALSE(Set_IsMember(with_x, (Set_Element_t)x));
    Set_t all = hrc_prefix_utils_get_prefix_symbols(symbols, nullptr);
    EXPECT_EQ(3, Set_GiveCardinality(all));
    Set_ReleaseSet(with_x);
    Set_ReleaseSet(all);
    Set_ReleaseSet(symbols);

    // x.y.z without x: y stands without an empty context above it.
    EXPECT_EQ(find(DOT, atom("y"), atom("z")), hrc_prefix_utils_remove_context(nodes, xyz, x));

    HrcNode_ptr node = HrcNode_create(env);
    HrcNode_set_name(node, find(DOT, atom("a"), atom("b")));
    // Dots turn into underscores and the number follows. For a quoted name the old quotation marks
    // become underscores too and new ones enclose the whole: "q.r" turns into _q_r_, then _q_r__2
    // between quotation marks.
    EXPECT_EQ(atom("a_b_2"), hrc_prefix_utils_assign_module_name(node, num(2)));
    HrcNode_set_name(node, atom("\"q.r\""));
    EXPECT_EQ(atom("\"_q_r__2\""), hrc_prefix_utils_assign_module_name(node, num(2)));
    HrcNode_destroy(node);

    // A null expression stays null and gets no CONTEXT node around it.
    EXPECT_EQ(nullptr, hrc_prefix_utils_contextualize_expr(env, nullptr, x));
    EXPECT_EQ(find(CONTEXT, x, atom("e")),
              hrc_prefix_utils_contextualize_expr(env, atom("e"), x));
}

} // namespace
