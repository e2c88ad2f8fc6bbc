/*
 * Runs the program at CFA_DUMP_PATH as a child process on one model and compares its exit status
 * and complete standard output with fixed text. Both tests go through cfa_dump, which collects the
 * output over a pipe and then reaps the child. The expected drawings are shared: with --wait, the
 * plain output is followed by a second drawing of the components. Node ids appear as literal
 * numbers, so a change in the order in which the program creates nodes changes the expected text.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string model_path = TARNWICK_TEST_DATA "/src/cfa/sync.bip";

struct Outcome {
    std::string out;
    int status;
};

// Runs the CFA drawing program in a fresh process, where node and edge ids start at 0.
Outcome cfa_dump(std::vector<std::string> arguments) {
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    std::vector<char*> argv;
    std::string program = CFA_DUMP_PATH;
    // These pointers lead into `program` and `arguments`, which live until execv; taking
    // `arguments` by value gives the writable strings that argv needs.
    argv.push_back(program.data());
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // execv finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // From here the child's standard output goes into the pipe. A failure leaves through
        // _exit, so the buffers and exit handlers copied from the test process do not run twice;
        // 126 tells a failed redirection from the 127 of a failed execv.
        if (dup2(channel[1], STDOUT_FILENO) < 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must drop its own write end first: read returns 0 only once no write end is open,
    // so the loop below would otherwise wait forever.
    close(channel[1]);
    Outcome run{"", -1};
    char buffer[4096];
    ssize_t size;
    // The pipe is emptied before waitpid, because a child that fills it blocks in write and would
    // never exit.
    while ((size = read(channel[0], buffer, sizeof buffer)) > 0) {
        run.out.append(buffer, static_cast<std::size_t>(size));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit. Death by a signal becomes -1, which no
    // exit code can equal.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// This drawing is printed first although its ids are 5 and 6: the nodes of the components had
// already taken 0 to 4.
const std::string interaction_drawing = "digraph  { \n"
                                        "5 [ shape=doublecircle, label=\"\" ];\n"
                                        "6 [ shape=circle, label=\"\" ];\n"
                                        "5 -> 6 [ label=\"[(c1.x>0)](c2.y=c1.x) ; \" ];\n"
                                        "}\n";

const std::string component_drawings = "digraph c1 { \n"
                                       "0 [ shape=doublecircle, label=\"Init\" ];\n"
                                       "1 [ shape=circle, label=\"l0\" ];\n"
                                       "0 -> 1 [ label=\"BIPInitialization(k=1) ; (x=k) ; \" ];\n"
                                       "2 [ shape=Mcircle, label=\"l1\" ];\n"
                                       "1 -> 2 [ label=\"p[(x>0)](x=(x-1)) ; \" ];\n"
                                       "2 -> 1 [ label=\"internal\" ];\n"
                                       "}\n"
                                       "digraph c2 { \n"
                                       "3 [ shape=doublecircle, label=\"Init\" ];\n"
                                       "4 [ shape=circle, label=\"m0\" ];\n"
                                       "3 -> 4 [ label=\"BIPInitialization\" ];\n"
                                       "4 -> 4 [ label=\"q\" ];\n"
                                       "}\n";

TEST(CfaDump, InteractionsThenComponentsAsBuilt) {
    const Outcome run = cfa_dump({model_path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, interaction_drawing + component_drawings);
}

TEST(CfaDump, WaitLocationsAfterTheDrawing) {
    const Outcome run = cfa_dump({"--wait", model_path});
    EXPECT_EQ(run.status, 0);
    // The new locations take the next ids, 7 to 9. Entries 0 and 3 get none, and old steps now
    // leave from the new location: "2 -> 1" has become "8 -> 1".
    EXPECT_EQ(run.out, interaction_drawing + component_drawings +
                           "digraph c1 { \n"
                           "0 [ shape=doublecircle, label=\"Init\" ];\n"
                           "1 [ shape=circle, label=\"l0\" ];\n"
                           "0 -> 1 [ label=\"BIPInitialization(k=1) ; (x=k) ; \" ];\n"
                           "7 [ shape=circle, label=\"I_l0\" ];\n"
                           "1 -> 7 [ label=\"wait_primitive\" ];\n"
                           "2 [ shape=Mcircle, label=\"l1\" ];\n"
                           "7 -> 2 [ label=\"p[(x>0)](x=(x-1)) ; \" ];\n"
                           "8 [ shape=circle, label=\"I_l1\" ];\n"
                           "2 -> 8 [ label=\"wait_primitive\" ];\n"
                           "8 -> 1 [ label=\"internal\" ];\n"
                           "}\n"
                           "digraph c2 { \n"
                           "3 [ shape=doublecircle, label=\"Init\" ];\n"
                           "4 [ shape=circle, label=\"m0\" ];\n"
                           "3 -> 4 [ label=\"BIPInitialization\" ];\n"
                           "9 [ shape=circle, label=\"I_m0\" ];\n"
                           "4 -> 9 [ label=\"wait_primitive\" ];\n"
                           "9 -> 4 [ label=\"q\" ];\n"
                           "}\n");
}

} // namespace
