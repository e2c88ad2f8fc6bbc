/*
 * Tests the shared graph through its public calls: building vertices, comparing and marking them,
 * depth-first traversal, collection, freeing and statistics. The fixture gives each test its own
 * manager, and vertices refer to their sons by pointers that may carry a complement. Marks tie the
 * tests together: a new parent adds one to each son's mark, collection removes vertices whose mark
 * is zero, and removing a parent takes its share away again. Callbacks are plain functions, so
 * they record into an object passed as data or into a file-scope vector.
 */
#include "core/dag/dag.h"

#include "quarl/mm.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The array is allocated with MMalloc because a successful lookup takes it over: it is kept for a
// new vertex or freed when an equal one exists. After a refused lookup it still belongs to the
// caller.
Dag_Vertex_ptr* sons_of(std::initializer_list<Dag_Vertex_ptr> refs) {
    Dag_Vertex_ptr* sons = (Dag_Vertex_ptr*)MMalloc(sizeof(Dag_Vertex_ptr) * refs.size());
    size_t i = 0;
    for (Dag_Vertex_ptr r : refs) {
        sons[i++] = r;
    }
    return sons;
}

class DagTest : public ::testing::Test {
protected:
    void SetUp() override { dag = Dag_ManagerAlloc(); }
    // May run with a null dag, as one test frees the manager itself.
    void TearDown() override { Dag_ManagerFree(dag, nullptr, nullptr); }

    // The number is only cast to a pointer to tell leaves apart; nothing here reads through it.
    Dag_Vertex_ptr leaf(long data) { return Dag_VertexInsert(dag, 1, (char*)data, nullptr, 0); }
    // Goes through lookup, so asking twice for the same symbol and sons gives the same vertex,
    // unlike leaf, which inserts.
    Dag_Vertex_ptr node(int symbol, std::initializer_list<Dag_Vertex_ptr> refs) {
        return Dag_VertexLookup(dag, symbol, nullptr, sons_of(refs), (unsigned)refs.size());
    }

    Dag_Manager_ptr dag = nullptr;
};

TEST_F(DagTest, LookingUpEqualContentsTwiceGivesOneVertexAndFreesTheSecondSons) {
    Dag_Vertex_ptr a = leaf(1);
    Dag_Vertex_ptr b = leaf(2);
    Dag_Vertex_ptr first = node(2, {a, Dag_VertexNot(b)});
    Dag_Vertex_ptr second = node(2, {a, Dag_VertexNot(b)});
    EXPECT_EQ(first, second);
    EXPECT_EQ(1, a->mark); // one parent, however often it was looked up
    EXPECT_EQ(1, b->mark);
    EXPECT_NE(first, node(2, {a, b}));
    EXPECT_NE(first, node(3, {a, Dag_VertexNot(b)}));
    // One parent from the first pair of lookups, one from the version with b uncomplemented and
    // one from symbol 3. A different sign on a son or a different symbol makes a different vertex.
    EXPECT_EQ(3, a->mark);
}

TEST_F(DagTest, NegativeSymbolsAndNullManagersAreRefused) {
    EXPECT_EQ(nullptr, Dag_VertexInsert(dag, -1, nullptr, nullptr, 0));
    EXPECT_EQ(nullptr, Dag_VertexLookup(nullptr, 1, nullptr, nullptr, 0));
    EXPECT_EQ(nullptr, Dag_VertexInsert(nullptr, 1, nullptr, nullptr, 0));
    Dag_Vertex_ptr* sons = sons_of({leaf(1)});
    EXPECT_EQ(nullptr, Dag_VertexLookup(dag, -2, nullptr, sons, 1));
    // The lookup with a negative symbol returned null and did not take the array, so it is freed
    // here.
    MMfree(sons);
    Dag_ManagerFree(nullptr, nullptr, nullptr);
    Dag_ManagerGC(nullptr, nullptr, nullptr);
}

