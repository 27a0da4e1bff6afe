// Registered component and record types: their factories, serialisable fields and named operations.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Asset.h"
#include "Component.h"
#include "GameObject.h"
#include "Math.h"
#include "Ref.h"

namespace engine {

enum class FieldType {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Vec4,
    Object,     // ObjectRef: another object of the same scene or template
    Component,  // Ref<T>: a component of an object of the same scene
    Asset,      // std::shared_ptr<T>: an asset by name (templates are assets too)
};

const char* fieldTypeName(FieldType t);

// One serialisable field. Value fields are reached through `address`; reference fields
// through the typed setters, which refuse a target of the wrong type. A list field
// (std::vector of any of the above) has `isList` and is sized with `resize` first.
struct FieldInfo {
    std::string name;
    FieldType type = FieldType::Int;
    bool isList = false;
    std::string targetType;  // component or asset type name for references ("" = any)

    std::function<void*(Reflected&, size_t)> address;                // value fields
    std::function<size_t(Reflected&)> size;                          // lists; 1 otherwise
    std::function<void(Reflected&, size_t)> resize;                  // lists only
    std::function<bool(Reflected&, size_t, GameObject*)> setObject;  // Object
    std::function<GameObject*(Reflected&, size_t)> getObject;
    std::function<bool(Reflected&, size_t, Component*)> setComponent;  // Component
    std::function<Component*(Reflected&, size_t)> getComponent;
    std::function<bool(Reflected&, size_t, std::shared_ptr<Asset>)> setAsset;  // Asset
    std::function<std::shared_ptr<Asset>(Reflected&, size_t)> getAsset;
};

struct TypeInfo {
    std::string name;
    bool isComponent = false;
    std::function<std::shared_ptr<Component>()> makeComponent;  // components
    std::function<std::shared_ptr<Asset>()> makeRecord;         // configuration records
    std::vector<FieldInfo> fields;
    std::map<std::string, std::function<void(Reflected&)>, std::less<>> operations;
    // Rules that span fields, run by the loaders once every field and reference of the tree is
    // set and before any hook runs: false names the offending field and says why.
    std::function<bool(Reflected&, std::string& field, std::string& why)> check;

