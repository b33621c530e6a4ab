#pragma once

// The program's exit codes, also listed in its --help text.
namespace ExitCode {
constexpr int Normal = 0;
// A usage error or a refused request (an existing database for --init-db, an unknown --open name,
// a subcommand with nothing to do or a file it would overwrite).
constexpr int Refused = 1;
// Start-up stopped (second copy, missing or damaged database, unwritable data folder, bad
// setting, screen too small), or a subcommand failed on the database or the disk.
constexpr int StartupFailed = 2;
constexpr int Failed = StartupFailed;
} // namespace ExitCode
