// The model service that the array solver asks while it builds array models.
#ifndef ZENTROV_DPLL_ARRMODELCOMPUTER_H
#define ZENTROV_DPLL_ARRMODELCOMPUTER_H

namespace zent {

class DataType;
class Term;

namespace arr {

class ModelComputer {
public:
    virtual ~ModelComputer();
    // Builds the other theories' models when they are stale; true when it
    // did.
    virtual bool compute() = 0;
    // The model value of t, null when there is none.
    virtual const Term* operator()(const Term* t) = 0;
    // t is shared between the array solver and the other theories.
    virtual void notify(const Term* t) = 0;
    // -1 when there is no hint.
    virtual int get_hint(const Term* t) = 0;
    // The constant array of the element type's base value.
    virtual const Term* get_base_array_value(const DataType* array_type) = 0;
};

} // namespace arr
} // namespace zent

#endif
