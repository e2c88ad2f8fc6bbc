// The flat and Boolean model writers: a written model read back and flattened gives the model it
// was written from, and keeps the verdicts of all its properties, verified through the property
// database (PSL properties are written as comments, so they are gone from the model read back);
// the restricted writer declares only the cone, the obfuscated one no original name; a stream
// that fails makes the write fail.

#include "core/compile/compile_coi.h"
#include "core/compile/compile_dag.h"
#include "core/compile/compile_write.h"
#include "core/mc/mc.h"
#include "core/node/anonymizers/NodeAnonymizerBase.h"
#include "core/utils/array.h"
#include "core/prop/PropDb.h"
#include "quarl/mm.h"
#include "tests/core/prop/prop_env.h"

#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// Models that flatten and encode; every property has a name, so that verdicts can be matched
// after a round trip.
const char* const kModels[] = {
    // Module instances, parameters, DEFINE chains, enumerations, every kind of constraint.
    "MODULE counter(start)\n"
    "VAR c : 0..3;\n"
    "DEFINE at_max := c = 3;\n"
    "ASSIGN init(c) := start; next(c) := case at_max : 0; TRUE : c + 1; esac;\n"
    "MODULE main\n"
    "IVAR go : boolean;\n"
    "VAR m : counter(1); mode : {idle, busy}; flag : boolean;\n"
    "FROZENVAR limit : 1..3;\n"
    "DEFINE busy_now := mode = busy; alias := busy_now; chain := alias;\n"
    "ASSIGN init(mode) := idle;\n"
    "  next(mode) := case go : busy; TRUE : idle; esac;\n"
    "INIT !flag\n"
    "INVAR limit >= 1\n"
    "TRANS next(flag) = (chain | flag)\n"
    "JUSTICE m.at_max\n"
    "COMPASSION (go, busy_now)\n"
    "CTLSPEC NAME reach := EF m.at_max\n"
    "CTLSPEC NAME never := AG (flag -> m.c = 0)\n"
    "LTLSPEC NAME often := G F busy_now\n"
    "INVARSPEC NAME bound := m.c <= limit | m.c > 0\n"
    "COMPUTE NAME distance := MIN [ m.c = 0, m.at_max ]\n",
    // Arrays of variables and of definitions, words.
    "MODULE main\n"
    "VAR a : array 0..2 of boolean; w : unsigned word[3]; s : 0..2;\n"
    "DEFINE table := [1, 2, 3]; nested := [[TRUE, FALSE], [a[0], a[1]]];\n"
    "ASSIGN init(w) := 0ud3_1; next(w) := w + 0ud3_1;\n"
    "  next(s) := case s < 2 : s + 1; TRUE : 0; esac;\n"
    "INIT a[0] & !a[1]\n"
    "TRANS next(a[2]) = (a[0] xor a[1])\n"
    "CTLSPEC NAME wraps := AG EF w = 0ud3_0\n"
    "INVARSPEC NAME lookup := table[s] >= 1\n"
    "CTLSPEC NAME inner := AG (nested[1][0] = a[0])\n",
    // Repeated subexpressions that the daggifier names, and fairness without COMPASSION.
    "MODULE main\n"
    "VAR x : 0..7; y : 0..7; b : boolean;\n"
    "ASSIGN next(x) := (x + y) mod 8; next(y) := (x + 1) mod 8;\n"
    "INVAR (x + y) mod 8 != 9 & (x + y) mod 8 != 10\n"
    "TRANS next(b) = ((x + y) mod 8 > 3)\n"
    "FAIRNESS b\n"
    "CTLSPEC NAME sums := AG ((x + y) mod 8 < 8)\n"
    "INVARSPEC NAME small := (x + y) mod 8 >= 0\n",
    // Properties of every kind, PSL of both subsets, each kind with both verdicts.
    "MODULE main\n"
    "VAR p : 0..3; q : boolean;\n"
    "ASSIGN init(p) := 0; next(p) := (p + 1) mod 4; next(q) := p = 3;\n"
    "CTLSPEC NAME cycle := AG AF p = 0\n"
    "CTLSPEC NAME stuck := EG p = 0\n"
    "LTLSPEC NAME follows := G (p = 3 -> X q)\n"
    "LTLSPEC NAME always_q := G q\n"
    "PSLSPEC NAME step := always (p = 0 -> next! (p = 1));\n"
    "PSLSPEC NAME skip := always (p = 0 -> next! (p = 2));\n"
    "PSLSPEC NAME back := AG (q -> EF p = 2);\n"
    "INVARSPEC NAME bounded := p < 4\n"
    "INVARSPEC NAME low := p < 3\n"
    "COMPUTE NAME steps := MIN [ p = 0, p = 3 ]\n",
};

// Fixture for tests that write a model and then examine the text or load it again. What is known
// of a model is held as strings (a Snapshot of its parts, maps of verdicts), so values taken
// before a reload can be compared by content with those taken after it. Take them before reload(),
// because the helpers read whichever model is loaded at the time of the call.
class WriteTest : public PropEnv {
public:
    // The parts of the loaded flat model as sorted texts, DEFINEs expanded; the DEFINEs that a
    // dump introduced are left out.
    typedef std::map<std::string, std::vector<std::string>> Snapshot;

