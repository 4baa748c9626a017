// COPY-FILES against a plain copy of the same tree, in the same run: a tree
// of 10,000 small files, then one large file. Each is copied in several
// rounds, every round into new directories and with the two in turn going
// first, so that a busy machine or a cache warmed by the other slows both
// alike; prints each round and the median ratio (the goal for the small
// files is at most 1.25). Run by hand:
// bench_copy_files [scratch directory [rounds]].
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "actions/copy_files.h"
#include "engine/object_owner.h"
#include "engine/run_context.h"
#include "foundation/xml/xml_document.h"

namespace {

bool WriteBytes(const std::string& path, size_t size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<char> block(1 << 20, 'b');
    bool ok = true;
    while (ok && size > 0) {
        DWORD chunk = static_cast<DWORD>(size < block.size() ? size : block.size());
        DWORD written = 0;
        ok = WriteFile(file, block.data(), chunk, &written, nullptr) && written == chunk;
        size -= chunk;
    }
    CloseHandle(file);
    return ok;
}

// The reference: every file of the tree copied with one call each.
void PlainCopy(const std::string& from, const std::string& to) {
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((from + "\\*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            PlainCopy(from + "\\" + name, to + "\\" + name);
        else
            CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE);
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

double CopyFilesRun(const std::string& from, const std::string& to) {
    SILENT_POOL pool;
    ACTION_COPY_FILES action(&pool);
    std::string text = "<?xml version=\"1.0\"?><COPY-FILES><NewerThanDest>0</NewerThanDest><DIRECTORIES><DIR Source=\"" +
                       from + "\" Dest=\"" + to + "\"/></DIRECTORIES></COPY-FILES>";
    XML_DOCUMENT document;
    int32_t line = 0, column = 0;
    if (document.ParseText(text.c_str(), &line, &column) != 0 || action.LoadFromElement(document.RootElement()) != 0)
        return -1;
    RUN_CONTEXT context;
    Clock::time_point start = Clock::now();
    action.Execute(&context);
    while (action.Poll() == PollBusy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Seconds(start);
}

void Compare(const char* what, const std::string& source, const std::string& scratch, int rounds) {
    CreateDirectoryA(scratch.c_str(), nullptr);
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const std::string target = scratch + "\\" + std::to_string(round);
        CreateDirectoryA(target.c_str(), nullptr);
        double plain = 0;
        double action = 0;
        auto runPlain = [&] {
            Clock::time_point start = Clock::now();
            PlainCopy(source, target + "\\plain");
            plain = Seconds(start);
        };
        if (round % 2 == 0) runPlain();
        action = CopyFilesRun(source, target + "\\action");
        if (round % 2 != 0) runPlain();
        const double ratio = plain > 0 ? action / plain : 0.0;
        ratios.push_back(ratio);
        std::printf("%-22s plain %8.3f s   COPY-FILES %8.3f s   ratio %.2f\n", what, plain, action, ratio);
        std::fflush(stdout);
    }
    std::printf("%-22s median ratio of %d rounds: %.2f\n", what, rounds, Median(ratios));
}

}  // namespace

int main(int argc, char** argv) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string root = argc > 1 ? argv[1] : std::string(temp) + "plm-copy-bench";
    const int rounds = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 5;
    CreateDirectoryA(root.c_str(), nullptr);

    std::string small = root + "\\small";
    CreateDirectoryA(small.c_str(), nullptr);
    for (int d = 0; d < 100; ++d) {
        std::string sub = small + "\\d" + std::to_string(d);
        CreateDirectoryA(sub.c_str(), nullptr);
        for (int f = 0; f < 100; ++f) {
            if (!WriteBytes(sub + "\\f" + std::to_string(f) + ".txt", 1000)) {
                std::fprintf(stderr, "cannot write the tree under %s\n", root.c_str());
                return 1;
            }
        }
    }
    Compare("10,000 small files", small, root + "\\out-small", rounds);

    std::string large = root + "\\large";
    CreateDirectoryA(large.c_str(), nullptr);
    if (!WriteBytes(large + "\\big.bin", static_cast<size_t>(256) << 20)) return 1;
    Compare("one file of 256 MB", large, root + "\\out-large", rounds);
    std::printf("scratch tree left in %s\n", root.c_str());
    return 0;
}
