/*
 * Each setting is a 32-bit number under HKEY_LOCAL_MACHINE, read or written through a fresh
 * CRegistry that is opened and closed on every call. The public Load and Store functions only pair
 * a key with its value name.
 */
#include "settings/Settings.h"

#include <cstdint>

#include "platform/registry/CRegistry.h"

namespace qv {

namespace {

constexpr int32_t kDefault = 0;

int32_t loadNumber(const char* key, const char* name) {
    int32_t value = kDefault;
    CRegistry registry(reg::HKEY_LOCAL_MACHINE);
    if (!registry.Open(key)) {
        // A missing key is created and seeded with the default. If seeding fails, the read below
        // still runs, and value stays kDefault when it cannot open the key.
        if (registry.Create(key) && registry.OpenAndRemember(key)) registry.WriteNumber(name, kDefault);
        registry.Close();
    }
    if (registry.OpenAndRemember(key)) {
        registry.ReadNumber(name, value);
        registry.Close();
    }
    return value;
}

bool storeNumber(const char* key, const char* name, int32_t value) {
    CRegistry registry(reg::HKEY_LOCAL_MACHINE);
    if (!registry.Open(key) && !registry.Create(key)) return false;
    // Only a WriteNumber result of exactly 1 counts as stored.
    const bool stored = registry.WriteNumber(name, value) == 1;
    registry.Close();
    return stored;
}

}  // namespace

int LoadPhoneStyle() { return loadNumber(kPhoneStyleKey, kPhoneStyleValue); }

bool StorePhoneStyle(int style) { return storeNumber(kPhoneStyleKey, kPhoneStyleValue, style); }

int LoadMidiDevice() { return loadNumber(kMidiDeviceKey, kMidiDeviceValue); }

bool StoreMidiDevice(int device) { return storeNumber(kMidiDeviceKey, kMidiDeviceValue, device); }

int StartupMidiDevice() {
    const int device = LoadMidiDevice();
    // kNoMidiDevice (-1) and any other negative number become device 0.
    return device < 0 ? 0 : device;
}

int LoadAutoAdvance() { return loadNumber(kAutoAdvanceKey, kAutoAdvanceValue); }

bool StoreAutoAdvance(int on) { return storeNumber(kAutoAdvanceKey, kAutoAdvanceValue, on); }

}  // namespace qv