TEST_F(DagTest, VerticesWithoutSonsCompareByTheirSymbolAndDataOnly) {
    Dag_Vertex_ptr x = leaf(7);
    Dag_Vertex_ptr y = leaf(7);
    Dag_Vertex_ptr z = leaf(8);
    EXPECT_EQ(0, DagVertexComp(x, y));
    EXPECT_EQ(-1, DagVertexComp(x, z));
    EXPECT_EQ(1, DagVertexComp(z, x));
    // A copy on the stack, given a son without going through the manager, so no mark changes. It
    // still compares equal to x in both directions, because sons count only when both sides have
    // them.
    Dag_Vertex withSons = *x;
    Dag_Vertex_ptr sons[1] = {z};
    withSons.sons = sons;
    withSons.sonCount = 1;
    EXPECT_EQ(0, DagVertexComp(&withSons, x));
    EXPECT_EQ(0, DagVertexComp(x, &withSons));
}

TEST_F(DagTest, UnmarkingNeverGoesBelowZero) {
    Dag_Vertex_ptr x = leaf(1);
    EXPECT_EQ(0, Dag_VertexUnmark(x));
    EXPECT_EQ(0, x->mark);
    // Marking through a complemented pointer reaches the same counter as through the plain one, so
    // the mark of x becomes 1.
    Dag_VertexMark(Dag_VertexNot(x));
    EXPECT_EQ(1, x->mark);
    EXPECT_EQ(0, Dag_VertexUnmark(Dag_VertexNot(x)));
}

// The callbacks record what they are called on.
struct Recorder {
    std::vector<std::string> events;
    std::vector<std::pair<Dag_Vertex_ptr, std::string>> names;
    // What record_set returns for each vertex: with 0 visited vertices are skipped, with 1 the
    // vertex isn't entered, and with -1 visited vertices are entered again.
    int setAnswer = 0;

    // Finds a vertex by its address; one that the test didn't name shows up as "?".
    std::string name(Dag_Vertex_ptr v) {
        for (auto& [vertex, n] : names) {
            if (vertex == v) {
                return n;
            }
        }
        return "?";
    }
};

int record_set(Dag_Vertex_ptr v, char* data, int sign) {
    Recorder* r = (Recorder*)data;
    r->events.push_back("Set " + r->name(v) + (sign ? "-" : "+"));
    return r->setAnswer;
}
void record_first(Dag_Vertex_ptr v, char* data, int sign) {
    Recorder* r = (Recorder*)data;
    r->events.push_back("First " + r->name(v) + (sign ? "-" : "+"));
}
void record_back(Dag_Vertex_ptr v, char* data, int sign) {
    Recorder* r = (Recorder*)data;
    r->events.push_back("Back " + r->name(v) + (sign ? "-" : "+"));
}
void record_last(Dag_Vertex_ptr v, char* data, int sign) {
    Recorder* r = (Recorder*)data;
    r->events.push_back("Last " + r->name(v) + (sign ? "-" : "+"));
}

// The order is that of the struct's fields: Set, First, Back, Last.
const Dag_DfsCallbacks recording = {record_set, record_first, record_back, record_last};

TEST_F(DagTest, TheTraversalCallsItsCallbacksInDepthFirstOrder) {
    Dag_Vertex_ptr a = leaf(1);
    Dag_Vertex_ptr b = leaf(2);
    Dag_Vertex_ptr c = leaf(3);
    Dag_Vertex_ptr p = node(2, {a, Dag_VertexNot(b)});
    Dag_Vertex_ptr root = node(4, {p, Dag_VertexNot(a), c});
    Recorder r;
    r.names = {{a, "a"}, {b, "b"}, {c, "c"}, {p, "p"}, {root, "r"}};
    // The root is passed complemented, so its own events carry a minus. Back events name the
    // parent with the parent's sign, not that of the son just left: after b- comes "Back p+".
    Dag_Dfs(Dag_VertexNot(root), &recording, (char*)&r);
    // The second visit of a is skipped (answer 0), yet its parent hears of it.
    const std::vector<std::string> expected = {
        "Set r-",  "First r-", "Set p+",   "First p+", "Set a+",  "First a+", "Last a+",
        "Back p+", "Set b-",   "First b-", "Last b-",  "Back p+", "Last p+",  "Back r-",
        "Set a-",  "Back r-",  "Set c+",   "First c+", "Last c+", "Back r-",  "Last r-"};
    EXPECT_EQ(expected, r.events);
}

