#pragma once
// Helpers shared by the tests of the operating-system queries.

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tessary::test {

// Sets or unsets environment variables for one test and restores them after.
class ScopedEnv {
public:
    ScopedEnv& Set(const char* name, const char* value) {
        Remember(name);
        if (value) setenv(name, value, 1);
        else unsetenv(name);
        return *this;
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had) setenv(it->name.c_str(), it->value.c_str(), 1);
            else unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name, value;
        bool had;
    };
    void Remember(const char* name) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? old : "", old != nullptr});
    }
    std::vector<Saved> saved_;
};

// Makes the folders of a path below a base (like mkdir -p).
inline void MakeFolders(const std::string& path) {
    for (std::string::size_type i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0700);
    }
}

// A fake process entry: <root>/proc/<name>/exe pointing to the executable.
inline void AddFakeProcess(const std::string& root, const std::string& name, const std::string& executable) {
    MakeFolders(root + "/proc/" + name);
    symlink(executable.c_str(), (root + "/proc/" + name + "/exe").c_str());
}

}  // namespace tessary::test
