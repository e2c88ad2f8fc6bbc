// The precision from PRED and MIRROR declarations, its printing, and precision files.

#include "tests/addons/abstraction/abstraction_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Declarations are selected by their position, so the order matters: predicates have indexes 0 to
// 2 and mirrors 0 and 1. The third predicate goes through the DEFINE to test its expansion.
// Mirroring everything gives four entries, one for b and three for the bits of w.
const char* const kPrecisionModel = "MODULE main\n"
                                    "VAR\n"
                                    "  x : 0..3;\n"
                                    "  b : boolean;\n"
                                    "  w : unsigned word[3];\n"
                                    "DEFINE d := x + 1;\n"
                                    "ASSIGN\n"
                                    "  init(x) := 0;\n"
                                    "  next(x) := (x + 1) mod 4;\n"
                                    "PRED x < 2;\n"
                                    "PRED b;\n"
                                    "PRED d = 2 & b;\n"
                                    "MIRROR b;\n"
                                    "MIRROR w;\n";

// Fixture that takes a model text to the state the precision code needs, and reads the manager's
// predicates and mirrors back as counts or strings. Models and precision files are written below
// the fixture's directory.
class PrecisionTest : public AbstractionEnv {
public:
    // Read and flattened, variables encoded.
    void encode(const std::string& model) {
        std::string path = dir + "/model.smv";
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before the parser opens it.
        std::ofstream(path) << model;
        // The three steps depend on each other and must stay in this order. A failing ASSERT
        // leaves this helper only, and the calling test carries on.
        ASSERT_EQ(0, Parser_read_model(env, path.c_str()));
        ASSERT_EQ(0, CompileFlatten_flatten_smv(env, true, false));
        ASSERT_EQ(0, Compile_encode_variables(env, nullptr, false));
    }
    // The manager is looked up on each call, because a pointer kept from before fresh_manager()
    // would dangle.
    size_t preds() { return (size_t)NodeList_get_length(abstractionmgr_get_predicates(mgr())); }
    size_t mirrors() { return (size_t)NodeList_get_length(abstractionmgr_get_mirrors(mgr())); }
    // Turns the nodes into strings in list order. The copies outlive the manager, which lets the
    // contents be compared after it has been replaced.
    std::vector<std::string> texts(NodeList_ptr list) {
        std::vector<std::string> result;
        for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            result.push_back(text(NodeList_get_elem_at(list, it)));
        }
        return result;
    }
    // The manager replaced by a new one.
    void fresh_manager() {
        // The old manager is taken out of the environment before it is destroyed, and the new one
        // is stored under the same key, so later lookups find a live and empty manager.
        AbstractionMgr_destroy((AbstractionMgr_ptr)BrannocEnv_remove_value(env, ABSTRACTION_MGR));
        BrannocEnv_set_value(env, ABSTRACTION_MGR, AbstractionMgr_create(env));
    }
    std::string file(const std::string& name, const std::string& content) {
        std::string path = dir + "/" + name;
        std::ofstream(path) << content;
        return path;
    }
};

TEST_F(PrecisionTest, IndexesSelectDeclarations) {
    encode(kPrecisionModel);
    // The flag asks for all declarations, and the two numbers pick one predicate and one mirror.
    // -1 picks nothing, so this call succeeds without adding anything.
    EXPECT_EQ(0, Abstraction_compute_precision(env, false, -1, -1));
    EXPECT_EQ(0u, preds());
    // Three predicates have indexes 0 to 2, so 3 is the first invalid one. The list must stay
    // empty after the error.
    EXPECT_EQ(1, Abstraction_compute_precision(env, false, 3, -1));
    EXPECT_EQ("Invalid predicate index.\n", take_errors());
    EXPECT_EQ(0u, preds());
    EXPECT_EQ(0, Abstraction_compute_precision(env, false, 1, -1));
    EXPECT_EQ(std::vector<std::string>{"b"}, texts(abstractionmgr_get_predicates(mgr())));
    EXPECT_EQ(1, Abstraction_compute_precision(env, false, -1, 2));
    EXPECT_EQ("Invalid mirror index.\n", take_errors());
    // A mirror on a 3-bit word adds its three bits.
    EXPECT_EQ(0, Abstraction_compute_precision(env, false, -1, 1));
    EXPECT_EQ(3u, mirrors());
    // Asking for everything after single picks must not duplicate entries. Predicate b and the
    // bits of w are already there, so the totals are 3 predicates and 1 + 3 = 4 mirrors.
    EXPECT_EQ(0, Abstraction_compute_precision(env, true, -1, -1));
    EXPECT_EQ(3u, preds());
    EXPECT_EQ(4u, mirrors());
    EXPECT_EQ("", take_errors());
    // The DEFINE is expanded.
    EXPECT_EQ(std::string::npos, texts(abstractionmgr_get_predicates(mgr()))[2].find('d'));
}