    // Expanding makes a name and its body compare equal. In the first model chain stands for
    // alias, alias for busy_now and busy_now for mode = busy, so the text is the same however many
    // names the writer put in between.
    std::string shown(node_ptr expr) { return text(expanded_expr(expr)); }

    // Sections come into being on their first push_back, so a kind of part the model lacks has no
    // key at all. Two snapshots are equal only if the same sections exist with the same texts.
    Snapshot snapshot() {
        Snapshot s;
        Set_t vars = FlatHierarchy_get_vars(hierarchy);
        for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            node_ptr var = Set_GetMember(vars, it);
            // The type is part of the text, so a variable that comes back with another range or
            // another order of enumeration values counts as a difference.
            s["var"].push_back(text(var) + " : " + type_text(SymbTable_get_var_type(st, var)));
            // A variable can be assigned under three keys: itself, its initial value and its next
            // value. A missing assignment is looked up as null and skipped. The variable m.c of
            // the first model has an init and a next entry and none for the plain variable.
            for (node_ptr key : {var, find(SMALLINIT, var), find(NEXT, var)}) {
                node_ptr assigned = FlatHierarchy_lookup_assign(hierarchy, key);
                if (assigned != nullptr) {
                    s["assign"].push_back(text(key) + " := " + shown(assigned));
                }
            }
        }
        SymbTableIter iter;
        for (SymbTable_gen_iter(st, &iter, STT_DEFINE | STT_CONSTANT);
             !SymbTable_iter_is_end(st, &iter); SymbTable_iter_next(st, &iter)) {
            node_ptr symbol = SymbTable_iter_get_symbol(st, &iter);
            std::string name = text(symbol);
            // One iteration delivers both DEFINEs and constants, so they are told apart here and
            // go to different sections.
            if (SymbTable_is_symbol_constant(st, symbol)) {
                // Only constants that are identifiers, plain or dotted, are recorded; constants
                // with another node type are passed over.
                if (node_get_type(symbol) == ATOM || node_get_type(symbol) == DOT) {
                    s["constant"].push_back(name);
                }
            } else if (name.compare(0, 6, "__expr") != 0) {
                // A DEFINE whose name starts with __expr is skipped under its own name, but its
                // body still counts: it appears expanded inside each DEFINE, assignment or
                // property that refers to it.
                s["define"].push_back(name + " := " + shown(symbol));
            }
        }
        const std::pair<const char*, node_ptr> members[] = {
            {"init", FlatHierarchy_get_init(hierarchy)},
            {"invar", FlatHierarchy_get_invar(hierarchy)},
            {"trans", FlatHierarchy_get_trans(hierarchy)}};
        // Each constraint is cut into its conjuncts, so the nesting and order of the ANDs, which a
        // round trip may change, do not matter.
        for (const auto& member : members) {
            std::vector<node_ptr> parts;
            conjuncts(member.second, &parts);
            for (node_ptr part : parts) {
                // A conjunct TRUE restricts nothing and may be absent from the written text, as
                // INIT TRUE is in FlatLayout, so it must not count as a part.
                if (node_get_type(part) != TRUE) {
                    // Unlike the other sections, conjuncts are printed without expansion. A DEFINE
                    // name the writer introduced and the reader failed to resolve would therefore
                    // show up here.
                    s[member.first].push_back(text(part));
                }
            }
        }
        for (node_ptr l = FlatHierarchy_get_justice(hierarchy); l != nullptr; l = cdr(l)) {
            s["justice"].push_back(shown(car(l)));
        }
        for (node_ptr l = FlatHierarchy_get_compassion(hierarchy); l != nullptr; l = cdr(l)) {
            // An entry of the compassion list is a pair, with the first condition in car and the
            // second in cdr; both are expanded separately so that the order of the two is kept.
            s["compassion"].push_back(shown(car(car(l))) + ", " + shown(cdr(car(l))));
        }
        for (const auto& list : property_lists()) {
            for (node_ptr l = list.second; l != nullptr; l = cdr(l)) {
                node_ptr property = car(l);
                // A property node has its expression in car and its optional name in cdr. A
                // property without a name is recorded with an empty one, for example ": AG ..."
                // instead of "reach: EF ...".
                s[list.first].push_back((cdr(property) != nullptr ? text(cdr(property)) : "") +
                                        ": " + shown(car(property)));
            }
        }
        for (auto& part : s) {
            // Sorting removes the order in which sets, symbol table and lists were walked.
            // Duplicates stay, so a part written twice still makes the snapshots differ.
            std::sort(part.second.begin(), part.second.end());
        }
        return s;
    }

    // The kinds of property that survive a round trip. PSL is left out on purpose: those
    // properties are comments in the written model, and listing them would make the snapshots
    // differ. The first members serve as section names in the snapshot.
    std::vector<std::pair<const char*, node_ptr>> property_lists() {
        return {{"CTLSPEC", FlatHierarchy_get_spec(hierarchy)},
                {"COMPUTE", FlatHierarchy_get_compute(hierarchy)},
                {"LTLSPEC", FlatHierarchy_get_ltlspec(hierarchy)},
                {"INVARSPEC", FlatHierarchy_get_invarspec(hierarchy)}};
    }

    // The verdicts of the CTL, invariant and COMPUTE properties by name, from the BDD checks.
    std::map<std::string, std::string> verdicts() {
        // The machine is built from the model loaded now. The results are keyed by property name
        // alone, without the kind, so names must differ across CTL, invariant and COMPUTE
        // properties of a model or one verdict would overwrite another.
        BddFsm_ptr fsm = bdd_fsm(scalar_fsm());
        // A CTL property is judged on the initial states that are also fair: it is true when each
        // of them satisfies it. If no initial state is fair, this set is empty and the property
        // counts as true.
        bdd_ptr start =
            keep(bdd_and(dd, keep(BddFsm_get_init(fsm)), keep(BddFsm_get_fair_states(fsm))));
        bdd_ptr reachable = keep(BddFsm_get_reachable_states(fsm));
        std::map<std::string, std::string> result;
        for (node_ptr l = FlatHierarchy_get_spec(hierarchy); l != nullptr; l = cdr(l)) {
            bdd_ptr sat = keep(eval_ctl_spec(fsm, bdd_enc, car(car(l)), nullptr));
            result[text(cdr(car(l)))] = bdd_entailed(dd, start, sat) ? "true" : "false";
        }
        for (node_ptr l = FlatHierarchy_get_invarspec(hierarchy); l != nullptr; l = cdr(l)) {
            // An invariant is evaluated as a state formula like a CTL one, but must hold in every
            // reachable state. In the last model p starts at 0 and counts to 3, so p < 3 is false
            // here, although it holds in the initial state.
            bdd_ptr sat = keep(eval_ctl_spec(fsm, bdd_enc, car(car(l)), nullptr));
            result[text(cdr(car(l)))] = bdd_entailed(dd, reachable, sat) ? "true" : "false";
        }
        for (node_ptr l = FlatHierarchy_get_compute(hierarchy); l != nullptr; l = cdr(l)) {
            // A COMPUTE property has a number instead of a truth value. In the last model the
            // shortest way from p = 0 to p = 3 takes three steps, so steps is recorded as "3".
            result[text(cdr(car(l)))] =
                std::to_string(eval_compute(fsm, bdd_enc, car(car(l)), nullptr));
        }
        return result;
    }

    // The verdict of every property of the database by kind and name, after verifying the whole
    // database.
    std::map<std::string, std::string> db_verdicts() {
        // A failed verification is reported with the text of the error stream, but the collection
        // below goes on, so the verdicts reached by then can still be seen in the comparison.
        EXPECT_EQ("no error", error_of([&] { PropDb_verify_all(db()); })) << take_errors();
        std::map<std::string, std::string> result;
        for (int k = 0; k < PropDb_get_size(db()); ++k) {
            Prop_ptr prop = PropDb_get_prop_at_index(db(), k);
            // The name is allocated for the caller and has to be released with MMfree, as does the
            // number below. Copying both into strings first lets the result outlive them.
            char* name = Prop_get_name_as_string(prop);
            std::string verdict = Prop_get_status_as_string(prop);
            // For a COMPUTE property the status says only that a number was found, so the number
            // is added; otherwise two different distances would compare equal.
            if (Prop_get_type(prop) == Prop_Compute) {
                char* number = Prop_get_number_as_string(prop);
                verdict += std::string(" ") + number;
                MMfree(number);
            }
            // The kind goes in front of the name, which keeps properties of different kinds apart
            // and gives expect_kept the prefix by which it recognises PSL.
            result[std::string(Prop_get_type_as_string(prop)) + " " + name] = verdict;
            MMfree(name);
        }
        return result;
    }
    // The model read back has every verdict of the original but those of PSL properties, which
    // were written as comments.
    static void expect_kept(const std::map<std::string, std::string>& before,
                            const std::map<std::string, std::string>& after) {
        std::map<std::string, std::string> expected;
        for (const auto& entry : before) {
            // Checked for the original's entries, PSL included: if verification had left
            // properties unchecked both times, the two maps would agree without proving anything.
            EXPECT_NE(entry.second.compare(0, 9, "Unchecked"), 0) << entry.first;
            // The prefix is the kind that db_verdicts puts in front of the name. Dropping these
            // entries from the expected side means that a PSL property found in the model read
            // back is an error, too.
            if (entry.first.compare(0, 4, "PSL ") != 0) {
                expected.insert(entry);
            }
        }
        EXPECT_EQ(expected, after);
    }

    array_t* model_layers() { return SymbTable_get_class_layer_names(st, "Model Class"); }

    // What the writer puts in a file.
    static std::string written(const std::function<void(FILE*)>& writer) {
        // The writers need a FILE*, so the text passes through a temporary file without a name,
        // which disappears when it is closed. The returned string is a copy and does not depend on
        // it.
        FILE* file = std::tmpfile();
        writer(file);
        std::string result = take_text(file);
        std::fclose(file);
        return result;
    }

    std::string flat_model(bool force_flattening = true) {
        // Writes the hierarchy loaded at the time of the call, under the options set then, so the
        // daggifier must be switched on or off beforehand.
        return written([&](FILE* out) {
            Compile_WriteFlattenModel(env, out, st, model_layers(), "MODULE main", hierarchy,
                                      force_flattening);
        });
    }

    // The conjunction without its assignments (EQDEF conjuncts).
    node_ptr without_assignments(node_ptr expr) {
        // Null stands for a conjunction without members, both as input and as result.
        if (expr == nullptr) {
            return nullptr;
        }
        if (node_get_type(expr) == AND) {
            node_ptr left = without_assignments(car(expr));
            node_ptr right = without_assignments(cdr(expr));
            // An AND is rebuilt only if both sides keep something; if one side was nothing but
            // assignments, the other is returned alone. For (x EQDEF 1) AND p this gives p, and
            // for two assignments it gives null, not an AND with an empty side.
            return left == nullptr ? right : right == nullptr ? left : find(AND, left, right);
        }
        return node_get_type(expr) == EQDEF ? nullptr : expr;
    }

    // Forgets the loaded model and loads the text with the machines the property database
    // verifies on.
    void reload(const std::string& model) { ASSERT_NO_FATAL_FAILURE(load_library_model(model)); }
};