    const FieldInfo* field(std::string_view n) const {
        for (const auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }

    // The member function behind each named operation, in registration order, so that a delayed
    // call made with the member (Behaviour::invoke(&T::op, s)) runs the same named operation.
    struct OperationMember {
        std::string name;
        std::function<bool(const std::any&)> is;  // true for the member it was registered with
    };
    std::vector<OperationMember> operationMembers;

    // The name `member` (a `void (T::*)()` in a std::any) was registered under, or nullptr.
    const std::string* operationNameOf(const std::any& member) const {
        for (const auto& m : operationMembers)
            if (m.is(member)) return &m.name;
        return nullptr;
    }
};

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Elem = T;
};

template <class T>
std::string assetTypeName() {
    if constexpr (requires { T::kAssetType; })
        return T::kAssetType;
    else
        return {};
}
template <class T>
std::string componentTypeName() {
    if constexpr (requires { T::kTypeName; })
        return T::kTypeName;
    else
        return {};
}

// Describes a single (non-list) element of type E; `at` gives its address.
template <class E>
void describe(FieldInfo& f, std::function<E*(Reflected&, size_t)> at) {
    if constexpr (std::is_same_v<E, bool>)
        f.type = FieldType::Bool;
    else if constexpr (std::is_same_v<E, int>)
        f.type = FieldType::Int;
    else if constexpr (std::is_same_v<E, float>)
        f.type = FieldType::Float;
    else if constexpr (std::is_same_v<E, std::string>)
        f.type = FieldType::String;
    else if constexpr (std::is_same_v<E, Vec2>)
        f.type = FieldType::Vec2;
    else if constexpr (std::is_same_v<E, Vec3>)
        f.type = FieldType::Vec3;
    else if constexpr (std::is_same_v<E, Vec4>)
        f.type = FieldType::Vec4;
    else if constexpr (std::is_same_v<E, ObjectRef>) {
        f.type = FieldType::Object;
        f.setObject = [at](Reflected& r, size_t i, GameObject* o) {
            *at(r, i) = o ? o->ref() : ObjectRef();
            return true;
        };
        f.getObject = [at](Reflected& r, size_t i) { return at(r, i)->get(); };
    } else if constexpr (IsRef<E>::value) {
        using T = typename IsRef<E>::Target;
        static_assert(std::is_base_of_v<Component, T>, "Ref fields must point at components");
        f.type = FieldType::Component;
        f.targetType = componentTypeName<T>();
        f.setComponent = [at](Reflected& r, size_t i, Component* c) {
            if (!c) {
                *at(r, i) = Ref<T>();
                return true;
            }
            auto* t = dynamic_cast<T*>(c);
            if (!t) return false;
            *at(r, i) = t->template ref<T>();
            return true;
        };
        f.getComponent = [at](Reflected& r, size_t i) -> Component* { return at(r, i)->get(); };
    } else if constexpr (IsShared<E>::value) {
        using T = typename IsShared<E>::Target;
        static_assert(std::is_base_of_v<Asset, T>, "shared_ptr fields must hold assets");
        f.type = FieldType::Asset;
        f.targetType = assetTypeName<T>();
        f.setAsset = [at](Reflected& r, size_t i, std::shared_ptr<Asset> a) {
            if (!a) {
                at(r, i)->reset();
                return true;
            }
            auto t = std::dynamic_pointer_cast<T>(a);
            if (!t) return false;
            *at(r, i) = std::move(t);
            return true;
        };
        f.getAsset = [at](Reflected& r, size_t i) -> std::shared_ptr<Asset> { return *at(r, i); };
    } else {
        static_assert(sizeof(E) == 0, "unsupported field type");
    }
    if constexpr (std::is_same_v<E, bool> || std::is_same_v<E, int> || std::is_same_v<E, float> ||
                  std::is_same_v<E, std::string> || std::is_same_v<E, Vec2> ||
                  std::is_same_v<E, Vec3> || std::is_same_v<E, Vec4>) {
        f.address = [at](Reflected& r, size_t i) -> void* { return at(r, i); };
    }
}
}  // namespace detail

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : mInfo(info) {}

    template <class Owner, class M>
    TypeBuilder& field(std::string name, M Owner::*member) {
        static_assert(std::is_base_of_v<Owner, C>);
        FieldInfo f;
        f.name = std::move(name);
        if constexpr (detail::IsVector<M>::value) {
            using E = typename detail::IsVector<M>::Elem;
            f.isList = true;
            detail::describe<E>(f, [member](Reflected& r, size_t i) -> E* {
                return &(static_cast<C&>(r).*member).at(i);
            });
            f.size = [member](Reflected& r) { return (static_cast<C&>(r).*member).size(); };
            f.resize = [member](Reflected& r, size_t n) { (static_cast<C&>(r).*member).resize(n); };
        } else {
            detail::describe<M>(
                f, [member](Reflected& r, size_t) -> M* { return &(static_cast<C&>(r).*member); });
            f.size = [](Reflected&) { return size_t{1}; };
        }
        mInfo.fields.push_back(std::move(f));
        return *this;
    }

    // An operation that buttons and delayed calls can name.
    template <class Owner>
    TypeBuilder& operation(std::string name, void (Owner::*fn)()) {
        static_assert(std::is_base_of_v<Owner, C>);
        mInfo.operations[name] = [fn](Reflected& r) { (static_cast<C&>(r).*fn)(); };
        mInfo.operationMembers.push_back({std::move(name), [fn](const std::any& member) {
                                              const auto* p =
                                                  std::any_cast<void (Owner::*)()>(&member);
                                              return p && *p == fn;
                                          }});
        return *this;
    }

    // A content rule beyond the fields' types (see TypeInfo::check); one per type.
    TypeBuilder& check(std::function<bool(const C&, std::string& field, std::string& why)> rule) {
        mInfo.check = [rule = std::move(rule)](Reflected& r, std::string& field, std::string& why) {
            return rule(static_cast<const C&>(r), field, why);
        };
        return *this;
    }

    // Copies the fields and operations of an already registered base type.
    TypeBuilder& inherit(const TypeInfo& base) {
        for (const auto& f : base.fields) mInfo.fields.push_back(f);
        for (const auto& [n, op] : base.operations) mInfo.operations.emplace(n, op);
        for (const auto& m : base.operationMembers) mInfo.operationMembers.push_back(m);
        return *this;
    }

private:
    TypeInfo& mInfo;
};

class TypeRegistry {
public:
    // Registers a component type; T needs a default constructor. Re-registering replaces.
    template <class T>
    TypeBuilder<T> component(const std::string& name) {
        static_assert(std::is_base_of_v<Component, T>);
        TypeInfo& info = mTypes[name];
        info = TypeInfo{};
        info.name = name;
        info.isComponent = true;
        info.makeComponent = [] { return std::make_shared<T>(); };
        mByCpp[typeid(T).name()] = name;
        return TypeBuilder<T>(info);
    }
    // Registers a configuration record type (an asset loaded from JSON fields).
    template <class T>
    TypeBuilder<T> record(const std::string& name) {
        static_assert(std::is_base_of_v<Asset, T>);
        TypeInfo& info = mTypes[name];
        info = TypeInfo{};
        info.name = name;
        info.makeRecord = [] { return std::make_shared<T>(); };
        mByCpp[typeid(T).name()] = name;
        return TypeBuilder<T>(info);
    }

    const TypeInfo* find(std::string_view name) const {
        auto it = mTypes.find(name);
        return it == mTypes.end() ? nullptr : &it->second;
    }
    // The registered type of a live object (its most derived registered class).
    const TypeInfo* typeOf(const Reflected& r) const {
        auto it = mByCpp.find(typeid(r).name());
        return it == mByCpp.end() ? nullptr : find(it->second);
    }
    const std::map<std::string, TypeInfo, std::less<>>& all() const { return mTypes; }

private:
    std::map<std::string, TypeInfo, std::less<>> mTypes;
    std::map<std::string, std::string, std::less<>> mByCpp;
};

}  // namespace engine
