/*
 * Tests the quantifier-elimination package, from its helpers up to whole eliminations. The first
 * tests cover problem output, the letter codes for structural options, option reading, and how the
 * type checker, printer and normaliser treat the package's node kinds. The later ones pass small
 * problem texts to Qe_go under different engine settings and compare the answer with a reference
 * computed by BDD quantification from a second parse of the same text. That comparison needs the
 * package's symbol layer, so the layer is removed only once it is done, which lets the next
 * problem in the same test start without the old declarations.
 */
#include "tests/addons/qe/qe_env.h"

#include "addons/src/addons/qe/parser/parser_aprob.h"
#include "core/compile/compile_flatten.h"
#include "core/enc/bool/BoolEnc.h"
#include "tests/support/captured_file.h"

#include "addons/src/addons/qe/structural/qe_structural.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/dd/dd.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using QePkg = QeEnv;

// A file that cannot be opened reads as an empty string, so a missing output file shows up as a
// text mismatch in the caller.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(QePkg, AllSmtProblemsAreWrittenToNumberedFiles) {
    state_var("x", integer());
    state_var("b", boolean());
    // The important variables are the ones that stay free; the output quantifies the others, here
    // only x.
    Set_t important = set_of({"b"});
    node_ptr formula = flat("x > 1 & b");

    // Without the directory option nothing is written.
    qe_output_allsmt(env, important, formula);
    // The index is the number the next file will get, so it must not move when nothing is written.
    EXPECT_EQ((void*)1, BrannocEnv_get_value(env, QE_OUTPUT_IDX));

    char dir[] = "/tmp/qe_output_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    ASSERT_TRUE(OptsHandler_register_generic_option(opts, QE_OUTPUT_DIR, dir, true));
    for (int i = 0; i < 3; ++i) {
        qe_output_allsmt(env, important, formula);
    }
    // Three files were written starting from 1, which leaves 4 as the next number.
    EXPECT_EQ((void*)4, BrannocEnv_get_value(env, QE_OUTPUT_IDX));
    const std::string expected = "VAR x : integer;\nVAR b : boolean;\n\nABSTRACT\n"
                                 "exists x : (x > 1 & b);";
    for (const char* name : {"/qe001.aprob", "/qe002.aprob", "/qe003.aprob"}) {
        std::string path = std::string(dir) + name;
        EXPECT_EQ(expected, read_file(path)) << path;
        unlink(path.c_str());
    }
    // The environment stores pointers, so the number goes in through intptr_t. Starting at 1000
    // shows that the three digits are a minimum width: 1 gives qe001, while 1000 keeps all four
    // digits.
    BrannocEnv_set_value(env, QE_OUTPUT_IDX, (void*)(intptr_t)1000);
    // With both variables important there is nothing left to quantify, and the expected text has
    // an empty name list between "exists" and the colon.
    Set_t all = set_of({"b", "x"});
    qe_output_allsmt(env, all, formula);
    std::string path = std::string(dir) + "/qe1000.aprob";
    EXPECT_EQ("VAR x : integer;\nVAR b : boolean;\n\nABSTRACT\nexists  : (x > 1 & b);",
              read_file(path));
    unlink(path.c_str());
    // rmdir removes only an empty directory, which is why the files above are unlinked as soon as
    // they have been compared.
    rmdir(dir);
    OptsHandler_unregister_option(opts, QE_OUTPUT_DIR);
    Set_ReleaseSet(all);
    Set_ReleaseSet(important);
}

