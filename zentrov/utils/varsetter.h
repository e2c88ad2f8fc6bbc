// Gives a variable a value for the length of a scope and a reset value when
// the scope ends, also when it is left by an exception.
#ifndef ZENTROV_UTILS_VARSETTER_H
#define ZENTROV_UTILS_VARSETTER_H

namespace zent {

template <class T> class VarSetter {
public:
    // The variable must outlive the guard.
    VarSetter(T& var, const T& value, const T& reset) : var_(var), reset_(reset) { var_ = value; }
    ~VarSetter() { var_ = reset_; }

    VarSetter(const VarSetter&) = delete;
    VarSetter& operator=(const VarSetter&) = delete;

private:
    T& var_;
    T reset_;
};

} // namespace zent

#endif
