// PlayNote's notes on the default MIDI output, called directly and through
// IDispatch; its identity and aggregation; the library's class factory and
// unload check.

#include "SonetteFixture.h"

#include "platform/midi/MidiErrors.h"

namespace qv::sonette::test {
namespace {

using PlayNoteTest = SonetteTest;
using midi::recording::OpenOutputs;

// The key sits in the second byte of the argument: 60 * 256 is 0x3C00, key 60.
constexpr std::int32_t kMiddleC = 60 * 256;
constexpr std::int32_t kE = 64 * 256;

TEST_F(PlayNoteTest, PlaysMiddleCOnChannelOneAndClosesTheOutput) {
    com::ComPtr<IPlayNote> note = Create();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->StartPlaynote(kMiddleC), com::S_OK);
    // A program change to program 0 on channel one (0xC0) comes first, then a note on (0x90) for
    // key 0x3C with velocity 0x7F, packed low byte first.
    EXPECT_EQ(Sent(), (Words{0x00C0, 0x7F3C90}));
    EXPECT_EQ(OpenOutputs(), 1) << "the output is held while the note sounds";

    EXPECT_EQ(note->EndPlayNote(kMiddleC), com::S_OK);
    // Ending sends a note off (0x80) for key 0x3C with velocity 0, then kAllNotesOff, and the
    // output is closed.
    EXPECT_EQ(Sent(), (Words{0x00C0, 0x7F3C90, 0x3C80, kAllNotesOff}));
    EXPECT_EQ(OpenOutputs(), 0);
}

TEST_F(PlayNoteTest, ASecondStartEndsTheFirstNoteAndItsOutput) {
    com::ComPtr<IPlayNote> note = Create();
    note->StartPlaynote(kMiddleC);
    // The first note is ended and its output closed before the second opens, so only one output is
    // open here.
    EXPECT_EQ(note->StartPlaynote(kE), com::S_OK);
    EXPECT_EQ(OpenOutputs(), 1);
    note->EndPlayNote(kE);
    EXPECT_EQ(Sent(), (Words{0x00C0, 0x7F3C90, 0x3C80, kAllNotesOff, 0x00C0, 0x7F4090, 0x4080, kAllNotesOff}));
    EXPECT_EQ(OpenOutputs(), 0);
}

TEST_F(PlayNoteTest, EndWithoutASoundingNoteSendsNothing) {
    com::ComPtr<IPlayNote> note = Create();
    // No note is sounding, so nothing is sent, yet the result is still S_OK.
    EXPECT_EQ(note->EndPlayNote(kMiddleC), com::S_OK);
    EXPECT_EQ(Sent(), Words{});

    note->StartPlaynote(kMiddleC);
    note->EndPlayNote(kMiddleC);
    EXPECT_EQ(note->EndPlayNote(kMiddleC), com::S_OK) << "a second end";
    EXPECT_EQ(Sent(), (Words{0x00C0, 0x7F3C90, 0x3C80, kAllNotesOff}));
}

TEST_F(PlayNoteTest, AnOutputThatWillNotOpenLosesTheNoteSilently) {
    midi::recording::Options options;
    // Every open now fails with kMidiDeviceGone, yet both calls still return S_OK and nothing is
    // sent.
    options.openError = midi::kMidiDeviceGone;
    midi::recording::Install(options);
    com::ComPtr<IPlayNote> note = Create();
    EXPECT_EQ(note->StartPlaynote(kMiddleC), com::S_OK);
    EXPECT_EQ(note->EndPlayNote(kMiddleC), com::S_OK);
    EXPECT_EQ(Sent(), Words{});
    EXPECT_EQ(OpenOutputs(), 0);
}

TEST_F(PlayNoteTest, ReleasingTheObjectEndsItsNote) {
    com::ComPtr<IPlayNote> note = Create();
    note->StartPlaynote(kMiddleC);
    // Dropping the last reference ends the note the same way EndPlayNote does.
    note.reset();
    EXPECT_EQ(Sent(), (Words{0x00C0, 0x7F3C90, 0x3C80, kAllNotesOff}));
    EXPECT_EQ(OpenOutputs(), 0);
}

TEST_F(PlayNoteTest, OnlyTheKeyByteOfANoteCounts) {
    struct Case {
        std::int32_t note;
        std::uint32_t on, off;
        const char* why;
    };
    // Only the second byte of the argument chooses the key, and bits below and above it are
    // ignored. For -1 that byte is 0xFF, sent as key 0x7F, so the top bit is dropped rather than
    // sent as a status byte.
    const Case cases[] = {
        {kMiddleC | 0x05, 0x7F3C90, 0x3C80, "a low byte would make it channel 6"},
        {kMiddleC | 0x120000, 0x7F3C90, 0x3C80, "a third byte would give the note-off a velocity"},
        {-1, 0x7F7F90, 0x7F80, "every bit set is key 127, not a system reset"},
    };
    com::ComPtr<IPlayNote> note = Create();
    for (const Case& c : cases) {
        // A fresh recorder for each case, so Sent() holds only this case's messages.
        midi::recording::Install();
        note->StartPlaynote(c.note);
        note->EndPlayNote(c.note);
        EXPECT_EQ(Sent(), (Words{0x00C0, c.on, c.off, kAllNotesOff})) << c.why;
    }
}

TEST_F(PlayNoteTest, DispatchCallsTheMethodsByIdOrByName) {
    struct Case {
        const char* start; // null: call by the ids alone
        const char* end;
    };
    const Case cases[] = {
        {nullptr, nullptr},
        {"StartPlaynote", "EndPlayNote"},
        {"STARTPLAYNOTE", "endplaynote"},
    };
    com::ComPtr<com::IDispatch> dispatch;
    // Created straight through IDispatch, with no IPlayNote pointer in between.
    ASSERT_EQ(com::CreateInstance(CLSID_PlayNote, nullptr, com::IID_IDispatch, dispatch.put()), com::S_OK);
    for (const Case& c : cases) {
        const std::string label = c.start ? c.start : "by id";
        midi::recording::Install();
        com::DISPID ids[2] = {DISPID_StartPlaynote, DISPID_EndPlayNote};
        if (c.start) {
            const std::string names[] = {c.start, c.end};
            // Cleared so the checks below prove that GetIDsOfNames wrote the ids.
            ids[0] = ids[1] = 0;
            ASSERT_EQ(dispatch->GetIDsOfNames(names, ids), com::S_OK) << label;
            // Name lookup ignores case, so every spelling gives ids 2 and 3.
            EXPECT_EQ(ids[0], 2) << label;
            EXPECT_EQ(ids[1], 3) << label;
        }
        com::DispParams start{{com::Variant::Int(kMiddleC)}}, end{{com::Variant::Int(kMiddleC)}};
        com::Variant result = com::Variant::Int(99);
        EXPECT_EQ(dispatch->Invoke(ids[0], com::DISPATCH_METHOD, start, &result), com::S_OK) << label;
        // A method with no return value leaves the result empty, replacing the 99 placed there.
        EXPECT_EQ(result, com::Variant{}) << label;
        EXPECT_EQ(dispatch->Invoke(ids[1], com::DISPATCH_METHOD, end, nullptr), com::S_OK) << label;
        EXPECT_EQ(Sent(), (Words{0x00C0, 0x7F3C90, 0x3C80, kAllNotesOff})) << label;
    }
}

TEST_F(PlayNoteTest, DispatchRefusesWrongCallsAndPlaysNothing) {
    struct Case {
        com::DISPID id;
        std::uint16_t flags;
        std::vector<com::Variant> args;
        com::HRESULT result;
    };
    // Each of these is refused: wrong argument types, wrong argument counts, an unknown id, and
    // property access in place of a method call.
    const Case cases[] = {
        {2, com::DISPATCH_METHOD, {com::Variant::Bool(true)}, com::DISP_E_TYPEMISMATCH},
        {2, com::DISPATCH_METHOD, {com::Variant::Text("15360")}, com::DISP_E_TYPEMISMATCH},
        {3, com::DISPATCH_METHOD, {com::Variant{}}, com::DISP_E_TYPEMISMATCH},
        {2, com::DISPATCH_METHOD, {}, com::DISP_E_BADPARAMCOUNT},
        {2, com::DISPATCH_METHOD, {com::Variant::Int(kMiddleC), com::Variant::Int(0)}, com::DISP_E_BADPARAMCOUNT},
        {4, com::DISPATCH_METHOD, {com::Variant::Int(kMiddleC)}, com::DISP_E_MEMBERNOTFOUND},
        {2, com::DISPATCH_PROPERTYGET, {com::Variant::Int(kMiddleC)}, com::DISP_E_MEMBERNOTFOUND},
        {2, com::DISPATCH_PROPERTYPUT, {com::Variant::Int(kMiddleC)}, com::DISP_E_MEMBERNOTFOUND},
    };
    com::ComPtr<com::IDispatch> dispatch;
    ASSERT_EQ(com::CreateInstance(CLSID_PlayNote, nullptr, com::IID_IDispatch, dispatch.put()), com::S_OK);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        com::DispParams params{cases[i].args};
        EXPECT_EQ(dispatch->Invoke(cases[i].id, cases[i].flags, params, nullptr), cases[i].result) << "case " << i;
    }
    // None of the refused calls reached the output.
    EXPECT_EQ(Sent(), Words{});
    EXPECT_EQ(OpenOutputs(), 0);

