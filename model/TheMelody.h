#pragma once
// The melody of the running program: one instance for the whole run, made
// before anything else starts. Programs link it; tests make their own.

#include "model/MfcMidiFile.h"

namespace qv {
extern MfcMidiFile theMelody;
}
