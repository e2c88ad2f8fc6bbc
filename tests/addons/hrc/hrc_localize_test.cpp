// Localisation of module hierarchies: what the new hierarchy declares and keeps, against the
// cone of influence the compiler computes on the original, and the test command's lines.

#include "addons/src/addons/hrc/hrc_localize.h"
#include "core/compile/compile_coi.h"
#include "core/hrc/HrcFlattener.h"
#include "tests/addons/hrc/localized_text.h"
#include "tests/core/hrc/hrc_env.h"

#include <set>
#include <string>

namespace {

// Cuts module hierarchies down to what a set of names needs, then checks which variables, defines,
// assignments, constraints and module names remain. A test loads a model, gets a smaller hierarchy
// from localize and inspects it with helpers built on walk, which pairs a node with its flattened
// instance name. describe_localized and flat_text also flatten the result into a fresh symbol
// table, so the original's table stays as it was. The model below is a chain: b.c steps when
// a.full holds, a.full compares a.c with 2, and a.c steps on go. Apart from it, idle and z meet in
// an INVAR.
const char* const counters = R"(
MODULE counter(en, lim)
VAR c : 0..3;
DEFINE full := c = lim;
ASSIGN
  init(c) := 0;
  next(c) := case en & !full & c < 3 : c + 1; TRUE : c; esac;
MODULE main
VAR go : boolean;
    a : counter(go, 2);
    b : counter(a.full, 3);
    idle : boolean;
    z : 0..1;
ASSIGN
  next(idle) := !idle;
  init(z) := 0;
INVAR z = 0 | idle
INVAR b.c <= 3
INVARSPEC b.c <= 3
)";

class LocalizeTest : public HrcEnv {
protected:
    // The localised hierarchies share the environment's nodes, so they are destroyed while the
    // environment still exists, before the base class takes it down.
    void TearDown() override {
        for (HrcNode_ptr h : made) {
            HrcNode_destroy_recur(h);
        }
        HrcEnv::TearDown();
    }

public:
    // Returns null when the localiser gives no hierarchy. Any other result is recorded in made and
    // freed by TearDown, so a test must not destroy it itself. The set belongs to this method and
    // is released once the localiser returns.
    HrcNode_ptr localize(const std::vector<std::string>& names, bool follow) {
        Set_t set = Set_MakeEmpty();
        for (const std::string& name : names) {
            set = Set_AddMember(set, (Set_Element_t)qname(name));
        }
        HrcNode_ptr result = hrc_localize_localize_hierarchy(root(), set, follow);
        Set_ReleaseSet(set);
        if (result != nullptr) {
            made.push_back(result);
        }
        return result;
    }

    // Every node of the hierarchy with its flattened instance name.
    void walk(HrcNode_ptr node, const std::function<void(HrcNode_ptr, node_ptr)>& visit) {
        // Parents are visited before their children. The root's flattened name is null, and the
        // callers below turn that into the empty string.
        visit(node, HrcNode_get_flattened_instance_name(node));
        for (Siter it = Slist_first(HrcNode_get_child_hrc_nodes(node)); !Siter_is_end(it);
             it = Siter_next(it)) {
            walk((HrcNode_ptr)Siter_element(it), visit);
        }
    }

    // The flattened names of the variables (or defines) the hierarchy declares.
    std::set<std::string> declared(HrcNode_ptr h, bool defines = false) {
        std::set<std::string> result;
        walk(h, [&](HrcNode_ptr node, node_ptr prefix) {
            std::vector<Oiter> lists;
            if (defines) {
                lists = {HrcNode_get_defines_iter(node)};
            } else {
                // State, input and frozen variables sit in separate lists of a node; leaving one
                // out would hide variables of that kind from the comparisons.
                lists = {HrcNode_get_state_variables_iter(node),
                         HrcNode_get_input_variables_iter(node),
                         HrcNode_get_frozen_variables_iter(node)};
            }
            for (Oiter it : lists) {
                for (; !Oiter_is_end(it); it = Oiter_next(it)) {
                    // The car of an element is the name local to the module. Joined to the
                    // instance prefix it becomes the flat name: c declared in instance a gives
                    // "a.c".
                    result.insert(shown(
                        CompileFlatten_concat_contexts(env, prefix, car((node_ptr)Oiter_element(it)))));
                }
            }
        });
        return result;
    }

