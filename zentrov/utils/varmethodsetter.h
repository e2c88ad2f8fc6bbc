// Sets a property of an object through one of its setter member functions
// for the length of a scope, and calls the setter again with a value to put
// back when the scope ends, also when it is left by an exception. The guard
// never reads the property: the caller supplies the value to restore.
#ifndef ZENTROV_UTILS_VARMETHODSETTER_H
#define ZENTROV_UTILS_VARMETHODSETTER_H

namespace zent {

template <class Value, class Object> class VarMethodSetter {
public:
    using Setter = void (Object::*)(Value);

    // The object must outlive the guard.
    VarMethodSetter(Object* object, Setter setter, const Value& value, const Value& restore)
        : object_(object), setter_(setter), restore_(restore) {
        (object_->*setter_)(value);
    }
    ~VarMethodSetter() { (object_->*setter_)(restore_); }

    VarMethodSetter(const VarMethodSetter&) = delete;
    VarMethodSetter& operator=(const VarMethodSetter&) = delete;

private:
    Object* object_;
    Setter setter_;
    Value restore_;
};

} // namespace zent

#endif