// Each model, written with and without the daggifier, reads back as the same flat model with the
// same verdicts.
TEST_F(WriteTest, WrittenModelsReadBackAsTheSameModel) {
    for (const char* model : kModels) {
        for (bool daggifier : {false, true}) {
            SCOPED_TRACE(std::string(model) + (daggifier ? "with the daggifier" : ""));
            reload(model);
            daggifier ? opt_enable_daggifier(opts) : opt_disable_daggifier(opts);
            // Everything about the original is collected before the second reload, because
            // snapshot(), verdicts() and db_verdicts() see only the loaded model.
            Snapshot before = snapshot();
            std::map<std::string, std::string> verdicts_before = verdicts();
            std::map<std::string, std::string> db_before = db_verdicts();
            std::string text = flat_model();
            bool introduced =
                text.find("-- Symbols introduced by the dumper:") != std::string::npos;
            // Without the daggifier the heading for introduced symbols must be missing.
            EXPECT_TRUE(daggifier || !introduced) << text;
            // With the daggifier the heading is required of the third model alone, the one written
            // to contain repeated subexpressions; the others may or may not give rise to new
            // DEFINEs. The pointers can be compared because model is taken from this very array.
            EXPECT_TRUE(!daggifier || introduced || model != kModels[2]) << text;
            reload(text);
            EXPECT_EQ(before, snapshot()) << text;
            EXPECT_EQ(verdicts_before, verdicts()) << text;
            // The database comparison goes through expect_kept because the last model has PSL
            // properties, whose verdicts exist only before the round trip.
            expect_kept(db_before, db_verdicts());
        }
    }
}