    // Module names by flattened instance name ("" for the root).
    std::map<std::string, std::string> modules(HrcNode_ptr h) {
        std::map<std::string, std::string> result;
        walk(h, [&](HrcNode_ptr node, node_ptr prefix) {
            result[prefix == nullptr ? "" : shown(prefix)] = shown(HrcNode_get_name(node));
        });
        return result;
    }

    HrcNode_ptr find_instance(HrcNode_ptr h, const std::string& name) {
        // The walk runs to the end even after a match, and the result stays null when no instance
        // has the name. Tests use that null to tell that an instance was not copied.
        HrcNode_ptr found = nullptr;
        walk(h, [&](HrcNode_ptr node, node_ptr prefix) {
            if ((prefix == nullptr ? "" : shown(prefix)) == name) {
                found = node;
            }
        });
        return found;
    }

    static int count(Oiter it) {
        int n = 0;
        for (; !Oiter_is_end(it); it = Oiter_next(it)) {
            ++n;
        }
        return n;
    }

    // The cone of influence of the names over the compiled flat model.
    std::set<std::string> cone(const std::vector<std::string>& names) {
        Set_t set = Set_MakeEmpty();
        for (const std::string& name : names) {
            set = Set_AddMember(set, (Set_Element_t)qname(name));
        }
        // Works on the flat hierarchy of the loaded model, so load must have succeeded before. The
        // members are turned into strings before the result set is released.
        auto h = (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY);
        Set_t result = ComputeCOI(st, h, set);
        Set_ReleaseSet(set);
        std::set<std::string> names_of;
        for (Set_Iterator_t it = Set_GetFirstIter(result); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            names_of.insert(shown((node_ptr)Set_GetMember(result, it)));
        }
        Set_ReleaseSet(result);
        return names_of;
    }

    // The localised hierarchy flattened into a table of its own: its flat model text.
    std::string flat_text(HrcNode_ptr h) { return localized_flat_text(env, h); }

    // The description of the localised hierarchy flattened into a table of its own.
    std::vector<std::string> describe_localized(HrcNode_ptr h) {
        // The lines are plain strings collected first, so the flat hierarchy, the flattener and
        // the table can then be destroyed, the table last because the flattener was created on it.
        SymbTable_ptr table = SymbTable_create(env);
        HrcFlattener_ptr flattener = HrcFlattener_create(env, h, table, nullptr);
        HrcFlattener_flatten_hierarchy(flattener);
        FlatHierarchy_ptr flat = HrcFlattener_get_flat_hierarchy(flattener);
        std::vector<std::string> lines =
            describe(table, HrcFlattener_get_symbol_layer(flattener), flat);
        FlatHierarchy_destroy(flat);
        HrcFlattener_destroy(flattener);
        SymbTable_destroy(table);
        return lines;
    }

    // Hierarchies this fixture owns. One obtained without going through localize has to be added
    // by hand.
    std::vector<HrcNode_ptr> made;
};

typedef std::set<std::string> Names;