TEST_F(QePkg, LetterCodes) {
    struct Row {
        const char* letters;
        QeStructuralOpts expected;
    };
    QeStructuralOpts base = Qe_Structural_get_default(opts);
    // These values make it visible which fields a letter code leaves alone: the threshold 77, the
    // inlining value 5 and the disabled low-level switch must survive in all rows, whereas
    // variable sampling is turned on here and must come back off.
    base.hybrid.partitioning_enabled = true;
    base.hybrid.dagostino_enabled = true;
    base.hybrid.threshold_value = 77;
    base.low_level_enabled = false;
    base.inlining_value = 5;
    base.varsampling_enabled = true;
    // Builds a row's expectation from what the empty code gives: sampling off, the SMT core, and
    // the ALLSMT engine with its three switches off. The row's lambda then applies only the effect
    // of its letters.
    auto with = [&](auto change) {
        QeStructuralOpts o = base;
        o.varsampling_enabled = false;
        o.core_engine = QE_STRUCTURAL_CORE_ZENT;
        o.zent_opts = QeZentOpts{QE_ZENT_ALLSMT, false, false, false};
        change(o);
        return o;
    };
    // Characters that are not codes are ignored, so "xyz a" gives the same as the empty string,
    // and letters add up, as "HE" shows. "G" sets the structural switch only; the hybrid field of
    // the same name keeps its base value.
    std::vector<Row> rows = {
        {"", with([](QeStructuralOpts&) {})},
        {"xyz a", with([](QeStructuralOpts&) {})},
        {"A", with([](QeStructuralOpts& o) { o.analyze_conjuncts_enabled = true; })},
        {"P", with([](QeStructuralOpts& o) { o.preassert_conjuncts_enabled = true; })},
        {"I", with([](QeStructuralOpts& o) { o.incrementality_enabled = true; })},
        {"L", with([](QeStructuralOpts& o) { o.inlining_enabled = true; })},
        {"B", with([](QeStructuralOpts& o) { o.genbdds_enabled = true; })},
        {"D", with([](QeStructuralOpts& o) { o.dnf_enabled = true; })},
        {"G", with([](QeStructuralOpts& o) { o.dagostino_enabled = true; })},
        {"C", with([](QeStructuralOpts& o) { o.assert_conjuncts_enabled = true; })},
        {"H", with([](QeStructuralOpts& o) { o.core_engine = QE_STRUCTURAL_CORE_HYBRID; })},
        {"E", with([](QeStructuralOpts& o) {
             o.zent_opts = QeZentOpts{QE_ZENT_LW, true, true, false};
         })},
        {"T", with([](QeStructuralOpts& o) { o.hybrid.threshold_enabled = true; })},
        {"J", with([](QeStructuralOpts& o) { o.hybrid.backjumping_enabled = true; })},
        {"HE", with([](QeStructuralOpts& o) {
             o.core_engine = QE_STRUCTURAL_CORE_HYBRID;
             o.zent_opts = QeZentOpts{QE_ZENT_LW, true, true, false};
         })},
    };
    for (const Row& row : rows) {
        QeStructuralOpts o = base;
        o.analyze_conjuncts_enabled = true; // every letter-controlled switch is rewritten
        o.hybrid.backjumping_enabled = true;
        Qe_Structural_read_opts(&o, row.letters);
        const QeStructuralOpts& e = row.expected;
        SCOPED_TRACE(row.letters);
        EXPECT_EQ(e.core_engine, o.core_engine);
        EXPECT_EQ(e.zent_opts.engine, o.zent_opts.engine);
        EXPECT_EQ(e.zent_opts.toplevel_propagation_enabled,
                  o.zent_opts.toplevel_propagation_enabled);
        EXPECT_EQ(e.zent_opts.boolean_simplifications_enabled,
                  o.zent_opts.boolean_simplifications_enabled);
        // None of the rows expects this switch on, so it is checked directly instead of against
        // the row.
        EXPECT_FALSE(o.zent_opts.remove_redundant_constraints_enabled);
        EXPECT_EQ(e.hybrid.partitioning_enabled, o.hybrid.partitioning_enabled);
        EXPECT_EQ(e.hybrid.dagostino_enabled, o.hybrid.dagostino_enabled);
        EXPECT_EQ(e.hybrid.threshold_enabled, o.hybrid.threshold_enabled);
        EXPECT_EQ(e.hybrid.threshold_value, o.hybrid.threshold_value);
        EXPECT_EQ(e.hybrid.backjumping_enabled, o.hybrid.backjumping_enabled);
        EXPECT_EQ(e.low_level_enabled, o.low_level_enabled);
        EXPECT_EQ(e.analyze_conjuncts_enabled, o.analyze_conjuncts_enabled);
        EXPECT_EQ(e.preassert_conjuncts_enabled, o.preassert_conjuncts_enabled);
        EXPECT_EQ(e.incrementality_enabled, o.incrementality_enabled);
        EXPECT_EQ(e.inlining_enabled, o.inlining_enabled);
        EXPECT_EQ(e.inlining_value, o.inlining_value);
        EXPECT_EQ(e.genbdds_enabled, o.genbdds_enabled);
        EXPECT_EQ(e.varsampling_enabled, o.varsampling_enabled);
        EXPECT_EQ(e.dnf_enabled, o.dnf_enabled);
        EXPECT_EQ(e.dagostino_enabled, o.dagostino_enabled);
        EXPECT_EQ(e.assert_conjuncts_enabled, o.assert_conjuncts_enabled);
    }
}