TEST_F(PrecisionTest, WithoutDeclarations) {
    encode("MODULE main\nVAR b : boolean;\n");
    // Taking all of nothing succeeds, whereas index 0 fails: without declarations no index is
    // valid.
    EXPECT_EQ(0, Abstraction_compute_precision(env, true, -1, -1));
    EXPECT_EQ(1, Abstraction_compute_precision(env, false, 0, -1));
    EXPECT_EQ("Invalid predicate index.\n", take_errors());
    EXPECT_EQ(1, Abstraction_compute_precision(env, false, -1, 0));
    EXPECT_EQ("Invalid mirror index.\n", take_errors());
    take_output();
    EXPECT_EQ(0, Abstraction_print_precision(env));
    EXPECT_EQ("Predicates:\n  ---\nMirrors:\n  ---\n", take_output());
}

// A predicate that fails its check is not added; earlier ones stay.
TEST_F(PrecisionTest, FailedChecksAddNothing) {
    encode("MODULE main\nVAR x : 0..3; b : boolean;\nPRED b;\nPRED x + 1;\nPRED x = 2;\n");
    EXPECT_EQ(1, Abstraction_compute_precision(env, true, -1, -1));
    EXPECT_EQ("Error: found non boolean predicate\nx + 1\n", take_errors());
    // The pass stops at the first failing predicate, so x = 2 is missing although it is valid. It
    // can still be added on its own through index 2, as shown below.
    EXPECT_EQ(std::vector<std::string>{"b"}, texts(abstractionmgr_get_predicates(mgr())));
    EXPECT_EQ(1, Abstraction_compute_precision(env, false, 1, -1));
    EXPECT_EQ(1u, preds());
    take_errors();
    EXPECT_EQ(0, Abstraction_compute_precision(env, false, 2, -1));
    EXPECT_EQ(2u, preds());
}

TEST_F(PrecisionTest, MirrorsMustBeFiniteVariables) {
    std::string path = dir + "/model.smv";
    std::ofstream(path) << "MODULE main\nVAR n : integer; b : boolean;\nDEFINE d := b;\n"
                           "MIRROR d;\nMIRROR n;\n";
    // The model is read and flattened but its variables are not encoded: one of them is an
    // integer, and the mirror checks need just the flattened model.
    ASSERT_EQ(0, Parser_read_model(env, path.c_str()));
    ASSERT_EQ(0, CompileFlatten_flatten_smv(env, true, false));
    EXPECT_EQ(1, Abstraction_compute_precision(env, false, -1, 0));
    EXPECT_EQ("Error: mirror d is not a variable\n", take_errors());
    EXPECT_EQ(1, Abstraction_compute_precision(env, false, -1, 1));
    EXPECT_EQ("Error: mirror n has infinite precision domain, which is not supported yet\n",
              take_errors());
    EXPECT_EQ(0u, mirrors());
}