TEST_F(LocalizeTest, DeclaresTheConeOfInfluenceOfTheNames) {
    ASSERT_TRUE(load(counters));
    const std::vector<std::vector<std::string>> cases = {
        {"b.c"}, {"a.c"}, {"idle"}, {"go", "z"}, {"b.full"}, {"a.full", "idle"}};
    for (const auto& names : cases) {
        HrcNode_ptr h = localize(names, true);
        ASSERT_NE(nullptr, h);
        Names have = declared(h);
        for (const std::string& v : cone(names)) {
            // The cone can also contain symbols that are not variables; these are passed over,
            // since declared lists variables here.
            if (!SymbTable_is_symbol_var(st, qname(v))) {
                continue;
            }
            // This checks inclusion in one direction: the localised hierarchy may declare more
            // than the cone. The exact set is checked for b.c further down.
            EXPECT_EQ(1u, have.count(v)) << v << " of " << shown(qname(*names.begin()));
        }
        // The localised model flattens on its own.
        EXPECT_NE(std::string::npos, flat_text(h).find("MODULE main"));
    }
    HrcNode_ptr h = localize({"b.c"}, true);
    // b.c reads a.full, which reads a.c, whose next value reads go. Nothing on that path touches
    // idle or z, so they must be absent.
    EXPECT_EQ((Names{"a.c", "b.c", "go"}), declared(h));
    // The variables of the cone keep their assignments, flattened as in the original, and the
    // invariant over the name is kept: the localised machine agrees with the original on them.
    std::vector<std::string> original = describe_compiled();
    std::vector<std::string> localized = describe_localized(h);
    const Names localized_lines(localized.begin(), localized.end());
    int compared = 0;
    for (const std::string& line : original) {
        // The space after the variable name ends the match at the whole name. Matching is at the
        // start of the line, so the "PROPERTY INVAR" line is not also taken by the plain "INVAR"
        // entry.
        for (const char* kept : {"ASSIGN init b.c ", "ASSIGN next b.c ", "ASSIGN init a.c ",
                                 "ASSIGN next a.c ", "PROPERTY INVAR b.c <= 3",
                                 "INVAR b.c <= 3"}) {
            if (line.rfind(kept, 0) == 0) {
                ++compared;
                EXPECT_EQ(1u, localized_lines.count(line)) << line;
            }
        }
        // This covers both the assignment of idle and the INVAR it shares with z.
        if (line.find("idle") != std::string::npos) {
            EXPECT_EQ(0u, localized_lines.count(line)) << line;
        }
    }
    // Four assignment lines, one property and one constraint. Without this count the loop would
    // pass even if no line of the original matched a prefix.
    EXPECT_EQ(6, compared);
    EXPECT_EQ((Names{"a.full", "b.full"}), declared(h, true));
}

TEST_F(LocalizeTest, EmptyNamesGiveNothing) {
    ASSERT_TRUE(load(counters));
    // An empty set yields null rather than a hierarchy with a bare root, so callers have to test
    // the result.
    EXPECT_EQ(nullptr, localize({}, true));
    EXPECT_EQ(nullptr, localize({}, false));
}

TEST_F(LocalizeTest, InstanceNameLocalisesTheWholeInstance) {
    ASSERT_TRUE(load(counters));
    for (bool follow : {true, false}) {
        // The name is that of an instance, not of a variable. It stands for the symbols inside it,
        // here a.c and a.full, while b.c stays out.
        HrcNode_ptr h = localize({"a"}, follow);
        ASSERT_NE(nullptr, h);
        Names have = declared(h);
        EXPECT_EQ(1u, have.count("a.c"));
        EXPECT_EQ(0u, have.count("b.c"));
        EXPECT_EQ(1u, declared(h, true).count("a.full"));
        HrcNode_ptr a = find_instance(h, "a");
        ASSERT_NE(nullptr, a);
        // The copy keeps both formal parameters, en and lim, even though its module is a new one.
        EXPECT_EQ(2, HrcNode_get_formal_parameters_length(a));
        // b reaches a.full through its parameter: b is copied, its variable is not declared.
        HrcNode_ptr b = find_instance(h, "b");
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(0, HrcNode_get_state_vars_num(b));
    }
}

