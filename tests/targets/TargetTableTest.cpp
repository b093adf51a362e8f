// The table of targets against the phone table and the phones' converters.

#include "model/MelodyTestUtil.h"
#include "phones/PhoneStyles.h"
#include "targets/Targets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qv::targets {
namespace {

TEST(TargetTable, EveryPhoneAndThePlayersByName) {
    std::set<std::string_view> names;
    std::vector<std::string_view> players;
    std::set<int> styles;
    for (const Target& t : AllTargets()) {
        EXPECT_TRUE(names.insert(t.name).second) << t.name;
        EXPECT_EQ(TargetNamed(t.name), &t);
        if (t.kind == TargetKind::Phone) {
            SCOPED_TRACE(t.name);
            // Phones go by the names `quavolo-cli phones` prints.
            EXPECT_EQ(t.name, phones::StyleFor(t.phone.style).name);
            EXPECT_TRUE(styles.insert(t.phone.style).second);
            EXPECT_NE(t.phone.noteLengths, nullptr);
            EXPECT_NE(t.phone.restLengths, nullptr);
        } else {
            players.push_back(t.name);
        }
    }
    EXPECT_EQ(styles.size(), std::size_t(phones::kPhoneStyleCount));
    EXPECT_EQ(players, (std::vector<std::string_view>{"esphome", "flipper", "arduino", "anyrtttl", "circuitpython",
                                                      "micropython", "meshtastic", "bluejay"}));
    EXPECT_EQ(TargetNamed("ESPHome"), nullptr);
    EXPECT_EQ(TargetNamed("all"), nullptr);
}

// A note (or rest) of every value the notation tells apart, in slot order,
// at 120 ticks per quarter.
struct SlotNote {
    int cls;
    int ticks;
};
constexpr SlotNote kSlotNotes[kSlotCount] = {
    {1, 120}, {1, 240}, {1, 360}, {1, 480}, {0, 180}, {0, 300}, {0, 420},
    {0, 540}, {2, 60},  {3, 90},  {4, 30},  {6, 45},  {8, 15},  {9, 23},
};

TEST(TargetTable, SlotNotesHaveTheirValues) {
    const auto m = test::NewMelody();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const MfcMidiFile::NoteValue v = m->ValueOf(kSlotNotes[slot].ticks);
        EXPECT_EQ(v.cls, kSlotNotes[slot].cls) << "slot " << slot;
        if (v.cls <= 1) {
            EXPECT_EQ(v.beats, slot % 4 + 1) << "slot " << slot;
        }
    }
}

// The key presses a phone's converter makes for one note of the slot's value
// (degree 1 in the base octave, or a rest).
std::vector<std::string> PressesFor(const Target& t, int slot, bool rest) {
    auto m = test::NewMelody();
    test::SetRecords(*m, {{rest ? -1 : 72, kSlotNotes[slot].ticks}});
    m->baseOctave = m->notes.GetAt(0).octave;
    m->octaveLean = 1;
    std::vector<std::string> presses = phones::StyleFor(t.phone.style).convert(*m);
    std::erase(presses, std::string());
    return presses;
}

// What a phone's row says it enters must follow from its converter: a value
// it writes nothing for is left out, and two values it writes with the same
// key presses are entered alike. (The Siemens S35i, S45 and Sendo step their
// lengths from the note before, so one note alone tells nothing of theirs.)
TEST(TargetTable, PhoneLengthsFollowTheConverters) {
    const std::set<std::string_view> stepping = {"siemens-s35i", "siemens-s45", "sendo"};
    for (const Target& t : AllTargets()) {
        if (t.kind != TargetKind::Phone) continue;
        for (const bool rest : {false, true}) {
            SCOPED_TRACE(std::string(t.name) + (rest ? " rests" : " notes"));
            const SlotLengths& lengths = rest ? *t.phone.restLengths : *t.phone.noteLengths;
            for (int a = 0; a < kSlotCount; ++a) {
                const auto pressesA = PressesFor(t, a, rest);
                EXPECT_EQ(pressesA.empty(), lengths[std::size_t(a)] == kLeftOutLength) << "slot " << a;
                if (stepping.count(t.name)) continue;
                for (int b = a + 1; b < kSlotCount; ++b) {
                    if (pressesA == PressesFor(t, b, rest)) {
                        EXPECT_EQ(int(lengths[std::size_t(a)]), int(lengths[std::size_t(b)]))
                            << "slots " << a << " and " << b;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace qv::targets