TEST_F(PrecisionTest, PrintedAndWrittenPrecisionReadsBackTheSame) {
    encode(kPrecisionModel);
    ASSERT_EQ(0, Abstraction_compute_precision(env, true, -1, -1));
    // Empties the captured output, so the printed text starts with the precision itself and the
    // position checks hold.
    take_output();
    Abstraction_print_precision(env);
    std::string printed = take_output();
    // Each predicate is printed as a generated name starting with p_, followed by its expression.
    // The number after the prefix is not checked. Word bits are listed from the highest down, w.2
    // to w.0.
    EXPECT_EQ(0u, printed.find("Predicates:\n  p_"));
    EXPECT_NE(std::string::npos, printed.find(" <=> b\n  p_"));
    EXPECT_NE(std::string::npos, printed.find(" <=> (x + 1 = 2 & b)\nMirrors:\n  b \n  w.2 \n  w.1 \n  w.0 \n"))
        << printed;

    std::vector<std::string> saved_preds = texts(abstractionmgr_get_predicates(mgr()));
    std::vector<std::string> saved_mirrors = texts(abstractionmgr_get_mirrors(mgr()));
    std::string path = dir + "/precision.txt";
    ASSERT_EQ(0, write_precision_to_file(env, path.c_str()));
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ("PREDICATES", first);
    // Starting from an empty manager proves that the entries compared below come from the file.
    fresh_manager();
    EXPECT_EQ(0, read_precision_from_file(env, path.c_str()));
    // Whole vectors are compared, so the order has to survive the round trip as well as the
    // contents.
    EXPECT_EQ(saved_preds, texts(abstractionmgr_get_predicates(mgr())));
    EXPECT_EQ(saved_mirrors, texts(abstractionmgr_get_mirrors(mgr())));
    // Reading again adds nothing.
    EXPECT_EQ(0, read_precision_from_file(env, path.c_str()));
    EXPECT_EQ(saved_preds.size(), preds());
    EXPECT_EQ(saved_mirrors.size(), mirrors());
}

TEST_F(PrecisionTest, FilesThatCannotBeWrittenOrRead) {
    encode(kPrecisionModel);
    ASSERT_EQ(0, Abstraction_compute_precision(env, true, -1, -1));
    // A planted link is not followed.
    std::string target = dir + "/target";
    std::string link = dir + "/link";
    // The link points to a file that does not exist. The write has to fail, and the access check
    // confirms that no file was created through the link.
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
    EXPECT_EQ(1, write_precision_to_file(env, link.c_str()));
    EXPECT_NE(0, access(target.c_str(), F_OK));
    EXPECT_EQ(1, write_precision_to_file(env, (dir + "/no/such/dir").c_str()));
    // This Linux device can be opened but fails writes for lack of space, so it tests that a late
    // write error reaches the return value. The check skips systems that do not have it.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(1, write_precision_to_file(env, "/dev/full"));
    }
    // Failed writes are reported by the return value alone and print nothing on the error stream.
    EXPECT_EQ("", take_errors());

    // The full precision is still loaded at this point. A new manager makes the counts of 1
    // further down meaningful.
    fresh_manager();
    // Two kinds of failure are told apart: 2 for a file that parses but holds something other than
    // a precision, and 1 for a syntax error.
    EXPECT_EQ(2, read_precision_from_file(env, file("expr.txt", "SIMPWFF b;\n").c_str()));
    EXPECT_EQ(1, read_precision_from_file(env, file("bad.txt", "PREDICATES PRED ;;\n").c_str()));
    // Drops the messages of the failed parse, since the next check compares the error text
    // exactly.
    take_errors();
    // The checks of the computation apply; what came before the failure stays.
    std::string mixed = file("mixed.txt", "PREDICATES\nPRED b;\nMIRROR b;\nPRED x + 1;\nPRED x = 1;\n");
    // Entries are added as they are checked. b is added as predicate and mirror, x + 1 fails, and
    // x = 1 after it is not reached, which gives one of each.
    EXPECT_EQ(1, read_precision_from_file(env, mixed.c_str()));
    EXPECT_EQ("Error: found non boolean predicate\nx + 1\n", take_errors());
    EXPECT_EQ(1u, preds());
    EXPECT_EQ(1u, mirrors());
    EXPECT_EQ(1, read_precision_from_file(env, file("d.txt", "PREDICATES\nMIRROR d;\n").c_str()));
    EXPECT_EQ("Error: mirror d is not a variable\n", take_errors());
}

} // namespace
