#pragma once

// What the window running the control server has set for it: the roster sizes its counters
// compare with and whether student PCs send their test files back with the score.
struct ServerSettings {
    int testRoster = 0;     // expected students of a test
    int practiceRoster = 0; // students of a practice class
    bool returnFilesRequested = false;
};
