#pragma once

#include <string>
#include <vector>

// Dispatch done the plainest way: one thread per parallel slot, each sending the file to one PC
// after another with blocking writes and exact-length blocking reads of every reply.
class ReferenceSender {
public:
    struct Result {
        int sent = 0;
        std::vector<std::string> failures; // "address: reason"
        std::vector<double> pcMs;          // connect to the last "TheEnd", per PC sent
        double wallMs = 0;
    };

    // Sends `bytes` under `name` to every address at `port`, `parallel` PCs at a time.
    static Result sendToAll(const std::vector<std::string>& addresses, unsigned port,
                            const std::string& name, const std::string& bytes, int parallel);

private:
    static bool sendOne(const std::string& address, unsigned port, const std::string& name,
                        const std::string& bytes, std::string* error);
};
