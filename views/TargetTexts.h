#pragma once
// How the editor names the targets of a check and words its findings: the
// Check panel and the RTTTL export dialog say them alike.

#include "targets/Check.h"

#include <QString>

#include <cstddef>
#include <span>

class QListWidget;

namespace qv {

// The name a target is chosen by: a phone by its maker and the main menu's
// label ("Motorola V998,L2000i"), a player by its name ("ESPHome").
QString TargetLabel(const targets::Target& target);

// How many problems and warnings the target has with the tune, or that the
// tune fits it: "2 problems for ESPHome", "The tune fits Bluejay."
QString CheckSummary(const targets::Target& target, std::span<const targets::Problem> problems);

// The problems one a line, warnings marked as such; each line holds its note
// number (1-based; 0 for the whole tune) as Qt::UserRole data. At most
// kMostProblemsListed are listed; a last line then says how many more.
inline constexpr std::size_t kMostProblemsListed = 100;
void ListProblems(QListWidget& list, std::span<const targets::Problem> problems);

} // namespace qv
