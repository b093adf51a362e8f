// Reference counting, aggregation and module locks, on a small object of the
// test's own.
#include "platform/com/Module.h"

#include <gtest/gtest.h>

namespace qv::com {
namespace {

constexpr IID IID_ICounter = MakeGuid("{9E1B7C2A-0000-4000-8000-000000000001}");

class ICounter : public IUnknown {
public:
    virtual int Next() = 0;

protected:
    // The protected non-virtual destructor stops callers from deleting through ICounter, so
    // lifetime goes only through Release.
    ~ICounter() = default;
};

// Counts live Counter objects so the tests can see when the last Release destroyed one. It is
// global, so each test must leave it back at zero.
int liveCounters = 0;

class Counter final : public Object<ICounter> {
public:
    // CreateObject reads kAggregatable: given an outer unknown, it refuses a class where this is
    // false, as Plain shows.
    static constexpr bool kAggregatable = true;
    Counter(Module& module, IUnknown* outer) : Object(module, outer) { ++liveCounters; }
    ~Counter() override { --liveCounters; }
    int Next() override { return ++n_; }

protected:
    // Only the class's own interface is listed. IUnknown still succeeds through QueryInterface, so
    // Object answers it without this override.
    void* FindInterface(const IID& iid) override { return iid == IID_ICounter ? static_cast<ICounter*>(this) : nullptr; }

private:
    int n_ = 0;
};

class Plain final : public Object<ICounter> {
public:
    static constexpr bool kAggregatable = false;
    using Object::Object;
    int Next() override { return 0; }

protected:
    void* FindInterface(const IID& iid) override { return iid == IID_ICounter ? static_cast<ICounter*>(this) : nullptr; }
};

// An outer object that keeps the inner one's unknown and counts its own references.
class Outer final : public IUnknown {
public:
    // Answers IID_IUnknown itself and forwards every other id to the inner object's own unknown,
    // which is how an aggregating outer hands out the inner's interfaces.
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (iid == IID_IUnknown) {
            *object = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(iid, object);
    }
    std::uint32_t AddRef() override { return ++refs; }
    // Never destroys anything, since Outer lives on the stack. refs only lets the tests read the
    // count.
    std::uint32_t Release() override { return --refs; }
    IUnknown* inner = nullptr;
    // Starts at 1 for the stack owner.
    std::uint32_t refs = 1;
};

TEST(Object, LivesWhileReferencedAndHoldsTheModule) {
    Module module;
    ComPtr<ICounter> counter;
    ASSERT_EQ(CreateObject<Counter>(module, nullptr, IID_ICounter, counter.put()), S_OK);
    EXPECT_EQ(liveCounters, 1);
    // A live object holds the module, so it cannot unload.
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);

    // Every interface of one object gives the same identity.
    ComPtr<IUnknown> a, b;
    ASSERT_EQ(counter->QueryInterface(IID_IUnknown, a.put()), S_OK);
    ComPtr<ICounter> again;
    ASSERT_EQ(a->QueryInterface(IID_ICounter, again.put()), S_OK);
    ASSERT_EQ(again->QueryInterface(IID_IUnknown, b.put()), S_OK);
    EXPECT_EQ(a.get(), b.get());
    // Starts non-null so the test sees a failed QueryInterface clear the out pointer.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(counter->QueryInterface(IID_IDispatch, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    counter.reset();
    a.reset();
    b.reset();
    EXPECT_EQ(liveCounters, 1) << "one reference is left";
    again.reset();
    EXPECT_EQ(liveCounters, 0);
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST(Object, AnAggregatedObjectDelegatesToItsOuter) {
    Module module;
    Outer outer;
    // With an outer, only IID_IUnknown may be asked for. The inner's own unknown lands in
    // outer.inner and is what keeps the Counter alive.
    ASSERT_EQ(CreateObject<Counter>(module, &outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    ComPtr<ICounter> counter;
    ASSERT_EQ(outer.QueryInterface(IID_ICounter, counter.put()), S_OK);
    EXPECT_EQ(outer.refs, 2u) << "the inner interface counts on the outer object";
    ComPtr<IUnknown> identity;
    ASSERT_EQ(counter->QueryInterface(IID_IUnknown, identity.put()), S_OK);
    // The inner's ICounter answers IUnknown with the outer, so the identity is the outer's.
    EXPECT_EQ(identity.get(), &outer);
    identity.reset();
    counter.reset();
    EXPECT_EQ(outer.refs, 1u);
    // Releasing the inner's own unknown destroys the Counter and frees the module, while the
    // outer's count stays at 1.
    outer.inner->Release();
    EXPECT_EQ(liveCounters, 0);
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST(Object, AggregationNeedsTheUnknownAndAnAggregatableClass) {
    Module module;
    Outer outer;
    void* object = nullptr;
    // With an outer, asking for anything but IUnknown and aggregating a class that does not allow
    // it both give CLASS_E_NOAGGREGATION. An unknown interface without an outer gives
    // E_NOINTERFACE, and the object made for it is destroyed.
    EXPECT_EQ(CreateObject<Counter>(module, &outer, IID_ICounter, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CreateObject<Plain>(module, &outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CreateObject<Counter>(module, nullptr, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(liveCounters, 0) << "an object nobody could take is gone";
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

// Matches the creator signature ClassFactory::Get takes, so the factory makes Counters.
HRESULT MakeCounter(Module& module, IUnknown* outer, const IID& iid, void** object) {
    return CreateObject<Counter>(module, outer, iid, object);
}

TEST(ClassFactory, HoldsTheModuleAndLocksIt) {
    Module module;
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(ClassFactory::Get(module, MakeCounter, IID_IClassFactory, factory.put()), S_OK);
    // A live factory alone holds the module.
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
    // The lock outlives both the factory and the object it made, as the count of one shows after
    // both are released.
    ASSERT_EQ(factory->LockServer(true), S_OK);
    ComPtr<ICounter> counter;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ICounter, counter.put()), S_OK);
    EXPECT_EQ(counter->Next(), 1);
    factory.reset();
    counter.reset();
    EXPECT_EQ(module.LockCount(), 1) << "the server lock";
    // LockServer(false) through a new factory, as a client would.
    ASSERT_EQ(ClassFactory::Get(module, MakeCounter, IID_IUnknown, factory.put()), S_OK);
    // Unlocking through a second factory shows the lock belongs to the module, not to the factory
    // that took it.
    factory->LockServer(false);
    factory.reset();
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

} // namespace
} // namespace qv::com