TEST_F(LocalizeTest, FollowVariablesDecidesWhetherAssignmentsOfReadVariablesAreCopied) {
    ASSERT_TRUE(load(counters));
    for (bool follow : {true, false}) {
        HrcNode_ptr h = localize({"b.c"}, follow);
        ASSERT_NE(nullptr, h);
        // a.c is read through the define a.full: declared either way.
        EXPECT_EQ(1u, declared(h).count("a.c")) << follow;
        // The define is localised in turn whatever the setting.
        EXPECT_EQ(1u, declared(h, true).count("a.full")) << follow;
        HrcNode_ptr a = find_instance(h, "a");
        ASSERT_NE(nullptr, a);
        // When variables are followed, a.c is localised in turn and brings its init and next
        // along. Otherwise it is declared without assignments and so may take any value in 0..3.
        EXPECT_EQ(follow ? 1 : 0, count(HrcNode_get_next_assign_exprs_iter(a))) << follow;
        EXPECT_EQ(follow ? 1 : 0, count(HrcNode_get_init_assign_exprs_iter(a))) << follow;
        HrcNode_ptr b = find_instance(h, "b");
        ASSERT_NE(nullptr, b);
        // b.c is one of the requested names, so its own assignment is copied under either setting.
        EXPECT_EQ(1, count(HrcNode_get_next_assign_exprs_iter(b)));
        // go reaches b.c only through a's parameter.
        EXPECT_EQ(follow, declared(h).count("go") == 1) << follow;
    }
}

TEST_F(LocalizeTest, CopiesGetModuleNamesOfTheirOwnAndAncestors) {
    ASSERT_TRUE(load(counters));
    HrcNode_ptr h = localize({"b.c"}, false);
    ASSERT_NE(nullptr, h);
    // The root keeps its name, and a copy is called after its module and its instance. The two
    // instances of counter need separate modules because their contents differ: without following,
    // counter_b has assignments and counter_a has none.
    const std::map<std::string, std::string> expected = {
        {"", "main"}, {"a", "counter_a"}, {"b", "counter_b"}};
    EXPECT_EQ(expected, modules(h));
    // An instance none of whose symbols is needed has no copy.
    HrcNode_ptr only_root = localize({"idle"}, true);
    ASSERT_NE(nullptr, only_root);
    EXPECT_EQ((std::map<std::string, std::string>{{"", "main"}}), modules(only_root));
    // The INVAR over idle and z brings z along.
    EXPECT_EQ((Names{"idle", "z"}), declared(only_root));
}

TEST_F(LocalizeTest, ConstraintsKeepTheirOrder) {
    ASSERT_TRUE(load(counters));
    // The two names between them touch both INVARs of main. The first also reads idle, which was
    // not asked for, yet it is still copied.
    HrcNode_ptr h = localize({"z", "b.c"}, false);
    ASSERT_NE(nullptr, h);
    std::vector<node_ptr> original, copied;
    for (Oiter it = HrcNode_get_invar_exprs_iter(root()); !Oiter_is_end(it); it = Oiter_next(it)) {
        original.push_back((node_ptr)Oiter_element(it));
    }
    for (Oiter it = HrcNode_get_invar_exprs_iter(h); !Oiter_is_end(it); it = Oiter_next(it)) {
        copied.push_back((node_ptr)Oiter_element(it));
    }
    // The vectors hold node pointers, so equality means the same expression nodes in the same
    // order, not just constraints that look alike.
    EXPECT_EQ(original, copied);
    // Only the constraint on z goes with z alone.
    HrcNode_ptr zh = localize({"z"}, false);
    ASSERT_NE(nullptr, zh);
    // The constraint b.c <= 3 does not mention z and is left behind.
    EXPECT_EQ(1, count(HrcNode_get_invar_exprs_iter(zh)));
    EXPECT_EQ(1, count(HrcNode_get_invar_properties_iter(h)));
}