TEST_F(QePkg, OptionsAndDefaults) {
    QeOpts read;
    Qe_get_opts(&read, opts);
    QeOpts defaults;
    Qe_get_default(&defaults, opts);
    EXPECT_EQ(QE_ENGINE_HYBRID, read.engine);
    EXPECT_EQ(QE_ZENT_ALLSMT, read.zent.engine);
    EXPECT_EQ(300, read.hybrid.threshold_value);
    EXPECT_EQ(QE_STRUCTURAL_CORE_HYBRID, read.structural.core_engine);
    EXPECT_TRUE(read.structural.low_level_enabled);
    EXPECT_EQ(0, read.structural.inlining_value);
    EXPECT_EQ(defaults.engine, read.engine);
    EXPECT_EQ(defaults.structural.low_level_enabled, read.structural.low_level_enabled);
    // One option feeds two places: after the change both the hybrid settings and the hybrid part
    // of the structural settings must read 12.
    EXPECT_TRUE(OptsHandler_set_int_option_value(opts, "qe.hybrid.threshold_value", 12));
    EXPECT_TRUE(OptsHandler_set_enum_option_value(opts, "qe.structural.core_engine", "zent"));
    // The structure is a snapshot taken by the call, so a changed option shows only after reading
    // it again.
    Qe_get_opts(&read, opts);
    EXPECT_EQ(12, read.hybrid.threshold_value);
    EXPECT_EQ(12, read.structural.hybrid.threshold_value);
    EXPECT_EQ(QE_STRUCTURAL_CORE_ZENT, read.structural.core_engine);
    // A value outside the enumeration is refused and reported by the return value.
    EXPECT_FALSE(OptsHandler_set_enum_option_value(opts, "qe.engine", "bdd"));
}

TEST_F(QePkg, AbstractionProblemNodes) {
    state_var("x", integer());
    state_var("b", boolean());
    TypeChecker_ptr checker = SymbTable_get_type_checker(st);
    node_ptr boolean_body = exists(qname("x"), flat("x > 1 & b"));
    EXPECT_TRUE(
        SymbType_is_boolean(TypeChecker_get_expression_type(checker, boolean_body, nullptr)));

    // Discards earlier output, so that the report taken below comes from this type check alone.
    take_errors();
    node_ptr integer_body = exists(qname("x"), flat("x + 1"));
    EXPECT_TRUE(SymbType_is_error(TypeChecker_get_expression_type(checker, integer_body, nullptr)));
    std::string report = take_errors();
    EXPECT_NE(std::string::npos, report.find("illegal operand types of: exists\" : ")) << report;
    // Memoised per context: no second report.
    EXPECT_TRUE(SymbType_is_error(TypeChecker_get_expression_type(checker, integer_body, nullptr)));
    EXPECT_EQ("", take_errors());

    // Here the names are a bare pair with the second variable as the tail, not a null-terminated
    // list, and they still print separated by a comma.
    EXPECT_EQ("exists x, b : (x > 1 & b)",
              shown(exists(find(CONS, qname("x"), qname("b")), flat("x > 1 & b"))));
    DDMgr_ptr dd = (DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR);
    bdd_ptr zero = keep(bdd_false(dd));
    bdd_ptr one = keep(bdd_true(dd));
    // Only the start of the text is checked; what follows the parenthesis is left open.
    EXPECT_EQ(0u, shown(find(BDD_LEAF, (node_ptr)zero, nullptr)).find("_BDDZERO("));
    EXPECT_EQ(0u, shown(find(BDD_LEAF, (node_ptr)one, nullptr)).find("_BDDONE("));
    // A substitution mark prints as its left child alone, so the formula on its right does not
    // show.
    EXPECT_EQ(std::string("x"), shown(find(SUBST_MARK, qname("x"), flat("b"))));

    auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER);
    // Normalising the same node twice must give one and the same pointer, and the result must
    // still be an EXISTS node.
    node_ptr fresh = NodeMgr_new_node(nodes, EXISTS, qname("x"), flat("x > 1"));
    node_ptr once = MasterNormalizer_normalize_node(normalizer, fresh);
    EXPECT_EQ(once, MasterNormalizer_normalize_node(normalizer, fresh));
    EXPECT_EQ(EXISTS, node_get_type(once));

    // Unlike the integer body above, which gets the error type, a BDD leaf makes the type checker
    // raise a library error.
    std::string error = error_of([&] {
        TypeChecker_get_expression_type(checker, find(BDD_LEAF, (node_ptr)one, nullptr), nullptr);
    });
    EXPECT_NE(std::string::npos, error.find("checker_aprob_check_expr: not supported type"))
        << error;
}