    const std::string names[] = {"StartPlaynote", "PlayNote"};
    com::DISPID ids[2] = {0, 0};
    // One unknown name fails the whole call, but the known name still gets its id and the unknown
    // one gets DISPID_UNKNOWN.
    EXPECT_EQ(dispatch->GetIDsOfNames(names, ids), com::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], com::DISPID_UNKNOWN);
}

TEST_F(PlayNoteTest, DescribesItselfAsIPlayNote) {
    com::ComPtr<com::IDispatch> dispatch;
    ASSERT_EQ(com::CreateInstance(CLSID_PlayNote, nullptr, com::IID_IDispatch, dispatch.put()), com::S_OK);
    std::uint32_t count = 0;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), com::S_OK);
    EXPECT_EQ(count, 1u);
    const com::InterfaceInfo* info = nullptr;
    ASSERT_EQ(dispatch->GetTypeInfo(0, &info), com::S_OK);
    EXPECT_EQ(info->name, "IPlayNote");
    EXPECT_EQ(info->iid, IID_IPlayNote);
    EXPECT_EQ(info->help, "IPlayNote Interface");
    ASSERT_EQ(info->members.size(), 2u);
    EXPECT_EQ(info->members[0].name, "StartPlaynote");
    EXPECT_EQ(info->members[1].name, "EndPlayNote");
    // Only index 0 exists; any other index fails and sets the pointer to null.
    EXPECT_EQ(dispatch->GetTypeInfo(1, &info), com::TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(info, nullptr);
}