TEST_F(LocalizeTest, ArrayElementLocalisesTheWholeArray) {
    ASSERT_TRUE(load(R"(
MODULE main
VAR arr : array 0..2 of boolean;
    other : boolean;
ASSIGN next(arr[1]) := !arr[2];
)"));
    for (bool follow : {true, false}) {
        HrcNode_ptr h = localize({"arr[1]"}, follow);
        ASSERT_NE(nullptr, h);
        // The array is declared as one variable, so asking for arr[1] brings arr under its own
        // name, including the element arr[2] that the assignment reads. The unrelated variable
        // stays out.
        EXPECT_EQ((Names{"arr"}), declared(h)) << follow;
    }
}

TEST_F(LocalizeTest, SymbolNoModuleDeclaresDoesNotHangTheLoop) {
    ASSERT_TRUE(load(counters));
    // The two symbols live in the symbol table, but no node of the module hierarchy declares them.
    // The localiser must therefore finish although it can find no home for ghost.
    SymbLayer_ptr extra = SymbTable_create_layer(st, "extra", SYMB_LAYER_POS_BOTTOM);
    SymbLayer_declare_state_var(extra, qname("ghost"), boolean());
    SymbLayer_declare_define(extra, qname("ghostdef"), nullptr, parse("ghost & go"));
    for (bool follow : {true, false}) {
        HrcNode_ptr h = localize({"ghostdef"}, follow);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(0u, declared(h).count("ghost"));
        // A variable the define reads is declared under either setting.
        EXPECT_EQ(1u, declared(h).count("go"));
    }
    SymbTable_remove_layer(st, extra);
}

TEST_F(LocalizeTest, ContextSymbolIsAnInternalError) {
    ASSERT_TRUE(load(counters));
    // The name is built directly as a CONTEXT node instead of through qname. The localiser is
    // called without the localize helper so that the set can still be released after the error has
    // been caught.
    Set_t set = Set_MakeSingleton((Set_Element_t)find(CONTEXT, qname("a"), atom("c")));
    std::string error =
        error_of([&] { hrc_localize_localize_hierarchy(root(), set, true); });
    Set_ReleaseSet(set);
    EXPECT_NE(std::string::npos, error.find("hrc_localize_get_first_subcontext")) << error;
}

TEST_F(LocalizeTest, VariablesFileNamesTheSymbols) {
    ASSERT_TRUE(load(counters));
    test_support::CapturedFile file;
    std::fputs("a.c\nidle\n", file.get());
    // Writing leaves the position at the end of the file; without the rewind the reader would find
    // no names.
    std::rewind(file.get());
    HrcNode_ptr h = Hrc_localize_hierarchy_with_vars_file(env, root(), file.get(), true);
    ASSERT_NE(nullptr, h);
    made.push_back(h);
    // a.c brings go through its next assignment, and idle brings z through the INVAR.
    EXPECT_EQ((Names{"a.c", "go", "idle", "z"}), declared(h));
}

TEST_F(LocalizeTest, TestCommandPrintsItsSteps) {
    ASSERT_TRUE(load(R"(
MODULE m(p)
VAR x : boolean;
ASSIGN next(x) := p;
MODULE main
VAR u : boolean; i : m(u);
)"));
    // Drops whatever loading printed, because the next check compares the whole text.
    take_errors();
    // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/hrc_localize_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string out = std::string(dir) + "/flat.smv";
    Hrc_Localize_test_hrc_localization(env, false, out.c_str());
    EXPECT_EQ("Step 1 (FH creation): OK\nStep 2 (SEXPFSM creation): OK\n"
              "Step 3 (ST population): OK\nStep 4 (FH dumping): OK\n",
              take_errors());
    EXPECT_NE(std::string::npos, read_file(out).find("MODULE main"));

    // A link is not followed: nothing is written and the path is reported.
    const std::string target = std::string(dir) + "/target";
    const std::string link = std::string(dir) + "/link";
    // The link points at a file that does not exist. If the command followed it, the target would
    // be created, which the access check below would notice.
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
    Hrc_Localize_test_hrc_localization(env, false, link.c_str());
    std::string errors_text = take_errors();
    EXPECT_NE(std::string::npos, errors_text.find(link)) << errors_text;
    EXPECT_EQ(std::string::npos, errors_text.find("Step 4 (FH dumping): OK")) << errors_text;
    EXPECT_NE(0, access(target.c_str(), F_OK));
    unlink(link.c_str());
    unlink(out.c_str());
    rmdir(dir);

    // With two variables, u and i.x, there are four subsets. The three that are not empty get a
    // line, followed by the closing OK. No output path is needed in this mode.
    Hrc_Localize_test_hrc_localization(env, true, nullptr);
    EXPECT_EQ("Localization on powerset:\n"
              "Testing localizer on subset {u}: OK\n"
              "Testing localizer on subset {i.x}: OK\n"
              "Testing localizer on subset {i.x, u}: OK\n"
              "OK\n",
              take_errors());
}

} // namespace
