#pragma once

// The program's exit codes, also listed in its --help text.
namespace ExitCode {
constexpr int Normal = 0;
// A usage error or a refused request (an existing database for --init-db, an unknown --open name).
constexpr int Refused = 1;
// Start-up stopped: second copy, missing or damaged database, unwritable data folder, bad
// setting, screen too small.
constexpr int StartupFailed = 2;
} // namespace ExitCode