// Qe_go against the BDD existential quantification of the problem's body: every engine, whether
// the environment has encodings or Qe_go starts its own.
class QeGo : public QeEnv {
public:
    // `failure` is filled only when Qe_go gives no result. A result that is wrong leaves it empty
    // with `ok` false, and the mismatch is reported by `equal_by_bdds`.
    struct Outcome {
        bool ok = false;
        std::string failure;
    };

    // Reads the problem with the options; the result equals, on valid encodings, the body with
    // the quantified variables' bits quantified away.
    Outcome go(const std::string& text, const QeOpts& options) {
        test_support::CapturedFile file;
        std::fputs(text.c_str(), file.get());
        // The text was written through the same stream Qe_go reads from, so the position has to go
        // back to the start.
        std::rewind(file.get());
        node_ptr result = nullptr;
        Outcome outcome;
        std::string error = error_of([&] { result = Qe_go(env, file.get(), options); });
        // Looked up after the run, because it is Qe_go that declares the problem's variables. It
        // can be null when the run failed early, hence the test before the removal below.
        SymbLayer_ptr layer = SymbTable_get_layer(st, QE_LAYER_NAME);
        if (error != "no error" || result == nullptr) {
            outcome.failure = error + take_errors();
        } else {
            node_ptr problem = nullptr;
            // The text is parsed again to get a reference formula that does not depend on what
            // Qe_go did with its own copy.
            EXPECT_EQ(0, ParserAProb_parse_from_string(env, &problem, text.c_str()));
            node_ptr formula = aprob_get_problem(problem);
            // A formula without a quantifier is wrapped in one with no names, so that the names
            // and the body can be taken from the same two places in both cases.
            if (node_get_type(formula) != EXISTS) {
                formula = exists(nullptr, formula);
            }
            outcome.ok = equal_by_bdds(layer, car(formula),
                                       Compile_FlattenSexpExpandDefine(st, cdr(formula), nullptr),
                                       result);
        }
        // Removed after the comparison, which commits this layer to its own encodings by name.
        if (layer != nullptr) {
            SymbTable_remove_layer(st, layer);
        }
        return outcome;
    }

    // The quantified names as the parser wrote them (a variable, or pairs of them).
    bool equal_by_bdds(SymbLayer_ptr layer, node_ptr names, node_ptr body_expr, node_ptr result) {
        // The comparison builds its own encodings, since those started by Qe_go are gone by now
        // and those of the environment do not hold the package's layer.
        BoolEnc_ptr own_bool = BoolEnc_create(st);
        BddEnc_ptr own_bdd = BddEnc_create(st, own_bool, handler, nullptr);
        // The BDD encoding is built on the Boolean one, so the layer goes into the Boolean
        // encoding first.
        BaseEnc_commit_layer(BASE_ENC(own_bool), SymbLayer_get_name(layer));
        BaseEnc_commit_layer(BASE_ENC(own_bdd), SymbLayer_get_name(layer));
        Set_t vars = Set_MakeEmpty();
        // An explicit stack takes the names apart whatever their shape: a CONS pushes both halves,
        // a null is dropped, and the rest are flattened and added. A single variable, a bare pair,
        // a null-terminated list and no names at all therefore go through the same loop.
        std::vector<node_ptr> stack{names};
        while (!stack.empty()) {
            node_ptr n = stack.back();
            stack.pop_back();
            if (n != nullptr && node_get_type(n) == CONS) {
                stack.push_back(car(n));
                stack.push_back(cdr(n));
            } else if (n != nullptr) {
                vars = Set_AddMember(vars,
                                     (Set_Element_t)Compile_FlattenSexp(st, n, nullptr));
            }
        }
        bdd_ptr cube = BddEnc_get_unfiltered_vars_cube(own_bdd, vars);
        bdd_ptr body = BddEnc_expr_to_bdd(own_bdd, body_expr, nullptr);
        // The mask keeps the bit patterns that stand for real values: 0..2 has three values, so
        // two bits leave one pattern over. It is applied before quantifying, so a leftover pattern
        // cannot serve as a witness, and again afterwards to both sides, so they are compared over
        // the same assignments.
        bdd_ptr mask = BddEnc_get_state_frozen_vars_mask_bdd(own_bdd);
        bdd_ptr valid_body = bdd_and(dd, body, mask);
        bdd_ptr projected = bdd_forsome(dd, valid_body, cube);
        bdd_ptr want = bdd_and(dd, projected, mask);
        bdd_ptr got_raw = BddEnc_expr_to_bdd(own_bdd, result, nullptr);
        bdd_ptr got = bdd_and(dd, got_raw, mask);
        // BDDs of one manager are canonical, so equal pointers mean equivalent formulas.
        bool same = want == got;
        EXPECT_TRUE(same) << shown(result);
        // The handles obtained above are released here, while the encodings they were built with
        // still exist.
        for (bdd_ptr f : {cube, body, mask, valid_body, projected, want, got_raw, got}) {
            bdd_free(dd, f);
        }
        Set_ReleaseSet(vars);
        // Destroyed in the reverse order of creation, as the BDD encoding was made from the
        // Boolean one.
        BddEnc_destroy(own_bdd);
        BoolEnc_destroy(own_bool);
        return same;
    }

