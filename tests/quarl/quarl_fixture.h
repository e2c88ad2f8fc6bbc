// Shared fixture of the decision-diagram tests: a manager created the way the
// library creates it, with four leaf expressions owned by the test.
#ifndef TESTS_QUARL_QUARL_FIXTURE_H
#define TESTS_QUARL_QUARL_FIXTURE_H

#include "quarl/quarl_int.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarl_test {

// Stand-ins for the library's expression nodes: only their addresses matter.
struct Expression {
    int value;
};

extern Expression number0;
extern Expression number1;
extern Expression falseExpr;
extern Expression trueExpr;

// Maximum memory used by the tests, so that every derived limit is fixed.
const unsigned long TEST_MEMORY = 67108864ul;

// Messages given to the fatal-error callback.
extern std::string fatalMessages;

DecisionDiagramManager* makeManager(unsigned int numVars = 0, unsigned int numVarsZ = 0,
                                    unsigned int numSlots = 256, unsigned int cacheSize = 262144);

// Quarl_CheckKeys without its report of list lengths on the standard output.
inline int checkKeysQuietly(DecisionDiagramManager* manager) {
    testing::internal::CaptureStdout();
    int result = Quarl_CheckKeys(manager);
    testing::internal::GetCapturedStdout();
    return result;
}

// Reads everything written to a temporary stream.
std::string readStream(FILE* stream);

class QuarlTest : public ::testing::Test {
protected:
    void SetUp() override { manager = makeManager(); }
    void TearDown() override {
        if (manager != nullptr) {
            Quarl_Quit(manager);
        }
    }
    DdNode* var(int index) { return Quarl_bddIthVar(manager, index); }
    DdNode* one() { return Quarl_ReadTrue(manager); }
    DdNode* zero() { return Quarl_ReadLogicFalse(manager); }
    // Referenced result of an operation that must succeed.
    DdNode* keep(DdNode* node) {
        EXPECT_NE(node, nullptr);
        Quarl_Ref(node);
        return node;
    }
    void release(DdNode* node) { Quarl_RecursiveDeref(manager, node); }
    // Keeps a result until releaseHeld.
    DdNode* hold(DdNode* node) {
        EXPECT_NE(node, nullptr);
        if (node != nullptr) {
            Quarl_Ref(node);
            held.push_back(node);
        }
        return node;
    }
    void releaseHeld() {
        for (DdNode* node : held) {
            release(node);
        }
        held.clear();
    }

    DecisionDiagramManager* manager = nullptr;
    std::vector<DdNode*> held;
};

} // namespace quarl_test

#endif
