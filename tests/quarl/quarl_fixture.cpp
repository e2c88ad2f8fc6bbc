/*
 * Supplies the leaf expressions, the callbacks and the stream reader that the tests share.
 * makeManager hands the addresses of the four global expressions to Quarl_Init, so they have to
 * outlive each manager.
 */
#include "tests/quarl/quarl_fixture.h"

#include "quarl/mm.h"

#include <string>

namespace quarl_test {

Expression number0{0};
Expression number1{1};
Expression falseExpr{2};
Expression trueExpr{3};
std::string fatalMessages;

namespace {

void printLeaf(DecisionDiagramManager*, FILE* stream, void* expression, void*) {
    fprintf(stream, "%d", static_cast<Expression*>(expression)->value);
}

// The text comes from MMalloc and passes to the caller. Sixteen bytes hold any 32-bit int, which
// needs at most 11 characters and the zero.
char* sprintLeaf(DecisionDiagramManager*, void* expression, void*) {
    char* text = static_cast<char*>(MMalloc(16));
    snprintf(text, 16, "%d", static_cast<Expression*>(expression)->value);
    return text;
}

void typeError(DecisionDiagramManager*, FILE*, void*, void*) {}

// Messages pile up across calls and tests until a test clears the string.
void fatalError(DecisionDiagramManager*, FILE*, const char* message, void*) {
    fatalMessages += message;
}

} // namespace

DecisionDiagramManager* makeManager(unsigned int numVars, unsigned int numVarsZ,
                                    unsigned int numSlots, unsigned int cacheSize) {
    return Quarl_Init(numVars, numVarsZ, numSlots, cacheSize, TEST_MEMORY, &number0, &number1,
                      &falseExpr, &trueExpr, printLeaf, sprintLeaf, typeError, fatalError, nullptr);
}

std::string readStream(FILE* stream) {
    // Flushing and rewinding come first, as reading straight after writing on one stream is not
    // allowed. The stream is left at its end.
    fflush(stream);
    rewind(stream);
    std::string text;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), stream)) > 0) {
        text.append(buffer, read);
    }
    return text;
}

} // namespace quarl_test
