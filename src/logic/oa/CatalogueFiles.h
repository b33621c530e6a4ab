#pragma once

#include <QString>

// Loading the question catalogue from a CSV file and writing it to one, for the composition
// window and the `catalogue` subcommand alike. Each call says in `message` what it did or why
// it did nothing.
class CatalogueFiles {
public:
    struct Outcome {
        enum class Status {
            Done,
            Refused, // the file is missing, malformed or would be overwritten; nothing changed
            Failed,  // the database or the disk failed; nothing changed
        };
        Status status = Status::Done;
        QString message;
    };

    // A file larger than this is not a question catalogue (one row is well under 1 KiB).
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    // Reads the whole file and checks every row first; then adds the new questions and updates
    // the known ones in one transaction.
    static Outcome importFile(const QString& path);
    // Writes every question; refuses a file that already exists and an empty catalogue.
    static Outcome exportFile(const QString& path);
};