// The fixed layout of a written model, on a small model: sections, keywords, blank lines.
TEST_F(WriteTest, FlatLayout) {
    load("MODULE main\n"
         "IVAR i : boolean;\n"
         "VAR v : {on, off}; a : array 0..1 of boolean;\n"
         "FROZENVAR f : boolean;\n"
         "DEFINE d := v = on; e := [1, 2];\n"
         "ASSIGN init(v) := off; next(v) := case i : on; TRUE : v; esac;\n"
         "INIT TRUE\n"
         "TRANS next(f) = f\n"
         "FAIRNESS d\n"
         "CTLSPEC AG d\n");
    opt_disable_daggifier(opts);
    // The comparison is exact, down to trailing spaces and empty lines. Some points are easy to
    // miss: INIT TRUE leaves no section, the heading for functions appears even though there are
    // none, and FAIRNESS d comes out as v = on while the CTL property still says d.
    EXPECT_EQ(flat_model(), "-- Flattened FSM model generated from stdin\n"
                            "-- Dumped layers are: model \n"
                            "\n"
                            "MODULE main\n"
                            "-- Input variables from layer 'model'\n"
                            "IVAR\n"
                            "i : boolean;\n"
                            "\n"
                            "-- State variables from layer 'model'\n"
                            "VAR\n"
                            "v : {on, off};\n"
                            "a : array 0..1 of boolean;\n"
                            "\n"
                            "-- Frozen variables from layer 'model'\n"
                            "FROZENVAR\n"
                            "f : boolean;\n"
                            "\n"
                            "-- Functions from layer 'model'\n"
                            "-- Defines from layer 'model'\n"
                            "DEFINE\n"
                            "d := v = on;\n"
                            "e := [ 1, 2 ];\n"
                            "\n"
                            "CONSTANTS\n"
                            " on, off ;\n"
                            "\n"
                            "-- Assignments from layer 'model'\n"
                            "ASSIGN\n"
                            "init(v) := off;\n"
                            "next(v) := case\n"
                            "i : on;\n"
                            "TRUE : v;\n"
                            "esac;\n"
                            "\n"
                            "\n"
                            "\n"
                            "TRANS\n"
                            " next(f) = f\n"
                            "\n"
                            "\n"
                            "FAIRNESS\n"
                            " v = on\n"
                            "\n"
                            "\n"
                            "CTLSPEC\n"
                            " AG d;\n"
                            "\n"
                            "\n");
}