TEST_F(PlayNoteTest, InterfacesShareOneIdentity) {
    com::ComPtr<IPlayNote> note = Create();
    com::ComPtr<com::IDispatch> dispatch;
    ASSERT_EQ(note.As(com::IID_IDispatch, dispatch), com::S_OK);
    // The IDispatch pointer is the same object as the IPlayNote pointer.
    EXPECT_EQ(dispatch.get(), static_cast<com::IDispatch*>(note.get()));

    com::ComPtr<com::IUnknown> fromNote, fromDispatch;
    ASSERT_EQ(note.As(com::IID_IUnknown, fromNote), com::S_OK);
    ASSERT_EQ(dispatch.As(com::IID_IUnknown, fromDispatch), com::S_OK);
    // Both routes reach one IUnknown pointer, the object's identity.
    EXPECT_EQ(fromNote.get(), fromDispatch.get());

    // Two interfaces the object does not implement: the class factory interface and one other
    // interface id.
    for (const com::IID& iid : {com::IID_IClassFactory, com::MakeGuid("{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}")}) {
        // Pointed at itself so the check below proves that the failed query wrote null.
        void* other = &other;
        EXPECT_EQ(note->QueryInterface(iid, &other), com::E_NOINTERFACE) << com::GuidText(iid);
        EXPECT_EQ(other, nullptr);
    }
}

// A controlling object holding an aggregated PlayNote; counts the references
// the inner object passes on to it.
class Outer final : public com::IUnknown {
public:
    // Answers IUnknown itself and hands every other request to the inner object, which is how the
    // aggregate exposes the inner interfaces.
    com::HRESULT QueryInterface(const com::IID& iid, void** object) override {
        if (!object) return com::E_POINTER;
        *object = nullptr;
        if (iid == com::IID_IUnknown) {
            *object = static_cast<com::IUnknown*>(this);
            AddRef();
            return com::S_OK;
        }
        return inner ? inner->QueryInterface(iid, object) : com::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++refs; }
    // Only counts references; the object lives on the test's stack and is never deleted.
    std::uint32_t Release() override { return --refs; }

    com::IUnknown* inner = nullptr; // the aggregated object's own unknown
    std::uint32_t refs = 1;
};

