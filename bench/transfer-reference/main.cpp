// transfer-reference: the file exchanges with blocking sockets, for comparison with the console.
//   transfer-reference send --first-address A --pcs N --port P --file PATH [--name NAME]
//                           [--parallel K]
//       sends the file to N PCs (A, A+1, ...), K at a time; prints a JSON line with the times.
//   transfer-reference receive [--host 127.0.0.1] [--port 0] --dir DIR
//       receives returned files into DIR/<seat folder>/; prints "listening HOST:PORT".
#include "BlockingSocket.h"
#include "ReferenceReceiver.h"
#include "ReferenceSender.h"
#include "RunFigures.h"

#include <arpa/inet.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
// 2 is the exit code for a bad command line; send and receive return it directly as well.
int usage() {
    std::fputs("usage: transfer-reference send --first-address A --pcs N --port P --file PATH "
               "[--name NAME] [--parallel K]\n"
               "       transfer-reference receive [--host ADDRESS] [--port P] --dir DIR\n",
               stderr);
    return 2;
}

// Quotes and backslashes get a backslash in front of them, and characters below 0x20 are dropped
// rather than escaped: a"b followed by a newline becomes "a\"b".
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out + "\"";
}

int send(std::map<std::string, std::string>& options) {
    const std::string first = options["--first-address"];
    // --pcs and --parallel default to 1; std::stoi and std::stoul throw on text that is not a
    // number, and main catches that and prints the usage.
    const int pcs = std::stoi(options.count("--pcs") ? options["--pcs"] : "1");
    const unsigned port = static_cast<unsigned>(std::stoul(options["--port"]));
    const int parallel = std::stoi(options.count("--parallel") ? options["--parallel"] : "1");
    const std::string path = options["--file"];
    std::string name = options["--name"];
    // Without --name, the part of the path after its last slash is used; a path with no slash
    // makes npos + 1 wrap to 0, which keeps the whole path.
    if (name.empty())
        name = path.substr(path.find_last_of('/') + 1);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 2;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in_addr base{};
    if (!isLoopbackAddress(first) || inet_pton(AF_INET, first.c_str(), &base) != 1 || pcs < 1) {
        std::fputs("--first-address must be in 127.0.0.0/8 and --pcs at least 1\n", stderr);
        return 2;
    }
    std::vector<std::string> addresses;
    for (int i = 0; i < pcs; ++i) {
        in_addr at{htonl(ntohl(base.s_addr) + static_cast<uint32_t>(i))};
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &at, text, sizeof text);
        addresses.emplace_back(text);
        if (!isLoopbackAddress(addresses.back())) {
            std::fputs("the PCs' addresses must stay inside 127.0.0.0/8\n", stderr);
            return 2;
        }
    }
    // Only the sending is measured; reading the file happened before this.
    const double cpuAtStart = RunFigures::cpuMilliseconds();
    const ReferenceSender::Result result =
        ReferenceSender::sendToAll(addresses, port, name, bytes, parallel);
    const double cpuMs = RunFigures::cpuMilliseconds() - cpuAtStart;
    std::ostringstream json;
    // The median and the maximum cover only the PCs that were sent to, because only successful
    // sends add a time.
    json << "{\"pcs\": " << pcs << ", \"parallel\": " << parallel << ", \"bytes\": " << bytes.size()
         << ", \"wall_ms\": " << result.wallMs << ", \"cpu_ms\": " << cpuMs
         << ", \"sent\": " << result.sent << ", \"failed\": " << result.failures.size()
         << ", \"pc_ms_p50\": " << RunFigures::percentile(result.pcMs, 50)
         << ", \"pc_ms_max\": " << RunFigures::percentile(result.pcMs, 100) << ", \"failures\": [";
    // At most 20 reasons are listed; "failed" above still gives the full count.
    for (size_t i = 0; i < result.failures.size() && i < 20; ++i)
        json << (i ? ", " : "") << jsonString(result.failures[i]);
    json << "]}\n";
    std::fputs(json.str().c_str(), stdout);
    return result.failures.empty() ? 0 : 1;
}

int receive(std::map<std::string, std::string>& options) {
    const std::string host = options.count("--host") ? options["--host"] : "127.0.0.1";
    const unsigned port =
        static_cast<unsigned>(std::stoul(options.count("--port") ? options["--port"] : "0"));
    if (options["--dir"].empty())
        return usage();
    ReferenceReceiver receiver(options["--dir"]);
    std::string error;
    if (!receiver.listen(host, port, &error)) {
        std::fprintf(stderr, "cannot listen: %s\n", error.c_str());
        return 1;
    }
    // The printed port is the one actually bound, so a caller that passed 0 learns the port here.
    // The flush is needed because serve never returns, and stdout may be buffered when it goes to
    // a pipe.
    std::printf("listening %s:%u\n", host.c_str(), receiver.port());
    std::fflush(stdout);
    receiver.serve();
}
} // namespace

int main(int argc, char** argv) {
    // After the command the options come in pairs; an odd count is a usage error.
    if (argc < 2 || (argc - 2) % 2 != 0)
        return usage();
    std::map<std::string, std::string> options;
    // When an option is repeated, its last value wins.
    for (int i = 2; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    const std::string command = argv[1];
    try {
        if (command == "send" && options.count("--first-address") && options.count("--port") &&
            options.count("--file"))
            return send(options);
        if (command == "receive")
            return receive(options);
    } catch (const std::exception&) {
        // a number that does not parse
    }
    return usage();
}
