#include "TestMain.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
std::map<std::string, TestMain::Entry>& registry()
{
    static std::map<std::string, TestMain::Entry> entries;
    return entries;
}

std::string baseName(const char* file)
{
    std::string name(file);
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}
} // namespace

bool TestMain::Register(const char* file, Entry entry)
{
    registry()[baseName(file)] = entry;
    return true;
}

int main(int argc, char* argv[])
{
    const auto& entries = registry();
    const auto it = argc >= 2 ? entries.find(argv[1]) : entries.end();
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto& entry : entries)
            std::printf("%s\n", entry.first.c_str());
        return 0;
    }
    if (it == entries.end()) {
        std::fprintf(stderr, "usage: %s TEST [QTest arguments]\ntests:\n", argc > 0 ? argv[0] : "tests");
        for (const auto& entry : entries)
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    // The class's own arguments: the program, then whatever followed its name.
    std::vector<char*> args;
    args.push_back(argv[0]);
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    return it->second(static_cast<int>(args.size()) - 1, args.data());
}