TEST_F(PlayNoteTest, AggregatesUnderAnOuterObject) {
    com::ComPtr<com::IClassFactory> factory = Factory();
    Outer outer;
    void* refused = &refused;
    // With an outer object only IUnknown may be requested, so asking for IPlayNote is refused and
    // the output set to null.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IPlayNote, &refused), com::CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);

    ASSERT_EQ(factory->CreateInstance(&outer, com::IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), com::S_OK);
    EXPECT_EQ(outer.refs, 1u) << "the inner object holds no reference on its outer one";

    com::ComPtr<IPlayNote> note;
    ASSERT_EQ(outer.QueryInterface(IID_IPlayNote, note.put()), com::S_OK);
    // The IPlayNote obtained from the inner object counts its reference on outer.
    EXPECT_EQ(outer.refs, 2u) << "the inner interface counts on the outer object";
    com::ComPtr<com::IUnknown> identity;
    ASSERT_EQ(note.As(com::IID_IUnknown, identity), com::S_OK);
    EXPECT_EQ(identity.get(), &outer) << "IUnknown of an inner interface is the outer object";
    identity.reset();

    note->StartPlaynote(kMiddleC);
    note->EndPlayNote(kMiddleC);
    EXPECT_EQ(Sent(), (Words{0x00C0, 0x7F3C90, 0x3C80, kAllNotesOff}));

    note.reset();
    EXPECT_EQ(outer.refs, 1u);
    factory.reset();
    // The factory is gone, but the inner object keeps the library loaded until its own unknown is
    // released.
    EXPECT_EQ(canUnloadNow_(), com::S_FALSE) << "the inner object is alive";
    outer.inner->Release();
    EXPECT_EQ(canUnloadNow_(), com::S_OK);
}

TEST_F(PlayNoteTest, TheLibraryStaysWhileObjectsOrLocksAreOut) {
    EXPECT_EQ(canUnloadNow_(), com::S_OK);
    com::ComPtr<com::IClassFactory> factory = Factory();
    EXPECT_EQ(canUnloadNow_(), com::S_FALSE) << "a factory";
    com::ComPtr<IPlayNote> note;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPlayNote, reinterpret_cast<void**>(note.put())), com::S_OK);
    factory.reset();
    EXPECT_EQ(canUnloadNow_(), com::S_FALSE) << "an object";
    note.reset();
    EXPECT_EQ(canUnloadNow_(), com::S_OK);

    // The temporary factory pointer is released at the end of each statement, so only the lock
    // keeps the library loaded.
    Factory()->LockServer(true);
    EXPECT_EQ(canUnloadNow_(), com::S_FALSE) << "a lock";
    Factory()->LockServer(false);
    EXPECT_EQ(canUnloadNow_(), com::S_OK);
}

TEST_F(PlayNoteTest, HandsOutOnlyPlayNotesFactory) {
    struct Case {
        com::CLSID clsid;
        com::IID iid;
        com::HRESULT result;
    };
    // The class object answers IClassFactory and IUnknown but not IPlayNote. Any other class id,
    // including the interface id, is unavailable.
    const Case cases[] = {
        {CLSID_PlayNote, com::IID_IClassFactory, com::S_OK},
        {CLSID_PlayNote, com::IID_IUnknown, com::S_OK},
        {CLSID_PlayNote, IID_IPlayNote, com::E_NOINTERFACE},
        {com::MakeGuid("{0B5E0D1C-0000-4000-8000-0000000000AA}"), com::IID_IClassFactory,
         com::CLASS_E_CLASSNOTAVAILABLE},
        {IID_IPlayNote, com::IID_IClassFactory, com::CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const Case& c : cases) {
        com::ComPtr<com::IUnknown> factory;
        EXPECT_EQ(getClassObject_(c.clsid, c.iid, factory.put()), c.result) << com::GuidText(c.clsid);
        // The out pointer is set only on success.
        EXPECT_EQ(bool(factory), c.result == com::S_OK) << com::GuidText(c.clsid);
    }
    // A null out pointer is refused.
    EXPECT_EQ(getClassObject_(CLSID_PlayNote, com::IID_IClassFactory, nullptr), com::E_POINTER);
    // The factories obtained in the loop were all released, so nothing holds the library.
    EXPECT_EQ(canUnloadNow_(), com::S_OK);
}

} // namespace
} // namespace qv::sonette::test