    // The same SMT elimination method goes into both the direct settings and the nested structural
    // ones, so it applies whichever engine is chosen; `core` sets only the structural core.
    QeOpts options(int engine, int zent_engine, int core) {
        QeOpts o;
        Qe_get_default(&o, opts);
        o.engine = engine;
        o.zent.engine = zent_engine;
        o.structural.core_engine = core;
        o.structural.zent_opts.engine = zent_engine;
        return o;
    }
};

// Free variables: Boolean only in the first problems, a range in the last.
const char* const kFiniteProblem =
    "VAR x : 0..3; b : boolean; d : boolean; c : {r, g};\n"
    "ABSTRACT exists x, c : ((x > 1 <-> d) & (b | x = 2) & (c = g -> x != 3));";
// Picking n = 1 satisfies the body for both values of a, so the quantified formula is true.
const char* const kOpenProblem = "VAR a : boolean; n : 0..2;\nABSTRACT exists n : (a -> n = 1);";
// Both words are quantified: w = 0 and v = 5 satisfy the body for both values of b, so the result
// is true.
const char* const kWordProblem =
    "VAR w : unsigned word[3]; b : boolean; v : unsigned word[3];\n"
    "ABSTRACT exists w, v : (w + v = 0ud3_5 & (b -> w < 0ud3_3));";
// w must be 0, 1 or 2, and v = 5 - w, so the result holds exactly for v = 5, 4 or 3.
const char* const kWordFreeProblem = "VAR w : unsigned word[3]; v : unsigned word[3];\n"
                                     "ABSTRACT exists w : (w + v = 0ud3_5 & w < 0ud3_3);";
// With b true some x above y is enough, so y may be 0 to 2; with b false x must be 2, which leaves
// y = 0 or 1.
const char* const kScalarFreeProblem =
    "VAR x : 0..3; b : boolean; y : 0..3;\nABSTRACT exists x : (x > y & (b | x = 2));";

