/*
 * Defines the one program-wide melody that TheMelody.h declares extern.
 */
#include "model/TheMelody.h"

namespace qv {
MfcMidiFile theMelody;
}