TEST_F(DagTest, ASetAnswerOfOneAtTheRootSuppressesEveryOtherCallback) {
    Dag_Vertex_ptr root = node(2, {leaf(1), leaf(2)});
    Recorder r;
    r.names = {{root, "r"}};
    r.setAnswer = 1;
    Dag_Dfs(root, &recording, (char*)&r);
    EXPECT_EQ(std::vector<std::string>{"Set r+"}, r.events);
    Dag_Dfs(nullptr, &recording, (char*)&r);
    // The events were not cleared, so a count still at 1 means that the null root triggered no
    // callback.
    EXPECT_EQ(1u, r.events.size());
}

TEST_F(DagTest, ASetAnswerOfMinusOneReentersVisitedVertices) {
    Dag_Vertex_ptr a = leaf(1);
    Dag_Vertex_ptr p = node(2, {a, Dag_VertexNot(leaf(2))});
    Dag_Vertex_ptr q = node(2, {a, leaf(3)});
    Dag_Vertex_ptr root = node(2, {p, q});
    Recorder r;
    r.names = {{a, "a"}};
    r.setAnswer = -1;
    Dag_Dfs(root, &recording, (char*)&r);
    // The leaf a is a son of both p and q, so it is entered once through each.
    EXPECT_EQ(2, std::count(r.events.begin(), r.events.end(), "First a+"));
    r.events.clear();
    r.setAnswer = 0;
    Dag_Dfs(root, &recording, (char*)&r);
    // The earlier traversal visited every vertex, yet a is entered again here, so visits are
    // forgotten between traversals. Within this one, the answer 0 skips a when it is reached
    // through q.
    EXPECT_EQ(1, std::count(r.events.begin(), r.events.end(), "First a+"));
}

TEST_F(DagTest, CollectingARootCollectsTheSonsOnlyItKeptAlive) {
    Dag_Vertex_ptr a = leaf(1);
    Dag_Vertex_ptr b = leaf(2);
    Dag_Vertex_ptr inner = node(2, {a, b});
    Dag_Vertex_ptr marked = node(2, {a, Dag_VertexNot(b)});
    Dag_VertexMark(marked);
    // Now marked has two marks, its own and one from this root, while inner has only the root's.
    // Collecting the root leaves them at 1 and 0, so inner follows it.
    Dag_Vertex_ptr root = node(3, {inner, marked});
    (void)root;
    const int freedBefore = dag->freed;
    Dag_ManagerGC(dag, nullptr, nullptr);
    // The root and the inner vertex go; the marked one and the leaves stay.
    EXPECT_EQ(freedBefore + 2, dag->freed);
    EXPECT_EQ(1, marked->mark);
    EXPECT_EQ(1, a->mark);
    EXPECT_EQ(1, b->mark);
    EXPECT_EQ(marked, node(2, {a, Dag_VertexNot(b)}));
    // Unmarked, the vertex is collected by the next collection, and with it the leaves.
    Dag_VertexUnmark(marked);
    Dag_ManagerGC(dag, nullptr, nullptr);
    // Two from the first collection, then marked, a and b: the leaves had a single mark left, and
    // it came from marked.
    EXPECT_EQ(freedBefore + 5, dag->freed);
}

std::vector<char*> freedData;

// Records null data too, so the size of the vector counts calls rather than distinct data.
void note_freed(char* datum) {
    freedData.push_back(datum);
}

TEST_F(DagTest, FreeingTheManagerReleasesMarkedVerticesWhoseParentsWentFirst) {
    Dag_Vertex_ptr a = leaf(1);
    Dag_Vertex_ptr b = leaf(2);
    Dag_Vertex_ptr kept = node(2, {a, b});
    Dag_VertexMark(kept);
    Dag_VertexMark(a);
    node(3, {kept, Dag_VertexNot(a)});
    Dag_ManagerGC(dag, nullptr, nullptr);
    // kept, a and b now live outside the unreferenced list; freeing must release them all.
    freedData.clear();
    Dag_ManagerFree(dag, note_freed, nullptr);
    // Keeps the teardown from freeing the same manager a second time.
    dag = nullptr;
    // One call each for kept, which has null data, a and b. The parent of kept was collected
    // earlier without a callback and isn't counted.
    EXPECT_EQ(3u, freedData.size());
}