// With COMPASSION the fairness constraints are JUSTICE; backward compatibility drops CONSTANTS;
// a layer the table does not know gives only its comment lines.
TEST_F(WriteTest, FairnessKeywordsConstantsAndUnknownLayers) {
    load("MODULE main\n"
         "VAR v : {on, off};\n"
         "JUSTICE v = on\n"
         "COMPASSION (v = on, v = off)\n");
    std::string text = flat_model();
    EXPECT_NE(text.find("JUSTICE\n v = on\n\n\nCOMPASSION\n (v = on, v = off)\n\n\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("FAIRNESS"), std::string::npos);
    EXPECT_NE(text.find("CONSTANTS\n on, off ;\n"), std::string::npos);
    // The option is read during writing, so the same loaded model can be written again without
    // CONSTANTS. It is taken back right after, so that it does not affect the write further down.
    set_backward_comp(opts);
    EXPECT_EQ(flat_model().find("CONSTANTS"), std::string::npos);
    unset_backward_comp(opts);

    array_t* names = array_alloc(const char*, 0);
    array_insert_last(const char*, names, "nowhere");
    // The FSM writer gets the layer names as a list, so a name that is not in the symbol table can
    // be passed directly. The headings are printed per requested name, the declarations per symbol
    // found.
    text = written([&](FILE* out) {
        Compile_WriteFlattenFsm(env, out, st, names, "MODULE main", hierarchy, true);
    });
    array_free(names);
    EXPECT_NE(text.find("-- State variables from layer 'nowhere'\n"
                        "-- Frozen variables from layer 'nowhere'\n"),
              std::string::npos)
        << text;
    // This one search covers IVAR and FROZENVAR as well, since both keywords end in the same
    // letters; the comment lines do not match because they are in lower case.
    EXPECT_EQ(text.find("VAR\n"), std::string::npos) << text;
}

// The daggifier: a subexpression written three times becomes one DEFINE, the hit counter starts
// at zero for every write, and the statistics go to the error stream.
TEST_F(WriteTest, IntroducedDefinesAndStatistics) {
    load(kModels[2]);
    opt_enable_daggifier(opts);
    set_daggifier_statistics(opts);
    // A value left over from an earlier write is imitated here. If the writer did not start from
    // zero, the first count would be 41 + n and the second 41 + 2n, and the comparison of the two
    // writes below would fail.
    dag_hits = 41;
    std::string first = flat_model();
    // The number in the introduced name is left open, since it depends on what was named before;
    // the body, the space before the semicolon and the empty line are fixed.
    std::regex definition("DEFINE (__expr[0-9]+) := \\(x \\+ y\\) mod 8 ;\n\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(first, match, definition)) << first;
    int hits = dag_hits;
    // How often the expression is met depends on the way the writer walks the model, so only a
    // lower bound is set. The figure in the statistics is then compared with the counter itself.
    EXPECT_GE(hits, 2);
    std::string errors = take_errors();
    EXPECT_NE(errors.find("\tNumber of hits: " + std::to_string(hits) + "\n"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find(std::string(80, '*') + "\n DAG Statistics:\n"), std::string::npos);
    // Only the counter matters for this second write; its text is dropped.
    flat_model();
    EXPECT_EQ(hits, dag_hits);
    // Discards the statistics of the second write, so that the check for an empty error stream at
    // the end concerns the plain write alone.
    take_errors();
    unset_daggifier_statistics(opts);
    opt_disable_daggifier(opts);
    std::string plain = flat_model();
    EXPECT_EQ(plain.find("__expr"), std::string::npos);
    EXPECT_EQ(plain.find("-- Symbols introduced by the dumper:"), std::string::npos);
    EXPECT_EQ(take_errors(), "");
}

// The specs-only and FSM-only writers split the whole model at section 10.
TEST_F(WriteTest, FsmAndSpecsWritersSplitTheModel) {
    load(kModels[0]);
    opt_disable_daggifier(opts);
    std::string fsm = written([&](FILE* out) {
        Compile_WriteFlattenFsm(env, out, st, model_layers(), "MODULE main", hierarchy, true);
    });
    std::string specs =
        written([&](FILE* out) { Compile_WriteFlattenSpecs(env, out, st, hierarchy, true); });
    // Equality with the joined text shows that neither part repeats or loses anything, and that
    // the specification writer adds no header of its own. The daggifier is off, so no introduced
    // DEFINEs take part.
    EXPECT_EQ(flat_model(), fsm + specs);
    EXPECT_EQ(specs.compare(0, 8, "CTLSPEC\n"), 0) << specs;
}

// The model of a cone, built as the cone commands build it (the cone's scalar FSM, its
// constraints without assignments, the assignments of the cone's variables), declares the cone's
// variables and the DEFINEs over them only, and reads back.
TEST_F(WriteTest, RestrictedModelDeclaresTheCone) {
    opt_disable_daggifier(opts);
    load("MODULE main\n"
         "VAR x : 0..3; y : 0..3; z : boolean;\n"
         "DEFINE dx := (x + 1) mod 4; dz := !z; both := x = y; fixed := 2;\n"
         "ASSIGN next(x) := dx; next(y) := x; next(z) := dz;\n"
         "INVARSPEC NAME small := x < 4\n");
    // The cone of x is x alone: next(x) is dx, which is (x + 1) mod 4. That y reads x does not
    // matter, because dependencies are followed from a variable to what it reads, not to its
    // readers.
    Set_t seed = Set_MakeSingleton((Set_Element_t)qname("x"));
    Set_t cone = ComputeCOI(st, hierarchy, seed);
    Set_ReleaseSet(seed);
    SexpFsm_ptr fsm = FsmBuilder_create_scalar_sexp_fsm(builder, hierarchy, cone);
    // Destruction is left to the fixture instead of happening here, because the hierarchy h taken
    // from this machine is read until the new one is complete.
    owned.push_back([fsm] { SexpFsm_destroy(fsm); });
    FlatHierarchy_ptr h = SexpFsm_get_hierarchy(fsm);
    // The constraints of the machine contain the assignments as EQDEF conjuncts. They are removed
    // here and entered as assignments below; otherwise they would reach the writer in both forms.
    FlatHierarchy_ptr n = FlatHierarchy_create_from_members(
        st, without_assignments(FlatHierarchy_get_init(h)),
        without_assignments(FlatHierarchy_get_invar(h)),
        without_assignments(FlatHierarchy_get_trans(h)), FlatHierarchy_get_input(h),
        FlatHierarchy_get_justice(h), FlatHierarchy_get_compassion(h));
    std::vector<std::string> expected;
    for (Set_Iterator_t it = Set_GetFirstIter(cone); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        node_ptr var = Set_GetMember(cone, it);
        expected.push_back(text(var));
        FlatHierarchy_add_var(n, var);
        // The same three keys as in snapshot(). For x only the next one is assigned, so a single
        // entry is copied.
        for (node_ptr key : {var, find(SMALLINIT, var), find(NEXT, var)}) {
            node_ptr assigned = FlatHierarchy_lookup_assign(h, key);
            if (assigned != nullptr) {
                FlatHierarchy_insert_assign(n, key, assigned);
            }
        }
    }
    // The members passed at creation include no properties, so the invariants are set separately,
    // from the hierarchy of the whole model.
    FlatHierarchy_set_invarspec(n, FlatHierarchy_get_invarspec(hierarchy));
    Set_ReleaseSet(cone);
    EXPECT_EQ(expected, (std::vector<std::string>{"x"}));
    std::string text = written([&](FILE* out) {
        Compile_WriteRestrictedFlattenModel(env, out, st, model_layers(), "MODULE main", n, true);
    });
    FlatHierarchy_destroy(n);
    // dx reads only x and is kept. fixed reads no variable at all, so nothing in it lies outside
    // the cone and it is kept, too.
    EXPECT_NE(text.find("dx := (x + 1) mod 4;"), std::string::npos) << text;
    EXPECT_NE(text.find("fixed := 2;"), std::string::npos) << text;
    // dz reads z, and both reads y as well as x. A single variable outside the cone is enough to
    // drop a DEFINE, since its text would refer to something undeclared.
    EXPECT_EQ(text.find("dz :="), std::string::npos) << text;
    EXPECT_EQ(text.find("both :="), std::string::npos) << text;
    // Only reading and flattening are needed here, because the check concerns declarations and not
    // verdicts; no machines are built.
    reset();
    ASSERT_TRUE(read_model(text)) << text;
    ASSERT_EQ(0, CompileFlatten_flatten_smv(env, false, false)) << take_errors() << text;
    std::vector<std::string> declared;
    SymbTableIter iter;
    for (SymbTable_gen_iter(st, &iter, STT_VAR); !SymbTable_iter_is_end(st, &iter);
         SymbTable_iter_next(st, &iter)) {
        // The local string text hides the fixture's function of that name, hence this->.
        declared.push_back(this->text(SymbTable_iter_get_symbol(st, &iter)));
    }
    EXPECT_EQ(expected, declared) << text;
}

// The obfuscated model names nothing of the original but its properties, keeps the verdicts,
// ends properties without a semicolon and carries the map when asked.
TEST_F(WriteTest, ObfuscatedModelHidesTheNames) {
    for (const char* model : {kModels[0], kModels[1]}) {
        SCOPED_TRACE(model);
        reload(model);
        std::map<std::string, std::string> verdicts_before = verdicts();
        std::map<std::string, std::string> db_before = db_verdicts();
        std::vector<std::string> names;
        SymbTableIter iter;
        // The names are collected before writing, from the original's symbol table; after the
        // reload it would hold the anonymous ones. Enumeration constants and arrays are included,
        // since they could give the original away just as variables do.
        for (SymbTable_gen_iter(st, &iter,
                                STT_VAR | STT_DEFINE | STT_CONSTANT | STT_VARIABLE_ARRAY |
                                    STT_ARRAY_DEFINE);
             !SymbTable_iter_is_end(st, &iter); SymbTable_iter_next(st, &iter)) {
            node_ptr symbol = SymbTable_iter_get_symbol(st, &iter);
            // The innermost identifier: "m.c" is written as a whole, "c" alone may not appear.
            while (node_get_type(symbol) == ARRAY) {
                symbol = car(symbol);
            }
            // Of a dotted name only the last part is taken, so m.c gives c. Symbols that are not
            // identifiers, such as numbers, are skipped, because they may well appear in the
            // written model.
            if (node_get_type(symbol) == DOT || node_get_type(symbol) == ATOM) {
                names.push_back(text(node_get_type(symbol) == DOT ? cdr(symbol) : symbol));
            }
        }
        // Both writes share one anonymizer, which must live until the second is done. The two
        // calls differ only in the flag that asks for the map.
        NodeAnonymizerDot_ptr anonymizer = NodeAnonymizerDot_create(env, "x", 1000);
        std::string text = written([&](FILE* out) {
            Compile_WriteObfuscatedFlattenModel(env, out, st, model_layers(), "MODULE main",
                                                hierarchy, false, true,
                                                NODE_ANONYMIZER_BASE(anonymizer));
        });
        std::string with_map = written([&](FILE* out) {
            Compile_WriteObfuscatedFlattenModel(env, out, st, model_layers(), "MODULE main",
                                                hierarchy, true, true,
                                                NODE_ANONYMIZER_BASE(anonymizer));
        });
        NodeAnonymizerBase_destroy(NODE_ANONYMIZER_BASE(anonymizer));
        EXPECT_NE(with_map.find("ORIGINAL ID : ANONYMOUS ID"), std::string::npos);
        EXPECT_EQ(text.find("ORIGINAL ID"), std::string::npos);
        EXPECT_EQ(text.find(";\n\nCTLSPEC"), std::string::npos);
        // The search starts at the module line, because the comments above it are ordinary words
        // and may contain a name of the model by chance.
        std::string body = text.substr(text.find("MODULE main"));
        for (const std::string& name : names) {
            // The word boundaries keep a short name such as a or c from matching inside a longer
            // identifier or keyword.
            std::regex word("\\b" + name + "\\b");
            // Property names are kept; they come after NAME.
            std::string without_names =
                std::regex_replace(body, std::regex("NAME [A-Za-z_]+ :="), "NAME :=");
            EXPECT_FALSE(std::regex_search(without_names, word)) << name << "\n" << text;
        }
        SCOPED_TRACE(text);
        reload(text);
        // The maps can be compared directly because property names are not replaced; they are the
        // keys under which the verdicts are matched.
        EXPECT_EQ(verdicts_before, verdicts());
        expect_kept(db_before, db_verdicts());
    }
}

// The Boolean model reads back with the verdicts of the scalar model, PSL ones aside.
TEST_F(WriteTest, BooleanModelReadsBack) {
    for (const char* model : {kModels[0], kModels[2], kModels[3]}) {
        for (bool daggifier : {false, true}) {
            SCOPED_TRACE(std::string(model) + (daggifier ? "with the daggifier" : ""));
            reload(model);
            daggifier ? opt_enable_daggifier(opts) : opt_disable_daggifier(opts);
            std::map<std::string, std::string> verdicts_before = verdicts();
            std::map<std::string, std::string> db_before = db_verdicts();
            BoolSexpFsm_ptr fsm = boolean_fsm();
            NodeList_ptr layers = NodeList_create();
            NodeList_append(layers, (node_ptr)SymbTable_get_layer(st, "model"));
            NodeList_append(layers, (node_ptr)SymbTable_get_layer(st, "model_bool"));
            // The number of layers is noted before the write, to show afterwards that the writer
            // leaves none of its own in the symbol table.
            int layers_before = NodeList_get_length(SymbTable_get_layers(st));
            std::string text = written([&](FILE* out) {
                Compile_WriteBoolModel(env, out, bdd_enc, layers, "MODULE main", fsm, false);
            });
            // The list belongs to the test, so the writer must hand it back with the same two
            // layers.
            EXPECT_EQ(2, NodeList_get_length(layers));
            EXPECT_EQ(layers_before, NodeList_get_length(SymbTable_get_layers(st)));
            NodeList_destroy(layers);
            // The first 44 characters end in the middle of "from", and the two spaces before
            // "generated" belong to the expected text.
            EXPECT_EQ(text.compare(0, 44, "-- Flattened Boolean FSM model  generated fr"), 0);
            // There is no snapshot comparison here: variables and expressions are written in their
            // Boolean form, so the texts differ by nature and only the verdicts can be expected to
            // agree.
            reload(text);
            EXPECT_EQ(verdicts_before, verdicts()) << text;
            expect_kept(db_before, db_verdicts());
        }
    }
}

// PSL properties stay comments, every line of a property that prints on several lines too, after
// the warning on the error stream.
TEST_F(WriteTest, PslPropertiesAreComments) {
    load("MODULE main\n"
         "VAR v : 0..2;\n"
         "PSLSPEC NAME p := always (v = 1 -> next! (case v = 1 : v = 2; TRUE : v = 0; esac));\n");
    std::string text = flat_model();
    // The stream is read right after the write, so that it contains this warning alone and the
    // Boolean writer's warning can be looked for separately.
    EXPECT_EQ(take_errors(), "\n********   WARNING   ********\n"
                             "This version does not support the flattening of PSL properties.\n"
                             "However, for user's convenience all the PSL properties will be "
                             "dumped\nas comments in the output file.\n"
                             "******** END WARNING ********\n\n");
    size_t start = text.find("--- Dumping of PSL properties is not supported by this version of "
                             "the system.\n--- However, the PSL properties had been dumped here "
                             "for user's convenience,\n--- as the occurred in the original "
                             "model. \n-- PSLSPEC\n--   NAME p := ");
    // Fatal, because substr with npos as its start would throw.
    ASSERT_NE(start, std::string::npos) << text;
    std::string comment = text.substr(start);
    comment = comment.substr(0, comment.find("\n\n"));
    // Each continuation line needs its own comment marks. The case expression prints on four
    // lines, and without the marks a line such as v = 1 : v = 2; would be read as part of the
    // model.
    EXPECT_EQ(comment.substr(comment.find("-- PSLSPEC")), "-- PSLSPEC\n"
                                                          "--   NAME p := always ((v = 1 -> "
                                                          "next! (case\n"
                                                          "--   v = 1 : v = 2;\n"
                                                          "--   TRUE : v = 0;\n"
                                                          "--   esac)))");
    // The Boolean writer says so too, in its own words; both models around the comments read.
    BoolSexpFsm_ptr fsm = boolean_fsm();
    NodeList_ptr layers = NodeList_create();
    NodeList_append(layers, (node_ptr)SymbTable_get_layer(st, "model"));
    NodeList_append(layers, (node_ptr)SymbTable_get_layer(st, "model_bool"));
    std::string boolean = written([&](FILE* out) {
        Compile_WriteBoolModel(env, out, bdd_enc, layers, "MODULE main", fsm, false);
    });
    NodeList_destroy(layers);
    EXPECT_NE(take_errors().find("This version does not support the booleanization of PSL "
                                 "properties.\nHowever, for user's convenience all the PSL "
                                 "properties will be dumped\nas comments in the output file.\n"),
              std::string::npos);
    EXPECT_NE(boolean.find("-- PSLSPEC\n--   NAME p := "), std::string::npos) << boolean;
    // Loading both texts shows that the commented properties leave a readable model behind;
    // verdicts are not compared here.
    reload(text);
    reload(boolean);
}

// A stream that cannot take the model ends every writer with the library's error, naming the
// file.
TEST_F(WriteTest, FullDeviceFailsEveryWriter) {
    load(kModels[2]);
    // This device can be opened for writing, but refuses the data. As stdio buffers output, the
    // failure may appear only when the buffer is flushed, so a writer cannot rely on its single
    // print calls to notice it.
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    BoolSexpFsm_ptr fsm = boolean_fsm();
    NodeList_ptr layers = NodeList_create();
    NodeList_append(layers, (node_ptr)SymbTable_get_layer(st, "model"));
    NodeAnonymizerDot_ptr anonymizer = NodeAnonymizerDot_create(env, "x", 1000);
    const std::function<void()> writers[] = {
        [&] { Compile_WriteFlattenModel(env, full, st, model_layers(), "M", hierarchy, true); },
        [&] { Compile_WriteFlattenFsm(env, full, st, model_layers(), "M", hierarchy, true); },
        [&] { Compile_WriteFlattenSpecs(env, full, st, hierarchy, true); },
        [&] {
            // The whole hierarchy serves as the restricted one, since only the failure is of
            // interest and no cone has to be computed.
            Compile_WriteRestrictedFlattenModel(env, full, st, model_layers(), "M", hierarchy,
                                                true);
        },
        [&] {
            Compile_WriteObfuscatedFlattenModel(env, full, st, model_layers(), "M", hierarchy, true,
                                                true, NODE_ANONYMIZER_BASE(anonymizer));
        },
        [&] { Compile_WriteBoolModel(env, full, bdd_enc, layers, "M", fsm, true); },
        [&] { Compile_WriteBoolFsm(env, full, st, layers, "M", fsm, true); },
        [&] { Compile_WriteBoolSpecs(env, full, bdd_enc, hierarchy); },
    };
    int layers_before = NodeList_get_length(SymbTable_get_layers(st));
    for (const auto& writer : writers) {
        bool raised = false;
        // Each writer runs under its own entry for errors. It has to be cancelled when the writer
        // returns normally; when an error is raised, control goes to the catch block without the
        // cancellation.
        ErrorMgr_new_long_jmp(errors);
        try {
            writer();
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            raised = true;
        }
        EXPECT_TRUE(raised);
        // Reading the stream also empties it, so each writer must produce the message itself.
        EXPECT_NE(take_errors().find("could not be written to \"/dev/full\""), std::string::npos);
        // The error flag of a stream stays set until it is cleared. Without this, the next writer
        // could fail because of its predecessor's error and not its own.
        clearerr(full);
    }
    // A write that is broken off must also clean up: no additional layer in the table and no
    // change to the caller's list.
    EXPECT_EQ(layers_before, NodeList_get_length(SymbTable_get_layers(st)));
    EXPECT_EQ(1, NodeList_get_length(layers));
    NodeAnonymizerBase_destroy(NODE_ANONYMIZER_BASE(anonymizer));
    NodeList_destroy(layers);
    std::fclose(full);
}

// The nodes are built by hand, so no model is loaded. An array definition keeps its elements as a
// list in car; the inner one is itself an element of the outer, which shows that printing descends
// into nested arrays.
TEST_F(WriteTest, ArrayDefinePrinting) {
    node_ptr inner = NodeMgr_new_node(nodes, ARRAY_DEF, list({num(1), num(2)}), nullptr);
    node_ptr outer = NodeMgr_new_node(nodes, ARRAY_DEF, list({inner, qname("v")}), nullptr);
    EXPECT_EQ(written([&](FILE* out) { Compile_print_array_define(env, out, outer); }),
              "[ [ 1, 2 ], v ]");
}

} // namespace