TEST_F(QeGo, EveryEngineEqualsTheBddQuantification) {
    struct Row {
        const char* name;
        QeOpts options;
        // Whether the row also runs the problems that contain words; the FM and LW rows do not.
        bool words;
        bool scalar_free; // a free range; with the hybrid engine a free word too
    };
    const std::vector<Row> rows = {
        {"hybrid", options(QE_ENGINE_HYBRID, QE_ZENT_ALLSMT, QE_STRUCTURAL_CORE_HYBRID), true,
         true},
        {"zent allsmt", options(QE_ENGINE_ZENT, QE_ZENT_ALLSMT, QE_STRUCTURAL_CORE_ZENT), true,
         false},
        {"zent fm", options(QE_ENGINE_ZENT, QE_ZENT_FM, QE_STRUCTURAL_CORE_ZENT), false, true},
        {"zent lw", options(QE_ENGINE_ZENT, QE_ZENT_LW, QE_STRUCTURAL_CORE_ZENT), false, true},
        {"zent, hybrid core", options(QE_ENGINE_ZENT, QE_ZENT_ALLSMT, QE_STRUCTURAL_CORE_HYBRID),
         true, false},
        {"structural, SMT core",
         options(QE_ENGINE_STRUCTURAL, QE_ZENT_ALLSMT, QE_STRUCTURAL_CORE_ZENT), true, false},
        {"structural, SMT core, fm",
         options(QE_ENGINE_STRUCTURAL, QE_ZENT_FM, QE_STRUCTURAL_CORE_ZENT), false, true},
        {"structural, hybrid core",
         options(QE_ENGINE_STRUCTURAL, QE_ZENT_ALLSMT, QE_STRUCTURAL_CORE_HYBRID), true, true},
    };
    for (const Row& row : rows) {
        // For the first problem the answer is b | d: choosing c = r removes the last condition,
        // then x = 2 serves when d holds, and otherwise x is 0 or 1, which needs b.
        for (const char* problem :
             {kFiniteProblem, kOpenProblem, kWordProblem, kScalarFreeProblem, kWordFreeProblem}) {
            // The loop variable holds the constants' own pointers, so comparing addresses
            // identifies the problem. The free-word problem needs both flags, which only the two
            // rows with `true, true` have.
            if ((problem == kWordProblem && !row.words) ||
                (problem == kScalarFreeProblem && !row.scalar_free) ||
                (problem == kWordFreeProblem && !(row.words && row.scalar_free))) {
                continue;
            }
            SCOPED_TRACE(std::string(row.name) + ": " + problem);
            Outcome outcome = go(problem, row.options);
            EXPECT_TRUE(outcome.ok) << outcome.failure;
            // The encodings Qe_go started are gone.
            EXPECT_FALSE(BrannocEnv_has_value(env, ENV_BDD_ENCODER));
            EXPECT_FALSE(BrannocEnv_has_value(env, ENV_BOOL_ENCODER));
        }
    }
}

TEST_F(QeGo, EncodingsOfTheEnvironmentStay) {
    state_var("m", boolean());
    // Puts the fixture's BDD encoding into the environment, so that Qe_go finds one there instead
    // of starting its own.
    ready();
    for (int engine : {QE_ENGINE_HYBRID, QE_ENGINE_ZENT, QE_ENGINE_STRUCTURAL}) {
        SCOPED_TRACE(engine);
        Outcome outcome =
            go(kFiniteProblem, options(engine, QE_ZENT_ALLSMT, QE_STRUCTURAL_CORE_ZENT));
        EXPECT_TRUE(outcome.ok) << outcome.failure;
        // The same encoding must still be registered, with the model's layer in it but without the
        // package's layer.
        EXPECT_EQ((void*)bdd_enc, BrannocEnv_get_value(env, ENV_BDD_ENCODER));
        EXPECT_FALSE(BaseEnc_layer_occurs(BASE_ENC(bdd_enc), QE_LAYER_NAME));
        EXPECT_TRUE(BaseEnc_layer_occurs(BASE_ENC(bdd_enc), "model"));
    }
}

TEST_F(QeGo, ReportedFailures) {
    // Outside batch mode a syntax error is a failed parse, not a library error.
    set_option(OPT_BATCH, "0");
    struct Row {
        const char* text;
        const char* report;
    };
    // Two rows expect "Invalid formula.": one adds a number to a Boolean, the other has its
    // quantifier under a conjunction instead of at the top.
    for (Row row : {Row{"ABSTRACT a &;", "Cannot parse file.\n"},
                    Row{"VAR a : boolean; PRED a; ABSTRACT a;", "Cannot declare predicates.\n"},
                    Row{"VAR a : boolean; MIRROR a; ABSTRACT a;", "Cannot declare mirrors.\n"},
                    Row{"VAR a : boolean; ABSTRACT a + 1;", "Invalid formula.\n"},
                    Row{"VAR a : boolean; b : boolean; ABSTRACT b & exists a : a;",
                        "Invalid formula.\n"}}) {
        Outcome outcome =
            go(row.text, options(QE_ENGINE_ZENT, QE_ZENT_ALLSMT, QE_STRUCTURAL_CORE_ZENT));
        EXPECT_FALSE(outcome.ok);
        // Searched for within the text, because other messages may stand around the expected one.
        EXPECT_NE(std::string::npos, outcome.failure.find(row.report)) << row.text << "\n"
                                                                       << outcome.failure;
        // A refused problem must leave no BDD encoding in the environment either.
        EXPECT_FALSE(BrannocEnv_has_value(env, ENV_BDD_ENCODER));
    }
}

} // namespace