TEST_F(DagTest, ChainsLongerThanTheMachineStackAreCollected) {
    const int length = 100000;
    Dag_Vertex_ptr v = leaf(0);
    for (int i = 0; i < length; ++i) {
        // Only the newest vertex is without a parent, so freeing it exposes the next one, 100000
        // levels deep. A collection that recursed per level would exhaust the stack.
        v = node(2, {v, Dag_VertexNot(leaf(i + 1))});
    }
    const int freedBefore = dag->freed;
    Dag_ManagerGC(dag, nullptr, nullptr);
    // Each round adds one leaf and one inner vertex, and the first leaf makes one more: 2 * 100000
    // + 1 = 200001.
    EXPECT_EQ(freedBefore + 2 * length + 1, dag->freed);
    EXPECT_EQ(0, dag->table->entry_count);
}

// The coefficients depend on the process id: each child process draws its own.
TEST(DagHashTest, NoHashCoefficientIsZeroWhateverTheProcess) {
    for (int child = 0; child < 32; ++child) {
        // Empties the output buffers before the fork, so that the child doesn't inherit pending
        // text that could be printed twice.
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Dag_Manager_ptr dag = Dag_ManagerAlloc();
            int zeros = 0;
            for (int coef : dag->hashCoef) {
                zeros += coef == 0 ? 1 : 0;
            }
            // The child reports through its exit status, as its test failures wouldn't reach the
            // parent. _exit leaves without running the exit handlers inherited from the test
            // program.
            _exit(zeros == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << child;
    }
}

TEST_F(DagTest, StatisticsPrintClusterSumsOnlyForAPositiveClusterSize) {
    Dag_Vertex_ptr a = leaf(1);
    // Three vertices with sons are built, and this one has two parents, hence a total of 3 with 1
    // shared. The leaves don't enter the total.
    Dag_Vertex_ptr shared = node(2, {a, leaf(2)});
    node(2, {shared, leaf(3)});
    node(2, {shared, leaf(4)});
    // Prints into a temporary file and rewinds it, so the statistics can be read back as lines,
    // each with its newline still attached.
    auto stats = [&](int cluster) {
        FILE* file = std::tmpfile();
        Dag_PrintStats(dag, cluster, file);
        std::rewind(file);
        std::vector<std::string> lines;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
            lines.push_back(buffer);
        }
        std::fclose(file);
        return lines;
    };
    // Neither zero nor a negative size prints cluster sums, which leaves only the six summary
    // lines.
    for (int cluster : {0, -3}) {
        std::vector<std::string> lines = stats(cluster);
        ASSERT_EQ(6u, lines.size());
        EXPECT_EQ("Min               0\n", lines[2]);
        // The hash coefficients are drawn at random: the three may share a bin.
        EXPECT_EQ(0u, lines[3].rfind("Max      ", 0));
        // The label with its padding is nine characters long, so the number starts at index 9.
        EXPECT_GE(std::stoi(lines[3].substr(9)), 1);
        EXPECT_EQ("Total             3\n", lines[4]);
        EXPECT_EQ("Shared            1\n", lines[5]);
        EXPECT_EQ(0u, lines[0].rfind("Mean          0.000", 0));
    }
    // 65537 bins: one full cluster of 65537, then the empty last one.
    std::vector<std::string> lines = stats(65537);
    // Two cluster sums come before the six summary lines.
    ASSERT_EQ(8u, lines.size());
    EXPECT_EQ("     3\n", lines[0]);
    EXPECT_EQ("     0\n", lines[1]);
    // A cluster larger than the whole table gives a single sum that holds all three vertices, so
    // there is one line fewer than before.
    lines = stats(100000);
    ASSERT_EQ(7u, lines.size());
    EXPECT_EQ("     3\n", lines[0]);
}

} // namespace
